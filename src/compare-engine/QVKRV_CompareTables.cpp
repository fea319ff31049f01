/*
 * Compares two tables or two views of the database model and reports how far they agree, as one
 * status, lines of difference text and a leaf result for each column. For a table, columns are
 * paired by name and checked field by field, then constraints and indexes are compared by helpers,
 * and the partial statuses are folded into one for the table. A view is judged mainly by its text,
 * compared in steps from strict to loose. The checks share a running status and text that they can
 * worsen or extend, so their order matters wherever a check asks whether the status is still
 * iesEqual.
 */
#include "QVKRV_CompareTables.h"

#include <unordered_map>

#include "QVFormat.h"
#include "QVKRV_CompareObjects.h"
#include "QVKRV_ConstraintComparer.h"
#include "QVKR_VariantCompare.h"
#include "QVWideStd.h"

namespace qv {

namespace {

// Captions for the messages: Src() goes with object 1 and Tgt() with object 2. FormatWide receives
// its arguments as a plain list, so a caption must stand in the same order as the value it belongs
// to.
const WideString& Src() { return SourceCaption(); }
const WideString& Tgt() { return TargetCaption(); }

// Statuses that still let a set of sub-items count as equivalent.
bool IsEquivalentSubStatus(TItemEqualStatus p_kStatus) {
    // A difference in nullability alone still counts as equivalent here, while key, identity, size
    // and index differences fall to the default. iesUnicodeDiffers is left out too, because
    // CompareFieldLists tracks it with a flag of its own.
    switch (p_kStatus) {
        case iesEquivalent:
        case iesTypeEquivalent:
        case iesCaseDiffers:
        case iesEqualNotNull:
        case iesEqualButNull:
        case iesOnlyExtPropDiffer:
            return true;
        default:
            return false;
    }
}

// A column's difference: the column's status becomes the worse of the two, and the line is
// added. Every difference counts, whatever order the checks find them in.
void FieldDiff(WideString& p_wsText, TItemEqualStatus& p_kStatus, TItemEqualStatus p_kNew, const WideString& p_wsLine) {
    // The status and the line go together: a check that changes the status without a line would
    // leave the user with a difference and no explanation.
    KeepWorseStatus(p_kStatus, p_kNew);
    AddCompareTextLine(p_wsText, p_wsLine);
}

// The bits of a float's mantissa as the server keeps them: float(1) to float(24) are one type
// (24 bits), float(25) to float(53) and float written alone another (53 bits).
int FloatBits(const TQVSQLField* p_oField) {
    // This test has to come first: float written alone carries size 8, which the next line would
    // take for a 24-bit type. So float and float(53) both give 53, while float(10) and float(24)
    // both give 24.
    if (p_oField->Size() == 8 && p_oField->Precision() == 53) return 53;  // float written alone
    return p_oField->Size() <= 24 ? 24 : 53;
}

// Two floats are compared by the type the server keeps, so float(10) against float(24) is no
// difference. For other pairs, including a float against another type, a mismatch in size, scale,
// precision or maximum size is enough.
bool SizesDiffer(const TQVSQLField* p_oField1, const TQVSQLField* p_oField2) {
    if (p_oField1->FieldType() == dbftFloat && p_oField2->FieldType() == dbftFloat)
        return FloatBits(p_oField1) != FloatBits(p_oField2);
    return p_oField1->Size() != p_oField2->Size() || p_oField1->Scale() != p_oField2->Scale() ||
           p_oField1->Precision() != p_oField2->Precision() || p_oField1->MaxSize() != p_oField2->MaxSize();
}

// IDENTITY without (seed, increment) means (1, 1).
WideString IdentityText(const TQVSQLField* p_oField) {
    // Filling in each part on its own makes IDENTITY and IDENTITY(1,1) both read "1, 1", and an
    // empty seed with increment 5 read "1, 5". The result serves both for the comparison and for
    // the message in CompareField.
    WideString wsSeed = TrimWide(p_oField->IdentitySeed());
    WideString wsIncrement = TrimWide(p_oField->IdentityIncrement());
    return (wsSeed.empty() ? WideString(u"1") : wsSeed) + u", " + (wsIncrement.empty() ? WideString(u"1") : wsIncrement);
}

// Called by CompareField once the default values are known to be equal, so what remains is whether
// and how the default constraint is named. A name on one side and none on the other is a
// difference, as are two unlike names; both rank as iesEquivalent.
void CompareDefaultNames(const TQVSQLField* p_oField1, const TQVSQLField* p_oField2, WideString& p_wsText,
                         TItemEqualStatus& p_kStatus, bool p_bIdentifyUnnamedDefaultNames) {
    const WideString& wsName1 = p_oField1->DefaultNameAsWideString();
    const WideString& wsName2 = p_oField2->DefaultNameAsWideString();
    WideString wsEffective1 = wsName1;
    WideString wsEffective2 = wsName2;
    // With the option on, a system-made name counts as no name. Two different system names, or a
    // system name against an unnamed default, then compare equal and return below. The messages
    // still use the names as they stand, not the cleared copies.
    if (p_bIdentifyUnnamedDefaultNames) {
        if (IsSystemDefaultName(wsEffective1)) wsEffective1.clear();
        if (IsSystemDefaultName(wsEffective2)) wsEffective2.clear();
    }
    if (wsEffective1 == wsEffective2) return;
    WideString wsLine;
    if (!wsName1.empty() && wsName2.empty())
        wsLine = FormatWide(u"Default values are the same but %s is defined as a default constraint \"%s\"",
                            {Src(), wsName1});
    else if (!wsName1.empty())
        wsLine = FormatWide(
            u"Default values are defined as constraints but are named differently (\"%s\" in script1, \"%s\" in script2)",
            {wsName1, wsName2});
    else
        wsLine = FormatWide(u"Default values are the same but %s is defined as a default constraint \"%s\"",
                            {Tgt(), wsName2});
    FieldDiff(p_wsText, p_kStatus, iesEquivalent, wsLine);
}

// Works from the coarse to the fine: different base types end the check at once, user-defined
// types are then judged by name, and only for equal built-in types do the written form and the XML
// details matter.
void CompareFieldTypes(const TQVSQLField* f1, const TQVSQLField* f2, WideString& p_wsText, TItemEqualStatus& p_kStatus) {
    if (f1->FieldType() != f2->FieldType()) {
        if (TQVSQLType::IsUnicodeTypeEquivalent(f1->FieldType(), f2->FieldType())) {
            // Appended, not replacing the lines before it: a size difference found
            // earlier stays visible, as it stays in the status.
            FieldDiff(p_wsText, p_kStatus, iesUnicodeDiffers, FormatWide(u"Field type in %s is \"%s\", field type in %s is \"%s\".", {Src(), SQLVarTypeToDisplayString(f1->FieldType()), Tgt(), SQLVarTypeToDisplayString(f2->FieldType())}));
        } else {
            FieldDiff(p_wsText, p_kStatus, iesTypeDiffers,
                      FormatWide(u"Field type in %s is \"%s\", field type in %s is \"%s\"",
                                 {Src(), SQLVarTypeToDisplayString(f1->FieldType()), Tgt(),
                                  SQLVarTypeToDisplayString(f2->FieldType())}));
        }
        return;
    }
    // Both sides share the one type code for user-defined types, so the code says nothing about
    // sameness and the names decide. The return keeps such columns out of the checks for built-in
    // types below.
    if (f1->FieldType() == dbftUnknownOrUDDT) {
        if (f1->FieldTypeWideString() != f2->FieldTypeWideString())
            FieldDiff(p_wsText, p_kStatus, iesTypeDiffers,
                      FormatWide(u"Fields are both UDTs but field type in %s is \"%s\" and field type in %s is \"%s\"",
                                 {Src(), f1->FieldTypeWideString(), Tgt(), f2->FieldTypeWideString()}));
        return;
    }
    // The base type is the same but written differently. This is noted only while no earlier check
    // of the column has changed the status, so a column that already differs gets no such line.
    if (f1->FieldTypeWideString() != f2->FieldTypeWideString() && p_kStatus == iesEqual)
        FieldDiff(p_wsText, p_kStatus, iesTypeEquivalent,
                  FormatWide(u"Both field types evaluate to %s, field type in %s is \"%s\", field type in %s is \"%s\"",
                             {UpperCase(SQLVarTypeToDisplayString(f1->FieldType())), Src(),
                              UpperCase(f1->GetTypeDescripAsWideString()), Tgt(),
                              UpperCase(f2->GetTypeDescripAsWideString())}));
    if (f1->FieldType() == dbftXml && p_kStatus == iesEqual &&
        (f1->XmlType() != f2->XmlType() || f1->XmlSchemaCollection() != f2->XmlSchemaCollection()))
        FieldDiff(p_wsText, p_kStatus, iesTypeDiffers,
                  u"Both field types are XML types, either xml types differ or xml schema collections differ");
}

// Reports at most one difference: computed against stored first, then the expression, then
// PERSISTED. The later checks make sense only when the earlier ones agree.
void CompareComputed(const TQVSQLField* f1, const TQVSQLField* f2, WideString& p_wsText, TItemEqualStatus& p_kStatus,
                     bool p_bIgnoreTextParenDiffs) {
    if (f1->Computed() != f2->Computed()) {
        FieldDiff(p_wsText, p_kStatus, iesTypeDiffers, u"One column is computed the other not");
        return;
    }
    if (!f1->Computed()) return;
    // With the option on, the simple texts are compared and case is ignored. Without it the full
    // texts must match character for character, so a change of case alone is then a difference.
    const bool bTextsDiffer = p_bIgnoreTextParenDiffs
                                  ? LowerCase(f1->ComputedSimpleTextAsWideString()) !=
                                        LowerCase(f2->ComputedSimpleTextAsWideString())
                                  : f1->ComputedTextAsWideString() != f2->ComputedTextAsWideString();
    if (bTextsDiffer)
        FieldDiff(p_wsText, p_kStatus, iesTypeDiffers, u"Computed column text differs");
    else if (f1->ComputedValuePersisted() != f2->ComputedValuePersisted())
        FieldDiff(p_wsText, p_kStatus, iesTypeDiffers, u"Computed persisted status differs");
}

// Text as the view comparison compares it: line breaks and blanks trimmed at both ends.
WideString TrimViewText(const WideString& p_wsText) { return TrimWide(p_wsText); }

// The length of the literal or delimited name ('...', "...", [...]) at p_iPos, its doubled
// closing characters included; 0 when none starts there.
size_t DelimitedLength(const WideString& p_wsText, size_t p_iPos) {
    // The position must lie inside the text; both callers loop below size(). Only the closing
    // character matters after this, so a [ within a bracketed name or a " within '...' has no
    // effect.
    const char16_t cOpen = p_wsText[p_iPos];
    if (cOpen != u'\'' && cOpen != u'"' && cOpen != u'[')
        return 0;
    const char16_t cClose = cOpen == u'[' ? u']' : cOpen;
    for (size_t i = p_iPos + 1; i < p_wsText.size(); ++i) {
        if (p_wsText[i] != cClose)
            continue;
        // A doubled closing character stands for itself and does not end the literal. In 'it''s'
        // the pair at offsets 3 and 4 is skipped, the quote at 6 closes, and the length is 7.
        if (i + 1 < p_wsText.size() && p_wsText[i + 1] == cClose) {
            ++i;
            continue;
        }
        return i + 1 - p_iPos;
    }
    // With no closing character the literal runs to the end of the text, so the callers copy the
    // rest unchanged.
    return p_wsText.size() - p_iPos;
}

// Whitespace made uniform outside literals and delimited names only: blanks before a line
// break dropped, or (p_bCollapse) line breaks and tabs as blanks and runs of blanks as one.
// Inside a literal every character counts.
WideString NormaliseOutsideLiterals(const WideString& p_wsText, bool p_bCollapse) {
    // Blanks are counted rather than written, because what becomes of them depends on the
    // character that follows. Without p_bCollapse, "a  \r\nb" becomes "a\r\nb"; with it, "a
    // \r\n\tb" counts three blanks and becomes "a b".
    WideString wsResult;
    wsResult.reserve(p_wsText.size());
    size_t iBlanks = 0;  // blanks outside literals, not yet written
    for (size_t i = 0; i < p_wsText.size(); ++i) {
        const char16_t c = p_wsText[i];
        // A line break here means the pair \r\n. When collapsing, the pair counts as one blank and
        // the \n is stepped over below; otherwise both characters are copied.
        const bool bLineBreak = c == u'\r' && i + 1 < p_wsText.size() && p_wsText[i + 1] == u'\n';
        if (c == u' ' || (p_bCollapse && (c == u'\t' || bLineBreak))) {
            ++iBlanks;
            if (bLineBreak)
                ++i;
            continue;
        }
        // The pending blanks are settled before the current character is written. In collapse mode
        // the test for an empty result drops leading blanks, and trailing ones vanish because
        // nothing follows to write them. In the other mode they are written in full unless a line
        // break comes next.
        if (p_bCollapse && iBlanks > 0 && !wsResult.empty())
            wsResult += u' ';
        else if (!p_bCollapse && !bLineBreak)
            wsResult.append(iBlanks, u' ');
        iBlanks = 0;
        const size_t iLength = DelimitedLength(p_wsText, i);
        if (iLength > 0) {
            wsResult.append(p_wsText, i, iLength);
            // The loop adds one more, so this lands on the first character after the literal.
            // Without the jump the closing quote would be read as the opening of another literal.
            i += iLength - 1;
            continue;
        }
        wsResult += c;
    }
    // Trailing blanks on the last line are kept in this mode, since no line break follows them.
    if (!p_bCollapse)
        wsResult.append(iBlanks, u' ');
    return wsResult;
}

}  // namespace

namespace {

// Whitespace collapsed outside literals and delimited names, and the blanks beside
// parentheses, commas and equals signs dropped: "( [a] )" and "([a])" read alike.
WideString StatementTextForComparing(const WideString& p_wsText) {
    // Collapsing first means that at most one blank stands between two parts outside literals, so
    // the loop below need look only one character back and one ahead.
    const WideString ws = NormaliseOutsideLiterals(p_wsText, true);
    auto Tight = [](char16_t c) { return c == u'(' || c == u')' || c == u',' || c == u'='; };
    WideString wsResult;
    wsResult.reserve(ws.size());
    for (size_t i = 0; i < ws.size(); ++i) {
        // Literals and delimited names are copied whole, so a blank, comma or parenthesis inside
        // them is kept. Elsewhere a blank is dropped when the last character written or the next
        // one is tight: "a = b" becomes "a=b", while "NOT NULL" keeps its blank.
        if (const size_t iLength = DelimitedLength(ws, i); iLength > 0) {
            wsResult.append(ws, i, iLength);
            i += iLength - 1;
        } else if (ws[i] != u' ' || !((!wsResult.empty() && Tight(wsResult.back())) || (i + 1 < ws.size() && Tight(ws[i + 1])))) {
            wsResult += ws[i];
        }
    }
    return wsResult;
}

}  // namespace

// Case still counts here, in keywords as well as in names and literals. Use SameClauseText where
// it should not.
bool SameStatementText(const WideString& p_wsText1, const WideString& p_wsText2) {
    return StatementTextForComparing(p_wsText1) == StatementTextForComparing(p_wsText2);
}

// Both texts are put in upper case before the whitespace is normalised. This covers the literals
// and delimited names in them too, so case makes no difference anywhere in the clause.
bool SameClauseText(const WideString& p_wsText1, const WideString& p_wsText2) {
    return SameStatementText(UpperCase(p_wsText1), UpperCase(p_wsText2));
}

// Recognises names shaped like DF__Orders__Status__1A2B3C4D: the prefix, two non-empty parts each
// ended by a double underscore, then exactly eight characters. In the example the loop cuts off
// "Orders" and "Status" and leaves "1A2B3C4D", so the result is true. The prefix is
// case-sensitive, and of the last part only the length is tested.
bool IsSystemDefaultName(const WideString& p_wsName) {
    const WideStringView wsPrefix = u"DF__";
    if (p_wsName.size() < wsPrefix.size() || WideStringView(p_wsName).substr(0, wsPrefix.size()) != wsPrefix)
        return false;
    WideStringView wsRest = WideStringView(p_wsName).substr(wsPrefix.size());
    for (int iPart = 0; iPart < 2; ++iPart) {
        std::size_t iPos = wsRest.find(u"__");
        if (iPos == WideStringView::npos || iPos == 0) return false;
        wsRest = wsRest.substr(iPos + 2);
    }
    return wsRest.size() == 8;
}

// Compares two columns that the caller has already paired, so the names can be expected to match
// apart from case. The text is cleared on entry and then grows by a line per difference found,
// while the status keeps the worst of them. A place of 0 means that the caller gives none.
TItemEqualStatus CompareField(const TQVSQLField* p_oField1, const TQVSQLField* p_oField2, WideString& p_wsText,
                              const TSourceTargetName& p_oNames, int p_iPlace1, int p_iPlace2) {
    const TQVCompareOptions& oOptions = p_oNames.Options();
    const TQVSQLField* f1 = p_oField1;
    const TQVSQLField* f2 = p_oField2;
    p_wsText.clear();
    TItemEqualStatus kStatus = iesEqual;

    // Names of default constraints are looked at only when the values agree, so a changed default
    // yields one line, not two.
    if (!VariantsEqual(f1->DefaultValue(), f2->DefaultValue()))
        FieldDiff(p_wsText, kStatus, iesEquivalent,
                  FormatWide(u"Default value is \"%s\" in %s and \"%s\" in %s",
                             {VariantToQuotedText(f1->DefaultValue()), Src(), VariantToQuotedText(f2->DefaultValue()),
                              Tgt()}));
    else
        CompareDefaultNames(f1, f2, p_wsText, kStatus, oOptions.m_bIdentifyUnnamedDefaultNames);

    if (f1->NameAsWideString() != f2->NameAsWideString())
        FieldDiff(p_wsText, kStatus, iesCaseDiffers,
                  FormatWide(u"Field name is \"%s\" in %s and \"%s\" in %s",
                             {f1->NameAsWideString(), Src(), f2->NameAsWideString(), Tgt()}));
    // The direction is part of the status: the "But" form says that object 1 has the property and
    // object 2 lacks it, the "Not" form the reverse. Swapping the two columns swaps the status,
    // and the identity check below works the same way.
    if (f1->Key() != f2->Key()) {
        if (f1->Key())
            FieldDiff(p_wsText, kStatus, iesEqualButKey, FormatWide(u"Field is key in %s but not key in %s", {Src(), Tgt()}));
        else
            FieldDiff(p_wsText, kStatus, iesEqualNotKey,
                      FormatWide(u"Field is not key in %s but is key in %s", {Src(), Tgt()}));
    }
    // Seed and increment are compared only when both columns are identities, since they mean
    // nothing on one side alone. ROWGUIDCOL is checked only when the identity flags agree, and it
    // borrows the identity statuses.
    if (f1->Identity() != f2->Identity()) {
        if (f1->Identity())
            FieldDiff(p_wsText, kStatus, iesEqualButIdentity,
                      FormatWide(u"Field is identity in %s but is not identity in %s", {Src(), Tgt()}));
        else
            FieldDiff(p_wsText, kStatus, iesEqualNotIdentity,
                      FormatWide(u"Field is not identity in %s but is identity in %s", {Src(), Tgt()}));
    } else {
        if (f1->Identity() && IdentityText(f1) != IdentityText(f2))
            FieldDiff(p_wsText, kStatus, iesDifferent,
                      FormatWide(u"Field identity (seed, increment) is \"%s\" in %s and \"%s\" in %s",
                                 {IdentityText(f1), Src(), IdentityText(f2), Tgt()}));
        if (f1->RowGuidCol() != f2->RowGuidCol()) {
            if (f1->RowGuidCol())
                FieldDiff(p_wsText, kStatus, iesEqualButIdentity,
                          FormatWide(u"Field is RowGuidCol in %s but is not RowGuidCol in %s", {Src(), Tgt()}));
            else
                FieldDiff(p_wsText, kStatus, iesEqualNotIdentity,
                          FormatWide(u"Field is not RowGuidCol in %s but is RowGuidCol in %s", {Src(), Tgt()}));
        }
    }
    if (f1->NullType() != f2->NullType()) {
        if (f1->NullType() != dbntNull)
            FieldDiff(p_wsText, kStatus, iesEqualNotNull,
                      FormatWide(u"Field is not defined to accept nulls in %s but accepts nulls in %s", {Src(), Tgt()}));
        else
            FieldDiff(p_wsText, kStatus, iesEqualButNull,
                      FormatWide(u"Field is defined to accept nulls in %s but not in %s", {Src(), Tgt()}));
    }
    // Without a place from the caller the column's own index is used. CompareFieldLists passes 0
    // for computed columns; the fallback then applies, but the test below leaves out any pair with
    // a computed column.
    const int iPlace1 = p_iPlace1 != 0 ? p_iPlace1 : f1->Index();
    const int iPlace2 = p_iPlace2 != 0 ? p_iPlace2 : f2->Index();
    if (iPlace1 != iPlace2 && !f1->Computed() && !f2->Computed())
        FieldDiff(p_wsText, kStatus, iesIndexDiffers,
                  FormatWide(u"Field index is %d in %s and %d in %s", {f1->Index(), Src(), f2->Index(), Tgt()}));
    if (SizesDiffer(f1, f2)) {
        // A line naming one size twice ("system specified" and "system specified") says
        // nothing: of two types the type line below tells what differs, and of one type
        // (datetime2(3) and datetime2) the types as written do.
        WideString ws1 = f1->GetSizeDescrip(), ws2 = f2->GetSizeDescrip();
        const bool bSameType = f1->FieldType() == f2->FieldType();
        if (ws1 == ws2 && bSameType) {
            ws1 = f1->GetFieldTypeTextWide(nullptr);
            ws2 = f2->GetFieldTypeTextWide(nullptr);
        }
        if (ws1 != ws2 || bSameType)
            FieldDiff(p_wsText, kStatus, iesSizeDiffers,
                      FormatWide(u"Field size in %s is \"%s\" and \"%s\" in %s.", {Src(), ws1, ws2, Tgt()}));
        else
            KeepWorseStatus(kStatus, iesSizeDiffers);
    }
    CompareFieldTypes(f1, f2, p_wsText, kStatus);
    // Collation names ignore case (SQL_Latin1_General_CP1_CI_AS).
    if (!SameText(f1->CollateTypeAsWideString(), f2->CollateTypeAsWideString()))
        FieldDiff(p_wsText, kStatus, iesDifferent,
                  FormatWide(u"Field collation is \"%s\" in %s and \"%s\" in %s",
                             {f1->CollateTypeAsWideString(), Src(), f2->CollateTypeAsWideString(), Tgt()}));
    CompareComputed(f1, f2, p_wsText, kStatus, oOptions.m_bIgnoreComputedTextParenDiffs);
    // SPARSE, GENERATED ALWAYS, ENCRYPTED WITH (...), MASKED WITH (...), as written.
    if (!SameClauseText(f1->ColumnClausesText(), f2->ColumnClausesText()))
        FieldDiff(p_wsText, kStatus, iesDifferent,
                  FormatWide(u"Field clauses are \"%s\" in %s and \"%s\" in %s",
                             {f1->ColumnClausesText(), Src(), f2->ColumnClausesText(), Tgt()}));
    // Counts only for a column that is equal in everything checked so far; otherwise the
    // replication option is passed over in silence.
    if (f1->NotForReplication() != f2->NotForReplication() && kStatus == iesEqual)
        FieldDiff(p_wsText, kStatus, iesEquivalent, u"Replication options differ");
    // Kept as the last step because it is handed the status and text that the checks above have
    // gathered.
    CompareExtendedProperties(f1, f2, p_wsText, kStatus);
    return kStatus;
}

// Pairs the columns by name, adds one leaf per column or pair and sums up the column statuses.
// p_oTable1 must not be null; p_oTable2 may be, and then no column can find a partner. Leaves come
// in a fixed order: pairs in the order of table 1, columns found only in table 2, then those found
// only in table 1.
TItemEqualStatus CompareFieldLists(const TQVSQLTable* p_oTable1, const TQVSQLTable* p_oTable2,
                                   bool p_bTreatAsMissingInDB1, TCompareResultList& p_oCompareResults,
                                   WideString& /*p_wsCompareText*/, const TSourceTargetName& p_oNames) {
    std::vector<const TQVSQLField*> oFields2;  // the columns of table 2
    std::vector<const WideString*> aNames2;
    if (p_oTable2 != nullptr)
        for (const auto& oField : p_oTable2->Fields()) {
            oFields2.push_back(oField.get());
            // The pairing works with pointers to the names held by the columns, so table 2 must
            // stay alive and unchanged until the function is done. Both vectors are filled in
            // step, which makes a pairing index valid for oFields2 as well.
            aNames2.push_back(&oField->NameAsWideString());
        }
    TQVNamePairing oPairing(std::move(aNames2), p_oNames.CaseSensitiveNames());
    // A stored column's place is its place among the stored columns: a computed column holds
    // no data, and one that had to be dropped and added again (ALTER TABLE ADD puts it last)
    // moves no stored column and is no difference itself.
    std::unordered_map<const TQVSQLField*, int> oPlaces;
    // Places start at 1, which leaves 0 free to mean "none" for CompareField. For the columns a, b
    // (computed) and c, a gets 1 and c gets 2. A stored column present on one side only shifts the
    // places of the stored columns after it.
    for (const TQVSQLTable* pTable : {p_oTable1, p_oTable2}) {
        int iPlace = 0;
        for (int i = 0; pTable != nullptr && i < pTable->GetFieldCount(); ++i)
            if (!pTable->GetField(i)->Computed()) oPlaces[pTable->GetField(i)] = ++iPlace;
    }
    bool bAllEqual = true;
    bool bAllEquivalent = true;
    bool bAllUnicodeEquivalent = true;
    std::vector<const TQVSQLField*> oUnmatched;

    for (const auto& oField : p_oTable1->Fields()) {
        const TQVSQLField* f1 = oField.get();
        // A negative index means no partner. Such columns are set aside so that their leaves
        // follow those of the other groups.
        const int iPaired = oPairing.Take(f1->NameAsWideString());
        if (iPaired < 0) {
            oUnmatched.push_back(f1);
            continue;
        }
        const TQVSQLField* f2 = oFields2[static_cast<std::size_t>(iPaired)];
        WideString wsText;
        const int iPlace1 = f1->Computed() ? 0 : oPlaces[f1];
        const int iPlace2 = f2->Computed() ? 0 : oPlaces[f2];
        TItemEqualStatus kStatus = CompareField(f1, f2, wsText, p_oNames, iPlace1, iPlace2);
        AddLeafResult(p_oCompareResults, ntField, 0, LeafName(f1), kStatus, wsText,
                      const_cast<TQVSQLField*>(f1), const_cast<TQVSQLField*>(f2));
        // The flags only ever fall. A pair with iesUnicodeDiffers clears bAllEquivalent but leaves
        // bAllUnicodeEquivalent standing, so a mix of equivalent and Unicode-only differences
        // still ends as iesSubItemsUnicodeEquiv.
        if (kStatus != iesEqual) {
            bAllEqual = false;
            if (!IsEquivalentSubStatus(kStatus)) {
                bAllEquivalent = false;
                if (kStatus != iesUnicodeDiffers) bAllUnicodeEquivalent = false;
            }
        }
    }
    // Has to wait until the loop has taken the partner of every column of table 1, because
    // whatever is still untaken is reported as existing only in table 2.
    const bool bUnpaired2 = AddUntakenLeaves(oPairing, oFields2, p_oCompareResults, ntField,
                                             OnlyInObject2Status(p_bTreatAsMissingInDB1));
    if (bUnpaired2 || !oUnmatched.empty()) {
        bAllEqual = false;
        bAllEquivalent = false;
        bAllUnicodeEquivalent = false;
    }
    for (const TQVSQLField* f1 : oUnmatched)
        AddLeafResult(p_oCompareResults, ntField, 0, LeafName(f1), OnlyInObject1Status(p_bTreatAsMissingInDB1),
                      WideString(), const_cast<TQVSQLField*>(f1), nullptr);

    // Tested from the strictest flag to the loosest, since whenever a stricter one holds the
    // looser ones hold too. Two tables without columns come out as iesEqual.
    if (bAllEqual) return iesEqual;
    if (bAllEquivalent) return iesSubItemsEquivalent;
    if (bAllUnicodeEquivalent) return iesSubItemsUnicodeEquiv;
    return iesSomeSubItemsDiffer;
}

// Gathers three partial results: columns (f), constraints (c) and indexes (i). Columns and
// constraints are merged through the switch, then the index status can only worsen the outcome.
// The error output comes from the constraint comparison alone, and an error there does not stop
// the remaining steps.
TItemEqualStatus CompareTable(const TQVSQLTable* p_oTable1, const TQVSQLTable* p_oTable2, bool p_bTreatAsMissingInDB1,
                              TCompareResultList& p_oCompareResults, WideString& p_wsCompareText,
                              const TSourceTargetName& p_oNames, bool p_bParseCheckConstraints,
                              bool p_bTreatCheckConstraintsAsEqual, bool& p_bError, WideString& p_wsErrorMessage) {
    p_bError = false;
    p_wsErrorMessage.clear();
    TItemEqualStatus f =
        CompareFieldLists(p_oTable1, p_oTable2, p_bTreatAsMissingInDB1, p_oCompareResults, p_wsCompareText, p_oNames);
    bool bError = false;
    WideString wsError;
    TItemEqualStatus c = CompareTableViewConstraints(p_oTable1, p_oTable2, p_bTreatAsMissingInDB1, p_oCompareResults,
                                                     p_wsCompareText, p_oNames, p_bParseCheckConstraints,
                                                     p_bTreatCheckConstraintsAsEqual, bError, wsError);
    if (bError) {
        p_bError = true;
        p_wsErrorMessage = wsError;
    }
    TItemEqualStatus i =
        CompareTableIndexes(p_oTable1, p_oTable2, p_bTreatAsMissingInDB1, p_oCompareResults, p_wsCompareText, p_oNames);

    // The starting value is the pessimistic one: a combination of f and c that no branch below
    // names stays at iesSomeSubItemsDiffer. Equal columns with equivalent constraints, for
    // example, give iesSubItemsEquivalent.
    TItemEqualStatus kResult = iesSomeSubItemsDiffer;
    switch (f) {
        case iesEqual:
            if (c == iesEqual)
                kResult = iesEqual;
            else if (c == iesSubItemsEquivalent)
                kResult = iesSubItemsEquivalent;
            // File groups count only if the option asks for them, and only when columns and
            // constraints are fully equal. A differing device then lowers the table to
            // iesEquivalent and adds no line.
            if (kResult == iesEqual && p_oTable2 != nullptr && p_oNames.Options().m_bFileGroupsInCompare &&
                (p_oTable1->DeviceAsWideString() != p_oTable2->DeviceAsWideString() ||
                 p_oTable1->TextImageDeviceAsWideString() != p_oTable2->TextImageDeviceAsWideString()))
                kResult = iesEquivalent;
            if (kResult == iesEqual && p_oTable2 != nullptr && p_oTable1->NameEquivNotEqual(p_oTable2))
                kResult = iesEquivalent;
            if (p_oTable2 != nullptr && !SameText(p_oTable1->TableOptions(), p_oTable2->TableOptions())) {
                kResult = iesDifferent;
                AddCompareTextLine(p_wsCompareText,
                                   FormatWide(u"Table options are \"%s\" in %s and \"%s\" in %s",
                                              {p_oTable1->TableOptions(), Src(),
                                               p_oTable2->TableOptions(), Tgt()}));
            }
            if (p_oTable2 != nullptr && !SameClauseText(p_oTable1->PeriodText(), p_oTable2->PeriodText())) {
                kResult = iesDifferent;
                AddCompareTextLine(p_wsCompareText, FormatWide(u"Table period is \"%s\" in %s and \"%s\" in %s",
                                                               {p_oTable1->PeriodText(), Src(), p_oTable2->PeriodText(), Tgt()}));
            }
            break;
        case iesSubItemsEquivalent:
            if (c == iesEqual || c == iesSubItemsEquivalent) kResult = iesSubItemsEquivalent;
            break;
        case iesSubItemsUnicodeEquiv:
            if (c == iesEqual || c == iesSubItemsEquivalent || c == iesSubItemsUnicodeEquiv)
                kResult = iesSubItemsUnicodeEquiv;
            break;
        default:
            break;
    }
    // Merged after the switch so that an index difference can worsen any of its outcomes,
    // whichever branch set it.
    KeepWorseStatus(kResult, i);
    // The table's own properties (its description): differing in nothing else, the table
    // differs in them alone, and its change script holds only their calls.
    if (p_oTable2 != nullptr) CompareExtendedProperties(p_oTable1, p_oTable2, p_wsCompareText, kResult);
    return kResult;
}

// Constraints are compared first but merged last, so their status cannot disturb the text
// comparison, whose later steps test for iesEqual. With p_oView2 null the text steps are skipped
// and the status starts from iesMissing.
TItemEqualStatus CompareView(const TQVSQLView* p_oView1, const TQVSQLView* p_oView2, bool p_bTreatAsMissingInDB1,
                             TCompareResultList& p_oCompareResults, WideString& p_wsCompareText,
                             const TSourceTargetName& p_oNames, bool p_bParseCheckConstraints,
                             bool p_bTreatCheckConstraintsAsEqual, bool& p_bError, WideString& p_wsErrorMessage) {
    p_bError = false;
    p_wsErrorMessage.clear();
    bool bError = false;
    WideString wsError;
    TItemEqualStatus c = CompareTableViewConstraints(p_oView1, p_oView2, p_bTreatAsMissingInDB1, p_oCompareResults,
                                                     p_wsCompareText, p_oNames, p_bParseCheckConstraints,
                                                     p_bTreatCheckConstraintsAsEqual, bError, wsError);
    if (bError) {
        p_bError = true;
        p_wsErrorMessage = wsError;
    }
    TItemEqualStatus kStatus = iesMissing;
    if (p_oView2 != nullptr) {
        // The cheapest and strictest test comes first: identical source text, blanks at the ends
        // aside, settles the text as equal without touching the token text.
        if (TrimViewText(p_oView1->VerbatimTextAsWideString()) == TrimViewText(p_oView2->VerbatimTextAsWideString())) {
            kStatus = iesEqual;
        } else {
            // The steps loosen one at a time. Token texts that match once blanks before line
            // breaks are gone are equal; a match that ignores case gives iesTextCaseDiffers; a
            // match that ignores case with whitespace collapsed too gives iesEquivalent. Anything
            // else is iesDifferent. A view that was merely wrapped onto other lines therefore ends
            // as iesEquivalent.
            WideString t1 = NormaliseOutsideLiterals(TrimViewText(p_oView1->TokenTextAsWideString()), false);
            WideString t2 = NormaliseOutsideLiterals(TrimViewText(p_oView2->TokenTextAsWideString()), false);
            if (t1 == t2)
                kStatus = iesEqual;
            else if (SameText(t1, t2))
                kStatus = iesTextCaseDiffers;
            else
                kStatus = SameUpperCase(NormaliseOutsideLiterals(t1, true), NormaliseOutsideLiterals(t2, true))
                              ? iesEquivalent
                              : iesDifferent;
        }
        // Encryption matters only between views whose text is equal; for the others the text
        // status already says more.
        if (kStatus == iesEqual && p_oView1->Encrypted() != p_oView2->Encrypted()) kStatus = iesEquivalent;
        CompareModuleSettings(p_oView1, p_oView2, p_wsCompareText, kStatus);
        CompareExtendedProperties(p_oView1, p_oView2, p_wsCompareText, kStatus);
        // Reached with iesEqual only if the text, the encryption, the module settings and the
        // extended properties raised nothing. What differs here lowers the view to iesEquivalent
        // without adding a line.
        if (kStatus == iesEqual &&
            (!SameText(p_oView1->HintTypeAsWideString(), p_oView2->HintTypeAsWideString()) ||
             p_oView1->NameEquivNotEqual(p_oView2) || p_oView1->WithOptions() != p_oView2->WithOptions() ||
             p_oView1->WithCheckOption() != p_oView2->WithCheckOption()))
            kStatus = iesEquivalent;
    }
    KeepWorseStatus(kStatus, c);
    return kStatus;
}

}  // namespace qv
