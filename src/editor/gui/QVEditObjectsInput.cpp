// The editor control's keyboard, mouse, clipboard and context menu, mapped onto the
// document's edit operations.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "QVEditObjects.h"

namespace qv {

namespace {

QString ToQString(WideStringView p_wsText) {
    return QString(reinterpret_cast<const QChar*>(p_wsText.data()), static_cast<qsizetype>(p_wsText.size()));
}
WideString FromQString(const QString& p_sText) { return WideString(reinterpret_cast<const char16_t*>(p_sText.utf16()), p_sText.size()); }

// The desktop's clipboard carries LF line breaks; the editor's lines are joined by CR LF.
QString ToClipboardText(const WideString& p_wsText) { return ToQString(p_wsText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
WideString FromClipboardText(QString p_sText) {
    p_sText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    p_sText.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return FromQString(p_sText);
}

}  // namespace

void TQVEdit::AfterEdit(int p_iMask) {
    TextChanged();
    UpdateScrollRanges();
    EnsureCursorVisible(p_iMask);
    UpdateCaret();
    RepaintView();
    FireCursorMove();
}

void TQVEdit::AfterMove(int p_iMask) {
    EnsureCursorVisible(p_iMask);
    UpdateCaret();
    RepaintView();
    FireCursorMove();
}

// ---- clipboard and public edit operations ------------------------------------------------

void TQVEdit::CopyToClipboard() { QApplication::clipboard()->setText(ToClipboardText(m_oDoc->GetSelText())); }

void TQVEdit::CutToClipboard() {
    if (ReadOnly() || !IsTextSelected()) return;
    CopyToClipboard();
    m_oDoc->DeleteBlock(false, true, CursorColumn(), CursorRow());
    AfterEdit(5);
}

void TQVEdit::PasteFromClipboard() {
    if (ReadOnly()) return;
    const int iColumnBefore = CursorColumn();
    const int iRowBefore = CursorRow();
    if (!m_oDoc->Paste(FromClipboardText(QApplication::clipboard()->text()))) return;
    const bool bMovedLeft = CursorRow() < iRowBefore || (CursorRow() == iRowBefore && CursorColumn() < iColumnBefore);
    AfterEdit(bMovedLeft ? 9 : 10);
}

void TQVEdit::Undo() {
    if (ReadOnly()) return;
    int iFirstRow = -1;
    m_oDoc->Undo(iFirstRow);
    AfterEdit(15);
}

void TQVEdit::SelectWordAtCursor() {
    if (m_oDoc->SelectWordAt(CursorColIndex(), CursorRow())) RepaintView();
}

QMenu* TQVEdit::BuiltInPopupMenu() {
    if (m_pBuiltInMenu) return m_pBuiltInMenu;
    m_pBuiltInMenu = new QMenu(this);
    auto Add = [this](const QString& p_sText, auto p_fAction) {
        QAction* pAction = m_pBuiltInMenu->addAction(p_sText);
        connect(pAction, &QAction::triggered, this, p_fAction);
        return pAction;
    };
    Add(QStringLiteral("&Undo"), [this] { Undo(); })->setObjectName(QStringLiteral("Undo"));
    m_pBuiltInMenu->addSeparator();
    Add(QStringLiteral("Cu&t"), [this] { CutToClipboard(); })->setObjectName(QStringLiteral("Cut"));
    Add(QStringLiteral("&Copy"), [this] { CopyToClipboard(); })->setObjectName(QStringLiteral("Copy"));
    Add(QStringLiteral("&Paste"), [this] {
        // The menu's Paste inserts at the cursor and leaves a selection in place.
        if (ReadOnly()) return;
        if (m_oDoc->InsertTextAtCursor(FromClipboardText(QApplication::clipboard()->text()), false, CursorColumn(),
                                       CursorRow()))
            AfterEdit(10);
    })->setObjectName(QStringLiteral("Paste"));
    Add(QStringLiteral("&Delete"), [this] {
        if (ReadOnly() || !IsTextSelected()) return;
        m_oDoc->DeleteBlock(false, true, CursorColumn(), CursorRow());
        AfterEdit(5);
    })->setObjectName(QStringLiteral("Delete"));
    m_pBuiltInMenu->addSeparator();
    Add(QStringLiteral("Select &All"), [this] { SelectAll(); })->setObjectName(QStringLiteral("SelectAll"));
    return m_pBuiltInMenu;
}

void TQVEdit::contextMenuEvent(QContextMenuEvent* p_pEvent) {
    if (m_pPopupMenu) {
        m_pPopupMenu->exec(p_pEvent->globalPos());
        return;
    }
    QMenu* pMenu = BuiltInPopupMenu();
    for (QAction* pAction : pMenu->actions()) {
        const QString sName = pAction->objectName();
        if (sName == QLatin1String("Undo") || sName == QLatin1String("Cut") || sName == QLatin1String("Paste") ||
            sName == QLatin1String("Delete"))
            pAction->setEnabled(!ReadOnly());
    }
    pMenu->exec(p_pEvent->globalPos());
}

// ---- keyboard ----------------------------------------------------------------------------

bool TQVEdit::event(QEvent* p_pEvent) {
    // Tab and Shift+Tab belong to the text, not to focus navigation.
    if (p_pEvent->type() == QEvent::KeyPress) {
        auto* pKey = static_cast<QKeyEvent*>(p_pEvent);
        if (pKey->key() == Qt::Key_Tab || pKey->key() == Qt::Key_Backtab) {
            keyPressEvent(pKey);
            return true;
        }
    }
    return QAbstractScrollArea::event(p_pEvent);
}

bool TQVEdit::HandleNavigationKey(QKeyEvent* p_pEvent) {
    const int iKey = p_pEvent->key();
    switch (iKey) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            break;
        default:
            return false;
    }
    const bool bShift = p_pEvent->modifiers() & Qt::ShiftModifier;
    const bool bCtrl = p_pEvent->modifiers() & Qt::ControlModifier;
    TQVEditDocument& oDoc = *m_oDoc;
    if (bShift && !oDoc.IsTextSelected()) {
        oDoc.SetSelectedBlock(CursorColIndex(), CursorRow(), CursorColIndex(), CursorRow());
        oDoc.DisplaySelectedBlock();
    } else if (!bShift) {
        oDoc.HideSelectedBlock();
    }
    const int d = CursorColumn();
    const int iRow = CursorRow();
    const int iRows = VisibleRows();
    int iMask = 0;
    switch (iKey) {
        case Qt::Key_Left:
            if (bCtrl) {
                if (oDoc.WordLeft()) iMask = 3;
            } else if (d > 0) {
                oDoc.MoveCursorToDisplayCol(d - 1, iRow);
                iMask = 1;
            }
            break;
        case Qt::Key_Right:
            if (bCtrl) {
                oDoc.WordRight();
                iMask = CursorRow() != iRow ? 3 : 2;
            } else {
                oDoc.MoveCursorToDisplayCol(d + 1, iRow);
                iMask = 2;
            }
            break;
        case Qt::Key_Up:
            if (iRow > 0) {
                oDoc.MoveCursorToDisplayCol(d, iRow - 1);
                iMask = 4;
            }
            break;
        case Qt::Key_Down:
            oDoc.MoveCursorToDisplayCol(d, iRow + 1);
            iMask = 8;
            break;
        case Qt::Key_PageUp:
            if (iRow > 0) {
                oDoc.MoveCursorToDisplayCol(d, std::max(0, iRow - iRows));
                m_iTopmostYRow = std::max(0, m_iTopmostYRow - iRows);
                m_bParseNecessary = true;
                UpdateScrollPositions();
            }
            break;
        case Qt::Key_PageDown: {
            int iTarget = iRow + iRows;
            if (iTarget > LineCount()) {
                iTarget = LineCount();
                m_iTopmostYRow = LineCount();
            } else {
                m_iTopmostYRow += iRows;
            }
            if (iTarget > iRow) oDoc.MoveCursorToDisplayCol(d, iTarget);
            m_bParseNecessary = true;
            UpdateScrollPositions();
            break;
        }
        case Qt::Key_Home:
            if (bCtrl) {
                oDoc.MoveCursorToActualCol(0, 0);
                iMask = 5;
            } else {
                oDoc.MoveCursorToDisplayCol(0, iRow);
                iMask = 1;
            }
            break;
        case Qt::Key_End:
            if (bCtrl) {
                const int iLast = std::max(0, LineCount() - 1);
                oDoc.MoveCursorToActualCol(LineCount() > 0 ? static_cast<int>(GetLineWide(iLast).size()) : 0, iLast);
                iMask = 10;
            } else {
                const TQVEditLine* pLine = oDoc.Lines().GetLine(iRow);
                oDoc.MoveCursorToActualCol(pLine ? static_cast<int>(pLine->m_wsText.size()) : 0, iRow);
                iMask = 2;
            }
            break;
        default:
            break;
    }
    if (bShift) {
        oDoc.SetSelectedBlock(oDoc.BlockStartCol(), oDoc.BlockStartRow(), CursorColIndex(), CursorRow());
    }
    oDoc.CommitUndoTask();
    AfterMove(iMask);
    return true;
}

bool TQVEdit::HandleCharacter(QKeyEvent* p_pEvent) {
    const bool bCtrl = p_pEvent->modifiers() & Qt::ControlModifier;
    const int iKey = p_pEvent->key();
    if (bCtrl) {
        switch (iKey) {
            case Qt::Key_A: SelectAll(); return true;
            case Qt::Key_C: CopyToClipboard(); return true;
            case Qt::Key_V: PasteFromClipboard(); return true;
            case Qt::Key_W: SelectWordAtCursor(); return true;
            case Qt::Key_X: CutToClipboard(); return true;
            case Qt::Key_Z: Undo(); return true;
            default: break;
        }
    }
    switch (iKey) {
        case Qt::Key_Escape:
            return true;
        case Qt::Key_Backspace:
            if (ReadOnly()) return true;
            if (IsTextSelected())
                m_oDoc->DeleteBlock(false, true, CursorColumn(), CursorRow());
            else
                m_oDoc->Backspace();
            AfterEdit(5);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (ReadOnly()) return true;
            m_oDoc->InsertLineBreak();
            AfterEdit(9);
            return true;
        default:
            break;
    }
    const QString sText = p_pEvent->text();
    if (sText.isEmpty() || ReadOnly()) return !sText.isEmpty();
    for (QChar c : sText) {
        const char16_t wc = c.unicode();
        if (wc == u'\t' && IsTextSelected()) continue;
        if (IsTextSelected()) m_oDoc->DeleteBlock(false, true, CursorColumn(), CursorRow());
        m_oDoc->TypeChar(wc);
    }
    AfterEdit(2);
    return true;
}

void TQVEdit::keyPressEvent(QKeyEvent* p_pEvent) {
    if (HandleNavigationKey(p_pEvent)) return;
    const bool bShift = p_pEvent->modifiers() & Qt::ShiftModifier;
    const bool bCtrl = p_pEvent->modifiers() & Qt::ControlModifier;
    switch (p_pEvent->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (IsTextSelected()) {
                if (ReadOnly()) return;
                const bool bChanged = (p_pEvent->key() == Qt::Key_Backtab) ? m_oDoc->UnindentBlock() : m_oDoc->IndentBlock();
                if (bChanged) AfterEdit(0);
                return;
            }
            if (p_pEvent->key() == Qt::Key_Backtab) return;
            break;
        case Qt::Key_Insert:
            if (bCtrl) {
                if (IsTextSelected()) CopyToClipboard();
            } else if (bShift) {
                PasteFromClipboard();
            } else {
                SetOverwriteMode(!OverwriteMode());
            }
            return;
        case Qt::Key_Delete:
            if (ReadOnly()) return;
            if (bShift) {
                if (IsTextSelected()) CutToClipboard();
                return;
            }
            if (IsTextSelected()) {
                m_oDoc->DeleteBlock(false, true, CursorColumn(), CursorRow());
                AfterEdit(5);
            } else if (m_oDoc->DeleteAtCursor()) {
                AfterEdit(0);
            }
            return;
        default:
            break;
    }
    if (!HandleCharacter(p_pEvent)) QAbstractScrollArea::keyPressEvent(p_pEvent);
}

// ---- mouse -------------------------------------------------------------------------------

void TQVEdit::ActualPosAt(const QPoint& p_oPos, int& p_iDisplayCol, int& p_iActualCol, int& p_iRow) const {
    PixelToCursor(p_oPos.x(), p_oPos.y(), p_iDisplayCol, p_iRow);
    p_iActualCol = m_oDoc->DisplayToActualCol(p_iRow, p_iDisplayCol);
}

int TQVEdit::AutoScrollStep(int p_iPos, int p_iSize) const {
    const int iOutside = p_iPos < 0 ? -p_iPos : (p_iPos >= p_iSize ? p_iPos - p_iSize + 1 : 0);
    const int iStep = iOutside == 0 ? 0 : (iOutside <= 30 ? 1 : 2);
    return p_iPos < 0 ? -iStep : iStep;
}

void TQVEdit::mousePressEvent(QMouseEvent* p_pEvent) {
    if (p_pEvent->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(p_pEvent);
        return;
    }
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    const QPoint oPos = p_pEvent->position().toPoint();
    int d = 0, a = 0, iRow = 0;
    ActualPosAt(oPos, d, a, iRow);
    m_iButtonDownCol = a;
    m_iButtonDownRow = iRow;
    if (!m_oDoc->IsInBlock(a, iRow) || ReadOnly()) {
        m_bDragSelecting = true;
        m_iSelectStartActualCol = a;
        m_iSelectStartRow = iRow;
        m_oDoc->HideSelectedBlock();
        RepaintView();
    } else {
        m_bBlockDragging = true;
        m_bDraggedBeyondThreshold = false;
        m_iDragStartPosX = oPos.x();
        m_iDragStartPosY = oPos.y();
        m_iDragStartDisplayCol = CursorColumn();
        m_iDragStartRow = CursorRow();
    }
    m_oPosCheckTimer.start();
    const bool bColumnChanged = d != CursorColumn();
    const bool bRowChanged = iRow != CursorRow();
    m_oDoc->MoveCursorToDisplayCol(d, iRow);
    if (bColumnChanged && bRowChanged) m_oDoc->CommitUndoTask();
    if (bColumnChanged || bRowChanged) {
        UpdateCaret();
        FireCursorMove();
    }
    m_bMouseDown = true;
    m_oLastMousePos = oPos;
}

void TQVEdit::ExtendSelectionTo(const QPoint& p_oPos) {
    int d = 0, a = 0, iRow = 0;
    ActualPosAt(p_oPos, d, a, iRow);
    m_oDoc->SetSelectedBlock(m_iSelectStartActualCol, m_iSelectStartRow, a, iRow);
    if (a != m_iSelectStartActualCol || iRow != m_iSelectStartRow)
        m_oDoc->DisplaySelectedBlock();
    else
        m_oDoc->HideSelectedBlock();
    m_oDoc->MoveCursorToDisplayCol(d, iRow);
    UpdateCaret();
    RepaintView();
}

void TQVEdit::mouseMoveEvent(QMouseEvent* p_pEvent) {
    const QPoint oPos = p_pEvent->position().toPoint();
    m_oLastMousePos = oPos;
    m_iAutoScrollX = AutoScrollStep(oPos.x(), viewport()->width());
    m_iAutoScrollY = AutoScrollStep(oPos.y(), viewport()->height());
    if (m_bBlockDragging) {
        if (std::abs(oPos.x() - m_iDragStartPosX) + std::abs(oPos.y() - m_iDragStartPosY) > 8) {
            m_bDraggedBeyondThreshold = true;
            viewport()->setCursor(Qt::DragMoveCursor);
        }
        int d = 0, a = 0, iRow = 0;
        ActualPosAt(oPos, d, a, iRow);
        m_oDoc->MoveCursorToDisplayCol(d, iRow);
        UpdateCaret();
        RepaintView();
        return;
    }
    if (m_bDragSelecting) {
        ExtendSelectionTo(oPos);
        return;
    }
    viewport()->setCursor(oPos.x() < m_iGutterWidth ? Qt::ArrowCursor : Qt::IBeamCursor);
}

void TQVEdit::OnPosCheckTimer() {
    if (!m_bMouseDown) return;
    if (m_bDragSelecting) ExtendSelectionTo(m_oLastMousePos);
    if (m_iAutoScrollX != 0) {
        m_iLeftmostXPixel = std::max(0, m_iLeftmostXPixel + m_iAutoScrollX * m_oMetrics.m_iAvgCharWidth);
        UpdateScrollPositions();
    }
    if (m_iAutoScrollY != 0) {
        m_iTopmostYRow = std::max(0, m_iTopmostYRow + m_iAutoScrollY);
        m_bParseNecessary = true;
        UpdateScrollPositions();
    }
    if (m_iAutoScrollX != 0 || m_iAutoScrollY != 0) RepaintView();
}

void TQVEdit::mouseReleaseEvent(QMouseEvent* p_pEvent) {
    if (p_pEvent->button() != Qt::LeftButton || !m_bMouseDown) {
        QAbstractScrollArea::mouseReleaseEvent(p_pEvent);
        return;
    }
    viewport()->unsetCursor();
    const QPoint oPos = p_pEvent->position().toPoint();
    int d = 0, a = 0, iRow = 0;
    ActualPosAt(oPos, d, a, iRow);
    bool bDropped = false;
    if (m_bBlockDragging) {
        if (m_oDoc->IsInBlock(a, iRow)) {
            if (!m_bDraggedBeyondThreshold || (a == m_iButtonDownCol && iRow == m_iButtonDownRow))
                m_oDoc->HideSelectedBlock();
        } else {
            bDropped = m_oDoc->MoveBlockTo(a, iRow, m_iDragStartDisplayCol, m_iDragStartRow);
        }
    }
    m_bMouseDown = false;
    m_bDragSelecting = false;
    m_bBlockDragging = false;
    m_bDraggedBeyondThreshold = false;
    m_iAutoScrollX = m_iAutoScrollY = 0;
    m_oPosCheckTimer.stop();
    viewport()->setCursor(Qt::IBeamCursor);
    bool bMoved = false;
    if (bDropped) {
        AfterEdit(0);
    } else if (d != CursorColumn() || iRow != CursorRow()) {
        m_oDoc->CommitUndoTask();
        m_oDoc->MoveCursorToDisplayCol(d, iRow);
        bMoved = true;
    }
    if (m_bPositionAtTextEnd) {
        // The first release after focus arrived pulls the cursor back into the text.
        m_bPositionAtTextEnd = false;
        const int iLastRow = std::max(0, std::min(CursorRow(), LineCount() - 1));
        const TQVEditLine* pLine = m_oDoc->Lines().GetLine(iLastRow);
        const int iLength = pLine ? static_cast<int>(pLine->m_wsText.size()) : 0;
        const int iCol = std::min(CursorColIndex(), iLength);
        if (iLastRow != CursorRow() || iCol != CursorColIndex()) {
            m_oDoc->MoveCursorToActualCol(iCol, iLastRow);
            bMoved = true;
        }
    }
    if (bMoved) AfterMove(1);
    RepaintView();
}

void TQVEdit::mouseDoubleClickEvent(QMouseEvent* p_pEvent) {
    if (p_pEvent->button() != Qt::LeftButton) return;
    int d = 0, a = 0, iRow = 0;
    ActualPosAt(p_pEvent->position().toPoint(), d, a, iRow);
    if (m_oDoc->SelectWordAt(a, iRow)) RepaintView();
}

}  // namespace qv
