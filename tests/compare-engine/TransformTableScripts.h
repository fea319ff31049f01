// Tables for change-script tests, read from T-SQL text by the statement parser, and checks
// over the statement lists the table scripts write.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CompareScripts.h"
#include "QVKRV_Classes2.h"
#include "QVKRV_DBObjects_Tables.h"
#include "QVTestSupport.h"

namespace qv::test {

// One side read from script text.
inline std::unique_ptr<LoadedSide> LoadSql(const std::string& p_sSql) {
    TempDir oDir;
    const std::string sFile = (oDir.path() / "side.sql").string();
    WriteBytes(sFile, p_sSql);
    return LoadScript(sFile);
}

inline TQVSQLTable* TableOf(const LoadedSide& p_oSide, const char16_t* p_wsName) {
    TQVSQLTable* pTable = p_oSide.m_oStructure->GetTableByNameWide(p_wsName);
    EXPECT_NE(pTable, nullptr) << WideToUtf8(p_wsName);
    return pTable;
}

// Statement i with its type and batch number.
struct ScriptLine {
    std::string m_sText;
    TQVSQLStatementType m_kType;
    int m_iBatch;
};

inline std::vector<ScriptLine> Lines(const TQVSQLStatements& p_oSQL) {
    std::vector<ScriptLine> oLines;
    for (int b = 0; b < p_oSQL.BatchCount(); ++b) {
        const TQVSQLBatch& oBatch = p_oSQL.GetBatch(b);
        for (int i = oBatch.FirstStatementIndex(); i <= oBatch.LastStatementIndex(); ++i)
            oLines.push_back({WideToUtf8(p_oSQL.Items(i)), p_oSQL.ItemInfo(i)->StatementType(), b});
    }
    return oLines;
}

inline std::string Text(const TQVSQLStatements& p_oSQL) { return WideToUtf8(p_oSQL.AsWideString(u"\nGO\n", u"\n")); }

inline int IndexOf(const std::vector<ScriptLine>& p_oLines, const std::string& p_sPart, int p_iFrom = 0) {
    for (int i = p_iFrom; i < static_cast<int>(p_oLines.size()); ++i)
        if (p_oLines[i].m_sText.find(p_sPart) != std::string::npos) return i;
    return -1;
}

// The rule every rebuild keeps: a DROP TABLE of the paired table is guarded by the open
// transaction, follows the copy of its rows in an earlier batch, and that transaction was
// begun after SET XACT_ABORT ON, so a failed copy leaves nothing open for the DROP. On the
// do-not-preserve-data road there is no copy and the script opens with a comment saying so.
inline ::testing::AssertionResult DropFollowsCopy(const TQVSQLStatements& p_oSQL, bool p_bDoNotPreserveData = false) {
    const std::vector<ScriptLine> oLines = Lines(p_oSQL);
    const int iAbort = IndexOf(oLines, "SET XACT_ABORT ON");
    const int iBegin = IndexOf(oLines, "BEGIN TRANSACTION");
    const int iCopy = IndexOf(oLines, "EXEC(");
    int iDrops = 0;
    for (int i = 0; i < static_cast<int>(oLines.size()); ++i) {
        const ScriptLine& oLine = oLines[i];
        if (oLine.m_kType != sstTransferCleanup || oLine.m_sText.find("DROP TABLE") == std::string::npos) continue;
        ++iDrops;
        if (oLine.m_sText.rfind("IF @@TRANCOUNT > 0 AND object_id(", 0) != 0)
            return ::testing::AssertionFailure() << "unguarded drop: " << oLine.m_sText;
        if (iAbort < 0 || iBegin < iAbort || iBegin > i)
            return ::testing::AssertionFailure() << "no XACT_ABORT transaction before: " << oLine.m_sText;
        if (p_bDoNotPreserveData) {
            if (iCopy >= 0) return ::testing::AssertionFailure() << "copy on the do-not-preserve-data road";
            if (oLines.front().m_kType != sstComments) return ::testing::AssertionFailure() << "no warning comment";
            continue;
        }
        if (iCopy < 0 || oLines[iCopy].m_kType != sstDataTransfer || iCopy < iBegin ||
            oLines[iCopy].m_iBatch >= oLine.m_iBatch)
            return ::testing::AssertionFailure() << "drop without an earlier copy: " << oLine.m_sText;
        const int iCommit = IndexOf(oLines, "COMMIT TRANSACTION", i);
        if (iCommit < 0) return ::testing::AssertionFailure() << "no commit after the drop";
    }
    if (iDrops == 0) return ::testing::AssertionFailure() << "no drop of the old table";
    return ::testing::AssertionSuccess();
}

}  // namespace qv::test
