// The errors of the client-library drivers. Each carries only a message.
#pragma once
#include "QVSQLUtil_Common.h"

namespace qv {

class EQVSQLDMOGeneralFailure : public Exception {
public:
    using Exception::Exception;
};
class EQVSQLSMOGeneralFailure : public EQVSQLDMOGeneralFailure {
public:
    using EQVSQLDMOGeneralFailure::EQVSQLDMOGeneralFailure;
};
class EQVSQLSMOUserPermissionError : public Exception {
public:
    using Exception::Exception;
};
class EQVSQLDMOConnectionFailure : public Exception {
public:
    using Exception::Exception;
};
class EQVSQLSMOConnectionFailure : public EQVSQLDMOConnectionFailure {
public:
    using EQVSQLDMOConnectionFailure::EQVSQLDMOConnectionFailure;
};

}  // namespace qv
