// The step list panel drawn offscreen for its edge cases, and the updater's window through
// a whole run against a test server on 127.0.0.1.
#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include "MD5.h"
#include "QVControlPaint.h"
#include "QVKeyStore.h"
#include "QVStepListPanel.h"
#include "QVTestHttpServer.h"
#include "QVTestSupport.h"
#include "QVU_MainForm.h"
#include "../../app-shell/ProgramRunSupport.h"

namespace qv {
namespace {

QImage Render(QWidget& p_oWidget) {
    QImage oImage(p_oWidget.size(), QImage::Format_RGB32);
    p_oWidget.render(&oImage);
    return oImage;
}

int CountColor(const QImage& p_oImage, QRgb p_kColor, QRect p_kArea) {
    int n = 0;
    for (int y = p_kArea.top(); y <= p_kArea.bottom(); ++y)
        for (int x = p_kArea.left(); x <= p_kArea.right(); ++x) n += (p_oImage.pixel(x, y) & 0xFFFFFF) == (p_kColor & 0xFFFFFF);
    return n;
}

// The marker's 16 black pixels, for a panel whose first step is at (15, 10).
bool MarkerAt(const QImage& p_oImage, int p_iX, int p_iMiddle) {
    for (auto [x, y] : StepMarkerPixels(p_iX, p_iMiddle))
        if ((p_oImage.pixel(x, y) & 0xFFFFFF) != 0) return false;
    return true;
}

TEST(StepListPanel, CurrentStepMarkerAndBold) {
    TQVStepListPanel oPanel;
    oPanel.resize(260, 100);
    oPanel.SetAlignment(saLeftJustify);
    oPanel.SetSteps({QStringLiteral("Download Main program"), QStringLiteral("Download Help"), QStringLiteral("Finished.")});
    QFont oBold = oPanel.font();
    oBold.setBold(true);
    const int iMiddle = QFontMetrics(oBold).height() / 2;
    // The marker column starts 7 pixels into the block; step 2 lies 17 pixels lower.
    oPanel.SetCurrentStep(2);
    QImage oImage = Render(oPanel);
    EXPECT_TRUE(MarkerAt(oImage, 15 + 7, 10 + 17 + iMiddle));
    EXPECT_EQ(CountColor(oImage, 0, QRect(15, 10, 10, 17)), 0);  // none before step 1

    for (int iStep : {0, 4}) {
        oPanel.SetCurrentStep(iStep);
        oImage = Render(oPanel);
        EXPECT_EQ(CountColor(oImage, 0, QRect(15, 0, 12, 100)), 0) << "step " << iStep;
    }
    oPanel.SetCurrentStep(0);
    EXPECT_FALSE(oPanel.Finished());
    oPanel.SetCurrentStep(3);
    EXPECT_FALSE(oPanel.Finished());
    oPanel.NextStep();
    EXPECT_TRUE(oPanel.Finished());
    oPanel.SetCurrentStep(1);
    oPanel.PreviousStep();
    EXPECT_EQ(oPanel.CurrentStep(), 1);
}

TEST(StepListPanel, StateImagesGrowTheirList) {
    TQVStepListPanel oPanel;
    EXPECT_EQ(oPanel.GetStateImageIndex(3), -1);
    oPanel.SetStateImageIndex(5, 1);
    ASSERT_EQ(oPanel.StateImageCount(), 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(oPanel.GetStateImageIndex(i), -1);
    EXPECT_EQ(oPanel.GetStateImageIndex(5), 1);

    // Drawn in front of a step that is not current, 2 pixels above its top.
    const TQVImageList kImages = UpdaterStatusImages();
    oPanel.resize(260, 80);
    oPanel.SetAlignment(saLeftJustify);
    oPanel.SetStateImages(&kImages);
    oPanel.SetSteps({QStringLiteral("Download A"), QStringLiteral("Download B")});
    oPanel.SetStateImageIndex(0, 0);
    oPanel.SetStateImageIndex(1, 1);
    oPanel.SetCurrentStep(3);
    const QImage oImage = Render(oPanel);
    EXPECT_GT(CountColor(oImage, QColor(20, 140, 40).rgb(), QRect(15, 8, 16, 16)), 5);
    EXPECT_GT(CountColor(oImage, QColor(200, 30, 30).rgb(), QRect(15, 25, 16, 16)), 5);
}

TEST(StepListPanel, BlockStaysCentredWhenATextChanges) {
    TQVStepListPanel oPanel;
    oPanel.resize(300, 80);
    oPanel.SetVerticalAlignment(vaCenter);
    oPanel.SetSteps({QStringLiteral("Short"), QStringLiteral("Finished.")});
    oPanel.SetCurrentStep(1);
    QFont oBold = oPanel.font();
    oBold.setBold(true);
    const QFontMetrics oMetrics(oBold);
    auto markerX = [&] {
        const int iBlock = 10 + std::max(oMetrics.horizontalAdvance(oPanel.Steps()[0]), oMetrics.horizontalAdvance(QStringLiteral("Finished.")));
        return StepBlockOrigin(300, 80, 15, 10, iBlock, 2 * 17, saCenter, vaCenter);
    };
    TQVStepBlock k = markerX();
    EXPECT_EQ(k.Y0, (80 - 20 - 34) / 2 + 10);
    EXPECT_TRUE(MarkerAt(Render(oPanel), k.X + 7, k.Y0 + oMetrics.height() / 2));
    oPanel.Steps().Put(0, QStringLiteral("A much longer step text than before"));
    k = markerX();
    EXPECT_TRUE(MarkerAt(Render(oPanel), k.X + 7, k.Y0 + oMetrics.height() / 2));
    EXPECT_EQ(StepBlockOrigin(300, 80, 15, 10, 100, 34, saRightJustify, vaBottom).X, 300 - 15 - 100);
    EXPECT_EQ(StepBlockOrigin(300, 80, 15, 10, 100, 34, saRightJustify, vaBottom).Y0, 80 - 10 - 34);
}

// The window's whole life as the program runs it, and the exit status it ends with.
class UpdaterWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_oServer.Running());
        ::setenv("QV_REGISTRY_DIR", m_oRegistry.path().c_str(), 1);
        TKeyStore oStore;
        oStore.SetRootKey(TKeyStoreRoot::ksrLocalMachine);
        ASSERT_TRUE(oStore.OpenKey(u"\\Software\\Quorvane\\QVUpdate\\Apps", true));
        oStore.WriteString(u"Kestrova_InstallPath", Utf8ToWide(m_oInstall.path().string()));
        std::filesystem::create_directories(m_oInstall.path());
        test::WriteBytes(m_oInstall.file("qvksva"), "old");
    }
    void TearDown() override { ::unsetenv("QV_REGISTRY_DIR"); }

    // A hand-over file for one file served as p_sServed and expected as p_sExpected.
    void HandOver(const std::string& p_sServed, const std::string& p_sExpected) {
        m_oServer.Serve("/qvksva", p_sServed);
        TMD5 oMD5;
        test::WriteBytes(m_oTemp.file("expected"), p_sExpected);
        oMD5.HashFile(m_oTemp.file("expected"));
        test::WriteBytes(m_oTemp.file("QVUPDATE.TXT"),
                         "<QVVer ID=\"QVUPD4\" />\r\nKestrova\r\nKestrova\r\n2\r\n3\r\n6\r\n1\r\n"
                         "qvksva\r\nMain program\r\n" +
                             m_oServer.Url("/qvksva") + "\r\n" +
                             oMD5.DigestAsHexString() + "\r\nN\r\n\r\n");
        ::chmod(m_oTemp.file("QVUPDATE.TXT").c_str(), 0600);
    }

    // Runs the program's loop; a window left open after an error is closed after a while,
    // as a user would, so that a test that goes wrong ends.
    int Run(TfrmMain& p_oMain) {
        p_oMain.SetMessageSink([this](TfrmMain::TBoxKind, const QString& s) { m_aBoxes.push_back(s); });
        p_oMain.SetConfirm([this] {
            ++m_iConfirms;
            return true;
        });
        QTimer::singleShot(20000, &p_oMain, &QWidget::close);
        return RunUpdaterWindow(p_oMain);
    }

    test::TTestHttpServer m_oServer{8, std::chrono::seconds(30)};
    test::TempDir m_oTemp, m_oRegistry, m_oInstall;
    std::vector<QString> m_aBoxes;
    int m_iConfirms = 0;
};

TEST_F(UpdaterWindow, AWholeRunInstallsAndEndsWithStatus0) {
    HandOver("new program", "new program");
    TfrmMain oMain(m_oTemp.path().string());
    QSignalSpy oEnded(&oMain, &TfrmMain::RunEnded);
    EXPECT_EQ(Run(oMain), 0);
    ASSERT_EQ(oEnded.count(), 1);
    EXPECT_TRUE(oEnded.takeFirst().at(0).toBool());
    EXPECT_TRUE(m_aBoxes.empty()) << m_aBoxes.front().toStdString();
    EXPECT_EQ(m_iConfirms, 1);
    EXPECT_EQ(oMain.height(), 2 * 17 + 60);
    EXPECT_EQ(oMain.pnlSteps->Steps()[0], QStringLiteral("Download Main program"));
    EXPECT_EQ(oMain.pnlSteps->GetStateImageIndex(0), qsiDone);
    EXPECT_EQ(oMain.pnlSteps->CurrentStep(), 2);
    EXPECT_EQ(oMain.prgDownloadProgress->LitSegments(), TQVLedProgressBar::kSegments);
    EXPECT_EQ(test::ReadBytes(m_oInstall.file("qvksva")), "new program");
    EXPECT_EQ(test::ReadBytes(m_oInstall.file("qvksva.bak")), "old");
}

TEST_F(UpdaterWindow, AFailedDownloadEndsWithStatus1) {
    // Regression: the program ended with status 0 after "Downloads failed".
    HandOver("an error page", "new program");
    TfrmMain oMain(m_oTemp.path().string());
    EXPECT_EQ(Run(oMain), 1);
    ASSERT_EQ(m_aBoxes.size(), 1u);
    EXPECT_EQ(m_aBoxes[0], QStringLiteral("Downloads failed.  Updates will not be installed.  Please try again later."));
    EXPECT_EQ(m_iConfirms, 0);
    EXPECT_EQ(oMain.pnlSteps->GetStateImageIndex(0), qsiFailed);
    EXPECT_EQ(test::ReadBytes(m_oInstall.file("qvksva")), "old");
}

}  // namespace
}  // namespace qv

namespace qv::test {
namespace {

std::string UpdaterPath() { return std::string(QV_BINARY_DIR) + "/apps/qvupdate/qvupdate"; }

// Started without a display, the updater ended through Qt's abort (status 134, "could not
// connect to display"); with a display named that cannot be reached, the same. It says why
// and ends with status 3, as the main program does without a display.
TEST(UpdaterProgram, WithoutADisplayItSaysSoAndEndsWithStatus3) {
    if (!std::filesystem::exists(UpdaterPath())) GTEST_SKIP() << "build the qvupdate target first";
    TempDir oDir;
    const std::string sDir = oDir.path().string();
    const TRun oNone = RunIn(sDir, {UpdaterPath()}, ProgramEnvironment(sDir));
    EXPECT_EQ(oNone.m_iExit, 3) << oNone.m_sErr;
    EXPECT_EQ(oNone.m_sErr.rfind("qvupdate: error: The updater needs a display, and none was found", 0), 0u)
        << oNone.m_sErr;
    std::vector<std::string> aEnv = ProgramEnvironment(sDir);
    aEnv.push_back("DISPLAY=:7351");
    const TRun oUnreachable = RunIn(sDir, {UpdaterPath()}, aEnv);
    EXPECT_EQ(oUnreachable.m_iExit, 3) << oUnreachable.m_sErr;
    EXPECT_NE(oUnreachable.m_sErr.find("qvupdate: error: The updater's window cannot be opened"), std::string::npos)
        << oUnreachable.m_sErr;
}

}  // namespace
}  // namespace qv::test
