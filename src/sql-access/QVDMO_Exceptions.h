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
// The login may read the database but lacks VIEW DEFINITION on it: a partial script of what
// it can see could be made.
class EQVSQLSMOViewDefinitionMissing : public EQVSQLSMOUserPermissionError {
public:
    using EQVSQLSMOUserPermissionError::EQVSQLSMOUserPermissionError;
};
// The server was reached, but no secure connection could be made with it: it offers no
// encryption, or its certificate was rejected. No missing server: its text says what was
// wrong and what to do.
class ESQLUtilSecureConnectionFailed : public ESQLUtilError {
public:
    using ESQLUtilError::ESQLUtilError;
};
// The server was reached and answered, and the connection ended during the login: no
// missing server either.
class ESQLUtilConnectionDropped : public ESQLUtilError {
public:
    using ESQLUtilError::ESQLUtilError;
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
