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

// Reads an optional AUTHORIZATION clause and returns the owner name. Without the keyword it
// returns an empty string and consumes nothing, so callers can call it unconditionally and carry
// on with the token they would have seen anyway.
WideString TDBSQLParser::ParseOptionalAuthorization() {
    if (!PeekNextToken().Is(kwAUTHORIZATION))
        return WideString();
    SkipWideToken();
    return ParseWideBracketsText();
}

// ---- CREATE TYPE --------------------------------------------------------------------------

// CREATE TYPE t FROM decimal(19, 4) NOT NULL | AS TABLE (...) | EXTERNAL NAME asm.[Class]
void TDBSQLParser::ParseCreateType(TQVSQLObjectName* p_oObjectName, TScriptOperation* p_oOperation) {
    auto oType = std::make_unique<TQVSQLUDDT>();
    oType->ShareName(NameForObject(p_oObjectName, p_oOperation));
    const WideString wsWord = GetWideToken();
    if (IsKeyword(wsWord, kwAS)) {
        if (GetNextToken().Is(kwTABLE)) {
            oType->SetSubType(ustTable);
            // The parenthesis is only peeked at, so it is still the next token when
            // ParseTableItems starts.
            const WideString wsOpen = PeekWideToken();
            if (wsOpen != u"("sv) {
                LogParse(pmCreateTypeTypeNameAsTableExpectedFoundInstead,
                         wsOpen);
                return;
            }
            // The table inside the type gets an empty name object, because the name belongs to the
            // type that owns the table.
            auto oTable = std::make_unique<TQVSQLTable>();
            oTable->SetName(std::make_unique<TQVSQLObjectName>());
            // The count must be taken before the items are read, so that RefuseUnreadTable has a
            // starting point against which messages logged during the table body can be told apart
            // from earlier ones.
            const int32_t iMessagesBefore = ErrorCount();
            ParseTableItems(oTable.get());
            // ... ) WITH (MEMORY_OPTIMIZED = ON): the type's options, kept as written.
            oTable->SetTableOptions(ParseTableOptions());
            RefuseUnreadTable(oTable.get(), u"TYPE", p_oObjectName, iMessagesBefore);
            oType->SetTable(std::move(oTable));
        }
    } else if (IsKeyword(wsWord, kwEXTERNAL)) {
        if (GetNextToken().Is(kwNAME)) {
            oType->SetExternalAssemblyName(ParseWideBracketsText());
            // The class part is optional: with EXTERNAL NAME asm alone only the assembly name is
            // set, and the next token is left unread.
            if (PeekNextToken().IsOperator(u'.')) {
                SkipWideToken();
                oType->SetExternalClassName(ParseWideBracketsText());
            }
            oType->SetSubType(ustExternalName);
        }
    } else if (IsKeyword(wsWord, kwFROM)) {
        oType->SetSubType(ustSimple);
        // The base type is put together again as text without blanks: decimal(19, 4) starts as
        // "decimal", grows to "decimal(19", then "decimal(19,4", and ends as "decimal(19,4)". A
        // single argument such as varchar(50) skips the comma step.
        WideString wsTypeDef = ParseWideBracketsText();
        if (PeekNextToken().IsOperator(u'(')) {
            SkipWideToken();
            wsTypeDef += u"(" + GetWideToken();
            // Holds the token after the first argument. If that is a comma, a second argument is
            // read and this is replaced by the token after it, so the check below sees the closing
            // token in both cases.
            WideString wsClose = GetWideToken();
            if (wsClose == u","sv) {
                wsTypeDef += u"," + GetWideToken();
                wsClose = GetWideToken();
            }
            // The closing parenthesis is added whatever was read. A wrong token is logged, but the
            // method goes on and the type is still registered with a balanced definition.
            wsTypeDef += u")";
            if (wsClose != u")"sv)
                LogParse(pmCreateTypeFromExpectedFoundInstead, wsClose);
        }
        oType->SetTypeDef(wsTypeDef);
        WideString wsNot;
        if (PeekNextToken().Is(kwNOT))
            wsNot = GetWideToken();
        // Nullability is optional, so this word is peeked at and consumed only if it is NULL;
        // otherwise it may already belong to the next statement. The stored text is "NULL" or "NOT
        // NULL", and stays unset if neither was written. NOT without NULL is logged.
        const WideString wsNull = PeekWideToken();
        if (IsKeyword(wsNull, kwNULL)) {
            SkipWideToken();
            oType->SetNullDef(wsNot.empty() ? wsNull : wsNot + u" " + wsNull);
        } else if (!wsNot.empty()) {
            LogParse(pmCreateTypeFromNotNullExpectedFoundInstead, wsNull);
        }
    } else {
        LogParse(pmCreateTypeFromExpectedFoundInstead2, wsWord);
        return;
    }
    // Ownership moves to the database structure here, so oType must not be used afterwards. The
    // operation is linked to what AddUDDT returns.
    p_oOperation->SetScriptedObjectRef(m_oDBStructure->AddUDDT(std::move(oType)));
}

// ---- CREATE SCHEMA, CREATE ROLE -----------------------------------------------------------

void TDBSQLParser::ParseCreateSchema(TQVSQLObjectName* p_oObjectName, TScriptOperation* p_oOperation,
                                     bool p_bAuthorizationOnly) {
    // With only an authorization given, a message is logged and no schema object is created, so
    // the operation gets no reference here.
    if (p_bAuthorizationOnly) {
        LogParse(pmCreateSchemaAuthorizationNotSupportedItWillIgnored);
        return;
    }
    auto oSchema = std::make_unique<TQVSQLSchema>();
    oSchema->ShareName(NameForObject(p_oObjectName, p_oOperation));
    // Stores an empty authorization when the clause is missing.
    oSchema->SetAuthorization(ParseOptionalAuthorization());
    p_oOperation->SetScriptedObjectRef(m_oDBStructure->AddSchema(std::move(oSchema)));
}

void TDBSQLParser::ParseCreateRole(TQVSQLObjectName* p_oObjectName, TScriptOperation* p_oOperation) {
    auto oRole = std::make_unique<TQVSQLRole>();
    oRole->ShareName(NameForObject(p_oObjectName, p_oOperation));
    oRole->SetAuthorization(ParseOptionalAuthorization());
    p_oOperation->SetScriptedObjectRef(m_oDBStructure->AddRole(std::move(oRole)));
}

// ---- CREATE XML SCHEMA COLLECTION ---------------------------------------------------------

// CREATE XML SCHEMA COLLECTION c AS N'<xsd:schema ...>...</xsd:schema>'
// The literal is read character-exactly: "--" and "/*" inside it are XML text, not comments,
// and a doubled quote stands for one.
void TDBSQLParser::ParseCreateXmlSchemaCollection(TQVSQLObjectName* p_oObjectName, TScriptOperation* p_oOperation) {
    if (!ReadExpectedToken(kwAS, pmCreateXmlSchemaCollectionNameAsExpectedFoundInstead))
        return;
    // The whole literal arrives as one token, quotes included. It is checked before the collection
    // is created, so a wrong token leaves nothing registered.
    const WideString wsQuote = GetWideToken();
    if (!IsStringLiteralToken(wsQuote)) {
        LogParse(pmCreateXmlSchemaCollectionNameAsNExpectedFoundInstead,
                 wsQuote);
        return;
    }
    auto oCollection = std::make_unique<TQVSQLXmlSchemaCollection>();
    oCollection->ShareName(NameForObject(p_oObjectName, p_oOperation));
    // The literal's content, blanks and line breaks as written; the first blanks are not part
    // of the XML.
    WideString wsXml = DelimitedTokenContent(wsQuote);
    const size_t iFirst = wsXml.find_first_not_of(u" \t\r\n");
    // Cuts the leading blanks only; trailing ones stay. With two spaces and a line feed before the
    // first tag, iFirst is 3 and three characters go. A literal made only of blanks gives npos and
    // ends up empty.
    wsXml.erase(0, iFirst == WideString::npos ? wsXml.size() : iFirst);
    oCollection->SetXmlText(wsXml);
    p_oOperation->SetScriptedObjectRef(m_oDBStructure->AddXmlSchemaCollection(std::move(oCollection)));
}

// ---- CREATE USER, CREATE ASSEMBLY (checked only) ------------------------------------------

// CREATE USER u [; GO] | WITHOUT LOGIN | FOR LOGIN l [WITH DEFAULT_SCHEMA = s]
void TDBSQLParser::ParseCreateUser(TQVSQLObjectName*, TScriptOperation*) {
    // A semicolon ends the statement, so after one only the end of the script or a batch separator
    // is accepted. Without a semicolon the method goes on to look for the login and schema
    // clauses.
    const bool bSemicolon = SkipSemicolons();
    const WideString wsNext = PeekWideToken();
    if (wsNext.empty() || IsBatchSeparator(wsNext))
        return;
    if (bSemicolon) {
        LogParse(pmCreateUserGoExpectedFoundInstead, wsNext);
        return;
    }
    // The label and the login name serve only the messages further down, where they show which
    // form of the statement came before WITH.
    WideString wsLabel = u"<INVALID>";
    WideString wsLogin;
    if (IsKeyword(wsNext, kwWITHOUT) || IsKeyword(wsNext, kwFOR)) {
        const bool bWithout = IsKeyword(wsNext, kwWITHOUT);
        SkipWideToken();
        const WideString wsLoginWord = PeekWideToken();
        if (!IsKeyword(wsLoginWord, kwLOGIN)) {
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
    // WITH is optional after either login form and may also follow the user name directly. Any
    // other token is left for the caller without a message.
    if (!PeekNextToken().Is(kwWITH))
        return;
    SkipWideToken();
    const WideString wsSchemaWord = PeekWideToken();
    if (!IsKeyword(wsSchemaWord, kwDEFAULT_SCHEMA)) {
        LogParse(pmCreateUserWithDefaultSchemaExpectedFoundInstead, wsLabel, wsLogin, wsSchemaWord);
        return;
    }
    SkipWideToken();
    // As with the words before it, the token is peeked at first and skipped once it has matched,
    // so an unexpected one stays in the stream after the message.
    const WideString wsEquals = PeekWideToken();
    if (wsEquals != u"="sv) {
        LogParse(pmCreateUserWithDefaultSchemaEqualsExpectedFoundInstead, wsLabel, wsLogin, wsEquals);
        return;
    }
    SkipWideToken();
    // Reads past the schema name; the value is dropped.
    ParseWideBracketsText();
}

void TDBSQLParser::ParseCreateAssembly(TQVSQLObjectName*, TScriptOperation*) {
    // Called for its effect on the token position; the owner name it returns is not kept.
    ParseOptionalAuthorization();
    const WideString wsFrom = PeekWideToken();
    if (!IsKeyword(wsFrom, kwFROM)) {
        LogParse(pmCreateAssemblyFromExpectedFoundInstead, wsFrom);
        return;
    }
    SkipWideToken();
    ParseWideConstant(true);
}

// ---- Service Broker (checked only) --------------------------------------------------------

void TDBSQLParser::ParseCreateMessageType(TQVSQLObjectName*, TScriptOperation*) {
    ParseOptionalAuthorization();
    if (!PeekNextToken().Is(kwVALIDATION))
        return;
    SkipWideToken();
    if (!ReadExpectedOperator(u'=', pmCreateMessageTypeValidationExpectedFoundInstead))
        return;
    const WideString wsValidation = GetWideToken();
    if (IsKeyword(wsValidation, kwVALID_XML)) {
        // Only VALID_XML can be followed by a schema collection. SCHEMA and COLLECTION are each
        // skipped if present, and the name is read into a local object just to move past it.
        if (PeekNextToken().Is(kwWITH)) {
            SkipWideToken();
            if (PeekNextToken().Is(kwSCHEMA))
                SkipWideToken();
            if (PeekNextToken().Is(kwCOLLECTION))
                SkipWideToken();
            TQVSQLObjectName oCollectionName;
            ParseObjectName(&oCollectionName);
        }
    } else if (!IsKeyword(wsValidation, kwNONE) && !IsKeyword(wsValidation, kwEMPTY) &&
               !IsKeyword(wsValidation, kwWELL_FORMED_XML)) {
        LogParse(pmCreateMessageTypeValidationNoneEmptyWellFormedXmlValidXm,
                 wsValidation);
    }
}

// Checks the "= ON" or "= OFF" part once the caller has consumed the option name. The label is the
// statement text up to that option and only goes into messages. The value is consumed even when it
// is wrong, and since nothing is returned the caller carries on after an error.
void TDBSQLParser::ParseQueueOnOffOption(const WideString& p_wsLabel) {
    if (!ReadExpectedOperator(u'=', pmQueueOptionEqualsExpectedFoundInstead, p_wsLabel))
        return;
    const WideString wsValue = GetWideToken();
    if (!IsKeyword(wsValue, kwON) && !IsKeyword(wsValue, kwOFF))
        LogParse(pmQueueOptionOnOffExpectedFoundInstead, p_wsLabel, wsValue);
}

// CREATE QUEUE q WITH STATUS = ON, RETENTION = OFF, ACTIVATION (...), POISON_MESSAGE_HANDLING (...)
void TDBSQLParser::ParseCreateQueue(TQVSQLObjectName*, TScriptOperation*) {
    if (!PeekNextToken().Is(kwWITH))
        return;
    SkipWideToken();
    // Each round reads one option, and a comma starts the next round. After a comma an option name
    // is required: any other token reaches the last branch, is logged and ends the check.
    for (;;) {
        const WideString wsOption = GetWideToken();
        if (IsKeyword(wsOption, kwSTATUS) || IsKeyword(wsOption, kwRETENTION)) {
            ParseQueueOnOffOption(u"CREATE QUEUE ... WITH ... " + wsOption);
        } else if (IsKeyword(wsOption, kwACTIVATION) || IsKeyword(wsOption, kwPOISON_MESSAGE_HANDLING)) {
            const bool bActivation = IsKeyword(wsOption, kwACTIVATION);
            if (!ReadExpectedOperator(u'(',
                                      pmCreateQueueWithActivationPoisonMessageHandlingExpectedFo))
                return;
            if (bActivation) {
                for (;;) {
                    // Peeked at, not consumed, because the word may be the closing parenthesis
                    // that is checked after the loop. An empty ACTIVATION ( ) therefore leaves the
                    // loop at once and passes.
                    const WideString wsSub = PeekWideToken();
                    if (IsKeyword(wsSub, kwSTATUS)) {
                        SkipWideToken();
                        ParseQueueOnOffOption(u"CREATE QUEUE ... WITH ... ACTIVATION ( ... STATUS");
                    } else if (IsKeyword(wsSub, kwPROCEDURE_NAME)) {
                        SkipWideToken();
                        if (!ReadExpectedOperator(u'=',
                                                  pmCreateQueueWithProcedureNameExpectedFoundInstead))
                            return;
                        TQVSQLObjectName oProcName;
                        ParseObjectName(&oProcName);
                    } else if (IsKeyword(wsSub, kwMAX_QUEUE_READERS)) {
                        SkipWideToken();
                        if (!ReadExpectedOperator(u'=',
                                                  pmCreateQueueWithActivationMaxQueueReadersExpectedFoundIns))
                            return;
                        // The reader count is skipped without checking that it is a number.
                        SkipWideToken();
                    } else if (IsKeyword(wsSub, kwEXECUTE)) {
                        SkipWideToken();
                        if (!ReadExpectedToken(kwAS,
                                               pmCreateQueueWithActivationExecuteAsExpectedFoundInstead))
                            return;
                        // SELF, OWNER, a user name or a literal naming the user.
                        if (IsStringLiteralToken(PeekToken()))
                            ParseWideConstant(true);
                        else
                            ParseWideBracketsText();
                    } else {
                        break;
                    }
                    if (!PeekNextToken().IsOperator(u','))
                        break;
                    SkipWideToken();
                }
            } else {
                // Unlike ACTIVATION, this option takes exactly one setting, STATUS, so there is no
                // loop.
                if (!ReadExpectedToken(kwSTATUS,
                                       pmCreateQueueWithPoisonMessageHandlingStatusExpectedFoundI))
                    return;
                ParseQueueOnOffOption(u"CREATE QUEUE ... WITH ... POISON_MESSAGE_HANDLING ( ... STATUS");
            }
            // Closes both kinds of parenthesised option. An unknown word inside ACTIVATION is also
            // reported here, since the inner loop stops at it without a message.
            if (!ReadExpectedOperator(u')',
                                      pmCreateQueueWithActivationPoisonMessageHandlingExpectedFo2))
                return;
        } else {
            LogParse(pmCreateQueueWithStatusRetentionActivationPoisonMessageHan,
                     wsOption);
            return;
        }
        if (!PeekNextToken().IsOperator(u','))
            return;
        SkipWideToken();
    }
}

// CREATE CONTRACT c [AUTHORIZATION o] ( m SENT BY INITIATOR | TARGET | ANY [, ...] )
void TDBSQLParser::ParseCreateContract(TQVSQLObjectName*, TScriptOperation*) {
    ParseOptionalAuthorization();
    // The message list is optional here: without an opening parenthesis the method returns and
    // logs nothing.
    if (!PeekNextToken().IsOperator(u'('))
        return;
    SkipWideToken();
    for (;;) {
        // The message type name is kept for this round only, so that a message can say which entry
        // is at fault.
        const WideString wsMessageType = ParseWideBracketsText();
        if (!ReadExpectedToken(kwSENT,
                               pmCreateContractSentExpectedFoundInstead, wsMessageType))
            return;
        if (!ReadExpectedToken(kwBY,
                               pmCreateContractSentExpectedFoundInstead2, wsMessageType))
            return;
        const WideString wsParty = GetWideToken();
        if (!IsKeyword(wsParty, kwINITIATOR) && !IsKeyword(wsParty, kwTARGET) && !IsKeyword(wsParty, kwANY)) {
            LogParse(pmCreateContractSentInitiatorTargetAnyExpectedFoundInstead,
                     wsMessageType, wsParty);
            return;
        }
        // A comma leads to another full entry, so m1 SENT BY ANY, m2 SENT BY TARGET takes two
        // rounds; any other token must be the closing parenthesis.
        if (!PeekNextToken().IsOperator(u','))
            break;
        SkipWideToken();
    }
    ReadExpectedOperator(u')', pmCreateContractExpectedFoundInstead);
}

// CREATE SERVICE s [AUTHORIZATION o] ON QUEUE q [( contract [, ...] )]
void TDBSQLParser::ParseCreateService(TQVSQLObjectName*, TScriptOperation*) {
    ParseOptionalAuthorization();
    if (!ReadExpectedToken(kwON, pmCreateServiceExpectedFoundInstead))
        return;
    if (!ReadExpectedToken(kwQUEUE, pmCreateServiceQueueExpectedFoundInstead))
        return;
    TQVSQLObjectName oQueueName;
    ParseObjectName(&oQueueName);
    // The contract list may be left out. Once opened, it is read as at least one name, with a
    // comma before each further one.
    if (!PeekNextToken().IsOperator(u'('))
        return;
    SkipWideToken();
    for (;;) {
        ParseWideBracketsText();
        if (!PeekNextToken().IsOperator(u','))
            break;
        SkipWideToken();
    }
    ReadExpectedOperator(u')', pmCreateServiceExpectedFoundInstead2);
}

}  // namespace qv
