// The further CREATE kinds: user types (alias, table and CLR types), schemas, roles and XML
// schema collections become schema objects; CREATE USER, ASSEMBLY and the Service Broker
// statements (MESSAGE TYPE, QUEUE, CONTRACT, SERVICE) are only checked for their syntax, and
// the dispatcher records what it records for them.
#include "QVKRV_DBParser.h"

#include "QVKRV_Classes.h"

namespace qv {

using namespace std::string_view_literals;

namespace {

}  // namespace

WideString TDBSQLParser::ParseOptionalAuthorization() {
    if (!SameText(PeekToken(), u"AUTHORIZATION"sv))
        return WideString();
    SkipWideToken();
    return ParseWideBracketsText();
}

// ---- CREATE TYPE --------------------------------------------------------------------------

// CREATE TYPE t FROM decimal(19, 4) NOT NULL | AS TABLE (...) | EXTERNAL NAME asm.[Class]
void TDBSQLParser::ParseCreateType(TQVSQLObjectName* p_oObjectName, TScriptOperation* p_oOperation) {
    auto oType = std::make_unique<TQVSQLUDDT>();
    oType->SetName(p_oObjectName->CopyCreate());
    const WideString wsWord = GetWideToken();
    if (SameText(wsWord, u"AS"sv)) {
        if (SameText(GetToken(), u"TABLE"sv)) {
            oType->SetSubType(ustTable);
            const WideString wsOpen = PeekWideToken();
            if (wsOpen != u"("sv) {
                LogParse(pmCreateTypeTypeNameAsTableExpectedFoundInstead,
                                     wsOpen);
                return;
            }
            auto oTable = std::make_unique<TQVSQLTable>();
            oTable->SetName(std::make_unique<TQVSQLObjectName>());
            const int32_t iMessagesBefore = ErrorCount();
            ParseTableItems(oTable.get());
            // ... ) WITH (MEMORY_OPTIMIZED = ON): the type's options, kept as written.
            oTable->SetTableOptions(ParseTableOptions());
            RefuseUnreadTable(oTable.get(), u"TYPE", p_oObjectName, iMessagesBefore);
            oType->SetTable(std::move(oTable));
        }
    } else if (SameText(wsWord, u"EXTERNAL"sv)) {
        if (SameText(GetToken(), u"NAME"sv)) {
            oType->SetExternalAssemblyName(ParseWideBracketsText());
            if (PeekToken() == u"."sv) {
                SkipWideToken();
                oType->SetExternalClassName(ParseWideBracketsText());
            }
            oType->SetSubType(ustExternalName);
        }
    } else if (SameText(wsWord, u"FROM"sv)) {
        oType->SetSubType(ustSimple);
        WideString wsTypeDef = ParseWideBracketsText();
        if (PeekToken() == u"("sv) {
            SkipWideToken();
            wsTypeDef += u"(" + GetWideToken();
            WideString wsClose = GetWideToken();
            if (wsClose == u","sv) {
                wsTypeDef += u"," + GetWideToken();
                wsClose = GetWideToken();
            }
            wsTypeDef += u")";
            if (wsClose != u")"sv)
                LogParse(pmCreateTypeFromExpectedFoundInstead, wsClose);
        }
        oType->SetTypeDef(wsTypeDef);
        WideString wsNot;
        if (SameText(PeekToken(), u"NOT"sv))
            wsNot = GetWideToken();
        const WideString wsNull = PeekWideToken();
        if (SameText(wsNull, u"NULL"sv)) {
            SkipWideToken();
            oType->SetNullDef(wsNot.empty() ? wsNull : wsNot + u" " + wsNull);
        } else if (!wsNot.empty()) {
            LogParse(pmCreateTypeFromNotNullExpectedFoundInstead, wsNull);
        }
    } else {
        LogParse(pmCreateTypeFromExpectedFoundInstead2, wsWord);
        return;
    }
    p_oOperation->SetScriptedObjectRef(m_oDBStructure->AddUDDT(std::move(oType)));
}

// ---- CREATE SCHEMA, CREATE ROLE -----------------------------------------------------------

void TDBSQLParser::ParseCreateSchema(TQVSQLObjectName* p_oObjectName, TScriptOperation* p_oOperation,
                                     bool p_bAuthorizationOnly) {
    if (p_bAuthorizationOnly) {
        LogParse(pmCreateSchemaAuthorizationNotSupportedItWillIgnored);
        return;
    }
    auto oSchema = std::make_unique<TQVSQLSchema>();
    oSchema->SetName(p_oObjectName->CopyCreate());
    oSchema->SetAuthorization(ParseOptionalAuthorization());
    p_oOperation->SetScriptedObjectRef(m_oDBStructure->AddSchema(std::move(oSchema)));
}

void TDBSQLParser::ParseCreateRole(TQVSQLObjectName* p_oObjectName, TScriptOperation* p_oOperation) {
    auto oRole = std::make_unique<TQVSQLRole>();
    oRole->SetName(p_oObjectName->CopyCreate());
    oRole->SetAuthorization(ParseOptionalAuthorization());
    p_oOperation->SetScriptedObjectRef(m_oDBStructure->AddRole(std::move(oRole)));
}

// ---- CREATE XML SCHEMA COLLECTION ---------------------------------------------------------

// CREATE XML SCHEMA COLLECTION c AS N'<xsd:schema ...>...</xsd:schema>'
// The literal is read character-exactly: "--" and "/*" inside it are XML text, not comments,
// and a doubled quote stands for one.
void TDBSQLParser::ParseCreateXmlSchemaCollection(TQVSQLObjectName* p_oObjectName, TScriptOperation* p_oOperation) {
    if (!ReadExpectedToken(u"AS", u"CREATE XML SCHEMA COLLECTION <name> \"AS\" EXPECTED, \"%s\" FOUND INSTEAD."))
        return;
    const WideString wsQuote = GetWideToken();
    if (!IsStringLiteralToken(wsQuote)) {
        LogParse(pmCreateXmlSchemaCollectionNameAsNExpectedFoundInstead,
                             wsQuote);
        return;
    }
    auto oCollection = std::make_unique<TQVSQLXmlSchemaCollection>();
    oCollection->SetName(p_oObjectName->CopyCreate());
    // The literal's content, blanks and line breaks as written; the first blanks are not part
    // of the XML.
    WideString wsXml = DelimitedTokenContent(wsQuote);
    const size_t iFirst = wsXml.find_first_not_of(u" \t\r\n");
    wsXml.erase(0, iFirst == WideString::npos ? wsXml.size() : iFirst);
    oCollection->SetXmlText(wsXml);
    p_oOperation->SetScriptedObjectRef(m_oDBStructure->AddXmlSchemaCollection(std::move(oCollection)));
}

// ---- CREATE USER, CREATE ASSEMBLY (checked only) ------------------------------------------

// CREATE USER u [; GO] | WITHOUT LOGIN | FOR LOGIN l [WITH DEFAULT_SCHEMA = s]
void TDBSQLParser::ParseCreateUser(TQVSQLObjectName*, TScriptOperation*) {
    const bool bSemicolon = SkipSemicolons();
    const WideString wsNext = PeekWideToken();
    if (wsNext.empty() || IsBatchSeparator(wsNext))
        return;
    if (bSemicolon) {
        LogParse(pmCreateUserGoExpectedFoundInstead, wsNext);
        return;
    }
    WideString wsLabel = u"<INVALID>";
    WideString wsLogin;
    if (SameText(wsNext, u"WITHOUT"sv) || SameText(wsNext, u"FOR"sv)) {
        const bool bWithout = SameText(wsNext, u"WITHOUT"sv);
        SkipWideToken();
        const WideString wsLoginWord = PeekWideToken();
        if (!SameText(wsLoginWord, u"LOGIN"sv)) {
            LogParse(pmCreateUserLoginExpectedFoundInstead, wsLoginWord);
            return;
        }
        SkipWideToken();
        if (bWithout) {
            wsLabel = u"WITHOUT LOGIN";
        } else {
            wsLabel = u"FOR LOGIN ...";
            wsLogin = ParseWideBracketsText();
        }
    }
    if (!SameText(PeekToken(), u"WITH"sv))
        return;
    SkipWideToken();
    const WideString wsSchemaWord = PeekWideToken();
    if (!SameText(wsSchemaWord, u"DEFAULT_SCHEMA"sv)) {
        LogParseErrorWideFmt(u"CREATE USER ... " + wsLabel + u" %s WITH \"DEFAULT_SCHEMA\" EXPECTED BUT \"%s\" FOUND INSTEAD.",
                             wsLogin, wsSchemaWord);
        return;
    }
    SkipWideToken();
    const WideString wsEquals = PeekWideToken();
    if (wsEquals != u"="sv) {
        LogParseErrorWideFmt(u"CREATE USER ... " + wsLabel + u" %s WITH DEFAULT_SCHEMA \"=\" EXPECTED BUT \"%s\" FOUND INSTEAD.",
                             wsLogin, wsEquals);
        return;
    }
    SkipWideToken();
    ParseWideBracketsText();
}

void TDBSQLParser::ParseCreateAssembly(TQVSQLObjectName*, TScriptOperation*) {
    ParseOptionalAuthorization();
    const WideString wsFrom = PeekWideToken();
    if (!SameText(wsFrom, u"FROM"sv)) {
        LogParse(pmCreateAssemblyFromExpectedFoundInstead, wsFrom);
        return;
    }
    SkipWideToken();
    ParseWideConstant(true);
}

// ---- Service Broker (checked only) --------------------------------------------------------

void TDBSQLParser::ParseCreateMessageType(TQVSQLObjectName*, TScriptOperation*) {
    ParseOptionalAuthorization();
    if (!SameText(PeekToken(), u"VALIDATION"sv))
        return;
    SkipWideToken();
    if (!ReadExpectedToken(u"=", u"CREATE MESSAGE TYPE ... VALIDATION \"=\" expected, but \"%s\" found instead."))
        return;
    const WideString wsValidation = GetWideToken();
    if (SameText(wsValidation, u"VALID_XML"sv)) {
        if (SameText(PeekToken(), u"WITH"sv)) {
            SkipWideToken();
            if (SameText(PeekToken(), u"SCHEMA"sv))
                SkipWideToken();
            if (SameText(PeekToken(), u"COLLECTION"sv))
                SkipWideToken();
            TQVSQLObjectName oCollectionName;
            ParseObjectName(&oCollectionName);
        }
    } else if (!SameText(wsValidation, u"NONE"sv) && !SameText(wsValidation, u"EMPTY"sv) &&
               !SameText(wsValidation, u"WELL_FORMED_XML"sv)) {
        LogParse(pmCreateMessageTypeValidationNoneEmptyWellFormedXmlValidXm,
                             wsValidation);
    }
}

void TDBSQLParser::ParseQueueOnOffOption(const WideString& p_wsLabel) {
    if (!ReadExpectedToken(u"=", p_wsLabel + u" \"=\" expected, but \"%s\" found instead."))
        return;
    const WideString wsValue = GetWideToken();
    if (!SameText(wsValue, u"ON"sv) && !SameText(wsValue, u"OFF"sv))
        LogParseErrorWideFmt(p_wsLabel + u" = \"ON\"/\"OFF\" expected, but \"%s\" found instead.", wsValue);
}

// CREATE QUEUE q WITH STATUS = ON, RETENTION = OFF, ACTIVATION (...), POISON_MESSAGE_HANDLING (...)
void TDBSQLParser::ParseCreateQueue(TQVSQLObjectName*, TScriptOperation*) {
    if (!SameText(PeekToken(), u"WITH"sv))
        return;
    SkipWideToken();
    for (;;) {
        const WideString wsOption = GetWideToken();
        if (SameText(wsOption, u"STATUS"sv) || SameText(wsOption, u"RETENTION"sv)) {
            ParseQueueOnOffOption(u"CREATE QUEUE ... WITH ... " + wsOption);
        } else if (SameText(wsOption, u"ACTIVATION"sv) || SameText(wsOption, u"POISON_MESSAGE_HANDLING"sv)) {
            const bool bActivation = SameText(wsOption, u"ACTIVATION"sv);
            if (!ReadExpectedToken(u"(",
                                   u"CREATE QUEUE ... WITH ... ACTIVATION/POISON_MESSAGE_HANDLING \"(\"expected, but "
                                   u"\"%s\" found instead."))
                return;
            if (bActivation) {
                for (;;) {
                    const WideString wsSub = PeekWideToken();
                    if (SameText(wsSub, u"STATUS"sv)) {
                        SkipWideToken();
                        ParseQueueOnOffOption(u"CREATE QUEUE ... WITH ... ACTIVATION ( ... STATUS");
                    } else if (SameText(wsSub, u"PROCEDURE_NAME"sv)) {
                        SkipWideToken();
                        if (!ReadExpectedToken(u"=",
                                               u"CREATE QUEUE ... WITH ... PROCEDURE_NAME \"=\" expected, but \"%s\" "
                                               u"found instead."))
                            return;
                        TQVSQLObjectName oProcName;
                        ParseObjectName(&oProcName);
                    } else if (SameText(wsSub, u"MAX_QUEUE_READERS"sv)) {
                        SkipWideToken();
                        if (!ReadExpectedToken(u"=",
                                               u"CREATE QUEUE ... WITH ... ACTIVATION ( ... MAX_QUEUE_READERS \"=\" "
                                               u"expected, but \"%s\" found instead."))
                            return;
                        SkipWideToken();
                    } else if (SameText(wsSub, u"EXECUTE"sv)) {
                        SkipWideToken();
                        if (!ReadExpectedToken(u"AS",
                                               u"CREATE QUEUE ... WITH ... ACTIVATION ( ... EXECUTE \"AS\" expected, "
                                               u"but \"%s\" found instead."))
                            return;
                        // SELF, OWNER, a user name or a literal naming the user.
                        if (IsStringLiteralToken(PeekToken()))
                            ParseWideConstant(true);
                        else
                            ParseWideBracketsText();
                    } else {
                        break;
                    }
                    if (PeekToken() != u","sv)
                        break;
                    SkipWideToken();
                }
            } else {
                if (!ReadExpectedToken(u"STATUS",
                                       u"CREATE QUEUE ... WITH ... POISON_MESSAGE_HANDLING ( \"STATUS\" expected, "
                                       u"but \"%s\" found instead."))
                    return;
                ParseQueueOnOffOption(u"CREATE QUEUE ... WITH ... POISON_MESSAGE_HANDLING ( ... STATUS");
            }
            if (!ReadExpectedToken(u")",
                                   u"CREATE QUEUE ... WITH ... ACTIVATION/POISON_MESSAGE_HANDLING ( ... \")\"expected, "
                                   u"but \"%s\" found instead."))
                return;
        } else {
            LogParse(pmCreateQueueWithStatusRetentionActivationPoisonMessageHan,
                                 wsOption);
            return;
        }
        if (PeekToken() != u","sv)
            return;
        SkipWideToken();
    }
}

// CREATE CONTRACT c [AUTHORIZATION o] ( m SENT BY INITIATOR | TARGET | ANY [, ...] )
void TDBSQLParser::ParseCreateContract(TQVSQLObjectName*, TScriptOperation*) {
    ParseOptionalAuthorization();
    if (PeekToken() != u"("sv)
        return;
    SkipWideToken();
    for (;;) {
        const WideString wsMessageType = ParseWideBracketsText();
        if (!ReadExpectedToken(u"SENT",
                               u"CREATE CONTRACT (%s \"SENT\" expected, but \"%s\" found instead.", wsMessageType))
            return;
        if (!ReadExpectedToken(u"BY",
                               u"CREATE CONTRACT (%s SENT \"BY\" expected, but \"%s\" found instead.", wsMessageType))
            return;
        const WideString wsParty = GetWideToken();
        if (!SameText(wsParty, u"INITIATOR"sv) && !SameText(wsParty, u"TARGET"sv) && !SameText(wsParty, u"ANY"sv)) {
            LogParse(pmCreateContractSentInitiatorTargetAnyExpectedFoundInstead,
                wsMessageType, wsParty);
            return;
        }
        if (PeekToken() != u","sv)
            break;
        SkipWideToken();
    }
    ReadExpectedToken(u")", u"CREATE CONTRACT ( ... \")\" expected, but \"%s\" found instead.");
}

// CREATE SERVICE s [AUTHORIZATION o] ON QUEUE q [( contract [, ...] )]
void TDBSQLParser::ParseCreateService(TQVSQLObjectName*, TScriptOperation*) {
    ParseOptionalAuthorization();
    if (!ReadExpectedToken(u"ON", u"CREATE SERVICE ... \"ON\" expected, but \"%s\" found instead."))
        return;
    if (!ReadExpectedToken(u"QUEUE", u"CREATE SERVICE ... ON \"QUEUE\" expected, but \"%s\" found instead."))
        return;
    TQVSQLObjectName oQueueName;
    ParseObjectName(&oQueueName);
    if (PeekToken() != u"("sv)
        return;
    SkipWideToken();
    for (;;) {
        ParseWideBracketsText();
        if (PeekToken() != u","sv)
            break;
        SkipWideToken();
    }
    ReadExpectedToken(u")", u"CREATE SERVICE ... ( ... \")\" expected, but \"%s\" found instead.");
}

}  // namespace qv
