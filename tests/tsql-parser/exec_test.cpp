// EXEC of system procedures: the argument container, the argument-list reader, user types,
// rule and default bindings (also deferred to the end of the script), roles, the full-text
// switch, extended properties, renames and a CREATE passed to sp_executesql.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DBParserReaderSupport.h"
#include "QVTestSettings.h"
#include "QVKRV_SQLParams.h"
#include "QVWideStd.h"

namespace qv::test {
namespace {

// ---- the argument container -----------------------------------------------------------------

TEST(SQLParamsTest, NamedAndPositionalValuesShareOnePositionList) {
    TQVSQLParams oParams;
    oParams.AddNamedValue(u"@rolename", u"r");
    oParams.AddNamedValue(u"@membername", u"u");
    // A value without a name takes the next free position after the named ones, so the list reads
    // r, u, b at positions 0, 1 and 2, with names for the first two only.
    oParams.AddValue(u"b");
    EXPECT_EQ(oParams.ValueCount(), 3);
    EXPECT_EQ(oParams.NameCount(), 2);
    EXPECT_EQ(Utf8(oParams.GetValue(u"@membername")), "u");
    // The value stored as "@membername" went in second, so position 1 reaches it as well.
    // Procedures called with named or positional arguments can therefore be read the same way when
    // the names come in the usual order.
    EXPECT_EQ(Utf8(oParams.GetValue(1)), "u");
    EXPECT_EQ(Utf8(oParams.GetValue(2)), "b");
    EXPECT_EQ(Utf8(oParams.GetName(0)), "@rolename");
    oParams.Clear();
    EXPECT_EQ(oParams.ValueCount(), 0);
    EXPECT_EQ(oParams.NameCount(), 0);
}

// Each refusal is caught by hand instead of with EXPECT_THROW, because the message text matters:
// the parser passes the index text on to the user in its own messages. FAIL() returns from the
// test without throwing, so the catch blocks cannot hide it.
TEST(SQLParamsTest, RefusalsRaiseAndChangeNothing) {
    TQVSQLParams oParams;
    try {
        oParams.GetValue(0);
        FAIL() << "no value at position 0";
    } catch (const EQVIndexOutOfBounds& e) {
        // The upper bound is the count less one, so an empty container gives "0 to -1". The
        // missing-argument messages of sp_droprole and sp_fulltext_database further down end in
        // this same text.
        EXPECT_EQ(std::string(e.what()), "Index 0 out of bounds (valid range: 0 to -1)");
    }

    oParams.AddNamedValue(u"@rolename", u"r");
    try {
        oParams.AddNamedValue(u"@RoleName", u"x");
        FAIL() << "names compare ignoring case while CaseSensitive is false";
    } catch (const EQVSQLParamsError& e) {
        // The error quotes the spelling of the refused call, "@RoleName", not the stored
        // "@rolename".
        EXPECT_EQ(std::string(e.what()), "A value is already associated with the name \"@RoleName\"");
    }
    // The name is refused before its value reaches the position list. If the value had been stored
    // first, the count would be 2 and later positional reads would be shifted.
    EXPECT_EQ(oParams.ValueCount(), 1);

    // A name with a character above 255 appears escaped in the duplicate error only.
    oParams.AddNamedValue(u"@\u0416", u"x");
    try {
        oParams.AddNamedValue(u"@\u0416", u"y");
        FAIL();
    } catch (const EQVSQLParamsError& e) {
        // The expected text is built with WideToSafeString, so the test requires that the
        // character is escaped by that function without fixing what the escaped form looks like.
        EXPECT_EQ(Utf8(e.Message()), Utf8(u"A value is already associated with the name \"@" +
                                          WideToSafeString(u"\u0416") + u"\""));
    }

    EXPECT_TRUE(oParams.NameExists(u"@ROLENAME"));
    // The flag acts on lookups from now on, with no need to add the values again: the stored
    // "@rolename" matched "@ROLENAME" one line earlier and no longer does.
    oParams.SetCaseSensitive(true);
    EXPECT_FALSE(oParams.NameExists(u"@ROLENAME"));
    try {
        oParams.GetValue(u"@ROLENAME");
        FAIL();
    } catch (const EQVSQLParamsError& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid name index: \"@ROLENAME\"");
    }
}

// ---- sp_addtype -------------------------------------------------------------------------------

TEST(ExecTest, AddTypeMakesAUserTypeAndItsCreateOperation) {
    ParsedScript o = ParseScript("EXEC sp_addtype 'Phone', 'varchar(20)', 'NULL'\nGO\n");
    // The size is asserted, not just expected, because the next line indexes the list; a failure
    // also prints the parser's messages, which usually tell why the type is absent.
    ASSERT_EQ(o.m_oStructure->UDDTs().size(), 1u) << Joined(o.m_oMessages);
    const TQVSQLUDDT* oType = o.m_oStructure->UDDTs()[0].get();
    EXPECT_EQ(Utf8(oType->Name()->ObjectNameAsWideString()), "Phone");
    EXPECT_EQ(Utf8(oType->TypeDef()), "varchar(20)");
    EXPECT_EQ(Utf8(oType->NullDef()), "NULL");
    ASSERT_EQ(o.m_oStructure->GetOperationCount(), 1);
    const TScriptOperation* oOp = o.m_oStructure->GetOperation(0);
    EXPECT_EQ(oOp->OperationType(), soCreate);
    EXPECT_EQ(oOp->OperationTargetType(), sotUDT);
    // This compares pointers: the operation refers to the very object held in the structure's
    // list, not to an equal copy.
    EXPECT_EQ(oOp->GetScriptedObjectRef(), oType);
    EXPECT_TRUE(o.m_oMessages.empty()) << Joined(o.m_oMessages);
}

// Regression: several sp_addtype calls in one batch each made a type; the first one used to
// swallow the others up to GO.
TEST(ExecTest, AddTypeCallsInOneBatchEachMakeAType) {
    // There is one GO for all three statements, so each argument list has to end where the next
    // statement begins. The raiserror line checks that end for the last sp_addtype, where no
    // further EXECUTE follows. The type names are unquoted and padded before the comma.
    ParsedScript o = ParseScript(
        "execute sp_addtype id      ,'varchar(11)' ,'NOT NULL'\n"
        "execute sp_addtype tid     ,'varchar(6)'  ,'NOT NULL'\n"
        "raiserror('x',0,1)\nGO\n");
    ASSERT_EQ(o.m_oStructure->UDDTs().size(), 2u) << Joined(o.m_oMessages);
    EXPECT_EQ(Utf8(o.m_oStructure->UDDTs()[1]->Name()->ObjectNameAsWideString()), "tid");
    EXPECT_EQ(Utf8(o.m_oStructure->UDDTs()[1]->NullDef()), "NOT NULL");
    // Two operations for three statements: raiserror leaves none behind.
    EXPECT_EQ(o.m_oStructure->GetOperationCount(), 2);
}

// The message quotes the token found in the comma's place together with its own quotes. Since the
// type is added all the same, a message does not mean that the statement was dropped.
TEST(ExecTest, AddTypeWithoutCommaIsReportedAndStillAdded) {
    ParsedScript o = ParseScript("EXEC sp_addtype Phone 'varchar(20)'\nGO\n");
    EXPECT_EQ(o.m_oMessages,
              (std::vector<std::string>{"EXEC SP_ADDTYPE '<NAME>' \",\" EXPECTED, \"'varchar(20)'\" FOUND INSTEAD"}));
    EXPECT_EQ(o.m_oStructure->UDDTs().size(), 1u);
}

// ---- dispatch -----------------------------------------------------------------------------------

TEST(ExecTest, UnknownProcedureIsWarnedAndKeptAsUnknownStatement) {
    // The two calls take different paths: a procedure name that is not in the supported list, and
    // a parenthesis after EXEC, where only DECRYPT is accepted. Both are reported, but only one
    // unknown statement is kept.
    ParsedScript o = ParseScript("EXEC dbo.sp_foo 1\nGO\nEXEC (42)\nGO\n");
    ASSERT_EQ(o.m_oMessages.size(), 2u) << Joined(o.m_oMessages);
    // The message names the procedure without its "dbo." prefix, as the owner has been read by
    // then.
    EXPECT_EQ(o.m_oMessages[0],
              "EXEC \"SP_BINDEFAULT\"/\"SP_ADDTYPE\"/\"SP_BINDRULE\"/\"SP_ADDEXTENDEDPROPERTY\"/\"SP_EXECUTESQL\"/"
              "\"SP_ADDROLEMEMBER\" EXPECTED, \"sp_foo\" FOUND INSTEAD");
    EXPECT_EQ(o.m_oMessages[1], "EXEC(\"DECRYPT\" EXPECTED BUT \"42\" FOUND INSTEAD");
    EXPECT_EQ(o.m_oStructure->GetUnknownCount(), 1);
}

// The owner before the procedure name is read and dropped; without its dot it is reported
// and the procedure is still read.
TEST(ExecTest, OwnerPrefixesNameTheSameProcedures) {
    struct {
        const char* m_sCall;
        const char* m_sMessage;  // empty: none
    } const c_aCases[] = {
        {"EXEC sys.sp_droprole 'r'", ""},
        {"EXEC dbo sp_droprole 'r'", "EXEC dbo \".\" EXPECTED, \"sp_droprole\" FOUND INSTEAD."},
        {"EXEC sys sp_droprole 'r'", "EXEC sys \".\" EXPECTED, \"sp_droprole\" FOUND INSTEAD."},
    };
    for (const auto& c : c_aCases) {
        ParsedScript o = ParseScript(std::string(c.m_sCall) + "\nGO\n");
        EXPECT_EQ(o.m_oMessages, OneOrNoMessage(c.m_sMessage)) << c.m_sCall;
        // The drop must be recorded in all three cases, with or without a message, so the missing
        // dot costs a complaint but not the operation.
        ASSERT_EQ(o.m_oStructure->GetOperationCount(), 1) << c.m_sCall;
        EXPECT_EQ(o.m_oStructure->GetOperation(0)->OperationType(), soDrop) << c.m_sCall;
        // None of these scripts creates a role, so the operation has to carry the dropped name
        // itself.
        EXPECT_EQ(Utf8(o.m_oStructure->GetOperation(0)->GetObjectName()->ObjectNameAsWideString()), "r") << c.m_sCall;
    }
}

// ---- rules and defaults bound by procedure ------------------------------------------------------

TEST(ExecTest, BindRuleBeforeItsRuleIsResolvedAtTheEnd) {
    // The binding stands before its rule on purpose. It has to be held back with its target until
    // the whole script is read, and then attached to r_pos.
    ParsedScript o = ParseScript(
        "CREATE TABLE T (Col int)\nGO\n"
        "EXEC sp_bindrule 'r_pos', 'dbo.T.Col'\nGO\n"
        "CREATE RULE r_pos AS @v >= 0\nGO\n");
    ASSERT_EQ(o.m_oStructure->Rules().size(), 1u) << Joined(o.m_oMessages);
    const TQVSQLRule* oRule = o.m_oStructure->Rules()[0].get();
    ASSERT_EQ(oRule->Bindings().size(), 1u) << Joined(o.m_oMessages);
    const TQVSQLRuleBinding* oBinding = oRule->Bindings()[0].get();
    // A target with dots is a column: 'dbo.T.Col' splits into owner dbo, table T and column Col. A
    // name without a dot is taken as a user type, as in BindRuleToAUserType.
    EXPECT_EQ(oBinding->BindingType(), rbtColumn);
    EXPECT_EQ(Utf8(oBinding->TableName()->OwnerNameAsWideString()), "dbo");
    EXPECT_EQ(Utf8(oBinding->TableName()->ObjectNameAsWideString()), "T");
    EXPECT_EQ(Utf8(oBinding->ColumnNameAsWideString()), "Col");
    // A rule that arrives later in the script is no reason for a complaint; only one that never
    // arrives is reported, as the next test shows.
    EXPECT_TRUE(o.m_oMessages.empty()) << Joined(o.m_oMessages);
}

TEST(ExecTest, BindingsWhoseRuleOrDefaultNeverComesAreReportedOnce) {
    ParsedScript o = ParseScript(
        "EXEC sp_bindrule 'r_pos', 'T.Col'\nGO\n"
        "EXEC sp_bindefault 'df', 'T.Col'\nGO\n"
        "EXEC sp_bindefault 'df', 'MyType'\nGO\n");
    // Comparing the whole list is what proves "once": a second report of the same binding would
    // make it longer than three. The rule message names the rule, whereas the default messages
    // name the target, the column Col or the type MyType, and not the default df.
    EXPECT_EQ(o.m_oMessages,
              (std::vector<std::string>{"sp_bindrule binds to rule that doesn't exist yet: 'r_pos'",
                                        "EXEC SP_BINDEFAULT SHOULD OCCUR AFTER DEFAULT DEFINITION (Col)",
                                        "EXEC SP_BINDEFAULT FOR UDT SHOULD OCCUR AFTER DEFAULT DEFINITION (MyType)"}));
}

// The same binding is tried before and after the type exists. Only the early call is reported, and
// the two calls together leave one binding. The N prefixes and the third argument 'futureonly'
// must not get in the way of the second call.
TEST(ExecTest, BindRuleToAUserType) {
    ParsedScript o = ParseScript(
        "CREATE RULE r AS @v > 0\nGO\n"
        "EXEC sp_bindrule 'r', 'MyType'\nGO\n"
        "EXEC sp_addtype MyType, 'int', 'NULL'\nGO\n"
        "EXEC sp_bindrule N'r', N'MyType', 'futureonly'\nGO\n");
    EXPECT_EQ(o.m_oMessages, (std::vector<std::string>{"UDT referenced in rule before it has been created"}));
    ASSERT_EQ(o.m_oStructure->Rules().size(), 1u);
    ASSERT_EQ(o.m_oStructure->Rules()[0]->Bindings().size(), 1u);
    const TQVSQLRuleBinding* oBinding = o.m_oStructure->Rules()[0]->Bindings()[0].get();
    EXPECT_EQ(oBinding->BindingType(), rbtUDDT);
    EXPECT_EQ(Utf8(oBinding->UDDTName()->ObjectNameAsWideString()), "MyType");
}

// Here the exception leaves ParseScript, so the caller gets neither a structure nor messages. This
// differs from a missing or repeated argument, which becomes a message while the reading goes on.
TEST(ExecTest, BindRuleWithAnUnquotedRuleNameLeavesTheParse) {
    EXPECT_THROW(ParseScript("EXEC sp_bindrule r_pos, 'T.Col'\nGO\n"), EQVInternalError);
}

TEST(ExecTest, BindDefaultForms) {
    struct Case {
        const char* m_sCall;
        const char* m_sOwner;
        const char* m_sTable;
        const char* m_sColumn;
        const char* m_sWhy;
    };
    // In '[T.x].[C]' only the full stop between the brackets separates parts, giving table T.x and
    // column C. Splitting at every full stop would give three parts and so a false owner.
    const Case c_aCases[] = {
        {"EXEC sp_bindefault N'df_zero', N'[dbo].[T].[Col]'", "dbo", "T", "Col", "Unicode, bracketed, three parts"},
        {"EXEC sp_bindefault @defname = 'df_zero', @objname = 'T.C'", "", "T", "C", "named arguments"},
        {"EXEC sp_bindefault 'df_zero', '[T.x].[C]'", "", "T.x", "C", "a full stop inside brackets"},
    };
    for (const Case& c : c_aCases) {
        // The default is created first, so these cases test how the target is read and not the
        // deferred binding.
        ParsedScript o = ParseScript(std::string("CREATE DEFAULT df_zero AS 0\nGO\n") + c.m_sCall + "\nGO\n");
        ASSERT_EQ(o.m_oStructure->Defaults().size(), 1u) << c.m_sWhy;
        const TQVSQLDefault* oDefault = o.m_oStructure->Defaults()[0].get();
        ASSERT_EQ(oDefault->TableRefs().size(), 1u) << c.m_sWhy << "\n"
                                                    << Joined(o.m_oMessages);
        // With a two-part target the owner stays empty; no "dbo" is filled in.
        EXPECT_EQ(Utf8(oDefault->TableRefs()[0]->OwnerAsWideString()), c.m_sOwner) << c.m_sWhy;
        EXPECT_EQ(Utf8(oDefault->TableRefs()[0]->TableAsWideString()), c.m_sTable) << c.m_sWhy;
        EXPECT_EQ(Utf8(oDefault->TableRefs()[0]->ColumnAsWideString()), c.m_sColumn) << c.m_sWhy;
        EXPECT_TRUE(o.m_oMessages.empty()) << c.m_sWhy << "\n"
                                           << Joined(o.m_oMessages);
    }
}

// The same default is used with three, one and four arguments. Only the first call may leave a
// reference to a user type, and its third argument sets the FutureOnly flag.
TEST(ExecTest, BindDefaultToAUserTypeAndArgumentCounts) {
    ParsedScript o = ParseScript(
        "CREATE DEFAULT df AS 0\nGO\n"
        "EXEC sp_bindefault 'df', 'MyType', 'futureonly'\nGO\n"
        "EXEC sp_bindefault 'df'\nGO\n"
        "EXEC sp_bindefault 'df', 'T.C', 'futureonly', 'x'\nGO\n");
    ASSERT_EQ(o.m_oStructure->Defaults().size(), 1u);
    const TQVSQLDefault* oDefault = o.m_oStructure->Defaults()[0].get();
    ASSERT_EQ(oDefault->UDDTRefs().size(), 1u);
    EXPECT_EQ(Utf8(oDefault->UDDTRefs()[0]->NameAsWideString()), "MyType");
    EXPECT_TRUE(oDefault->UDDTRefs()[0]->FutureOnly());
    // The list holds only the message for four arguments, so the call with one argument passes
    // without a message.
    EXPECT_EQ(o.m_oMessages, (std::vector<std::string>{"MORE THAN 3 PARAMETERS ENCOUNTERED FOR SP_BINDEFAULT"}));
}

// ---- roles, full text ---------------------------------------------------------------------------

TEST(ExecTest, RoleMembersAndRoleDrops) {
    ParsedScript o = ParseScript(
        "CREATE ROLE r\nGO\n"
        "EXEC sp_addrolemember N'r', N'u'\nGO\n"
        "EXEC sp_addrolemember @rolename = 'r', @membername = 'v'\nGO\n"
        "EXEC sp_addrolemember N'nobody', N'u'\nGO\n"
        "EXEC sp_droprole 'r'\nGO\n");
    const TQVSQLObjectName oName(u"r");
    TQVSQLRole* oRole = o.m_oStructure->GetRoleByName(&oName);
    // The script ends by dropping r, yet the role is still found: sp_droprole records an operation
    // and does not take the role out of the model.
    ASSERT_NE(oRole, nullptr);
    // Members keep the order of the calls, u from the positional form and v from the named one.
    // The call for "nobody" adds no member here and makes no role, only a message.
    ASSERT_EQ(oRole->MemberCount(), 2);
    EXPECT_EQ(Utf8(oRole->GetMember(0)), "u");
    EXPECT_EQ(Utf8(oRole->GetMember(1)), "v");
    EXPECT_EQ(o.m_oMessages, (std::vector<std::string>{"SP_ADDROLEMEMBER REFERS TO MISSING ROLE: \"nobody\"."}));
    // The drop is the last statement, so it is fetched from the end; the test then does not depend
    // on how many operations the calls before it record.
    const TScriptOperation* oDrop = o.m_oStructure->GetOperation(o.m_oStructure->GetOperationCount() - 1);
    EXPECT_EQ(oDrop->OperationType(), soDrop);
    EXPECT_EQ(oDrop->OperationTargetType(), sotRole);
    EXPECT_EQ(Utf8(oDrop->GetObjectName()->ObjectNameAsWideString()), "r");
}

// A missing argument is an error of that statement; the statements after it are still read.
TEST(ExecTest, MissingArgumentIsAStatementErrorAndParsingGoesOn) {
    ParsedScript o = ParseScript(
        "CREATE ROLE r\nGO\n"
        "EXEC sp_addrolemember N'r'\nGO\n"
        "EXEC sp_droprole\nGO\n"
        "EXEC sp_fulltext_database\nGO\n"
        "EXEC sp_addrolemember N'r', N'u'\nGO\n");
    // The range in each message shows how many arguments were read. With N'r' alone the member
    // name is sought at position 1 while only 0 is filled, hence "0 to 0"; the calls without
    // arguments fail at position 0 with "0 to -1".
    EXPECT_EQ(o.m_oMessages,
              (std::vector<std::string>{
                  "EXEC SP_ADDROLEMEMBER ARGUMENT MISSING - Index 1 out of bounds (valid range: 0 to 0)",
                  "EXEC SP_DROPROLE ARGUMENT MISSING - Index 0 out of bounds (valid range: 0 to -1)",
                  "EXEC SP_FULLTEXT_DATABASE ARGUMENT MISSING - Index 0 out of bounds (valid range: 0 to -1)"}));
    const TQVSQLObjectName oName(u"r");
    ASSERT_NE(o.m_oStructure->GetRoleByName(&oName), nullptr);
    // The one member comes from the last, complete call. It shows that the incomplete call added
    // nothing and that the three errors before it did not stop the reading.
    EXPECT_EQ(o.m_oStructure->GetRoleByName(&oName)->MemberCount(), 1);
}

// Bad input gives its message and the reading goes on with the rest of the script.
TEST(ExecTest, ArgumentNamedTwiceIsReportedAndTheReadingGoesOn) {
    // The argument container raises an exception for a repeated name, as SQLParamsTest shows. Here
    // that must end up as a message for the statement and not leave the parser.
    for (const char* sCall : {"EXEC sp_droprole @rolename = 'a', @rolename = 'b'",
                              "EXEC sp_addrolemember @rolename='r', @rolename='x'"}) {
        // Declared outside the macro, because the checks below need the result after the statement
        // in ASSERT_NO_THROW has run.
        ParsedScript o;
        ASSERT_NO_THROW(o = ParseScript(std::string(sCall) + "\nGO\nCREATE TABLE after_it (a int)\nGO\n")) << sCall;
        ASSERT_FALSE(o.m_oMessages.empty()) << sCall;
        // Only the argument's name is looked for, so the wording around it may change.
        EXPECT_NE(o.m_oMessages[0].find("@rolename"), std::string::npos) << o.m_oMessages[0];
        EXPECT_NE(o.Table("after_it"), nullptr) << sCall;
    }
}

TEST(ExecTest, FullTextDatabaseSwitch) {
    struct Case {
        const char* m_sCall;
        TQVFullTextOptions m_kExpected;
        size_t m_iMessages;
    };
    // The action is compared with its case: 'enable' is accepted, but 'Enable' leaves the switch
    // at ftoUnknown and gives one message.
    const Case c_aCases[] = {
        {"EXEC sp_fulltext_database @action = 'enable'", ftoEnabled, 0},
        {"EXEC dbo.sp_fulltext_database 'disable'", ftoDisabled, 0},
        {"EXEC sp_fulltext_database 'Enable'", ftoUnknown, 1},
    };
    for (const Case& c : c_aCases) {
        ParsedScript o = ParseScript(std::string(c.m_sCall) + "\nGO\n");
        EXPECT_EQ(o.m_oStructure->FullTextDatabase(), c.m_kExpected) << c.m_sCall;
        EXPECT_EQ(o.m_oMessages.size(), c.m_iMessages) << c.m_sCall << "\n"
                                                       << Joined(o.m_oMessages);
    }
    ParsedScript o = ParseScript("EXEC sp_fulltext_database 'Enable'\nGO\n");
    EXPECT_EQ(o.m_oMessages[0], "EXEC SP_FULLTEXT_DATABASE [@action=] 'enable'/'disable' EXPECTED, \"Enable\" FOUND INSTEAD");
}

// ---- extended properties ------------------------------------------------------------------------

class ExtendedPropertyTest : public ::testing::Test {
protected:
    // The settings are shared by the whole test program and one test below changes them. Resetting
    // before and after keeps that change from reaching other tests and theirs from reaching this
    // class.
    void SetUp() override { test::ResetSettings(); }
    void TearDown() override { test::ResetSettings(); }
};

TEST_F(ExtendedPropertyTest, PropertyReachesItsTableWithItsArgumentsAsWritten) {
    ParsedScript o = ParseScript(
        "CREATE TABLE dbo.t (a int)\nGO\n"
        "EXEC sp_addextendedproperty N'MS_Description', N'x', N'SCHEMA', N'dbo', N'TABLE', N't'\nGO\n");
    ASSERT_NE(o.Table("t"), nullptr);
    // The level 1 pair TABLE and t decides where the property goes, so it is found on the table
    // itself.
    ASSERT_EQ(o.Table("t")->PropertyList().size(), 1u) << Joined(o.m_oMessages);
    const TQVSQLExtendedProperty* oProp = o.Table("t")->PropertyList()[0].get();
    // The escaped accessor gives the argument as written, with the N prefix and quotes, while the
    // string accessors below give the bare text: N'x' becomes x.
    EXPECT_EQ(Utf8(oProp->NameAsEscaped()), "N'MS_Description'");
    EXPECT_EQ(Utf8(oProp->ValueAsString()), "x");
    EXPECT_EQ(Utf8(oProp->Level1NameAsString()), "t");
    // The call stops after the level 1 name, so the level 2 arguments stay empty and cause no
    // message.
    EXPECT_TRUE(oProp->Level2TypeAsEscaped().empty());
    EXPECT_TRUE(o.m_oMessages.empty()) << Joined(o.m_oMessages);
}

TEST_F(ExtendedPropertyTest, NamedArgumentsDuplicatesAndTooManyArguments) {
    const std::string sCall =
        "EXEC sp_addextendedproperty @name = N'p', @value = N'x', @level0type = N'SCHEMA', @level0name = N'dbo', "
        "@level1type = N'TABLE', @level1name = N't'\nGO\n";
    // The call is made twice to provoke the duplicate message, and the last call has nine
    // arguments, one more than the procedure's eight.
    ParsedScript o = ParseScript("CREATE TABLE dbo.t (a int)\nGO\n" + sCall + sCall +
                                 "EXEC sp_addextendedproperty 'a','b','c','d','e','f','g','h','i'\nGO\n");
    ASSERT_EQ(o.m_oMessages.size(), 4u) << Joined(o.m_oMessages);
    EXPECT_EQ(o.m_oMessages[0].rfind("Same SP_ADDEXTENDEDPROPERTY operation performed multiple times: \"N'p'=", 0), 0u);
    EXPECT_EQ(o.m_oMessages[1],
              "SP_ADDEXTENDEDPROPERTY DEFINITION APPEARS TO BE INVALID, PARAMETERS BEYOND \"Level2Name\" (> 8 params)!");
    // The repeated call is reported and not stored a second time.
    ASSERT_EQ(o.Table("t")->PropertyList().size(), 1u);
    EXPECT_EQ(Utf8(o.Table("t")->PropertyList()[0]->Level1TypeAsString()), "TABLE");

    // The setting has to be in place before ParseScript runs, since the messages come up during
    // the reading. The call with nine arguments is left out, as its message has nothing to do with
    // duplicates.
    test::Settings().m_bIgnoreDupExtPropsInScript = true;
    ParsedScript oQuiet = ParseScript("CREATE TABLE dbo.t (a int)\nGO\n" + sCall + sCall);
    EXPECT_TRUE(oQuiet.m_oMessages.empty()) << Joined(oQuiet.m_oMessages);
}

// ---- sp_rename, sp_executesql --------------------------------------------------------------------

TEST(ExecTest, RenameMovesTheTableAndItsOperations) {
    // The second rename can only find dbo.t2 if the first has already taken effect. It is then
    // refused because t3 exists, so the table remains t2. The third names a table that was never
    // created.
    ParsedScript o = ParseScript(
        "CREATE TABLE dbo.t1 (a int)\nGO\nCREATE TABLE dbo.t3 (a int)\nGO\n"
        "EXEC sp_rename 'dbo.t1', 't2'\nGO\n"
        "EXEC sp_rename 'dbo.t2', 't3'\nGO\n"
        "EXEC sp_rename 'dbo.nothere', 't4'\nGO\n");
    EXPECT_EQ(o.Table("t1"), nullptr);
    ASSERT_NE(o.Table("t2"), nullptr);
    // Operation 0 is the CREATE of t1. It must carry the new name too, or the table and its
    // operation would no longer agree.
    EXPECT_EQ(Utf8(o.m_oStructure->GetOperation(0)->GetObjectName()->ObjectNameAsWideString()), "t2");
    // The script gives the new name as 't3', but the message says "dbo.t3": the schema of the
    // renamed table is put in front.
    EXPECT_EQ(o.m_oMessages, (std::vector<std::string>{
                                 "Unable to process sp_rename- new table name \"dbo.t3\" already exists!",
                                 "Unable to process sp_rename- unable to find table \"dbo.nothere\"."}));
}

// Regression: a rename gives the table a new name, not a new schema.
TEST(ExecTest, RenameKeepsTheTablesSchema) {
    // The new name comes without a schema. A schema other than dbo is needed here, since with dbo
    // a fall back to the default owner would go unnoticed.
    ParsedScript o = ParseScript("CREATE TABLE sales.t1 (a int)\nGO\nEXEC sp_rename 'sales.t1', 't2'\nGO\n");
    ASSERT_NE(o.Table("t2"), nullptr) << Joined(o.m_oMessages);
    EXPECT_EQ(Utf8(o.Table("t2")->Name()->OwnerNameAsWideString()), "sales");
}

TEST(ExecTest, ExecuteSqlParsesTheCreateInsideTheLiteral) {
    // The literal is parsed as a script of its own, so its doubled quotes must first become single
    // ones: ''a'' is 'a' in the procedure text. The second literal holds no CREATE and passes
    // without a message, and the table after it shows that the outer script is resumed.
    ParsedScript o = ParseScript(
        "EXEC sp_executesql N'CREATE PROCEDURE p AS SELECT ''a'' AS c'\nGO\n"
        "EXEC sp_executesql @statement = N'SELECT 1'\nGO\n"
        "CREATE TABLE after_it (a int)\nGO\n");
    ASSERT_NE(o.Proc("p"), nullptr) << Joined(o.m_oMessages);
    EXPECT_NE(Utf8(o.Proc("p")->TokenTextAsWideString()).find("'a'"), std::string::npos)
        << Utf8(o.Proc("p")->TokenTextAsWideString());
    EXPECT_NE(o.Table("after_it"), nullptr);
    EXPECT_TRUE(o.m_oMessages.empty()) << Joined(o.m_oMessages);
}

TEST(ExecTest, ExecuteSqlCreatesAView) {
    // A view takes the same way through the literal as a procedure, and lands in the structure's
    // own list of views.
    ParsedScript o = ParseScript("EXEC sp_executesql N'CREATE VIEW v AS SELECT ''a'' AS c'\nGO\n");
    ASSERT_EQ(o.m_oStructure->Views().size(), 1u) << Joined(o.m_oMessages);
    EXPECT_EQ(Utf8(o.m_oStructure->Views()[0]->Name()->ObjectNameAsWideString()), "v");
}

}  // namespace
}  // namespace qv::test
