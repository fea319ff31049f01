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

// The rule every rebuild keeps: the batch that copies the rows checks, right after the copy,
// the copy's error and that the new table holds as many rows as the old one, and rolls the
// transaction back otherwise; every DROP TABLE of the old table is guarded by the open
// transaction and comes in a later batch; that transaction was begun after SET XACT_ABORT ON.
// A copy that fails to compile thus leaves nothing open for the DROP, whatever the tool does
// after the error. On the do-not-preserve-data road there is no copy and the script opens
// with a comment saying so.
inline ::testing::AssertionResult DropFollowsCopy(const TQVSQLStatements& p_oSQL, bool p_bDoNotPreserveData = false) {
    const std::vector<ScriptLine> oLines = Lines(p_oSQL);
    const int iAbort = IndexOf(oLines, "SET XACT_ABORT ON");
    const int iBegin = IndexOf(oLines, "BEGIN TRANSACTION");
    const int iCopy = IndexOf(oLines, "EXEC('INSERT INTO ");
    const int iCopyN = IndexOf(oLines, "EXEC(N'INSERT INTO ");
    const int iExec = iCopy >= 0 ? iCopy : iCopyN;
    if (iAbort < 0 || iBegin < iAbort) return ::testing::AssertionFailure() << "no XACT_ABORT transaction";
    if (p_bDoNotPreserveData) {
        if (iExec >= 0) return ::testing::AssertionFailure() << "copy on the do-not-preserve-data road";
        if (oLines.front().m_kType != sstComments) return ::testing::AssertionFailure() << "no warning comment";
    } else {
        if (iExec < iBegin || oLines[iExec].m_kType != sstDataTransfer)
            return ::testing::AssertionFailure() << "no copy inside the transaction";
        const int iBatch = oLines[iExec].m_iBatch;
        const int iCapture = iExec + 1;
        if (iCapture >= static_cast<int>(oLines.size()) || oLines[iCapture].m_iBatch != iBatch ||
            oLines[iCapture].m_sText != "SELECT @qv_copy_error = @@ERROR")
            return ::testing::AssertionFailure() << "the copy's error is not taken right after it";
        const int iCheck = IndexOf(oLines, "IF @qv_copy_error <> 0 OR (SELECT COUNT", iCapture);
        if (iCheck < 0 || oLines[iCheck].m_iBatch != iBatch ||
            oLines[iCheck].m_sText.find("\r\nBEGIN\r\n  ROLLBACK TRANSACTION\r\n") == std::string::npos)
            return ::testing::AssertionFailure() << "the copy's batch does not roll back a failed copy";
    }
    int iDrops = 0;
    for (int i = 0; i < static_cast<int>(oLines.size()); ++i) {
        const ScriptLine& oLine = oLines[i];
        const size_t iAt = oLine.m_sText.find("DROP TABLE ");
        if (iAt == std::string::npos) continue;
        // The leftover new table of an earlier run is the only other table dropped.
        if (oLine.m_sText.find("qvtmp_", iAt) != std::string::npos) {
            if (oLine.m_kType != sstTransferSetup || i < iBegin)
                return ::testing::AssertionFailure() << "new table dropped outside the transaction: " << oLine.m_sText;
            continue;
        }
        ++iDrops;
        if (oLine.m_kType != sstTransferCleanup || oLine.m_sText.rfind("IF @@TRANCOUNT > 0 AND object_id(N'", 0) != 0)
            return ::testing::AssertionFailure() << "unguarded drop: " << oLine.m_sText;
        if (!p_bDoNotPreserveData && oLines[iExec].m_iBatch >= oLine.m_iBatch)
            return ::testing::AssertionFailure() << "drop without an earlier copy: " << oLine.m_sText;
        if (IndexOf(oLines, "IF @@TRANCOUNT > 0 COMMIT TRANSACTION", i) < 0)
            return ::testing::AssertionFailure() << "no commit after the drop";
    }
    if (iDrops == 0) return ::testing::AssertionFailure() << "no drop of the old table";
    return ::testing::AssertionSuccess();
}

}  // namespace qv::test
