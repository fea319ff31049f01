// Checks that a shown dialog fits its screen: the dialog with its frame inside the screen's
// available area, and every visible button and label inside the dialog. Also the screen
// layout these checks run on: two offscreen screens side by side, a small laptop screen
// (1366x768) and a full-HD one (1920x1080), set before the QApplication starts.
#pragma once
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace qv::test {

inline const QRect c_oSmallScreen(0, 0, 1366, 768);
inline const QRect c_oLargeScreen(1366, 0, 1920, 1080);

// Writes the offscreen platform's screen layout and selects it; a namespace-scope object of
// this type runs before main, so the test program's QApplication starts with both screens.
struct TTwoScreenPlatform {
    TTwoScreenPlatform() {
        const std::string sFile = "/tmp/qv-two-screens-" + std::to_string(getpid()) + ".json";
        if (std::FILE* f = std::fopen(sFile.c_str(), "w")) {
            std::fprintf(f,
                         "{\"screens\": [{\"name\": \"small\", \"x\": 0, \"y\": 0, \"width\": 1366, \"height\": 768},"
                         " {\"name\": \"large\", \"x\": 1366, \"y\": 0, \"width\": 1920, \"height\": 1080}]}\n");
            std::fclose(f);
        }
        m_sFile = sFile;
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + sFile).c_str(), 1);
    }
    ~TTwoScreenPlatform() { std::remove(m_sFile.c_str()); }
    std::string m_sFile;
};

// The rectangle of p_pWidget in p_oDialog's coordinates, as far as the user can reach it
// without scrolling the dialog: a control on a dialog's scrolling page counts as its scroll
// area (scrolling brings it into view), after checking that it lies on the page.
inline QRect ReachableRect(const QWidget* p_pWidget, const QWidget& p_oDialog, std::string& p_sProblem) {
    const QWidget* pReach = p_pWidget;
    for (const QWidget* p = p_pWidget->parentWidget(); p != nullptr && p != &p_oDialog; p = p->parentWidget()) {
        const auto* pScroll = qobject_cast<const QScrollArea*>(p);
        if (pScroll == nullptr || pScroll->widget() == nullptr) continue;
        const QWidget* pPage = pScroll->widget();
        const QRect oOnPage(p_pWidget->mapTo(pPage, QPoint(0, 0)), p_pWidget->size());
        if (!pPage->rect().contains(oOnPage)) p_sProblem = "outside its scrolling page";
        pReach = pScroll;
    }
    return QRect(pReach->mapTo(&p_oDialog, QPoint(0, 0)), pReach->size());
}

// Every visible button and label of the shown dialog lies inside it, and the dialog (frame
// included) lies inside p_oArea.
inline void ExpectDialogFits(const QDialog& p_oDialog, const QRect& p_oArea, const std::string& p_sWhat) {
    ASSERT_TRUE(p_oDialog.isVisible()) << p_sWhat;
    EXPECT_TRUE(p_oArea.contains(p_oDialog.frameGeometry()))
        << p_sWhat << ": dialog at (" << p_oDialog.frameGeometry().x() << ", " << p_oDialog.frameGeometry().y() << ") "
        << p_oDialog.frameGeometry().width() << "x" << p_oDialog.frameGeometry().height();
    int iChecked = 0;
    for (const QWidget* pWidget : p_oDialog.findChildren<QWidget*>()) {
        if (qobject_cast<const QAbstractButton*>(pWidget) == nullptr && qobject_cast<const QLabel*>(pWidget) == nullptr)
            continue;
        if (!pWidget->isVisible() || pWidget->window() != &p_oDialog) continue;
        // A control inside a list or an editor (an item's own widget) scrolls with it.
        bool bInView = false;
        for (const QWidget* p = pWidget->parentWidget(); p != nullptr && p != &p_oDialog; p = p->parentWidget())
            if (qobject_cast<const QAbstractScrollArea*>(p) != nullptr && qobject_cast<const QScrollArea*>(p) == nullptr)
                bInView = true;
        if (bInView) continue;
        std::string sProblem;
        const QRect oRect = ReachableRect(pWidget, p_oDialog, sProblem);
        if (sProblem.empty() && !p_oDialog.rect().contains(oRect)) sProblem = "outside the dialog";
        const QString sName = pWidget->objectName().isEmpty() ? QString::fromLatin1(pWidget->metaObject()->className())
                                                              : pWidget->objectName();
        QString sText;
        if (const auto* pButton = qobject_cast<const QAbstractButton*>(pWidget)) sText = pButton->text();
        if (const auto* pLabel = qobject_cast<const QLabel*>(pWidget)) sText = pLabel->text().left(40);
        EXPECT_TRUE(sProblem.empty()) << p_sWhat << ": " << sName.toStdString() << " \"" << sText.toStdString()
                                      << "\" " << sProblem << " at (" << oRect.x() << ", " << oRect.y() << ") "
                                      << oRect.width() << "x" << oRect.height() << " in a dialog of "
                                      << p_oDialog.width() << "x" << p_oDialog.height();
        ++iChecked;
    }
    EXPECT_GT(iChecked, 0) << p_sWhat << ": no visible button or label";
}

}  // namespace qv::test
