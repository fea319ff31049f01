#include "QVKRV_DefaultsForFieldsForm.h"

#include <algorithm>

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "QVGuiThread.h"
#include "QVKRV_FeedbackBarFrame.h"
#include "QVKRV_FormHelpers.h"
#include "QVKRV_QtServices.h"
#include "QVKRV_WorkingDefaultsGrid.h"
#include "QVSaveFormPos.h"
#include "VistaHelper.h"

namespace qv {

namespace {

constexpr const char16_t* c_wsFormPositionKey = u"Software\\Quorvane\\Kestrova-2.3.2\\FormPositions\\DefaultsForm";
constexpr int c_iHelpContext = 1012;
constexpr int c_iValueColumn = 4;

}  // namespace

TfrmDefaultsForFields::TfrmDefaultsForFields(TQVWorkingDefaults& p_oGrid, QWidget* p_pParent)
    : TQVDialog(p_pParent, "frmDefaultsForFields", QStringLiteral("Enter Values For The Following Fields (\"Working Defaults\")")), m_oRows(p_oGrid) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ApplyVistaFormFont(this);

    m_pGrid = new QTableWidget(0, 5);
    m_pGrid->setObjectName(QStringLiteral("grdMainW"));
    SetHelpContext(m_pGrid, c_iHelpContext);
    m_pGrid->setHorizontalHeaderLabels({QString(), QStringLiteral("Table"), QStringLiteral("Field"),
                                        QStringLiteral("Type"), QStringLiteral("Default")});
    m_pGrid->verticalHeader()->hide();
    m_pGrid->verticalHeader()->setDefaultSectionSize(18);
    m_pGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    const int c_aiWidths[] = {31, 140, 135, 126, 121};
    for (int c = 0; c < 5; ++c) m_pGrid->setColumnWidth(c, c_aiWidths[c]);
    m_pGrid->horizontalHeader()->setStretchLastSection(true);

    auto* pOK = new QPushButton(QStringLiteral("OK"));
    pOK->setObjectName(QStringLiteral("btnOK"));
    pOK->setDefault(true);
    auto* pCancel = new QPushButton(QStringLiteral("Cancel"));
    pCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* pHelp = new QPushButton(QStringLiteral("&Help"));
    pHelp->setObjectName(QStringLiteral("btnHelp"));
    for (QPushButton* p : {pOK, pCancel, pHelp}) SetHelpContext(p, c_iHelpContext);
    connect(pOK, &QPushButton::clicked, this, &TfrmDefaultsForFields::btnOKClick);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(pHelp, &QPushButton::clicked, this, [] { ShowHelpContext(c_iHelpContext); });

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    pButtons->addWidget(pOK);
    pButtons->addWidget(pCancel);
    pButtons->addWidget(pHelp);
    // Where the values go: into the rows the table holds now, which the rebuilt table takes
    // over; rows added later get nothing from here.
    auto* pNote = new QLabel(QStringLiteral(
        "The table is rebuilt and its rows are copied into the new one: each value goes into its new column in "
        "every row the table already holds. Type it as the column's type reads it (text without quotes)."));
    pNote->setObjectName(QStringLiteral("lblWhereValuesGo"));
    pNote->setWordWrap(true);
    auto* pLayout = new QVBoxLayout;
    pLayout->addWidget(pNote);
    pLayout->addWidget(m_pGrid, 1);
    pLayout->addLayout(pButtons);
    fraFeedbackBar1 = SetPlainContent(pLayout, FixedFeedbackFormData(u"Working Defaults Form"));
    resize(596, 193);

    m_pSaveFormPos = KeepPosition(c_wsFormPositionKey);

    m_oRows.m_pShowWindow = [this](TQVWorkingDefaults&) { return Execute(); };
    m_oRows.m_pShowMessage = [this](const WideString& p_wsText) {
        RunOnGuiThread([&] {
            QWidget* pOwner = isVisible() ? this : parentWidget();
            VistaMessageDlg(pOwner, p_wsText, mtWarning, {mbOK}, 0);
        });
    };
}

TfrmDefaultsForFields::~TfrmDefaultsForFields() {
    m_oRows.m_pShowWindow = {};
    m_oRows.m_pShowMessage = {};
}

TModalResult TfrmDefaultsForFields::Execute() {
    TModalResult kResult = mrCancel;
    RunOnGuiThread([&] { kResult = ExecuteOnWindowThread(); });
    return kResult;
}

TModalResult TfrmDefaultsForFields::ExecuteOnWindowThread() {
    FillFromRows();
    FitGridToRows();
    // Asked for while the window is busy building a script: the grid itself takes input.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int iResult = exec();
    QApplication::restoreOverrideCursor();
    return iResult == QDialog::Accepted ? mrOk : mrCancel;
}

void TfrmDefaultsForFields::showEvent(QShowEvent* p_pEvent) {
    TQVDialog::showEvent(p_pEvent);
    m_pGrid->setFocus();
    // The first value is ready for typing at once; a click on another value opens it (the
    // current-changed trigger), so one click, then the keys, edits any cell.
    if (m_pGrid->rowCount() > 0) {
        // Moving the current cell there opens its editor; asking again for an editor that is
        // open fails (and says so on standard error), so the cell is opened only when it was
        // current already.
        const bool bWasCurrent = m_pGrid->currentRow() == 0 && m_pGrid->currentColumn() == c_iValueColumn;
        m_pGrid->setCurrentCell(0, c_iValueColumn);
        if (bWasCurrent) m_pGrid->editItem(m_pGrid->item(0, c_iValueColumn));
    }
}

void TfrmDefaultsForFields::FillFromRows() {
    const std::vector<TQVWorkingDefaults::TRow>& aRows = m_oRows.Rows();
    m_pGrid->setRowCount(static_cast<int>(aRows.size()));
    for (int r = 0; r < static_cast<int>(aRows.size()); ++r) {
        const TQVWorkingDefaults::TRow& oRow = aRows[r];
        const QString aTexts[] = {QString::number(r + 1), QS(oRow.m_wsTable), QS(oRow.m_wsField), QS(oRow.m_wsType),
                                  QS(oRow.m_wsValue)};
        for (int c = 0; c < 5; ++c) {
            auto* pItem = new QTableWidgetItem(aTexts[c]);
            // Only the value can be typed in; the other columns describe the row.
            if (c != c_iValueColumn) pItem->setFlags(pItem->flags() & ~Qt::ItemIsEditable);
            m_pGrid->setItem(r, c, pItem);
        }
    }
}

void TfrmDefaultsForFields::FitGridToRows() {
    // Every row shows without scrolling, as far as the screen has room for them.
    const int iRows = std::max(1, m_pGrid->rowCount());
    const int iWanted = m_pGrid->horizontalHeader()->sizeHint().height() +
                        iRows * m_pGrid->verticalHeader()->defaultSectionSize() + 2 * m_pGrid->frameWidth();
    const int iRoom = OwnerScreenArea().height() - 200;
    m_pGrid->setMinimumHeight(std::max(0, std::min(iWanted, iRoom)));
}

void TfrmDefaultsForFields::CopyValuesToRows() {
    std::vector<TQVWorkingDefaults::TRow>& aRows = m_oRows.Rows();
    for (int r = 0; r < m_pGrid->rowCount() && r < static_cast<int>(aRows.size()); ++r) {
        const QTableWidgetItem* pItem = m_pGrid->item(r, c_iValueColumn);
        aRows[r].m_wsValue = pItem != nullptr ? WS(pItem->text()) : WideString();
    }
}

void TfrmDefaultsForFields::btnOKClick() {
    // A value still being typed counts too. The grid's editors live on its viewport; the
    // focus may have gone to the button before the editor gave its value up, so every open
    // editor is asked for it (the grid passes over a widget that edits no cell).
    for (QObject* pChild : m_pGrid->viewport()->children()) {
        auto* pEditor = qobject_cast<QWidget*>(pChild);
        if (pEditor == nullptr || !pEditor->isVisible()) continue;
        QMetaObject::invokeMethod(m_pGrid, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, pEditor));
    }
    CopyValuesToRows();
    if (m_oRows.ConvertAndStore()) accept();
}

}  // namespace qv
