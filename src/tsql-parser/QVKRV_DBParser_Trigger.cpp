// CREATE TRIGGER: the ON target (a table, a view or DATABASE), WITH ENCRYPTION, the
// FOR / AFTER / INSTEAD OF modifier, the DML events or DDL event names, WITH APPEND,
// NOT FOR REPLICATION and the body after AS as one line of tokens.
#include "QVKRV_DBParser.h"

#include <array>
#include <string_view>

#include "QVKRV_Classes.h"
#include "QVKRV_DDLEvents.h"

namespace qv {

using namespace std::string_view_literals;

namespace {

// In the order of their trigger-type values, from dbttDDLEventAddServerRoleMember on.
constexpr std::array<std::u16string_view, 110> c_aDDLEventNames = {
    u"ADD_SERVER_ROLE_MEMBER", u"ALTER_AUTHORIZATION_SERVER", u"ALTER_LOGIN", u"CREATE_DATABASE",
    u"CREATE_ENDPOINT", u"CREATE_LOGIN", u"DENY_SERVER", u"DROP_DATABASE", u"DROP_ENDPOINT", u"DROP_LOGIN",
    u"DROP_SERVER_ROLE_MEMBER", u"GRANT_SERVER", u"REVOKE_SERVER", u"ADD_ROLE_MEMBER", u"ALTER_DATABASE",
    u"ALTER_APPLICATION_ROLE", u"ALTER_ASSEMBLY", u"ALTER_AUTHORIZATION_DATABASE", u"ALTER_CERTIFICATE",
    u"ALTER_ENDPOINT", u"ALTER_FUNCTION", u"ALTER_INDEX", u"ALTER_MESSAGE_TYPE", u"ALTER_PARTITION_FUNCTION",
    u"ALTER_PARTITION_SCHEME", u"ALTER_PROCEDURE", u"ALTER_QUEUE", u"ALTER_REMOTE_SERVICE_BINDING", u"ALTER_ROLE",
    u"ALTER_ROUTE", u"ALTER_SCHEMA", u"ALTER_SERVICE", u"ALTER_TABLE", u"ALTER_TRIGGER", u"ALTER_USER",
    u"ALTER_VIEW", u"ALTER_XML_SCHEMA_COLLECTION", u"CREATE_APPLICATION_ROLE", u"CREATE_ASSEMBLY",
    u"CREATE_CERTIFICATE", u"CREATE_CONTRACT", u"CREATE_EVENT_NOTIFICATION", u"CREATE_FUNCTION", u"CREATE_INDEX",
    u"CREATE_MESSAGE_TYPE", u"CREATE_PARTITION_FUNCTION", u"CREATE_PARTITION_SCHEME", u"CREATE_PROCEDURE",
    u"CREATE_QUEUE", u"CREATE_REMOTE_SERVICE_BINDING", u"CREATE_ROLE", u"CREATE_ROUTE", u"CREATE_SCHEMA",
    u"CREATE_SERVICE", u"CREATE_STATISTICS", u"CREATE_SYNONYM", u"CREATE_TABLE", u"CREATE_TRIGGER", u"CREATE_TYPE",
    u"CREATE_USER", u"CREATE_VIEW", u"CREATE_XML_INDEX", u"CREATE_XML_SCHEMA_COLLECTION", u"DENY_DATABASE",
    u"DROP_STATISTICS", u"DROP_APPLICATION_ROLE", u"DROP_ASSEMBLY", u"DROP_CERTIFICATE", u"DROP_CONTRACT",
    u"DROP_EVENT_NOTIFICATION", u"DROP_FUNCTION", u"DROP_INDEX", u"DROP_MESSAGE_TYPE", u"DROP_PARTITION_FUNCTION",
    u"DROP_PARTITION_SCHEME", u"DROP_PROCEDURE", u"DROP_QUEUE", u"DROP_REMOTE_SERVICE_BINDING", u"DROP_ROLE",
    u"DROP_ROLE_MEMBER", u"DROP_ROUTE", u"DROP_SCHEMA", u"DROP_SERVICE", u"DROP_SYNONYM", u"DROP_TABLE",
    u"DROP_TRIGGER", u"DROP_TYPE", u"DROP_USER", u"DROP_VIEW", u"DROP_XML_SCHEMA_COLLECTION", u"GRANT_DATABASE",
    u"REVOKE_DATABASE", u"UPDATE_STATISTICS", u"DDL_DATABASE_LEVEL_EVENTS", u"DDL_TRIGGER_EVENTS",
    u"DDL_FUNCTION_EVENTS", u"DDL_SYNONYM_EVENTS", u"DDL_SSB_EVENTS", u"DDL_DATABASE_SECURITY_EVENTS",
    u"DDL_EVENT_NOTIFICATION_EVENTS", u"DDL_PROCEDURE_EVENTS", u"DDL_TABLE_VIEW_EVENTS", u"DDL_TYPE_EVENTS",
    u"DDL_XML_SCHEMA_COLLECTION_EVENTS", u"DDL_PARTITION_EVENTS", u"DDL_ASSEMBLY_EVENTS",
    u"DDL_SERVER_LEVEL_EVENTS", u"DDL_DATABASE_EVENTS", u"DDL_ENDPOINT_EVENTS", u"DDL_SERVER_SECURITY_EVENTS"};

// Ties the table's length to the enumeration: 110 names must end exactly where dbttUknown begins.
// It checks the count, not the order, so two swapped names would still compile and each would be
// read as the other's event. A new name goes in at the position of its enumerator.
static_assert(dbttDDLEventAddServerRoleMember + c_aDDLEventNames.size() == dbttUknown,
              "one name per DDL trigger type");

}  // namespace

// The position in the table is the result: CREATE_DATABASE stands at index 3, so it yields
// dbttDDLEventAddServerRoleMember + 3. A word that is not in the table yields dbttUknown, the
// value just past the last name.
TQVSQLTriggerType DDLEventFromName(const WideString& p_wsWord) {
    for (size_t i = 0; i < c_aDDLEventNames.size(); ++i)
        if (SameText(p_wsWord, c_aDDLEventNames[i]))
            return static_cast<TQVSQLTriggerType>(dbttDDLEventAddServerRoleMember + i);
    return dbttUknown;
}

// dbttUknown is ruled out first, so the set is asked only about a value that has a name.
bool IsServerLevelEventName(const WideString& p_wsWord) {
    const TQVSQLTriggerType kType = DDLEventFromName(p_wsWord);
    return kType != dbttUknown && ServerLevelTriggerEvents.test(kType);
}

bool IsDatabaseLevelEventName(const WideString& p_wsWord) {
    const TQVSQLTriggerType kType = DDLEventFromName(p_wsWord);
    return kType != dbttUknown && DatabaseLevelTriggerEvents.test(kType);
}

// True when at least one of the two level sets holds the event. A name that is in the table but in
// neither set is refused, so the trigger reader reports it like a misspelt word.
bool IsDDLEventName(const WideString& p_wsWord) {
    return IsServerLevelEventName(p_wsWord) || IsDatabaseLevelEventName(p_wsWord);
}

// CREATE TRIGGER [dbo].[tr] ON [dbo].[T] [WITH ENCRYPTION] AFTER INSERT, UPDATE
//   [WITH APPEND] [NOT FOR REPLICATION] AS body
void TDBSQLParser::ParseCreateTrigger(TQVSQLObjectName* p_oObjectName, TScriptOperation* p_oOperation) {
    // Without ON nothing is built: no trigger is added and the operation gets no reference.
    if (!ReadExpectedToken(kwON, pmCreateTriggerNameExpectedEncounteredInstead))
        return;
    auto oTrigger = std::make_unique<TQVSQLTrigger>();
    oTrigger->ShareName(NameForObject(p_oObjectName, p_oOperation));
    oTrigger->SetCreationSettings(m_oSQLSetOptions->StatedQuotedIdentifier(), m_oSQLSetOptions->StatedAnsiNulls());
    auto oTableName = std::make_unique<TQVSQLObjectName>();
    // DATABASE has no branch of its own here; the word goes through ParseObjectName like the name
    // of a table or view.
    ParseObjectName(oTableName.get());
    oTrigger->SetTableName(std::move(oTableName));
    // From here on wsToken holds the first token not yet used. Each clause below tests it and,
    // when done, leaves in it the token that follows, so an absent optional clause costs no read.
    WideString wsToken = GetWideToken();

    if (IsKeyword(wsToken, kwWITH)) {
        // ENCRYPTION and EXECUTE AS, in either order; the model holds no principal.
        for (;;) {
            const WideString wsWord = GetWideToken();
            if (IsKeyword(wsWord, kwENCRYPTION)) {
                oTrigger->SetEncrypted(true);
            } else if (IsKeyword(wsWord, kwEXECUTE) && PeekNextToken().Is(kwAS)) {
                // AS was only peeked at, so it is consumed here. An EXECUTE without AS falls to
                // the branch below and is logged as an unexpected word.
                SkipWideToken();
                ReadExecuteAsNotCompared(u"TRIGGER \"" + p_oObjectName->AsFullObjectNameWide() + u"\"");
            } else {
                LogParse(pmCreateTriggerNameTableNameWithEncryptionExpectedEncounte,
                         wsWord);
                // The unexpected word is handed on instead of dropped: in WITH AFTER INSERT the
                // word AFTER is logged, then still taken as the modifier below.
                wsToken = wsWord;
                break;
            }
            wsToken = GetWideToken();
            if (wsToken != u","sv) break;
        }
    }

    // Stays ttmNone when no modifier is found, and also when INSTEAD is not followed by OF. That
    // second case logs two messages, the one for the missing OF and the general one below.
    TQVSQLTypesModifier kModifier = ttmNone;
    if (IsKeyword(wsToken, kwFOR)) {
        kModifier = ttmFor;
    } else if (IsKeyword(wsToken, kwAFTER)) {
        kModifier = ttmAfter;
    } else if (IsKeyword(wsToken, kwINSTEAD)) {
        const WideString wsOf = GetWideToken();
        if (IsKeyword(wsOf, kwOF))
            kModifier = ttmInsteadOf;
        else
            LogParse(pmCreateTriggerNameTableNameInsteadExpectedFoundInstead, wsOf);
    }
    oTrigger->SetTypesModifier(kModifier);

    // With no modifier the events, options and body are not read, yet the trigger is still added
    // at the end with its name, target and settings.
    if (kModifier == ttmNone) {
        LogParse(pmCreateTriggerNameTableNameAfterInsteadExpectedFoundInste, wsToken);
    } else {
        // The events form a set, so their written order is not kept and a repeated event counts
        // once.
        TQVSQLTriggerTypes kTypes;
        for (;;) {
            const WideString wsEvent = GetWideToken();
            if (IsKeyword(wsEvent, kwINSERT)) {
                kTypes.set(dbttInsert);
            } else if (IsKeyword(wsEvent, kwUPDATE)) {
                kTypes.set(dbttUpdate);
            } else if (IsKeyword(wsEvent, kwDELETE)) {
                kTypes.set(dbttDelete);
            } else if (IsDDLEventName(wsEvent)) {
                // The lookup cannot give dbttUknown here, because IsDDLEventName has just refused
                // it.
                kTypes.set(DDLEventFromName(wsEvent));
            } else {
                LogParse(pmCreateTriggerNameTableNameInsertUpdateDeleteExpectedEnco,
                         wsEvent);
                return;  // the half-read trigger is not kept
            }
            wsToken = GetWideToken();
            if (wsToken != u","sv)
                break;
        }
        oTrigger->SetTriggerTypes(kTypes);

        TQVSQLTriggerOptions kOptions;
        // A WITH at this point can only begin WITH APPEND, since WITH ENCRYPTION stands before the
        // modifier.
        if (IsKeyword(wsToken, kwWITH)) {
            const WideString wsWord = GetWideToken();
            if (IsKeyword(wsWord, kwAPPEND)) {
                kOptions.set(dbtoWithAppend);
                wsToken = GetWideToken();
            } else {
                LogParse(pmCreateTriggerWithAppendExpectedEncounteredInstead,
                         wsWord);
                // Passing the wrong word on keeps the body: in WITH AS the word AS is logged, then
                // recognised below as the start of the body.
                wsToken = wsWord;
            }
        }
        // Each word that breaks NOT FOR REPLICATION is likewise passed on, so NOT FOR AS logs AS
        // and still reads the body. The option is set only when all three words are there.
        if (IsKeyword(wsToken, kwNOT)) {
            const WideString wsFor = GetWideToken();
            if (!IsKeyword(wsFor, kwFOR)) {
                LogParse(pmCreateTriggerNotExpectedEncounteredInstead, wsFor);
                wsToken = wsFor;
            } else {
                const WideString wsReplication = GetWideToken();
                if (IsKeyword(wsReplication, kwREPLICATION)) {
                    kOptions.set(dbtoNotForReplication);
                    wsToken = GetWideToken();
                } else {
                    LogParse(pmCreateTriggerNotReplicationExpectedEncounteredInstead,
                             wsReplication);
                    wsToken = wsReplication;
                }
            }
        }
        oTrigger->SetTriggerOptions(kOptions);

        // AS is already consumed, so the body begins with the next token and runs to GO or the
        // end.
        if (IsKeyword(wsToken, kwAS))
            oTrigger->SetTokenTextAsWideString(ReadBodyTokenText());
        else
            LogParse(pmCreateTriggerNameTableNameAsExpectedEncounteredInstead,
                     wsToken);
    }

    // The structure takes ownership and oTrigger is empty after the move, so the operation is
    // given the pointer that AddTrigger returns.
    TQVSQLTrigger* oAdded = m_oDBStructure->AddTrigger(std::move(oTrigger));
    p_oOperation->SetScriptedObjectRef(oAdded);
}

}  // namespace qv
