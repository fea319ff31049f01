// Every table of the public sample scripts, written by the new-table change script and read
// back, compares equal to the table of the sample: column checks, named checks, type synonyms,
// typed xml and computed columns included.
#include <gtest/gtest.h>

#include "TableRoundTrip.h"
#include "QVTestSettings.h"

namespace qv {
namespace {

class TableRoundTripCorpus : public ::testing::TestWithParam<const char*> {};

TEST_P(TableRoundTripCorpus, EveryTableReadsBackEqual) {
    QV_REQUIRE_CORPUS();
    test::ResetSettings();
    test::Settings().m_bParseCheckConstraints = true;
    test::Settings().m_bIgnoreComputedTextParenDiffs = false;
    auto oSource = test::LoadScript(test::CorpusFile(GetParam()));
    const std::string sScript = test::NewTablesScript(*oSource);
    // The script's text is UTF-8 (a property of instawdb says "Résumé"): marked as such.
    auto oBack = test::LoadSql("\xEF\xBB\xBF" + sScript);
    for (const WideString& wsMessage : oBack->m_oMessages) ADD_FAILURE() << WideToUtf8(wsMessage);
    int iTables = 0;
    EXPECT_TRUE(test::TablesCompareEqual(*oSource, *oBack, iTables));
    EXPECT_GE(iTables, 10) << "the sample's tables were read";
}

INSTANTIATE_TEST_SUITE_P(Samples, TableRoundTripCorpus,
                         ::testing::Values("instpubs.sql", "instawdb.sql", "instnwnd.sql"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             std::string s = p.param;
                             return s.substr(0, s.find('.'));
                         });

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The sample's tables against the same tables with one column's type changed in each: every
// table is rebuilt (a system-versioned one changed in place where it can be), and no rebuild
// drops its old table unless the copy's own batch found the copy whole (the rule the rebuild
// checker states).
class TableRebuildCorpus : public ::testing::TestWithParam<const char*> {};

std::vector<TQVSQLTable*> CreatedTables(const test::LoadedSide& p_oSide) {
    std::vector<TQVSQLTable*> aTables;
    for (const auto& o : p_oSide.m_oStructure->Operations())
        if (auto* pTable = dynamic_cast<TQVSQLTable*>(o->ScriptedObjectRef());
            pTable != nullptr && o->OperationType() == soCreate)
            aTables.push_back(pTable);
    return aTables;
}

TEST_P(TableRebuildCorpus, NoOldTableIsDroppedBeforeItsCopyIsChecked) {
    QV_REQUIRE_CORPUS();
    test::ResetSettings();
    auto oSource = test::LoadScript(test::CorpusFile(GetParam()));
    auto oTarget = test::LoadScript(test::CorpusFile(GetParam()));
    const std::vector<TQVSQLTable*> aSource = CreatedTables(*oSource);
    const std::vector<TQVSQLTable*> aTarget = CreatedTables(*oTarget);
    ASSERT_EQ(aSource.size(), aTarget.size());
    int iChanged = 0, iMade = 0;
    for (size_t i = 0; i < aSource.size(); ++i) {
        TQVSQLField* pField = nullptr;
        for (int f = 0; f < aTarget[i]->GetFieldCount() && pField == nullptr; ++f)
            if (!aTarget[i]->GetField(f)->Computed()) pField = aTarget[i]->GetField(f);
        if (pField == nullptr) continue;
        ++iChanged;
        pField->SetFieldType(pField->FieldType() == dbftInteger ? dbftBigInt : dbftInteger);
        pField->SetFieldTypeWideString(WideString(), WideString());
        for (const bool bDoNotPreserve : {false, true}) {
            TQVSQLStatements oSQL;
            bool bDrop = false, bConvert = false;
            TSQLScripter oScripter(sv2005OrNewer);
            try {
                GetSingleTableTransformSQL(aSource[i], aTarget[i], &oScripter, bDrop, TSourceTargetName(), nullptr, bConvert, oSQL,
                                           bDoNotPreserve);
            } catch (const Exception& e) {
                ADD_FAILURE() << WideToUtf8(aSource[i]->Name()->AsFullObjectNameWide()) << ": " << WideToUtf8(e.Message());
                continue;
            }
            // A system-versioned table changes such a column in place (the server carries it to
            // the history table).
            const TQVSQLField* pSourceField = aSource[i]->GetFieldByNameWide(pField->NameAsWideString());
            if (pSourceField && transform_table::ColumnAlteredInPlace(*aSource[i], *aTarget[i], *pSourceField, *pField)) {
                EXPECT_FALSE(bDrop) << WideToUtf8(aSource[i]->Name()->AsFullObjectNameWide());
                EXPECT_NE(test::Text(oSQL).find(" ALTER COLUMN "), std::string::npos) << test::Text(oSQL);
                iMade += !bDoNotPreserve;
                continue;
            }
            EXPECT_TRUE(bDrop) << WideToUtf8(aSource[i]->Name()->AsFullObjectNameWide());
            EXPECT_TRUE(test::DropFollowsCopy(oSQL, bDoNotPreserve))
                << WideToUtf8(aSource[i]->Name()->AsFullObjectNameWide()) << "\n"
                << test::Text(oSQL);
            iMade += bDrop && !bDoNotPreserve;
        }
    }
    EXPECT_GE(iChanged, 5) << "the sample's tables were read";
    EXPECT_EQ(iMade, iChanged);
}

INSTANTIATE_TEST_SUITE_P(Samples, TableRebuildCorpus,
                         ::testing::Values("instpubs.sql", "instawdb.sql", "instnwnd.sql", "Chinook_SqlServer.sql",
                                           "AllSqlObjects.sql"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             std::string s = p.param;
                             s = s.substr(0, s.find('.'));
                             std::erase(s, '_');
                             return s;
                         });

}  // namespace
}  // namespace qv
