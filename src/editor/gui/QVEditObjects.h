// TQVEdit: the program's own T-SQL editor control. It keeps its text in a TQVEditDocument,
// lexes lazily down to the last painted row, and paints its viewport itself: coloured
// regions per row, a gutter with line numbers in a 3 by 5 pixel font, the selection and the
// caret. Scrolling is by rows and pixels; texts longer than the scroll bar's range scale it.
#pragma once
#include <QAbstractScrollArea>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

#include "QVEditDocument.h"
#include "QVEditLayout.h"

namespace qv {

class TQVEdit;
// Fired after the cursor moved, and when the overwrite mode changed.
using TQVCursorMoveEvent = std::function<void(TQVEdit*)>;
using TQVStatusUpdateEvent = std::function<void(TQVEdit*)>;

// Text measured with a Qt font.
class TQVFontMeasure : public TQVTextMeasure {
public:
    explicit TQVFontMeasure(const QFont& p_oFont);
    int TextWidth(WideStringView p_wsText) const override;
    int TextHeight(WideStringView p_wsText) const override;

private:
    QFontMetrics m_oMetrics;
};

// The platform colour of a colour value: system colours come from the palette.
QColor EditorColorToQColor(TColor p_kColor, const QPalette& p_oPalette);

class TQVEdit : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TQVEdit(QWidget* p_pParent = nullptr);
    ~TQVEdit() override;

    // ---- text ----
    WideString Text() const { return m_oDoc->GetText(); }
    // Replaces the text and resets the view: undo cleared, no block, top row 0, horizontal
    // offset 0, cursor at the start. Modified stays.
    void SetText(WideStringView p_wsText);
    // Empty text, no undo, not modified.
    void Clear();
    void LoadFromFile(const WideString& p_wsFileName);
    void SaveToFile(const WideString& p_wsFileName);
    int LineCount() const { return m_oDoc->LineCount(); }
    WideString GetLineWide(int p_iIndex) const { return m_oDoc->GetLineWide(p_iIndex); }
    void SetLineWide(int p_iIndex, const WideString& p_wsText) { m_oDoc->SetLineWide(p_iIndex, p_wsText); }

    // ---- selection ----
    WideString SelText() const { return m_oDoc->GetSelText(); }
    void SelectAll();
    void SetSelectedBlock(int p_iStartCol, int p_iStartRow, int p_iEndCol, int p_iEndRow) {
        m_oDoc->SetSelectedBlock(p_iStartCol, p_iStartRow, p_iEndCol, p_iEndRow);
    }
    void DisplaySelectedBlock() { m_oDoc->DisplaySelectedBlock(); }
    void HideSelectedBlock() { m_oDoc->HideSelectedBlock(); }
    void ClearSelection() { m_oDoc->ClearSelection(); }
    bool IsTextSelected() const { return m_oDoc->IsTextSelected(); }

    // ---- cursor and view ----
    // Moves the cursor to a display column and row; with p_bMakeVisible scrolls it into view
    // on all four sides, places the caret and fires OnCursorMove.
    void SetCursorPosition(int p_iDisplayCol, int p_iRow, bool p_bMakeVisible);
    int CursorColumn() const { return m_oDoc->CursorColumn(); }
    void SetCursorColumn(int p_iValue) { SetCursorPosition(p_iValue, CursorRow(), true); }
    int CursorRow() const { return m_oDoc->CursorRow(); }
    void SetCursorRow(int p_iValue) { SetCursorPosition(CursorColumn(), p_iValue, true); }
    int CursorColIndex() const { return m_oDoc->CursorColIndex(); }
    int TopmostYRow() const { return m_iTopmostYRow; }
    void SetTopmostYRow(int p_iValue);
    int LeftmostXPixel() const { return m_iLeftmostXPixel; }
    void SetLeftmostXPixel(int p_iValue);
    // Sides to check: 1 left, 2 right, 4 top, 8 bottom.
    void EnsureCursorVisible(int p_iMask);
    int VisibleRows() const;
    int ScrollVertScale() const { return m_iScrollVertScale; }
    // Rows per wheel notch.
    int MouseWheelScrollLines() const { return m_iMouseWheelScrollLines; }
    void SetMouseWheelScrollLines(int p_iValue) { m_iMouseWheelScrollLines = p_iValue; }

    // ---- editing ----
    // The clipboard holds the selected text (line breaks as LF, the platform's own).
    void CopyToClipboard();
    // With a displayed block: copy, then delete it. Nothing without a block or read-only.
    void CutToClipboard();
    // Replaces a displayed block with the clipboard text (LF and CR LF become line breaks).
    void PasteFromClipboard();
    // One undo step; nothing in read-only mode.
    void Undo();
    void ClearUndo() { m_oDoc->ClearUndo(); }
    void SetLastUndoGroupNextFlag(bool p_bValue) { m_oDoc->SetLastUndoGroupNextFlag(p_bValue); }
    void UpdateLineTextWithUndoWide(int p_iIndex, const WideString& p_wsText, bool p_bGroupNext) {
        m_oDoc->UpdateLineTextWithUndoWide(p_iIndex, p_wsText, p_bGroupNext);
    }
    // Selects the word at the cursor (Ctrl+W).
    void SelectWordAtCursor();
    // A menu of the owner replaces the built-in context menu.
    void SetPopupMenu(QMenu* p_pMenu) { m_pPopupMenu = p_pMenu; }
    // The built-in context menu, created on first use.
    QMenu* BuiltInPopupMenu();
    bool IsDragSelecting() const { return m_bDragSelecting; }
    bool IsBlockDragging() const { return m_bBlockDragging; }
    // Whether the timer that scrolls and extends a selection dragged past an edge is running.
    bool AutoScrollTimerActive() const { return m_oPosCheckTimer.isActive(); }

    // ---- properties ----
    bool Modified() const { return m_oDoc->Modified(); }
    void SetModified(bool p_bValue) { m_oDoc->SetModified(p_bValue); }
    bool ReadOnly() const { return m_oDoc->ReadOnly(); }
    void SetReadOnly(bool p_bValue) { m_oDoc->SetReadOnly(p_bValue); }
    bool OverwriteMode() const { return m_oDoc->OverwriteMode(); }
    void SetOverwriteMode(bool p_bValue);
    const QFont& Font() const { return m_oFont; }
    void SetFont(const QFont& p_oFont);
    // Single: a sunken frame; none: no frame.
    bool BorderSingle() const { return frameShape() != QFrame::NoFrame; }
    void SetBorderSingle(bool p_bValue);
    // The gutter's width in pixels: the width set, widened to hold every digit of the
    // last line's number.
    int GutterWidth() const { return m_iGutterWidth; }
    void SetGutterWidth(int p_iValue);
    int TopLineNumber() const { return m_iTopLineNumber; }
    void SetTopLineNumber(int p_iValue);
    bool ShowSpaces() const { return m_bShowSpaces; }
    void SetShowSpaces(bool p_bValue);
    bool ShowTabs() const { return m_bShowTabs; }
    void SetShowTabs(bool p_bValue);
    bool HighlightUnicodeChars() const { return m_bHighlightUnicodeChars; }
    void SetHighlightUnicodeChars(bool p_bValue);
    bool ShowParsePoints() const { return m_bShowParsePoints; }
    void SetShowParsePoints(bool p_bValue);
    bool ShowActualCursorPos() const { return m_bShowActualCursorPos; }
    void SetShowActualCursorPos(bool p_bValue);
    void SetOnCursorMove(TQVCursorMoveEvent p_oHandler) { m_oOnCursorMove = std::move(p_oHandler); }
    void SetOnStatusUpdate(TQVStatusUpdateEvent p_oHandler) { m_oOnStatusUpdate = std::move(p_oHandler); }

    // ---- layout, for the painter and diagnostics ----
    const TQVFontMetrics& Metrics() const { return m_oMetrics; }
    // The display record of a painted row; nullptr for a row after the last record.
    const TQVDisplayLineInfo* GetDisplayLineInfo(int p_iRow) const;
    // Regions of a painted row; 0 when it has none.
    int GetRegionCount(int p_iRow) const;
    // "%d to %d:[parsed]/FC:.../BC:.../FS:..." of one region; false when there is none.
    bool GetRegionDescripWide(int p_iRow, int p_iIndex, WideString& p_wsText) const;
    // For each stored line: "Line %d: " with its painted regions' descriptions, then
    // "(parse pts: ...)" with its parse points.
    std::vector<WideString> RegionInfo() const;
    // Pixel x of the caret in the viewport.
    int CaretX() const;
    // Display column and row under a viewport pixel.
    void PixelToCursor(int p_iX, int p_iY, int& p_iDisplayCol, int& p_iRow) const;
    TQVEditDocument& Document() { return *m_oDoc; }
    const TQVEditDocument& Document() const { return *m_oDoc; }

protected:
    void paintEvent(QPaintEvent* p_pEvent) override;
    void resizeEvent(QResizeEvent* p_pEvent) override;
    void wheelEvent(QWheelEvent* p_pEvent) override;
    void focusInEvent(QFocusEvent* p_pEvent) override;
    void focusOutEvent(QFocusEvent* p_pEvent) override;
    void scrollContentsBy(int, int) override {}
    bool event(QEvent* p_pEvent) override;
    void keyPressEvent(QKeyEvent* p_pEvent) override;
    void mousePressEvent(QMouseEvent* p_pEvent) override;
    void mouseMoveEvent(QMouseEvent* p_pEvent) override;
    void mouseReleaseEvent(QMouseEvent* p_pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* p_pEvent) override;
    void contextMenuEvent(QContextMenuEvent* p_pEvent) override;

    // Called after the text changed: lexer invalidated from the first changed row,
    // repaint requested.
    void TextChanged();
    void UpdateScrollRanges();
    void UpdateScrollPositions();
    void UpdateCaret();
    void RestartCaretBlink();
    void FireCursorMove();
    void RecomputeMetrics();
    // Widens the gutter beyond the width set when the last line's number needs more room.
    void FitGutterToLineNumbers();
    void RepaintView() { viewport()->update(); }

    std::unique_ptr<TQVEditDocument> m_oDoc;
    std::unique_ptr<TQVFontMeasure> m_oMeasure;
    QFont m_oFont;
    TQVFontMetrics m_oMetrics;
    TQVDisplayLineInfos m_oDisplayLineInfos;
    int m_iDisplayLineInfoTopRow = 0;
    int m_iTopmostYRow = 0;
    int m_iLeftmostXPixel = 0;
    int m_iMaxRows = 0;
    int m_iGutterWidth = 30;     // in effect
    int m_iGutterSetWidth = 30;  // as set
    int m_iDigitScale = 1;       // pixels per dot of the gutter's digits
    int m_iTopLineNumber = 1;
    int m_iCursorHeight = 4;
    int m_i3DBorderWidth = 2;
    int m_iScrollVertScale = 1;
    int m_iMouseWheelScrollLines = 3;
    bool m_bParseNecessary = true;
    bool m_bShowSpaces = false;
    bool m_bShowTabs = false;
    bool m_bHighlightUnicodeChars = false;
    bool m_bShowParsePoints = false;
    bool m_bShowActualCursorPos = false;
    bool m_bCaretDisplayed = false;
    bool m_bCaretBlinkOn = true;
    QTimer m_oCaretTimer;
    TQVCursorMoveEvent m_oOnCursorMove;
    TQVStatusUpdateEvent m_oOnStatusUpdate;
    // Mouse and drag state.
    QTimer m_oPosCheckTimer;
    QPointer<QMenu> m_pPopupMenu;
    QMenu* m_pBuiltInMenu = nullptr;
    bool m_bPositionAtTextEnd = false;
    bool m_bMouseDown = false;
    bool m_bDragSelecting = false;
    bool m_bBlockDragging = false;
    bool m_bDraggedBeyondThreshold = false;
    int m_iDragStartPosX = -1;
    int m_iDragStartPosY = -1;
    int m_iDragStartDisplayCol = 0;
    int m_iDragStartRow = 0;
    int m_iSelectStartActualCol = 0;
    int m_iSelectStartRow = 0;
    int m_iButtonDownCol = 0;
    int m_iButtonDownRow = 0;
    int m_iAutoScrollX = 0;
    int m_iAutoScrollY = 0;
    QPoint m_oLastMousePos;

private:
    // After an edit: lexer invalidated, scroll ranges, cursor kept in view with the mask,
    // caret, repaint and OnCursorMove.
    void AfterEdit(int p_iMask);
    // After a cursor move: cursor kept in view with the mask, caret, OnCursorMove.
    void AfterMove(int p_iMask);
    bool HandleNavigationKey(QKeyEvent* p_pEvent);
    bool HandleCharacter(QKeyEvent* p_pEvent);
    void ExtendSelectionTo(const QPoint& p_oPos);
    void OnPosCheckTimer();
    int AutoScrollStep(int p_iPos, int p_iSize) const;
    void ActualPosAt(const QPoint& p_oPos, int& p_iDisplayCol, int& p_iActualCol, int& p_iRow) const;
    void OnVerticalAction(int p_iAction);
    void OnHorizontalAction(int p_iAction);
    void PaintRow(QPainter& p_oPainter, const TQVDisplayLineInfo& p_oInfo, int p_iRow, int p_iTop);
    void PaintLineNumber(QPainter& p_oPainter, int p_iNumber, int p_iTop);
    void PaintMarker(QPainter& p_oPainter, int p_iX, int p_iY, bool p_bZigzag, const QColor& p_oColor);
};

}  // namespace qv
