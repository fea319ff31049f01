// Procedures, functions, parameters, triggers, defaults, rules, types, schemas, roles and XML
// schema collections.
#include "QVKRV_CompareRoutines.h"

#include <gtest/gtest.h>

#include "CompareTestObjects.h"

namespace qv {
namespace {

// The comparison's context with the settings' own defaults.
const TSourceTargetName c_oDefaultNames;

using test::Name;
using test::Utf8;

// Builds an input parameter. Tests that need another direction change it afterwards with
// SetParamAccessType, and p_iIndex is the position in the parameter list, counted from 1 here.
std::unique_ptr<TQVSQLParam> Param(const WideString& p_wsName, TQVSQLVarType p_kType, int p_iSize, int p_iIndex) {
    auto p = std::make_unique<TQVSQLParam>();
    p->SetNameAsWideString(p_wsName);
    p->SetFieldType(p_kType);
    p->SetSize(p_iSize);
    p->SetIndex(p_iIndex);
    p->SetParamAccessType(dbpatInput);
    return p;
}

// Works for any routine class with SetName, SetTokenTextAsWideString and AddParam. The routine
// always gets the parameter @a, so a comparison of two such routines has one matching sub-item
// before a test adds its own difference.
template <class T>
std::unique_ptr<T> Routine(const WideString& p_wsName, const WideString& p_wsText) {
    auto o = std::make_unique<T>();
    o->SetName(Name(p_wsName));
    o->SetTokenTextAsWideString(p_wsText);
    o->AddParam(Param(u"@a", dbftInteger, 0, 1));
    return o;
}

// Describes object 2 only; object 1 is the same in each row, with the text "SELECT 1" and the
// single parameter @a.
struct ProcRow {
    const char* m_sWhy;
    const char16_t* m_wsText2;
    bool m_bEncrypted2;
    bool m_bExtraParam2;  // object 2 has one more parameter
    TItemEqualStatus m_kExpected;
};

// The status combines the text with the parameters. With matching parameters the text decides
// alone: equal, case differs or text differs. With an extra parameter the same three texts give
// iesTextExact, iesTextEquivalent and iesSomeSubItemsDiffer, so a caller can still see that the
// body itself matched. A difference in encryption alone lowers equal to iesEquivalent.
const ProcRow kProcRows[] = {
    {"equal", u"SELECT 1", false, false, iesEqual},
    {"text case only", u"select 1", false, false, iesTextCaseDiffers},
    {"text differs", u"SELECT 2", false, false, iesTextDiffers},
    {"encryption only", u"SELECT 1", true, false, iesEquivalent},
    {"parameter only in object 2, same text", u"SELECT 1", false, true, iesTextExact},
    {"parameter only in object 2, text case only", u"select 1", false, true, iesTextEquivalent},
    {"parameter only in object 2, other text", u"SELECT 2", false, true, iesSomeSubItemsDiffer},
};

class ProcTest : public ::testing::TestWithParam<ProcRow> {};

// Checks the overall status and the list of sub-items together: parameters found on both sides
// come first, followed by the one that only object 2 has.
TEST_P(ProcTest, Status) {
    const ProcRow& r = GetParam();
    auto p1 = Routine<TQVSQLStoredProc>(u"p", u"SELECT 1");
    auto p2 = Routine<TQVSQLStoredProc>(u"p", r.m_wsText2);
    p2->SetEncrypted(r.m_bEncrypted2);
    if (r.m_bExtraParam2) p2->AddParam(Param(u"@b", dbftInteger, 0, 2));
    TCompareResultList oResults;
    WideString wsText;
    EXPECT_EQ(CompareStoredProc(p1.get(), p2.get(), false, oResults, wsText, c_oDefaultNames), r.m_kExpected) << r.m_sWhy;
    // Has to be an ASSERT, because the lines below index into the list.
    ASSERT_EQ(oResults.size(), r.m_bExtraParam2 ? 2u : 1u);
    EXPECT_EQ(oResults[0]->NodeType(), ntParameter);
    if (r.m_bExtraParam2) {
        EXPECT_EQ(Utf8(oResults[1]->ItemNameAsWideString()), "@b");
        EXPECT_EQ(oResults[1]->CompareStatus(), iesMissing);
    }
    // Differences are told by the status and the sub-items alone; the text stays empty even where
    // the bodies differ.
    EXPECT_TRUE(wsText.empty()) << r.m_sWhy;
}

INSTANTIATE_TEST_SUITE_P(Rows, ProcTest, ::testing::ValuesIn(kProcRows));

// Equal bodies with different return types give iesTextExact, which is not a full match but
// records that the text agrees. Once the body differs too, the result drops to iesDifferent.
TEST(CompareFunction, ReturnTypes) {
    auto f1 = Routine<TQVSQLFunction>(u"f", u"RETURN 1");
    auto f2 = Routine<TQVSQLFunction>(u"f", u"RETURN 1");
    auto t1 = std::make_unique<TQVSQLType>();
    t1->SetFieldType(dbftInteger);
    auto t2 = std::make_unique<TQVSQLType>();
    t2->SetFieldType(dbftBigInt);
    f1->SetReturnType(std::move(t1));
    f2->SetReturnType(std::move(t2));
    TCompareResultList oResults;
    WideString wsText;
    EXPECT_EQ(CompareFunction(f1.get(), f2.get(), false, oResults, wsText, c_oDefaultNames), iesTextExact);
    f2->SetTokenTextAsWideString(u"RETURN 2");
    EXPECT_EQ(CompareFunction(f1.get(), f2.get(), false, oResults, wsText, c_oDefaultNames), iesDifferent);
}

// Each pair differs in one aspect or several, yet the text holds a single message: the one that
// belongs to the returned status.
TEST(CompareParam, OnlyTheLastMessageRemains) {
    auto p1 = Param(u"@a", dbftVarchar, 10, 1);
    // The name differs in case as well, but the size decides both the status and the text.
    auto p2 = Param(u"@A", dbftVarchar, 20, 1);
    WideString wsText;
    EXPECT_EQ(CompareParam(p1.get(), p2.get(), wsText, c_oDefaultNames), iesSizeDiffers);
    EXPECT_EQ(Utf8(wsText),
              "Param type in both scripts is VarChar.  Param size in source script is \"10\" and "
              "\"20\" in target script.");

    // Type and direction both differ here, and the type wins. The next pair has the same type and
    // size again, so that the direction is left as the only difference.
    p2 = Param(u"@a", dbftInteger, 10, 1);
    p2->SetParamAccessType(dbpatOutput);
    EXPECT_EQ(CompareParam(p1.get(), p2.get(), wsText, c_oDefaultNames), iesTypeDiffers);
    EXPECT_EQ(Utf8(wsText), "Param type in source script is \"VarChar\", param type in target script is \"Integer\".");

    p2 = Param(u"@a", dbftVarchar, 10, 1);
    p2->SetParamAccessType(dbpatOutput);
    EXPECT_EQ(CompareParam(p1.get(), p2.get(), wsText, c_oDefaultNames), iesDifferent);
    // The two blanks before "target" belong to the expected message.
    EXPECT_EQ(Utf8(wsText),
              "Param types differ - source script has \"Input\" type and  target script has \"Output\" type");
}

TEST(CompareTrigger, TablesAndBodies) {
    // An empty table name leaves the table unset, which is how a database trigger is represented
    // here.
    auto Trigger = [](const WideString& p_wsTable, const WideString& p_wsBody) {
        auto t = std::make_unique<TQVSQLTrigger>();
        t->SetName(Name(u"tr"));
        if (!p_wsTable.empty()) t->SetTableName(Name(p_wsTable));
        t->SetVerbatimTextAsWideString(p_wsBody);
        t->SetTokenTextAsWideString(p_wsBody);
        return t;
    };
    TCompareResultList oResults;
    WideString wsText;
    auto t1 = Trigger(u"A", u"BEGIN END");
    // Different tables settle the result before the bodies matter, and no text is given. The
    // trigger made inside the call lives until the end of the full expression, so the raw pointer
    // stays valid during the comparison.
    EXPECT_EQ(CompareTrigger(t1.get(), Trigger(u"B", u"BEGIN END").get(), oResults, wsText, c_oDefaultNames), iesDifferent);
    EXPECT_TRUE(wsText.empty());
    EXPECT_EQ(CompareTrigger(t1.get(), Trigger(u"A", u"begin end").get(), oResults, wsText, c_oDefaultNames),
              iesTextCaseDiffers);
    EXPECT_EQ(CompareTrigger(t1.get(), Trigger(u"A", u"BEGIN SELECT 1 END").get(), oResults, wsText, c_oDefaultNames),
              iesDifferent);
    EXPECT_EQ(Utf8(wsText), "Trigger body is different");
    // A null second trigger gives iesMissing, unlike CompareDefault and
    // CompareXmlSchemaCollection, which answer iesDifferent with a message.
    EXPECT_EQ(CompareTrigger(t1.get(), nullptr, oResults, wsText, c_oDefaultNames), iesMissing);

    // Database triggers have no table on either side: the same target.
    wsText.clear();
    auto d1 = Trigger(u"", u"BEGIN END");
    EXPECT_EQ(CompareTrigger(d1.get(), Trigger(u"", u"BEGIN END").get(), oResults, wsText, c_oDefaultNames), iesEqual);
}

TEST(CompareDefault, Bindings) {
    // Binds the default to p_iColumns columns: 1 gives dbo.T.a, 2 gives dbo.T.a and dbo.T.b.
    // Larger counts would repeat column b.
    auto Default = [](int p_iColumns) {
        auto d = std::make_unique<TQVSQLDefault>();
        d->SetName(Name(u"df"));
        d->SetDefaultValueAsEscaped(u"0");
        for (int i = 0; i < p_iColumns; ++i)
            d->AddTableRef(std::make_unique<TQVSQLTableColumnRef>(u"dbo", u"T", i == 0 ? u"a" : u"b"));
        return d;
    };
    TCompareResultList oResults;
    WideString wsText;
    auto d1 = Default(2);
    EXPECT_EQ(CompareDefault(d1.get(), Default(2).get(), oResults, wsText, c_oDefaultNames), iesEqual);
    // The value is the same on both sides, so the number of bound columns is what makes these two
    // differ.
    EXPECT_EQ(CompareDefault(d1.get(), Default(1).get(), oResults, wsText, c_oDefaultNames), iesDifferent);
    EXPECT_EQ(Utf8(wsText), "Table references differ (more in one script than the other)");
    EXPECT_EQ(CompareDefault(d1.get(), nullptr, oResults, wsText, c_oDefaultNames), iesDifferent);
    EXPECT_EQ(Utf8(wsText), "Default missing from the second script");
}

TEST(CompareRule, BindingCounts) {
    // Creates a rule bound to the types t0, t1 and so on. The digit is computed from a single
    // character, so the names stay sensible for at most ten bindings.
    auto Rule = [](int p_iBindings) {
        auto r = std::make_unique<TQVSQLRule>();
        r->SetName(Name(u"r"));
        r->SetDefTextAsWideString(u"@x > 0");
        for (int i = 0; i < p_iBindings; ++i) {
            auto b = std::make_unique<TQVSQLRuleBinding>(rbtUDDT);
            b->SetUDDTName(Name(WideString(u"t") + static_cast<char16_t>(u'0' + i)));
            r->AddBinding(std::move(b));
        }
        return r;
    };
    TCompareResultList oResults;
    WideString wsText;
    EXPECT_EQ(CompareRule(Rule(3).get(), Rule(2).get(), oResults, wsText, c_oDefaultNames), iesDifferent);
    EXPECT_EQ(Utf8(wsText), "Bindings differ (source: 3, target: 2).");
    EXPECT_EQ(CompareRule(Rule(2).get(), Rule(2).get(), oResults, wsText, c_oDefaultNames), iesEqual);
    // The text still held the message of the previous comparison, so this also shows that an equal
    // result clears it.
    EXPECT_TRUE(wsText.empty());
}

// One result list and one text serve all the comparisons below, so each expected text must have
// replaced whatever the step before left behind.
TEST(CompareSmallKinds, DefinitionsAndNames) {
    TCompareResultList oResults;
    WideString wsText;

    TQVSQLXmlSchemaCollection x1, x2;
    x1.SetName(Name(u"x"));
    x2.SetName(Name(u"x"));
    x1.SetXmlText(u"<xsd:schema/>");
    x2.SetXmlText(u"<XSD:SCHEMA/>");
    EXPECT_EQ(CompareXmlSchemaCollection(&x1, &x2, oResults, wsText, c_oDefaultNames), iesDifferent)
        << "XML is case-sensitive";
    EXPECT_EQ(Utf8(wsText), "Schema definitions differ");
    EXPECT_EQ(CompareXmlSchemaCollection(&x1, nullptr, oResults, wsText, c_oDefaultNames), iesDifferent);
    EXPECT_EQ(Utf8(wsText), "XML Schema Collection missing from the second script");

    TQVSQLSchema s1, s2;
    s1.SetName(Name(u"sales"));
    s2.SetName(Name(u"Sales"));
    s1.SetAuthorization(u"dbo");
    s2.SetAuthorization(u"DBO");
    // Name and owner each differ only in case, which is a weaker match than equal but not a
    // difference. The empty text afterwards shows that the XML message from above was cleared.
    EXPECT_EQ(CompareSchema(&s1, &s2, oResults, wsText, c_oDefaultNames), iesEquivalent);
    EXPECT_TRUE(wsText.empty());
    s2.SetAuthorization(u"guest");
    EXPECT_EQ(CompareSchema(&s1, &s2, oResults, wsText, c_oDefaultNames), iesDifferent);

    TQVSQLRole r1, r2;
    r1.SetName(Name(u"role"));
    r2.SetName(Name(u"role"));
    r2.AddMember(u"someone");
    EXPECT_EQ(CompareRole(&r1, &r2, oResults, wsText, c_oDefaultNames), iesEqual) << "members are not compared";

    TQVSQLUDDT u1, u2;
    u1.SetName(Name(u"ssn"));
    u2.SetName(Name(u"ssn"));
    u1.SetTypeDef(u"varchar(11)");
    u2.SetTypeDef(u"varchar(11)");
    // Only the nullability differs at this point, which is still iesEquivalent, though with a
    // message. When the base type changes below, the nullability still differs, but the type's
    // status and message take over.
    u2.SetNullDef(u"NOT NULL");
    EXPECT_EQ(CompareUDT(&u1, &u2, oResults, wsText, c_oDefaultNames), iesEquivalent);
    EXPECT_EQ(Utf8(wsText), "UDTs null types differ");
    u2.SetTypeDef(u"varchar(12)");
    EXPECT_EQ(CompareUDT(&u1, &u2, oResults, wsText, c_oDefaultNames), iesDifferent);
    EXPECT_EQ(Utf8(wsText), "UDTs types differ");

    // Table types: the columns decide; they have no base type text.
    auto TableType = [&](TQVSQLUDDT& p_oType, const char16_t* p_wsColumnType) {
        // Gives the type a new table with the single column a on each call, so calling it again
        // for t2 swaps the int column for a bigint one and does not add a second column.
        p_oType.SetName(Name(u"lines"));
        p_oType.SetSubType(ustTable);
        auto oTable = std::make_unique<TQVSQLTable>();
        auto oField = std::make_unique<TQVSQLField>();
        oField->SetNameAsWideString(u"a");
        oField->SetFieldType(StringToSQLVarType(u"", p_wsColumnType));
        oTable->AddField(std::move(oField));
        p_oType.SetTable(std::move(oTable));
    };
    TQVSQLUDDT t1, t2;
    TableType(t1, u"int");
    TableType(t2, u"int");
    EXPECT_EQ(CompareUDT(&t1, &t2, oResults, wsText, c_oDefaultNames), iesEqual);
    TableType(t2, u"bigint");
    EXPECT_EQ(CompareUDT(&t1, &t2, oResults, wsText, c_oDefaultNames), iesDifferent);
    // The message is the one used for differing base types, although here a column inside the
    // table type caused it.
    EXPECT_EQ(Utf8(wsText), "UDTs types differ");
}

}  // namespace
}  // namespace qv
