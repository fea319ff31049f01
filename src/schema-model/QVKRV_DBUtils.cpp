// Name, type-category and text routines of the object model.
#include "QVKRV_DBUtils.h"

#include <algorithm>

#include "QVKRV_Classes.h"
#include "QVKRV_DBConstraint.h"
#include "QVKRV_DBObjects.h"
#include "QVSQLScripter.h"

namespace qv {

WideString ObjectNameToDisplayText(const TQVSQLObjectName& p_oName) {
    return ObjectNameToDisplayTextOmitDbo(p_oName, false);
}

WideString ObjectNameToDisplayTextOmitDbo(const TQVSQLObjectName& p_oName, bool p_bOmitDbo) {
    if (p_oName.OwnerNameAsWideString().empty() || (p_bOmitDbo && p_oName.IsOwnerDBO()))
        return p_oName.ObjectNameAsWideString();
    return p_oName.OwnerNameAsWideString() + u"." + p_oName.ObjectNameAsWideString();
}

WideString ObjectNameToQuotedText(const TQVSQLObjectName& p_oName, TSQLScripterBase* p_oSQLScripter) {
    WideString l_wsText;
    AppendObjectNameQuoted(l_wsText, p_oName, p_oSQLScripter);
    return l_wsText;
}

void AppendObjectNameQuoted(WideString& p_wsOut, const TQVSQLObjectName& p_oName, TSQLScripterBase* p_oSQLScripter) {
    p_oSQLScripter->AppendQuotedOwnedObjectName(p_wsOut, p_oName.OwnerNameAsWideString(),
                                                p_oName.ObjectNameAsWideString());
}

int GetSQLVarTypeCategory(TQVSQLVarType p_kType) {
    switch (p_kType) {
        case dbftVarchar:
        case dbftChar:
        case dbftUnicodeVarChar:
        case dbftUnicodeChar: return 0;
        case dbftSmallMoney:
        case dbftMoney:
        case dbftReal:
        case dbftFloat:
        case dbftNumeric:
        case dbftDecimal:
        case dbftBit:
        case dbftTinyInt:
        case dbftSmallInt:
        case dbftInteger:
        case dbftBigInt:
        case dbftTimeStamp: return 1;
        case dbftText:
        case dbftUnicodeText: return 2;
        case dbftBinary:
        case dbftVarBinary:
        case dbftImage: return 3;
        case dbftDateTime2:
        case dbftDateTime:
        case dbftSmallDateTime: return 4;
        case dbftCursorVarying:
        case dbftUniqueIdentifier:
        case dbftTable:
        case dbftInlineTable:
        case dbftXml:
        case dbftTime: return 5;
        case dbftUnknownOrUDDT: return 6;
    }
    return 5;  // a value out of range counts as "other"
}

// ---- long literals ------------------------------------------------------------------------

namespace {

constexpr char16_t c_cQuote = u'\'';
const WideString c_wsIndent = u"  ";
const WideString c_wsLineBreak = u"\r\n";

bool IsHighSurrogate(char16_t p_c) { return p_c >= 0xD800 && p_c <= 0xDBFF; }

// The largest cut position at or below p_iCut that splits neither a doubled quote nor a
// surrogate pair of p_wsBody. The escaped text starts at p_iContentStart, where every quote
// is one half of a doubled pair (the literal's closing quote is not part of the body).
std::size_t SafeCut(const WideString& p_wsBody, std::size_t p_iContentStart, std::size_t p_iCut) {
    std::size_t i = p_iContentStart;
    while (i < p_iCut)
        i += p_wsBody[i] == c_cQuote ? 2 : 1;
    if (i > p_iCut)  // the cut falls between the two quotes of a pair
        --p_iCut;
    if (p_iCut > p_iContentStart && IsHighSurrogate(p_wsBody[p_iCut - 1]))
        --p_iCut;
    return p_iCut;
}

}  // namespace

WideString WrapLongQuotedText(const WideString& p_wsQuoted, const WideString& p_wsHead,
                              const WideString& p_wsTail, bool p_bUseLineLengthLimit,
                              int p_iLineLengthLimit) {
    const WideString wsUnwrapped = p_wsHead + p_wsQuoted + p_wsTail;
    if (!p_bUseLineLengthLimit || p_wsQuoted.size() < 2)
        return wsUnwrapped;

    const WideString wsOpener = p_wsQuoted[0] == u'N' ? u"N'" : u"'";
    const WideString wsCloser = u"'";
    const WideString wsContinue = u"+" + wsOpener;
    // A continuation line must hold the indent, "+", the opener, at least two characters of
    // text (one may have to step back off a doubled quote or surrogate pair) and the closer;
    // with less room the wrapping could not move on, so the text stays on one line.
    const std::size_t iMinLimit = c_wsIndent.size() + wsContinue.size() + 2 + wsCloser.size();
    if (p_iLineLengthLimit < 0 || static_cast<std::size_t>(p_iLineLengthLimit) < iMinLimit)
        return wsUnwrapped;
    const std::size_t L = static_cast<std::size_t>(p_iLineLengthLimit);

    WideString wsResult;
    WideString wsBody = p_wsQuoted.substr(0, p_wsQuoted.size() - 1);
    std::size_t iContentStart = wsOpener.size();
    bool bFirstPass = true;
    while (!wsBody.empty()) {
        WideString wsLine = bFirstPass ? p_wsHead : c_wsIndent;
        if (wsLine.size() + wsBody.size() <= L - 1) {
            wsLine += wsBody;
            wsBody.clear();
            if (wsLine.size() + wsCloser.size() + p_wsTail.size() > L) {
                if (wsLine.size() + wsCloser.size() == L) {
                    wsLine += wsCloser + c_wsLineBreak + c_wsIndent + p_wsTail;
                } else {
                    // The line is shorter than L - 1 here, so the second piece is empty.
                    const std::size_t iKeep = std::min(wsLine.size(), L - 1);
                    wsLine = wsLine.substr(0, iKeep) + wsCloser + c_wsLineBreak + c_wsIndent +
                             wsContinue + wsLine.substr(iKeep) + wsCloser + p_wsTail;
                }
            } else {
                wsLine += wsCloser + p_wsTail;
            }
        } else {
            // A head longer than the limit is not split: the first piece then holds at least
            // the opener, so the text after it still moves on.
            std::size_t iCut = wsLine.size() < L - 1 ? L - 1 - wsLine.size() : 0;
            iCut = std::max(iCut, iContentStart);
            iCut = SafeCut(wsBody, iContentStart, iCut);
            wsLine += wsBody.substr(0, iCut) + wsCloser + c_wsLineBreak;
            wsBody = wsContinue + wsBody.substr(iCut);
            iContentStart = wsContinue.size();
        }
        wsResult += wsLine;
        bFirstPass = false;
    }
    return wsResult;
}

// ---- table rebuild column lists -------------------------------------------------------------

namespace {

bool IsNullValue(const Variant& p_vValue) { return p_vValue.VarType() == varNull; }

bool HasNoDefault(const TQVSQLField& p_oField) {
    return IsNullValue(p_oField.DefaultValue()) && IsNullValue(p_oField.WorkingDefaultValue());
}

}  // namespace

void GetFieldsNeedingDefaultValue(const TQVSQLTable* p_oNewTable, const TQVSQLTable* p_oOldTable,
                                  std::vector<TQVSQLField*>& p_oList) {
    if (p_oNewTable == nullptr)
        return;
    for (const auto& oField : p_oNewTable->Fields()) {
        // The server fills a timestamp (rowversion) or computed column itself: the copy
        // leaves it out, so no value is asked for.
        if (oField->FieldType() == dbftTimeStamp || oField->Computed())
            continue;
        const TQVSQLField* oOldField =
            p_oOldTable != nullptr ? p_oOldTable->GetFieldByNameWide(oField->NameAsWideString()) : nullptr;
        bool bNeeds;
        if (oOldField == nullptr)
            bNeeds = oField->Identity() || (oField->NullType() == dbntNotNull && HasNoDefault(*oField));
        else
            bNeeds = !oField->Identity() && oField->NullType() == dbntNotNull &&
                     oOldField->NullType() != dbntNotNull && HasNoDefault(*oField);
        if (bNeeds)
            p_oList.push_back(oField.get());
    }
}

void GetFieldsWithWorkingDefaults(const TQVSQLTable* p_oTable1, const TQVSQLTable* p_oTable2,
                                  std::vector<TQVSQLField*>& p_oList) {
    if (p_oTable1 == nullptr || p_oTable2 == nullptr)
        return;
    for (const auto& oField : p_oTable1->Fields()) {
        if (!IsNullValue(oField->WorkingDefaultValue()))
            p_oList.push_back(oField.get());
        TQVSQLField* oOther = p_oTable2->GetFieldByNameWide(oField->NameAsWideString());
        if (oOther != nullptr && !IsNullValue(oOther->WorkingDefaultValue()))
            p_oList.push_back(oOther);
    }
}

// ---- class names ----------------------------------------------------------------------------

namespace {

template <class T>
bool IsA(const TQVSQLObjectWithProperties* p_oObject) {
    return dynamic_cast<const T*>(p_oObject) != nullptr;
}

}  // namespace

WideString ModelClassName(const TQVSQLObjectWithProperties* p_oObject) {
    if (p_oObject == nullptr)
        return u"(none)";
    // Most derived classes first: the first match is the object's own class.
    if (IsA<TQVSQLTable>(p_oObject)) return u"TQVSQLTable";
    if (IsA<TQVSQLView>(p_oObject)) return u"TQVSQLView";
    if (IsA<TQVSQLStoredProc>(p_oObject)) return u"TQVSQLStoredProc";
    if (IsA<TQVSQLFunction>(p_oObject)) return u"TQVSQLFunction";
    if (IsA<TQVSQLProcBase>(p_oObject)) return u"TQVSQLProcBase";
    if (IsA<TQVSQLTrigger>(p_oObject)) return u"TQVSQLTrigger";
    if (IsA<TQVSQLDefault>(p_oObject)) return u"TQVSQLDefault";
    if (IsA<TQVSQLRule>(p_oObject)) return u"TQVSQLRule";
    if (IsA<TQVSQLUDDT>(p_oObject)) return u"TQVSQLUDDT";
    if (IsA<TQVSQLSchema>(p_oObject)) return u"TQVSQLSchema";
    if (IsA<TQVSQLRole>(p_oObject)) return u"TQVSQLRole";
    if (IsA<TQVSQLXmlSchemaCollection>(p_oObject)) return u"TQVSQLXmlSchemaCollection";
    if (IsA<TQVSQLFullTextCatalog>(p_oObject)) return u"TQVSQLFullTextCatalog";
    if (IsA<TDBUnknownObject>(p_oObject)) return u"TDBUnknownObject";
    if (IsA<TDBUnsupportedObject>(p_oObject)) return u"TDBUnsupportedObject";
    if (IsA<TDBConstraint>(p_oObject)) return u"TDBConstraint";
    if (IsA<TQVSQLConstraint>(p_oObject)) return u"TQVSQLConstraint";
    if (IsA<TQVSQLFullTextIndex>(p_oObject)) return u"TQVSQLFullTextIndex";
    if (IsA<TQVSQLIndex>(p_oObject)) return u"TQVSQLIndex";
    if (IsA<TQVSQLField>(p_oObject)) return u"TQVSQLField";
    if (IsA<TQVSQLParam>(p_oObject)) return u"TQVSQLParam";
    if (IsA<TQVSQLTableType>(p_oObject)) return u"TQVSQLTableType";
    if (IsA<TQVSQLType>(p_oObject)) return u"TQVSQLType";
    if (IsA<TQVSQLTableViewBase>(p_oObject)) return u"TQVSQLTableViewBase";
    if (IsA<TQVSQLBaseObject>(p_oObject)) return u"TQVSQLBaseObject";
    if (IsA<TQVSQLSimpleNamedObject>(p_oObject)) return u"TQVSQLSimpleNamedObject";
    return u"TQVSQLObjectWithProperties";
}

// ---- shortened texts -------------------------------------------------------------------------

WideString TruncateWithEllipsis(const WideString& p_wsText, int p_iMaxLen) {
    if (static_cast<long long>(p_iMaxLen) >= static_cast<long long>(p_wsText.size()))
        return p_wsText;
    const int iKeep = std::max(p_iMaxLen - 3, 0);
    return p_wsText.substr(0, static_cast<std::size_t>(iKeep)) + u"...";
}

}  // namespace qv
