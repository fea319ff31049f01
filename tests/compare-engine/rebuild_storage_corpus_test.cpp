// Every table of every public sample script, rebuilt against itself with one column's type
// changed: the rebuild's script holds each of the table's storage clauses (ON, TEXTIMAGE_ON)
// and each key and index of the source with its file group and filter, and the full-text
// index and the statements the comparison does not hold; or the table is named as left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "QVKRV_TransformTable.h"
#include "TransformTableScripts.h"

namespace qv {
namespace {

std::vector<TQVSQLTable*> CreatedTables(const test::LoadedSide& p_oSide) {
    std::vector<TQVSQLTable*> aTables;
    for (const auto& o : p_oSide.m_oStructure->Operations())
        if (auto* pTable = dynamic_cast<TQVSQLTable*>(o->ScriptedObjectRef());
            pTable != nullptr && o->OperationType() == soCreate)
            aTables.push_back(pTable);
    return aTables;
}

// What the rebuild of p_oTable must write, each as a text that one statement holds whole.
std::vector<std::string> ExpectedParts(const TQVSQLTable& p_oTable, TSQLScripter& p_oScripter) {
    std::vector<std::string> aParts;
    auto Quoted = [&](const WideString& ws) { return WideToUtf8(p_oScripter.QuotedIdentifierWide(ws)); };
    // The table's own clauses stand in the statement after its columns, which they begin.
    if (!p_oTable.DeviceAsWideString().empty()) aParts.push_back("^ ON " + Quoted(p_oTable.DeviceAsWideString()));
    if (!p_oTable.TextImageDeviceAsWideString().empty())
        aParts.push_back("TEXTIMAGE_ON " + Quoted(p_oTable.TextImageDeviceAsWideString()));
    for (const auto& oConstraint : p_oTable.Constraints()) {
        const TQVSQLConstraintType kType = oConstraint->ConstraintType();
        if (kType != dbctPrimaryKey && kType != dbctUnique && kType != dbctIndex && kType != dbctXmlIndex) continue;
        std::string sPart = WideToUtf8(p_oScripter.QuotedObjectNameWide(oConstraint->NameAsWideString()));
        if (!oConstraint->FilterText().empty()) sPart = "WHERE " + WideToUtf8(oConstraint->FilterText());
        aParts.push_back(sPart);
        if (!oConstraint->OnDeviceAsWideString().empty())
            aParts.push_back(") ON " + Quoted(oConstraint->OnDeviceAsWideString()));
    }
    if (transform_table::FullTextIndexOf(&p_oTable) != nullptr) aParts.push_back("CREATE FULLTEXT INDEX ON ");
    for (const TQVSQLTable::TStatement& oStatement : p_oTable.Statements())
        aParts.push_back(WideToUtf8(TrimWide(oStatement.m_wsText)));
    return aParts;
}

TEST(RebuildStorageCorpus, EveryStorageClauseIndexAndFilterIsWrittenOrTheTableNamed) {
    QV_REQUIRE_CORPUS();
    int iSamples = 0;
    for (const auto& oEntry : std::filesystem::directory_iterator(test::CorpusDir())) {
        if (oEntry.path().extension() != ".sql") continue;
        ++iSamples;
        const std::string sSample = oEntry.path().filename().string();
        test::ResetSettings();
        auto oSource = test::LoadScript(oEntry.path().string());
        auto oTarget = test::LoadScript(oEntry.path().string());
        const std::vector<TQVSQLTable*> aSource = CreatedTables(*oSource);
        const std::vector<TQVSQLTable*> aTarget = CreatedTables(*oTarget);
        ASSERT_EQ(aSource.size(), aTarget.size()) << sSample;
        int iChecked = 0;
        for (size_t i = 0; i < aSource.size(); ++i) {
            const std::string sTable = sSample + ": " + WideToUtf8(aSource[i]->Name()->AsFullObjectNameWide());
            TQVSQLField* pField = nullptr;
            for (int f = 0; f < aTarget[i]->GetFieldCount() && pField == nullptr; ++f)
                if (!aTarget[i]->GetField(f)->Computed()) pField = aTarget[i]->GetField(f);
            if (pField == nullptr || !aSource[i]->UnreadClause().empty()) continue;
            pField->SetFieldType(pField->FieldType() == dbftInteger ? dbftBigInt : dbftInteger);
            pField->SetFieldTypeWideString(WideString(), WideString());
            if (!TableRebuildRefusal(aSource[i], aTarget[i], TSourceTargetName()).empty()) continue;  // named
            TQVSQLStatements oSQL;
            bool bDrop = false, bConvert = false;
            TSQLScripter oScripter(sv2005OrNewer);
            GetSingleTableTransformSQL(aSource[i], aTarget[i], &oScripter, bDrop, TSourceTargetName(), nullptr,
                                       bConvert, oSQL, false);
            if (!bDrop) continue;  // changed in place (a system-versioned table's column): nothing goes
            ++iChecked;
            const std::vector<test::ScriptLine> oLines = test::Lines(oSQL);
            for (const std::string& sPart : ExpectedParts(*aSource[i], oScripter)) {
                const bool bStart = sPart.front() == '^';
                const std::string sText = bStart ? sPart.substr(1) : sPart;
                const bool bFound = std::any_of(oLines.begin(), oLines.end(), [&](const test::ScriptLine& o) {
                    return bStart ? o.m_sText.rfind(sText, 0) == 0 : o.m_sText.find(sText) != std::string::npos;
                });
                EXPECT_TRUE(bFound) << sTable << " lacks: " << sText << "\n"
                                    << test::Text(oSQL);
            }
        }
        EXPECT_GE(iChecked, 5) << sSample << ": the sample's tables were read";
    }
    EXPECT_GE(iSamples, 5) << "the samples were found";
}

}  // namespace
}  // namespace qv
