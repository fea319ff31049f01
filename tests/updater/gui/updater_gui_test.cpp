// The step list panel drawn offscreen for its edge cases, and the updater's window through
// a whole run against a test server on 127.0.0.1.
#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

#include "MD5.h"
#include "QVControlPaint.h"
#include "QVKeyStore.h"
#include "QVStepListPanel.h"
#include "QVTestHttpServer.h"
#include "QVTestSupport.h"
#include "QVU_MainForm.h"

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

TEST(UpdaterWindow, AWholeRunInstallsAndEnds) {
    test::TTestHttpServer oServer(8, std::chrono::seconds(30));
    ASSERT_TRUE(oServer.Running());
    test::TempDir oTemp, oRegistry, oInstall;
    ::setenv("QV_REGISTRY_DIR", oRegistry.path().c_str(), 1);
    {
        TKeyStore oStore;
        oStore.SetRootKey(TKeyStoreRoot::ksrLocalMachine);
        ASSERT_TRUE(oStore.OpenKey(u"\\Software\\Quorvane\\QVUpdate\\Apps", true));
        oStore.WriteString(u"Kestrova_InstallPath", Utf8ToWide(oInstall.path().string()));
    }
    std::filesystem::create_directories(oInstall.path());
    test::WriteBytes(oInstall.file("qvksva"), "old");
    oServer.Serve("/qvksva", "new program");
    TMD5 oMD5;
    test::WriteBytes(oTemp.file("expected"), "new program");
    oMD5.HashFile(oTemp.file("expected"));
    test::WriteBytes(oTemp.file("QVUPDATE.TXT"), "<QVVer ID=\"QVUPD4\" />\r\nKestrova\r\nKestrova\r\n2\r\n3\r\n6\r\n1\r\n"
                                                 "qvksva\r\nMain program\r\n" + oServer.Url("/qvksva") + "\r\n" +
                                                 oMD5.DigestAsHexString() + "\r\nN\r\n\r\n");
    ::chmod(oTemp.file("QVUPDATE.TXT").c_str(), 0600);

    TfrmMain oMain(oTemp.path().string());
    std::vector<QString> aBoxes;
    oMain.SetMessageSink([&](TfrmMain::TBoxKind, const QString& s) { aBoxes.push_back(s); });
    int iConfirms = 0;
    oMain.SetConfirm([&] {
        ++iConfirms;
        return true;
    });
    ASSERT_TRUE(oMain.LoadUpdateList());
    EXPECT_EQ(oMain.height(), 2 * 17 + 60);
    EXPECT_EQ(oMain.pnlSteps->Steps()[0], QStringLiteral("Download Main program"));
    QSignalSpy oEnded(&oMain, &TfrmMain::RunEnded);
    oMain.show();
    ASSERT_TRUE(oEnded.wait(10000));
    EXPECT_TRUE(oEnded.takeFirst().at(0).toBool());
    EXPECT_TRUE(aBoxes.empty()) << aBoxes.front().toStdString();
    EXPECT_EQ(iConfirms, 1);
    EXPECT_EQ(oMain.pnlSteps->GetStateImageIndex(0), qsiDone);
    EXPECT_EQ(oMain.pnlSteps->CurrentStep(), 2);
    EXPECT_EQ(oMain.prgDownloadProgress->LitSegments(), TQVLedProgressBar::kSegments);
    EXPECT_EQ(test::ReadBytes(oInstall.file("qvksva")), "new program");
    EXPECT_EQ(test::ReadBytes(oInstall.file("qvksva.bak")), "old");
    ::unsetenv("QV_REGISTRY_DIR");
}

}  // namespace
}  // namespace qv
