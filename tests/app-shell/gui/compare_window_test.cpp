// Comparing from the window: the immediate road's tree against the batch road's for the same
// pair, node by node; the selected node's details, captions and state images; the Compare
// command while a comparison runs; the checks of the inputs; the selectors' view command.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QTreeView>
#include <functional>
#include <set>

#include "GuiShellTestSupport.h"
#include "../ComparisonRequestSupport.h"
#include "QVKRV_CompareDriver.h"
#include "QVKRV_DBParserFactory.h"
#include "QVKRV_Icons.h"
#include "QVKRV_TreeNodePaths.h"
#include "QVKRV_ResultTreeModel.h"
#include "QVKRV_SelectFileFrame.h"

namespace qv::test {
namespace {

// Polls every 10 ms for at most 300 rounds, about three seconds, and asks once more at the end, so
// a condition that comes true during the last wait still counts. qWait runs the event loop, which
// lets the awaited window appear. The condition is called again after it first held, so it must
// bear repeating. Within this file it hides the function of the same name with the longer limit.
bool WaitUntil(const std::function<bool()>& p_pCondition) {
    for (int i = 0; i < 300 && !p_pCondition(); ++i) QTest::qWait(10);
    return p_pCondition();
}

// Path of a file in the examples folder of the source tree; these tests read the files in place
// and make no copy.
std::string Example(const std::string& p_sName) { return std::string(QV_SOURCE_DIR) + "/examples/" + p_sName; }

// Fixture for comparisons run through the main window. The private settings, the recorded message
// boxes and the window itself come from the base class.
class CompareWindowTest : public GuiShellTest {
protected:
    void SetUp() override {
        // The base goes first: it resets the run state and the settings before the parser factory
        // is put in place.
        GuiShellTest::SetUp();
        InstallDBSQLParserFactory();
    }
    // Gives both paths as program arguments, so the window starts the comparison by itself when it
    // is shown and no command is triggered here. After the wait, Settle handles the events still
    // queued, so the tree is filled on return. The reference holds until the fixture drops or
    // replaces m_oMain.
    TfrmMain& CompareExamples() {
        TfrmMain& oMain = ShowMain({u"qvksva", Utf8ToWide(Example("source.sql")), Utf8ToWide(Example("target.sql"))});
        oMain.WaitForComparison();
        Settle();
        return oMain;
    }
};

// Walks the visible tree and the batch road's work tree together.
void ExpectSameTree(const TQVResultTreeModel& p_oModel, const QModelIndex& p_oIndex, const TQVTreeNode& p_oBatch,
                    int& p_iCompared) {
    const TQVTreeNode* pShown = p_oModel.WorkNodeOf(p_oIndex);
    // An ASSERT leaves this call only. A subtree that fails is given up, while the calls further
    // up go on with its siblings.
    ASSERT_NE(pShown, nullptr);
    // The node's path goes with each failure, as the same checks run for every node of the tree.
    const std::string sWhere = WideToUtf8(GetNodePath(&p_oBatch));
    EXPECT_EQ(pShown->Text(), p_oBatch.Text()) << sWhere;
    EXPECT_EQ(p_oModel.data(p_oIndex, TQVResultTreeModel::c_iStateIndexRole).toInt(), p_oBatch.StateIndex()) << sWhere;
    EXPECT_EQ(pShown->ImageIndex(), p_oBatch.ImageIndex()) << sWhere;
    // Either both nodes carry a result or neither does. Once this holds, testing the batch side is
    // enough before both are dereferenced.
    ASSERT_EQ(pShown->Data() == nullptr, p_oBatch.Data() == nullptr) << sWhere;
    if (p_oBatch.Data() != nullptr) {
        EXPECT_EQ(pShown->Data()->CompareStatus(), p_oBatch.Data()->CompareStatus()) << sWhere;
        EXPECT_EQ(pShown->Data()->CompareResultTextAsWideString(), p_oBatch.Data()->CompareResultTextAsWideString())
            << sWhere;
    }
    // Counts the pairs that got past the checks above, so that the caller can tell a real walk
    // from one that ended at the root.
    ++p_iCompared;
    // The window leaves out the empty UNKNOWN and UNSUPPORTED categories; the batch tree keeps them.
    std::vector<const TQVTreeNode*> aBatchChildren;
    for (int i = 0; i < p_oBatch.Count(); ++i) {
        const TQVTreeNode* pChild = p_oBatch.Item(i);
        // Level 1 is the row of categories below the root. An UNKNOWN or UNSUPPORTED category that
        // has children is not left out here, so the window must show it too.
        const bool bEmptyExtra = pChild->Level() == 1 && !pChild->HasChildren() &&
                                 (pChild->Text() == u"UNKNOWN" || pChild->Text() == u"UNSUPPORTED");
        if (!bEmptyExtra) aBatchChildren.push_back(pChild);
    }
    // Children are paired by position, so unequal counts end this branch before unrelated nodes
    // are compared. With 13 batch categories of which both extras are empty, 11 rows are expected.
    ASSERT_EQ(p_oModel.rowCount(p_oIndex), static_cast<int>(aBatchChildren.size())) << sWhere;
    for (std::size_t i = 0; i < aBatchChildren.size(); ++i)
        ExpectSameTree(p_oModel, p_oModel.index(static_cast<int>(i), 0, p_oIndex), *aBatchChildren[i], p_iCompared);
}

// Compares one pair twice, through the window and through the driver, and holds the two trees
// against each other. The window's run has ended before the batch run starts.
TEST_F(CompareWindowTest, ImmediateRoadShowsTheTreeOfTheBatchRoad) {
    TfrmMain& oMain = CompareExamples();
    EXPECT_EQ(oMain.SourceSelector()->Text(), Utf8ToWide(Example("source.sql")));
    EXPECT_EQ(oMain.TargetSelector()->Text(), Utf8ToWide(Example("target.sql")));
    ASSERT_TRUE(oMain.HasComparisonResult());
    EXPECT_FALSE(oMain.BusyProcessing());
    EXPECT_TRUE(oMain.Action(mwaCompare)->isEnabled());

    // The same pair on the batch road, without any window.
    TQVCompareDriver oBatch;
    // Report and error files go to the test's own folder. The comparison is kept in a local
    // because the walk below reads nodes of its tree.
    const TQVComparison oBatchComparison =
        RunRequest(oBatch, Utf8ToWide(Example("source.sql")), Utf8ToWide(Example("target.sql")), true,
                   Utf8ToWide(m_oDir.file("report.txt")), Utf8ToWide(m_oDir.file("errors.txt")), u"", false);
    // Without a successful batch run there is no reference tree to walk, so the test stops here.
    ASSERT_EQ(oBatchComparison.Outcome().m_kResult, crSuccess);
    const TQVResultTreeModel& oModel = *oMain.TreeModel();
    ASSERT_EQ(oModel.rowCount(), 1);
    int iCompared = 0;
    ExpectSameTree(oModel, oModel.index(0, 0), *oBatchComparison.Tree().Root(0), iCompared);
    // Two trees of a bare root would agree as well, with a count of 1; more than ten shows that
    // the walk reached the levels below.
    EXPECT_GT(iCompared, 10);
    // The visible tree shares the work tree's records: nothing was compared twice.
    ASSERT_NE(oMain.Comparison(), nullptr);
    EXPECT_EQ(oModel.WorkNodeOf(oModel.index(0, 0)), oMain.Comparison()->Tree().Root(0));
    EXPECT_TRUE(oMain.ResultTree()->isExpanded(oModel.index(0, 0))) << "the root is expanded";
}

// Goes over the objects twice: first for all they show, then, with the external program switched
// on, for the Compare SQL Text command alone. The expected rows are used up in tree order across
// the categories, so a new example object needs its row at the matching place.
TEST_F(CompareWindowTest, SelectingNodesShowsTheirDetailsCaptionsAndImages) {
    TfrmMain& oMain = CompareExamples();
    const TQVResultTreeModel& oModel = *oMain.TreeModel();
    QTreeView& oTree = *oMain.ResultTree();
    // The fields are looked up by object name. A renamed widget gives null, which the ASSERT below
    // catches before use.
    auto* pResult = oMain.findChild<QLineEdit*>(QStringLiteral("edtComparisonResultW"));
    auto* pSourceOp = oMain.findChild<QLineEdit*>(QStringLiteral("edtScript1OpTypeW"));
    auto* pTargetOp = oMain.findChild<QLineEdit*>(QStringLiteral("edtScript2OpTypeW"));
    auto* pDescription = oMain.findChild<QTextEdit*>(QStringLiteral("rteDescriptionW"));
    ASSERT_TRUE(pResult && pSourceOp && pTargetOp && pDescription);

    const QModelIndex oRoot = oModel.index(0, 0);
    EXPECT_EQ(oModel.data(oRoot).toString(), QStringLiteral("FULL SCRIPT"));
    // Caption and image index of each category, in the order of the rows below the root.
    const std::vector<std::pair<QString, int>> aCategories = {
        {"STORED PROCS", 14}, {"FUNCTIONS", 15}, {"TABLES", 12}, {"VIEWS", 13}, {"TRIGGERS", 16}, {"DEFAULTS", 17}, {"RULES", 18}, {"UDTS", 19}, {"SCHEMAS", 20}, {"XML SCHEMA COLLS", 21}, {"ROLES", 22}};
    // At least this many, not exactly: an UNKNOWN or UNSUPPORTED category with content may be
    // shown besides these.
    ASSERT_GE(oModel.rowCount(oRoot), static_cast<int>(aCategories.size()));
    // What the window shows for each object of the examples, written out: its caption (owner
    // included, as the option to show it is on by default), state image, result, the two
    // operation types and the description.
    struct TShownObject {
        const char* m_sCategory;
        const char* m_sCaption;
        // As the rows below show, 1 is equal, 2 different, 3 missing from the source and 4 missing
        // from the target.
        int m_iState;
        const char* m_sResult;
        const char* m_sSourceOp;
        const char* m_sTargetOp;
        const char* m_sDescription;
    };
    // The blank before the line break belongs to the text, which is compared exactly.
    const char* c_sSubItems = "All or some of the sub-items differ. \n";
    const TShownObject aExpected[] = {
        {"STORED PROCS", "dbo.usp_AddOrder", 2, "Different", "Create", "Create", c_sSubItems},
        {"STORED PROCS", "dbo.usp_ShipOrder", 1, "Equal", "Create", "Create", "Exact match.\n"},
        {"FUNCTIONS", "dbo.fnOrderTotal", 4, "Missing from target", "Create", "None", "Object missing from target"},
        {"TABLES", "dbo.AuditLog", 3, "Missing from source", "None", "Create", "Object missing from source"},
        {"TABLES", "dbo.Customer", 2, "Different", "Create", "Create", c_sSubItems},
        {"TABLES", "dbo.OrderLine", 2, "Different", "Create", "Create", c_sSubItems},
        {"TABLES", "dbo.Orders", 2, "Different", "Create", "Create", c_sSubItems},
        {"TABLES", "dbo.Product", 2, "Different", "Create", "Create", c_sSubItems},
        {"VIEWS", "dbo.vOpenOrders", 2, "Different", "Create", "Create", "Item differs.\n"},
        {"TRIGGERS", "dbo.trOrderLine_Check", 2, "Different", "Create", "Create", "Item differs.\nTrigger types are different"},
        {"UDTS", "dbo.PhoneNumber", 4, "Missing from target", "Create", "None", "Object missing from target"},
    };
    // An operation type of "None" marks the side that lacks the object: true for dbo.Customer
    // (Create, Create), false for dbo.fnOrderTotal (Create, None). The std::string makes this a
    // comparison of text and not of pointers.
    auto OnBothSides = [](const TShownObject& p_o) {
        return std::string(p_o.m_sSourceOp) != "None" && std::string(p_o.m_sTargetOp) != "None";
    };
    // Runs on through all categories and is not set back for each one.
    std::size_t iNext = 0;
    std::set<int> aStatesSeen;
    for (std::size_t c = 0; c < aCategories.size(); ++c) {
        const QModelIndex oCategory = oModel.index(static_cast<int>(c), 0, oRoot);
        EXPECT_EQ(oModel.data(oCategory).toString(), aCategories[c].first);
        EXPECT_EQ(oModel.WorkNodeOf(oCategory)->ImageIndex(), aCategories[c].second) << aCategories[c].first.toStdString();
        std::vector<int> aChildStates;
        for (int i = 0; i < oModel.rowCount(oCategory); ++i) {
            const QModelIndex oObject = oModel.index(i, 0, oCategory);
            TTreeViewCompareResultData* pData = oModel.DataOf(oObject);
            ASSERT_NE(pData, nullptr);
            // Stops the test before a surplus object would read past the end of the table.
            ASSERT_LT(iNext, std::size(aExpected)) << "more objects than the examples hold";
            const TShownObject& oExpected = aExpected[iNext++];
            const int iState = oModel.data(oObject, TQVResultTreeModel::c_iStateIndexRole).toInt();
            EXPECT_EQ(aCategories[c].first.toStdString(), oExpected.m_sCategory) << oExpected.m_sCaption;
            EXPECT_EQ(oModel.data(oObject).toString().toStdString(), oExpected.m_sCaption);
            EXPECT_EQ(iState, oExpected.m_iState) << oExpected.m_sCaption;
            EXPECT_FALSE(StateImage(iState, sisMissingAndExtra).isNull());
            EXPECT_FALSE(StateImage(iState, sisSourceAndTarget).isNull());
            aStatesSeen.insert(iState);
            aChildStates.push_back(iState);

            // Selecting the node is what fills the detail fields, so it comes before they are
            // read. No events are processed in between: the window has to update them within the
            // selection change.
            oTree.setCurrentIndex(oObject);
            // The same record, compared by address, not an equal copy.
            EXPECT_EQ(oMain.SelectedNodeData(), pData);
            EXPECT_EQ(pResult->text().toStdString(), oExpected.m_sResult) << oExpected.m_sCaption;
            EXPECT_EQ(pSourceOp->text().toStdString(), oExpected.m_sSourceOp) << oExpected.m_sCaption;
            EXPECT_EQ(pTargetOp->text().toStdString(), oExpected.m_sTargetOp) << oExpected.m_sCaption;
            // The details name the object as the tree does.
            EXPECT_EQ(oMain.findChild<QLineEdit*>(QStringLiteral("edtItemNameW"))->text().toStdString(),
                      oExpected.m_sCaption);
            EXPECT_EQ(pDescription->toPlainText().toStdString(), oExpected.m_sDescription) << oExpected.m_sCaption;
            // Compare SQL Text asks for both sides.
            EXPECT_EQ(oMain.Action(mwaNodeCompareSQLText)->isEnabled(), OnBothSides(oExpected)) << oExpected.m_sCaption;
        }
        // A category's state rolls up from its objects.
        const int iCategoryState = oModel.data(oCategory, TQVResultTreeModel::c_iStateIndexRole).toInt();
        // A category without objects counts as equal.
        if (aChildStates.empty()) {
            EXPECT_EQ(iCategoryState, 1) << aCategories[c].first.toStdString();
        }
        // One object that is not equal is enough, and the category then shows 2 whatever the
        // object's own state. UDTS holds only dbo.PhoneNumber with state 4, yet the category's
        // state is 2 and not 4.
        for (int s : aChildStates)
            if (s >= 2 && s <= 4) {
                EXPECT_EQ(iCategoryState, 2) << aCategories[c].first.toStdString();
            }
    }
    // The ASSERT in the loop catches objects too many; this catches objects too few.
    EXPECT_EQ(iNext, std::size(aExpected)) << "objects missing from the tree";
    // The examples hold equal, different, source-only and target-only objects.
    for (int s : {1, 2, 3, 4}) EXPECT_TRUE(aStatesSeen.count(s)) << "state " << s;

    // With the external comparison program on, a pair still enables Compare SQL Text.
    AppOptions().SetCompareUtilEnabled(true);
    // The second pass pairs the objects with the expected rows from the start again. The first
    // pass ended on the last object, so each step here changes the selection.
    iNext = 0;
    for (int c = 0; c < oModel.rowCount(oRoot); ++c)
        for (int i = 0; i < oModel.rowCount(oModel.index(c, 0, oRoot)) && iNext < std::size(aExpected); ++i) {
            oTree.setCurrentIndex(oModel.index(i, 0, oModel.index(c, 0, oRoot)));
            const TShownObject& oExpected = aExpected[iNext++];
            EXPECT_EQ(oMain.Action(mwaNodeCompareSQLText)->isEnabled(), OnBothSides(oExpected)) << oExpected.m_sCaption;
        }
}

TEST_F(CompareWindowTest, DetailsNameEachKindOnceAsTheWindowDoesEverywhere) {
    TfrmMain& oMain = CompareExamples();
    const TQVResultTreeModel& oModel = *oMain.TreeModel();
    auto* pType = oMain.findChild<QLineEdit*>(QStringLiteral("edtItemTypeW"));
    ASSERT_NE(pType, nullptr);
    const QModelIndex oRoot = oModel.index(0, 0);
    // Finds a direct child by its exact caption. It reports a failure and returns an invalid index
    // instead of using ASSERT, which cannot be used in a function that returns a value.
    auto Child = [&](const QModelIndex& p_oParent, const QString& p_sCaption) {
        for (int i = 0; i < oModel.rowCount(p_oParent); ++i)
            if (oModel.data(oModel.index(i, 0, p_oParent)).toString() == p_sCaption) return oModel.index(i, 0, p_oParent);
        ADD_FAILURE() << "no node " << p_sCaption.toStdString();
        return QModelIndex();
    };
    // An index was called a constraint: the leaves of a table name the kind of their item.
    const QModelIndex oOrders = Child(Child(oRoot, QStringLiteral("TABLES")), QStringLiteral("dbo.Orders"));
    // Three leaves of one table, each of another kind, so a single name given to all of them would
    // fail.
    for (const auto& [sLeaf, sKind] : {std::pair{"IX_Orders_CustomerID", "Index"}, std::pair{"CK_Orders_Status", "Constraint"},
                                       std::pair{"OrderID", "Field"}}) {
        const QModelIndex oLeaf = Child(oOrders, QString::fromLatin1(sLeaf));
        // Child has already reported the absent leaf; skipping it lets the remaining ones be
        // checked.
        if (!oLeaf.isValid()) continue;
        oMain.ResultTree()->setCurrentIndex(oLeaf);
        EXPECT_EQ(pType->text().toStdString(), sKind) << sLeaf;
    }
    // User-defined types go by one name: the kinds shown beside the tree, the type of a UDT's
    // node and the tree's category (in capitals like every category).
    const QModelIndex oUDTs = Child(oRoot, QStringLiteral("UDTS"));
    // Here the category node itself is selected. Its caption in the tree is "UDTS", while the type
    // field must read "UDTs".
    oMain.ResultTree()->setCurrentIndex(oUDTs);
    EXPECT_EQ(pType->text().toStdString(), "UDTs");
    auto* pKind = oMain.findChild<QCheckBox*>(QStringLiteral("dckUDDTs"));
    ASSERT_NE(pKind, nullptr);
    EXPECT_EQ(pKind->text().toStdString(), "UDTs");
}

TEST_F(CompareWindowTest, OnlyDifferentNodesKeepsTheSelection) {
    TfrmMain& oMain = CompareExamples();
    const TQVResultTreeModel& oModel = *oMain.TreeModel();
    // The unfiltered count, against which both the filtered and the restored tree are measured.
    const int iAll = oModel.NodeCount();
    // Select a differing object.
    const TQVTreeNode* pDifferent = nullptr;
    // Walks the work tree depth first and keeps the first differing object; later ones do not
    // replace it. Level 2 is the objects below the categories, so in the examples it finds
    // dbo.usp_AddOrder. A std::function is used because the lambda calls itself.
    std::function<void(const TQVTreeNode&)> Find = [&](const TQVTreeNode& p_o) {
        if (pDifferent == nullptr && p_o.Level() == 2 && p_o.StateIndex() == 2) pDifferent = &p_o;
        for (int i = 0; i < p_o.Count(); ++i) Find(*p_o.Item(i));
    };
    Find(*oMain.Comparison()->Tree().Root(0));
    ASSERT_NE(pDifferent, nullptr);
    // The work node is kept rather than its model index, since filtering changes the rows and with
    // them what an index refers to.
    oMain.ResultTree()->setCurrentIndex(oModel.IndexOfWorkNode(pDifferent));
    oMain.Action(mwaViewShowOnlyDifferentNodes)->trigger();
    EXPECT_LT(oModel.NodeCount(), iAll);
    // Looks up the current row again after filtering and expects the very same work node behind
    // it.
    EXPECT_EQ(oModel.WorkNodeOf(oMain.ResultTree()->currentIndex()), pDifferent);
    // Equal objects are gone; root and categories stay.
    EXPECT_EQ(oModel.rowCount(oModel.index(0, 0)), 11);
    // The command is a switch: triggered again, it brings back every node.
    oMain.Action(mwaViewShowOnlyDifferentNodes)->trigger();
    EXPECT_EQ(oModel.NodeCount(), iAll);
}

TEST_F(CompareWindowTest, CompareIsDisabledWhileItRuns) {
    TfrmMain& oMain = ShowMain();
    oMain.SourceSelector()->SetText(Utf8ToWide(Example("source.sql")));
    oMain.TargetSelector()->SetText(Utf8ToWide(Example("target.sql")));
    // The checks follow at once, with no Settle between, because they need the comparison to be
    // still running.
    oMain.Action(mwaCompare)->trigger();
    EXPECT_TRUE(oMain.BusyProcessing());
    EXPECT_FALSE(oMain.Action(mwaCompare)->isEnabled());
    EXPECT_FALSE(oMain.Action(mwaCompare2)->isEnabled());
    EXPECT_FALSE(oMain.findChild<QWidget*>(QStringLiteral("pnlBaseTop"))->isEnabled());
    // A second start while one runs does nothing.
    oMain.StartComparison(false);
    // The second start is tried both ways, by the direct call and by the command's own handler,
    // which does not depend on the action being disabled.
    oMain.actCompareExecute();
    oMain.WaitForComparison();
    Settle();
    const auto& aTrace = oMain.StartupTrace();
    // Exactly one finish in the trace shows that the two further starts were dropped, not queued
    // to run after the first.
    EXPECT_EQ(std::count(aTrace.begin(), aTrace.end(), WideString(u"ComparisonFinished")), 1);
    EXPECT_FALSE(oMain.BusyProcessing());
    EXPECT_TRUE(oMain.Action(mwaCompare)->isEnabled());
    EXPECT_TRUE(oMain.HasComparisonResult());
    // The selectors keep what they compared.
    EXPECT_EQ(oMain.SourceSelector()->History().front().toStdU16String(), Utf8ToWide(Example("source.sql")));
}

// The recent references of a selector had no way to remove an entry. A right click on an
// entry of the drop-down list offers "Remove item from history list"; the entry leaves the
// list and the stored history, and the edit text stays.
TEST_F(CompareWindowTest, AnEntryOfTheHistoryListIsRemovedFromItsContextMenu) {
    TfrmMain& oMain = ShowMain();
    TfraSelectFile& oSelector = *oMain.SourceSelector();
    for (const char16_t* ws : {u"/data/old.sql", u"/data/kept.sql", u"/data/typed.sql"}) {
        oSelector.SetText(ws);
        oSelector.AddToHistory();
    }
    // The newest reference comes first. The row picked below relies on this order.
    ASSERT_EQ(oSelector.History(), (QStringList{"/data/typed.sql", "/data/kept.sql", "/data/old.sql"}));
    QComboBox& oBox = *oSelector.EditBox();
    // The list has to be on screen before a row's rectangle can be asked for and clicked.
    oBox.showPopup();
    QAbstractItemView& oList = *oBox.view();
    ASSERT_TRUE(WaitUntil([&] { return oList.isVisible(); }));
    // Row 2 is "/data/old.sql", the oldest entry. It differs from the edit text, so the test can
    // also see that removing it leaves the text alone.
    const QRect oRow = oList.visualRect(oList.model()->index(2, 0));
    bool bOffered = false;
    // Set up before the event is sent, because the menu is open while sendEvent is still at work;
    // this step runs from the event loop then and clicks the entry. An ASSERT in here leaves only
    // the lambda, and bOffered stays false for the check below.
    QTimer::singleShot(0, [&] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(pMenu, nullptr);
        QAction* pRemove = pMenu->findChild<QAction*>(QStringLiteral("itmRemoveFromHistory"));
        ASSERT_NE(pRemove, nullptr);
        // The caption is read before the click, which may take the menu away. The ampersand marks
        // the access key.
        bOffered = pRemove->text() == QStringLiteral("&Remove item from history list");
        // Clicks the middle of the entry with the mouse, so the removal takes the user's way and
        // is not triggered directly.
        QTest::mouseClick(pMenu, Qt::LeftButton, {}, pMenu->actionGeometry(pRemove).center());
    });
    // Takes the position twice, in the viewport's coordinates and on the screen. The event goes to
    // the viewport, where an item view gets its mouse input.
    QContextMenuEvent oEvent(QContextMenuEvent::Mouse, oRow.center(), oList.viewport()->mapToGlobal(oRow.center()));
    QApplication::sendEvent(oList.viewport(), &oEvent);
    Settle();
    oBox.hidePopup();
    EXPECT_TRUE(bOffered);
    EXPECT_EQ(oSelector.History(), (QStringList{"/data/typed.sql", "/data/kept.sql"}));
    EXPECT_EQ(oSelector.Text(), u"/data/typed.sql");
    // The stored history lost it too.
    oSelector.LoadHistory();
    // Reloading replaces the list with what is stored; a removal made only in memory would bring
    // "/data/old.sql" back here.
    EXPECT_EQ(oSelector.History(), (QStringList{"/data/typed.sql", "/data/kept.sql"}));
}

TEST_F(CompareWindowTest, InputChecks) {
    TfrmMain& oMain = ShowMain();
    // Drops whatever boxes the start of the window brought, so that the count below covers the
    // checks alone.
    m_aBoxes.clear();
    // Both inputs missing: one message, the source first.
    oMain.SourceSelector()->SetText(u"/nowhere/a.sql");
    oMain.TargetSelector()->SetText(u"/nowhere/b.sql");
    // The fixture answers the box as soon as it shows, so the call returns with the message
    // already recorded.
    oMain.actCompareExecute();
    // Two faults make one box, with a line for each of them.
    ASSERT_EQ(m_aBoxes.size(), 1u);
    EXPECT_EQ(m_aBoxes[0].m_sText.toStdU16String(),
              u"Unable to continue until the following is corrected: \r\n\r\nSource script file \"/nowhere/a.sql\" "
              u"doesn't exist\r\nTarget script file \"/nowhere/b.sql\" doesn't exist");
    // A failed check must leave the window idle, with no comparison begun.
    EXPECT_FALSE(oMain.BusyProcessing());

    // One script file as both sides is allowed: everything is equal.
    m_aBoxes.clear();
    oMain.SourceSelector()->SetText(Utf8ToWide(Example("source.sql")));
    oMain.TargetSelector()->SetText(Utf8ToWide(Example("source.sql")));
    oMain.actCompareExecute();
    oMain.WaitForComparison();
    // No box at all: using one file twice brings neither an error nor a question.
    EXPECT_TRUE(m_aBoxes.empty());
    ASSERT_TRUE(oMain.HasComparisonResult());
    // State 1 at the root stands for the whole tree being equal.
    EXPECT_EQ(oMain.TreeModel()->data(oMain.TreeModel()->index(0, 0), TQVResultTreeModel::c_iStateIndexRole).toInt(), 1);

    // A scripted side may not write over the other side's script.
    oMain.SourceSelector()->SetText(u"||srv|db|" + Utf8ToWide(Example("source.sql")));
    // The source names a database and, in its last field, source.sql as the script to write. The
    // target is that same file, so generating the source would overwrite what it is to be compared
    // with.
    oMain.TargetSelector()->SetText(Utf8ToWide(Example("source.sql")));
    // Calls the checks alone, so no comparison is started whatever they answer.
    EXPECT_FALSE(oMain.PreCompareChecks());
    ASSERT_FALSE(m_aBoxes.empty());
    EXPECT_TRUE(m_aBoxes.back().m_sText.startsWith(QStringLiteral("You may not generate scripts to a script file")));
}

TEST_F(CompareWindowTest, ViewFileMessages) {
    TfrmMain& oMain = ShowMain();
    TfraSelectFile& oSelector = *oMain.SourceSelector();
    std::vector<WideString> aOpened;
    // Stands in for opening the file: it records the path and reports success, so no viewer is
    // started by the test.
    oSelector.m_pOpenFile = [&](const WideString& p_ws) {
        aOpened.push_back(p_ws);
        return true;
    };
    m_aBoxes.clear();
    oSelector.SetText(u"");
    // The first of three cases: an empty box, a path that does not exist and a file that does. The
    // first two must each end in a message, the last in the opener.
    oSelector.actViewFileExecute();
    oSelector.SetText(u"/nowhere/a.sql");
    oSelector.actViewFileExecute();
    oSelector.SetText(Utf8ToWide(Example("source.sql")));
    oSelector.actViewFileExecute();
    // Two boxes for three calls: the existing file brings none.
    ASSERT_EQ(m_aBoxes.size(), 2u);
    EXPECT_TRUE(m_aBoxes[0].m_sText.startsWith(QStringLiteral("No script file was specified.")));
    EXPECT_EQ(m_aBoxes[1].m_sText, QStringLiteral("Unable to find file \"/nowhere/a.sql\"."));
    // Only the existing file got as far as the opener.
    EXPECT_EQ(aOpened, std::vector<WideString>{Utf8ToWide(Example("source.sql"))});
    // A database reference without its own script opens the last comparison's script file.
    oSelector.SetText(u"||srv|db");
    // The reference "||srv|db" ends after the database and names no script, so the file set here
    // is the one to open.
    oSelector.SetLastScriptFile(Utf8ToWide(Example("target.sql")));
    oSelector.actViewFileExecute();
    // The earlier entry is still in the list. Had nothing been opened, the last one would be
    // source.sql and this would fail.
    EXPECT_EQ(aOpened.back(), Utf8ToWide(Example("target.sql")));
}

}  // namespace
}  // namespace qv::test
