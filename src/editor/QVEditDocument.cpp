// The document's text model, selection and cursor columns.
#include "QVEditDocument.h"

#include "QVFormat.h"
#include "QVStringBuilder.h"
#include "QVTextFile.h"

namespace qv {

// Holds the editor's lines and turns block and cursor positions into text and columns. SetText and
// LoadFromFile replace the lines and then call ResetAfterLoad, because undo steps, block and
// cursor refer to the old text. Block ends are stored as given; GetBlockRange puts them in order
// for GetSelText. Invalidate has the lines parsed again from a row and remembers the lowest such
// row until TakeFirstChangedRow collects it.
void TQVEditDocument::ResetAfterLoad() {
    ResetUndo();
    ClearSelection();
    m_iCursorXCol = 0;
    m_iCursorXActualCol = 0;
    m_iCursorYRow = 0;
    Invalidate(0);
}

void TQVEditDocument::SetText(WideStringView p_wsText) {
    m_oEditLines.SetText(p_wsText);
    ResetAfterLoad();
}

void TQVEditDocument::LoadFromFile(const WideString& p_wsFileName) {
    TQVTextFile oFile;
    oFile.AssignFile(p_wsFileName);
    // Must come before Clear, so that a failure to open leaves the old lines in place.
    oFile.Reset();
    m_oEditLines.Clear();
    try {
        WideString wsLine;
        while (true) {
            oFile.ReadLn(wsLine);
            // A read that reaches the end of the file without text adds no line. One that reaches
            // it with text is added first, so a last line without a line break is kept.
            if (oFile.Eof() && wsLine.empty()) break;
            m_oEditLines.AddLine(wsLine);
            if (oFile.Eof()) break;
        }
    } catch (...) {
        // The old lines are gone by now and those read so far stay, so the state is reset here
        // too; Modified keeps its value.
        oFile.Close();
        ResetAfterLoad();
        throw;
    }
    oFile.Close();
    m_bModified = false;
    ResetAfterLoad();
}

void TQVEditDocument::SaveToFile(const WideString& p_wsFileName) {
    bool bWide = false;
    // One character above U+00FF makes the whole file UTF-16, even one that Windows-1252 can hold,
    // such as the euro sign U+20AC.
    for (int i = 0; i < LineCount() && !bWide; ++i)
        for (char16_t c : m_oEditLines.GetLine(i)->m_wsText)
            if (c > 0xFF) {
                bWide = true;
                break;
            }
    TQVTextFile oFile;
    oFile.AssignFile(p_wsFileName);
    oFile.Rewrite();
    oFile.SetUnicode(bWide);
    for (int i = 0; i < LineCount(); ++i) oFile.WriteLn(m_oEditLines.GetLine(i)->m_wsText);
    oFile.Close();
    // Reached only when no write raised an error, so a failed save leaves Modified as it was.
    m_bModified = false;
}

WideString TQVEditDocument::GetLineWide(int p_iIndex) const {
    const TQVEditLine* pLine = m_oEditLines.GetLine(p_iIndex);
    if (!pLine)
        throw EQVIndexOutOfRange(FormatWide(u"Index out of range, acceptable values are between %d and %d",
                                            {0, LineCount() - 1}));
    return pLine->m_wsText;
}

// Leaves Modified and the first changed row alone; a caller that needs them updated does so
// itself.
void TQVEditDocument::SetLineWide(int p_iIndex, const WideString& p_wsText) {
    TQVEditLine* pLine = m_oEditLines.GetLine(p_iIndex);
    if (!pLine)
        throw EQVIndexOutOfRange(FormatWide(u"Index out of range, acceptable values are between %d and %d",
                                            {0, LineCount() - 1}));
    pLine->SetWideText(p_wsText);
}

// Stores the ends in either order and does not display the block; that takes DisplaySelectedBlock.
void TQVEditDocument::SetSelectedBlock(int p_iStartCol, int p_iStartRow, int p_iEndCol, int p_iEndRow) {
    m_iBlockStartCol = p_iStartCol;
    m_iBlockStartRow = p_iStartRow;
    m_iBlockEndCol = p_iEndCol;
    m_iBlockEndRow = p_iEndRow;
}

void TQVEditDocument::ClearSelection() {
    m_bBlockDisplayed = false;
    SetSelectedBlock(0, 0, 0, 0);
}

TQVBlockRange TQVEditDocument::GetBlockRange() const {
    if (!m_bBlockDisplayed) throw EAssertionFailed(u"GetBlockRange cannot be called if Block is not displayed");
    const bool bBackwards = m_iBlockStartRow > m_iBlockEndRow ||
                            (m_iBlockStartRow == m_iBlockEndRow && m_iBlockStartCol > m_iBlockEndCol);
    // The last row comes before the last column in the result: a block from column 5, row 3 back
    // to column 2, row 1 gives 2, 1, 3, 5.
    if (bBackwards) return {m_iBlockEndCol, m_iBlockEndRow, m_iBlockStartRow, m_iBlockStartCol};
    return {m_iBlockStartCol, m_iBlockStartRow, m_iBlockEndRow, m_iBlockEndCol};
}

namespace {
// Characters p_iFrom..p_iTo-1 of a line taken as padded with spaces.
WideString PaddedPart(const WideString& p_wsLine, int p_iFrom, int p_iTo) {
    WideString wsPart;
    for (int i = p_iFrom; i < p_iTo; ++i)
        wsPart.push_back(i < static_cast<int>(p_wsLine.size()) ? p_wsLine[static_cast<std::size_t>(i)] : u' ');
    return wsPart;
}
}  // namespace

WideString TQVEditDocument::GetSelText() const {
    if (!m_bBlockDisplayed) return WideString();
    const TQVBlockRange oRange = GetBlockRange();
    auto Row = [this](int p_iRow) -> WideString {
        const TQVEditLine* pLine = m_oEditLines.GetLine(p_iRow);
        return pLine ? pLine->m_wsText : WideString();
    };
    if (oRange.m_iFirstRow == oRange.m_iLastRow)
        return PaddedPart(Row(oRange.m_iFirstRow), oRange.m_iFirstCol, oRange.m_iLastCol);
    TQVStringBuilder oText;
    const WideString wsFirst = Row(oRange.m_iFirstRow);
    // A first column beyond the row's end adds nothing; substr would throw there.
    if (oRange.m_iFirstCol < static_cast<int>(wsFirst.size()))
        oText.Append(WideStringView(wsFirst).substr(static_cast<std::size_t>(oRange.m_iFirstCol)));
    for (int iRow = oRange.m_iFirstRow + 1; iRow < oRange.m_iLastRow; ++iRow) {
        oText.Append(u"\r\n");
        oText.Append(Row(iRow));
    }
    oText.Append(u"\r\n");
    // The last column is exclusive. With rows "abc" and "de", a block from column 1 of the first
    // to column 4 of the second gives "bc", CR LF and "de" plus two spaces.
    oText.Append(PaddedPart(Row(oRange.m_iLastRow), 0, oRange.m_iLastCol));
    return oText.ToString();
}

void TQVEditDocument::SelectAll() {
    // Row LineCount does not exist and reads as empty, so the selected text of a document with
    // lines ends in CR LF.
    SetSelectedBlock(0, 0, 0, LineCount());
    DisplaySelectedBlock();
}

WideString TQVEditDocument::DisplayText(int p_iRow) const {
    const TQVEditLine* pLine = m_oEditLines.GetLine(p_iRow);
    if (!pLine) return WideString();
    TQVDisplayLineText oText;
    oText.SetActualText(pLine->m_wsText);
    return oText.m_wsDisplayText;
}

int TQVEditDocument::DisplayToActualCol(int p_iRow, int p_iDisplayCol) const {
    const TQVEditLine* pLine = m_oEditLines.GetLine(p_iRow);
    if (!pLine || p_iDisplayCol < 0) return p_iDisplayCol;
    TQVDisplayLineText oText;
    oText.SetActualText(pLine->m_wsText);
    // Display line indexes count from 1 and columns here from 0, hence the shift in and back out.
    return oText.ToActualIndex(p_iDisplayCol + 1) - 1;
}

int TQVEditDocument::ActualToDisplayCol(int p_iRow, int p_iActualCol) const {
    const TQVEditLine* pLine = m_oEditLines.GetLine(p_iRow);
    if (!pLine || p_iActualCol < 0) return p_iActualCol;
    TQVDisplayLineText oText;
    oText.SetActualText(pLine->m_wsText);
    return oText.ToDisplayIndex(p_iActualCol + 1) - 1;
}

void TQVEditDocument::MoveCursorToDisplayCol(int p_iDisplayCol, int p_iRow) {
    m_iCursorYRow = p_iRow;
    m_iCursorXActualCol = DisplayToActualCol(p_iRow, p_iDisplayCol);
    // Inside a tab's expansion the actual column is the tab's; the display column stays.
    m_iCursorXCol = p_iDisplayCol;
}

void TQVEditDocument::MoveCursorToActualCol(int p_iActualCol, int p_iRow) {
    m_iCursorYRow = p_iRow;
    m_iCursorXActualCol = p_iActualCol;
    m_iCursorXCol = ActualToDisplayCol(p_iRow, p_iActualCol);
}

void TQVEditDocument::Invalidate(int p_iRow) {
    m_oEditLines.ForceReparseFromRow(p_iRow);
    // Calls with rows 7, 3 and 9 leave 3; -1 means no row is pending.
    if (m_iFirstChangedRow < 0 || p_iRow < m_iFirstChangedRow) m_iFirstChangedRow = p_iRow;
}

int TQVEditDocument::TakeFirstChangedRow() {
    const int iRow = m_iFirstChangedRow;
    m_iFirstChangedRow = -1;
    return iRow;
}

}  // namespace qv
