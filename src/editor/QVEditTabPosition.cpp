// Tab expansion and the stored/display position mapping.
#include "QVEditTabPosition.h"

#include "QVCommonExceptions.h"
#include "QVFormat.h"

namespace qv {

// Turns a stored line into the text shown on screen and maps positions between the two.
// SetActualText builds the display text and notes, for each tab, its stored position and the last
// display cell it fills. The two index conversions look only at that tab list, because all other
// characters take exactly one cell. GetRegionTextWide builds on ToDisplayIndex to cut out the
// cells of a stored range. The flags take effect only when SetActualText runs again.
void TQVDisplayLineText::SetActualText(const WideString& p_wsText) {
    m_oTabPositions.clear();
    WideString wsDisplay;
    wsDisplay.reserve(p_wsText.size());
    int iActual = 0;
    for (char16_t c : p_wsText) {
        ++iActual;
        if (c == u'\t') {
            // The width depends on the cells already produced: after one character a tab takes 7
            // cells, after eight it takes 8.
            const int iCells = TabCells(static_cast<int>(wsDisplay.size()));
            wsDisplay.push_back(m_bShowTabs ? u'\u00BB' : u' ');
            wsDisplay.append(static_cast<std::size_t>(iCells - 1), u' ');
            m_oTabPositions.push_back({iActual, static_cast<int>(wsDisplay.size())});
            continue;
        }
        // The space mark U+00B7 is below 0x100, so the test on the next line leaves it alone.
        if (m_bShowSpaces && c == u' ') c = u'\u00B7';
        if (m_bShowUnicodeChars && c > 0xFF) c = u'\u00A4';
        wsDisplay.push_back(c);
    }
    m_wsActualText = p_wsText;
    m_wsDisplayText = std::move(wsDisplay);
}

// Adds the shift of the last tab before the position. For "a", tab, "b" the tab is stored as 2 and
// 8, so stored 3 gives 3 - 2 + 8 = 9, while the tab itself gives 2, its first cell.
int TQVDisplayLineText::ToDisplayIndex(int p_iActualIndex) const {
    if (p_iActualIndex < 1)
        throw ERangeError(FormatWide(u"ToDisplayIndex(%d) is invalid, out of range", {p_iActualIndex}));
    const TQVTabPosition* pTab = nullptr;
    for (const TQVTabPosition& oTab : m_oTabPositions) {
        if (oTab.m_iActualIndex >= p_iActualIndex) break;
        pTab = &oTab;
    }
    if (!pTab) return p_iActualIndex;
    return p_iActualIndex - pTab->m_iActualIndex + pTab->m_iDisplayIndex;
}

int TQVDisplayLineText::ToActualIndex(int p_iDisplayIndex) const {
    if (p_iDisplayIndex < 1)
        throw ERangeError(FormatWide(u"ToActualIndex(%d) is invalid, out of range", {p_iDisplayIndex}));
    int iBeforeDisplay = 0;
    int iBeforeActual = 0;
    for (const TQVTabPosition& oTab : m_oTabPositions) {
        if (oTab.m_iDisplayIndex > p_iDisplayIndex) {
            // Characters between the previous tab and this one.
            const int iBetween = oTab.m_iActualIndex - iBeforeActual - 1;
            // Past the plain characters but before the tab's last cell means inside the tab. For
            // "a", tab, "b", display 5 has iBetween 1, and 0 + 1 < 5 returns stored 2.
            if (iBeforeDisplay + iBetween < p_iDisplayIndex) return oTab.m_iActualIndex;
            return p_iDisplayIndex - iBeforeDisplay + iBeforeActual;
        }
        iBeforeDisplay = oTab.m_iDisplayIndex;
        iBeforeActual = oTab.m_iActualIndex;
    }
    if (m_oTabPositions.empty()) {
        iBeforeDisplay = 1;
        iBeforeActual = 1;
    }
    if (p_iDisplayIndex < iBeforeDisplay)
        throw EQVInternalError(
            FormatWide(u"Unexpected error: ToActualIndex(%d) is invalid, out of range", {p_iDisplayIndex}));
    return p_iDisplayIndex - iBeforeDisplay + iBeforeActual;
}

WideString TQVDisplayLineText::GetRegionTextWide(int p_iStart, int p_iEnd) const {
    if (p_iEnd < p_iStart) return WideString();
    const int iS = ToDisplayIndex(p_iStart);
    // The first cell of the next character less one is the last cell of p_iEnd, so a tab at the
    // end of the range yields its whole expansion.
    const int iE = ToDisplayIndex(p_iEnd + 1) - 1;
    const int iLength = static_cast<int>(m_wsDisplayText.size());
    if (iS > iLength) return WideString(static_cast<std::size_t>(iE - iS + 1), u' ');
    WideString wsText = m_wsDisplayText.substr(static_cast<std::size_t>(iS - 1),
                                               static_cast<std::size_t>(std::min(iE, iLength) - iS + 1));
    if (iE > iLength) wsText.append(static_cast<std::size_t>(iE - iLength), u' ');
    return wsText;
}

}  // namespace qv
