// Projects in the window: the title, save, close and open again, the save prompt on closing
// a changed project, the recent projects and compare history menus, and references written
// without their login and password.
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <filesystem>

#include "GuiShellTestSupport.h"
#include "QVKRV_Projects.h"
#include "QVKRV_SelectFileFrame.h"

namespace qv::test {
namespace {

// Runs the real main window with its file dialog replaced by a path the test chooses. Tests act
// through the window's actions and methods and then look at the title, the menus and the files
// written. Message boxes are recorded in m_aBoxes and answered with m_kAnswer, and an attempt to
// leave the program ends up in m_aExitCodes.
class ProjectsWindowTest : public GuiShellTest {
protected:
    // The hook belongs to the window, so a test that makes a second window must call this again.
    // It reads m_wsChosen only when the window asks for a file, so the path can be set after this
    // call; it is the same whatever the bool argument says.
    TfrmMain& Main() {
        TfrmMain& oMain = ShowMain();
        oMain.m_pChooseProjectFile = [this](bool) { return m_wsChosen; };
        return oMain;
    }
    // The captions of a menu's command entries (submenus and separators left out).
    static std::vector<QString> Entries(QMenu& p_oMenu) {
        // Leaving out submenus means that index 0 is the first project in the reopen menu,
        // although the history submenu stands before it.
        std::vector<QString> a;
        for (QAction* p : p_oMenu.actions())
            if (!p->isSeparator() && p->menu() == nullptr) a.push_back(p->text());
        return a;
    }
    WideString m_wsChosen;
};

TEST_F(ProjectsWindowTest, SavedClosedAndOpenedAgain) {
    TfrmMain& oMain = Main();
    EXPECT_EQ(oMain.windowTitle().toStdString(), "untitled - Quorvane Kestrova 2.3.0");
    oMain.SourceSelector()->SetText(u"/data/a.sql");
    // The spaces and the "&" have to come back unchanged when the project file is read.
    oMain.TargetSelector()->SetText(u"/data/b & c.sql");
    TScriptGenObjectSet kKinds = CurrentProject().Options().ScriptGenObjects();
    kKinds.Exclude(sgoViews);
    // The option for all objects is switched off as well, so that the set without views is what
    // the project works with after loading.
    CurrentProject().Options().SetScriptGenAllObjects(false);
    CurrentProject().Options().SetScriptGenObjects(kKinds);
    m_wsChosen = Utf8ToWide(m_oDir.file("Sales.kvx"));
    oMain.Action(mwaFileSaveAs)->trigger();
    EXPECT_EQ(oMain.windowTitle().toStdU16String(), WideString(u"Sales - ") + c_wsMainFormCaption);
    EXPECT_EQ(oMain.ProjectFileName(), m_wsChosen);

    oMain.Action(mwaFileClose)->trigger();
    // Earlier steps may have shown boxes of their own, so only the last one is looked at, and only
    // for the text of the save prompt.
    EXPECT_TRUE(m_aBoxes.empty() || !m_aBoxes.back().m_sText.startsWith(QStringLiteral("Changes to the current")))
        << "a saved project closes without asking";
    EXPECT_EQ(oMain.windowTitle().toStdString(), "untitled - Quorvane Kestrova 2.3.0");
    EXPECT_TRUE(oMain.SourceSelector()->Text().empty()) << "no comparison in the history yet";

    WideString wsProblem;
    ASSERT_TRUE(oMain.LoadProjectFile(m_wsChosen, wsProblem)) << WideToUtf8(wsProblem);
    EXPECT_EQ(oMain.SourceSelector()->Text(), u"/data/a.sql");
    EXPECT_EQ(oMain.TargetSelector()->Text(), u"/data/b & c.sql");
    // Views are off and tables still on, in the options as well as in the check boxes. This shows
    // that the set was restored and not merely emptied, and that the window follows the loaded
    // project.
    EXPECT_FALSE(CurrentProject().Options().EffectiveScriptGenObjects().Contains(sgoViews));
    EXPECT_TRUE(CurrentProject().Options().EffectiveScriptGenObjects().Contains(sgoTables));
    EXPECT_FALSE(oMain.findChild<QCheckBox*>(QStringLiteral("dckViews"))->isChecked());
    EXPECT_TRUE(oMain.findChild<QCheckBox*>(QStringLiteral("dckTables"))->isChecked());
    EXPECT_EQ(oMain.windowTitle().toStdU16String(), WideString(u"Sales - ") + c_wsMainFormCaption);
}

TEST_F(ProjectsWindowTest, SavePromptWhenClosingAChangedProject) {
    TfrmMain& oMain = Main();
    oMain.SourceSelector()->SetText(u"/data/changed.sql");
    // Drops the boxes shown so far, so that the counts below are those of the prompts alone.
    m_aBoxes.clear();
    m_kAnswer = QMessageBox::Cancel;
    oMain.close();
    Settle();
    ASSERT_EQ(m_aBoxes.size(), 1u);
    EXPECT_EQ(m_aBoxes[0].m_sText, QStringLiteral("Changes to the current project have not been saved.  Do you wish to save?"));
    EXPECT_TRUE(oMain.isVisible()) << "Cancel keeps the window open";
    EXPECT_TRUE(m_aExitCodes.empty());

    // Cancel left the project changed, so closing asks a second time; No then leaves with code 0.
    m_kAnswer = QMessageBox::No;
    oMain.close();
    Settle();
    EXPECT_EQ(m_aBoxes.size(), 2u);
    EXPECT_EQ(m_aExitCodes, std::vector<int>{0});

    // Yes on an untitled project saves it first.
    m_oMain.reset();
    m_aExitCodes.clear();
    TfrmMain& oAgain = Main();
    oAgain.TargetSelector()->SetText(u"/data/other.sql");
    m_kAnswer = QMessageBox::Yes;
    // An untitled project has no file name, so Yes must ask for one and gets this path from the
    // hook.
    m_wsChosen = Utf8ToWide(m_oDir.file("kept.kvx"));
    oAgain.close();
    Settle();
    EXPECT_TRUE(std::filesystem::exists(m_oDir.file("kept.kvx")));
    EXPECT_EQ(m_aExitCodes, std::vector<int>{0});
}

// Twelve saves for a list of ten: the newest comes first, so p11 has number 0 and p2 number 9,
// while p0 and p1 have dropped out.
TEST_F(ProjectsWindowTest, RecentProjectsKeepOrderAndLength) {
    TfrmMain& oMain = Main();
    for (int i = 0; i < 12; ++i) {
        m_wsChosen = Utf8ToWide(m_oDir.file("p" + std::to_string(i) + ".kvx"));
        oMain.SaveProjectAs();
    }
    const std::vector<QString> aEntries = Entries(*oMain.ReopenMenu());
    ASSERT_EQ(aEntries.size(), 10u);
    // Numbered from 0, as the comparisons' history is (it was 1 to 10 beside 0 to 9).
    EXPECT_EQ(aEntries[0], QString::fromStdString("&0 " + m_oDir.file("p11.kvx")));
    EXPECT_EQ(aEntries[9], QString::fromStdString("&9 " + m_oDir.file("p2.kvx")));
    // Saving an older one again moves it to the top.
    m_wsChosen = Utf8ToWide(m_oDir.file("p5.kvx"));
    oMain.SaveProjectAs();
    EXPECT_EQ(Entries(*oMain.ReopenMenu())[0], QString::fromStdString("&0 " + m_oDir.file("p5.kvx")));
    // An "&" of a file name is shown as itself.
    m_wsChosen = Utf8ToWide(m_oDir.file("R&D.kvx"));
    oMain.SaveProjectAs();
    // A single "&" marks the shortcut letter in a Qt menu, so the one in the file name is doubled
    // while the one before the number is not.
    EXPECT_EQ(Entries(*oMain.ReopenMenu())[0], QString::fromStdString("&0 " + m_oDir.file("R&&D.kvx")));
    // Still ten entries: the new project pushed out the oldest one.
    EXPECT_EQ(Entries(*oMain.ReopenMenu()).size(), 10u);
    // The history submenu stays the first entry.
    EXPECT_EQ(oMain.ReopenMenu()->actions().front()->menu(), oMain.HistoryMenu());
}

// Eleven pairs, then s3 once more, then a reference with a login. The repeated pair moves up
// instead of being listed twice, so the order is the login entry, s3, s10 and so on, cut at ten.
// In the login entry the last two fields are replaced by "(removed)".
TEST_F(ProjectsWindowTest, CompareHistoryKeepsOrderAndLengthAndHidesSecrets) {
    TfrmMain& oMain = Main();
    for (int i = 0; i < 11; ++i)
        SaveCompareHistory(u"s" + IntToWide(i) + u".sql", u"t" + IntToWide(i) + u".sql");
    SaveCompareHistory(u"s3.sql", u"t3.sql");
    SaveCompareHistory(u"||srv|db|x.sql|sa|secret", u"t.sql");
    oMain.BuildCompareHistoryMenu();
    const std::vector<QString> aEntries = Entries(*oMain.HistoryMenu());
    ASSERT_EQ(aEntries.size(), 10u);
    EXPECT_EQ(aEntries[0], QStringLiteral("&0: || srv | db | x.sql | (removed) | (removed) -> t.sql"));
    EXPECT_EQ(aEntries[1], QStringLiteral("&1: s3.sql -> t3.sql"));
    EXPECT_EQ(aEntries[2], QStringLiteral("&2: s10.sql -> t10.sql"));
    EXPECT_TRUE(oMain.Action(mwaRedoCompare)->isEnabled());
    // Choosing an entry fills the selectors and asks before comparing.
    m_aBoxes.clear();
    m_kAnswer = QMessageBox::Cancel;
    // The index is that of the menu's own list, where the entries start at 0, so this is the "&1"
    // entry with s3.sql. The Cancel set above then keeps the comparison from starting.
    oMain.HistoryMenu()->actions()[1]->trigger();
    EXPECT_EQ(oMain.SourceSelector()->Text(), u"s3.sql");
    ASSERT_EQ(m_aBoxes.size(), 1u);
    EXPECT_EQ(m_aBoxes[0].m_sText, QStringLiteral("Do you wish to proceed with the comparison?"));
    EXPECT_FALSE(oMain.BusyProcessing());
}

TEST_F(ProjectsWindowTest, ProjectFileHoldsNoLoginOrPassword) {
    TfrmMain& oMain = Main();
    oMain.SourceSelector()->SetText(u"||srv|db|/data/a.sql|sa|secret");
    oMain.TargetSelector()->SetText(u"/data/b.sql");
    m_wsChosen = Utf8ToWide(m_oDir.file("safe.kvx"));
    oMain.Action(mwaFileSaveAs)->trigger();
    const std::string sFile = ReadBytes(m_oDir.file("safe.kvx"));
    EXPECT_EQ(sFile.find("secret"), std::string::npos) << sFile;
    // The login is searched for with its separators, as the two letters alone could also be part
    // of another word.
    EXPECT_EQ(sFile.find("|sa|"), std::string::npos) << sFile;
    // The marker shows that the reference itself was written with its login fields replaced, not
    // left out altogether.
    EXPECT_NE(sFile.find("(removed)"), std::string::npos) << sFile;
    // Nor does the selectors' history.
    oMain.SourceSelector()->AddToHistory();
    // Reads the key store's file on disk, so the check covers what is really kept between
    // sessions.
    EXPECT_EQ(ReadBytes(m_oDir.file("registry") + "/HKEY_CURRENT_USER.reg").find("secret"), std::string::npos);
}

}  // namespace
}  // namespace qv::test
