// The program's file dialogs show each file's name, size, type and date: on a laptop screen
// the size and date columns were cut off. (The test screen is smaller than a laptop's, so
// the name is a little shorter than the forty characters the dialogs make room for.)
#include "QVFileDialogs.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(FileDialogs, EveryColumnOfAFileShowsWholeBesideItsName) {
    QTemporaryDir oDir;
    ASSERT_TRUE(oDir.isValid());
    const QString sName = QStringLiteral("instpubs_with_a_few_changes.sql");
    {
        QFile oFile(oDir.filePath(sName));
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly));
        oFile.write(QByteArray(123456, 'x'));
    }
    QFileDialog oDialog(nullptr, QStringLiteral("Select input script file"), oDir.path());
    oDialog.setOption(QFileDialog::DontUseNativeDialog);
    FitFileDialogColumns(oDialog);
    oDialog.show();
    auto* pList = oDialog.findChild<QTreeView*>();
    ASSERT_NE(pList, nullptr);
    QAbstractItemModel* pModel = pList->model();
    const QModelIndex oRoot = pList->rootIndex();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pModel->rowCount(oRoot) > 0; }, 5000)) << "the folder is listed";
    QTest::qWait(50);
    ASSERT_TRUE(pList->isVisible());
    const QHeaderView* pHeader = pList->header();
    const QFontMetrics oMetrics = pList->fontMetrics();
    const int iRight = pList->viewport()->width();
    for (int iColumn = 0; iColumn < 4; ++iColumn) {
        SCOPED_TRACE(pModel->headerData(iColumn, Qt::Horizontal).toString().toStdString());
        EXPECT_FALSE(pHeader->isSectionHidden(iColumn));
        EXPECT_LE(pHeader->sectionViewportPosition(iColumn) + pHeader->sectionSize(iColumn), iRight)
            << "inside the list, no scrolling needed";
        const QString sValue = pModel->index(0, iColumn, oRoot).data().toString();
        ASSERT_FALSE(sValue.isEmpty());
        // The value and the item's icon (the name's) and margins fit.
        const int iRoom = pHeader->sectionSize(iColumn) - (iColumn == 0 ? pList->iconSize().width() + 8 : 8);
        EXPECT_LE(oMetrics.horizontalAdvance(sValue), iRoom) << sValue.toStdString();
    }
    // On the screen, not larger than it.
    EXPECT_TRUE(oDialog.screen()->availableGeometry().size().boundedTo(oDialog.size()) == oDialog.size());
}

}  // namespace
}  // namespace qv
