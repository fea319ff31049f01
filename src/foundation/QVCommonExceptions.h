// The error classes that the whole system raises. Every class carries only its message;
// none adds fields. The general error of the platform (qv::Exception) is the root.
//
// Two units each have a class named EQVInvalidFileName, and this unit and the change-script
// engine each have one named EQVInternalError. They are distinct types, kept apart by a nested
// namespace named after the unit:
//   qv::QVCommonExceptions::EQVInvalidFileName / EQVInternalError   (this unit)
//   qv::QVWinStd::EQVInvalidFileName                                (QVWinStd.h)
//   qv::QVKRV_ErrorConstants::EQVInternalError                      (change-script engine)
// This header brings the two of this unit into qv with `using`, because they are the ones
// nearly every caller means; the other units never do, so qv::EQVInternalError and
// qv::EQVInvalidFileName always name this unit's classes, and the others are always written
// with their unit.
#pragma once
#include "QVException.h"

namespace qv {

// Base of the maker's own errors.
class EQVException : public Exception {
public:
    using Exception::Exception;
};

// An argument value that the routine refuses.
class EQVInvalidParameterValue : public EQVException {
public:
    using EQVException::EQVException;
};
// An object in the wrong state for the call.
class EQVInvalidState : public EQVException {
public:
    using EQVException::EQVException;
};

namespace QVCommonExceptions {
// An unusable file or folder name.
class EQVInvalidFileName : public EQVException {
public:
    using EQVException::EQVException;
};
// An internal inconsistency; the text names the routine or condition.
class EQVInternalError : public EQVException {
public:
    using EQVException::EQVException;
};
}  // namespace QVCommonExceptions
using QVCommonExceptions::EQVInternalError;
using QVCommonExceptions::EQVInvalidFileName;

// A copy constructor that cannot copy.
class EQVCopyConstructFailure : public EQVException {
public:
    using EQVException::EQVException;
};
// An enumeration value or case that a routine does not handle.
class EQVNotImplemented : public EQVException {
public:
    using EQVException::EQVException;
};
// A looked-up item that is not there.
class EQVItemMissing : public EQVException {
public:
    using EQVException::EQVException;
};
// Arguments that a routine does not accept.
class EQVInvalidCall : public EQVException {
public:
    using EQVException::EQVException;
};
// An enumeration value out of range.
class EQVInvalidEnumValue : public EQVException {
public:
    using EQVException::EQVException;
};
// A list, builder or buffer index out of range.
class EQVIndexOutOfBounds : public EQVException {
public:
    using EQVException::EQVException;
};
// An operation that an empty list cannot do.
class EQVInvalidForEmptyList : public EQVIndexOutOfBounds {
public:
    using EQVIndexOutOfBounds::EQVIndexOutOfBounds;
};

// A registry failure; deliberately outside the EQVException family.
class EQVRegistryException : public Exception {
public:
    using Exception::Exception;
};

// The errors of the general routines (QVStd.h), each directly under the general error.
// Timer-slot count out of range.
class EOutOfTimers : public Exception {
public:
    using Exception::Exception;
};
// A routine called with arguments of the wrong shape.
class EInvalidFunctionCall : public Exception {
public:
    using Exception::Exception;
};
// A file-system failure.
class EQVIOError : public Exception {
public:
    using Exception::Exception;
};
// A library version mismatch.
class EVersionError : public Exception {
public:
    using Exception::Exception;
};

// The text of every index error of lists, builders and buffers:
// "Index %d out of bounds (valid range: 0 to %d)".
WideString IndexOutOfBoundsText(long long p_iIndex, long long p_iUpper);
// The text of the plain lists' own index error (raised as ERangeError):
// "List index out of bounds (%d)".
WideString ListIndexOutOfBoundsText(long long p_iIndex);

}  // namespace qv
