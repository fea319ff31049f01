// CREATE TYPE, SCHEMA, ROLE, XML SCHEMA COLLECTION, USER and the kinds recorded as unsupported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DBParserReaderSupport.h"

namespace qv::test {
namespace {

// Each form runs as a script of its own, with GO added behind it as its batch end. The table and
// external-name forms have no base type, so TypeDef and NullDef are expected empty there, and what
// they hold instead is checked in the two branches at the end of the loop.
TEST(CreateTypeTest, Forms) {
    struct Case {
        const char* m_sScript;
        TQVSQLUDDTSubType m_kSubType;
        // The type is expected in normalised form: "decimal(19, 4)" in the script becomes
        // "decimal(19,4)", without the blank after the comma.
        const char* m_sTypeDef;
        // Empty means the script says nothing about nullability, which is kept apart from a
        // written NULL.
        const char* m_sNullDef;
    };
    const Case c_aCases[] = {
        {"CREATE TYPE dbo.Money2 FROM decimal(19, 4) NOT NULL", ustSimple, "decimal(19,4)", "NOT NULL"},
        {"CREATE TYPE t FROM varchar(max) NULL", ustSimple, "varchar(max)", "NULL"},
        {"CREATE TYPE t FROM int", ustSimple, "int", ""},
        {"CREATE TYPE t AS TABLE (a int)", ustTable, "", ""},
        {"CREATE TYPE t EXTERNAL NAME asm.[Cls]", ustExternalName, "", ""},
    };
    for (const Case& c : c_aCases) {
        ParsedScript o = ParseScript(std::string(c.m_sScript) + "\nGO\n");
        // This must stop the test on failure, because the next line takes element 0.
        ASSERT_EQ(o.m_oStructure->UDDTs().size(), 1u) << c.m_sScript << "\n"
                                                      << Joined(o.m_oMessages);
        // The structure owns the type, so this pointer is good only while o lives, which is one
        // pass of the loop.
        const TQVSQLUDDT* oType = o.m_oStructure->UDDTs()[0].get();
        EXPECT_EQ(oType->SubType(), c.m_kSubType) << c.m_sScript;
        EXPECT_EQ(Utf8(oType->TypeDef()), c.m_sTypeDef) << c.m_sScript;
        EXPECT_EQ(Utf8(oType->NullDef()), c.m_sNullDef) << c.m_sScript;
        EXPECT_TRUE(o.m_oMessages.empty()) << c.m_sScript << "\n"
                                           << Joined(o.m_oMessages);
        // The addresses are compared: the operation has to refer to the very object in the list,
        // not to an equal copy.
        EXPECT_EQ(o.m_oStructure->GetOperation(0)->GetScriptedObjectRef(), oType) << c.m_sScript;
        if (c.m_kSubType == ustTable) {
            // The null check has to end the test before the field count is read through the
            // pointer.
            ASSERT_NE(oType->Table(), nullptr);
            ASSERT_EQ(oType->Table()->GetFieldCount(), 1);
        }
        if (c.m_kSubType == ustExternalName) {
            // The names come without their delimiters: asm.[Cls] gives "asm" and "Cls".
            EXPECT_EQ(Utf8(oType->ExternalAssemblyName()), "asm");
            EXPECT_EQ(Utf8(oType->ExternalClassName()), "Cls");
        }
    }
}

// Both batches go wrong at one word, "a" where the bracket should open and LIKE where FROM should
// stand. Comparing the whole list also shows that neither batch causes a second, follow-on
// message.
TEST(CreateTypeTest, UnrecognisedFormsAddNothing) {
    ParsedScript o = ParseScript("CREATE TYPE t AS TABLE a int\nGO\nCREATE TYPE t LIKE int\nGO\n");
    EXPECT_TRUE(o.m_oStructure->UDDTs().empty());
    EXPECT_EQ(o.m_oMessages, (std::vector<std::string>{
                                 "CREATE TYPE <type name> AS TABLE \"(\" EXPECTED, BUT \"a\" FOUND INSTEAD.",
                                 "CREATE TYPE ... \"FROM\" EXPECTED, \"LIKE\" FOUND INSTEAD"}));
}

TEST(CreateOtherTest, SchemasAndRoles) {
    ParsedScript o = ParseScript(
        "CREATE SCHEMA s AUTHORIZATION dbo\nGO\nCREATE SCHEMA AUTHORIZATION dbo\nGO\n"
        "CREATE ROLE r AUTHORIZATION [owner]\nGO\n");
    // Two CREATE SCHEMA statements are read but only s is stored. The one that gives just an owner
    // has no name to store it under and leaves a message instead.
    ASSERT_EQ(o.m_oStructure->Schemas().size(), 1u);
    EXPECT_EQ(Utf8(o.m_oStructure->Schemas()[0]->Authorization()), "dbo");
    EXPECT_EQ(o.m_oMessages,
              (std::vector<std::string>{"CREATE SCHEMA AUTHORIZATION is not supported - it will be ignored."}));
    const TQVSQLObjectName oRoleName(u"r");
    // The lookup gives null when there is no such role, so the test must stop here before the next
    // line goes through the result.
    ASSERT_NE(o.m_oStructure->GetRoleByName(&oRoleName), nullptr);
    EXPECT_EQ(Utf8(o.m_oStructure->GetRoleByName(&oRoleName)->Authorization()), "owner");
}

// The literal's text is kept as written, also where it looks like a comment.
TEST(CreateOtherTest, XmlSchemaCollectionKeepsItsLiteral) {
    // This is the value after unquoting: the doubled quotes around 1 in the script's literal come
    // back single, and everything else stays the same.
    const std::string sXml = "<xsd:schema><!-- note --> /* x */ <a b='1'/></xsd:schema>";
    ParsedScript o = ParseScript(
        "CREATE XML SCHEMA COLLECTION dbo.c AS N'<xsd:schema><!-- note --> /* x */ "
        "<a b=''1''/></xsd:schema>'\nGO\nCREATE TABLE after_it (a int)\nGO\n");
    ASSERT_EQ(o.m_oStructure->XmlSchemaCollections().size(), 1u) << Joined(o.m_oMessages);
    EXPECT_EQ(Utf8(o.m_oStructure->XmlSchemaCollections()[0]->XmlText()), sXml);
    // The table proves that the literal ended at its own closing quote. Had the "--" inside it
    // been taken for a comment, that quote would have been lost with the rest of the line.
    EXPECT_NE(o.Table("after_it"), nullptr);

    // Without AS nothing is stored, and the message quotes the token found as written, with its N
    // prefix and quotes.
    ParsedScript oBad = ParseScript("CREATE XML SCHEMA COLLECTION c N'x'\nGO\n");
    EXPECT_TRUE(oBad.m_oStructure->XmlSchemaCollections().empty());
    EXPECT_EQ(oBad.m_oMessages,
              (std::vector<std::string>{"CREATE XML SCHEMA COLLECTION <name> \"AS\" EXPECTED, \"N'x'\" FOUND INSTEAD."}));
}

// The word a statement needs is a keyword in any case; a bracketed name or a string that
// spells it is not the word.
TEST(CreateOtherTest, ExpectedWordIsAKeywordOnly) {
    struct {
        const char* m_sScript;
        const char* m_sMessage;  // the first message, or none
    } const c_aCases[] = {
        {"CREATE RULE dbo.r as @v > 0\nGO\n", ""},
        {"CREATE RULE dbo.r [AS] @v > 0\nGO\n", "CREATE RULE <NAME> \"AS\" EXPECTED, BUT \"[AS]\" FOUND INSTEAD"},
        {"CREATE DEFAULT dbo.d 'AS' 0\nGO\n", "CREATE DEFAULT <NAME> \"AS\" EXPECTED, BUT \"'AS'\" FOUND INSTEAD"},
    };
    for (const auto& c : c_aCases) {
        ParsedScript o = ParseScript(c.m_sScript);
        // This looks at the first character, since comparing the pointer with "" would compare
        // addresses.
        if (*c.m_sMessage == 0) {
            EXPECT_TRUE(o.m_oMessages.empty()) << c.m_sScript << "\n"
                                               << Joined(o.m_oMessages);
        } else {
            // Only the first message is fixed here, so further ones caused by the same wrong word
            // are allowed. The assertion protects the access to element 0.
            ASSERT_FALSE(o.m_oMessages.empty()) << c.m_sScript;
            EXPECT_EQ(o.m_oMessages[0], c.m_sMessage) << c.m_sScript;
        }
    }
}

// These cases look only at messages, not at what is recorded. The GO added to each script matters
// for the unclosed brackets: in "(c, d" it is the token found where the bracket should close, so
// the message names it.
TEST(CreateOtherTest, CheckedOnlyKinds) {
    struct Case {
        const char* m_sScript;
        const char* m_sMessage;  // empty: accepted
    };
    const Case c_aCases[] = {
        {"CREATE USER u;", ""},
        {"CREATE USER u WITHOUT LOGIN WITH DEFAULT_SCHEMA = dbo", ""},
        {"CREATE USER u FOR LOGIN l WITH DEFAULT_SCHEMA dbo",
         "CREATE USER ... FOR LOGIN ... l WITH DEFAULT_SCHEMA \"=\" EXPECTED BUT \"dbo\" FOUND INSTEAD."},
        {"CREATE USER u FOR l", "CREATE USER ... FOR \"LOGIN\" EXPECTED BUT \"l\" FOUND INSTEAD."},
        {"CREATE ASSEMBLY a FROM 'x.dll'", ""},
        {"CREATE ASSEMBLY a AUTHORIZATION [dbo] FROM 0x4D5A9000 WITH PERMISSION_SET = SAFE", ""},
        {"CREATE QUEUE q WITH STATUS = MAYBE",
         "CREATE QUEUE ... WITH ... STATUS = \"ON\"/\"OFF\" expected, but \"MAYBE\" found instead."},
        {"CREATE QUEUE q WITH STATUS = ON, ACTIVATION (STATUS = OFF, PROCEDURE_NAME = dbo.p, MAX_QUEUE_READERS = 1, "
         "EXECUTE AS SELF)",
         ""},
        {"CREATE MESSAGE TYPE m VALIDATION = WELL_FORMED_XML", ""},
        {"CREATE CONTRACT c (m SENT BY ANY)", ""},
        {"CREATE CONTRACT c (m SENT TO ANY)", "CREATE CONTRACT (m SENT \"BY\" expected, but \"TO\" found instead."},
        {"CREATE SERVICE s ON QUEUE q (c)", ""},
        {"CREATE QUEUE q WITH RETENTION ON", "CREATE QUEUE ... WITH ... RETENTION \"=\" expected, but \"ON\" found instead."},
        {"CREATE QUEUE q WITH ACTIVATION (MAX_QUEUE_READERS 1)",
         "CREATE QUEUE ... WITH ... ACTIVATION ( ... MAX_QUEUE_READERS \"=\" expected, but \"1\" found instead."},
        {"CREATE QUEUE q WITH POISON_MESSAGE_HANDLING (STATUS = ON",
         "CREATE QUEUE ... WITH ... ACTIVATION/POISON_MESSAGE_HANDLING ( ... \")\"expected, but \"GO\" found instead."},
        {"CREATE CONTRACT c (m sent by initiator)", ""},
        {"CREATE CONTRACT c (m RECEIVED BY ANY)",
         "CREATE CONTRACT (m \"SENT\" expected, but \"RECEIVED\" found instead."},
        {"CREATE SERVICE s ON QUEUE q (c, d", "CREATE SERVICE ... ( ... \")\" expected, but \"GO\" found instead."},
    };
    for (const Case& c : c_aCases) {
        ParsedScript o = ParseScript(std::string(c.m_sScript) + "\nGO\n");
        // The whole list is compared, so a wrong statement that gave a second message would fail
        // as well as an accepted one that gave any.
        EXPECT_EQ(o.m_oMessages, OneOrNoMessage(c.m_sMessage)) << c.m_sScript;
    }
}

// A kind without a caption of its own is shown as "Unknown", as the service is here. A name
// written without a schema is shown under dbo, and neither statement leaves an operation.
TEST(CreateOtherTest, UnsupportedKindsAreRecordedWithTheirCaption) {
    ParsedScript o = ParseScript("CREATE QUEUE q\nGO\nCREATE SERVICE s ON QUEUE q\nGO\n");
    ASSERT_EQ(o.m_oStructure->GetUnsupportedCount(), 2);
    EXPECT_EQ(Utf8(o.m_oStructure->GetUnsupported(0)->NameAsWideString()), "Create Queue: dbo.q");
    EXPECT_EQ(Utf8(o.m_oStructure->GetUnsupported(1)->NameAsWideString()), "Unknown: dbo.s");
    EXPECT_EQ(o.m_oStructure->GetOperationCount(), 0);
}

// A script in the SQL 2000 style with the later kinds mixed in.
TEST(CreateOtherTest, MixedScript) {
    // The order is deliberate: sp_bindrule names a table created two batches later and a rule
    // created three batches later. The binding must still reach the rule, so it cannot depend on
    // both being known when the call is read.
    ParsedScript o = ParseScript(
        "EXEC sp_bindrule N'[dbo].[r_pos]', N'[dbo].[T].[Qty]'\nGO\n"
        "EXEC sp_addtype N'Phone', N'varchar(20)', N'NULL'\nGO\n"
        "CREATE TABLE dbo.T (Qty int, Ph Phone)\nGO\n"
        "CREATE RULE [dbo].[r_pos] AS @v >= 0\nGO\n"
        "CREATE DEFAULT [dbo].[df_zero] AS 0\nGO\n"
        "EXEC sp_bindefault N'[dbo].[df_zero]', N'[dbo].[T].[Qty]'\nGO\n"
        "DROP PROCEDURE p\nGO\nCREATE PROCEDURE p AS SELECT 1\nGO\n"
        "CREATE TRIGGER tr ON dbo.T AFTER INSERT, UPDATE AS SELECT 1\nGO\n"
        "EXEC sp_addextendedproperty N'MS_Description', N'x', N'SCHEMA', N'dbo', N'TABLE', N'T'\nGO\n"
        "CREATE TYPE dbo.Rows AS TABLE (a int)\nGO\n"
        "CREATE SCHEMA s\nGO\n"
        "CREATE QUEUE q\nGO\n");
    EXPECT_TRUE(o.m_oMessages.empty()) << Joined(o.m_oMessages);
    TDBStructure& s = *o.m_oStructure;
    ASSERT_EQ(s.Rules().size(), 1u);
    ASSERT_EQ(s.Rules()[0]->Bindings().size(), 1u);
    EXPECT_EQ(Utf8(s.Rules()[0]->Bindings()[0]->ColumnNameAsWideString()), "Qty");
    // Types from sp_addtype and from CREATE TYPE share one list in script order, so Phone comes
    // first and Rows second.
    ASSERT_EQ(s.UDDTs().size(), 2u);
    EXPECT_EQ(Utf8(s.UDDTs()[0]->Name()->ObjectNameAsWideString()), "Phone");
    ASSERT_EQ(s.Defaults().size(), 1u);
    ASSERT_EQ(s.Defaults()[0]->TableRefs().size(), 1u);
    EXPECT_EQ(Utf8(s.Defaults()[0]->TableRefs()[0]->ColumnAsWideString()), "Qty");
    ASSERT_EQ(s.Triggers().size(), 1u);
    // One trigger carries a set of events, so INSERT and UPDATE must both be present.
    EXPECT_TRUE(s.Triggers()[0]->TriggerTypes().test(dbttInsert));
    EXPECT_TRUE(s.Triggers()[0]->TriggerTypes().test(dbttUpdate));
    ASSERT_NE(o.Table("T"), nullptr);
    // The property names its target by schema and table level, and it ends up on the table itself.
    EXPECT_EQ(o.Table("T")->PropertyList().size(), 1u);
    EXPECT_EQ(s.Schemas().size(), 1u);
    ASSERT_EQ(s.GetUnsupportedCount(), 1);
    EXPECT_EQ(Utf8(s.GetUnsupported(0)->NameAsWideString()), "Create Queue: dbo.q");

    // This has to run before the loop. After it, the DROP and the CREATE of p stand as a single
    // operation whose status records the drop.
    s.AssociateDropsAndCreates();
    int iProcOps = 0;
    for (const auto& oOp : s.Operations())
        if (oOp->OperationTargetType() == sotProcedure) {
            ++iProcOps;
            EXPECT_EQ(oOp->DroppedStatus(), dstDropped);
        }
    // The count also guards the loop above, which would check nothing if no procedure operation
    // were found.
    EXPECT_EQ(iProcOps, 1);
}

}  // namespace
}  // namespace qv::test
