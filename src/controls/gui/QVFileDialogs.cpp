#include "QVFileDialogs.h"

#include <QDateTime>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>
#include <QWidget>

#include <algorithm>

namespace qv {

namespace {

// The file list's columns, in the order the dialog's model gives them.
enum { c_iNameColumn,
       c_iSizeColumn,
       c_iTypeColumn,
       c_iDateColumn,
       c_iColumns };

QRect ScreenAreaOf(const QWidget& p_oDialog) {
    const QWidget* pOwner = p_oDialog.parentWidget() != nullptr ? p_oDialog.parentWidget()->window() : nullptr;
    QScreen* pScreen = pOwner != nullptr ? pOwner->screen() : QGuiApplication::primaryScreen();
    return pScreen != nullptr ? pScreen->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

void FitFileDialogColumns(QFileDialog& p_oDialog) {
    p_oDialog.setViewMode(QFileDialog::Detail);
    QTreeView* pList = p_oDialog.findChild<QTreeView*>();
    if (pList == nullptr) return;  // the desktop's own dialog
    QHeaderView* pHeader = pList->header();
    if (pHeader->count() < c_iColumns) return;
    const QFontMetrics oMetrics = pList->fontMetrics();
    // Room for the widest value of each column and the gaps around it.
    const int iGap = 2 * oMetrics.horizontalAdvance(QLatin1Char('M'));
    const QString sDate = QLocale::system().toString(QDateTime(QDate(2028, 12, 28), QTime(23, 58, 58)), QLocale::ShortFormat);
    const int aWidths[c_iColumns] = {
        oMetrics.horizontalAdvance(QString(40, QLatin1Char('n'))),
        oMetrics.horizontalAdvance(QStringLiteral("1023.99 KiB")),
        oMetrics.horizontalAdvance(QStringLiteral("Folder")) + oMetrics.horizontalAdvance(QStringLiteral("sql File")),
        oMetrics.horizontalAdvance(sDate),
    };
    int iColumns = 0;
    for (int i = 0; i < c_iColumns; ++i) {
        const int iWidth = std::max(aWidths[i] + iGap, pHeader->sectionSizeHint(i));
        if (i != c_iNameColumn) pHeader->resizeSection(i, iWidth);
        iColumns += iWidth;
    }
    // The name takes whatever the other columns leave.
    pHeader->setStretchLastSection(false);
    pHeader->setSectionResizeMode(c_iNameColumn, QHeaderView::Stretch);

    // The dialog: the list at that width beside the rest of the dialog as it lays out now.
    const QSize oHint = p_oDialog.sizeHint();
    const int iAround = std::max(0, oHint.width() - pList->sizeHint().width());
    const QRect oArea = ScreenAreaOf(p_oDialog);
    const int iWidth = std::min(iAround + iColumns + pList->verticalScrollBar()->sizeHint().width() + 2 * pList->frameWidth(),
                                oArea.width() * 9 / 10);
    const int iHeight = std::min(std::max(oHint.height(), 30 * oMetrics.height()), oArea.height() * 9 / 10);
    p_oDialog.resize(std::min(std::max(iWidth, p_oDialog.width()), oArea.width()),
                     std::min(std::max(iHeight, p_oDialog.height()), oArea.height()));
}

}  // namespace qv
