// The editor control: view state, scrolling, caret and painting.
#include "QVEditObjects.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>

#include <cmath>

#include "QVFormat.h"

namespace qv {

namespace {

// Shows a TQVEditDocument in a scrollable Qt widget with a line-number gutter, a caret and
// optional diagnostic marks. Setters and event handlers change the document or the view state, set
// m_bParseNecessary when rows may need lexing, and ask for a repaint. paintEvent then does the
// work in order: metrics, lexing through the last visible row, layout into m_oDisplayLineInfos,
// rows, caret. The top row and left pixel are the real scroll position, and the scroll bars merely
// follow them. The region diagnostics read the layout that the last paint left behind.
QString ToQString(WideStringView p_wsText) {
    // QChar and char16_t are both one 16-bit unit, so the buffer can be read in place; QString
    // copies it, and the view need not outlive the result.
    return QString(reinterpret_cast<const QChar*>(p_wsText.data()), static_cast<qsizetype>(p_wsText.size()));
}

// Line-number digits, 3 by 5 pixels, rows top to bottom, bit 2 the left pixel.
constexpr unsigned char kDigitGlyphs[10][5] = {
    {7, 5, 5, 5, 7},
    {2, 6, 2, 2, 7},
    {7, 1, 7, 4, 7},
    {7, 1, 7, 1, 7},
    {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7},
    {7, 1, 1, 1, 1},
    {7, 5, 7, 5, 7},
    {7, 5, 7, 1, 7},
};
// Stands for every character that is not a digit, such as the minus sign of a negative line
// number: a bar along the bottom row.
constexpr unsigned char kOtherGlyph[5] = {0, 0, 0, 0, 7};

// The gutter's margins around its number: the digits end 6 pixels before its right edge (at
// 3 they seemed to run into the text) and keep at least 4 pixels from its left edge.
constexpr int c_iGutterRightMargin = 6;
constexpr int c_iGutterLeftMargin = 4;

// The number drawn for a line, every digit of it.
WideString LineNumberText(int p_iNumber) { return IntToWide(p_iNumber); }

}  // namespace

TQVFontMeasure::TQVFontMeasure(const QFont& p_oFont) : m_oMetrics(p_oFont) {}

int TQVFontMeasure::TextWidth(WideStringView p_wsText) const {
    return m_oMetrics.horizontalAdvance(ToQString(p_wsText));
}

// The text is ignored: every row is as high as the font, whatever it holds.
int TQVFontMeasure::TextHeight(WideStringView) const { return m_oMetrics.height(); }

// A system colour is looked up in the palette by its low byte, with WindowText for the indexes not
// listed. Any other value holds red in the low byte, then green, then blue, so 0x0000FF is red and
// 0xFF0000 is blue.
QColor EditorColorToQColor(TColor p_kColor, const QPalette& p_oPalette) {
    if (IsSystemColor(p_kColor)) {
        switch (p_kColor & 0xFF) {
            case 0x05: return p_oPalette.color(QPalette::Base);
            case 0x08: return p_oPalette.color(QPalette::Text);
            case 0x0D: return p_oPalette.color(QPalette::Highlight);
            case 0x0E: return p_oPalette.color(QPalette::HighlightedText);
            case 0x0F: return p_oPalette.color(QPalette::Button);
            case 0x10: return p_oPalette.color(QPalette::Dark);
            default: return p_oPalette.color(QPalette::WindowText);
        }
    }
    return QColor(static_cast<int>(p_kColor & 0xFF), static_cast<int>((p_kColor >> 8) & 0xFF),
                  static_cast<int>((p_kColor >> 16) & 0xFF));
}

TQVEdit::TQVEdit(QWidget* p_pParent)
    : QAbstractScrollArea(p_pParent), m_oDoc(std::make_unique<TQVEditDocument>()), m_oFont(QStringLiteral("DejaVu Sans Mono"), 10) {
    // Full hinting rounds the advance to whole pixels, so character cells form an exact grid.
    m_oFont.setHintingPreference(QFont::PreferFullHinting);
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    viewport()->setCursor(Qt::IBeamCursor);
    // Qt then does not erase the viewport before painting, so PaintRow has to fill the full width
    // of its row, or old pixels would remain.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    resize(240, 120);
    const int iWheelLines = QApplication::wheelScrollLines();
    // A system setting of zero or less would leave the wheel without effect, so 3 lines are used
    // instead.
    m_iMouseWheelScrollLines = iWheelLines > 0 ? iWheelLines : 3;
    // Has to run before the cursor height is taken and before UpdateScrollRanges, which divides by
    // the line height and the average character width.
    RecomputeMetrics();
    m_iCursorHeight = m_oMetrics.m_iLineHeight;
    // The horizontal bar counts average character widths over a fixed range that does not depend
    // on the text.
    horizontalScrollBar()->setRange(0, 1023);
    // The bars are followed through actionTriggered, which user actions emit and setValue does
    // not, so UpdateScrollPositions cannot call the handlers back.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &TQVEdit::OnVerticalAction);
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, &TQVEdit::OnHorizontalAction);
    m_oPosCheckTimer.setInterval(50);
    connect(&m_oPosCheckTimer, &QTimer::timeout, this, &TQVEdit::OnPosCheckTimer);
    connect(&m_oCaretTimer, &QTimer::timeout, this, [this] {
        m_bCaretBlinkOn = !m_bCaretBlinkOn;
        RepaintView();
    });
    UpdateScrollRanges();
}

TQVEdit::~TQVEdit() = default;

void TQVEdit::RecomputeMetrics() {
    m_oMeasure = std::make_unique<TQVFontMeasure>(m_oFont);
    // The order matters: the metrics come from the new measure, and the gutter width at the end
    // needs the digit scale.
    m_oMetrics = MeasureFont(*m_oMeasure);
    // The 3 by 5 dot digits are drawn in square blocks, so that they stand at least as tall
    // as the digits of the text beside them (at one pixel a dot they were unreadable next to
    // a 10-point text).
    const int iTextDigit = QFontMetrics(m_oFont).tightBoundingRect(QStringLiteral("0123456789")).height();
    // Rounds up to whole blocks per dot: text digits 8 pixels high give (8 + 4) / 5 = 2, so the
    // drawn digits are 10 pixels high.
    m_iDigitScale = std::max(1, (iTextDigit + 4) / 5);
    FitGutterToLineNumbers();
}

void TQVEdit::FitGutterToLineNumbers() {
    // The widest number is that of the first or the last line (a first number below zero
    // has its sign); each digit takes 4 dots.
    const int iLast = m_iTopLineNumber + std::max(1, LineCount()) - 1;
    const std::size_t iDigits = std::max(LineNumberText(m_iTopLineNumber).size(), LineNumberText(iLast).size());
    const int iNeeded =
        c_iGutterLeftMargin + static_cast<int>(iDigits) * 4 * m_iDigitScale - m_iDigitScale + c_iGutterRightMargin;
    // The width that was set is a minimum; longer numbers widen the gutter beyond it.
    m_iGutterWidth = std::max(m_iGutterSetWidth, iNeeded);
}

// ---- text ----------------------------------------------------------------------------

void TQVEdit::SetText(WideStringView p_wsText) {
    m_oDoc->SetText(p_wsText);
    FitGutterToLineNumbers();
    m_bParseNecessary = true;
    // The view returns to the origin before the ranges are computed, because UpdateScrollRanges
    // also moves the bars to the current position.
    m_iTopmostYRow = 0;
    m_iLeftmostXPixel = 0;
    UpdateScrollRanges();
    UpdateScrollPositions();
    RepaintView();
    FireCursorMove();
}

void TQVEdit::Clear() {
    SetText(u"");
    // Comes after SetText, so the emptied document counts as unmodified whatever SetText left in
    // the flag.
    m_oDoc->SetModified(false);
}

void TQVEdit::LoadFromFile(const WideString& p_wsFileName) {
    try {
        m_oDoc->LoadFromFile(p_wsFileName);
    } catch (...) {
        // The document may have changed before the load failed, so everything derived from its
        // lines is refreshed. The scroll position stays, no cursor move is reported, and the
        // original exception goes on to the caller.
        FitGutterToLineNumbers();
        m_bParseNecessary = true;
        UpdateScrollRanges();
        RepaintView();
        throw;
    }
    FitGutterToLineNumbers();
    m_bParseNecessary = true;
    m_iTopmostYRow = 0;
    m_iLeftmostXPixel = 0;
    UpdateScrollRanges();
    UpdateScrollPositions();
    RepaintView();
    FireCursorMove();
}

void TQVEdit::SaveToFile(const WideString& p_wsFileName) { m_oDoc->SaveToFile(p_wsFileName); }

void TQVEdit::SelectAll() {
    m_oDoc->SelectAll();
    RepaintView();
}

void TQVEdit::TextChanged() {
    const int iRow = m_oDoc->TakeFirstChangedRow();
    // A negative row means that no line has to be lexed again; the gutter is refitted either way,
    // since the number of lines may have changed.
    if (iRow >= 0) m_bParseNecessary = true;
    FitGutterToLineNumbers();
    RepaintView();
}

// ---- properties ----------------------------------------------------------------------

void TQVEdit::SetOverwriteMode(bool p_bValue) {
    // Returning early on an unchanged value means the status callback runs only for a real switch.
    if (p_bValue == m_oDoc->OverwriteMode()) return;
    m_oDoc->SetOverwriteMode(p_bValue);
    // Also repaints, which is needed because the caret is 8 pixels wide in overwrite mode and 2
    // otherwise.
    RestartCaretBlink();
    if (m_oOnStatusUpdate) m_oOnStatusUpdate(this);
}

void TQVEdit::SetFont(const QFont& p_oFont) {
    m_oFont = p_oFont;
    RecomputeMetrics();
    // The caret height and the number of visible rows both follow from the new line height, so the
    // metrics have to be recomputed first.
    m_iCursorHeight = m_oMetrics.m_iLineHeight;
    UpdateScrollRanges();
    RepaintView();
}

void TQVEdit::SetBorderSingle(bool p_bValue) {
    setFrameStyle(p_bValue ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
}

void TQVEdit::SetGutterWidth(int p_iValue) {
    m_iGutterSetWidth = p_iValue;
    FitGutterToLineNumbers();
    RepaintView();
}

void TQVEdit::SetTopLineNumber(int p_iValue) {
    m_iTopLineNumber = p_iValue;
    FitGutterToLineNumbers();
    RepaintView();
}

// Defines one setter per display flag. They repaint only on a change and do not ask for lexing,
// because the flags alter how lines are drawn and not their parse points.
#define QV_EDIT_FLAG_SETTER(Name, Field)     \
    void TQVEdit::Set##Name(bool p_bValue) { \
        if (Field == p_bValue) return;       \
        Field = p_bValue;                    \
        RepaintView();                       \
    }
QV_EDIT_FLAG_SETTER(ShowSpaces, m_bShowSpaces)
QV_EDIT_FLAG_SETTER(ShowTabs, m_bShowTabs)
QV_EDIT_FLAG_SETTER(HighlightUnicodeChars, m_bHighlightUnicodeChars)
QV_EDIT_FLAG_SETTER(ShowParsePoints, m_bShowParsePoints)
QV_EDIT_FLAG_SETTER(ShowActualCursorPos, m_bShowActualCursorPos)
#undef QV_EDIT_FLAG_SETTER

// ---- cursor, caret and scrolling -----------------------------------------------------

int TQVEdit::VisibleRows() const {
    const int iHeight = viewport()->height();
    // Rounds up, so a row cut off at the bottom counts: a height of 100 with 16-pixel lines gives
    // 115 / 16 = 7 rows, the last one partial.
    return (iHeight + m_oMetrics.m_iLineHeight - 1) / m_oMetrics.m_iLineHeight;
}

void TQVEdit::SetTopmostYRow(int p_iValue) {
    // Negative rows are ignored, but there is no upper limit here: the view may be moved past the
    // last line.
    if (p_iValue == m_iTopmostYRow || p_iValue < 0) return;
    m_iTopmostYRow = p_iValue;
    // Rows that come into view may not have been lexed yet. Horizontal scrolling shows the same
    // rows and so does not need this.
    m_bParseNecessary = true;
    UpdateScrollPositions();
    RepaintView();
}

void TQVEdit::SetLeftmostXPixel(int p_iValue) {
    if (p_iValue == m_iLeftmostXPixel || p_iValue < 0) return;
    m_iLeftmostXPixel = p_iValue;
    UpdateScrollPositions();
    RepaintView();
}

void TQVEdit::SetCursorPosition(int p_iDisplayCol, int p_iRow, bool p_bMakeVisible) {
    m_oDoc->MoveCursorToDisplayCol(p_iDisplayCol, p_iRow);
    // Without p_bMakeVisible only the document's cursor moves: no scrolling, no caret update and
    // no cursor callback.
    if (!p_bMakeVisible) return;
    // 15 sets all four bits of the mask, so the view may scroll in every direction.
    EnsureCursorVisible(15);
    UpdateCaret();
    FireCursorMove();
}

int TQVEdit::CaretX() const {
    const WideString wsDisplay = m_oDoc->DisplayText(CursorRow());
    // Measures the cells before the cursor, padded when it stands past the end of the text. The
    // result is a viewport coordinate; a value below the gutter width means the caret is scrolled
    // out on the left.
    return PaddedTextWidth(*m_oMeasure, wsDisplay, CursorColumn()) + m_iGutterWidth - m_iLeftmostXPixel;
}

void TQVEdit::PixelToCursor(int p_iX, int p_iY, int& p_iDisplayCol, int& p_iRow) const {
    // The row is kept from going negative but is not limited to the last line, so a click below
    // the text gives a row past the end.
    p_iRow = std::max(0, m_iTopmostYRow + p_iY / m_oMetrics.m_iLineHeight);
    const int iPixel = std::max(0, p_iX - m_iGutterWidth + m_iLeftmostXPixel);
    const WideString wsDisplay = m_oDoc->DisplayText(p_iRow);
    // PixelToColumn counts columns from 1, the cursor from 0: at display column 0 no cells lie
    // before it.
    p_iDisplayCol = PixelToColumn(*m_oMeasure, wsDisplay, iPixel, m_oMetrics.m_iAvgCharWidth).m_iColumn - 1;
}

// The mask bits allow scrolling towards one side each: 1 left, 2 right, 4 up, 8 down. Nothing is
// updated or repainted when the cursor is already in view.
void TQVEdit::EnsureCursorVisible(int p_iMask) {
    bool bChanged = false;
    bool bVertical = false;
    const int iCaretX = CaretX();
    const int iClientWidth = viewport()->width();
    const WideString wsDisplay = m_oDoc->DisplayText(CursorRow());
    if ((p_iMask & 1) && iCaretX < m_iGutterWidth) {
        // Puts the caret exactly at the gutter's edge, since CaretX then comes to m_iGutterWidth.
        m_iLeftmostXPixel = PaddedTextWidth(*m_oMeasure, wsDisplay, CursorColumn());
        bChanged = true;
    } else if ((p_iMask & 2) && iCaretX > iClientWidth - m_i3DBorderWidth) {
        // The scroll that would bring the caret to the right edge: with a caret at 520, a client
        // width of 500, a border of 2 and no scrolling yet, 520 - 499 = 21. Turning it into a
        // column and back into a width makes the view start at a cell boundary.
        const int iOffset = m_iLeftmostXPixel + iCaretX - (iClientWidth - m_i3DBorderWidth + 1);
        const int k = PixelToColumn(*m_oMeasure, wsDisplay, iOffset, m_oMetrics.m_iAvgCharWidth).m_iColumn;
        m_iLeftmostXPixel = PaddedTextWidth(*m_oMeasure, wsDisplay, k);
        bChanged = true;
    }
    // Counts only whole rows, so the cursor never rests on a cut-off one. A height of 100 with
    // 16-pixel lines gives 5, and a cursor on row 20 moves the top to row 15.
    const int iRows = std::max(0, viewport()->height() / m_oMetrics.m_iLineHeight - 1);
    if ((p_iMask & 4) && CursorRow() < m_iTopmostYRow) {
        m_iTopmostYRow = CursorRow();
        bChanged = bVertical = true;
    } else if ((p_iMask & 8) && CursorRow() > m_iTopmostYRow + iRows) {
        m_iTopmostYRow = CursorRow() - iRows;
        bChanged = bVertical = true;
    }
    if (!bChanged) return;
    if (bVertical) m_bParseNecessary = true;
    UpdateScrollPositions();
    RepaintView();
}

void TQVEdit::UpdateScrollRanges() {
    const int iRows = std::max(1, VisibleRows());
    const int n = std::max(1, LineCount() - iRows);
    QScrollBar* pBar = verticalScrollBar();
    if (n < 32768) {
        m_iScrollVertScale = 1;
        pBar->setRange(0, n - 1);
    } else {
        // From 32768 steps on, one bar step stands for several rows. 100000 lines with 7 visible
        // give n = 99993, a scale of 132759 / 32767 = 4 and a maximum of 24999.
        m_iScrollVertScale = (n + 32766) / 32767;
        pBar->setRange(0, (n + 1 + m_iScrollVertScale - 1) / m_iScrollVertScale);
    }
    // In bar units, like the range; at least 1, so that a large scale does not turn the page step
    // into zero.
    pBar->setPageStep(std::max(1, iRows / m_iScrollVertScale));
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width() / m_oMetrics.m_iAvgCharWidth));
    // Comes last because a new scale changes the bar value that belongs to the same top row.
    UpdateScrollPositions();
}

void TQVEdit::UpdateScrollPositions() {
    // The bar is coarser than the view: at scale 4 the rows 8 to 11 all give 2. The exact row
    // therefore stays in m_iTopmostYRow and is not read back from the bar here.
    const int iVertical = m_iTopmostYRow / m_iScrollVertScale;
    if (verticalScrollBar()->value() != iVertical) {
        // Moving the bar to match the view is not a scroll request, so its signals are held back
        // while the value changes.
        const QSignalBlocker oBlock(verticalScrollBar());
        verticalScrollBar()->setValue(iVertical);
    }
    const int iHorizontal = m_iLeftmostXPixel / m_oMetrics.m_iAvgCharWidth;
    if (horizontalScrollBar()->value() != iHorizontal) {
        const QSignalBlocker oBlock(horizontalScrollBar());
        horizontalScrollBar()->setValue(iHorizontal);
    }
}

void TQVEdit::OnVerticalAction(int p_iAction) {
    QScrollBar* pBar = verticalScrollBar();
    const int iRows = VisibleRows();
    // Starts from the exact top row instead of the bar's value, so a single step moves one line
    // even when a bar step stands for several.
    int iTop = m_iTopmostYRow;
    switch (p_iAction) {
        case QAbstractSlider::SliderSingleStepSub:
            if (iTop > 0) --iTop;
            break;
        case QAbstractSlider::SliderSingleStepAdd: ++iTop; break;
        case QAbstractSlider::SliderPageStepSub: iTop = std::max(0, iTop - iRows); break;
        case QAbstractSlider::SliderPageStepAdd: iTop += iRows; break;
        // Dragging is the one action that takes its row from the bar, and so it lands on multiples
        // of the scale.
        case QAbstractSlider::SliderMove: iTop = pBar->sliderPosition() * m_iScrollVertScale; break;
        case QAbstractSlider::SliderToMinimum: iTop = 0; break;
        // The end of the bar brings the last line to the top of the view.
        case QAbstractSlider::SliderToMaximum: iTop = std::max(0, LineCount() - 1); break;
        default: return;
    }
    m_iTopmostYRow = iTop;
    m_bParseNecessary = true;
    // Qt has already moved the slider by its own step but has not yet applied the value. Setting
    // the position here replaces that step with the one that matches the row, cut to the bar's
    // maximum.
    pBar->setSliderPosition(std::min(pBar->maximum(), m_iTopmostYRow / m_iScrollVertScale));
    UpdateCaret();
    RepaintView();
}

void TQVEdit::OnHorizontalAction(int p_iAction) {
    QScrollBar* pBar = horizontalScrollBar();
    const int iAvg = m_oMetrics.m_iAvgCharWidth;
    // The view position is in pixels while the bar counts average character widths, so single
    // steps, drags and the end position are converted through iAvg.
    int iLeft = m_iLeftmostXPixel;
    switch (p_iAction) {
        case QAbstractSlider::SliderSingleStepSub:
            if (iLeft > 0) iLeft = std::max(0, iLeft - iAvg);
            break;
        case QAbstractSlider::SliderSingleStepAdd: iLeft += iAvg; break;
        case QAbstractSlider::SliderPageStepSub: iLeft = std::max(0, iLeft - viewport()->width()); break;
        case QAbstractSlider::SliderPageStepAdd: iLeft += viewport()->width(); break;
        case QAbstractSlider::SliderMove: iLeft = pBar->sliderPosition() * iAvg; break;
        case QAbstractSlider::SliderToMinimum: iLeft = 0; break;
        case QAbstractSlider::SliderToMaximum: iLeft = 1024 * iAvg; break;
        default: return;
    }
    m_iLeftmostXPixel = iLeft;
    pBar->setSliderPosition(std::min(pBar->maximum(), m_iLeftmostXPixel / iAvg));
    UpdateCaret();
    RepaintView();
}

void TQVEdit::wheelEvent(QWheelEvent* p_pEvent) {
    const int iDelta = p_pEvent->angleDelta().y();
    // A purely horizontal movement has no vertical delta and leaves the view alone.
    if (iDelta == 0) return;
    // One wheel notch is 120 units. Smaller deltas still count as one notch; 240 units at 3 lines
    // per notch scroll 6 rows.
    const int iNotches = std::max(1, std::abs(iDelta) / 120);
    const int iStep = m_iMouseWheelScrollLines * iNotches;
    m_iTopmostYRow = iDelta < 0 ? m_iTopmostYRow + iStep : std::max(0, m_iTopmostYRow - iStep);
    m_bParseNecessary = true;
    UpdateScrollPositions();
    UpdateCaret();
    RepaintView();
    p_pEvent->accept();
}

void TQVEdit::resizeEvent(QResizeEvent* p_pEvent) {
    QAbstractScrollArea::resizeEvent(p_pEvent);
    // Lines from the top row down lose their parse points, and the flag makes the next paint lex
    // them again through the new last row.
    m_oDoc->Lines().ForceReparseFromRow(m_iTopmostYRow);
    m_bParseNecessary = true;
    // The number of visible rows and both page steps depend on the viewport size.
    UpdateScrollRanges();
}

void TQVEdit::focusInEvent(QFocusEvent* p_pEvent) {
    QAbstractScrollArea::focusInEvent(p_pEvent);
    m_bPositionAtTextEnd = true;
    m_bCaretDisplayed = true;
    // Starts the timer only while the widget has focus, and shows the caret at once instead of
    // waiting for the next blink.
    RestartCaretBlink();
}

void TQVEdit::focusOutEvent(QFocusEvent* p_pEvent) {
    QAbstractScrollArea::focusOutEvent(p_pEvent);
    m_bCaretDisplayed = false;
    // Without focus the caret is not drawn, so blinking would only cause needless repaints.
    m_oCaretTimer.stop();
    RepaintView();
}

void TQVEdit::RestartCaretBlink() {
    // Every restart begins with the caret visible, so it does not vanish while the cursor is
    // moving.
    m_bCaretBlinkOn = true;
    // The flash time covers one on and off cycle in milliseconds, so the timer runs at half of it:
    // 1000 toggles the caret every 500. Zero or less means a steady caret with no timer.
    const int iFlash = QApplication::cursorFlashTime();
    if (hasFocus() && iFlash > 0)
        m_oCaretTimer.start(iFlash / 2);
    else
        m_oCaretTimer.stop();
    RepaintView();
}

void TQVEdit::UpdateCaret() {
    if (!hasFocus()) return;
    // m_iMaxRows is an absolute row number set by the last paintEvent, not a count of rows.
    m_bCaretDisplayed = CursorRow() >= m_iTopmostYRow && CursorRow() <= m_iMaxRows;
    RestartCaretBlink();
}

void TQVEdit::FireCursorMove() {
    if (m_oOnCursorMove) m_oOnCursorMove(this);
}

// ---- diagnostics ---------------------------------------------------------------------

const TQVDisplayLineInfo* TQVEdit::GetDisplayLineInfo(int p_iRow) const {
    // Counts from the row that was on top at the last paint, which can differ from m_iTopmostYRow
    // after scrolling. If that paint began at row 50, row 53 is entry 3; rows outside it give
    // nullptr.
    const int iIndex = p_iRow - m_iDisplayLineInfoTopRow;
    if (iIndex < 0 || iIndex >= static_cast<int>(m_oDisplayLineInfos.size())) return nullptr;
    return m_oDisplayLineInfos[static_cast<std::size_t>(iIndex)].get();
}

int TQVEdit::GetRegionCount(int p_iRow) const {
    const TQVDisplayLineInfo* pInfo = GetDisplayLineInfo(p_iRow);
    return pInfo ? pInfo->m_oTextRegionStyleList.GetItemCount() : 0;
}

bool TQVEdit::GetRegionDescripWide(int p_iRow, int p_iIndex, WideString& p_wsText) const {
    const TQVDisplayLineInfo* pInfo = GetDisplayLineInfo(p_iRow);
    // On false, p_wsText is left untouched.
    if (!pInfo || p_iIndex < 0 || p_iIndex >= pInfo->m_oTextRegionStyleList.GetItemCount()) return false;
    const TQVTextRegionStyle& oRegion = *pInfo->m_oTextRegionStyleList.GetItem(p_iIndex);
    WideString wsLine;
    // A row without a line reference has no parsed state to report, so it gets a fixed text and
    // its styles are left out.
    if (pInfo->m_pLineRef) {
        WideString wsStyles;
        const std::pair<TFontStyles, const char16_t*> aNames[] = {
            {fsBold, u"Bold"}, {fsItalic, u"Italic"}, {fsUnderline, u"Underline"}, {fsStrikeOut, u"Strike Out"}};
        for (const auto& [kStyle, wsName] : aNames) {
            if (!(oRegion.m_kFontStyle & kStyle)) continue;
            if (!wsStyles.empty()) wsStyles += u",";
            wsStyles += wsName;
        }
        wsLine = FormatWide(u"%s/FC:%08X/BC:%08X/FS:%s",
                            {pInfo->m_pLineRef->m_bParsed ? u"[parsed]" : u"[not parsed]",
                             static_cast<unsigned>(oRegion.m_kFontColor), static_cast<unsigned>(oRegion.m_kBackColor),
                             wsStyles});
    } else {
        wsLine = u"[no line ref]";
    }
    p_wsText = FormatWide(u"%d to %d:%s", {oRegion.m_iIndexStart, oRegion.m_iIndexEnd, wsLine});
    return true;
}

std::vector<WideString> TQVEdit::RegionInfo() const {
    std::vector<WideString> oInfo;
    // Writes two entries per line of text. Regions exist just for rows laid out by the last paint,
    // so other rows show an empty list, while parse points appear wherever a line holds them.
    for (int iRow = 0; iRow < LineCount(); ++iRow) {
        WideString wsRegions;
        for (int i = 0; i < GetRegionCount(iRow); ++i) {
            WideString wsRegion;
            GetRegionDescripWide(iRow, i, wsRegion);
            wsRegions += wsRegion + u"; ";
        }
        oInfo.push_back(FormatWide(u"Line %d: %s", {iRow, wsRegions}));
        WideString wsPoints;
        const TQVEditLine* pLine = m_oDoc->Lines().GetLine(iRow);
        if (pLine && pLine->m_oParsePoints) {
            for (int i = 0; i < pLine->m_oParsePoints->Count(); ++i) {
                const TQVParsePoint* p = pLine->m_oParsePoints->GetItem(i);
                wsPoints += FormatWide(u"[%s:%d:%d]; ",
                                       {ParsePointTypeToStr(p->m_kParsePointType), p->m_iStartCol, p->m_iEndCol});
            }
        }
        oInfo.push_back(FormatWide(u"(parse pts: %s)", {wsPoints}));
    }
    return oInfo;
}

// ---- painting ------------------------------------------------------------------------

void TQVEdit::PaintLineNumber(QPainter& p_oPainter, int p_iNumber, int p_iTop) {
    // The whole number, ending at the gutter's right edge; the gutter is wide enough for it.
    const WideString wsNumber = LineNumberText(p_iNumber);
    const int iScale = m_iDigitScale;
    const int iLineHeight = m_oMetrics.m_iLineHeight;
    // Centres the five dot rows in the line: 16 pixels at scale 2 leave (16 - 10) / 2 = 3 above.
    const int iTop = p_iTop + std::max(0, (iLineHeight - 5 * iScale) / 2);
    const int iRight = m_iGutterWidth - c_iGutterRightMargin;
    const int iCount = static_cast<int>(wsNumber.size());
    // The text colour of the button face the gutter is filled with: the button shadow drawn
    // there read at little more than 2 to 1.
    const QColor oColor = palette().color(QPalette::ButtonText);
    p_oPainter.save();
    // Keeps digits taller than the line from spilling into the neighbouring rows.
    p_oPainter.setClipRect(0, p_iTop, m_iGutterWidth, iLineHeight);
    for (int iPos = 0; iPos < iCount; ++iPos) {
        const char16_t c = wsNumber[static_cast<std::size_t>(iPos)];
        const unsigned char* aGlyph = (c >= u'0' && c <= u'9') ? kDigitGlyphs[c - u'0'] : kOtherGlyph;
        // Each digit takes four dots, the last one without its gap. With a gutter of 32, three
        // digits and scale 2, iRight is 26 and the digits start at 4, 12 and 20, the last ending
        // just before 26.
        const int x = iRight - (iCount - iPos) * 4 * iScale + iScale;
        for (int iLine = 0; iLine < 5; ++iLine)
            for (int iBit = 0; iBit < 3; ++iBit)
                if (aGlyph[iLine] & (4 >> iBit))
                    p_oPainter.fillRect(x + iBit * iScale, iTop + iLine * iScale, iScale, iScale, oColor);
    }
    p_oPainter.restore();
}

void TQVEdit::PaintMarker(QPainter& p_oPainter, int x, int y, bool p_bZigzag, const QColor& p_oColor) {
    auto Dot = [&](int p_iX, int p_iY) { p_oPainter.fillRect(p_iX, p_iY, 1, 1, p_oColor); };
    if (p_bZigzag) {
        // Seven dots alternating between y and y + 1.
        for (int i = 0; i < 7; ++i) Dot(x + i, y + (i % 2));
        return;
    }
    // Rows of one, three and five dots form a small triangle pointing up, with its tip at x.
    Dot(x, y - 1);
    for (int i = -1; i <= 1; ++i) Dot(x + i, y);
    for (int i = -2; i <= 2; ++i) Dot(x + i, y + 1);
}

// Draws one row from its layout: first the styled text pieces from left to right, then the gutter
// over them, then the optional markers. The fills together cover the full width, as the opaque
// viewport requires.
void TQVEdit::PaintRow(QPainter& p_oPainter, const TQVDisplayLineInfo& p_oInfo, int p_iRow, int p_iTop) {
    const QPalette& oPalette = palette();
    const int iLineHeight = m_oMetrics.m_iLineHeight;
    const int iWidth = viewport()->width();
    const TQVDisplayLineText& oText = p_oInfo.m_oLineText;
    // The list keeps the position of the walk from GetFirstTextRegionWide to GetNextTextRegion in
    // itself, so a const list cannot be iterated.
    TQVTextRegionStyleList& oRegions = const_cast<TQVTextRegionStyleList&>(p_oInfo.m_oTextRegionStyleList);
    const QColor oLineBack = EditorColorToQColor(oRegions.m_kLineBackColor, oPalette);
    const int iTextLeft = m_iGutterWidth - p_oInfo.m_iLeftmostShift;
    p_oPainter.fillRect(iTextLeft - 2, p_iTop, 3, iLineHeight, oLineBack);

    const int iFirstActual = oText.ToActualIndex(p_oInfo.m_iLeftmostIndex);
    // The view may begin inside a tab. For "a", tab, "b" with the leftmost display index at 5, the
    // first stored character is the tab, whose cells begin at 2, so 3 cells are cut from its
    // front.
    const int iCut = p_oInfo.m_iLeftmostIndex - oText.ToDisplayIndex(iFirstActual);
    TQVTextPiece oPiece = oRegions.GetFirstTextRegionWide(oText.m_wsActualText, iFirstActual);
    WideString wsPiece = oText.GetRegionTextWide(oPiece.m_iStart, oPiece.m_iEnd);
    wsPiece.erase(0, std::min<std::size_t>(wsPiece.size(), static_cast<std::size_t>(iCut)));
    int iLeft = iTextLeft;
    // The cell is one pixel wider than its text, and the next piece starts at iRight - 1. From 40
    // with a width of 24 the cell ends at 65 and the next text starts at 64, exactly after this
    // one.
    int iRight = oPiece.m_bToEnd ? iWidth : iLeft + m_oMeasure->TextWidth(wsPiece) + 1;
    const int iAscent = QFontMetrics(m_oFont).ascent();
    // A piece with no text can still carry a region to be filled, so the walk ends only when both
    // are missing.
    while (!wsPiece.empty() || oPiece.m_pRegion) {
        // Text outside every region takes the style of the whole line.
        TQVTextStyle oStyle{oRegions.m_kLineFontColor, oRegions.m_kLineBackColor, oRegions.m_kLineFontStyle};
        if (oPiece.m_pRegion)
            oStyle = {oPiece.m_pRegion->m_kFontColor, oPiece.m_pRegion->m_kBackColor, oPiece.m_pRegion->m_kFontStyle};
        const QRect oCell(iLeft, p_iTop, iRight - iLeft, iLineHeight);
        p_oPainter.fillRect(oCell, EditorColorToQColor(oStyle.m_kBackColor, oPalette));
        if (!wsPiece.empty()) {
            QFont oFont = m_oFont;
            oFont.setBold(oStyle.m_kFontStyle & fsBold);
            oFont.setItalic(oStyle.m_kFontStyle & fsItalic);
            oFont.setUnderline(oStyle.m_kFontStyle & fsUnderline);
            oFont.setStrikeOut(oStyle.m_kFontStyle & fsStrikeOut);
            p_oPainter.setFont(oFont);
            p_oPainter.setPen(EditorColorToQColor(oStyle.m_kFontColor, oPalette));
            p_oPainter.save();
            p_oPainter.setClipRect(oCell);
            const int iLift = (oStyle.m_kFontStyle & fsItalic) ? 1 : 0;
            p_oPainter.drawText(iLeft, p_iTop + iAscent - iLift, ToQString(wsPiece));
            p_oPainter.restore();
        }
        oPiece = oRegions.GetNextTextRegion();
        wsPiece = oText.GetRegionTextWide(oPiece.m_iStart, oPiece.m_iEnd);
        iLeft = iRight - 1;
        iRight = oPiece.m_bToEnd ? iWidth : iRight + m_oMeasure->TextWidth(wsPiece);
    }
    if (iRight < iWidth) p_oPainter.fillRect(iRight, p_iTop, iWidth - iRight, iLineHeight, oLineBack);

    // Filled after the text, because with a leftmost shift the first piece starts left of the
    // gutter's edge and would otherwise show through under the number.
    p_oPainter.fillRect(0, p_iTop, m_iGutterWidth, iLineHeight, EditorColorToQColor(clBtnFace, oPalette));
    if (p_oInfo.m_pLineRef) PaintLineNumber(p_oPainter, p_oInfo.m_iLineNumber, p_iTop);

    // Left edge of the cell of a stored column (1-based), or -1 when it is left of the view.
    auto CellX = [&](int p_iActualCol) {
        // Marker positions are stored columns, so they pass through the tab mapping before being
        // measured.
        const int iDisplay = oText.ToDisplayIndex(p_iActualCol);
        if (iDisplay < p_oInfo.m_iLeftmostIndex) return -1;
        // Subtracts the width scrolled out on the left, so the first visible cell lands at
        // iTextLeft, where the text pieces begin.
        return iTextLeft + PaddedTextWidth(*m_oMeasure, oText.m_wsDisplayText, iDisplay - 1) -
               PaddedTextWidth(*m_oMeasure, oText.m_wsDisplayText, p_oInfo.m_iLeftmostIndex - 1);
    };
    if (m_bShowParsePoints && p_oInfo.m_pLineRef && p_oInfo.m_pLineRef->HasParsePoints()) {
        const TQVParsePoints& oPoints = *p_oInfo.m_pLineRef->m_oParsePoints;
        const int y = p_iTop + iLineHeight - 2;
        for (int i = 0; i < oPoints.Count(); ++i) {
            const int xStart = CellX(oPoints.GetItem(i)->m_iStartCol);
            // Red marks the first character of a parse point and blue the last; for a quote both
            // fall on the same cell, and blue is drawn over red.
            if (xStart >= 0) PaintMarker(p_oPainter, xStart, y, true, EditorColorToQColor(0x0000FF, oPalette));
            const int xEnd = CellX(oPoints.GetItem(i)->m_iEndCol);
            if (xEnd >= 0) PaintMarker(p_oPainter, xEnd, y, true, EditorColorToQColor(0xFF0000, oPalette));
        }
    }
    if (m_bShowActualCursorPos && p_iRow == CursorRow()) {
        // The cursor index counts from 0 and CellX from 1, so the marker points at the character
        // after the cursor.
        const int x = CellX(CursorColIndex() + 1);
        if (x >= 0) PaintMarker(p_oPainter, x, p_iTop + iLineHeight, false, EditorColorToQColor(0x008000, oPalette));
    }
}

void TQVEdit::paintEvent(QPaintEvent*) {
    // The gutter width and digit scale are refreshed first, because the row layout, the caret
    // position and the drawing below all use these values.
    RecomputeMetrics();
    const int iRows = VisibleRows();
    const int iLastRow = m_iTopmostYRow + iRows - 1;
    if (m_bParseNecessary) {
        // Lexing has to come before the layout, which is built from the same lines.
        m_oDoc->Lines().ParseToRow(iLastRow);
        m_bParseNecessary = false;
    }
    TQVBlockRange oBlock;
    if (m_oDoc->IsTextSelected()) oBlock = m_oDoc->GetBlockRange();
    TQVLayoutOptions oOptions;
    oOptions.m_bShowTabs = m_bShowTabs;
    oOptions.m_bShowSpaces = m_bShowSpaces;
    oOptions.m_bHighlightUnicodeChars = m_bHighlightUnicodeChars;
    oOptions.m_iTopLineNumber = m_iTopLineNumber;
    m_oDisplayLineInfos = BuildDisplayLineInfos(m_oDoc->Lines(), m_oDoc->IsTextSelected() ? &oBlock : nullptr,
                                                m_iTopmostYRow, iLastRow, m_iLeftmostXPixel, *m_oMeasure, oOptions);
    // Stored together with the new layout, since GetDisplayLineInfo needs both to find a row, in
    // the loop below as well.
    m_iDisplayLineInfoTopRow = m_iTopmostYRow;

    QPainter oPainter(viewport());
    const int iHeight = viewport()->height();
    int iRow = m_iTopmostYRow;
    for (int y = 0; y < iHeight; y += m_oMetrics.m_iLineHeight, ++iRow) {
        const TQVDisplayLineInfo* pInfo = GetDisplayLineInfo(iRow);
        if (pInfo) PaintRow(oPainter, *pInfo, iRow, y);
    }
    // One past the last row drawn: a top row of 50 and 7 rows give 57.
    m_iMaxRows = iRow;
    if (hasFocus() && m_bCaretDisplayed && m_bCaretBlinkOn && CursorRow() >= m_iTopmostYRow &&
        CursorRow() <= m_iMaxRows) {
        const int iCaretWidth = OverwriteMode() ? 8 : 2;
        const int x = CaretX();
        // A caret left of this edge would be drawn over the line numbers.
        if (x >= m_iGutterWidth) {
            // Difference with white inverts the pixels beneath, so the character under a wide
            // overwrite caret stays readable.
            oPainter.setCompositionMode(QPainter::CompositionMode_Difference);
            oPainter.fillRect(x, (CursorRow() - m_iTopmostYRow) * m_oMetrics.m_iLineHeight, iCaretWidth,
                              m_iCursorHeight, Qt::white);
        }
    }
}

}  // namespace qv
