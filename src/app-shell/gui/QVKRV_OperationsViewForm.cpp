/*
 * Shows the operations of one parsed script in a grid and the selected one's SQL text, line range
 * and flags beside it. The operation list holds the copied structure and does the sorting; the
 * grid is refilled from it after a change, so a grid row number is also an index into the list's
 * rows. Selecting a row leads through the grid's signal to the details panel, while refills and
 * re-selections after a sort block that signal. Closing the window empties the list and the grid,
 * so a structure has to be set again before the next use.
 */
#include "QVKRV_OperationsViewForm.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "QVDisplayCheckBox.h"
#include "QVKRV_FeedbackBarFrame.h"
#include "QVKRV_FormHelpers.h"
#include "QVKRV_SQLViewer.h"
#include "QVSaveFormPos.h"
#include "VistaHelper.h"

namespace qv {

namespace {

// The base colour is replaced by the button face, so the box reads as a display field and not as
// one the user can type in.
QLineEdit* LineEdit(const char* p_sName, int p_iHelpContext) {
    QLineEdit* pEdit = NamedEdit(p_sName, p_iHelpContext);
    pEdit->setReadOnly(true);
    pEdit->setFixedWidth(70);
    QPalette oPalette = pEdit->palette();
    oPalette.setColor(QPalette::Base, oPalette.color(QPalette::Button));
    pEdit->setPalette(oPalette);
    return pEdit;
}

}  // namespace

TfrmOperationsView::TfrmOperationsView(QWidget* p_pParent) : TQVDialog(p_pParent, "frmOperationsView", QStringLiteral("Script Operations Browser")) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);

    m_pGrid = new QTableWidget(0, TOperationsList::c_iColumns);
    m_pGrid->setObjectName(QStringLiteral("grdMainW"));
    SetHelpContext(m_pGrid, 1016);
    QStringList oHeaders;
    for (int c = 0; c < TOperationsList::c_iColumns; ++c) oHeaders << QS(TOperationsList::ColumnCaption(c));
    m_pGrid->setHorizontalHeaderLabels(oHeaders);
    m_pGrid->verticalHeader()->hide();
    m_pGrid->verticalHeader()->setDefaultSectionSize(18);
    m_pGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pGrid->horizontalHeader()->setSectionsMovable(true);
    m_pGrid->horizontalHeader()->setSortIndicatorShown(true);
    m_pGrid->horizontalHeader()->setHighlightSections(false);
    // Wide enough for the captions; the last column stretches, so together they stay within
    // the list's first width (no horizontal scroll bar under five short columns).
    const int c_aiWidths[] = {44, 80, 110, 60, 114};
    // The loop runs to the list's column count while the array has five widths, so a new column
    // needs a width here too or the loop reads past the array. The widths add up to 44 + 80 + 110
    // + 60 + 114 = 408, which fits the 430 the splitter first gives the grid.
    for (int c = 0; c < TOperationsList::c_iColumns; ++c) m_pGrid->setColumnWidth(c, c_aiWidths[c]);
    m_pGrid->horizontalHeader()->setStretchLastSection(true);
    // The signal carries the logical column, not its place on screen, so sorting still hits the
    // right column after the user has dragged the headers into another order.
    connect(m_pGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmOperationsView::SortByColumn);
    // The signal's first argument is the new current row; the lambda takes that one and ignores
    // the new column and the previous cell.
    connect(m_pGrid, &QTableWidget::currentCellChanged, this, [this](int p_iRow) { ShowOperationDetails(p_iRow); });

    m_pEditor = CreateSQLViewer("qvedtText");
    m_pStartLine = LineEdit("edtStartLine", 1018);
    m_pEndLine = LineEdit("edtEndLine", 1019);
    m_pMatchingDrop = new TQVDisplayCheckBox;
    m_pMatchingDrop->setObjectName(QStringLiteral("ctlMatchingDropStatement"));
    m_pMatchingDrop->SetCaption(QStringLiteral("Matching Drop Statement"));
    m_pMatchingDrop->setMinimumSize(210, 18);
    m_pMatchingDrop->SetCheckedState(csUnchecked);
    m_pUnicode = new TQVDisplayCheckBox;
    m_pUnicode->setObjectName(QStringLiteral("ctlUnicodeCharsConverted"));
    m_pUnicode->SetCaption(QStringLiteral("Contains Unicode Characters"));
    m_pUnicode->setMinimumSize(210, 18);
    m_pUnicode->SetCheckedState(csUnchecked);
    auto* pCopy = new QPushButton(QStringLiteral("&Copy Text"));
    pCopy->setObjectName(QStringLiteral("btnCopyText"));
    connect(pCopy, &QPushButton::clicked, this, &TfrmOperationsView::CopyText);

    auto* pPanel = new QWidget;
    auto* pPanelLayout = new QGridLayout(pPanel);
    pPanelLayout->setContentsMargins(0, 4, 0, 0);
    pPanelLayout->addWidget(new QLabel(QStringLiteral("Start Line #:")), 0, 0);
    pPanelLayout->addWidget(m_pStartLine, 0, 1);
    pPanelLayout->addWidget(m_pMatchingDrop, 0, 2);
    pPanelLayout->addWidget(new QLabel(QStringLiteral("End Line #:")), 1, 0);
    pPanelLayout->addWidget(m_pEndLine, 1, 1);
    pPanelLayout->addWidget(m_pUnicode, 1, 2);
    pPanelLayout->setColumnStretch(3, 1);
    pPanelLayout->addWidget(pCopy, 1, 4);

    auto* pRight = new QWidget;
    auto* pRightLayout = new QVBoxLayout(pRight);
    pRightLayout->setContentsMargins(0, 0, 0, 0);
    pRightLayout->addWidget(AsWidget(m_pEditor), 1);
    pRightLayout->addWidget(pPanel);

    auto* pSplitter = new QSplitter;
    pSplitter->addWidget(m_pGrid);
    pSplitter->addWidget(pRight);
    pSplitter->setSizes({430, 470});
    pSplitter->setStretchFactor(0, 48);
    pSplitter->setStretchFactor(1, 52);
    auto* pMain = new QVBoxLayout;
    pMain->addWidget(pSplitter);
    fraFeedbackBar1 = SetPlainContent(pMain, FixedFeedbackFormData(u"Script Operations Browser Form"));
    resize(900, 520);
    sfpSaveFormPos = KeepPosition(u"Software\\Quorvane\\Kestrova-2.3.2\\FormPositions\\ScriptBrowserForm");
    // Puts the one empty row in place, as no structure has been set yet.
    FillGrid();
}

void TfrmOperationsView::SetDBStructure(const TDBStructure& p_oStructure) {
    m_oList.SetDBStructure(p_oStructure);
    FillGrid();
}

// Rebuilds the grid from the list's rows in their present order. The grid's signals are blocked
// meanwhile, because clearing and resizing could move the current cell and start
// ShowOperationDetails on a half-filled grid.
void TfrmOperationsView::FillGrid() {
    const std::vector<TOperationRow>& oRows = m_oList.Rows();
    QSignalBlocker oBlock(m_pGrid);
    m_pGrid->clearContents();
    // Without operations the grid keeps one empty row that shows nothing when selected.
    m_pGrid->setRowCount(std::max<int>(static_cast<int>(oRows.size()), 1));
    for (int r = 0; r < static_cast<int>(oRows.size()); ++r)
        for (int c = 0; c < TOperationsList::c_iColumns; ++c) {
            auto* pItem = new QTableWidgetItem(QS(oRows[r].m_awsCells[c]));
            if (c == 0) pItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_pGrid->setItem(r, c, pItem);
        }
    const int iFirst = m_oList.FirstColumn();
    // The header can mark a single column, so it shows the first of the sort columns. The arrow is
    // display alone: the grid's own sorting is not switched on, since it would move rows away from
    // their index in the list.
    m_pGrid->horizontalHeader()->setSortIndicator(iFirst, m_oList.Descending(iFirst) ? Qt::DescendingOrder : Qt::AscendingOrder);
}

int TfrmOperationsView::CurrentRow() const { return m_pGrid->currentRow(); }

void TfrmOperationsView::SortByColumn(int p_iColumn) {
    const TScriptOperation* oCurrent = m_oList.RowOperation(CurrentRow());
    // The operation's index is kept because the row number loses its meaning once the list is
    // sorted. The check for an operation comes first: on the empty placeholder row the current row
    // is 0, but Rows() has no element 0 to read. -1 stands for no selection.
    const int iCurrentIndex = CurrentRow() >= 0 && oCurrent ? m_oList.Rows()[CurrentRow()].m_iOperationIndex : -1;
    m_oList.SortByColumn(p_iColumn);
    FillGrid();
    // The selected operation stays selected in its new place.
    for (int r = 0; r < static_cast<int>(m_oList.Rows().size()); ++r)
        if (m_oList.Rows()[r].m_iOperationIndex == iCurrentIndex) {
            // The panel already shows this operation, so moving the selection to its new row need
            // not load the details again. For example, an operation that goes from row 2 to row 5
            // is found by its index and row 5 becomes current.
            QSignalBlocker oBlock(m_pGrid);
            m_pGrid->setCurrentCell(r, 0);
        }
}

void TfrmOperationsView::FindOperation(const TScriptOperation* p_oOperation) {
    int iRow = CurrentRow();
    if (p_oOperation) {
        iRow = m_oList.FindOperation(*p_oOperation);
        if (iRow < 0) return;
    }
    if (iRow < 0) return;
    m_pGrid->setCurrentCell(iRow, 0);
    m_pGrid->scrollToItem(m_pGrid->item(iRow, 0), QAbstractItemView::PositionAtTop);
    // Called directly because setCurrentCell sends no signal when the row is already the current
    // one; the details are then still brought up to date.
    ShowOperationDetails(iRow);
}

void TfrmOperationsView::ShowOperationDetails(int p_iGridRow) {
    // A row without an operation, such as the placeholder, leaves the panel as it was.
    if (!m_oList.RowOperation(p_iGridRow)) return;
    const TOperationDetails oDetails = m_oList.Details(p_iGridRow);
    m_pUnicode->SetCheckedState(oDetails.m_bContainsUnicode ? csChecked : csUnchecked);
    m_pMatchingDrop->setEnabled(oDetails.m_bDropEnabled);
    // Three list states map to three box states, with unchecked for whatever is neither checked
    // nor unknown. Whether the box is enabled is decided separately above.
    m_pMatchingDrop->SetCheckedState(oDetails.m_kDropState == odsChecked   ? csChecked
                                     : oDetails.m_kDropState == odsUnknown ? csUnknown
                                                                           : csUnchecked);
    ShowSQLText(m_pEditor, oDetails.m_wsText, oDetails.m_iStartLine);
    m_pStartLine->setText(QString::number(oDetails.m_iStartLine));
    m_pEndLine->setText(QString::number(oDetails.m_iEndLine));
}

void TfrmOperationsView::CopyText() {
    CopySQLText(m_pEditor);
    VistaMessageDlg(this, u"SQL script copied to clipboard.", mtInformation, {mbOK}, 0);
}

// The refill must follow the clearing, or the grid would keep rows whose operations are gone.
void TfrmOperationsView::ReleaseStructure() {
    m_oList.Clear();
    FillGrid();
}

// The base handler closes a visible dialog through reject and so through done, which releases
// again. That second pass finds an empty list and just lays out the placeholder row once more.
void TfrmOperationsView::closeEvent(QCloseEvent* p_pEvent) {
    ReleaseStructure();
    QDialog::closeEvent(p_pEvent);
}

void TfrmOperationsView::done(int p_iResult) {
    // Escape and the window's close both end here; the copy is freed, the sort settings stay.
    ReleaseStructure();
    QDialog::done(p_iResult);
}

}  // namespace qv
