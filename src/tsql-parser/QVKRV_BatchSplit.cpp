#include "QVKRV_BatchSplit.h"

#include "QVKRV_Parser.h"

namespace qv {

namespace {

bool HoldsOnlyBlanks(WideStringView p_ws) {
    for (char16_t c : p_ws)
        if (c > u' ') return false;
    return true;
}

}  // namespace

std::vector<WideString> SplitScriptIntoBatches(WideStringView p_wsScript) {
    std::vector<WideString> aBatches;
    std::size_t iBatchStart = 0;
    auto Close = [&](std::size_t p_iEnd) {
        WideStringView ws = p_wsScript.substr(iBatchStart, p_iEnd - iBatchStart);
        // The line break before the separator line belongs to neither batch.
        if (!ws.empty() && ws.back() == u'\n') ws.remove_suffix(1);
        if (!ws.empty() && ws.back() == u'\r') ws.remove_suffix(1);
        if (!HoldsOnlyBlanks(ws)) aBatches.emplace_back(ws);
    };
    std::size_t iLineStart = 0;
    while (iLineStart < p_wsScript.size()) {
        // Lines end with CR LF, LF or CR alone, as the reader reads them.
        const std::size_t iBreak = p_wsScript.find_first_of(u"\r\n", iLineStart);
        std::size_t iNext = iBreak == WideStringView::npos ? p_wsScript.size() : iBreak + 1;
        if (iBreak != WideStringView::npos && p_wsScript[iBreak] == u'\r' && iNext < p_wsScript.size() &&
            p_wsScript[iNext] == u'\n')
            ++iNext;
        if (IsBatchSeparatorLine(p_wsScript.substr(iLineStart, iNext - iLineStart))) {
            Close(iLineStart);
            iBatchStart = iNext;
        }
        iLineStart = iNext;
    }
    if (iBatchStart < p_wsScript.size()) Close(p_wsScript.size());
    return aBatches;
}

}  // namespace qv
