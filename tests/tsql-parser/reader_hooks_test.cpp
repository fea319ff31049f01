// The driver hands each statement to its family's reader by its first word and, for CREATE,
// by the kind word. A kind routed to the wrong reader (or to none) would still give an
// operation of the right target type, since the driver sets that from its kind table; only
// the reader fills the object the operation scripts, or, for the kinds that are checked
// only, words its own complaint. These checks catch a dispatch that drifts.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "DBParserReaderSupport.h"

namespace qv {
namespace {

// Whether the object is of the model class the kind's reader builds.
using TIsKindObject = bool (*)(const TQVSQLBaseObject*);

template <class T>
bool IsA(const TQVSQLBaseObject* p_oObject) {
    return dynamic_cast<const T*>(p_oObject) != nullptr;
}

struct TObjectKindCase {
    const char* m_sScript;
    TScriptOperationType m_kOperation;
    TScriptOperationTargetType m_kTarget;
    TIsKindObject m_fIsKindObject;  // null: the operation scripts no object
    const char* m_sWhy;
};

void PrintTo(const TObjectKindCase& p_oCase, std::ostream* p_oStream) { *p_oStream << p_oCase.m_sWhy; }

const TObjectKindCase c_aObjectKindCases[] = {
    {"CREATE TABLE dbo.t (a int)\nGO\n", soCreate, sotTable, &IsA<TQVSQLTable>, "CREATE TABLE"},
    {"CREATE VIEW dbo.v AS SELECT 1 AS a\nGO\n", soCreate, sotView, &IsA<TQVSQLView>, "CREATE VIEW"},
    {"CREATE PROCEDURE dbo.p AS SELECT 1\nGO\n", soCreate, sotProcedure, &IsA<TQVSQLStoredProc>, "CREATE PROCEDURE"},
    {"CREATE PROC dbo.p AS SELECT 1\nGO\n", soCreate, sotProcedure, &IsA<TQVSQLStoredProc>, "CREATE PROC, the short word"},
    {"CREATE TRIGGER dbo.tr ON dbo.t FOR INSERT AS SELECT 1\nGO\n", soCreate, sotTrigger, &IsA<TQVSQLTrigger>,
     "CREATE TRIGGER"},
    {"CREATE RULE dbo.r AS @v > 0\nGO\n", soCreate, sotRule, &IsA<TQVSQLRule>, "CREATE RULE"},
    {"CREATE DEFAULT dbo.d AS 0\nGO\n", soCreate, sotDefault, &IsA<TQVSQLDefault>, "CREATE DEFAULT"},
    {"CREATE FUNCTION dbo.f() RETURNS int AS BEGIN RETURN 1 END\nGO\n", soCreate, sotFunction, &IsA<TQVSQLFunction>,
     "CREATE FUNCTION"},
    {"CREATE TYPE dbo.ty FROM int NOT NULL\nGO\n", soCreate, sotUDT, &IsA<TQVSQLUDDT>, "CREATE TYPE"},
    {"CREATE SCHEMA s AUTHORIZATION dbo\nGO\n", soCreate, sotSchema, &IsA<TQVSQLSchema>, "CREATE SCHEMA"},
    {"CREATE XML SCHEMA COLLECTION dbo.x AS N'<a/>'\nGO\n", soCreate, sotXmlSchemaCollection,
     &IsA<TQVSQLXmlSchemaCollection>, "CREATE XML SCHEMA COLLECTION"},
    {"CREATE ROLE r\nGO\n", soCreate, sotRole, &IsA<TQVSQLRole>, "CREATE ROLE"},
    {"IF NOT EXISTS (SELECT * FROM sys.objects WHERE name = N't')\nCREATE TABLE dbo.t (a int)\nGO\n", soCreate,
     sotTable, &IsA<TQVSQLTable>, "IF goes to the guard readers, which hand the CREATE on"},
    {"DROP TABLE dbo.t\nGO\n", soDrop, sotTable, nullptr, "DROP goes to the DROP family"},
};

class ObjectKindDispatch : public ::testing::TestWithParam<TObjectKindCase> {};

TEST_P(ObjectKindDispatch, TheReaderOfTheKindFillsTheOperation) {
    const TObjectKindCase& c = GetParam();
    test::ParsedScript o = test::ParseScript(c.m_sScript);
    ASSERT_EQ(o.m_oStructure->OperationCount(), 1) << c.m_sWhy;
    const TScriptOperation* oOperation = o.m_oStructure->GetOperation(0);
    EXPECT_EQ(oOperation->OperationType(), c.m_kOperation) << c.m_sWhy;
    EXPECT_EQ(oOperation->OperationTargetType(), c.m_kTarget) << c.m_sWhy;
    if (c.m_fIsKindObject != nullptr) {
        EXPECT_TRUE(c.m_fIsKindObject(oOperation->GetScriptedObjectRef()))
            << c.m_sWhy << ": the object was not built by the reader of the kind";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ObjectKindDispatch, ::testing::ValuesIn(c_aObjectKindCases));

// Kinds whose reader keeps no object (or attaches it elsewhere): the reader's own message
// for a statement it cannot read shows that it was the one called.
struct TCheckedKindCase {
    const char* m_sScript;
    const char* m_sMessage;
};

void PrintTo(const TCheckedKindCase& p_oCase, std::ostream* p_oStream) { *p_oStream << p_oCase.m_sScript; }

const TCheckedKindCase c_aCheckedKindCases[] = {
    {"CREATE INDEX i ON t (a)", "UNABLE TO FIND TABLE/VIEW \"t\" REFERRED TO BY CREATE INDEX \"i\" STATEMENT"},
    {"CREATE UNIQUE CLUSTERED INDEX i ON t (a)",
     "UNABLE TO FIND TABLE/VIEW \"t\" REFERRED TO BY CREATE INDEX \"i\" STATEMENT"},
    {"CREATE NONCLUSTERED INDEX i ON t (a)",
     "UNABLE TO FIND TABLE/VIEW \"t\" REFERRED TO BY CREATE INDEX \"i\" STATEMENT"},
    {"CREATE PRIMARY XML INDEX i ON t (a)",
     "UNABLE TO FIND TABLE/VIEW \"t\" REFERRED TO BY CREATE [PRIMARY] XML INDEX \"i\" STATEMENT"},
    {"CREATE FULLTEXT INDEX ON t (a) x", "CREATE FULLTEXT INDEX ON ... ON \"KEY\" EXPECTED, BUT \"x\" FOUND INSTEAD"},
    {"CREATE USER u FOR l", "CREATE USER ... FOR \"LOGIN\" EXPECTED BUT \"l\" FOUND INSTEAD."},
    {"CREATE ASSEMBLY a x", "CREATE ASSEMBLY ... \"FROM\" EXPECTED BUT \"x\" FOUND INSTEAD."},
    {"CREATE MESSAGE TYPE mt VALIDATION x",
     "CREATE MESSAGE TYPE ... VALIDATION \"=\" expected, but \"x\" found instead."},
    {"CREATE QUEUE q WITH x",
     "CREATE QUEUE ... WITH ... \"STATUS\"/\"RETENTION\"/\"ACTIVATION\"/\"POISON_MESSAGE_HANDLING\" expected, but "
     "\"x\" found instead."},
    {"CREATE CONTRACT c (m x", "CREATE CONTRACT (m \"SENT\" expected, but \"x\" found instead."},
    {"CREATE SERVICE s x", "CREATE SERVICE ... \"ON\" expected, but \"x\" found instead."},
};

class CheckedKindDispatch : public ::testing::TestWithParam<TCheckedKindCase> {};

TEST_P(CheckedKindDispatch, TheReaderOfTheKindWordsTheComplaint) {
    const TCheckedKindCase& c = GetParam();
    test::ParsedScript o = test::ParseScript(std::string(c.m_sScript) + "\nGO\n");
    ASSERT_FALSE(o.m_oMessages.empty()) << c.m_sScript;
    EXPECT_EQ(o.m_oMessages[0], c.m_sMessage) << c.m_sScript;
}

INSTANTIATE_TEST_SUITE_P(Kinds, CheckedKindDispatch, ::testing::ValuesIn(c_aCheckedKindCases));

}  // namespace
}  // namespace qv
