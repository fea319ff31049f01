// Data types with sizes and synonyms, CREATE FUNCTION of the three kinds, and CREATE and
// ALTER PROCEDURE with their parameters and options.
#include <gtest/gtest.h>

#include "DBParserReaderSupport.h"

namespace qv::test {
namespace {

// Checks how the parser reads data types, functions and procedures, both well formed and
// malformed. The type tests put a ScriptReader on a bare fragment, call ParseDataType and look at
// the filled field, the messages and sometimes the next token. The function and procedure tests
// mostly run a whole script through ParseScript and look the object up by name. TypeCase is one
// row of the parameterised type test: the text to read, the values expected afterwards and a
// phrase printed on failure. Rows are filled by position, so changing the order of the fields
// means changing the rows as well.
struct TypeCase {
    const char* m_sText;
    TQVSQLVarType m_kType;
    // Plain system names come back in a fixed spelling (varchar gives VarChar), synonyms in their
    // own form (dec gives DEC), and user types as written but without their quotes or brackets.
    const char* m_sTypeText;  // FieldTypeWideString
    const char* m_sOwner;
    // Holds -1 for MAX and 0 where the type has no size of its own. For time it holds the
    // fractional digits, so 0 is a real value there: time(0) gives 0 while bare time gives 7.
    int m_iSize;
    bool m_bMax;
    // Decimal and numeric put their first number here and leave the size at 0. Bare float reports
    // 53 here and 8 as its size, but float(24) puts 24 in the size and leaves this at 0.
    int m_iPrecision;
    int m_iScale;
    const char* m_sWhy;
};

// Has no members of its own: TEST_P needs a fixture that carries the row type, and the
// instantiation below names the same class to supply the rows.
class DataTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(DataTypeTest, ReadsTypeAndSizeAndLeavesWhatFollows) {
    const TypeCase& c = GetParam();
    // The added text gives the parser something to stop at. It has to look past the type name for
    // a size or a second word, and must not consume the comma while doing so.
    ScriptReader oReader(std::string(c.m_sText) + ", next");
    TQVSQLField oType;
    // The first argument says whether the column is computed; with false the type is really read
    // from the tokens.
    oReader.Parser().ParseDataType(false, &oType);
    EXPECT_EQ(oType.FieldType(), c.m_kType) << c.m_sWhy;
    EXPECT_EQ(Utf8(oType.FieldTypeWideString()), c.m_sTypeText) << c.m_sWhy;
    EXPECT_EQ(Utf8(oType.FieldTypeOwnerWideString()), c.m_sOwner) << c.m_sWhy;
    EXPECT_EQ(oType.Size(), c.m_iSize) << c.m_sWhy;
    EXPECT_EQ(oType.MaxSize(), c.m_bMax) << c.m_sWhy;
    EXPECT_EQ(oType.Precision(), c.m_iPrecision) << c.m_sWhy;
    EXPECT_EQ(oType.Scale(), c.m_iScale) << c.m_sWhy;
    EXPECT_TRUE(oReader.Messages().empty()) << c.m_sWhy;
    // This matters most for rows such as national or binary, where the parser must check whether
    // the next word continues the name and then leave it unread.
    EXPECT_EQ(oReader.NextToken(), ",") << c.m_sWhy << ": the type must stop before the comma";
}

// An owner decides the kind before the name does: dbo.int is a user type called int, while [int]
// alone is still the system integer, since brackets do not change the meaning. Doubled delimiters
// are halved in both parts, so the owner \"Sales \"\"Dept\"\"\" is stored as Sales \"Dept\". For
// [decimal](19, 4) the precision is 19, the scale 4 and the size stays 0.
INSTANTIATE_TEST_SUITE_P(
    Types, DataTypeTest,
    ::testing::Values(
        TypeCase{"varchar", dbftVarchar, "VarChar", "", 1, false, 0, 0, "no length means 1"},
        TypeCase{"varchar(max)", dbftVarchar, "VarChar", "", -1, true, 0, 0, "MAX"},
        TypeCase{"VARCHAR ( -1 )", dbftVarchar, "VarChar", "", -1, true, 0, 0, "-1 is MAX"},
        TypeCase{"nvarchar(4000)", dbftUnicodeVarChar, "NVarChar", "", 4000, false, 0, 0, "length"},
        TypeCase{"[nvarchar](50)", dbftUnicodeVarChar, "NVarChar", "", 50, false, 0, 0, "bracketed"},
        TypeCase{"\"int\"", dbftInteger, "Integer", "", 0, false, 0, 0, "double-quoted keyword"},
        TypeCase{"float", dbftFloat, "Float", "", 8, false, 53, 0, "float defaults"},
        TypeCase{"float(24)", dbftFloat, "Float", "", 24, false, 0, 0, "float size"},
        TypeCase{"time", dbftTime, "Time", "", 7, false, 0, 0, "time default"},
        TypeCase{"time(0)", dbftTime, "Time", "", 0, false, 0, 0, "time(0) is not time"},
        TypeCase{"time(3)", dbftTime, "Time", "", 3, false, 0, 0, "time precision"},
        TypeCase{"datetime2(7)", dbftDateTime2, "DateTime2", "", 7, false, 0, 0,
                 "datetime2 reads its precision"},
        TypeCase{"datetime2", dbftDateTime2, "DateTime2", "", 7, false, 0, 0, "datetime2 alone"},
        TypeCase{"datetimeoffset(7)", dbftUnknownOrUDDT, "datetimeoffset", "", 7, false, 0, 0,
                 "datetimeoffset reads its precision"},
        TypeCase{"decimal", dbftDecimal, "Decimal", "", 0, false, 18, 0, "decimal defaults"},
        TypeCase{"numeric(10)", dbftNumeric, "Numeric", "", 0, false, 10, 0, "precision only"},
        TypeCase{"[decimal](19, 4)", dbftDecimal, "Decimal", "", 0, false, 19, 4, "precision, scale"},
        TypeCase{"dec(4,2)", dbftDecimal, "DEC", "", 0, false, 4, 2, "DEC synonym"},
        TypeCase{"character varying(20)", dbftVarchar, "CHARACTER VARYING", "", 20, false, 0, 0,
                 "CHARACTER VARYING"},
        TypeCase{"national character varying(5)", dbftUnicodeVarChar, "NATIONAL character VARYING", "", 5,
                 false, 0, 0, "second word keeps its written case"},
        TypeCase{"national char(3)", dbftUnicodeChar, "NATIONAL CHAR", "", 3, false, 0, 0, "NATIONAL CHAR"},
        TypeCase{"national text", dbftUnicodeText, "NATIONAL TEXT", "", 0, false, 0, 0, "NATIONAL TEXT"},
        TypeCase{"char", dbftChar, "CHAR", "", 1, false, 0, 0, "CHAR synonym text"},
        TypeCase{"double precision", dbftFloat, "DOUBLE PRECISION", "", 8, false, 53, 0, "DOUBLE PRECISION"},
        TypeCase{"binary varying(10)", dbftVarBinary, "BINARY VARYING", "", 10, false, 0, 0, "BINARY VARYING"},
        TypeCase{"binary", dbftBinary, "Binary", "", 1, false, 0, 0, "BINARY alone"},
        TypeCase{"cursor varying", dbftCursorVarying, "Cursor Varying", "", 0, false, 0, 0, "CURSOR VARYING"},
        TypeCase{"dbo.int", dbftUnknownOrUDDT, "int", "dbo", 0, false, 0, 0, "owner makes a user type"},
        TypeCase{"[int]", dbftInteger, "Integer", "", 0, false, 0, 0, "bracketed system type"},
        TypeCase{"sysname", dbftUnknownOrUDDT, "sysname", "", 0, false, 0, 0, "unknown type by name"},
        TypeCase{"rowversion", dbftTimeStamp, "ROWVERSION", "", 0, false, 0, 0, "ROWVERSION synonym"},
        TypeCase{"national", dbftUnknownOrUDDT, "national", "", 0, false, 0, 0,
                 "a synonym's first word alone is a name"},
        TypeCase{"[dbo].[My]]Type]", dbftUnknownOrUDDT, "My]Type", "dbo", 0, false, 0, 0,
                 "a doubled bracket inside the name is one"},
        TypeCase{"\"Sales \"\"Dept\"\"\".\"Money\"", dbftUnknownOrUDDT, "Money", "Sales \"Dept\"", 0, false, 0, 0,
                 "double-quoted owner with doubled quotes"},
        TypeCase{"[an owner name of more than thirty-two units].[a type name of more than thirty-two units]",
                 dbftUnknownOrUDDT, "a type name of more than thirty-two units",
                 "an owner name of more than thirty-two units", 0, false, 0, 0,
                 "long owner and name survive the read of the part after them"},
        TypeCase{"[x].[int]", dbftUnknownOrUDDT, "int", "x", 0, false, 0, 0,
                 "a short owner survives the read of the name after it"}));

TEST(DataType, XmlContentAndSchemaCollection) {
    struct {
        const char* m_sText;
        // CONTENT or DOCUMENT in front of the name selects the kind. A lone name is taken as the
        // schema collection and leaves the kind at xtNone.
        TQVSQLXmlFieldType m_kXml;
        // The collection is kept as written, brackets and owner included, unlike the names of user
        // types, which lose their brackets.
        const char* m_sCollection;
    } c_aCases[] = {
        {"xml(CONTENT [dbo].[S])", xtContent, "[dbo].[S]"},
        {"xml(DOCUMENT S2)", xtDocument, "S2"},
        {"xml(S)", xtNone, "S"},
        {"xml", xtNone, ""},
    };
    for (const auto& c : c_aCases) {
        ScriptReader oReader(c.m_sText);
        TQVSQLField oType;
        oReader.Parser().ParseDataType(false, &oType);
        EXPECT_EQ(oType.FieldType(), dbftXml) << c.m_sText;
        EXPECT_EQ(oType.XmlType(), c.m_kXml) << c.m_sText;
        EXPECT_EQ(Utf8(oType.XmlSchemaCollection()), c.m_sCollection) << c.m_sText;
        EXPECT_TRUE(oReader.Messages().empty()) << c.m_sText;
    }
}

TEST(DataType, ComputedColumnReadsNothing) {
    ScriptReader oReader("int");
    TQVSQLField oType;
    // With true no token is read: the field gets a placeholder text and the unknown type, and int
    // is still the next token afterwards.
    oReader.Parser().ParseDataType(true, &oType);
    EXPECT_EQ(Utf8(oType.FieldTypeWideString()), "<Computed>");
    EXPECT_EQ(oType.FieldType(), dbftUnknownOrUDDT);
    EXPECT_EQ(oReader.NextToken(), "int");
}

TEST(DataType, MalformedSizesAreLogged) {
    struct {
        const char* m_sText;
        // The type name in the message follows the path taken: varchar and decimal appear as
        // written, but char is reported as CHAR and dec as DECIMAL. An unclosed xml(S x gets the
        // same closing message as an unclosed numeric.
        const char* m_sMessage;
    } c_aCases[] = {
        {"varchar(abc)", "FIELD TYPE (varchar) REQUIRES SIZE, BUT \"abc\" NOT INTEGER!"},
        {"varchar(10 ,", "VARIABLE SIZE FIELD REQUIRES CLOSING \")\", \",\" FOUND INSTEAD"},
        {"char(x)", "FIELD TYPE (CHAR) REQUIRES SIZE, BUT \"x\" NOT INTEGER!"},
        {"decimal(x)", "FIELD TYPE (decimal) REQUIRES PRECISION AND SCALE, BUT (\"x\" NOT INTEGER!"},
        {"decimal(10 x)", "FIELD TYPE (decimal) REQUIRES PRECISION AND SCALE, BUT (<n>\",\" NOT FOUND!"},
        {"dec(10,y)", "FIELD TYPE (DECIMAL) REQUIRES PRECISION AND SCALE, BUT (<n>,\"y\" NOT INTEGER!"},
        {"numeric(10,2 x", "PRECISION AND SCALE SHOULD BE FOLLOWED BY \")\"."},
        {"xml(S x", "PRECISION AND SCALE SHOULD BE FOLLOWED BY \")\"."},
    };
    for (const auto& c : c_aCases) {
        ScriptReader oReader(c.m_sText);
        TQVSQLField oType;
        oReader.Parser().ParseDataType(false, &oType);
        // Exactly one message is allowed. After a bad size, as in varchar(abc), the parser must
        // still find the closing parenthesis and not log a second complaint about it.
        ASSERT_EQ(oReader.Messages().size(), 1u) << c.m_sText;
        EXPECT_EQ(oReader.Messages()[0], c.m_sMessage) << c.m_sText;
    }
}

TEST(DataType, EndOfInputInsideSizeEnds) {
    // The input ends right after the parenthesis, so the parser sees empty tokens. It must log and
    // return instead of looking further for a closing parenthesis.
    ScriptReader oReader("varchar(");
    TQVSQLField oType;
    oReader.Parser().ParseDataType(false, &oType);
    // Both checks fail here, in this order: no size, then no closing parenthesis. The empty quotes
    // show the empty token at the end of input.
    std::vector<std::string> oExpected = {
        "FIELD TYPE (varchar) REQUIRES SIZE, BUT \"\" NOT INTEGER!",
        "VARIABLE SIZE FIELD REQUIRES CLOSING \")\", \"\" FOUND INSTEAD"};
    EXPECT_EQ(oReader.Messages(), oExpected);
}

// ---- functions

TEST(CreateFunction, ScalarFunctionWithEmptyParameterList) {
    ParsedScript oScript = ParseScript("CREATE FUNCTION dbo.f() RETURNS int AS BEGIN RETURN 1 END\nGO\n");
    // The lookup takes the bare name, although the script wrote dbo.f; the owner is checked
    // separately below.
    TQVSQLFunction* pFunction = oScript.Function("f");
    ASSERT_NE(pFunction, nullptr);
    EXPECT_EQ(pFunction->GetParamCount(), 0);
    ASSERT_NE(pFunction->ReturnType(), nullptr);
    EXPECT_EQ(pFunction->ReturnType()->FieldType(), dbftInteger);
    // The stored body starts after BEGIN but keeps the closing END, so code that writes the
    // function out again has to supply BEGIN itself.
    EXPECT_EQ(Utf8(pFunction->TokenTextAsWideString()), "RETURN 1 END");
    EXPECT_EQ(Utf8(pFunction->Name()->OwnerNameAsWideString()), "dbo");
    EXPECT_TRUE(oScript.m_oMessages.empty());
    ASSERT_EQ(oScript.m_oStructure->GetOperationCount(), 1);
    EXPECT_EQ(oScript.m_oStructure->GetOperation(0)->ScriptedObjectRef(), pFunction);
}

TEST(CreateFunction, InlineTableFunction) {
    ParsedScript oScript = ParseScript(
        "CREATE FUNCTION f (@a int)\nRETURNS TABLE\nAS\nRETURN (SELECT 1 AS x\n   WHERE @a > 0)\nGO\n");
    TQVSQLFunction* pFunction = oScript.Function("f");
    ASSERT_NE(pFunction, nullptr);
    ASSERT_EQ(pFunction->GetParamCount(), 1);
    EXPECT_EQ(Utf8(pFunction->GetParam(0)->NameAsWideString()), "@a");
    ASSERT_NE(pFunction->ReturnType(), nullptr);
    // RETURNS TABLE without a variable gives the inline kind, where the body is one query and not
    // a BEGIN block.
    EXPECT_EQ(pFunction->ReturnType()->FieldType(), dbftInlineTable);
    EXPECT_EQ(Utf8(pFunction->ReturnType()->FieldTypeWideString()), "TABLE");
    // The word RETURN is not part of the stored body, but the parentheses around the query are,
    // and its line break becomes one space.
    EXPECT_EQ(Utf8(pFunction->TokenTextAsWideString()), "(SELECT 1 AS x WHERE @a > 0)");
    EXPECT_TRUE(oScript.m_oMessages.empty());
}

TEST(CreateFunction, TableVariableResultWithOptions) {
    // The options mix single words with phrases. RETURNS NULL ON NULL INPUT has to be read as one
    // option, and the AS in EXECUTE AS must not be taken for the AS that opens the body.
    ParsedScript oScript = ParseScript(
        "CREATE FUNCTION dbo.tf(@a int, @b varchar(10) = 'x''y')\n"
        "RETURNS @t TABLE (id int NOT NULL PRIMARY KEY, name varchar(5))\n"
        "WITH SCHEMABINDING, ENCRYPTION, RETURNS NULL ON NULL INPUT, EXECUTE AS CALLER\n"
        "AS\nBEGIN\n  INSERT @t SELECT @a, @b -- a comment\n  RETURN\nEND\nGO\n");
    TQVSQLFunction* pFunction = oScript.Function("tf");
    ASSERT_NE(pFunction, nullptr);
    ASSERT_EQ(pFunction->GetParamCount(), 2);
    // Index counts from 1 while GetParam counts from 0.
    EXPECT_EQ(pFunction->GetParam(0)->Index(), 1);
    EXPECT_EQ(pFunction->GetParam(1)->Index(), 2);
    EXPECT_EQ(pFunction->GetParam(1)->FieldType(), dbftVarchar);
    EXPECT_EQ(pFunction->GetParam(1)->Size(), 10);
    // The script wrote 'x''y'. The doubled quote is already a single one in the value, while the
    // outer quotes still show in this text.
    EXPECT_EQ(VariantText(pFunction->GetParam(1)->DefaultValue()), "'x'y'");
    // A parameter without a default holds null, which keeps it apart from one whose default is an
    // empty string.
    EXPECT_EQ(VariantText(pFunction->GetParam(0)->DefaultValue()), "<null>");
    // A result declared through a table variable is a table type with its own columns. The cast
    // gives null for another kind of result, so it is asserted before use.
    auto* pResult = dynamic_cast<TQVSQLTableType*>(pFunction->ReturnType());
    ASSERT_NE(pResult, nullptr);
    EXPECT_EQ(pResult->FieldType(), dbftTable);
    // The simple name of the result variable comes without its @ sign.
    EXPECT_EQ(Utf8(pResult->Table()->Name()->SimpleNameAsWideString()), "t");
    ASSERT_EQ(pResult->Table()->GetFieldCount(), 2);
    // Only PRIMARY KEY counts as a constraint; the NOT NULL on the same column does not.
    EXPECT_EQ(pResult->Table()->GetConstraintCount(), 1);
    EXPECT_TRUE(pFunction->SchemaBinding());
    EXPECT_TRUE(pFunction->Encrypted());
    EXPECT_TRUE(pFunction->ReturnsNullOnNullInput());
    EXPECT_TRUE(pFunction->ExecuteAsCaller());
    EXPECT_EQ(Utf8(pFunction->TokenTextAsWideString()), "INSERT @t SELECT @a, @b RETURN END");
    EXPECT_TRUE(oScript.m_oMessages.empty());
}

TEST(CreateFunction, MalformedFunctionsAreLoggedAndStillAdded) {
    struct {
        const char* m_sText;
        // The first message logged for the script. For EXECUTE AS OWNER it names dbo.f although
        // the script says only f, so the default owner is filled in by then.
        const char* m_sMessage;
    } c_aCases[] = {
        {"CREATE FUNCTION f RETURNS int AS BEGIN RETURN 1 END",
         "CREATE FUNCTION ... \"(\" EXPECTED BUT \"RETURNS\" ENCOUNTERED INSTEAD"},
        {"CREATE FUNCTION f(@a int; RETURNS int AS BEGIN RETURN 1 END",
         "EITHER \",\" OR \")\" EXPECTED IN CREATE FUNCTION, \";\" FOUND INSTEAD"},
        {"CREATE FUNCTION f() AS BEGIN RETURN 1 END",
         "CREATE FUNCTION ... \"RETURNS\" EXPECTED BUT \"AS\" ENCOUNTERED INSTEAD"},
        {"CREATE FUNCTION f() RETURNS @t (a int) AS BEGIN RETURN END",
         "CREATE FUNCTION ... RETURNS @... \"TABLE\" EXPECTED BUT \"(\" FOUND INSTEAD."},
        {"CREATE FUNCTION f() RETURNS @t TABLE AS BEGIN RETURN END",
         "CREATE FUNCTION ... RETURNS @... TABLE \"(\" EXPECTED BUT \"AS\" FOUND INSTEAD."},
        // A principal other than CALLER is the server's own form, read with a warning.
        {"CREATE FUNCTION f() RETURNS int WITH EXECUTE AS OWNER AS BEGIN RETURN 1 END",
         "EXECUTE AS OWNER OF FUNCTION \"dbo.f\" IS NOT COMPARED - SKIPPED"},
        {"CREATE FUNCTION f() RETURNS int WITH EXECUTE OWNER AS BEGIN RETURN 1 END",
         "UNRECOGNISED: CREATE FUNCTION WITH ... EXECUTE \"AS\" EXPECTED, \"OWNER\" FOUND INSTEAD."},
        {"CREATE FUNCTION f() RETURNS int WITH NATIVE AS BEGIN RETURN 1 END",
         "UNRECOGNISED: CREATE FUNCTION WITH ... OPTION \"NATIVE\" - IGNORED."},
        {"CREATE FUNCTION f() RETURNS int WITH RETURNS NULL ON EMPTY INPUT AS BEGIN RETURN 1 END",
         "UNRECOGNISED: CREATE FUNCTION WITH ... RETURNS NULL ON \"NULL\" EXPECTED, \"EMPTY\" ENCOUNTERED."},
        {"CREATE FUNCTION f() RETURNS TABLE AS SELECT 1 AS x",
         "CREATE FUNCTION ... RETURN TABLE [AS] \"RETURN\" EXPECTED, \"SELECT\" ENCOUNTERED INSTEAD."},
        {"CREATE FUNCTION f() RETURNS int AS RETURN 1",
         "CREATE FUNCTION ... \"BEGIN\" EXPECTED, \"RETURN\" ENCOUNTERED INSTEAD."},
    };
    for (const auto& c : c_aCases) {
        ParsedScript oScript = ParseScript(std::string(c.m_sText) + "\nGO\n");
        ASSERT_FALSE(oScript.m_oMessages.empty()) << c.m_sText;
        EXPECT_EQ(oScript.m_oMessages[0], c.m_sMessage) << c.m_sText;
        // Even a missing parameter list or return type does not drop the function: the parser
        // reports the fault and still adds what it has.
        EXPECT_NE(oScript.Function("f"), nullptr) << c.m_sText;
    }
}

// ---- procedures

TEST(CreateProcedure, UnparenthesisedParametersWithOptions) {
    // Without parentheses nothing closes the parameter list, so WITH has to end it. FOR
    // REPLICATION then follows the options with no comma before it.
    ParsedScript oScript = ParseScript(
        "CREATE PROCEDURE p @a int, @b int OUTPUT\nWITH RECOMPILE FOR REPLICATION\nAS\nSELECT 1\nGO\n");
    TQVSQLStoredProc* pProc = oScript.Proc("p");
    ASSERT_NE(pProc, nullptr);
    ASSERT_EQ(pProc->GetParamCount(), 2);
    EXPECT_EQ(Utf8(pProc->GetParam(0)->NameAsWideString()), "@a");
    // A parameter with neither OUT nor OUTPUT is an input.
    EXPECT_EQ(pProc->GetParam(0)->ParamAccessType(), dbpatInput);
    EXPECT_EQ(pProc->GetParam(1)->ParamAccessType(), dbpatOutput);
    EXPECT_EQ(pProc->GetParam(1)->Index(), 2);
    EXPECT_TRUE(pProc->Recompile());
    EXPECT_TRUE(pProc->ForReplication());
    EXPECT_EQ(Utf8(pProc->TokenTextAsWideString()), "SELECT 1");
    EXPECT_TRUE(oScript.m_oMessages.empty());
}

TEST(CreateProcedure, ParenthesisedParametersWithDefaultsAndExecuteAs) {
    // The parameters cover the less common spellings: OUT in place of OUTPUT and placed after the
    // default, and AS between the name and the type of @c. That AS must not be mistaken for the
    // start of the body.
    ParsedScript oScript = ParseScript(
        "CREATE PROC [dbo].[p] (@a int = 5, @b nvarchar(10) = N'x y' OUT, @c AS decimal(5,2) = -1.5)\n"
        "WITH ENCRYPTION, EXECUTE AS 'bob'\nAS\n  SELECT @a\n\n  /* done */ RETURN\nGO\n");
    TQVSQLStoredProc* pProc = oScript.Proc("p");
    ASSERT_NE(pProc, nullptr);
    ASSERT_EQ(pProc->GetParamCount(), 3);
    EXPECT_EQ(VariantText(pProc->GetParam(0)->DefaultValue()), "5");
    // The N prefix stays with the value, so a Unicode default can be told from a plain one.
    EXPECT_EQ(VariantText(pProc->GetParam(1)->DefaultValue()), "N'x y'");
    EXPECT_EQ(pProc->GetParam(1)->ParamAccessType(), dbpatOutput);
    EXPECT_EQ(pProc->GetParam(2)->FieldType(), dbftDecimal);
    EXPECT_EQ(pProc->GetParam(2)->Precision(), 5);
    // The minus sign belongs to the default and has to be kept with the number after it.
    EXPECT_EQ(VariantText(pProc->GetParam(2)->DefaultValue()), "-1.5");
    EXPECT_TRUE(pProc->Encrypted());
    EXPECT_TRUE(pProc->ExecuteAs());
    // A quoted name selects the user kind, and the name is kept with its quotes. The keywords
    // CALLER, SELF and OWNER have kinds of their own, tested below.
    EXPECT_EQ(pProc->ExecuteAsOption(), eaoUser);
    EXPECT_EQ(Utf8(pProc->ExecuteAsUserValue()), "'bob'");
    EXPECT_EQ(Utf8(pProc->TokenTextAsWideString()), "SELECT @a RETURN");
    EXPECT_TRUE(oScript.m_oMessages.empty());
}

TEST(CreateProcedure, ExecuteAsKinds) {
    struct {
        const char* m_sClause;
        TQVSQLExecuteAsOption m_kOption;
    } c_aCases[] = {{"CALLER", eaoCaller}, {"SELF", eaoSelf}, {"owner", eaoOwner}};
    for (const auto& c : c_aCases) {
        ParsedScript oScript =
            ParseScript(std::string("CREATE PROCEDURE p WITH EXECUTE AS ") + c.m_sClause + " AS SELECT 1\nGO\n");
        ASSERT_NE(oScript.Proc("p"), nullptr) << c.m_sClause;
        EXPECT_EQ(oScript.Proc("p")->ExecuteAsOption(), c.m_kOption) << c.m_sClause;
        EXPECT_TRUE(oScript.m_oMessages.empty()) << c.m_sClause;
    }
}

TEST(CreateProcedure, NumberedProcedureIsNamedWithItsNumber) {
    ParsedScript oScript = ParseScript("CREATE PROCEDURE p;2 AS SELECT 1\nGO\n");
    ASSERT_EQ(oScript.m_oStructure->GetStoredProcCount(), 1);
    // The number is part of the object name, so p;2 is distinct from p. The operation must carry
    // the same full name as the procedure.
    EXPECT_EQ(Utf8(oScript.m_oStructure->GetStoredProc(0)->Name()->ObjectNameAsWideString()), "p;2");
    ASSERT_EQ(oScript.m_oStructure->GetOperationCount(), 1);
    EXPECT_EQ(Utf8(oScript.m_oStructure->GetOperation(0)->SQLObjectName()->ObjectNameAsWideString()), "p;2");
}

TEST(CreateProcedure, MalformedProceduresAreLoggedAndStillAdded) {
    struct {
        const char* m_sText;
        const char* m_sMessage;
        // The number of parameters kept in spite of the fault. After the wrong semicolon in \"@a
        // int; @b int\" reading goes on as if a comma stood there, which gives 2.
        int m_iParams;
    } c_aCases[] = {
        {"CREATE PROCEDURE p @a int, @b int) AS SELECT 1",
         "CREATE PROCEDURE ... \")\" NOT EXPECTED BECAUSE \"(\" WAS MISSING", 2},
        {"CREATE PROCEDURE p @a int; @b int AS SELECT 1",
         "EITHER \",\" OR \")\" EXPECTED IN CREATE PROCEDURE, \";\" FOUND INSTEAD", 2},
        {"CREATE PROCEDURE p WITH QUICKLY AS SELECT 1", "UNRECOGNISED CREATE PROCEDURE WITH OPTION \"QUICKLY\" IGNORED.",
         0},
        {"CREATE PROCEDURE p WITH EXECUTE CALLER AS SELECT 1",
         "UNRECOGNISED CREATE PROCEDURE WITH EXECUTE \"AS\" EXPECTED, \"CALLER\" FOUND INSTEAD.", 0},
        {"CREATE PROCEDURE p FOR ATTACH AS SELECT 1",
         "CREATE PROCEDURE ... FOR \"REPLICATION\" EXPECTED, \"ATTACH\" FOUND INSTEAD", 0},
        {"CREATE PROCEDURE p @a int BEGIN SELECT 1 END",
         "EITHER \",\" OR \")\" EXPECTED IN CREATE PROCEDURE, \"BEGIN\" FOUND INSTEAD", 1},
    };
    for (const auto& c : c_aCases) {
        ParsedScript oScript = ParseScript(std::string(c.m_sText) + "\nGO\n");
        ASSERT_FALSE(oScript.m_oMessages.empty()) << c.m_sText;
        EXPECT_EQ(oScript.m_oMessages[0], c.m_sMessage) << c.m_sText;
        // Stops the case before the next line uses the pointer.
        ASSERT_NE(oScript.Proc("p"), nullptr) << c.m_sText;
        EXPECT_EQ(oScript.Proc("p")->GetParamCount(), c.m_iParams) << c.m_sText;
    }
}

TEST(CreateProcedure, MissingAsKeepsNoBody) {
    // The text starts after the procedure name, because the parser method expects the name to be
    // read already and takes it as an argument.
    ScriptReader oReader("@a int\nWITH RECOMPILE SELECT 1");
    TQVSQLObjectName oName(u"p");
    // The operation may be null: the procedure is added to the structure all the same.
    oReader.Parser().ParseCreateProcedure(&oName, nullptr);
    ASSERT_EQ(oReader.Structure().GetStoredProcCount(), 1);
    EXPECT_EQ(oReader.Structure().GetStoredProc(0)->GetParamCount(), 1);
    // Without AS the words that follow are not taken as a body, so SELECT 1 is reported and the
    // stored text stays empty, while the parameter read before it is kept.
    EXPECT_EQ(oReader.Structure().GetStoredProc(0)->TokenTextAsWideString(), u"");
    std::vector<std::string> oExpected = {
        "CREATE PROCEDURE (..., ...) \"AS\" EXPECTED, \"SELECT\" FOUND INSTEAD"};
    EXPECT_EQ(oReader.Messages(), oExpected);
}

}  // namespace
}  // namespace qv::test
