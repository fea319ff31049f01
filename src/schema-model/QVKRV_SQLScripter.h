// The scripter the compared sides and the change-script engine hold: the quoting of
// TSQLScripterBase plus the CREATE, DROP and ALTER statements of database roles.
#pragma once
#include "QVException.h"
#include "QVKRV_Classes2.h"
#include "QVSQLScripter.h"

namespace qv {

class TQVSQLObjectWithProperties;

// Raised for an object the scripter cannot script.
class TSQLScripterException : public Exception {
public:
    using Exception::Exception;
};

// Statements go into the open batch of p_oSQL (AddStatement); the caller opens batches.
// Only roles (TQVSQLRole) are scripted; any other object raises TSQLScripterException
// "Unsupported object type: " and its class name, and nothing is added.
class TSQLScripter : public TSQLScripterBase {
public:
    using TSQLScripterBase::TSQLScripterBase;

    // CREATE ROLE name [AUTHORIZATION owner] (sstCreate); the owner part only when the
    // authorization, trimmed, is not empty. The owner is quoted when it needs quotes.
    void GetCreateSQL(const TQVSQLObjectWithProperties* p_oDBObject, TQVSQLStatements& p_oSQL) const;
    // DROP ROLE name (sstDrop).
    void GetDropSQL(const TQVSQLObjectWithProperties* p_oDBObject, TQVSQLStatements& p_oSQL) const;
    // GetDropSQL, then GetCreateSQL.
    void GetAlterSQL(const TQVSQLObjectWithProperties* p_oDBObject, TQVSQLStatements& p_oSQL) const;
};

}  // namespace qv
