// Change scripts of procedures, views, functions, triggers, defaults, rules, types, schemas,
// XML schema collections, extended properties and full-text catalogs.
#include "QVKRV_TransformObjects.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "CompareTestObjects.h"
#include "QVTestSettings.h"
#include "QVKRV_DBConstraint.h"
#include "QVKRV_ExtendedProperties.h"
#include "QVKRV_TransformErrors.h"
#include "QVKRV_TransformFullTextCatalog.h"

namespace qv {
namespace {

// The comparison's context with the settings' own defaults.
const TSourceTargetName c_oDefaultNames;

using test::Name;
using test::Utf8;

// The statements as the shell joins them: batches separated by GO.
std::string Render(const TQVSQLStatements& p_oSQL) { return Utf8(p_oSQL.AsWideString(u"\r\nGO\r\n", u"\r\n")); }

// Pairs a statement's text with its type so that a test can compare both at once. It walks the
// statements without regard to batches; where the batch borders matter, the tests use Render or
// BatchCount.
std::vector<std::pair<std::string, TQVSQLStatementType>> Statements(const TQVSQLStatements& p_oSQL) {
    std::vector<std::pair<std::string, TQVSQLStatementType>> o;
    for (int i = 0; i < p_oSQL.Count(); ++i) o.emplace_back(Utf8(p_oSQL.Items(i)), p_oSQL.ItemInfo(i)->StatementType());
    return o;
}

// Builds a property of the procedure dbo.p_wsObject and hands it over to the caller, who gives it
// to an object with AddProperty. The name, value and object are put between N' and ' as they are,
// so they must not contain a quote.
std::unique_ptr<TQVSQLExtendedProperty> Property(const WideString& p_wsName, const WideString& p_wsValue,
                                                 const WideString& p_wsObject) {
    auto p = std::make_unique<TQVSQLExtendedProperty>();
    p->SetNameAsEscaped(u"N'" + p_wsName + u"'");
    p->SetValueAsEscaped(u"N'" + p_wsValue + u"'");
    p->SetLevel0TypeAsEscaped(u"N'SCHEMA'");
    p->SetLevel0NameAsEscaped(u"N'dbo'");
    p->SetLevel1TypeAsEscaped(u"N'PROCEDURE'");
    p->SetLevel1NameAsEscaped(u"N'" + p_wsObject + u"'");
    return p;
}

// googletest makes a new fixture for each test, so the members start fresh, while the settings are
// shared by the tests and have to be reset in SetUp.
class TransformTest : public ::testing::Test {
protected:
    void SetUp() override { test::ResetSettings(); }
    TSQLScripter m_oScripter{sv2005OrNewer};
    // Reused for several calls within a test. The counts after a later call are those of that call
    // alone, for example 4 and then 1 in ProcedureBodyChanged, so these transform functions
    // replace what is in it.
    TQVSQLStatements m_oSQL;
    // Starts as true, so a test that expects false after a call shows that the call has set it.
    bool m_bDrop = true;
};

TEST_F(TransformTest, ProcedureBodyChanged) {
    TQVSQLStoredProc oSource, oTarget;
    oSource.SetName(Name(u"p", u"dbo"));
    oTarget.SetName(Name(u"p", u"dbo"));
    // The line breaks around the source's text are there to be trimmed: the expected ALTER below
    // has none, and its CREATE has become ALTER with the rest unchanged.
    oSource.SetVerbatimTextAsWideString(u"\r\nCREATE PROCEDURE dbo.p AS SELECT 2\r\n");
    oTarget.SetVerbatimTextAsWideString(u"CREATE PROCEDURE dbo.p AS SELECT 1");
    // The same property name with another value on the two sides makes this an update, not a drop
    // and an add.
    oSource.AddProperty(Property(u"MS_Description", u"new", u"p"));
    oTarget.AddProperty(Property(u"MS_Description", u"old", u"p"));
    GetStoredProcTransformSQL(&oSource, &oTarget, &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesTextDiffers);
    // Altered, under the settings it was created with: its permissions stay; its property
    // is updated.
    EXPECT_EQ(Render(m_oSQL),
              "SET ANSI_NULLS ON\r\nSET QUOTED_IDENTIFIER ON\r\nGO\r\n"
              "ALTER PROCEDURE dbo.p AS SELECT 2\r\nGO\r\n" +
                  Utf8(oSource.PropertyList()[0]->ToAlterSQLWide(&m_oScripter)) + "\r\nGO\r\n");
    auto o = Statements(m_oSQL);
    // Two SET statements, the ALTER and the property's update. The SETs share one batch, so Render
    // shows three batches for four statements.
    ASSERT_EQ(o.size(), 4u);
    EXPECT_EQ(o[0].second, sstInstructions);
    // The ALTER carries the type of a creation, so whatever picks statements by type finds it
    // among the creations.
    EXPECT_EQ(o[2].second, sstCreate);

    // Only the properties differ: an update and nothing else.
    GetStoredProcTransformSQL(&oSource, &oTarget, &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesOnlyExtPropDiffer);
    o = Statements(m_oSQL);
    // The bodies still differ, but the kind of difference passed in decides: with
    // iesOnlyExtPropDiffer the ALTER and its SET statements are left out.
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0].first, Utf8(oSource.PropertyList()[0]->ToAlterSQLWide(&m_oScripter)));
}

// Two wrong calls with two kinds of error: an object of another class gives EQVCopyOperation, and
// no object on either side gives EQVInternalError. The full messages are compared, class names
// included.
TEST_F(TransformTest, InputChecks) {
    TQVSQLView oView;
    oView.SetName(Name(u"v"));
    try {
        GetStoredProcTransformSQL(&oView, nullptr, &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent);
        // Reached when the call returns normally. FAIL returns from the test, so the second half
        // does not run after it.
        FAIL() << "no error";
    } catch (const EQVCopyOperation& e) {
        EXPECT_STREQ(e.what(), "GetTransformSQL expected TStoredProc parameter, but encountered TQVSQLView instead.");
    }
    try {
        GetViewTransformSQL(nullptr, nullptr, &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent);
        FAIL() << "no error";
    } catch (const EQVInternalError& e) {
        EXPECT_STREQ(e.what(),
                     "Unexpected condition: TDBView.GetTransformSQL called with SOURCE=NIL and TARGET=NIL - not possible!");
    }
}

// A default cannot be dropped while it is bound, so a new value means taking off all three
// bindings, replacing the default and binding it again.
TEST_F(TransformTest, DefaultBoundToTwoColumnsAndOneType) {
    // A factory, because the two sides need objects of their own: changing the source's value
    // afterwards must not touch the target.
    auto MakeDefault = [] {
        auto d = std::make_unique<TQVSQLDefault>();
        d->SetName(Name(u"df_zero", u"dbo"));
        d->SetDefaultValueAsEscaped(u"0");
        d->AddTableRef(std::make_unique<TQVSQLTableColumnRef>(u"dbo", u"T", u"a"));
        d->AddTableRef(std::make_unique<TQVSQLTableColumnRef>(u"dbo", u"T", u"b"));
        d->AddUDDTRef(std::make_unique<TQVSQLUDDTRef>(u"amount", false));
        return d;
    };
    auto oSource = MakeDefault();
    auto oTarget = MakeDefault();
    // The value is the one difference; the bindings are the same on both sides and still have to
    // be redone.
    oSource->SetDefaultValueAsEscaped(u"1");
    GetDefaultFullTransformSQL(oSource.get(), oTarget.get(), &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent);
    EXPECT_FALSE(m_bDrop);
    auto o = Statements(m_oSQL);
    // Three unbinds, the drop, the create and three binds make eight. The order is a rule and not
    // a habit: unbinding comes before the drop, and binding needs the new default to exist. The
    // types put the first four among the dropped constraints and the last four among the added
    // ones.
    const std::vector<std::pair<std::string, TQVSQLStatementType>> kExpected = {
        {"EXEC sp_unbindefault N'[dbo].[T].[a]'", sstDropConstraints},
        {"EXEC sp_unbindefault N'[dbo].[T].[b]'", sstDropConstraints},
        {"EXEC sp_unbindefault N'[amount]'", sstDropConstraints},
        {"DROP DEFAULT [dbo].[df_zero]", sstDropConstraints},
        {"CREATE DEFAULT [dbo].[df_zero] AS 1", sstAddConstraints},
        {"EXEC sp_bindefault N'[dbo].[df_zero]', N'[dbo].[T].[a]'", sstAddConstraints},
        {"EXEC sp_bindefault N'[dbo].[df_zero]', N'[dbo].[T].[b]'", sstAddConstraints},
        {"EXEC sp_bindefault N'[dbo].[df_zero]', N'[amount]'", sstAddConstraints},
    };
    EXPECT_EQ(o, kExpected);
    EXPECT_EQ(m_oSQL.BatchCount(), 8) << "each statement in a batch of its own";

    // The phases split the same script.
    GetDefaultDropBindingsPhaseSQL(oSource.get(), oTarget.get(), &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent);
    // The drop-bindings phase holds the three unbinds, one for each column and one for the type.
    // The DROP itself is not among them.
    EXPECT_EQ(m_oSQL.Count(), 3);
    GetDefaultCreateSQL(oSource.get(), oTarget.get(), &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent);
    // The create phase holds the CREATE without the binds, although both sides have bindings.
    ASSERT_EQ(m_oSQL.Count(), 1);
    EXPECT_EQ(Utf8(m_oSQL.Items(0)), "CREATE DEFAULT [dbo].[df_zero] AS 1");
}

// The definitions @x > 0 and @X > 0 differ in letter case alone. The rule itself is then kept, but
// its binding is still taken off and set again.
TEST_F(TransformTest, RuleDefinitionCaseOnly) {
    // Makes a rule bound to the single column dbo.T.qty. The binding is moved into the rule, which
    // owns it from then on.
    auto MakeRule = [](const WideString& p_wsDef) {
        auto r = std::make_unique<TQVSQLRule>();
        r->SetName(Name(u"r_pos", u"dbo"));
        r->SetDefTextAsWideString(p_wsDef);
        auto b = std::make_unique<TQVSQLRuleBinding>(rbtColumn);
        b->SetTableName(Name(u"T", u"dbo"));
        b->SetColumnNameAsWideString(u"qty");
        r->AddBinding(std::move(b));
        return r;
    };
    auto oSource = MakeRule(u"@x > 0");
    auto oTarget = MakeRule(u"@X > 0");
    GetRuleFullTransformSQL(oSource.get(), oTarget.get(), &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent);
    // These carry sstDrop and sstCreate, while the bindings of a default above carry the
    // constraint types, so the two kinds of object land in different groups when statements are
    // picked by type.
    const std::vector<std::pair<std::string, TQVSQLStatementType>> kCaseOnly = {
        {"EXEC sp_unbindrule N'[dbo].[T].[qty]'", sstDrop},
        {"EXEC sp_bindrule N'[dbo].[r_pos]', N'[dbo].[T].[qty]'", sstCreate},
    };
    EXPECT_EQ(Statements(m_oSQL), kCaseOnly);

    // Now the text really differs, > 0 against >= 0, so the rule is replaced: unbind, DROP,
    // CREATE, bind. The drop and the create stand between the two binding steps, at positions 1
    // and 2.
    oSource->SetDefTextAsWideString(u"@x >= 0");
    GetRuleFullTransformSQL(oSource.get(), oTarget.get(), &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent);
    auto o = Statements(m_oSQL);
    ASSERT_EQ(o.size(), 4u);
    EXPECT_EQ(o[1].first, "DROP RULE [dbo].[r_pos]");
    EXPECT_EQ(o[2].first, "CREATE RULE [dbo].[r_pos] AS @x >= 0");
}

TEST_F(TransformTest, QuotingOfNamesAndLiterals) {
    TQVSQLSchema oSchema;
    oSchema.SetName(Name(u"sales"));
    // A name with both a quote and a closing bracket passes through two levels of quoting. As an
    // identifier it becomes [o'brien]]x], with ] doubled; inside the N'...' literal its quote is
    // doubled as well, which gives [o''brien]]x]. Doing the two steps for the wrong level would
    // break the statement.
    oSchema.SetAuthorization(u"o'brien]x");
    GetSchemaCreateSQL(&oSchema, nullptr, &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent);
    ASSERT_EQ(m_oSQL.Count(), 1);
    // CREATE SCHEMA has to be the first statement of its batch; run through sp_executesql, it gets
    // a batch of its own.
    EXPECT_EQ(Utf8(m_oSQL.Items(0)),
              "EXEC sys.sp_executesql N'CREATE SCHEMA [sales] AUTHORIZATION [o''brien]]x]'");

    TQVSQLUDDT oType;
    // A dbo type with no subtype set takes the sp_addtype path, where the name, the definition and
    // the nullability are string literals and the schema is left out.
    oType.SetName(Name(u"ssn", u"dbo"));
    oType.SetTypeDef(u"varchar(11)");
    oType.SetNullDef(u"NOT NULL");
    GetUDTCreateSQL(&oType, nullptr, &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent);
    ASSERT_EQ(m_oSQL.Count(), 1);
    EXPECT_EQ(Utf8(m_oSQL.Items(0)), "EXEC sp_addtype N'ssn', N'varchar(11)', N'NOT NULL'");
    GetUDTDropSQL(nullptr, &oType, &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent);
    EXPECT_EQ(Utf8(m_oSQL.Items(0)), "EXEC sp_droptype N'ssn'");
    // sp_addtype makes dbo types only ('Sales.Code' would name a dbo type "Sales.Code"), and
    // no table type: those are created and dropped by CREATE TYPE and DROP TYPE.
    TQVSQLUDDT oCode;
    oCode.SetName(Name(u"Code", u"Sales"));
    oCode.SetSubType(ustSimple);
    // The type name holds a blank, so it has to be bracketed, but the size must stay outside the
    // brackets: my type(15) becomes [my type](15).
    oCode.SetTypeDef(u"my type(15)");
    oCode.SetNullDef(u"NULL");
    GetUDTCreateSQL(&oCode, nullptr, &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent);
    ASSERT_EQ(m_oSQL.Count(), 1);
    EXPECT_EQ(Utf8(m_oSQL.Items(0)), "CREATE TYPE [Sales].[Code] FROM [my type](15) NULL");
    GetUDTDropSQL(nullptr, &oCode, &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent);
    EXPECT_EQ(Utf8(m_oSQL.Items(0)), "DROP TYPE [Sales].[Code]");
    TQVSQLUDDT oLines;
    oLines.SetName(Name(u"Lines", u"dbo"));
    // The schema is dbo, as for ssn, so here it is the table subtype alone that leads to DROP
    // TYPE.
    oLines.SetSubType(ustTable);
    GetUDTDropSQL(nullptr, &oLines, &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent);
    EXPECT_EQ(Utf8(m_oSQL.Items(0)), "DROP TYPE [dbo].[Lines]");

    TQVSQLXmlSchemaCollection oColl;
    oColl.SetName(Name(u"my coll", u"dbo"));
    // The quotes around the attribute value are doubled because the XML goes into a string
    // literal. The schema dbo of the name does not appear in the expected statement.
    oColl.SetXmlText(u"<a x='1'/>");
    GetXmlSchemaCollCreateSQL(&oColl, nullptr, &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent);
    ASSERT_EQ(m_oSQL.Count(), 1);
    EXPECT_EQ(Utf8(m_oSQL.Items(0)), "CREATE XML SCHEMA COLLECTION [my coll] AS N'<a x=''1''/>'");

    // The statement takes one string constant: a schema longer than the line limit stays
    // one literal instead of pieces joined with "+".
    TQVCompareOptions oOptions;
    // The option reaches the transform through the names object, so this call gets oNames in place
    // of the default names used by the others.
    oOptions.m_bUseLineLengthLimit = true;
    TSourceTargetName oNames;
    oNames.SetCompareOptions(oOptions);
    // Together with its tags the schema is 607 characters long, 3 + 600 + 4.
    const WideString wsLong(600, u'x');
    oColl.SetXmlText(u"<a>" + wsLong + u"</a>");
    GetXmlSchemaCollCreateSQL(&oColl, nullptr, &m_oScripter, m_bDrop, oNames, m_oSQL, iesDifferent);
    ASSERT_EQ(m_oSQL.Count(), 1);
    // Compared as wide text and in full, so a break or a "+" anywhere in the literal would show.
    EXPECT_EQ(m_oSQL.Items(0), u"CREATE XML SCHEMA COLLECTION [my coll] AS N'<a>" + wsLong + u"</a>'");
}

TEST_F(TransformTest, FunctionPhases) {
    TQVSQLFunction oSource, oTarget;
    oSource.SetName(Name(u"f", u"dbo"));
    oTarget.SetName(Name(u"f", u"dbo"));
    oSource.SetVerbatimTextAsWideString(u"CREATE FUNCTION dbo.f() RETURNS int AS BEGIN RETURN 2 END");
    oTarget.SetVerbatimTextAsWideString(u"CREATE FUNCTION dbo.f() RETURNS int AS BEGIN RETURN 1 END");
    // Both sides hold it: nothing in the drop phase, the ALTER where the creations stand.
    GetFunctionDropSQL(&oSource, &oTarget, &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent);
    // An empty result also shows that the text left in m_oSQL by an earlier call does not stay
    // there.
    EXPECT_EQ(m_oSQL.Count(), 0);
    GetFunctionCreateSQL(&oSource, &oTarget, &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent);
    // The two SET statements come before the ALTER, which is why it is read at position 2.
    ASSERT_EQ(m_oSQL.Count(), 3);
    EXPECT_EQ(Utf8(m_oSQL.Items(2)), "ALTER FUNCTION dbo.f() RETURNS int AS BEGIN RETURN 2 END");
    // Only the target has it: the drop phase drops it.
    GetFunctionDropSQL(nullptr, &oTarget, &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent);
    ASSERT_EQ(m_oSQL.Count(), 1);
    // The drop is written from the object's name, bracketed, while the ALTER above keeps the
    // spelling dbo.f() of the source's text.
    EXPECT_EQ(Utf8(m_oSQL.Items(0)), "DROP FUNCTION [dbo].[f]");
}

// The same view is scripted twice, without and then with indexes, to show that the index options
// depend on the indexes.
TEST_F(TransformTest, ViewWithIndexes) {
    TQVSQLView oView;
    oView.SetName(Name(u"v", u"dbo"));
    oView.SetVerbatimTextAsWideString(u"CREATE VIEW dbo.v WITH SCHEMABINDING AS SELECT a FROM dbo.T");
    GetViewTransformSQL(&oView, nullptr, &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent);
    EXPECT_EQ(m_oSQL.Count(), 3) << "its settings and its CREATE, no index options without indexes";

    // ix1 is clustered and ix2 is not. The server accepts further indexes on a view once it has a
    // unique clustered one, so the order in which they are added and written matters.
    for (const char16_t* ws : {u"ix1", u"ix2"}) {
        auto c = std::make_unique<TDBConstraint>();
        c->SetConstraintType(dbctIndex);
        c->SetNameAsWideString(ws);
        c->SetUnique(true);
        c->SetClustered(WideString(ws) == u"ix1");
        c->AddPrimaryField(std::make_unique<TQVSQLConstraintField>(u"a", dbsoNone));
        oView.AddConstraint(std::move(c));
    }
    GetViewTransformSQL(&oView, nullptr, &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent);
    auto o = Statements(m_oSQL);
    // Two settings, the CREATE at position 2, two options for the indexes, the two indexes, and
    // the option switched back: 2 + 1 + 2 + 2 + 1 = 8.
    ASSERT_EQ(o.size(), 8u);
    EXPECT_EQ(o[0], std::make_pair(std::string("SET ANSI_NULLS ON"), sstInstructions));
    EXPECT_EQ(o[1], std::make_pair(std::string("SET QUOTED_IDENTIFIER ON"), sstInstructions));
    EXPECT_EQ(o[3], std::make_pair(std::string("SET ARITHABORT ON"), sstInstructions));
    EXPECT_EQ(o[4], std::make_pair(std::string("SET NUMERIC_ROUNDABORT OFF"), sstInstructions));
    // The clustered index has to be written first, or the server would refuse ix2.
    EXPECT_NE(o[5].first.find("[ix1]"), std::string::npos);
    EXPECT_NE(o[6].first.find("[ix2]"), std::string::npos);
    // ARITHABORT is turned off again after the last index, so the setting does not stay on for the
    // rest of the script.
    EXPECT_EQ(o[7], std::make_pair(std::string("SET ARITHABORT OFF"), sstInstructions));
    // Eight statements in seven batches: the first two SETs share one, and the other six
    // statements have one each.
    EXPECT_EQ(m_oSQL.BatchCount(), 7);
}

// A module is created by its text as written, trimmed: the text the reader keeps (trimmed
// already) is the statement itself, without a copy; another (a catalog's, with its blanks and
// line breaks) is trimmed first. Texts of characters above 255 alike.
TEST_F(TransformTest, ModuleCreatedByItsTrimmedText) {
    // m_wsKept is the text stored in the view, m_sStatement the expected statement in UTF-8, and
    // m_bShared says whether the statement uses the view's own characters. U+0416 is the bytes D0
    // 96 in UTF-8, which the last two rows expect.
    const struct {
        const char16_t* m_wsKept;
        const char* m_sStatement;
        bool m_bShared;
    } aCases[] = {
        {u"CREATE VIEW dbo.v AS SELECT 1", "CREATE VIEW dbo.v AS SELECT 1", true},
        {u"\r\n  CREATE VIEW dbo.v AS SELECT 1 \r\n", "CREATE VIEW dbo.v AS SELECT 1", false},
        {u"CREATE VIEW dbo.v AS SELECT 1\t", "CREATE VIEW dbo.v AS SELECT 1", false},
        {u"CREATE VIEW dbo.v AS SELECT N'\u0416'", "CREATE VIEW dbo.v AS SELECT N'\xD0\x96'", true},
        {u" CREATE VIEW dbo.v AS SELECT N'\u0416'", "CREATE VIEW dbo.v AS SELECT N'\xD0\x96'", false},
    };
    for (const auto& c : aCases) {
        TQVSQLView oView;
        oView.SetName(Name(u"v", u"dbo"));
        oView.SetVerbatimTextAsWideString(c.m_wsKept);
        GetViewTransformSQL(&oView, nullptr, &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent);
        // Fatal because position 2 is read three times below: two settings come first, then the
        // CREATE.
        ASSERT_EQ(m_oSQL.Count(), 3) << c.m_sStatement;
        EXPECT_EQ(Statements(m_oSQL)[2], std::make_pair(std::string(c.m_sStatement), sstCreate));
        EXPECT_EQ(m_oSQL.BatchCount(), 2) << "the settings, then the CREATE alone";
        // Compares addresses, not texts: equal pointers mean that the statement refers to the
        // view's buffer. It has to be done inside the loop, as the view is gone at the end of the
        // pass while m_oSQL lives on.
        EXPECT_EQ(m_oSQL.ItemText(2).data() == oView.VerbatimText().View().data(), c.m_bShared) << c.m_sStatement;
    }
}

// DROP PROCEDURE (FUNCTION, VIEW) takes the object's permissions with it, a column-level DENY
// included: where ALTER cannot make the change they are noted from the catalog before the
// drop and given to the object of that name once it is created again, inside the
// transaction where drop and create are one unit. The old script lost them all.
TEST_F(TransformTest, ModulesDroppedAndCreatedAgainGetTheirPermissionsBack) {
    // Both procedures have the name dbo.p, but one has its body in an assembly. ALTER cannot turn
    // one kind into the other, so this pair is dropped and created again. The text after AS is set
    // separately from the whole text on both.
    TQVSQLStoredProc oClr, oProc;
    oClr.SetName(Name(u"p", u"dbo"));
    oProc.SetName(Name(u"p", u"dbo"));
    oClr.SetVerbatimTextAsWideString(u"CREATE PROCEDURE dbo.p AS EXTERNAL NAME a.[b].c");
    oClr.SetTokenTextAsWideString(u"EXTERNAL NAME a.[b].c");
    oProc.SetVerbatimTextAsWideString(u"CREATE PROCEDURE dbo.p AS SELECT 1");
    oProc.SetTokenTextAsWideString(u"SELECT 1");
    // The views differ in SCHEMABINDING and in the index, which is added to the source's view
    // alone further down.
    TQVSQLView oIndexed, oPlain;
    oIndexed.SetName(Name(u"v", u"dbo"));
    oPlain.SetName(Name(u"v", u"dbo"));
    oIndexed.SetVerbatimTextAsWideString(u"CREATE VIEW dbo.v WITH SCHEMABINDING AS SELECT a FROM dbo.T");
    oPlain.SetVerbatimTextAsWideString(u"CREATE VIEW dbo.v AS SELECT a FROM dbo.T");
    auto oIndex = std::make_unique<TDBConstraint>();
    oIndex->SetConstraintType(dbctIndex);
    oIndex->SetNameAsWideString(u"ix");
    oIndex->SetUnique(true);
    oIndex->SetClustered(true);
    oIndex->AddPrimaryField(std::make_unique<TQVSQLConstraintField>(u"a", dbsoNone));
    oIndexed.AddConstraint(std::move(oIndex));
    // m_fScript writes into the shared m_oSQL and is called inside the loop, so a case is checked
    // before the next one replaces its script. m_bTransaction also chooses the wording to look
    // for: true stands for the procedure and false for the view.
    const struct {
        const char* m_sCase;
        std::function<void()> m_fScript;
        std::string m_sName;
        bool m_bTransaction;
    } c_aCases[] = {
        {"a procedure turned into a CLR one",
         [&] { GetStoredProcTransformSQL(&oClr, &oProc, &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent); },
         "[dbo].[p]", true},
        {"a view that gets an index",
         [&] { GetViewTransformSQL(&oIndexed, &oPlain, &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent); },
         "[dbo].[v]", false},
    };
    for (const auto& c : c_aCases) {
        c.m_fScript();
        const std::string sScript = Render(m_oSQL);
        // A missing text gives npos, the largest value of its type. In the chain of comparisons
        // below, iNote, iDrop and iCreate each stand on the smaller side once, so the chain fails
        // if one of them is missing.
        auto At = [&](const std::string& p_s) { return sScript.find(p_s); };
        const std::size_t iNote = At("FROM sys.database_permissions AS p");
        const std::size_t iDrop = At("DROP " + std::string(c.m_bTransaction ? "PROCEDURE " : "VIEW ") + c.m_sName);
        // Inside the transaction the CREATE is passed to EXEC as a literal, since CREATE PROCEDURE
        // has to be the first statement of its batch and could not stand in a guarded block. The
        // view is created by its plain text.
        const std::size_t iCreate = At(c.m_bTransaction ? "EXEC(N'CREATE PROCEDURE" : "CREATE VIEW dbo.v WITH");
        const std::size_t iBack = At("EXEC (@qv_permission)");
        ASSERT_NE(iNote, std::string::npos) << c.m_sCase << "\n"
                                            << sScript;
        EXPECT_NE(sScript.find("p.major_id = object_id(N'" + c.m_sName + "')"), std::string::npos) << c.m_sCase;
        // Noted under the name in capitals: the module created again may spell it otherwise.
        std::string sKey = c.m_sName;
        // "[dbo].[p]" becomes "[DBO].[P]". The cast to unsigned char is needed because toupper is
        // undefined for negative values other than EOF.
        for (char& ch : sKey) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // The key is in capitals, but COL_LENGTH gets the name as written. A row without a column
        // is a permission on the whole object and passes at once; for a column, COL_LENGTH gives
        // NULL when the new object lacks it, and the row is skipped.
        EXPECT_NE(sScript.find("WHERE qv_object = N'" + sKey + "' AND (qv_column IS NULL OR COL_LENGTH(N'" +
                               c.m_sName + "', qv_column) IS NOT NULL)"),
                  std::string::npos)
            << c.m_sCase << ": a column's permission only where the new object has the column";
        // The temporary table has to exist before the permissions are noted in it.
        EXPECT_LT(At("CREATE TABLE #qv_permissions"), iNote) << c.m_sCase;
        EXPECT_LT(iNote, iDrop) << c.m_sCase;
        EXPECT_LT(iDrop, iCreate) << c.m_sCase;
        EXPECT_LT(iCreate, iBack) << c.m_sCase;
        if (c.m_bTransaction) {
            // The noting lies inside the transaction as well, not just the drop and the create.
            EXPECT_LT(At("BEGIN TRANSACTION"), iNote) << c.m_sCase;
            // The permissions are given back before the commit, so a rollback would undo the drop,
            // the create and the grants together.
            EXPECT_LT(iBack, At("COMMIT TRANSACTION")) << c.m_sCase;
        }
    }
}

// ---- extended properties ------------------------------------------------------------------

TEST(ExtendedPropertyScripts, MergeByKey) {
    // The source has A, B and C, the target D and B. Properties are matched by name and not by
    // position, so the result is two to add, one to alter and one to drop.
    TSQLScripter oScripter{sv2005OrNewer};
    TQVSQLStoredProc oSource, oTarget;
    for (const char16_t* ws : {u"A", u"B", u"C"}) oSource.AddProperty(Property(ws, u"1", u"p"));
    oTarget.AddProperty(Property(u"D", u"1", u"p"));
    oTarget.AddProperty(Property(u"B", u"2", u"p"));
    TQVSQLStatements oCreate, oAlter, oDrop;
    GetExtendedPropertyChanges(&oSource, &oTarget, oCreate, oAlter, oDrop, &oScripter);
    EXPECT_EQ(oCreate.Count(), 2);  // A and C
    ASSERT_EQ(oAlter.Count(), 1);   // B changed, written from the source
    // The update is written from the source's B, at index 1, and so carries the value 1 and not
    // the target's 2.
    EXPECT_EQ(Utf8(oAlter.Items(0)), Utf8(oSource.PropertyList()[1]->ToAlterSQLWide(&oScripter)));
    ASSERT_EQ(oDrop.Count(), 1);  // D
    // A property missing from the source can be written from the target alone, where D is at index
    // 0.
    EXPECT_EQ(Utf8(oDrop.Items(0)), Utf8(oTarget.PropertyList()[0]->ToDropSQLWide(&oScripter)));

    TQVSQLStatements oSQL;
    // The third flag chooses the alter part. With the first two off, A, C and D give no statement
    // although they differ.
    GetExtendedPropertiesTransformSQL(&oSource, &oTarget, oSQL, &oScripter, false, false, true);
    EXPECT_EQ(oSQL.Count(), 1) << "only the alter part";
    // Emptied by hand here, so that the next count is that of the second call alone.
    oSQL.Clear();
    GetExtendedPropertiesTransformSQL(&oSource, nullptr, oSQL, &oScripter, true, true, true);
    // All three parts are asked for, but without a target there is nothing to alter or drop: A, B
    // and C make three.
    EXPECT_EQ(oSQL.Count(), 3) << "no target: every property is added";

    // With children: a procedure's parameters follow the procedure's own properties.
    TQVSQLStoredProc oBare;
    TQVSQLStatements oAll;
    // The last argument asks for the properties of the children too. The procedure has none of
    // either kind yet.
    GetDropExtendedPropertiesSQL(&oBare, oAll, &oScripter, true);
    EXPECT_EQ(oAll.BatchCount(), 0) << "nothing, not even an empty batch";
    oBare.AddProperty(Property(u"A", u"1", u"p"));
    // AddParam gives access to the parameter it has just stored, so the property lands on the one
    // the procedure owns.
    oBare.AddParam(std::make_unique<TQVSQLParam>())->AddProperty(Property(u"P", u"1", u"p"));
    GetCreateExtendedPropertiesSQL(&oBare, oAll, &oScripter, true);
    EXPECT_EQ(oAll.Count(), 2);
    // The procedure's property and the parameter's property each have a batch of their own.
    EXPECT_EQ(oAll.BatchCount(), 2);
    TQVSQLStatements oOwn;
    GetCreateExtendedPropertiesSQL(&oBare, oOwn, &oScripter, false);
    // The same object with the last argument false: the parameter's property is left out, so one
    // statement remains of the two.
    EXPECT_EQ(oOwn.Count(), 1);
}

// ---- full-text catalogs -------------------------------------------------------------------

TEST(FullTextCatalogScripts, Texts) {
    // One pair of catalogs is changed step by step, so a later step depends on the values set
    // before it. The text in ws is replaced by each call and then checked.
    TSQLScripter oScripter{sv2005OrNewer};
    TQVSQLFullTextCatalog oSource, oTarget;
    oSource.SetName(Name(u"ftc"));
    oTarget.SetName(Name(u"ftc"));
    WideString ws;
    // No accent sensitivity given: the catalog follows the database's, and says nothing.
    GetFullTextCatalogCreateSQL(&oSource, &oScripter, ws);
    EXPECT_EQ(Utf8(ws), "CREATE FULLTEXT CATALOG [ftc]");
    GetFullTextCatalogDropSQL(&oSource, &oScripter, ws);
    EXPECT_EQ(Utf8(ws), "DROP FULLTEXT CATALOG [ftc]");
    oSource.SetName(Name(u"My Catalog"));
    GetFullTextCatalogCreateSQL(&oSource, &oScripter, ws);
    EXPECT_EQ(Utf8(ws), "CREATE FULLTEXT CATALOG [My Catalog]");
    // Back to the name the target has, because the later steps compare the two as the same
    // catalog.
    oSource.SetName(Name(u"ftc"));
    // Not set, ON and OFF are three different states: unset wrote no clause above, while false now
    // writes ACCENT_SENSITIVITY = OFF.
    oSource.SetAccentSensitivity(false);

    // The value is C:\o'data; the quote is doubled in the literal and the backslash is not. The
    // clauses come out in a fixed order of file group, path, accent, default and owner, whatever
    // the order of the setters here.
    oSource.SetPath(u"C:\\o'data");
    oSource.SetFileGroup(u"FG");
    oSource.SetIsDefault(true);
    oSource.SetAuthorization(u"dbo");
    GetFullTextCatalogCreateSQL(&oSource, &oScripter, ws);
    EXPECT_EQ(Utf8(ws),
              "CREATE FULLTEXT CATALOG [ftc] ON FILEGROUP [FG] IN PATH N'C:\\o''data' WITH "
              "ACCENT_SENSITIVITY = OFF AS DEFAULT AUTHORIZATION [dbo]");

    // File group differs only in case, accent and default both change: one ALTER.
    oTarget.SetPath(u"c:\\O'DATA");
    oTarget.SetFileGroup(u"fg");
    // Path, file group and owner now differ from the source's in letter case alone, and none of
    // them appears in the ALTER expected below.
    oTarget.SetAuthorization(u"DBO");
    // The target's accent sensitivity has not been set and it is not the default catalog, so both
    // clauses differ and are joined in one statement.
    oSource.SetAccentSensitivity(true);
    GetFullTextCatalogTransformSQL(&oSource, &oTarget, &oScripter, ws);
    EXPECT_EQ(Utf8(ws), "ALTER FULLTEXT CATALOG [ftc] REBUILD WITH ACCENT_SENSITIVITY = ON AS DEFAULT");

    // Losing the default status has no statement of its own.
    oSource.SetAccentSensitivity(false);
    // Both sides are now OFF, which leaves the default status as the one real difference.
    oTarget.SetAccentSensitivity(false);
    oSource.SetIsDefault(false);
    oTarget.SetIsDefault(true);
    GetFullTextCatalogTransformSQL(&oSource, &oTarget, &oScripter, ws);
    // rfind from position 0 tests that the text begins this way; what follows is not checked. The
    // result is a comment in the script, not a statement to run.
    EXPECT_EQ(Utf8(ws).rfind("-- Full-text catalog [ftc]: no longer the default catalog", 0), 0u) << Utf8(ws);

    // A path that differs in more than letter case is not handled by an ALTER: the catalog is
    // dropped and created again, and both statements stand in one text, the drop first.
    oTarget.SetPath(u"D:\\other");
    GetFullTextCatalogTransformSQL(&oSource, &oTarget, &oScripter, ws);
    EXPECT_EQ(Utf8(ws).rfind("DROP FULLTEXT CATALOG [ftc]\r\nCREATE FULLTEXT CATALOG [ftc]", 0), 0u) << Utf8(ws);
}

}  // namespace
}  // namespace qv
