// Journey: a user picks as the source a file that is no script (binary data, or UTF-16 saved
// without its byte-order mark) and presses F5. It used to read as an empty schema: every
// target object showed target-only, and the full change script dropped the whole target.
// Now one box names the file and why, and no comparison is there to act on. A UTF-16
// big-endian script with its mark is read like any other.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <string>

#include "GuiShellTestSupport.h"
#include "QVKRV_Comparison.h"
#include "QVKRV_DBParserFactory.h"
#include "QVKRV_MainForm.h"
#include "QVKRV_MessageLogForm.h"
#include "QVKRV_ResultTreeModel.h"

namespace qv {
namespace {

class UnreadableSideJourney : public test::GuiShellTest {
protected:
    void SetUp() override {
        GuiShellTest::SetUp();
        InstallDBSQLParserFactory();
    }
    // Types both paths into the selectors and presses F5 where the user types.
    void CompareThroughTheWindow(TfrmMain& p_oMain, const std::string& p_sSource, const std::string& p_sTarget) {
        auto* pSource = p_oMain.findChild<QWidget*>(QStringLiteral("fraSelectFile1"))->findChild<QComboBox*>(QStringLiteral("edtFileName"));
        auto* pTarget = p_oMain.findChild<QWidget*>(QStringLiteral("fraSelectFile2"))->findChild<QComboBox*>(QStringLiteral("edtFileName"));
        ASSERT_NE(pSource, nullptr);
        ASSERT_NE(pTarget, nullptr);
        pSource->lineEdit()->clear();
        pTarget->lineEdit()->clear();
        QTest::keyClicks(pSource->lineEdit(), QString::fromStdString(p_sSource));
        QTest::keyClicks(pTarget->lineEdit(), QString::fromStdString(p_sTarget));
        m_aBoxes.clear();
        m_aLogMessages.clear();
        // The message log that follows a comparison is read and closed with Esc.
        QTimer oWatch;
        oWatch.setInterval(10);
        QObject::connect(&oWatch, &QTimer::timeout, [this] {
            auto* pLog = qobject_cast<TfrmMessageLog*>(QApplication::activeModalWidget());
            if (pLog == nullptr) return;
            for (const TfrmMessageLog::TMessage& o : pLog->Messages()) m_aLogMessages.push_back(WideToUtf8(o.m_wsText));
            QTest::keyClick(pLog, Qt::Key_Escape);
            if (pLog->isVisible()) pLog->close();
        });
        oWatch.start();
        p_oMain.activateWindow();
        QApplication::setActiveWindow(&p_oMain);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&p_oMain));
        QTest::keyClick(pTarget->lineEdit(), Qt::Key_F5);
        // The window shows the comparison's message log, if any, before the comparison counts
        // as finished: the log was shown and read by now, however slow the machine.
        p_oMain.WaitForComparison();
        Settle();
        oWatch.stop();
    }
    std::vector<std::string> m_aLogMessages;
};

std::string Utf16BE(const std::u16string& p_ws) {
    std::string s = "\xFE\xFF";
    for (char16_t c : p_ws) {
        s += static_cast<char>(c >> 8);
        s += static_cast<char>(c & 0xFF);
    }
    return s;
}

std::string Utf16WithoutMark(const std::u16string& p_ws) {
    std::string s;
    for (char16_t c : p_ws) {
        s += static_cast<char>(c & 0xFF);
        s += static_cast<char>(c >> 8);
    }
    return s;
}

constexpr char16_t c_wsTable[] = u"CREATE TABLE [dbo].[Orders] (\r\n  [id] int NOT NULL\r\n)\r\nGO\r\n";

TEST_F(UnreadableSideJourney, ASourceThatIsNoTextIsRefusedByNameAndUtf16BigEndianIsRead) {
    const std::string sTarget = m_oDir.file("target.sql");
    test::WriteBytes(sTarget, WideToUtf8(c_wsTable));
    TfrmMain& oMain = ShowMain();
    const struct {
        const char* name;
        std::string bytes;
        const char* why;
    } unreadable[] = {
        {"picture.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), "binary data"},
        {"nomark.sql", Utf16WithoutMark(c_wsTable), "UTF-16 saved without its mark"},
    };
    for (const auto& c : unreadable) {
        const std::string sSource = m_oDir.file(c.name);
        test::WriteBytes(sSource, c.bytes);
        CompareThroughTheWindow(oMain, sSource, sTarget);
        ASSERT_EQ(m_aBoxes.size(), 1u) << c.why;
        const std::string sText = m_aBoxes[0].m_sText.toStdString() + m_aBoxes[0].m_sInformativeText.toStdString();
        EXPECT_NE(sText.find(sSource), std::string::npos) << c.why << ": " << sText;
        EXPECT_NE(sText.find("not a text file"), std::string::npos) << c.why << ": " << sText;
        EXPECT_FALSE(oMain.HasComparisonResult()) << c.why << ": nothing to make the target like";
    }

    // The same table in UTF-16 big-endian with its mark: read, and equal to the target.
    const std::string sSource = m_oDir.file("bigendian.sql");
    test::WriteBytes(sSource, Utf16BE(c_wsTable));
    CompareThroughTheWindow(oMain, sSource, sTarget);
    ASSERT_TRUE(oMain.HasComparisonResult());
    for (const auto& oBox : m_aBoxes) ADD_FAILURE() << "a box: " << oBox.m_sText.toStdString();
    EXPECT_TRUE(m_aLogMessages.empty()) << "its mark says how it is read: " << m_aLogMessages.front();
    ASSERT_NE(oMain.Comparison(), nullptr);
    EXPECT_TRUE(oMain.Comparison()->Outcome().m_aMessages.empty())
        << "a message for the log: " << WideToUtf8(oMain.Comparison()->Outcome().m_aMessages.front().m_wsText);
    const TQVResultTreeModel& oModel = *oMain.TreeModel();
    const QModelIndex oRoot = oModel.index(0, 0);
    QModelIndex oTables;
    for (int i = 0; i < oModel.rowCount(oRoot); ++i)
        if (oModel.data(oModel.index(i, 0, oRoot)).toString() == QStringLiteral("TABLES")) oTables = oModel.index(i, 0, oRoot);
    ASSERT_TRUE(oTables.isValid());
    ASSERT_EQ(oModel.rowCount(oTables), 1);
    EXPECT_EQ(oModel.data(oModel.index(0, 0, oTables)).toString(), QStringLiteral("dbo.Orders"));
    EXPECT_EQ(oModel.data(oModel.index(0, 0, oTables), TQVResultTreeModel::c_iStateIndexRole).toInt(), 1)
        << "equal, not target-only";
}

}  // namespace
}  // namespace qv
