// The window-position saver: first run centred, place and size saved and restored, the
// maximised state with its normal rectangle, a stored place not wholly on a screen moved inside
// it, fixed-size forms, the minimised state, a saver switched off, and every stored place
// forgotten at once.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <QApplication>
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>

#include "QVKeyStore.h"
#include "QVRegistry.h"
#include "QVSaveFormPos.h"
#include "QVTestSupport.h"

namespace qv::test {
namespace {

constexpr const char16_t* c_wsKey = u"Software\\Quorvane\\Kestrova-2.3.2\\FormPositions\\TestForm";

class SaveFormPosTest : public ::testing::Test {
protected:
    // A private key store for every test.
    void SetUp() override { ::setenv("QV_REGISTRY_DIR", m_oDir.file("registry").c_str(), 1); }
    void TearDown() override { ::unsetenv("QV_REGISTRY_DIR"); }
    static void Settle() {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    }
    // A form with its saver, enabled.
    std::unique_ptr<QWidget> MakeForm(TSaveFormPos*& p_pSaver, QSize p_oSize = QSize(300, 200)) {
        auto oForm = std::make_unique<QWidget>();
        oForm->resize(p_oSize);
        p_pSaver = new TSaveFormPos(oForm.get());
        p_pSaver->SetRegistryKey(c_wsKey);
        p_pSaver->SetEnabled(true);
        return oForm;
    }
    static WideString Value(const char16_t* p_wsName) {
        TQVRegistry oReg;
        oReg.SetRegistryHive(qvrhCurrentUser);
        oReg.SetBaseKey(WideString(u"\\") + c_wsKey);
        return oReg.ReadRegDefault(p_wsName, u"<missing>");
    }
    static void Store(std::initializer_list<std::pair<const char16_t*, const char16_t*>> p_aValues) {
        TQVRegistry oReg;
        oReg.SetRegistryHive(qvrhCurrentUser);
        oReg.SetBaseKey(WideString(u"\\") + c_wsKey);
        for (const auto& [wsName, wsValue] : p_aValues) oReg.WriteString(wsName, wsValue);
    }
    static QRect Screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    TempDir m_oDir;
};

TEST_F(SaveFormPosTest, FirstRunCentresTheForm) {
    TSaveFormPos* pSaver = nullptr;
    auto oForm = MakeForm(pSaver);
    pSaver->Loaded();
    EXPECT_EQ(oForm->size(), QSize(300, 200));
    EXPECT_EQ(oForm->pos(), QPoint(Screen().left() + (Screen().width() - 300) / 2,
                                   Screen().top() + (Screen().height() - 200) / 2));
}

TEST_F(SaveFormPosTest, PlaceSavedWhenHiddenAndRestored) {
    {
        TSaveFormPos* pSaver = nullptr;
        auto oForm = MakeForm(pSaver);
        oForm->setGeometry(40, 50, 320, 240);
        oForm->show();
        Settle();
        oForm->hide();
        EXPECT_EQ(Value(u"Left"), u"40");
        EXPECT_EQ(Value(u"Top"), u"50");
        EXPECT_EQ(Value(u"Width"), u"320");
        EXPECT_EQ(Value(u"Height"), u"240");
        EXPECT_EQ(Value(u"State"), u"1");
        EXPECT_EQ(Value(u"RestoreToMax"), u"0");
    }
    TSaveFormPos* pSaver = nullptr;
    auto oForm = MakeForm(pSaver);
    pSaver->Loaded();
    EXPECT_EQ(oForm->geometry(), QRect(40, 50, 320, 240));
}

TEST_F(SaveFormPosTest, MaximisedStateAndItsNormalRectangle) {
    {
        TSaveFormPos* pSaver = nullptr;
        auto oForm = MakeForm(pSaver);
        oForm->setGeometry(60, 70, 330, 220);
        oForm->show();
        Settle();
        oForm->showMaximized();
        Settle();
        oForm->hide();
        EXPECT_EQ(Value(u"State"), u"3");
        EXPECT_EQ(Value(u"Width"), u"330") << "the normal rectangle, not the maximised one";
    }
    TSaveFormPos* pSaver = nullptr;
    auto oForm = MakeForm(pSaver);
    pSaver->Loaded();
    EXPECT_TRUE(oForm->windowState() & Qt::WindowMaximized);
    oForm->show();
    Settle();
    oForm->showNormal();
    Settle();
    EXPECT_EQ(oForm->size(), QSize(330, 220)) << "un-maximised it returns to its stored size";
}

TEST_F(SaveFormPosTest, StoredPlaceOffEveryScreenComesBack) {
    struct TCase {
        const char16_t* m_wsLeft;
        const char16_t* m_wsTop;
        const char* m_sWhy;
    } aCases[] = {
        {u"5000", u"4000", "far right and below"},
        {u"-2000", u"100", "far left"},
        {u"100", u"-900", "above the screen: the title bar could not be reached"},
    };
    for (const TCase& o : aCases) {
        Store({{u"Left", o.m_wsLeft}, {u"Top", o.m_wsTop}, {u"Width", u"300"}, {u"Height", u"200"}, {u"State", u"1"}});
        TSaveFormPos* pSaver = nullptr;
        auto oForm = MakeForm(pSaver);
        pSaver->Loaded();
        EXPECT_TRUE(Screen().contains(oForm->geometry())) << o.m_sWhy;
        EXPECT_EQ(oForm->size(), QSize(300, 200)) << o.m_sWhy;
    }
    // Partly off screen: moved just far enough to lie wholly inside, its buttons in reach.
    Store({{u"Left", u"-100"}, {u"Top", u"10"}, {u"Width", u"300"}, {u"Height", u"200"}});
    TSaveFormPos* pSaver = nullptr;
    auto oForm = MakeForm(pSaver);
    pSaver->Loaded();
    EXPECT_EQ(oForm->pos(), QPoint(Screen().left(), 10));
    // Larger than the screen: shrunk to fit.
    EXPECT_EQ(MoveRectInto(QRect(9000, 9000, 5000, 5000), QRect(0, 0, 800, 600)), QRect(0, 0, 800, 600));
}

TEST_F(SaveFormPosTest, FixedSizeFormKeepsItsSize) {
    Store({{u"Left", u"30"}, {u"Top", u"40"}, {u"Width", u"900"}, {u"Height", u"700"}});
    TSaveFormPos* pSaver = nullptr;
    auto oForm = MakeForm(pSaver);
    oForm->setFixedSize(250, 150);
    pSaver->Loaded();
    EXPECT_EQ(oForm->geometry(), QRect(30, 40, 250, 150));
}

TEST_F(SaveFormPosTest, NothingStoredAtOriginCountsAsFirstRun) {
    Store({{u"Left", u"0"}, {u"Top", u"0"}, {u"Width", u"0"}, {u"Height", u"0"}, {u"State", u"x"}});
    TSaveFormPos* pSaver = nullptr;
    auto oForm = MakeForm(pSaver);
    pSaver->Loaded();
    EXPECT_EQ(oForm->pos().x(), Screen().left() + (Screen().width() - 300) / 2);
}

TEST_F(SaveFormPosTest, MinimisedIsRestoredNormalWhenNotAllowed) {
    Store({{u"Left", u"20"}, {u"Top", u"20"}, {u"Width", u"300"}, {u"Height", u"200"}, {u"State", u"2"}, {u"RestoreToMax", u"1"}});
    TSaveFormPos* pSaver = nullptr;
    auto oForm = MakeForm(pSaver);
    pSaver->Loaded();
    EXPECT_FALSE(oForm->windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(pSaver->RestoreToMax());
}

TEST_F(SaveFormPosTest, SwitchedOffSaverWritesNothing) {
    Store({{u"Left", u"11"}});
    TSaveFormPos* pSaver = nullptr;
    auto oForm = MakeForm(pSaver);
    pSaver->SetEnabled(false);
    oForm->setGeometry(200, 210, 300, 200);
    oForm->show();
    Settle();
    oForm->hide();
    oForm.reset();
    EXPECT_EQ(Value(u"Left"), u"11");
    EXPECT_EQ(Value(u"Top"), u"<missing>");
}

TEST_F(SaveFormPosTest, ForgettingPositionsDeletesEveryKeyAndSwitchesTheSaversOff) {
    constexpr const char16_t* c_wsOtherKey = u"Software\\Quorvane\\Kestrova-2.3.5\\FormPositions\\OtherForm";
    TSaveFormPos* pSaver = nullptr;
    auto oForm = MakeForm(pSaver);
    auto oOther = std::make_unique<QWidget>();
    auto* pOtherSaver = new TSaveFormPos(oOther.get());
    pOtherSaver->SetRegistryKey(c_wsOtherKey);
    pOtherSaver->SetEnabled(true);
    for (QWidget* p : {oForm.get(), oOther.get()}) {
        p->setGeometry(60, 70, 300, 200);
        p->show();
    }
    Settle();
    for (QWidget* p : {oForm.get(), oOther.get()}) p->hide();
    ASSERT_EQ(Value(u"Left"), u"60");

    TSaveFormPos::ForgetAllPositions();
    EXPECT_EQ(Value(u"Left"), u"<missing>");
    TKeyStore oStore;
    oStore.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
    EXPECT_FALSE(oStore.KeyExists(c_wsOtherKey));
    EXPECT_FALSE(pSaver->Enabled());
    EXPECT_FALSE(pOtherSaver->Enabled());
    // Moving and hiding the windows afterwards stores nothing.
    oForm->setGeometry(90, 95, 300, 200);
    oForm->show();
    Settle();
    oForm->hide();
    EXPECT_EQ(Value(u"Left"), u"<missing>");
}

}  // namespace
}  // namespace qv::test
