// The updater's one dialog fits the screen its owner is on, at 1366x768 and at 1920x1080,
// centred over its owner, with both buttons and the instructions inside it.
#include <QApplication>
#include <QWidget>

#include "QVDialogFitCheck.h"
#include "QVU_UpdateDialog.h"

namespace qv::test {

namespace {

const TTwoScreenPlatform g_oScreens;

TEST(UpdateDialogFitTest, OpensInsideItsOwnersScreenCentredOverIt) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2) << "the two-screen offscreen layout did not load";
    for (const QRect& oScreen : {c_oSmallScreen, c_oLargeScreen}) {
        QWidget oOwner;
        oOwner.setGeometry(QRect(oScreen.topLeft() + QPoint(50, 40), QSize(600, 400)));
        oOwner.show();
        TdlgUpdate oDialog(&oOwner);
        oDialog.show();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        ExpectDialogFits(oDialog, oScreen, "WebUpdates Downloaded at " + std::to_string(oScreen.width()));
        EXPECT_LE((oDialog.geometry().center() - oOwner.geometry().center()).manhattanLength(), 3);
    }
}

}  // namespace

}  // namespace qv::test
