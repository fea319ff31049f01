// One definition of a batch: each script text is cut once by the shared splitter, and the
// script reader (its tokens between batch separators) and the change-script executor (the
// batches it runs) both see exactly those batches. The executor used to cut by a rule of its
// own (GO with a count or a comment, nothing inside literals), so a script the reader read as
// one batch could run as two, or the other way round.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QVKRV_ApplyScript.h"
#include "QVKRV_BatchSplit.h"
#include "QVKRV_Parser.h"
#include "QVTestSupport.h"
#include "QVShellTestDoubles.h"

namespace qv {
namespace {

using TTokenBatches = std::vector<std::vector<std::string>>;

// The tokens the reader hands out for the text, one list per batch; a batch without tokens
// is left out, as the executor leaves out a blank batch.
TTokenBatches ReaderBatches(test::TempDir& p_oDir, const WideString& p_wsText) {
    const std::string sFile = p_oDir.file("script.sql");
    test::WriteBytes(sFile, WideToUtf8(p_wsText));
    TQVParser oParser;
    bool bUnicode = false;
    oParser.BeginParse(Utf8ToWide(sFile), {}, {}, bUnicode);
    TTokenBatches aBatches(1);
    for (WideString ws = oParser.GetWideToken(); !ws.empty(); ws = oParser.GetWideToken()) {
        if (oParser.IsBatchSeparator(ws)) {
            if (!aBatches.back().empty()) aBatches.emplace_back();
            continue;
        }
        aBatches.back().push_back(WideToUtf8(ws));
    }
    oParser.EndParse();
    if (aBatches.back().empty()) aBatches.pop_back();
    return aBatches;
}

struct TBatchCase {
    const char16_t* m_wsScript;
    std::vector<WideString> m_aBatches;
    const char* m_sWhy;
};

const TBatchCase c_aBatchCases[] = {
    {u"A\r\nGO\r\nB", {u"A", u"B"}, "GO alone on its line"},
    {u"A\r\n  go\t \r\nB\r\nGO", {u"A", u"B"}, "any case, blanks and tabs around it, a last separator"},
    {u"A\r\nGO -- end of part\r\nB", {u"A\r\nGO -- end of part\r\nB"}, "GO followed by a comment does not separate"},
    {u"A\r\nGO /* x */\r\nB", {u"A\r\nGO /* x */\r\nB"}, "nor by a block comment"},
    {u"A\r\nGO 3\r\nB", {u"A\r\nGO 3\r\nB"}, "nor by a count"},
    {u"A\r\nGOTO lbl\r\nB", {u"A\r\nGOTO lbl\r\nB"}, "GOTO is a statement"},
    {u"SELECT 1 GO\r\nB", {u"SELECT 1 GO\r\nB"}, "GO after a statement on its line"},
    {u"SELECT 'x\r\nGO\r\ny'", {u"SELECT 'x", u"y'"}, "a separator line inside a literal still separates"},
    {u"A /* start\r\nGO\r\n*/ B", {u"A /* start", u"*/ B"}, "and inside a block comment"},
    {u"A\r\nGO\r\n  \r\n\r\nGO\r\nB", {u"A", u"B"}, "a blank batch is left out"},
    {u"A\nGO\nB", {u"A", u"B"}, "LF line ends"},
    {u"A\rGO\rB", {u"A", u"B"}, "a CR alone ends a line, as in old Mac files"},
    {u"\r\nGO\r\nGO\r\n", {}, "nothing but separators"},
};

TEST(SharedBatchSplitter, ReaderAndExecutorSeeTheSameBatches) {
    test::TempDir oDir;
    for (const TBatchCase& c : c_aBatchCases) {
        const std::vector<WideString> aBatches = SplitScriptIntoBatches(c.m_wsScript);
        EXPECT_EQ(aBatches, c.m_aBatches) << c.m_sWhy;

        TQVScriptExecutorDouble oExecutor;
        EXPECT_TRUE(ExecuteSQLOnTarget(&oExecutor, c.m_wsScript)) << c.m_sWhy;
        EXPECT_EQ(oExecutor.m_aExecuted, aBatches) << c.m_sWhy << ": the executor runs the splitter's batches";

        TTokenBatches aEach;
        for (const WideString& wsBatch : aBatches) {
            TTokenBatches aOne = ReaderBatches(oDir, wsBatch);
            ASSERT_LE(aOne.size(), 1u) << c.m_sWhy << ": a batch holds no separator";
            if (!aOne.empty()) aEach.push_back(aOne.front());
        }
        EXPECT_EQ(ReaderBatches(oDir, c.m_wsScript), aEach) << c.m_sWhy << ": the reader reads the same batches";
    }
}

}  // namespace
}  // namespace qv
