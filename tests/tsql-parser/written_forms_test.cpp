// Forms that SQL Server's own scripting and widely used scripts write, read as the server
// reads them: parameters with nullability and READONLY, ALTER of modules (the stub a script
// creates and then alters), ALTER of what the model does not hold, IF with a condition of
// the script's own, EXEC of a statement given as text.
#include <gtest/gtest.h>

#include "DBParserReaderSupport.h"
#include "QVKRV_DBObjects.h"
#include "QVKRV_ScriptOperation.h"

namespace qv::test {
namespace {

// The module of that name among procedures, functions, views and triggers, and how many of
// them carry it.
const TQVModuleTexts* FindModule(const TDBStructure& p_oStructure, const char* p_sName, int& p_iCount) {
    const TQVModuleTexts* pFound = nullptr;
    p_iCount = 0;
    auto Look = [&](const auto& p_oList) {
        for (const auto& o : p_oList) {
            if (SameText(o->Name()->ObjectNameAsWideString(), Utf8ToWide(p_sName))) {
                pFound = o.get();
                ++p_iCount;
            }
        }
    };
    Look(p_oStructure.StoredProcs());
    Look(p_oStructure.Functions());
    Look(p_oStructure.Views());
    Look(p_oStructure.Triggers());
    return pFound;
}

// The CREATE operations naming the object.
std::vector<TScriptOperation*> CreatesOf(const TDBStructure& p_oStructure, const char* p_sName) {
    std::vector<TScriptOperation*> oResult;
    for (const auto& o : p_oStructure.Operations())
        if (o->OperationType() == soCreate && o->GetObjectName() != nullptr &&
            SameText(o->GetObjectName()->ObjectNameAsWideString(), Utf8ToWide(p_sName)))
            oResult.push_back(o.get());
    return oResult;
}

TEST(ParameterDeclarations, NullabilityAndReadOnlyAreRead) {
    const struct {
        const char* m_sScript;
        int m_iParams;
        const char* m_sBody;
    } c_aCases[] = {
        // A natively compiled procedure: NOT NULL and NULL parameters, its own options.
        {"CREATE PROCEDURE dbo.p @a int NOT NULL, @b nvarchar(10) NULL = N'x' OUTPUT\n"
         "WITH NATIVE_COMPILATION, SCHEMABINDING, EXECUTE AS OWNER\nAS BEGIN ATOMIC WITH (TRANSACTION ISOLATION "
         "LEVEL = SNAPSHOT, LANGUAGE = N'us_english')\n  SELECT @a AS a\nEND",
         2, "BEGIN ATOMIC WITH (TRANSACTION ISOLATION LEVEL = SNAPSHOT, LANGUAGE = N'us_english') SELECT @a AS a END"},
        // A natively compiled function: its options were reported as ignored, though its
        // text, which holds them, is compared and written.
        {"CREATE FUNCTION dbo.p (@a int NOT NULL) RETURNS int\nWITH NATIVE_COMPILATION, SCHEMABINDING\nAS BEGIN "
         "ATOMIC WITH (TRANSACTION ISOLATION LEVEL = SNAPSHOT, LANGUAGE = N'us_english')\n  RETURN @a\nEND",
         1, "ATOMIC WITH (TRANSACTION ISOLATION LEVEL = SNAPSHOT, LANGUAGE = N'us_english') RETURN @a END"},
        // A table-valued parameter, in parentheses and without.
        {"CREATE PROCEDURE dbo.p (@t dbo.IdList READONLY, @n int = 0) AS SELECT id FROM @t", 2, "SELECT id FROM @t"},
        {"CREATE PROCEDURE dbo.p @t AS dbo.IdList READONLY\nAS\nSET NOCOUNT ON;\nSELECT id FROM @t", 1,
         "SET NOCOUNT ON; SELECT id FROM @t"},
        {"CREATE FUNCTION dbo.p (@t dbo.IdList READONLY, @n int NULL = 1) RETURNS int AS BEGIN RETURN @n END", 2,
         "RETURN @n END"},
    };
    for (const auto& c : c_aCases) {
        ParsedScript o = ParseScript(std::string(c.m_sScript) + "\nGO\n");
        EXPECT_TRUE(o.m_oMessages.empty()) << c.m_sScript << "\n"
                                           << Joined(o.m_oMessages);
        const TQVSQLProcBase* pRoutine = o.Proc("p");
        if (pRoutine == nullptr)
            pRoutine = o.Function("p");
        ASSERT_NE(pRoutine, nullptr) << c.m_sScript;
        EXPECT_EQ(pRoutine->GetParamCount(), c.m_iParams) << c.m_sScript;
        EXPECT_EQ(Utf8(pRoutine->TokenTextAsWideString()), c.m_sBody) << c.m_sScript;
    }
}

// A parameter list that cannot be read is one error; the body after it is not read as
// parameters, reporting it a token at a time.
TEST(ParameterDeclarations, ABrokenListIsOneErrorNotTheBodyLineByLine) {
    ParsedScript o = ParseScript(
        "CREATE PROCEDURE dbo.p @a int SOMETHING ODD\nAS\nBEGIN\n  SET NOCOUNT ON;\n  IF @a = 1 SELECT 1;\n"
        "  EXEC dbo.other @a;\n  SELECT 2, 3, 4;\nEND\nGO\nCREATE TABLE dbo.after_it (a int)\nGO\n");
    ASSERT_EQ(o.m_oMessages.size(), 1u) << Joined(o.m_oMessages);
    EXPECT_EQ(o.m_oMessages[0], "EITHER \",\" OR \")\" EXPECTED IN CREATE PROCEDURE, \"SOMETHING\" FOUND INSTEAD");
    ASSERT_NE(o.Proc("p"), nullptr);
    EXPECT_EQ(o.Proc("p")->GetParamCount(), 1);
    EXPECT_NE(o.Table("after_it"), nullptr);
}

// A module created as a stub (through EXEC, under an existence guard) and then altered is
// one object with the ALTER's definition, written as CREATE, and one CREATE operation whose
// text is that definition; an ALTER without an earlier CREATE defines the module alone.
TEST(AlteredModules, AreOneObjectWithTheAltersDefinition) {
    const struct {
        const char* m_sScript;
        const char* m_sName;
        const char* m_sDefinition;
    } c_aCases[] = {
        {"IF OBJECT_ID('dbo.p') IS NULL EXEC ('CREATE PROCEDURE dbo.p AS RETURN 0;');\nGO\n"
         "ALTER PROCEDURE dbo.p @a int AS\nSELECT @a AS a\nGO\n",
         "p", "CREATE PROCEDURE dbo.p @a int AS\r\nSELECT @a AS a"},
        {"IF OBJECT_ID(N'dbo.p', N'P') IS NULL\nBEGIN\n  EXEC sp_executesql N'CREATE PROCEDURE dbo.p AS SELECT ''stub'''\n"
         "END\nGO\n/* the real one */\nALTER PROC dbo.p AS SELECT 1\nGO\n",
         "p", "/* the real one */\r\nCREATE PROC dbo.p AS SELECT 1"},
        {"IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[p]') AND type in (N'P', "
         "N'PC'))\nBEGIN\nEXEC dbo.sp_executesql @statement = N'CREATE PROCEDURE [dbo].[p] AS'\nEND\nGO\n"
         "ALTER PROCEDURE [dbo].[p] @x int = 1\nAS\nSELECT @x\nGO\n",
         "p", "CREATE PROCEDURE [dbo].[p] @x int = 1\r\nAS\r\nSELECT @x"},
        {"IF OBJECT_ID('dbo.f') IS NULL EXEC ('CREATE FUNCTION dbo.f() RETURNS int AS BEGIN RETURN 0 END');\nGO\n"
         "alter function dbo.f() RETURNS int AS BEGIN RETURN 1 END\nGO\n",
         "f", "CREATE function dbo.f() RETURNS int AS BEGIN RETURN 1 END"},
        {"CREATE VIEW dbo.v AS SELECT 1 AS x\nGO\nALTER VIEW dbo.v AS SELECT 2 AS x\nGO\n", "v",
         "CREATE VIEW dbo.v AS SELECT 2 AS x"},
        {"CREATE TABLE dbo.t (a int)\nGO\n"
         "IF OBJECT_ID('dbo.tr') IS NULL EXEC ('CREATE TRIGGER dbo.tr ON dbo.t AFTER INSERT AS RETURN');\nGO\n"
         "ALTER TRIGGER dbo.tr ON dbo.t AFTER INSERT, UPDATE AS SELECT 1\nGO\n",
         "tr", "CREATE TRIGGER dbo.tr ON dbo.t AFTER INSERT, UPDATE AS SELECT 1"},
        {"ALTER PROCEDURE dbo.p AS SELECT 1\nGO\n", "p", "CREATE PROCEDURE dbo.p AS SELECT 1"},
        {"IF OBJECT_ID('dbo.p') IS NULL EXEC ('CREATE PROCEDURE dbo.p AS RETURN 0;');\nGO\n"
         "CREATE OR ALTER PROCEDURE dbo.p AS SELECT 2\nGO\n",
         "p", "CREATE OR ALTER PROCEDURE dbo.p AS SELECT 2"},
    };
    for (const auto& c : c_aCases) {
        ParsedScript o = ParseScript(c.m_sScript);
        EXPECT_TRUE(o.m_oMessages.empty()) << c.m_sScript << "\n"
                                           << Joined(o.m_oMessages);
        int iCount = 0;
        const TQVModuleTexts* pModule = FindModule(*o.m_oStructure, c.m_sName, iCount);
        ASSERT_NE(pModule, nullptr) << c.m_sScript;
        EXPECT_EQ(iCount, 1) << c.m_sScript;
        EXPECT_EQ(Utf8(pModule->VerbatimTextAsWideString()), c.m_sDefinition) << c.m_sScript;
        const std::vector<TScriptOperation*> oCreates = CreatesOf(*o.m_oStructure, c.m_sName);
        ASSERT_EQ(oCreates.size(), 1u) << c.m_sScript;
        EXPECT_EQ(dynamic_cast<const TQVModuleTexts*>(oCreates[0]->GetScriptedObjectRef()), pModule) << c.m_sScript;
        ASSERT_NE(oCreates[0]->GetSQLText(), nullptr);
        EXPECT_EQ(Utf8(oCreates[0]->GetSQLText()->GetTextWide()), c.m_sDefinition) << c.m_sScript;
    }
}

// Statements whose effect the model does not hold are kept as unsupported statements and
// named in a warning; role membership is recorded as sp_addrolemember records it.
TEST(AlterNotHeld, IsKeptAndNamedNeverAnError) {
    const struct {
        const char* m_sStatement;
        const char* m_sWarning;
        const char* m_sUnsupported;
    } c_aCases[] = {
        {"ALTER DATABASE [Sales] SET RECOVERY SIMPLE WITH NO_WAIT", "ALTER DATABASE \"Sales\" IS NOT COMPARED - SKIPPED",
         "Alter DATABASE: Sales"},
        {"ALTER DATABASE $(DatabaseName) SET READ_COMMITTED_SNAPSHOT ON",
         "ALTER DATABASE \"$(DatabaseName)\" IS NOT COMPARED - SKIPPED", "Alter DATABASE: $(DatabaseName)"},
        {"ALTER XML SCHEMA COLLECTION [Person].[Info] ADD N'<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"/>'",
         "ALTER XML SCHEMA COLLECTION \"Person.Info\" IS NOT COMPARED - SKIPPED",
         "Alter XML SCHEMA COLLECTION: Person.Info"},
        {"ALTER SCHEMA Sales TRANSFER dbo.t", "ALTER SCHEMA \"Sales\" IS NOT COMPARED - SKIPPED", "Alter SCHEMA: Sales"},
        {"ALTER AUTHORIZATION ON SCHEMA::Sales TO dbo", "ALTER AUTHORIZATION IS NOT COMPARED - SKIPPED",
         "Alter AUTHORIZATION: "},
        {"ALTER ROLE [r] WITH NAME = [r2]", "ALTER ROLE \"r\" WITH IS NOT COMPARED - SKIPPED", "Alter Role: r"},
        {"CREATE DATABASE [Sales]", "CREATE DATABASE \"Sales\" IS NOT COMPARED - SKIPPED", "Database: Sales"},
        {"CREATE STATISTICS st_a ON dbo.t (a)", "CREATE STATISTICS \"st_a ON dbo.t\" IS NOT COMPARED - SKIPPED",
         "Statistics: st_a ON dbo.t"},
    };
    for (const auto& c : c_aCases) {
        ParsedScript o = ParseScript(std::string("CREATE ROLE [r]\nGO\n") + c.m_sStatement + "\nGO\n");
        ASSERT_EQ(o.m_oLines.size(), 1u) << c.m_sStatement << "\n"
                                         << Joined(o.m_oLines);
        EXPECT_EQ(o.m_oLines[0].rfind("Parse Warning: ", 0), 0u) << o.m_oLines[0];
        EXPECT_EQ(o.m_oMessages[0], c.m_sWarning) << c.m_sStatement;
        ASSERT_EQ(o.m_oStructure->GetUnsupportedCount(), 1) << c.m_sStatement;
        EXPECT_EQ(Utf8(o.m_oStructure->GetUnsupported(0)->NameAsWideString()), c.m_sUnsupported) << c.m_sStatement;
    }

    ParsedScript o = ParseScript(
        "CREATE ROLE [r]\nGO\nALTER ROLE [r] ADD MEMBER [amy]\nALTER ROLE r ADD MEMBER bob\n"
        "ALTER ROLE r DROP MEMBER [amy]\nGO\nALTER ROLE [missing] ADD MEMBER [x]\nGO\n");
    ASSERT_EQ(o.m_oMessages.size(), 1u) << Joined(o.m_oMessages);
    EXPECT_EQ(o.m_oMessages[0], "ALTER ROLE \"missing\" ADD MEMBER \"x\" REFERS TO MISSING ROLE");
    const TQVSQLObjectName oRole(u"r");
    const TQVSQLRole* pRole = o.m_oStructure->GetRoleByName(&oRole);
    ASSERT_NE(pRole, nullptr);
    ASSERT_EQ(pRole->MemberCount(), 1);
    EXPECT_EQ(Utf8(pRole->GetMember(0)), "bob");
}

// ALTER XML SCHEMA COLLECTION ... ADD of a collection the script created adds its schema
// documents to the collection, as the server does: a change script made from the script then
// creates the collection with them. Of a collection the script does not hold it is kept as
// before, named.
TEST(AlterXmlSchemaCollection, AddJoinsTheCollectionTheScriptCreated) {
    const std::string sA = "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:a\"/>";
    const std::string sB = "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:b\"/>";
    const struct {
        std::string m_sAlter;
        std::string m_sXml;  // the collection's text after it
        int m_iUnsupported;
    } c_aCases[] = {
        {"ALTER XML SCHEMA COLLECTION [dbo].[X] ADD N'" + sB + "'", sA + "\r\n" + sB, 0},
        {"ALTER XML SCHEMA COLLECTION dbo.X ADD N'  " + sB + "';", sA + "\r\n" + sB, 0},
        {"ALTER XML SCHEMA COLLECTION dbo.Other ADD N'" + sB + "'", sA, 1},
    };
    for (const auto& c : c_aCases) {
        ParsedScript o = ParseScript("CREATE XML SCHEMA COLLECTION dbo.X AS N'" + sA + "'\nGO\n" + c.m_sAlter + "\nGO\n");
        ASSERT_EQ(o.m_oStructure->XmlSchemaCollections().size(), 1u) << c.m_sAlter;
        EXPECT_EQ(Utf8(o.m_oStructure->XmlSchemaCollections()[0]->XmlText()), c.m_sXml) << c.m_sAlter;
        EXPECT_EQ(o.m_oStructure->GetUnsupportedCount(), c.m_iUnsupported) << c.m_sAlter;
        EXPECT_EQ(o.m_oLines.size(), static_cast<std::size_t>(c.m_iUnsupported)) << Joined(o.m_oLines);
    }
}

// Valid statements that hold nothing the model keeps, or hold a CREATE in their text, read
// without a message; a CREATE under such a condition is read.
TEST(ConditionsAndDynamicStatements, ReadWithoutAMessage) {
    const struct {
        const char* m_sScript;
        const char* m_sTable;  // read, or empty
    } c_aCases[] = {
        {"IF @@ERROR <> 0 SET NOEXEC ON\nGO\n", ""},
        {"IF db_name() <> N'pubs' RAISERROR('wrong database', 16, 1)\nGO\n", ""},
        {"IF '$(Path)' IS NULL OR '$(Path)' = ''\nBEGIN\n  PRINT 'x'\nEND\nGO\n", ""},
        {"IF CAST(SERVERPROPERTY('ProductMajorVersion') AS int) >= 13\n  CREATE TABLE dbo.t (a int)\nGO\n", "t"},
        {"DECLARE @s nvarchar(max) = N'SELECT 1'\nEXEC (@s)\nGO\nEXEC (@s + N' ; ')\nGO\n", ""},
        {"EXEC ('SELECT 1')\nGO\n", ""},
        {"EXEC (N'CREATE TABLE dbo.t (a int, b varchar(5) DEFAULT ''x'')')\nGO\n", "t"},
        {"IF OBJECT_ID('dbo.t') IS NULL PRINT 'missing'\nGO\n", ""},
    };
    for (const auto& c : c_aCases) {
        ParsedScript o = ParseScript(c.m_sScript);
        EXPECT_TRUE(o.m_oMessages.empty()) << c.m_sScript << "\n"
                                           << Joined(o.m_oMessages);
        if (*c.m_sTable != '\0')
            EXPECT_NE(o.Table(c.m_sTable), nullptr) << c.m_sScript;
        else
            EXPECT_TRUE(o.m_oStructure->Tables().empty()) << c.m_sScript;
    }
}

}  // namespace
// A statement that holds no schema (rows inserted, an UPDATE, a transaction) made the reader
// pass over the rest of its batch, so a table created after it in the same batch was lost
// without a word; after a table it was called an error. CREATE, ALTER and DROP after such a
// statement are read; GRANT, DENY and REVOKE, whose permissions are named CREATE or ALTER,
// still end at GO, each named as not compared.
TEST(DataStatements, TablesAfterThemInTheirBatchAreRead) {
    const struct {
        const char* m_sScript;
        std::vector<std::string> m_aTables;
        std::vector<std::string> m_aMessages = {};
    } c_aCases[] = {
        {"CREATE TABLE [dbo].[A] (a int NULL)\nInsert Into A Values (1)\nCREATE TABLE [dbo].[B] (b int NULL)\nGO\n",
         {"A", "B"}},
        {"INSERT INTO dbo.X VALUES (1)\nCREATE TABLE [dbo].[B] (b int NULL)\nGO\n", {"B"}},
        {"UPDATE dbo.X SET a = 1 WHERE a = 2\nCREATE TABLE [dbo].[D] (d int NULL)\nGO\n", {"D"}},
        {"BEGIN TRANSACTION\nCREATE TABLE [dbo].[C] (c int NULL)\nCOMMIT\nGO\n", {"C"}},
        {"GRANT ALTER ON SCHEMA::dbo TO u\nGO\nGRANT CREATE TABLE TO u\nGO\n", {}, {"GRANT \"ALTER ON SCHEMA::dbo TO u\" IS NOT COMPARED - SKIPPED", "GRANT \"CREATE TABLE TO u\" IS NOT COMPARED - SKIPPED"}},
    };
    for (const auto& c : c_aCases) {
        ParsedScript o = ParseScript(c.m_sScript);
        EXPECT_EQ(o.m_oMessages, c.m_aMessages) << c.m_sScript << "\n"
                                                << Joined(o.m_oMessages);
        EXPECT_EQ(o.m_oStructure->GetTableCount(), static_cast<int>(c.m_aTables.size())) << c.m_sScript;
        for (const std::string& sTable : c.m_aTables) EXPECT_NE(o.Table(sTable.c_str()), nullptr) << sTable << " in\n"
                                                                                                  << c.m_sScript;
    }
}

// A property of a file group (the sample AdventureWorks script has one) was two parse errors
// for valid T-SQL: the model holds no file groups, so it is named in a warning and left.
TEST(ExtendedPropertyOfAFileGroup, IsNamedNotAnError) {
    ParsedScript o = ParseScript(
        "EXEC sys.sp_addextendedproperty @name=N'MS_Description', @value=N'Primary.', "
        "@level0type=N'FILEGROUP', @level0name=N'PRIMARY'\nGO\n");
    EXPECT_EQ(o.m_oMessages,
              (std::vector<std::string>{"EXTENDED PROPERTY N'MS_Description' OF FILEGROUP N'PRIMARY' IS NOT COMPARED - SKIPPED"}));
    for (const std::string& sLine : o.m_oLines) EXPECT_EQ(sLine.rfind("Parse Error", 0), std::string::npos) << sLine;
}

}  // namespace qv::test
