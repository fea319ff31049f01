// The text comparison window.
#include "QVKRV_TextCompareForm.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "QVKRV_FeedbackBarFrame.h"
#include "QVKRV_TextCompareDisplay.h"
#include "QVSaveFormPos.h"

namespace qv {

namespace {

constexpr int kRowHeight = 15;
constexpr int kHeaderHeight = 18;
const char16_t* const kPositionKey = u"Software\\Quorvane\\Kestrova-2.3.2\\FormPositions\\TextCompareForm";

QString ToQ(WideStringView p_ws) {
    return QString::fromUtf16(p_ws.data(), static_cast<qsizetype>(p_ws.size()));
}

QColor Darker(const QColor& p_kColour, int p_iBy) {
    return QColor(std::max(0, p_kColour.red() - p_iBy), std::max(0, p_kColour.green() - p_iBy),
                  std::max(0, p_kColour.blue() - p_iBy));
}

QFont GridFont() {
    QFont oFont(QStringLiteral("DejaVu Sans Mono"));
    oFont.setPointSize(8);
    oFont.setStyleHint(QFont::TypeWriter);
    return oFont;
}

// An arrow glyph for the difference buttons, drawn in code.
QIcon ArrowIcon(bool p_bDown) {
    QPixmap oPixmap(16, 16);
    oPixmap.fill(Qt::transparent);
    QPainter oPainter(&oPixmap);
    oPainter.setRenderHint(QPainter::Antialiasing);
    oPainter.setPen(Qt::NoPen);
    oPainter.setBrush(QColor(0x30, 0x60, 0xB0));
    QPolygonF oHead;
    if (p_bDown)
        oHead << QPointF(2, 7) << QPointF(14, 7) << QPointF(8, 14);
    else
        oHead << QPointF(2, 9) << QPointF(14, 9) << QPointF(8, 2);
    oPainter.drawPolygon(oHead);
    oPainter.drawRect(p_bDown ? QRectF(6, 2, 4, 5) : QRectF(6, 9, 4, 5));
    return QIcon(oPixmap);
}

}  // namespace

// ---- model ---------------------------------------------------------------------------------

void TQVLineResultModel::SetResults(std::unique_ptr<TQVLineResultList> p_oResults) {
    beginResetModel();
    m_oResults = std::move(p_oResults);
    endResetModel();
}

void TQVLineResultModel::SetCaptions(const QString& p_sSource, const QString& p_sTarget) {
    m_sSourceCaption = p_sSource;
    m_sTargetCaption = p_sTarget;
    emit headerDataChanged(Qt::Horizontal, 0, 3);
}

int TQVLineResultModel::rowCount(const QModelIndex& p_oParent) const {
    return p_oParent.isValid() || !m_oResults ? 0 : m_oResults->Count();
}

int TQVLineResultModel::columnCount(const QModelIndex& p_oParent) const { return p_oParent.isValid() ? 0 : 4; }

QVariant TQVLineResultModel::data(const QModelIndex& p_oIndex, int p_iRole) const {
    const TQVCompareLineResult* pRow = Row(p_oIndex.row());
    if (!pRow || p_iRole != Qt::DisplayRole) return QVariant();
    switch (p_oIndex.column()) {
        case 0: return pRow->SourceLine() < 0 ? QString() : QString::number(pRow->SourceLine() + 1);
        case 1: return ToQ(pRow->SourceText());
        case 2: return pRow->TargetLine() < 0 ? QString() : QString::number(pRow->TargetLine() + 1);
        case 3: return ToQ(pRow->TargetText());
        default: return QVariant();
    }
}

QVariant TQVLineResultModel::headerData(int p_iSection, Qt::Orientation p_kOrientation, int p_iRole) const {
    if (p_kOrientation != Qt::Horizontal || p_iRole != Qt::DisplayRole) return QVariant();
    if (p_iSection == 1) return m_sSourceCaption;
    if (p_iSection == 3) return m_sTargetCaption;
    return QString();
}

// ---- delegate ------------------------------------------------------------------------------

void TQVCompareCellDelegate::paint(QPainter* p, const QStyleOptionViewItem& p_oOption, const QModelIndex& p_oIndex) const {
    const TQVCompareLineResult* pRow = m_oForm.Model().Row(p_oIndex.row());
    if (!pRow) return;
    const int iColumn = p_oIndex.column();
    const bool bSource = iColumn <= 1, bNumber = iColumn == 0 || iColumn == 2;
    const TQVCompareLineStatus kStatus = pRow->Status();
    const TQVCellColours& oSet = CellColours(CellKindOf(kStatus, bSource, bNumber));
    const bool bOddGridRow = (p_oIndex.row() + 1) % 2 == 1;  // the header is grid row 0
    const bool bSelected = p_oIndex.row() == m_oForm.SelectedDataRow();
    QColor kBackground = bOddGridRow ? oSet.m_kOddBackground : oSet.m_kEvenBackground;
    if (bSelected) kBackground = Darker(kBackground, 20);
    const QRect r = p_oOption.rect;
    const QPalette& oPalette = p_oOption.palette;
    p->save();
    p->fillRect(r, kBackground);

    // Rows that pair or equal two lines keep a separator line at their bottom.
    const bool bPairRow = kStatus == clsNone || kStatus == clsNotEqual || kStatus == clsEqual;
    if (bPairRow && !bNumber) p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), oPalette.color(QPalette::Button));

    QFont oFont = p_oOption.font;
    oFont.setBold(pRow->Highlight());
    p->setFont(oFont);
    p->setPen(oSet.m_kStrong.isValid() ? oSet.m_kStrong : oPalette.color(QPalette::WindowText));
    if (bNumber) {
        const int iLine = bSource ? pRow->SourceLine() : pRow->TargetLine();
        if (iLine >= 0)
            p->drawText(r.adjusted(0, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, QString::number(iLine + 1));
    } else {
        WideString ws = ExpandTabs(bSource ? pRow->SourceText() : pRow->TargetText());
        // Only what fits is drawn: a line of a data script can hold tens of thousands of
        // characters.
        const auto iFrom = static_cast<std::size_t>(m_oForm.HorizontalOffset());
        const int iCharWidth = std::max(1, QFontMetrics(oFont).horizontalAdvance(QLatin1Char('i')));
        const auto iFits = static_cast<std::size_t>(r.width() / iCharWidth + 2);
        ws = iFrom < ws.size() ? ws.substr(iFrom, iFits) : WideString();
        p->setClipRect(r);
        p->drawText(r.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, ToQ(ws));
    }

    // Moved rows: an arrow in the text column of the side they lack.
    const bool bMovedTarget = kStatus == clsMovedOnlyTarget || kStatus == clsMovedDownOnlyTarget;
    const bool bMovedSource = kStatus == clsMovedOnlySource || kStatus == clsMovedDownOnlySource;
    if ((bMovedTarget && iColumn == 1) || (bMovedSource && iColumn == 3)) {
        const int x = bMovedTarget ? r.right() - 6 : r.left() + 6;
        const bool bDown = kStatus == clsMovedOnlyTarget || kStatus == clsMovedDownOnlySource;
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setPen(oPalette.color(QPalette::WindowText));
        p->drawLine(x, r.top() + 1, x, r.bottom() - 1);
        const int yTip = bDown ? r.bottom() - 1 : r.top() + 1;
        const int iDir = bDown ? -1 : 1;
        for (int k = 1; k <= 3; ++k) p->drawLine(x - k, yTip + iDir * k, x + k, yTip + iDir * k);
    }

    if (bSelected) {
        // A dotted frame: top and bottom in every cell, the outer sides at the row's ends.
        QPen oPen(Qt::black);
        oPen.setStyle(Qt::CustomDashLine);
        oPen.setDashPattern({1, 1});
        p->setClipping(false);
        p->setPen(oPen);
        p->drawLine(r.left(), r.top(), r.right(), r.top());
        p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        if (iColumn == 0) p->drawLine(r.left(), r.top(), r.left(), r.bottom());
        if (iColumn == 3) p->drawLine(r.right(), r.top(), r.right(), r.bottom());
    }
    p->restore();
}

// ---- grid ----------------------------------------------------------------------------------

void TQVCompareGrid::keyPressEvent(QKeyEvent* p_pEvent) {
    const bool bKeypad = p_pEvent->modifiers() & Qt::KeypadModifier;
    switch (p_pEvent->key()) {
        case Qt::Key_Left: m_oForm.ScrollHorizontally(-1); return;
        case Qt::Key_Right: m_oForm.ScrollHorizontally(1); return;
        case Qt::Key_Comma: m_oForm.ZoomOverview(1); return;
        case Qt::Key_Period: m_oForm.ZoomOverview(-1); return;
        case Qt::Key_0: m_oForm.ZoomOverview(0); return;
        case Qt::Key_Minus:
            if (bKeypad) {
                m_oForm.ZoomOverview(1);
                return;
            }
            break;
        case Qt::Key_Plus:
            if (bKeypad) {
                m_oForm.ZoomOverview(-1);
                return;
            }
            break;
        default: break;
    }
    QTableView::keyPressEvent(p_pEvent);
}

void TQVCompareGrid::wheelEvent(QWheelEvent* p_pEvent) {
    const int iDelta = p_pEvent->angleDelta().y();
    if (iDelta != 0) m_oForm.WheelRows(iDelta > 0 ? -3 : 3);
    p_pEvent->accept();
}

void TQVCompareGrid::mouseReleaseEvent(QMouseEvent* p_pEvent) {
    QTableView::mouseReleaseEvent(p_pEvent);
    m_oForm.FitGridColumns(false);
}

void TQVCompareGrid::resizeEvent(QResizeEvent* p_pEvent) {
    QTableView::resizeEvent(p_pEvent);
    m_oForm.FitGridColumns(true);
}

// ---- overview bar --------------------------------------------------------------------------

void TQVOverviewBar::paintEvent(QPaintEvent*) {
    QPainter oPainter(this);
    m_oForm.PaintOverview(oPainter);
}

void TQVOverviewBar::mouseReleaseEvent(QMouseEvent* p_pEvent) {
    if (p_pEvent->button() == Qt::LeftButton) m_oForm.OverviewClicked(p_pEvent->position().toPoint().y());
}

// Whether any row of the comparison is not equal.
static bool HasDifference(const TQVLineResultList& p_oResults) {
    for (int i = 0; i < p_oResults.Count(); ++i)
        if (p_oResults.Items(i)->Status() != clsEqual) return true;
    return false;
}

// ---- the window ----------------------------------------------------------------------------

TfrmTextCompare::TfrmTextCompare(QWidget* p_pParent) : QWidget(p_pParent, Qt::Window) {
    setObjectName(QStringLiteral("TextCompareForm"));
    setWindowTitle(QStringLiteral("Text Comparison"));
    // Two texts side by side need the width: most of the screen, up to a size where lines of
    // a hundred characters show whole on both sides (a saved place is restored over it).
    const QRect oScreen = QApplication::primaryScreen() != nullptr ? QApplication::primaryScreen()->availableGeometry()
                                                                   : QRect(0, 0, 1366, 768);
    resize(std::min(1600, oScreen.width() * 9 / 10), std::min(900, oScreen.height() * 8 / 10));
    m_pSaveFormPos = new TSaveFormPos(this);
    m_pSaveFormPos->SetRegistryKey(kPositionKey);
    m_pSaveFormPos->SetEnabled(true);
    auto* pMain = new QVBoxLayout(this);
    pMain->setContentsMargins(0, 0, 0, 0);
    pMain->setSpacing(0);

    auto* pTop = new QWidget(this);
    pTop->setFixedHeight(27);
    auto* pTopLayout = new QHBoxLayout(pTop);
    pTopLayout->setContentsMargins(4, 2, 4, 2);
    m_pPrevious = new QToolButton(pTop);
    m_pPrevious->setIcon(ArrowIcon(false));
    m_pPrevious->setToolTip(QStringLiteral("Previous Difference"));
    m_pPrevious->setAutoRaise(true);
    m_pNext = new QToolButton(pTop);
    m_pNext->setIcon(ArrowIcon(true));
    m_pNext->setToolTip(QStringLiteral("Next Difference"));
    m_pNext->setAutoRaise(true);
    pTopLayout->addWidget(m_pNext);
    pTopLayout->addWidget(m_pPrevious);
    m_pTrailingNotice = new QLabel(pTop);
    m_pTrailingNotice->setObjectName(QStringLiteral("lblTrailingWhitespace"));
    m_pTrailingNotice->setTextFormat(Qt::PlainText);
    QFont oNoticeFont = m_pTrailingNotice->font();
    oNoticeFont.setBold(true);
    m_pTrailingNotice->setFont(oNoticeFont);
    m_pTrailingNotice->setVisible(false);
    m_pCountTrailing = new QPushButton(QStringLiteral("Compare &Including Trailing Whitespace"), pTop);
    m_pCountTrailing->setObjectName(QStringLiteral("btnCompareWithTrailingWhitespace"));
    m_pCountTrailing->setMaximumHeight(23);
    m_pCountTrailing->setVisible(false);
    pTopLayout->addSpacing(8);
    pTopLayout->addWidget(m_pTrailingNotice);
    pTopLayout->addWidget(m_pCountTrailing);
    pTopLayout->addStretch();
    pMain->addWidget(pTop);

    auto* pMiddle = new QHBoxLayout;
    pMiddle->setSpacing(0);
    auto* pOverviewPanel = new QFrame(this);
    pOverviewPanel->setFixedWidth(49);
    pOverviewPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* pOverviewLayout = new QVBoxLayout(pOverviewPanel);
    pOverviewLayout->setContentsMargins(2, 2, 2, 2);
    m_pOverview = new TQVOverviewBar(*this, pOverviewPanel);
    pOverviewLayout->addWidget(m_pOverview);
    pMiddle->addWidget(pOverviewPanel);

    auto* pContents = new QWidget(this);
    auto* pContentsLayout = new QVBoxLayout(pContents);
    pContentsLayout->setContentsMargins(2, 2, 2, 2);
    pContentsLayout->setSpacing(0);
    m_pGrid = new TQVCompareGrid(*this, pContents);
    m_pGrid->setModel(&m_oModel);
    m_pGrid->setItemDelegate(new TQVCompareCellDelegate(*this, m_pGrid));
    m_pGrid->setFont(GridFont());
    m_pGrid->setShowGrid(false);
    m_pGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_pGrid->setWordWrap(false);
    m_pGrid->verticalHeader()->hide();
    m_pGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_pGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_pGrid->horizontalHeader()->setFixedHeight(kHeaderHeight);
    m_pGrid->horizontalHeader()->setHighlightSections(false);
    m_pGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const int aiWidths[] = {41, 231, 42, 231};
    for (int i = 0; i < 4; ++i) m_pGrid->setColumnWidth(i, aiWidths[i]);
    pContentsLayout->addWidget(m_pGrid);
    m_pHorizontal = new QScrollBar(Qt::Horizontal, pContents);
    m_pHorizontal->setRange(0, 1024);
    m_pHorizontal->setFocusPolicy(Qt::NoFocus);
    pContentsLayout->addWidget(m_pHorizontal);
    pMiddle->addWidget(pContents, 1);
    pMain->addLayout(pMiddle, 1);

    auto* pBottom = new QWidget(this);
    pBottom->setFixedHeight(66);
    auto* pBottomLayout = new QGridLayout(pBottom);
    pBottomLayout->setContentsMargins(4, 4, 4, 4);
    pBottomLayout->setVerticalSpacing(3);
    auto makeDetail = [pBottom](const char* p_sColour) {
        auto* p = new QTextEdit(pBottom);
        p->setReadOnly(true);
        p->setLineWrapMode(QTextEdit::NoWrap);
        p->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        p->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        p->setFont(GridFont());
        p->setFixedHeight(24);
        p->setStyleSheet(QStringLiteral("QTextEdit { background: %1; }").arg(QLatin1String(p_sColour)));
        return p;
    };
    m_pSourceDetail = makeDetail("#EEEEFF");
    m_pTargetDetail = makeDetail("#EEFFEE");
    pBottomLayout->addWidget(new QLabel(QStringLiteral("Source:"), pBottom), 0, 0);
    pBottomLayout->addWidget(m_pSourceDetail, 0, 1);
    pBottomLayout->addWidget(new QLabel(QStringLiteral("Target:"), pBottom), 1, 0);
    pBottomLayout->addWidget(m_pTargetDetail, 1, 1);
    pMain->addWidget(pBottom);
    fraFeedbackBar1 = new TfraFeedbackBar(this);
    fraFeedbackBar1->SetGetFeedbackFormData(
        [this](WideString& p_wsFormName, WideString& p_wsData) { FeedbackFormData(p_wsFormName, p_wsData); });
    pMain->addWidget(fraFeedbackBar1);

    connect(m_pCountTrailing, &QPushButton::clicked, this, [this] {
        m_bCountTrailingWhitespace = true;
        m_pCountTrailing->setVisible(false);
        m_pTrailingNotice->setText(QStringLiteral("Trailing whitespace is compared in this window"));
        if (m_oCountedResults) ShowResults(std::move(m_oCountedResults));
    });
    connect(m_pNext, &QToolButton::clicked, this, [this] { GoToNextDifference(SelectedDataRow()); });
    connect(m_pPrevious, &QToolButton::clicked, this, [this] { GoToPreviousDifference(SelectedDataRow()); });
    connect(m_pHorizontal, &QScrollBar::valueChanged, this, [this] { m_pGrid->viewport()->update(); });
    connect(m_pGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_pOverview->update(); });
    connect(m_pGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        ShowLineDetail();
        m_pGrid->viewport()->update();
    });
    // Escape hides the window from wherever the focus is (on key release, as key preview
    // would see it).
    for (QWidget* pChild : findChildren<QWidget*>()) pChild->installEventFilter(this);
    installEventFilter(this);
}

TfrmTextCompare::~TfrmTextCompare() = default;

bool TfrmTextCompare::eventFilter(QObject* p_pObject, QEvent* p_pEvent) {
    if (p_pEvent->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(p_pEvent)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QWidget::eventFilter(p_pObject, p_pEvent);
}

void TfrmTextCompare::ResetForm() { m_oOverviewImage = QImage(); }

void TfrmTextCompare::CompareTextFiles(const WideString& p_sFile1, const WideString& p_sFile2,
                                       bool p_bIgnoreTrailingSpaces) {
    // A choice to count trailing whitespace was made for the texts shown then: the next
    // comparison in this window goes by the option again.
    m_bCountTrailingWhitespace = false;
    const bool bIgnore = p_bIgnoreTrailingSpaces;
    auto oResults = std::make_unique<TQVLineResultList>();
    RunLineComparison(p_sFile1, p_sFile2, *oResults, bIgnore);  // errors pass on
    // "No difference" must not hide that the texts differ: when only ignored trailing
    // whitespace separates them, the window says so where the user looks.
    std::unique_ptr<TQVLineResultList> oCounted;
    if (bIgnore && !HasDifference(*oResults)) {
        oCounted = std::make_unique<TQVLineResultList>();
        RunLineComparison(p_sFile1, p_sFile2, *oCounted, false);
        if (!HasDifference(*oCounted)) oCounted.reset();
    }
    m_oCountedResults = std::move(oCounted);
    m_pTrailingNotice->setText(QStringLiteral(
        "The texts differ only in trailing whitespace, which is ignored (Options "
        "\u203a Text comparison)"));
    m_pTrailingNotice->setVisible(m_oCountedResults != nullptr);
    m_pCountTrailing->setVisible(m_oCountedResults != nullptr);
    m_oModel.SetCaptions(QStringLiteral("Source File"), QStringLiteral("Target File"));
    ShowResults(std::move(oResults));
}

void TfrmTextCompare::CompareTexts(const WideString& p_wsSource, const WideString& p_wsTarget,
                                   const QString& p_sSourceCaption, const QString& p_sTargetCaption,
                                   bool p_bIgnoreTrailingSpaces) {
    auto oResults = std::make_unique<TQVLineResultList>();
    RunLineComparisonOnTexts(p_wsSource, p_wsTarget, *oResults, p_bIgnoreTrailingSpaces);
    m_oModel.SetCaptions(p_sSourceCaption, p_sTargetCaption);
    ShowResults(std::move(oResults));
}

void TfrmTextCompare::ShowResults(std::unique_ptr<TQVLineResultList> p_oResults) {
    ResetForm();
    m_oModel.SetResults(std::move(p_oResults));
    m_iOverviewOffset = 0;
    m_bRebuildOverview = true;
    m_pHorizontal->setValue(0);
    SelectDataRow(0);
    GoToNextDifference(-1);
    ShowLineDetail();
    m_pOverview->update();
}

// ---- rows, selection, scrolling -------------------------------------------------------------

TQVCompareLineStatus TfrmTextCompare::GetGridRowStatus(int p_iDataIndex) const {
    const TQVCompareLineResult* pRow = m_oModel.Row(p_iDataIndex);
    return pRow ? pRow->Status() : clsOutOfRange;
}

int TfrmTextCompare::SelectedDataRow() const {
    const QModelIndex o = m_pGrid->selectionModel()->currentIndex();
    return o.isValid() ? o.row() : -1;
}

void TfrmTextCompare::SelectDataRow(int p_iDataIndex) {
    if (p_iDataIndex < 0 || p_iDataIndex >= m_oModel.rowCount()) return;
    m_pGrid->selectionModel()->setCurrentIndex(m_oModel.index(p_iDataIndex, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int TfrmTextCompare::TopDataRow() const { return m_pGrid->verticalScrollBar()->value(); }

void TfrmTextCompare::SetTopDataRow(int p_iDataIndex) { m_pGrid->verticalScrollBar()->setValue(std::max(0, p_iDataIndex)); }

int TfrmTextCompare::VisibleRows() const { return std::max(1, m_pGrid->viewport()->height() / kRowHeight); }

int TfrmTextCompare::HorizontalOffset() const { return m_pHorizontal->value(); }

void TfrmTextCompare::SelectAndCentre(int p_iDataIndex, int p_iLowestTop) {
    const int iTop = TopDataRow();
    if (p_iDataIndex < iTop || p_iDataIndex >= iTop + VisibleRows())
        SetTopDataRow(std::max(p_iLowestTop, p_iDataIndex - VisibleRows() / 2));
    SelectDataRow(p_iDataIndex);
}

void TfrmTextCompare::GoToNextDifference(int p_iFromDataIndex) {
    const int iCount = m_oModel.rowCount();
    TQVCompareLineStatus kAbove = p_iFromDataIndex < 0 ? clsEqual : GetGridRowStatus(p_iFromDataIndex);
    for (int i = p_iFromDataIndex + 1; i < iCount; ++i) {
        const TQVCompareLineStatus k = GetGridRowStatus(i);
        if (k != kAbove && k != clsEqual) {
            SelectAndCentre(i, 0);
            return;
        }
        kAbove = k;
    }
}

void TfrmTextCompare::GoToPreviousDifference(int p_iFromDataIndex) {
    if (p_iFromDataIndex < 0) return;
    TQVCompareLineStatus kBelow = GetGridRowStatus(p_iFromDataIndex);
    for (int i = p_iFromDataIndex - 1; i >= 0; --i) {
        const TQVCompareLineStatus k = GetGridRowStatus(i);
        if (k != kBelow && k != clsEqual) {
            SelectAndCentre(i, 0);
            return;
        }
        kBelow = k;
    }
}

void TfrmTextCompare::ScrollHorizontally(int p_iDelta) {
    m_pHorizontal->setValue(std::max(0, m_pHorizontal->value() + p_iDelta));
    m_pGrid->viewport()->update();
}

void TfrmTextCompare::ZoomOverview(int p_iDelta) {
    if (p_iDelta == 0) {
        m_iZoomOffset = 0;
    } else if (p_iDelta > 0) {
        ++m_iZoomOffset;
    } else {
        if (m_iBaseLinesPerPixel + m_iZoomOffset - 1 < 1) return;  // not below one line per pixel
        --m_iZoomOffset;
    }
    m_bRebuildOverview = true;
    m_pOverview->update();
}

void TfrmTextCompare::WheelRows(int p_iDelta) {
    const int iTop = TopDataRow();
    if (p_iDelta < 0 && iTop > 0) SetTopDataRow(std::max(0, iTop + p_iDelta));
    if (p_iDelta > 0 && iTop < m_oModel.rowCount() - 1) SetTopDataRow(iTop + p_iDelta);
    m_pOverview->update();
}

void TfrmTextCompare::FitGridColumns(bool p_bProportional) {
    QHeaderView& oHeader = *m_pGrid->horizontalHeader();
    const int w0 = oHeader.sectionSize(0), w1 = oHeader.sectionSize(1), w2 = oHeader.sectionSize(2),
              w3 = oHeader.sectionSize(3);
    const int iTotal = w0 + w1 + w2 + w3, iClient = m_pGrid->viewport()->width();
    if (iTotal == iClient || iClient <= w0 + w2) return;
    const std::vector<int> aiNow{w0, w1, w2, w3};
    if (p_bProportional) {
        const double fScale = static_cast<double>(iTotal) / iClient;
        const int iNewW1 = std::max(20, static_cast<int>(std::lround((w0 + w1) / fScale)) - w0);
        m_pGrid->setColumnWidth(1, iNewW1);
        m_pGrid->setColumnWidth(3, std::max(20, iClient - (w0 + iNewW1 + w2)));
        m_iZoomOffset = 0;
    } else if (m_aiSavedWidths.empty() || m_aiSavedWidths != aiNow) {
        m_pGrid->setColumnWidth(3, std::max(20, w3 + iClient - iTotal));
    }
    m_aiSavedWidths = {oHeader.sectionSize(0), oHeader.sectionSize(1), oHeader.sectionSize(2), oHeader.sectionSize(3)};
}

// ---- line detail ---------------------------------------------------------------------------

namespace {

void FillDetail(QTextEdit& p_oEdit, const WideString& p_ws, int p_iPrefix, int p_iSuffix) {
    p_oEdit.clear();
    QTextCursor oCursor(p_oEdit.document());
    QTextCharFormat oFormat;
    const int n = static_cast<int>(p_ws.size());
    const int iMiddleEnd = std::max(p_iPrefix, n - p_iSuffix);
    const WideString wsText = ExpandTabs(p_ws.substr(0, static_cast<std::size_t>(p_iPrefix)));
    oFormat.setForeground(p_oEdit.palette().color(QPalette::WindowText));
    oCursor.insertText(ToQ(wsText), oFormat);
    oFormat.setForeground(DetailMiddleColour());
    oCursor.insertText(ToQ(p_ws.substr(static_cast<std::size_t>(p_iPrefix), static_cast<std::size_t>(iMiddleEnd - p_iPrefix))), oFormat);
    oFormat.setForeground(DetailSuffixColour());
    oCursor.insertText(ToQ(p_ws.substr(static_cast<std::size_t>(iMiddleEnd))), oFormat);
    oFormat.setForeground(DetailMarkColour());
    oCursor.insertText(QString(QChar(kDetailMark)), oFormat);
}

}  // namespace

void TfrmTextCompare::ShowLineDetail() {
    const TQVCompareLineResult* pRow = m_oModel.Row(SelectedDataRow());
    if (!pRow) {
        m_pSourceDetail->clear();
        m_pTargetDetail->clear();
        return;
    }
    const TQVLineDetail o = MakeLineDetail(*pRow);
    FillDetail(*m_pSourceDetail, o.m_wsSource, o.m_iPrefix, o.m_iSuffix);
    FillDetail(*m_pTargetDetail, o.m_wsTarget, o.m_iPrefix, o.m_iSuffix);
    m_pOverview->update();
}

void TfrmTextCompare::FeedbackFormData(WideString& p_wsFormName, WideString& p_wsData) const {
    p_wsFormName = u"Text Compare Form";
    p_wsData = u"Source Line: " + m_pSourceDetail->toPlainText().toStdU16String() + u"\r\nTarget Line: " +
               m_pTargetDetail->toPlainText().toStdU16String() + u"\r\n";
}

// ---- overview ------------------------------------------------------------------------------

void TfrmTextCompare::RebuildOverview(int p_iHeight, int p_iWidth) {
    ++m_iOverviewRebuilds;
    m_oOverviewImage = QImage(p_iWidth, p_iHeight, QImage::Format_RGB32);
    m_oOverviewImage.fill(Qt::white);
    const int iRows = m_oModel.rowCount();
    const int iHalf = p_iWidth / 2;
    QPainter oPainter(&m_oOverviewImage);
    for (int y = 0; y < p_iHeight; ++y) {
        const long long iFirst = static_cast<long long>(y) * m_iLinesPerPixel + m_iOverviewOffset;
        const long long iLast = iFirst + m_iLinesPerPixel - 1;
        TQVCompareLineStatus kStatus = clsNone;
        for (long long i = iFirst; i <= iLast; ++i) {
            kStatus = DominantStatus(kStatus, i < iRows ? GetGridRowStatus(static_cast<int>(i)) : clsOutOfRange);
            if (i >= iRows) break;
        }
        QColor kLeft, kRight;
        OverviewColours(kStatus, kLeft, kRight);
        oPainter.fillRect(QRect(0, y, iHalf, 1), kLeft);
        oPainter.fillRect(QRect(iHalf, y, p_iWidth - iHalf, 1), kRight);
        if (kStatus != clsOutOfRange) oPainter.fillRect(QRect(iHalf, y, 1, 1), QColor(0xA0, 0xA0, 0xA0));
    }
    m_bRebuildOverview = false;
}

void TfrmTextCompare::PaintOverview(QPainter& p_oPainter) {
    const int h = std::max(1, m_pOverview->height()), w = std::max(2, m_pOverview->width());
    const int iRows = m_oModel.rowCount();
    m_iBaseLinesPerPixel = std::max(1, (iRows + h - 1) / h);
    m_iLinesPerPixel = m_iBaseLinesPerPixel + m_iZoomOffset;
    if (m_iLinesPerPixel < 1) m_iLinesPerPixel = m_iBaseLinesPerPixel;
    const int iSelected = std::max(0, SelectedDataRow());
    // The overview follows the selected row.
    const int iSelectedPixel = iSelected / m_iLinesPerPixel, iOffsetPixel = m_iOverviewOffset / m_iLinesPerPixel;
    int iOffset = m_iOverviewOffset;
    if (iSelectedPixel - iOffsetPixel > h)
        iOffset = TopDataRow();
    else if (iSelectedPixel < iOffsetPixel)
        iOffset = std::max(0, TopDataRow() - h);
    if (iOffset != m_iOverviewOffset) {
        m_iOverviewOffset = iOffset;
        m_bRebuildOverview = true;
    }
    if (m_oOverviewImage.isNull() || m_bRebuildOverview || m_oOverviewImage.size() != QSize(w, h)) RebuildOverview(h, w);

    QImage oFrame = m_oOverviewImage;
    // The part the grid shows: its outline at half, its inside at 0.8 of each component.
    const int yTop = (TopDataRow() - m_iOverviewOffset) / m_iLinesPerPixel;
    const int yBottom = (TopDataRow() + VisibleRows() - m_iOverviewOffset) / m_iLinesPerPixel;
    for (int y = std::max(0, yTop); y <= std::min(h - 1, yBottom); ++y) {
        auto* pLine = reinterpret_cast<QRgb*>(oFrame.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const bool bEdge = y == yTop || y == yBottom || x == 0 || x == w - 1;
            const double f = bEdge ? 0.5 : 0.8;
            const QRgb c = pLine[x];
            pLine[x] = qRgb(static_cast<int>(qRed(c) * f), static_cast<int>(qGreen(c) * f), static_cast<int>(qBlue(c) * f));
        }
    }
    p_oPainter.drawImage(0, 0, oFrame);
    // The selected row's marker: ticks at both edges, so that the row's own colours stay
    // visible between them (across the whole bar it hid a lone changed line of a short text).
    const int ySelected = (iSelected - m_iOverviewOffset) / m_iLinesPerPixel;
    const int iTick = std::max(1, std::min(3, w / 5));
    p_oPainter.fillRect(QRect(0, ySelected, iTick, 1), QColor(0x00, 0x00, 0xC8));
    p_oPainter.fillRect(QRect(w - iTick, ySelected, iTick, 1), QColor(0x00, 0x00, 0xC8));
}

void TfrmTextCompare::OverviewClicked(int p_iY) {
    const long long iRow = static_cast<long long>(p_iY) * m_iLinesPerPixel + m_iOverviewOffset;
    if (p_iY < 0 || iRow >= m_oModel.rowCount()) return;
    SelectDataRow(static_cast<int>(iRow));
    SetTopDataRow(std::max(0, static_cast<int>(iRow) - VisibleRows() / 2));
    m_pOverview->update();
}

// ---- showing, hiding, position --------------------------------------------------------------

void TfrmTextCompare::showEvent(QShowEvent* p_pEvent) {
    if (!m_bPositionLoaded) {
        m_bPositionLoaded = true;
        m_pSaveFormPos->Loaded();
    }
    m_oOverviewImage = QImage();
    QWidget::showEvent(p_pEvent);
}

void TfrmTextCompare::hideEvent(QHideEvent* p_pEvent) {
    m_oOverviewImage = QImage();
    QWidget::hideEvent(p_pEvent);
}

}  // namespace qv
