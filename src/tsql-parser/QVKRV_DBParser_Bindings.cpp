// Bindings of rules and defaults to columns and user types (sp_bindrule, sp_bindefault). A
// binding whose rule or default the script has not created yet is kept as a deferred record
// and handed over once the whole script is read (ResolveDeferredBindings).
#include "QVKRV_DBParser.h"
#include "QVKRV_DBParser_Keywords.h"

#include <array>

#include "QVKRV_Classes.h"

namespace qv {

using namespace std::string_view_literals;

namespace {

// sp_bindrule before the CREATE RULE it names.
class TQVDeferredRuleScriptObjectInfo : public TQVDeferredScriptObjectInfo {
public:
    // Takes the binding over from the parser, so the record is its only owner until BindRuleNow
    // hands it to the rule or drops it.
    TQVDeferredRuleScriptObjectInfo(std::unique_ptr<TQVSQLRuleBinding> p_oBinding, const WideString& p_wsRuleName)
        : RuleBinding(std::move(p_oBinding)), RuleName(p_wsRuleName) {}
    std::unique_ptr<TQVSQLRuleBinding> RuleBinding;
    // Kept with its quotes, as the script's constant was read, because FindRuleByText accepts only
    // quoted text. The two records for defaults differ here: their names are stored without
    // quotes.
    WideString RuleName;
};

// sp_bindefault on a user type before the CREATE DEFAULT it names.
class TQVDeferredUDTScriptObjectInfo : public TQVDeferredScriptObjectInfo {
public:
    TQVDeferredUDTScriptObjectInfo(std::unique_ptr<TQVSQLUDDTRef> p_oRef, const WideString& p_wsDefaultName)
        : UDTRef(std::move(p_oRef)), DefaultName(p_wsDefaultName) {}
    // Passed by reference to BindUDDTDefaultNow, which empties it whether the binding succeeds or
    // not.
    std::unique_ptr<TQVSQLUDDTRef> UDTRef;
    // Stored without quotes, since FindDefaultByText puts them around the name itself.
    WideString DefaultName;
};

// sp_bindefault on a column before the CREATE DEFAULT it names.
class TQVDeferredTableColScriptObjectInfo : public TQVDeferredScriptObjectInfo {
public:
    TQVDeferredTableColScriptObjectInfo(std::unique_ptr<TQVSQLTableColumnRef> p_oRef,
                                        const WideString& p_wsDefaultName)
        : TableColumnRef(std::move(p_oRef)), DefaultName(p_wsDefaultName) {}
    std::unique_ptr<TQVSQLTableColumnRef> TableColumnRef;
    WideString DefaultName;
};

// A text wholly in brackets loses them, and every doubled p_cDoubled inside becomes one;
// any other text is returned unchanged.
WideString Unbracket(const WideString& p_wsName, char16_t p_cDoubled) {
    // The length test comes first because front() and back() must not be called on an empty
    // string.
    if (p_wsName.size() < 2 || p_wsName.front() != u'[' || p_wsName.back() != u']')
        return p_wsName;
    const WideString wsInner = p_wsName.substr(1, p_wsName.size() - 2);
    WideString wsResult;
    for (size_t i = 0; i < wsInner.size(); ++i) {
        wsResult += wsInner[i];
        // Only a pair is reduced, and the second of the pair is skipped so that it cannot start
        // another: with "]" as the doubled character, "a]]]b" gives "a]]b". A single one is kept
        // as it is.
        if (wsInner[i] == p_cDoubled && i + 1 < wsInner.size() && wsInner[i + 1] == p_cDoubled)
            ++i;
    }
    return wsResult;
}

// "[O''Brien]" gives "O'Brien": names written inside string constants.
WideString UnbracketQuotedName(const WideString& p_wsName) { return Unbracket(p_wsName, u'\''); }
// "[a]]b]" gives "a]b".
WideString UnbracketName(const WideString& p_wsName) { return Unbracket(p_wsName, u']'); }

// N'x' gives x; any other text is returned unchanged.
WideString StripUnicodePrefix(const WideString& p_wsText) {
    // At least three characters are needed: in the two characters N' the opening quote would also
    // pass as the closing one, and the length minus 3 would wrap around. N'' gives an empty text.
    if (p_wsText.size() >= 3 && p_wsText[0] == u'N' && p_wsText[1] == u'\'' && p_wsText.back() == u'\'')
        return p_wsText.substr(2, p_wsText.size() - 3);
    return p_wsText;
}

// "dbo.[T.x].Col" gives "dbo", "[T.x]", "Col": a "[" opens a bracketed stretch in which "]]"
// stays and a full stop is part of the name; the pieces keep their brackets.
std::vector<WideString> SplitOutsideBrackets(const WideString& p_wsText) {
    // Starting with one empty piece keeps back() valid and the result never empty: an empty text
    // gives one empty piece, and "a." gives "a" and "".
    std::vector<WideString> oParts(1);
    bool bInBrackets = false;
    for (size_t i = 0; i < p_wsText.size(); ++i) {
        const char16_t c = p_wsText[i];
        if (bInBrackets) {
            oParts.back() += c;
            if (c == u']') {
                // A doubled "]" is taken as a pair and leaves the stretch open, so "[a]].b].c" is
                // split into "[a]].b]" and "c". Reading the first "]" as the end would split at
                // the full stop inside the name.
                if (i + 1 < p_wsText.size() && p_wsText[i + 1] == u']')
                    oParts.back() += p_wsText[++i];
                else
                    bInBrackets = false;
            }
        } else if (c == u'.') {
            oParts.emplace_back();
        } else {
            if (c == u'[')
                bInBrackets = true;
            oParts.back() += c;
        }
    }
    return oParts;
}

// 'owner.name' or 'name' (each side possibly bracketed) into the name; true when the
// constant was quoted and its object part is not empty. Any other text changes nothing.
bool ParseQuotedOwnerAndName(const WideString& p_wsConstant, TQVSQLObjectName& p_oName) {
    // A lone quote is both first and last character, so without the length test it would pass and
    // the length minus 2 would wrap around.
    if (p_wsConstant.size() < 2 || p_wsConstant.front() != u'\'' || p_wsConstant.back() != u'\'')
        return false;
    const WideString wsContent = p_wsConstant.substr(1, p_wsConstant.size() - 2);
    WideString wsOwner;
    WideString wsObject = wsContent;
    // 'dbo.[r1]' gives the owner dbo and the object r1. Without a full stop the owner is set to an
    // empty text and the whole content is the object.
    const size_t iDot = wsContent.find(u'.');
    if (iDot != WideString::npos) {
        wsOwner = wsContent.substr(0, iDot);
        wsObject = wsContent.substr(iDot + 1);
    }
    p_oName.SetOwnerNameAsWideString(UnbracketName(wsOwner));
    p_oName.SetObjectNameAsWideString(UnbracketName(wsObject));
    // The name has been written by now even when the answer is false: 'dbo.' sets the owner, but
    // its object part is empty.
    return !p_oName.ObjectNameAsWideString().empty();
}

// Ends the statement with an exception instead of a logged parse error. Being noreturn, it lets
// the callers go on as if the name had been split.
[[noreturn]] void RaiseUnsplittableName(const WideString& p_wsText) {
    throw EQVInternalError(u"Unable to extract object name from " + p_wsText);
}

}  // namespace

// ---- lookups ------------------------------------------------------------------------------

bool TDBSQLParser::FindRuleByText(const WideString& p_wsRuleName, TQVSQLRule*& p_oRule) {
    // There are three outcomes to tell apart: false means the text is not a quoted name with an
    // object part, true with null means the name is well formed but no such rule is known yet, and
    // true with a rule means it was found. Clearing the pointer first keeps a stale one from the
    // caller out of the first outcome.
    p_oRule = nullptr;
    TQVSQLObjectName oName;
    if (!ParseQuotedOwnerAndName(p_wsRuleName, oName))
        return false;
    // Only the object part takes part in the lookup; the owner is split off and not used.
    // FindDefaultByText passes the whole name instead.
    p_oRule = m_oDBStructure->GetRuleByNameWide(oName.ObjectNameAsWideString());
    return true;
}

// Has the same three outcomes as FindRuleByText, but takes the name without quotes and adds them
// for the shared splitter: dbo.d1 becomes 'dbo.d1', which gives the owner dbo and the object d1.
// An empty name becomes '' and returns false.
bool TDBSQLParser::FindDefaultByText(const WideString& p_wsDefaultName, TQVSQLDefault*& p_oDefault) {
    p_oDefault = nullptr;
    TQVSQLObjectName oName;
    if (!ParseQuotedOwnerAndName(u"'" + p_wsDefaultName + u"'", oName))
        return false;
    p_oDefault = m_oDBStructure->GetDefaultByName(&oName);
    return true;
}

// ---- binding now --------------------------------------------------------------------------

void TDBSQLParser::BindRuleNow(std::unique_ptr<TQVSQLRuleBinding>& p_oBinding, const WideString& p_wsRuleName,
                               bool p_bReport) {
    // The rule is looked up by name here even if the caller has just found it, because a deferred
    // record holds only the name. The binding does not stay with the caller: it is destroyed after
    // an error and handed to the rule otherwise. p_bReport silences only the message for a missing
    // rule, not the one for an invalid name.
    TQVSQLRule* oRule = nullptr;
    if (!FindRuleByText(p_wsRuleName, oRule)) {
        LogParse(pmSpBindruleNotValidObjectNameCanTAssociateUdtColumnRule, p_wsRuleName);
        p_oBinding.reset();
        return;
    }
    if (oRule == nullptr) {
        if (p_bReport)
            LogParse(pmSpBindruleBindsRuleThatDoesnTExistYet, p_wsRuleName);
        p_oBinding.reset();
        return;
    }
    oRule->AddBinding(std::move(p_oBinding));
}

// Works as BindRuleNow does, for the default of a user type: the reference is either handed to the
// default or destroyed, and p_bReport governs only the message for a default that does not exist.
void TDBSQLParser::BindUDDTDefaultNow(std::unique_ptr<TQVSQLUDDTRef>& p_oRef, const WideString& p_wsDefaultName,
                                      bool p_bReport) {
    TQVSQLDefault* oDefault = nullptr;
    if (!FindDefaultByText(p_wsDefaultName, oDefault)) {
        LogParse(pmExecSpBindefaultNotValidObjectNameCanTAssociateUdtDefaul,
                 p_wsDefaultName);
        p_oRef.reset();
        return;
    }
    if (oDefault == nullptr) {
        if (p_bReport)
            LogParse(pmExecSpBindefaultUdtShouldOccurAfterDefaultDefinition,
                     p_oRef->NameAsWideString());
        // Must come after the message, which reads the type's name from the reference.
        p_oRef.reset();
        return;
    }
    oDefault->AddUDDTRef(std::move(p_oRef));
}

void TDBSQLParser::BindColumnDefaultNow(std::unique_ptr<TQVSQLTableColumnRef>& p_oRef,
                                        const WideString& p_wsDefaultName, bool p_bReport) {
    TQVSQLDefault* oDefault = nullptr;
    if (!FindDefaultByText(p_wsDefaultName, oDefault)) {
        LogParse(pmExecSpBindefaultNotValidObjectNameCanTAssociateColumnDef,
                 p_wsDefaultName);
        p_oRef.reset();
        return;
    }
    if (oDefault == nullptr) {
        if (p_bReport)
            LogParse(pmExecSpBindefaultShouldOccurAfterDefaultDefinition,
                     p_oRef->ColumnAsWideString());
        // The message above still needs the column name from the reference, so the reset comes
        // last.
        p_oRef.reset();
        return;
    }
    oDefault->AddTableRef(std::move(p_oRef));
}

// ---- sp_bindrule --------------------------------------------------------------------------

// EXEC sp_bindrule [@rulename =] 'rule', [@objname =] 'owner.table.column' | 'type'
//                  [, [@futureonly =] 'futureonly']
void TDBSQLParser::ParseExecSPBindRule() {
    bool bFound = false;
    if (!ParseOptionalNamedParameter(u"@rulename",
                                     pmExecDboSpBindruleRulenameExpectedFoundInstead, bFound))
        return;
    bool bUnicode = false;
    const WideString wsRuleName = ParseWideUnicodeConstant(bUnicode, true);
    // Null after a successful split is no error here: the script may create the rule further down,
    // and the binding is then deferred.
    TQVSQLRule* oRule = nullptr;
    if (!FindRuleByText(wsRuleName, oRule))
        RaiseUnsplittableName(wsRuleName);

    // A missing comma is logged and no binding is made, but control still reaches the end of the
    // method, where the rest of the statement is skipped.
    if (GetToken() != u","sv) {
        LogParse(pmSpBindruleRuleNameExpected);
    } else {
        if (!ParseOptionalNamedParameter(
                u"@objname", pmExecDboSpBindruleRulenameObjnameExpectedFoundInstead,
                bFound))
            return;
        WideString wsObject = ParseWideUnicodeConstant(bUnicode, true);

        // Stays empty when the user type is unknown, and then nothing is bound or deferred below.
        std::unique_ptr<TQVSQLRuleBinding> oBinding;
        if (wsObject.find(u'.') != WideString::npos) {
            // The quotes go before the split, or they would cling to the first and last piece:
            // 'dbo.T.c' has to give dbo, T and c. The branch for types leaves them on, because
            // ParseQuotedOwnerAndName requires them.
            if (wsObject.size() >= 2 && wsObject.front() == u'\'' && wsObject.back() == u'\'')
                wsObject = wsObject.substr(1, wsObject.size() - 2);
            const std::vector<WideString> oParts = SplitOutsideBrackets(wsObject);
            WideString wsOwner;
            WideString wsTable;
            WideString wsColumn;
            if (oParts.size() == 1) {
                wsColumn = oParts[0];
            } else if (oParts.size() == 2) {
                // Two pieces are table and column, and the owner stays empty.
                wsTable = oParts[0];
                wsColumn = oParts[1];
            } else {
                wsOwner = oParts[0];
                wsTable = oParts[1];
                wsColumn = oParts[2];
            }
            auto oTableName = std::make_unique<TQVSQLObjectName>(UnbracketQuotedName(wsTable));
            oTableName->SetOwnerNameAsWideString(UnbracketQuotedName(wsOwner));
            KeepTableStatement(*oTableName, true);  // a rebuild of the table binds it again
            oBinding = std::make_unique<TQVSQLRuleBinding>(rbtColumn);
            // The name is moved away here, so KeepTableStatement has to use it before this line.
            oBinding->SetTableName(std::move(oTableName));
            oBinding->SetColumnNameAsWideString(UnbracketQuotedName(wsColumn));
        } else {
            auto oTypeName = std::make_unique<TQVSQLObjectName>();
            if (!ParseQuotedOwnerAndName(wsObject, *oTypeName))
                RaiseUnsplittableName(wsObject);
            // The type must already be defined at this point. Unlike a missing rule, a missing
            // type is logged at once and not deferred.
            if (m_oDBStructure->GetUDDTByNameWide(oTypeName->ObjectNameAsWideString()) == nullptr) {
                LogParse(pmUdtReferencedRuleBeforeItHasBeenCreated);
            } else {
                oBinding = std::make_unique<TQVSQLRuleBinding>(rbtUDDT);
                oBinding->SetUDDTName(std::move(oTypeName));
            }
        }

        if (oBinding) {
            // The earlier lookup only decides between now and later; BindRuleNow finds the rule
            // again by its name.
            if (oRule != nullptr)
                BindRuleNow(oBinding, wsRuleName, true);
            else
                m_oDeferredScriptObjects.push_back(
                    std::make_unique<TQVDeferredRuleScriptObjectInfo>(std::move(oBinding), wsRuleName));
        }
    }

    if (PeekNextToken().IsOperator(u',')) {
        SkipWideToken();
        if (!ParseOptionalNamedParameter(u"@futureonly",
                                         pmExecDboSpBindruleRulenameObjnameFutureonlyExpectedFoundI,
                                         bFound))
            return;
        if (bFound)
            ParseWideConstant(true);  // the value does not change the binding
    }
    SkipToNextStatement(true);
}

// ---- sp_bindefault ------------------------------------------------------------------------

// EXEC sp_bindefault [@defname =] 'default', [@objname =] '[owner.]table.column' | 'type'
//                    [, [@futureonly =] 'futureonly']
void TDBSQLParser::ParseExecSPBindDefault() {
    // The order matters: a name's index plus 1 is its position in a call without names, and the
    // same index selects its slot in aValues.
    static constexpr std::array<std::u16string_view, 3> c_aParamNames = {u"@defname", u"@objname", u"@futureonly"};
    std::array<WideString, 3> aValues;
    int iCount = 0;
    int iPosition = 0;  // of the previous parameter; none yet
    for (;;) {
        const WideString wsNext = PeekWideToken();
        if (EndOfFile() || wsNext.empty() || IsBatchSeparator(wsNext))
            break;
        // This may be a value or a parameter name; only a "=" after it tells which.
        const WideString wsConstant = ParseWideConstant(true, false);
        WideString wsValue = wsConstant;
        // Without a name the place in the call counts: in 'd1', @objname = 'T.c' the first value
        // gets position 1 from the count, and the second gets position 2 from its name.
        int iThisPosition = iCount + 1;
        if (PeekNextToken().IsOperator(u'=')) {
            SkipWideToken();
            wsValue = ParseWideConstant(true, false);
            iThisPosition = 0;
            for (size_t i = 0; i < c_aParamNames.size(); ++i)
                if (SameText(wsConstant, c_aParamNames[i]))
                    iThisPosition = static_cast<int>(i) + 1;
            if (iThisPosition == 0) {
                LogParse(pmExecSpBindefaultDefnameObjnameFutureonlyExpectedFoundIns,
                         wsConstant);
                iThisPosition = iPosition;
            }
        }
        // Named parameters are counted too, so a value without a name after them still gets its
        // place in the whole call.
        ++iCount;
        // Guards the array index below. A fourth unnamed value arrives with position 4, and an
        // unknown name on the first parameter leaves 0, as there is no previous position to fall
        // back on.
        if (iThisPosition < 1 || iThisPosition > 3) {
            LogParse(pmMoreThanParametersEncounteredSpBindefault);
            break;
        }
        aValues[static_cast<size_t>(iThisPosition - 1)] = wsValue;
        iPosition = iThisPosition;

        const WideString wsSeparator = PeekWideToken();
        if (wsSeparator == u","sv) {
            SkipWideToken();
        } else {
            // The call ends at its batch's end, a ";", or the next statement of the batch.
            if (!(EndOfFile() || wsSeparator.empty() || IsBatchSeparator(wsSeparator) || wsSeparator == u";"sv ||
                  IsStatementKeyword(wsSeparator) || IsKeyword(wsSeparator, kwEND)))
                LogParse(pmExecSpBindefaultGoExpectedFoundInstead,
                         wsSeparator);
            // The token that ended the call is only peeked at, so it is left for whatever reads
            // the next statement, even when it was reported as unexpected.
            break;
        }
    }
    // Both the default and the object are needed; with fewer parameters nothing is bound or
    // deferred.
    if (iCount < 2)
        return;

    const WideString wsDefaultName = StripUnicodePrefix(aValues[0]);
    TQVSQLDefault* oDefault = nullptr;
    if (!FindDefaultByText(wsDefaultName, oDefault))
        LogParse(pmExecSpBindefaultNotValidObjectNameCanTAssociateColumnUdt,
                 wsDefaultName);

    const WideString wsObject = StripUnicodePrefix(aValues[1]);
    const std::vector<WideString> oParts = SplitOutsideBrackets(wsObject);
    // One piece means a user type. The split decides, not the mere presence of a full stop, so
    // "[a.b]" is also a type name.
    if (oParts.size() == 1) {
        auto oRef = std::make_unique<TQVSQLUDDTRef>(UnbracketQuotedName(oParts[0]), SameText(aValues[2], u"futureonly"sv));
        if (oDefault != nullptr)
            BindUDDTDefaultNow(oRef, wsDefaultName, true);
        else
            m_oDeferredScriptObjects.push_back(
                std::make_unique<TQVDeferredUDTScriptObjectInfo>(std::move(oRef), wsDefaultName));
        return;
    }

    WideString wsOwner;
    WideString wsTable;
    WideString wsColumn;
    if (oParts.size() == 2) {
        wsTable = UnbracketQuotedName(oParts[0]);
        wsColumn = UnbracketQuotedName(oParts[1]);
    } else if (oParts.size() == 3) {
        wsOwner = UnbracketQuotedName(oParts[0]);
        wsTable = UnbracketQuotedName(oParts[1]);
        wsColumn = UnbracketQuotedName(oParts[2]);
    } else {
        LogParse(pmExecSpBindefaultReferencesInvalidOwnerTableColumnUdtRef,
                 wsObject);
    }
    // Catches a reference with more than three pieces, whose column was never set, and one such as
    // "T." whose last piece is empty. Returning here keeps the table from being noted for a
    // binding that cannot be made.
    if (wsColumn.empty()) {
        LogParse(pmErrorProcessingExecSpBindefault, wsObject);
        return;
    }
    // A rebuild of the table binds the default to the column again.
    TQVSQLObjectName oTable(UnbracketQuotedName(wsTable));
    oTable.SetOwnerNameAsWideString(UnbracketQuotedName(wsOwner));
    KeepTableStatement(oTable, true);
    auto oRef = std::make_unique<TQVSQLTableColumnRef>(UnbracketQuotedName(wsOwner), UnbracketQuotedName(wsTable),
                                                       UnbracketQuotedName(wsColumn));
    if (oDefault != nullptr)
        BindColumnDefaultNow(oRef, wsDefaultName, true);
    else
        m_oDeferredScriptObjects.push_back(
            std::make_unique<TQVDeferredTableColScriptObjectInfo>(std::move(oRef), wsDefaultName));
}

// ---- end of the script --------------------------------------------------------------------

void TDBSQLParser::ResolveDeferredBindings() {
    // Needs the whole script to be read first, since each name is looked up afresh among the rules
    // and defaults known by then. Records are handled in the order the script gave them, and one
    // whose rule or default is still missing is logged and dropped.
    for (auto& oEntry : m_oDeferredScriptObjects) {
        // The three record classes are siblings, so at most one cast succeeds and the order of the
        // tests does not matter. A record of another kind would be discarded without being bound.
        if (auto* oUDT = dynamic_cast<TQVDeferredUDTScriptObjectInfo*>(oEntry.get()))
            BindUDDTDefaultNow(oUDT->UDTRef, oUDT->DefaultName, true);
        else if (auto* oColumn = dynamic_cast<TQVDeferredTableColScriptObjectInfo*>(oEntry.get()))
            BindColumnDefaultNow(oColumn->TableColumnRef, oColumn->DefaultName, true);
        else if (auto* oRule = dynamic_cast<TQVDeferredRuleScriptObjectInfo*>(oEntry.get()))
            BindRuleNow(oRule->RuleBinding, oRule->RuleName, true);
        // Frees the record at once; its binding or reference has already been handed over or
        // destroyed by the bind method.
        oEntry.reset();
    }
    // Removes the emptied entries, so a later call does not meet null pointers or bind anything
    // twice.
    m_oDeferredScriptObjects.clear();
}

}  // namespace qv
