// CREATE INDEX and CREATE XML INDEX: the index on its table or view, its clauses in any
// order, the statement text with the table's CREATE operation, and the messages.
#include <gtest/gtest.h>

#include "DBParserReaderSupport.h"

namespace qv::test {
namespace {

// Neither table declares a key or constraint, so constraint 0 in the tests below is the one their
// own statement adds. A constraint or a third table here would shift those indexes and the
// operation count. The text ends with GO, so a statement appended to it starts a new batch.
const char* const c_sTables =
    "CREATE TABLE [dbo].[T]([id] [int] NOT NULL, [name] [nvarchar](50) NULL, [amt] [money] NULL, [x] [xml] NULL)\n"
    "GO\n"
    "CREATE TABLE [dbo].[U]([uid] [int] NOT NULL, [tid] [int] NULL)\nGO\n";

// The match is by identity of the object, not by name: p_oObject must come from the same
// ParsedScript. The first create operation for it is returned, or null if there is none. The
// structure keeps ownership, so the pointer is good for as long as the script object lives.
TScriptOperation* CreateOperationOf(const ParsedScript& p_oScript, const TQVSQLBaseObject* p_oObject) {
    for (const auto& oOperation : p_oScript.m_oStructure->Operations())
        if (oOperation->OperationType() == soCreate && oOperation->ScriptedObjectRef() == p_oObject)
            return oOperation.get();
    return nullptr;
}

// A foreign key added by ALTER TABLE, checked, and an index with INCLUDE, WITH and ON: the
// key lands on U, the index on T, and each statement travels with its table's CREATE.
TEST(CreateIndex, ForeignKeyAndIndexOfAScriptedDatabase) {
    ParsedScript oScript = ParseScript(
        std::string(c_sTables) +
        "ALTER TABLE [dbo].[U] WITH CHECK ADD CONSTRAINT [FK] FOREIGN KEY([tid]) REFERENCES [dbo].[T]([id]) ON "
        "DELETE CASCADE\nGO\n"
        "ALTER TABLE [dbo].[U] CHECK CONSTRAINT [FK]\nGO\n"
        "CREATE NONCLUSTERED INDEX [IX] ON [dbo].[T]([name]) INCLUDE([amt]) WITH (FILLFACTOR = 80) ON [PRIMARY]\n"
        "GO\n");
    EXPECT_TRUE(oScript.m_oMessages.empty()) << oScript.m_oMessages[0];
    TQVSQLTable* pT = oScript.Table("T");
    TQVSQLTable* pU = oScript.Table("U");
    ASSERT_NE(pT, nullptr);
    ASSERT_NE(pU, nullptr);

    // Two ALTER TABLE statements name FK, yet U holds one constraint: the CHECK CONSTRAINT
    // statement adds no second one.
    ASSERT_EQ(pU->GetConstraintCount(), 1);
    TQVSQLConstraint* pKey = pU->GetConstraint(0);
    EXPECT_EQ(Utf8(pKey->NameAsWideString()), "FK");
    EXPECT_EQ(pKey->ConstraintType(), dbctForeignKey);
    EXPECT_EQ(pKey->OnDeleteCascadeAction(), dbcaCascade);
    EXPECT_EQ(Utf8(pKey->GetReferenceObjectName()->ObjectNameAsWideString()), "T");

    // An index is kept in the same list as the constraints and told apart by its type. The count
    // of 1 also shows that the foreign key pointing at T is not entered on T.
    ASSERT_EQ(pT->GetConstraintCount(), 1);
    TQVSQLConstraint* pIndex = pT->GetConstraint(0);
    EXPECT_EQ(Utf8(pIndex->NameAsWideString()), "IX");
    EXPECT_EQ(pIndex->ConstraintType(), dbctIndex);
    EXPECT_FALSE(pIndex->Clustered());
    EXPECT_FALSE(pIndex->Unique());
    // The key columns and the INCLUDE columns are separate lists, so amt must not raise this count
    // to 2.
    ASSERT_EQ(pIndex->PrimaryFieldListCount(), 1);
    EXPECT_EQ(Utf8(pIndex->PrimaryFieldList()[0]->Name()), "name");
    ASSERT_EQ(pIndex->IncludeFieldList().size(), 1u);
    EXPECT_EQ(Utf8(pIndex->IncludeFieldList()[0]->Name()), "amt");
    EXPECT_EQ(pIndex->FillFactor(), 80);

    TScriptOperation* pCreateU = CreateOperationOf(oScript, pU);
    TScriptOperation* pCreateT = CreateOperationOf(oScript, pT);
    ASSERT_NE(pCreateU, nullptr);
    ASSERT_NE(pCreateT, nullptr);
    std::string sSupplU = Utf8(pCreateU->SupplText()->TextAsWideString());
    EXPECT_NE(sSupplU.find("ADD CONSTRAINT [FK]"), std::string::npos) << sSupplU;
    // The first ALTER reads "WITH CHECK ADD CONSTRAINT [FK]", which does not contain this text. So
    // this can be met by the second ALTER alone, and both statements must have been added to U's
    // CREATE.
    EXPECT_NE(sSupplU.find("CHECK CONSTRAINT [FK]"), std::string::npos) << sSupplU;
    std::string sSupplT = Utf8(pCreateT->SupplText()->TextAsWideString());
    EXPECT_NE(sSupplT.find("CREATE NONCLUSTERED INDEX [IX]"), std::string::npos) << sSupplT;
    EXPECT_EQ(sSupplT.find("FK"), std::string::npos) << "U's statements stay with U";
    // The two operations are the CREATEs of T and U. The ALTER statements and the index travel as
    // supplementary text of those two.
    EXPECT_EQ(oScript.m_oStructure->GetOperationCount(), 2) << "an index makes no operation of its own";
}

// INCLUDE, WITH and ON are read in whatever order the script writes them.
TEST(CreateIndex, ClausesInAnyOrder) {
    // The four texts mean the same index, so one set of checks serves them all. The last also
    // drops the parentheses after WITH and the brackets around amt.
    const char* const c_aClauses[] = {
        "INCLUDE ([amt]) WITH (FILLFACTOR = 80) ON [PRIMARY]",
        "WITH (FILLFACTOR = 80) INCLUDE ([amt]) ON [PRIMARY]",
        "ON [PRIMARY] WITH (FILLFACTOR = 80) INCLUDE ([amt])",
        "WITH FILLFACTOR = 80 ON [PRIMARY] INCLUDE (amt)",
    };
    for (const char* sClauses : c_aClauses) {
        ParsedScript oScript = ParseScript(std::string(c_sTables) +
                                           "CREATE UNIQUE CLUSTERED INDEX [IX_T] ON [dbo].[T] ([id] DESC, [name]) " +
                                           sClauses + "\nGO\n");
        EXPECT_TRUE(oScript.m_oMessages.empty()) << sClauses << ": " << oScript.m_oMessages[0];
        TQVSQLTable* pT = oScript.Table("T");
        ASSERT_EQ(pT->GetConstraintCount(), 1) << sClauses;
        TQVSQLConstraint* pIndex = pT->GetConstraint(0);
        EXPECT_TRUE(pIndex->Clustered()) << sClauses;
        EXPECT_TRUE(pIndex->Unique()) << sClauses;
        ASSERT_EQ(pIndex->PrimaryFieldListCount(), 2) << sClauses;
        // The direction belongs to the single column: DESC after id marks id alone. A column
        // without a direction is recorded as dbsoNone, not as ascending.
        EXPECT_EQ(pIndex->PrimaryFieldList()[0]->SortOrder(), dbsoDescending) << sClauses;
        EXPECT_EQ(pIndex->PrimaryFieldList()[1]->SortOrder(), dbsoNone) << sClauses;
        ASSERT_EQ(pIndex->IncludeFieldList().size(), 1u) << sClauses;
        EXPECT_EQ(pIndex->FillFactor(), 80) << sClauses;
    }
}

TEST(CreateIndex, OwnerQualifiedIndexNameAndAView) {
    ParsedScript oScript = ParseScript(std::string(c_sTables) +
                                       "CREATE VIEW dbo.V WITH SCHEMABINDING AS SELECT id FROM dbo.T\nGO\n"
                                       "CREATE UNIQUE CLUSTERED INDEX sales.IXV ON dbo.V (id)\nGO\n");
    EXPECT_TRUE(oScript.m_oMessages.empty()) << oScript.m_oMessages[0];
    ASSERT_EQ(oScript.m_oStructure->Views().size(), 1u);
    TQVSQLView* pView = oScript.m_oStructure->Views()[0].get();
    ASSERT_EQ(pView->GetConstraintCount(), 1);
    // The view is found as the index's target just as a table is. The qualifier in front of the
    // index name is kept as part of one string, "sales.IXV", and not split off as an owner.
    EXPECT_EQ(Utf8(pView->GetConstraint(0)->NameAsWideString()), "sales.IXV");
}

TEST(CreateIndex, Messages) {
    // The texts are compared whole, so they must agree with the reader's letter for letter,
    // spelling included. The three USING cases break one step further along each time: at XML, at
    // INDEX and at the word after FOR, and the message repeats the clause as far as it was
    // understood.
    struct {
        const char* m_sStatement;
        const char* m_sMessage;
    } const c_aCases[] = {
        {"CREATE INDEX IX ON dbo.Missing (a)",
         "UNABLE TO FIND TABLE/VIEW \"Missing\" REFERRED TO BY CREATE INDEX \"IX\" STATEMENT"},
        {"CREATE INDEX IX FOR T (a)", "CREATE INDEX ... \"ON\" EXPECTED, BUT \"FOR\" FOUND"},
        {"CREATE INDEX IX ON T (id name)", "CREATE INDEX ... ( ... \")\" EXPECTED, BUT \"name\" FOUND"},
        {"CREATE INDEX IX ON T id", "ParseCreateIndex encountered an unusual situation, unable to parse constaraint."},
        {"CREATE XML INDEX SX ON Missing (x)",
         "UNABLE TO FIND TABLE/VIEW \"Missing\" REFERRED TO BY CREATE [PRIMARY] XML INDEX \"SX\" STATEMENT"},
        {"CREATE XML INDEX SX FOR T (x)", "CREATE [PRIMARY] XML INDEX ... \"ON\" EXPECTED, BUT \"FOR\" FOUND"},
        {"CREATE XML INDEX SX ON T x",
         "ParseCreateIndex encountered an unusual situation, unable to parse constaraint."},
        {"CREATE XML INDEX SX ON T (x) USING PX",
         "CREATE [PRIMARY] XML INDEX ... ON ... ( ... ) USING \"XML\" EXPECTED, BUT \"PX\" FOUND"},
        {"CREATE XML INDEX SX ON T (x) USING XML PX",
         "CREATE [PRIMARY] XML INDEX ... ON ... ( ... ) USING XML \"INDEX\" EXPECTED, BUT \"PX\" FOUND"},
        {"CREATE XML INDEX SX ON T (x) USING XML INDEX PX FOR NAME",
         "CREATE [PRIMARY] XML INDEX ... ON ... ( ... ) USING XML INDEX ... FOR "
         "\"VALUE\"/\"PATH\"/\"PROPERTY\" EXPECTED, BUT \"NAME\" FOUND"},
    };
    // A broken clause after the column list still leaves the index on its table; only a
    // missing table or column list attaches nothing.
    for (const auto& oCase : c_aCases) {
        ParsedScript oScript = ParseScript(std::string(c_sTables) + oCase.m_sStatement + "\nGO\n");
        ASSERT_FALSE(oScript.m_oMessages.empty()) << oCase.m_sStatement;
        // The first message is the one that counts; a broken clause may bring others after it
        // without failing the case.
        EXPECT_EQ(oScript.m_oMessages[0], oCase.m_sMessage) << oCase.m_sStatement;
    }
}

TEST(CreateXmlIndex, PrimaryAndSecondary) {
    // The primary index has to be listed first because the secondary one names it in USING. It
    // also names its table without an owner, [T], and still has to land on dbo.T, so both indexes
    // end up in one list in script order.
    ParsedScript oScript = ParseScript(std::string(c_sTables) +
                                       "CREATE PRIMARY XML INDEX [PX] ON [T] ([x])\nGO\n"
                                       "CREATE XML INDEX [SX] ON [dbo].[T] ([x]) USING XML INDEX [PX] FOR PATH "
                                       "WITH (PAD_INDEX = OFF)\nGO\n");
    EXPECT_TRUE(oScript.m_oMessages.empty()) << oScript.m_oMessages[0];
    TQVSQLTable* pT = oScript.Table("T");
    ASSERT_EQ(pT->GetConstraintCount(), 2);
    TQVSQLConstraint* pPrimary = pT->GetConstraint(0);
    EXPECT_EQ(pPrimary->ConstraintType(), dbctXmlIndex);
    EXPECT_TRUE(pPrimary->PrimaryXmlIndex());
    // Without a USING clause there is no name object at all, so the pointer is null and must be
    // tested before use. The FOR option is a plain string, and its absence is the empty string.
    EXPECT_EQ(pPrimary->XmlUsingIndexName(), nullptr);
    EXPECT_TRUE(pPrimary->XmlForOption().empty());

    TQVSQLConstraint* pSecondary = pT->GetConstraint(1);
    EXPECT_EQ(Utf8(pSecondary->NameAsWideString()), "SX");
    EXPECT_FALSE(pSecondary->PrimaryXmlIndex());
    EXPECT_FALSE(pSecondary->Clustered());
    ASSERT_NE(pSecondary->XmlUsingIndexName(), nullptr);
    EXPECT_EQ(Utf8(pSecondary->XmlUsingIndexName()->ObjectNameAsWideString()), "PX");
    EXPECT_EQ(Utf8(pSecondary->XmlForOption()), "PATH");
    // The WITH clause is still read after USING ... FOR PATH, and the option's value is kept as
    // the word written in the script.
    EXPECT_EQ(Utf8(pSecondary->OptionList().GetOptionValueAsWideString(dbwoPadIndex)), "OFF");
}

}  // namespace
}  // namespace qv::test
