// Every dialog of the main program fits the screen its owner is on, at 1366x768 and at
// 1920x1080: it opens inside the available area, centred over its owner, no larger than the
// area, with every visible button and label inside it; a stored place off the screen comes
// back inside.
#include <QAbstractItemView>
#include <QApplication>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <memory>

#include "DialogCases.h"
#include "QVDialogFitCheck.h"
#include "QVRegistry.h"
#include "ShellDialogTestSupport.h"

namespace qv::test {

namespace {

const TTwoScreenPlatform g_oScreens;

void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

class DialogFitTest : public ShellDialogTest {
protected:
    // The main window, as a user left it on the screen: in the middle of p_oScreen.
    std::unique_ptr<QMainWindow> OwnerOn(const QRect& p_oScreen, const QSize& p_oSize) {
        auto oOwner = std::make_unique<QMainWindow>();
        QRect oRect(QPoint(), p_oSize);
        oRect.moveCenter(p_oScreen.center());
        oOwner->setGeometry(oRect);
        oOwner->show();
        Settle();
        return oOwner;
    }
    TQVWorkingDefaults m_oDefaults;
};

TEST_F(DialogFitTest, EveryDialogOpensInsideItsOwnersScreenCentredOverIt) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2) << "the two-screen offscreen layout did not load";
    for (const QRect& oScreen : {c_oSmallScreen, c_oLargeScreen}) {
        const auto oOwner = OwnerOn(oScreen, QSize(900, 600));
        for (const TDialogCase& o : c_aDialogs) {
            const std::string sWhat = std::string(o.m_sName) + " at " + std::to_string(oScreen.width()) + "x" +
                                      std::to_string(oScreen.height());
            auto oDialog = o.m_fMake(oOwner.get(), m_oDefaults);
            oDialog->show();
            Settle();
            ExpectDialogFits(*oDialog, oScreen, sWhat);
            // Its lists' columns fit across them as the dialog opens.
            for (const QAbstractItemView* pList : oDialog->findChildren<QAbstractItemView*>())
                if (pList->isVisibleTo(oDialog.get())) {
                    EXPECT_FALSE(pList->horizontalScrollBar()->isVisible()) << sWhat << ": " << pList->objectName().toStdString();
                }
            // It opens at its content's size: a scroll bar shows only along a side the screen cuts.
            if (const auto* pScroll = oDialog->findChild<QScrollArea*>(QStringLiteral("scrContent"))) {
                const QRect oFrame = oDialog->frameGeometry();
                if (pScroll->verticalScrollBar()->isVisible()) {
                    EXPECT_GE(oFrame.height(), oScreen.height() - 1) << sWhat << ": scrolls down with room to spare";
                }
                if (pScroll->horizontalScrollBar()->isVisible()) {
                    EXPECT_GE(oFrame.width(), oScreen.width() - 1) << sWhat << ": scrolls across with room to spare";
                }
            }
            // Centred over the owner unless the screen's edge is in the way.
            if (oDialog->width() < oScreen.width() - 40 && oDialog->height() < oScreen.height() - 40) {
                EXPECT_LE(std::abs(oDialog->geometry().center().x() - oOwner->geometry().center().x()), 2) << sWhat;
                EXPECT_LE(std::abs(oDialog->geometry().center().y() - oOwner->geometry().center().y()), 2) << sWhat;
            }
            oDialog->hide();
        }
    }
}

TEST_F(DialogFitTest, DialogTallerThanTheScreenScrollsInsideIt) {
    // The options dialog with a designed size larger than a 1366x768 screen: it is shrunk to
    // the screen and OK, Cancel and Apply stay in view under the scrolling pages.
    const auto oOwner = OwnerOn(c_oSmallScreen, QSize(1300, 740));
    TfrmOptions oOptions(oOwner.get());
    oOptions.resize(1400, 1000);
    oOptions.show();
    Settle();
    ExpectDialogFits(oOptions, c_oSmallScreen, "options sized beyond the screen");
    EXPECT_LE(oOptions.frameGeometry().height(), c_oSmallScreen.height());
    for (const char* sButton : {"btnOK", "btnCancel", "btnApply"}) {
        const auto* pButton = oOptions.findChild<QWidget*>(QString::fromLatin1(sButton));
        ASSERT_NE(pButton, nullptr) << sButton;
        EXPECT_TRUE(oOptions.rect().contains(QRect(pButton->mapTo(&oOptions, QPoint()), pButton->size()))) << sButton;
    }
}

TEST_F(DialogFitTest, StoredPlaceOffTheScreenComesBackInside) {
    // A place kept on a larger screen layout (left on a second monitor that is gone).
    TQVRegistry oReg;
    oReg.SetRegistryHive(qvrhCurrentUser);
    oReg.SetBaseKey(u"\\Software\\Quorvane\\Kestrova-2.3.2\\FormPositions\\ReportsForm");
    const std::pair<const char16_t*, const char16_t*> aValues[] = {
        {u"Left", u"4000"}, {u"Top", u"900"}, {u"Width", u"400"}, {u"Height", u"200"}, {u"State", u"1"}};
    for (const auto& [wsName, wsValue] : aValues) oReg.WriteString(wsName, wsValue);
    const auto oOwner = OwnerOn(c_oSmallScreen, QSize(900, 600));
    TfrmReporting oReports(oOwner.get());
    oReports.show();
    Settle();
    EXPECT_TRUE(QGuiApplication::screenAt(oReports.frameGeometry().center()) != nullptr);
    bool bInside = false;
    for (const QScreen* pScreen : QGuiApplication::screens())
        bInside |= pScreen->availableGeometry().contains(oReports.frameGeometry());
    EXPECT_TRUE(bInside) << "at (" << oReports.x() << ", " << oReports.y() << ")";
}

}  // namespace

}  // namespace qv::test
