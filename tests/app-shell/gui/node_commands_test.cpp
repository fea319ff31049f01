// The node commands of the main window on the example comparison and on small pairs: their
// enabling by node, the node menu, the change script in the preview and applied to the
// target script's change-script file, the working defaults a new NOT NULL column asks for,
// the message log of a script with parse messages, and the side-by-side text comparison.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "GuiShellTestSupport.h"
#include "../ComparisonRequestSupport.h"
#include "QVEditObjects.h"
#include "QVKRV_ChangeScriptFiles.h"
#include "QVKRV_CompareDriver.h"
#include "QVKRV_DBParserFactory.h"
#include "QVKRV_DefaultsForFieldsForm.h"
#include "QVKRV_MessageLogForm.h"
#include "QVKRV_NodeTransform.h"
#include "QVKRV_ResultTreeModel.h"
#include "QVKRV_ScriptPreviewForm.h"
#include "QVKRV_TextCompareForm.h"
#include "QVVersion.h"
#include "QVKRV_WorkingDefaultsGrid.h"

namespace qv::test {
namespace {

std::string Example(const std::string& p_sName) { return std::string(QV_SOURCE_DIR) + "/examples/" + p_sName; }

QString Unix(QString p_s) { return p_s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

class NodeCommandsTest : public ExamplePairTest {
protected:
    TfrmMain& Compare(const std::string& p_sSource, const std::string& p_sTarget) {
        TfrmMain& oMain = ShowMain({u"qvksva", Utf8ToWide(p_sSource), Utf8ToWide(p_sTarget)});
        oMain.WaitForComparison();
        Settle();
        return oMain;
    }
    TfrmMain& CompareExamples() { return Compare(m_sSource, m_sTarget); }

    // The index of the node with these captions from the root down; invalid when none.
    static QModelIndex Find(const TfrmMain& p_oMain, const std::vector<QString>& p_aPath) {
        const TQVResultTreeModel& oModel = *p_oMain.TreeModel();
        QModelIndex oIndex;
        for (const QString& sCaption : p_aPath) {
            QModelIndex oFound;
            for (int i = 0; i < oModel.rowCount(oIndex) && !oFound.isValid(); ++i)
                if (oModel.data(oModel.index(i, 0, oIndex)).toString() == sCaption) oFound = oModel.index(i, 0, oIndex);
            if (!oFound.isValid()) return {};
            oIndex = oFound;
        }
        return oIndex;
    }
    static void Select(TfrmMain& p_oMain, const QModelIndex& p_oIndex) {
        p_oMain.ResultTree()->setCurrentIndex(p_oIndex);
        p_oMain.UpdateActions();
    }
    static int StateOf(const TfrmMain& p_oMain, const QModelIndex& p_oIndex) {
        return p_oMain.TreeModel()->data(p_oIndex, TQVResultTreeModel::c_iStateIndexRole).toInt();
    }
    // The change script of the node as the engine gives it for the window's comparison.
    static WideString ScriptOf(TfrmMain& p_oMain, const QModelIndex& p_oIndex) {
        TQVComparison& oComparison = *p_oMain.Comparison();
        TQVSQLStatements oStatements;
        bool bWarning = false;
        GetChangeScriptForNode(oComparison.Tree(), p_oMain.TreeModel()->WorkNodeOf(p_oIndex),
                               oComparison.ScriptContext(oComparison.Names()), oComparison.TargetDB().SQLScripter(),
                               false, oStatements, bWarning);
        return oStatements.AsWideString(c_wsBatchDelimiter, c_wsStatementDelimiter);
    }
    // Change scripts go to QVKV_OUT.SQL beside the target script; nothing is executed. Set
    // after the window loaded its options.
    std::string UseInputFolderDestination() {
        AppOptions().SetChangeScriptDestination(csdInputFolder);
        AppOptions().SetChangeScriptOutputToOneFile(true);
        return m_oDir.file("QVKV_OUT.SQL");
    }
};

TEST_F(NodeCommandsTest, CommandsAreEnabledByTheSelectedNode) {
    TfrmMain& oMain = CompareExamples();
    struct TCase {
        std::vector<QString> m_aPath;
        bool m_bTransform, m_bClearDefaults, m_bCompareText, m_bExecuteShown;
        const char* m_sWhy;
    } aCases[] = {
        {{}, false, false, false, false, "no selection"},
        {{"FULL SCRIPT"}, true, true, false, false, "the root of a comparison with differences"},
        {{"FULL SCRIPT", "TABLES"}, true, true, false, false, "the tables category"},
        {{"FULL SCRIPT", "STORED PROCS"}, true, false, false, false, "another category with differences"},
        {{"FULL SCRIPT", "DEFAULTS"}, false, false, false, false, "a category without objects"},
        {{"FULL SCRIPT", "TABLES", "dbo.Product"}, true, true, true, false, "a changed table"},
        {{"FULL SCRIPT", "TABLES", "dbo.AuditLog"}, true, false, false, false, "a table only in the target"},
        {{"FULL SCRIPT", "STORED PROCS", "dbo.usp_AddOrder"}, true, false, true, true, "a changed procedure"},
        {{"FULL SCRIPT", "TABLES", "dbo.Product", "Price"}, false, false, false, false, "a leaf never transforms"},
    };
    for (const TCase& o : aCases) {
        const QModelIndex oIndex = o.m_aPath.empty() ? QModelIndex() : Find(oMain, o.m_aPath);
        ASSERT_TRUE(o.m_aPath.empty() || oIndex.isValid()) << o.m_sWhy;
        Select(oMain, oIndex);
        EXPECT_EQ(oMain.Action(mwaNodeMakeTargetLikeSource)->isEnabled(), o.m_bTransform) << o.m_sWhy;
        EXPECT_EQ(oMain.Action(mwaNodePreviewChangeFirst)->isEnabled(), o.m_bTransform) << o.m_sWhy;
        EXPECT_EQ(oMain.Action(mwaNodeClearWorkingDefaults)->isEnabled(), o.m_bClearDefaults) << o.m_sWhy;
        EXPECT_EQ(oMain.Action(mwaNodeCompareSQLText)->isEnabled(), o.m_bCompareText) << o.m_sWhy;
        QAction* pExecute = oMain.NodeMenuItem(nmiExecuteProcedure);
        EXPECT_EQ(pExecute->isVisible(), o.m_bExecuteShown) << o.m_sWhy;
        // Both example procedures take parameters.
        EXPECT_FALSE(pExecute->isEnabled() && o.m_bExecuteShown) << o.m_sWhy;
    }
}

TEST_F(NodeCommandsTest, AnAllEqualComparisonOffersNoTransform) {
    TfrmMain& oMain = Compare(m_sSource, m_sSource);
    Select(oMain, Find(oMain, {"FULL SCRIPT"}));
    EXPECT_EQ(StateOf(oMain, Find(oMain, {"FULL SCRIPT"})), 1);
    EXPECT_FALSE(oMain.Action(mwaNodeMakeTargetLikeSource)->isEnabled());
    EXPECT_FALSE(oMain.Action(mwaNodePreviewChangeFirst)->isEnabled());
    Select(oMain, Find(oMain, {"FULL SCRIPT", "TABLES", "dbo.Product"}));
    EXPECT_FALSE(oMain.Action(mwaNodeMakeTargetLikeSource)->isEnabled()) << "an equal object";
    EXPECT_TRUE(oMain.Action(mwaNodeCompareSQLText)->isEnabled());
}

TEST_F(NodeCommandsTest, NodeMenuItemsIncludeAndExclude) {
    TfrmMain& oMain = CompareExamples();
    Select(oMain, Find(oMain, {"FULL SCRIPT", "STORED PROCS", "dbo.usp_AddOrder"}));
    QMenu& oMenu = *oMain.NodePopupMenu();
    oMain.popNodeMenuPopup();
    QStringList aShown;
    for (QAction* p : oMenu.actions())
        if (p->isVisible()) aShown << (p->isSeparator() ? QStringLiteral("-") : p->text());
    EXPECT_EQ(aShown, (QStringList{"&Make Target Like Source", "&Preview Change First", "Clear \"&Working Defaults\"",
                                   "-", "E&xecute Procedure", "-", "&Include Object", "&Exclude Object", "-",
                                   "Compare SQL &Text"}));
    EXPECT_FALSE(oMain.NodeMenuItem(nmiIncludeObject)->isEnabled());
    EXPECT_TRUE(oMain.NodeMenuItem(nmiExcludeObject)->isEnabled());

    // Excluding twice lists the object once; including it again removes it.
    const TQVStringList& oExcluded = CurrentProject().Options().ExcludeObjects();
    oMain.itmNodeMenuExcludeObjectClick();
    oMain.itmNodeMenuExcludeObjectClick();
    ASSERT_EQ(oExcluded.Count(), 1);
    EXPECT_EQ(oExcluded.WideStrings(0), u"usp_AddOrder");
    oMain.popNodeMenuPopup();
    EXPECT_TRUE(oMain.NodeMenuItem(nmiIncludeObject)->isEnabled());
    EXPECT_FALSE(oMain.NodeMenuItem(nmiExcludeObject)->isEnabled());
    oMain.itmNodeMenuIncludeObjectClick();
    oMain.itmNodeMenuIncludeObjectClick();
    EXPECT_EQ(oExcluded.Count(), 0);

    // Only writing a change script: the first item says so.
    AppOptions().SetChangeScriptUpdateDatabase(false);
    AppOptions().SetChangeScriptDestination(csdInputFolder);
    oMain.popNodeMenuPopup();
    EXPECT_EQ(oMain.NodeMenuItem(nmiMakeTargetLikeSource)->text(), QStringLiteral("&Write To Change Script"));
    // A category has neither include nor exclude, and no Execute Procedure.
    Select(oMain, Find(oMain, {"FULL SCRIPT", "TABLES"}));
    oMain.popNodeMenuPopup();
    EXPECT_FALSE(oMain.NodeMenuItem(nmiIncludeObject)->isEnabled());
    EXPECT_FALSE(oMain.NodeMenuItem(nmiExcludeObject)->isEnabled());
    EXPECT_FALSE(oMain.NodeMenuItem(nmiExecuteProcedure)->isVisible());
}

// The change-script file's text after the line that heads this comparison's entries.
std::string AfterHeading(const std::string& p_s) {
    const std::string sStart = "\r\n/* Comparison of ";
    if (p_s.rfind(sStart, 0) != 0) return "(no heading) " + p_s;
    return p_s.substr(p_s.find(" */\r\n") + 5);
}

TEST_F(NodeCommandsTest, MakeTargetLikeSourceRecordsTheChangeOnce) {
    TfrmMain& oMain = CompareExamples();
    const std::string sOut = UseInputFolderDestination();
    // A view: its script carries no conversion warning, so it is applied without a preview.
    const QModelIndex oProduct = Find(oMain, {"FULL SCRIPT", "VIEWS", "dbo.vOpenOrders"});
    const WideString wsScript = ScriptOf(oMain, oProduct);
    ASSERT_FALSE(wsScript.empty());
    Select(oMain, oProduct);
    m_aBoxes.clear();
    oMain.Action(mwaNodeMakeTargetLikeSource)->trigger();

    // A script-file target executes nothing: the change is recorded as not applied.
    EXPECT_EQ(AfterHeading(ReadBytes(sOut)), WideToAnsi(ChangeSectionComment(chsNotApplied) + u"\r\n" + wsScript + u"\r\n"));
    ASSERT_EQ(m_aBoxes.size(), 1u);
    EXPECT_EQ(m_aBoxes[0].m_sText.toStdU16String(), u"Change script \"" + Utf8ToWide(sOut) + u"\" updated.");
    EXPECT_EQ(StateOf(oMain, oProduct), 7);
    EXPECT_FALSE(oMain.ScriptPreview()->isVisible()) << "applied at once, without a preview";
    EXPECT_FALSE(oMain.Action(mwaNodeMakeTargetLikeSource)->isEnabled());

    // Applying the same change again is refused and writes nothing.
    WideString wsMessage;
    EXPECT_FALSE(oMain.ApplyChangeToNode(oMain.SelectedWorkNode(), wsScript, wsMessage));
    EXPECT_EQ(wsMessage, u"Change already applied!");
    EXPECT_EQ(AfterHeading(ReadBytes(sOut)), WideToAnsi(ChangeSectionComment(chsNotApplied) + u"\r\n" + wsScript + u"\r\n"));
}

// The node commands act on the comparison the window shows. The fault: they read the
// driver's last tree and structures, so a comparison the driver ran after the one on screen
// left the visible tree on records that were gone, and a change went by the other pair.
TEST_F(NodeCommandsTest, NodeCommandsActOnTheComparisonOnScreenWhateverTheDriverRanSince) {
    TfrmMain& oMain = CompareExamples();
    const std::string sOut = UseInputFolderDestination();
    const QModelIndex oView = Find(oMain, {"FULL SCRIPT", "VIEWS", "dbo.vOpenOrders"});
    ASSERT_TRUE(oView.isValid());
    const WideString wsScript = ScriptOf(oMain, oView);
    ASSERT_FALSE(wsScript.empty());

    // The same driver compares the pair the other way round, in a folder of its own.
    std::filesystem::create_directories(m_oDir.path() / "other");
    const std::string sOtherSource = m_oDir.file("other/source.sql"), sOtherTarget = m_oDir.file("other/target.sql");
    WriteBytes(sOtherSource, ReadBytes(m_sTarget));
    WriteBytes(sOtherTarget, ReadBytes(m_sSource));
    const TQVComparison oOther =
        RunRequest(*oMain.Driver(), Utf8ToWide(sOtherSource), Utf8ToWide(sOtherTarget), false, u"", u"", u"", false);
    ASSERT_EQ(oOther.Outcome().m_kResult, crSuccess);

    Select(oMain, oView);
    oMain.Action(mwaNodePreviewChangeFirst)->trigger();
    ASSERT_TRUE(oMain.ScriptPreview()->isVisible());
    EXPECT_EQ(oMain.ScriptPreview()->PreviewText(), wsScript);
    m_aBoxes.clear();
    oMain.Action(mwaNodeMakeTargetLikeSource)->trigger();
    EXPECT_EQ(AfterHeading(ReadBytes(sOut)), WideToAnsi(ChangeSectionComment(chsNotApplied) + u"\r\n" + wsScript + u"\r\n"));
    EXPECT_FALSE(std::filesystem::exists(m_oDir.file("other/QVKV_OUT.SQL"))) << "beside the other pair's target";
    EXPECT_EQ(StateOf(oMain, oView), 7);
}

TEST_F(NodeCommandsTest, PreviewShowsTheScriptAndProceedAppliesTheEditToItsNode) {
    TfrmMain& oMain = CompareExamples();
    const std::string sOut = UseInputFolderDestination();
    const QModelIndex oView = Find(oMain, {"FULL SCRIPT", "STORED PROCS", "dbo.usp_AddOrder"});
    ASSERT_TRUE(oView.isValid());
    Select(oMain, oView);
    oMain.Action(mwaNodePreviewChangeFirst)->trigger();
    TfrmScriptPreview& oPreview = *oMain.ScriptPreview();
    ASSERT_TRUE(oPreview.isVisible());
    EXPECT_FALSE(oPreview.isModal());
    const WideString wsScript = ScriptOf(oMain, oView);
    EXPECT_EQ(oPreview.PreviewText(), wsScript);
    // The editor keeps the lines; the script's closing line break is no line of its own.
    EXPECT_EQ(oPreview.Editor()->Text() + u"\r\n", wsScript);
    EXPECT_TRUE(oPreview.MessageLines().isEmpty()) << "direct update on, a script file named";
    EXPECT_FALSE(oPreview.MessagePanel()->isVisible());
    EXPECT_FALSE(std::filesystem::exists(sOut)) << "a preview applies nothing yet";

    // Copy takes the whole text when nothing is selected.
    m_aBoxes.clear();
    oPreview.findChild<QPushButton*>(QStringLiteral("btnToClipboard"))->click();
    EXPECT_EQ(Unix(QApplication::clipboard()->text()), Unix(QString::fromStdU16String(wsScript)));
    ASSERT_EQ(m_aBoxes.size(), 1u);
    EXPECT_EQ(m_aBoxes[0].m_sText, QStringLiteral("SQL script copied to clipboard."));

    // The user edits the script and selects another node before pressing Proceed.
    const WideString wsEdited = u"-- checked by hand\r\n" + oPreview.Editor()->Text();
    oPreview.Editor()->SetText(wsEdited);
    const QModelIndex oOther = Find(oMain, {"FULL SCRIPT", "TABLES", "dbo.Product"});
    Select(oMain, oOther);
    oPreview.findChild<QPushButton*>(QStringLiteral("btnProceed"))->click();
    EXPECT_FALSE(oPreview.isVisible());
    EXPECT_EQ(AfterHeading(ReadBytes(sOut)), WideToAnsi(ChangeSectionComment(chsNotApplied) + u"\r\n" + wsEdited + u"\r\n"));
    EXPECT_EQ(StateOf(oMain, oView), 7) << "the node the preview was opened for";
    EXPECT_EQ(StateOf(oMain, oOther), 2) << "not the node selected since";
}

// A table left out of a change script because it was not read whole is named at the head of
// the script the window shows, as the batch road names it; its own node has nothing to apply
// and keeps its state.
TEST_F(NodeCommandsTest, LeftOutTableIsNamedAtTheHeadOfTheScript) {
    WriteBytes(m_oDir.file("odd.sql"),
               "CREATE TABLE [dbo].[Kept] ([a] [int] NULL)\r\nGO\r\n"
               "CREATE TABLE [dbo].[Odd] ([a] [int] NOT NULL, [b] [int] FANCY_STORAGE NULL)\r\nGO\r\n");
    WriteBytes(m_oDir.file("empty.sql"), "");
    // The message log opens on the clause the reader did not know.
    WhenModal([](QWidget& p_oModal) { p_oModal.findChild<QPushButton*>(QStringLiteral("btnClose"))->click(); });
    TfrmMain& oMain = Compare(m_oDir.file("odd.sql"), m_oDir.file("empty.sql"));
    UseInputFolderDestination();
    const QModelIndex oTables = Find(oMain, {"FULL SCRIPT", "TABLES"});
    ASSERT_TRUE(oTables.isValid());
    Select(oMain, oTables);
    oMain.Action(mwaNodePreviewChangeFirst)->trigger();
    const WideString wsText = oMain.ScriptPreview()->PreviewText();
    EXPECT_EQ(wsText.rfind(u"-- Table dbo.Odd is left out of this change script: the source script's definition", 0), 0u)
        << WideToUtf8(wsText);
    EXPECT_NE(wsText.find(u"CREATE TABLE [dbo].[Kept]"), WideString::npos) << WideToUtf8(wsText);
    EXPECT_EQ(wsText.find(u"CREATE TABLE [dbo].[Odd]"), WideString::npos) << WideToUtf8(wsText);
    oMain.ScriptPreview()->hide();

    const QModelIndex oOdd = Find(oMain, {"FULL SCRIPT", "TABLES", "dbo.Odd"});
    ASSERT_TRUE(oOdd.isValid());
    Select(oMain, oOdd);
    const int iState = StateOf(oMain, oOdd);
    m_aBoxes.clear();
    oMain.Action(mwaNodeMakeTargetLikeSource)->trigger();
    ASSERT_EQ(m_aBoxes.size(), 1u);
    EXPECT_TRUE(m_aBoxes[0].m_sText.startsWith(QStringLiteral("Nothing was applied.")));
    EXPECT_TRUE(m_aBoxes[0].m_sText.contains(QStringLiteral("Table dbo.Odd is left out"))) << m_aBoxes[0].m_sText.toStdString();
    EXPECT_EQ(StateOf(oMain, oOdd), iState) << "the node keeps its state";
}

TEST_F(NodeCommandsTest, PreviewMessagesAndItsFailures) {
    TfrmMain& oMain = CompareExamples();
    TfrmScriptPreview& oPreview = *oMain.ScriptPreview();
    AppOptions().SetChangeScriptUpdateDatabase(false);
    AppOptions().SetChangeScriptDestination(csdNoScript);
    oPreview.SetConvertWarning(true);
    oPreview.m_pApplyMethod = {};
    oPreview.SetPreviewText(u"SELECT 1");
    oPreview.show();
    Settle();
    EXPECT_EQ(oPreview.MessageLines(),
              (QStringList{"WARNING: Transform script may fail because of field type conversion issues.  Review it "
                           "and make manual changes if necessary.",
                           "Database will not be updated directly (this feature is turned off)",
                           "Script file will not be generated (this feature is turned off)"}));
    EXPECT_TRUE(oPreview.MessagePanel()->isVisible());

    // Proceed without a callback, and with one that fails: the window stays open.
    m_aBoxes.clear();
    oPreview.btnProceedClick();
    oPreview.m_pApplyMethod = [](WideString&, WideString& p_wsMessage) {
        p_wsMessage = u"Change failed - no server";
        return false;
    };
    oPreview.btnProceedClick();
    ASSERT_EQ(m_aBoxes.size(), 2u);
    EXPECT_EQ(m_aBoxes[0].m_sText, QStringLiteral("Internal Error #1: \"Apply Method is Unassigned\""));
    EXPECT_EQ(m_aBoxes[1].m_sText, QStringLiteral("Unable to proceed: \"Change failed - no server\""));
    EXPECT_TRUE(oPreview.isVisible());
    // Esc closes without applying.
    QTest::keyClick(&oPreview, Qt::Key_Escape);
    EXPECT_FALSE(oPreview.isVisible());
}

TEST_F(NodeCommandsTest, PreviewWritesItsScriptFileInTheEncodingTheTextNeeds) {
    TfrmMain& oMain = CompareExamples();
    TfrmScriptPreview& oPreview = *oMain.ScriptPreview();
    struct TCase {
        WideString m_wsText;
        std::string m_sBytes;
        const char* m_sWhy;
    } aCases[] = {
        {u"SELECT 'caf\u00e9'", "\xEF\xBB\xBFSELECT 'caf\xC3\xA9'\r\n", "Latin-1 text: UTF-8 with its mark"},
        {u"SELECT N'\u03a9'", std::string("\xff\xfeS\0E\0L\0E\0C\0T\0 \0N\0'\0\xa9\x03'\0\r\0\n\0", 28),
         "a character beyond it: UTF-16LE with its mark"},
    };
    for (const TCase& o : aCases) {
        oPreview.Editor()->SetText(o.m_wsText);
        const WideString wsFile = oPreview.WriteTempScriptFile();
        EXPECT_EQ(wsFile.substr(wsFile.size() - 4), u".sql") << o.m_sWhy;
        EXPECT_EQ(ReadBytes(WideToUtf8(wsFile)), o.m_sBytes) << o.m_sWhy;
        std::filesystem::remove(WideToUtf8(wsFile));
    }
}

// A table that gains two NOT NULL columns without defaults: its rows need working values.
class WorkingDefaultsWindowTest : public NodeCommandsTest {
protected:
    void SetUp() override {
        NodeCommandsTest::SetUp();
        WriteBytes(m_sSource,
                   "CREATE TABLE [dbo].[Item](\r\n\t[ItemID] [int] NOT NULL,\r\n\t[Code] [varchar](10) NOT NULL,\r\n"
                   "\t[Stock] [int] NOT NULL\r\n) ON [PRIMARY]\r\nGO\r\n");
        WriteBytes(m_sTarget, "CREATE TABLE [dbo].[Item](\r\n\t[ItemID] [int] NOT NULL\r\n) ON [PRIMARY]\r\nGO\r\n");
    }
    static void Type(QTableWidget& p_oGrid, int p_iRow, const QString& p_sValue) {
        p_oGrid.item(p_iRow, 4)->setText(p_sValue);
    }
};

TEST_F(WorkingDefaultsWindowTest, NewNotNullColumnsAskUntilEveryValueConverts) {
    TfrmMain& oMain = Compare(m_sSource, m_sTarget);
    const std::string sOut = UseInputFolderDestination();
    const QModelIndex oItem = Find(oMain, {"FULL SCRIPT", "TABLES", "dbo.Item"});
    ASSERT_TRUE(oItem.isValid());
    Select(oMain, oItem);
    std::vector<QStringList> aRows;
    bool bStayedOpen = false;
    WhenModal([&](QWidget& p_oModal) {
        auto* pForm = qobject_cast<TfrmDefaultsForFields*>(&p_oModal);
        ASSERT_NE(pForm, nullptr);
        EXPECT_EQ(pForm->windowTitle(), QStringLiteral("Enter Values For The Following Fields (\"Working Defaults\")"));
        QTableWidget& oGrid = *pForm->Grid();
        for (int r = 0; r < oGrid.rowCount(); ++r) {
            QStringList a;
            for (int c = 0; c < 4; ++c) a << oGrid.item(r, c)->text();
            aRows.push_back(a);
        }
        EXPECT_FALSE(oGrid.item(0, 1)->flags() & Qt::ItemIsEditable) << "only the value column is typed in";
        Type(oGrid, 0, QStringLiteral("it's"));
        Type(oGrid, 1, QStringLiteral("many"));
        pForm->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        bStayedOpen = pForm->isVisible();
        Type(oGrid, 1, QStringLiteral("5"));
        pForm->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    m_aBoxes.clear();
    oMain.Action(mwaNodeMakeTargetLikeSource)->trigger();

    EXPECT_EQ(aRows, (std::vector<QStringList>{{"1", "Item", "Code", "VarChar(10)"}, {"2", "Item", "Stock", "Integer"}}));
    EXPECT_TRUE(bStayedOpen) << "a value that does not convert keeps the dialog open";
    ASSERT_FALSE(m_aBoxes.empty());
    EXPECT_EQ(m_aBoxes[0].m_sText.toStdU16String(),
              u"Some defaults were invalid:\r\n\r\n'many' is not a valid integer value\r\n");
    // The values reach the script, the text one as a literal with its quote doubled (and
    // doubled again inside the EXEC of the copy).
    const std::string sFile = ReadBytes(sOut);
    // The script below the comparison's heading (whose folder names may hold any digits).
    const std::string sWritten = sFile.substr(std::min(sFile.find("SET QUOTED_IDENTIFIER"), sFile.size()));
    EXPECT_NE(sWritten.find("''it''''s''"), std::string::npos) << sFile;
    EXPECT_NE(sWritten.find("5"), std::string::npos) << sFile;
    EXPECT_EQ(StateOf(oMain, oItem), 7);

    // Clear "Working Defaults" forgets them: the next transform asks again.
    Select(oMain, Find(oMain, {"FULL SCRIPT", "TABLES"}));
    oMain.Action(mwaNodeClearWorkingDefaults)->trigger();
    const TTreeViewCompareResultData* pData = oMain.TreeModel()->DataOf(oItem);
    const auto* pTable = dynamic_cast<const TQVSQLTable*>(pData->Item1Operation()->GetScriptedObjectRef());
    ASSERT_NE(pTable, nullptr);
    for (const auto& oField : pTable->Fields()) EXPECT_EQ(oField->WorkingDefaultValue().VarType(), varNull);
}

TEST_F(WorkingDefaultsWindowTest, CancelAbandonsTheTransform) {
    TfrmMain& oMain = Compare(m_sSource, m_sTarget);
    const std::string sOut = UseInputFolderDestination();
    const QModelIndex oItem = Find(oMain, {"FULL SCRIPT", "TABLES", "dbo.Item"});
    Select(oMain, oItem);
    WhenModal([](QWidget& p_oModal) { p_oModal.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click(); });
    m_aBoxes.clear();
    oMain.Action(mwaNodePreviewChangeFirst)->trigger();
    EXPECT_TRUE(m_aBoxes.empty());
    EXPECT_FALSE(oMain.ScriptPreview()->isVisible());
    EXPECT_FALSE(std::filesystem::exists(sOut));
    EXPECT_EQ(StateOf(oMain, oItem), 2);
}

class MessageLogTest : public NodeCommandsTest {
protected:
    // A program that writes its arguments, one per line, into args.txt.
    std::string EchoArgsProgram() {
        const std::string sProgram = m_oDir.file("echo-args");
        m_sArgsFile = m_oDir.file("args.txt");
        WriteBytes(sProgram, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + m_sArgsFile + ".tmp\" && mv \"" + m_sArgsFile +
                                 ".tmp\" \"" + m_sArgsFile + "\"\n");
        ::chmod(sProgram.c_str(), 0700);
        return sProgram;
    }
    std::string WaitForArgs() {
        for (int i = 0; i < 200 && !std::filesystem::exists(m_sArgsFile); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string s = ReadBytes(m_sArgsFile);
        std::filesystem::remove(m_sArgsFile);
        return s;
    }
    std::string m_sArgsFile;
};

TEST_F(MessageLogTest, ParseMessagesOpenTheLogAtTheirLines) {
    // Three statements the parser cannot read.
    WriteBytes(m_sSource, ReadBytes(Example("source.sql")) +
                              "CREATE VIEW [dbo].[v1]\r\nGO\r\nCREATE VIEW [dbo].[v2]\r\nGO\r\nCREATE VIEW [dbo].[v3]\r\nGO\r\n");
    const std::string sEditor = EchoArgsProgram();
    QString sCaption;
    std::vector<TfrmMessageLog::TMessage> aMessages;
    std::string sOpened;
    WhenModal([&](QWidget& p_oModal) {
        auto* pLog = qobject_cast<TfrmMessageLog*>(&p_oModal);
        ASSERT_NE(pLog, nullptr);
        // The window has loaded its options by now.
        AppOptions().SetExternalEditorEnabled(true);
        AppOptions().SetExternalEditorFileName(Utf8ToWide(sEditor));
        AppOptions().SetEditorCommandLine(u"[file] +[LINE]");
        sCaption = pLog->windowTitle();
        aMessages = pLog->Messages();
        QTableWidget& oGrid = *pLog->Grid();
        const int iRow = 1;
        oGrid.setCurrentCell(iRow, 0);
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        const QRect oCell = oGrid.visualItemRect(oGrid.item(iRow, 0));
        // A double click is a press, a release and a second press that is the double click.
        QTest::mousePress(oGrid.viewport(), Qt::LeftButton, {}, oCell.center());
        QTest::mouseRelease(oGrid.viewport(), Qt::LeftButton, {}, oCell.center());
        QTest::mouseDClick(oGrid.viewport(), Qt::LeftButton, {}, oCell.center());
        sOpened = WaitForArgs();
        pLog->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
    });
    Compare(m_sSource, m_sTarget);
    ASSERT_EQ(aMessages.size(), 3u);
    EXPECT_EQ(sCaption, QStringLiteral("Message Log - Source script [%1] (3 messages)").arg(QString::fromStdString(m_sSource)));
    // The second unreadable view is reported where its AS was expected: at the GO after it,
    // whose line is counted in the script (not taken from the log).
    const std::string sText = ReadBytes(m_sSource);
    const std::size_t iAt = sText.find("CREATE VIEW [dbo].[v2]\r\nGO");
    ASSERT_NE(iAt, std::string::npos);
    const int iLine = 2 + static_cast<int>(std::count(sText.begin(), sText.begin() + static_cast<std::ptrdiff_t>(iAt), '\n'));
    EXPECT_NE(WideToUtf8(aMessages[1].m_wsText).find("(line: " + std::to_string(iLine) + ")"), std::string::npos)
        << WideToUtf8(aMessages[1].m_wsText);
    EXPECT_EQ(aMessages[1].m_iLineNumber, iLine);
    EXPECT_EQ(sOpened, m_sSource + "\n+" + std::to_string(iLine) + "\n");
}

TEST_F(MessageLogTest, EditorCommandsCopyAndSave) {
    TfrmMain& oMain = ShowMain();
    TfrmMessageLog& oLog = *oMain.MessageLog();
    oLog.ClearErrors();
    oLog.SetFileName(Utf8ToWide(m_sSource));
    EXPECT_EQ(oLog.windowTitle().toStdU16String(), u"Message Log - [" + Utf8ToWide(m_sSource) + u"]");
    oLog.AddErrorWide(u"Error: \"CREATE TABLE\" (line: 3)", 3);
    oLog.AddErrorWide(u"Note without a line", 0);
    oLog.AddErrorWide(u"Warning: \u03a9 is not a Windows-1252 character", 9);
    ASSERT_EQ(oLog.Grid()->rowCount(), 3);

    // Without "[LINE]" in the editor's command line a double click does nothing. Whether a
    // start was attempted shows at once, without waiting for a program: with no editor
    // program named, an attempt fails with the "Unable to open" box.
    AppOptions().SetExternalEditorEnabled(true);
    AppOptions().SetExternalEditorFileName(u"");
    AppOptions().SetEditorCommandLine(u"[file] [caption]");
    oLog.Grid()->setCurrentCell(1, 0);
    m_aBoxes.clear();
    oLog.grdLogWDblClick();
    EXPECT_TRUE(m_aBoxes.empty()) << "the double click tried to start the editor";
    oLog.btnViewSQLScriptClick();
    ASSERT_EQ(BoxesStartingWith(QStringLiteral("Unable to open")).size(), 1u) << "the button does try";
    // The button opens the editor; a message without a line opens line 1, "Viewing".
    AppOptions().SetExternalEditorFileName(Utf8ToWide(EchoArgsProgram()));
    oLog.btnViewSQLScriptClick();
    EXPECT_EQ(WaitForArgs(), m_sSource + "\nsource.sql (Viewing)\n");
    oLog.Grid()->setCurrentCell(0, 0);
    oLog.btnViewSQLScriptClick();
    EXPECT_EQ(WaitForArgs(), m_sSource + "\nsource.sql (Message at line #3)\n");

    // The session's text editor gets the file as one argument, whatever its name holds.
    const std::string sOddName = m_oDir.file("my script; rm -rf ~.sql");
    WriteBytes(sOddName, "SELECT 1\r\n");
    ::setenv("VISUAL", (EchoArgsProgram() + " --wait").c_str(), 1);
    oLog.SetFileName(Utf8ToWide(sOddName));
    oLog.btnViewInNotepadClick();
    EXPECT_EQ(WaitForArgs(), "--wait\n" + sOddName + "\n");
    ::unsetenv("VISUAL");

    oLog.Grid()->setCurrentCell(1, 0);
    oLog.actEditCopyExecute();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Note without a line"));

    // Save: the version line, then the messages; UTF-16 because of the omega.
    const std::string sSaved = m_oDir.file("MessageLog.txt");
    oLog.m_pChooseSaveFile = [&] { return Utf8ToWide(sSaved); };
    oLog.btnSaveClick();
    // The first line in its long-standing form: the product's version without the release.
    WideString wsExpected = u"Kestrova 2.3 (build " + IntToWide(QV_VERSION_BUILD) +
                            u") Output\r\nError: \"CREATE TABLE\" (line: 3)\r\nNote without a line\r\nWarning: \u03a9 is "
                            u"not a Windows-1252 character\r\n";
    EXPECT_EQ(ReadBytes(sSaved), EncodeScriptText(wsExpected));
    EXPECT_EQ(ReadBytes(sSaved).substr(0, 2), "\xff\xfe");
}

TEST_F(NodeCommandsTest, CompareSQLTextPairsTheChangedLinesOfAProcedure) {
    TfrmMain& oMain = CompareExamples();
    Select(oMain, Find(oMain, {"FULL SCRIPT", "STORED PROCS", "dbo.usp_AddOrder"}));
    ASSERT_TRUE(oMain.Action(mwaNodeCompareSQLText)->isEnabled());
    oMain.Action(mwaNodeCompareSQLText)->trigger();
    TfrmTextCompare& oWindow = *oMain.TextCompareForm();
    ASSERT_TRUE(oWindow.isVisible());
    const TQVLineResultModel& oModel = oWindow.Model();
    bool bInsertPaired = false, bNoteOnlyInSource = false;
    for (int r = 0; oModel.Row(r) != nullptr; ++r) {
        const TQVCompareLineResult& oRow = *oModel.Row(r);
        const WideString wsSource = oRow.SourceTextAsWideString();
        if (wsSource.find(u"INSERT INTO dbo.Orders") != WideString::npos) {
            bInsertPaired = oRow.Status() == clsNotEqual &&
                            oRow.TargetTextAsWideString().find(u"INSERT INTO dbo.Orders (CustomerID, OrderDate)") !=
                                WideString::npos;
        }
        if (wsSource.find(u"@Note nvarchar(400)") != WideString::npos)
            bNoteOnlyInSource = oRow.Status() == clsOnlyInSource && oRow.TargetLine() < 0;
    }
    EXPECT_TRUE(bInsertPaired) << "the changed INSERT line stands beside its target line";
    EXPECT_TRUE(bNoteOnlyInSource) << "the new parameter has no partner";
    EXPECT_NE(oWindow.SelectedDataRow(), 0) << "the window goes to the first difference";
    oWindow.hide();
}

}  // namespace
}  // namespace qv::test
