// The project options dialog, the script operations browser, the about box, the upgrade
// warnings, the excluded objects list and the What's-this help.
#include <QCheckBox>
#include <QTest>
#include <set>
#include <QListWidget>
#include <QPushButton>

#include "QVKRV_ProjectOptionsForm.h"
#include "ShellDialogTestSupport.h"

namespace qv::test {
namespace {

// Drives the project options dialog without a user: PrepareShow loads the current project into the
// controls, the helpers click them by object name, and ConfirmChanges writes them back or refuses.
// Text prompts are answered from a queue filled by the test. The checks compare the controls with
// the project's options and, for the defaults, with the registry.
class ProjectOptionsTest : public ShellDialogTest {
protected:
    void SetUp() override {
        ShellDialogTest::SetUp();
        m_oDialog = std::make_unique<TfrmProjectOptions>();
        // Stands in for the text prompt: logs "title / prompt" and hands out the next queued
        // answer. An exhausted queue gives an empty text, which the dialog takes as a cancelled
        // prompt.
        m_oDialog->SetPrompt([this](const QString& p_sTitle, const QString& p_sPrompt) {
            m_oPrompts.push_back((p_sTitle + QStringLiteral(" / ") + p_sPrompt).toStdString());
            WideString ws = m_oAnswers.empty() ? WideString() : m_oAnswers.front();
            if (!m_oAnswers.empty()) m_oAnswers.erase(m_oAnswers.begin());
            return ws;
        });
    }
    // A wrong name is recorded as a failure but null is still returned, so callers that use the
    // result directly need a name the dialog has.
    QCheckBox* Check(const char* p_sName) {
        auto* p = m_oDialog->findChild<QCheckBox*>(QString::fromLatin1(p_sName));
        EXPECT_NE(p, nullptr) << p_sName;
        return p;
    }
    // The ASSERT leaves only this helper; the calling test goes on after a failed click.
    void Click(const char* p_sName) {
        auto* p = m_oDialog->findChild<QPushButton*>(QString::fromLatin1(p_sName));
        ASSERT_NE(p, nullptr) << p_sName;
        p->click();
    }
    // Reads the rows from top to bottom, so comparing the result also checks their order.
    QStringList Items(const char* p_sList) {
        QStringList o;
        auto* p = m_oDialog->findChild<QListWidget*>(QString::fromLatin1(p_sList));
        for (int i = 0; i < p->count(); ++i) o << p->item(i)->text();
        return o;
    }

    std::unique_ptr<TfrmProjectOptions> m_oDialog;
    // Answers still to be given, used up from the front.
    std::vector<WideString> m_oAnswers;
    // Every prompt seen so far, oldest first.
    std::vector<std::string> m_oPrompts;
};

TEST_F(ProjectOptionsTest, AllRemembersTheKindsUnderneath) {
    TProjectOptions& o = CurrentProject().Options();
    o.SetScriptGenAllObjects(true);
    // Only tables are stored while "all" is on. The dialog must show each kind as checked and
    // locked, yet keep this smaller set.
    o.SetScriptGenObjects({sgoTables});
    m_oDialog->PrepareShow();
    EXPECT_TRUE(Check("chkScriptProcs")->isChecked());
    EXPECT_FALSE(Check("chkScriptProcs")->isEnabled());

    ASSERT_TRUE(m_oDialog->ConfirmChanges());
    EXPECT_TRUE(o.ScriptGenAllObjects());
    // Confirming must not widen the stored set to what the locked boxes showed.
    EXPECT_EQ(o.ScriptGenObjects(), TScriptGenObjectSet({sgoTables}));

    m_oDialog->PrepareShow();
    // Unchecking "All" unlocks the boxes and brings back the stored set: tables on, procedures and
    // views off.
    Check("chkScriptAll")->click();
    EXPECT_TRUE(Check("chkScriptTables")->isChecked());
    EXPECT_TRUE(Check("chkScriptTables")->isEnabled());
    EXPECT_FALSE(Check("chkScriptProcs")->isChecked());
    EXPECT_FALSE(Check("chkScriptViews")->isChecked());

    // Checking "All" again remembers what the boxes show now.
    Check("chkScriptViews")->click();
    Check("chkScriptAll")->click();
    ASSERT_TRUE(m_oDialog->ConfirmChanges());
    // Tables came from the stored set and views from the click, so both are remembered although
    // "All" is on again.
    EXPECT_EQ(o.ScriptGenObjects(), TScriptGenObjectSet({sgoTables, sgoViews}));
}

TEST_F(ProjectOptionsTest, AtLeastOneKindMustBeChosen) {
    TProjectOptions& o = CurrentProject().Options();
    o.SetScriptGenAllObjects(false);
    // Extended properties do not count as a kind by themselves, so this choice alone is refused.
    o.SetScriptGenObjects({sgoExtendedProps});
    m_oDialog->PrepareShow();
    EXPECT_FALSE(m_oDialog->ConfirmChanges());
    EXPECT_NE(TakeMessages().find("At least one option needs to be selected."), std::string::npos);
    // One real kind is enough, and the extended properties chosen before are kept beside it.
    Check("chkScriptRules")->click();
    EXPECT_TRUE(m_oDialog->ConfirmChanges());
    EXPECT_EQ(o.ScriptGenObjects(), TScriptGenObjectSet({sgoRules, sgoExtendedProps}));
}

TEST_F(ProjectOptionsTest, MasksKeepTheirOrderAndDuplicates) {
    CurrentProject().Options().IncludeObjects().Add(u"au*");
    m_oDialog->PrepareShow();
    EXPECT_EQ(Items("lstObjectsToInclude"), QStringList({QStringLiteral("au*")}));
    // One answer for each of the four clicks below: the same mask twice, an empty one, then the
    // mask for the exclude list.
    m_oAnswers = {u"t?tle", u"t?tle", u"", u"sys*"};
    Click("btnAddObjectsToInclude");
    Click("btnAddObjectsToInclude");
    Click("btnAddObjectsToInclude");  // cancelled: nothing added
    Click("btnAddObjectsToExclude");
    EXPECT_EQ(m_oPrompts.front(), "Include Object / Enter object name or mask");
    ASSERT_TRUE(m_oDialog->ConfirmChanges());
    const TProjectOptions& o = CurrentProject().Options();
    // One mask from the start plus two equal ones makes three; the empty answer added none.
    ASSERT_EQ(o.IncludeObjects().Count(), 3);
    EXPECT_EQ(WideToUtf8(o.IncludeObjects().WideStrings(0)), "au*");
    EXPECT_EQ(WideToUtf8(o.IncludeObjects().WideStrings(2)), "t?tle");
    ASSERT_EQ(o.ExcludeObjects().Count(), 1);
    EXPECT_EQ(WideToUtf8(o.ExcludeObjects().WideStrings(0)), "sys*");

    m_oDialog->PrepareShow();
    auto* pList = m_oDialog->findChild<QListWidget*>(QStringLiteral("lstObjectsToInclude"));
    // Row 1 is the first of the two equal masks. Removal goes by row and not by text, so the other
    // one stays.
    pList->item(1)->setSelected(true);
    Click("btnRemoveObjectsToInclude");
    EXPECT_EQ(Items("lstObjectsToInclude"), QStringList({QStringLiteral("au*"), QStringLiteral("t?tle")}));
    // Nothing is confirmed after this, so the removal and the clearing are checked in the lists
    // only.
    Click("btnClearObjectsToExclude");
    EXPECT_TRUE(Items("lstObjectsToExclude").isEmpty());
}

TEST_F(ProjectOptionsTest, SetAsDefaultWritesTheDefaults) {
    CurrentProject().Options().SetScriptGenAllObjects(false);
    CurrentProject().Options().SetScriptGenObjects({sgoProcs, sgoViews});
    m_oDialog->PrepareShow();
    Check("chkDoNotPreserveData")->setChecked(true);
    // Makes ConfirmChanges write the same choices to the registry as defaults, besides changing
    // the project.
    Check("chkSetAsDefaults")->setChecked(true);
    m_oAnswers = {u"dbo.*"};
    Click("btnAddObjectsToExclude");
    ASSERT_TRUE(m_oDialog->ConfirmChanges());

    TKeyStore& reg = Registry();
    // The raw keys are checked first, so an error shared by writing and loading cannot hide itself
    // in the round trip below.
    EXPECT_FALSE(reg.ReadBool(u"DefaultProjectOptionsGenAllObjects"));
    EXPECT_TRUE(reg.ReadBool(u"DefaultProjectOptionsDoNotPreserveDataOnTransform"));
    EXPECT_EQ(reg.ReadInteger(u"DefaultProjectOptionsExcludeCount"), 1);
    EXPECT_TRUE(reg.ReadBool(u"DefaultProjectOptionsScriptGenObjects.Procs"));
    EXPECT_FALSE(reg.ReadBool(u"DefaultProjectOptionsScriptGenObjects.Tables"));
    // A fresh object, so what it holds after loading comes from the registry and not from options
    // already in memory.
    TAppOptions oReloaded;
    oReloaded.LoadFromRegistry(false);
    const TProjectOptions& d = oReloaded.DefaultProjectOptions();
    // Goes through the kinds one by one, so a failure prints the number of the kind that was lost
    // or added.
    for (TScriptGenObject k : {sgoDefaults, sgoFunctions, sgoProcs, sgoRules, sgoTables, sgoTriggers, sgoUDTs, sgoViews,
                               sgoExtendedProps})
        EXPECT_EQ(d.ScriptGenObjects().Contains(k), CurrentProject().Options().ScriptGenObjects().Contains(k)) << int(k);
    ASSERT_EQ(d.ExcludeObjects().Count(), 1);
    EXPECT_EQ(WideToUtf8(d.ExcludeObjects().WideStrings(0)), "dbo.*");
    EXPECT_TRUE(d.DoNotPreserveDataOnTransform());

    m_oDialog->PrepareShow();
    EXPECT_FALSE(Check("chkSetAsDefaults")->isChecked()) << "unchecked again on every showing";
    // Without it only the project changes.
    Check("chkScriptTables")->click();
    ASSERT_TRUE(m_oDialog->ConfirmChanges());
    oReloaded.LoadFromRegistry(false);
    // Tables now belong to the project, but the stored defaults still hold only procedures and
    // views.
    EXPECT_FALSE(oReloaded.DefaultProjectOptions().ScriptGenObjects().Contains(sgoTables));
}

}  // namespace
}  // namespace qv::test

// ---- script operations browser -------------------------------------------------------------
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

#include "QVKRV_DBParser.h"
#include "QVKRV_OperationsViewForm.h"
#include "QVKRV_SQLViewer.h"

namespace qv::test {
namespace {

// Parses one script file into a new structure. The parser gets only a raw pointer and dies on
// return, while the caller owns the structure. The structure must be set before ParseWholeScript,
// which fills it.
std::unique_ptr<TDBStructure> ParseFile(const std::string& p_sPath) {
    auto oStructure = std::make_unique<TDBStructure>();
    TDBSQLParser oParser;
    bool bUnicode = false;
    oParser.BeginParse(Utf8ToWide(p_sPath), TSetIntProc(), TSetIntProc(), bUnicode);
    oParser.SetDBStructure(oStructure.get());
    oParser.ParseWholeScript(TSetIntProc(), TSetIntProc(), false);
    oParser.EndParse();
    return oStructure;
}

// Shows parsed scripts in the operations browser and reads the grid back as text. Parse turns a
// literal script into a structure, SetDBStructure loads it, and Cell and Column read the rows in
// the order currently shown.
class OperationsBrowserTest : public ShellDialogTest {
protected:
    // Each call overwrites the same script file. Structures parsed earlier stay usable, since
    // SortKeysAndNameSearch goes on using its first one after a second call.
    std::unique_ptr<TDBStructure> Parse(const std::string& p_sText) {
        WriteBytes(m_oDir.file("script.sql"), p_sText);
        return ParseFile(m_oDir.file("script.sql"));
    }
    // The cell must exist; the item is used without a check.
    std::string Cell(int r, int c) { return m_oView.Grid()->item(r, c)->text().toStdString(); }
    std::vector<std::string> Column(int c) {
        std::vector<std::string> o;
        for (int r = 0; r < m_oView.Grid()->rowCount(); ++r) o.push_back(Cell(r, c));
        return o;
    }
    TfrmOperationsView m_oView;
};

TEST_F(OperationsBrowserTest, ListsSortsAndFindsThePubsOperations) {
    QV_REQUIRE_CORPUS();
    std::unique_ptr<TDBStructure> oPubs = ParseFile(CorpusFile("instpubs.sql"));
    // Enough rows for the fixed look at row 11 below and for sorting to mean something.
    ASSERT_GE(oPubs->GetOperationCount(), 20);
    m_oView.SetDBStructure(*oPubs);
    QTableWidget* pGrid = m_oView.Grid();
    ASSERT_EQ(pGrid->rowCount(), oPubs->GetOperationCount());
    // Nothing has been sorted yet, so row r must show operation r.
    for (int r = 0; r < pGrid->rowCount(); ++r) {
        const TScriptOperation* o = oPubs->GetOperation(r);
        EXPECT_EQ(Cell(r, 0), WideToUtf8(TOperationsList::RowNumberText(r + 1)));
        EXPECT_EQ(Cell(r, 1), WideToUtf8(ScriptOperationTypeToString(o->OperationType())));
        EXPECT_EQ(Cell(r, 2), WideToUtf8(ScriptOperationTargetTypeToString(o->OperationTargetType())));
        // Operations without an object name are left out of the name check.
        if (o->GetObjectName()) {
            EXPECT_EQ(Cell(r, 4), WideToUtf8(o->GetObjectName()->ObjectNameAsWideString()));
        }
    }
    // Grid rows count from 0 and the shown numbers from 1, padded to four digits: row 11 shows 12
    // as "0012".
    EXPECT_EQ(Cell(11, 0), "0012");

    // Each column twice: ascending, then descending, by folded text; the header shows it.
    // The row-number column is first at the start (a click flips it), so it comes last.
    for (int c : {1, 2, 3, 4, 0}) {
        for (bool bDescending : {false, true}) {
            SCOPED_TRACE(std::to_string(c) + (bDescending ? " descending" : " ascending"));
            // The first call on a new column sorts ascending, and a second call on the same column
            // turns the order round.
            m_oView.SortByColumn(c);
            EXPECT_EQ(pGrid->horizontalHeader()->sortIndicatorSection(), c);
            EXPECT_EQ(pGrid->horizontalHeader()->sortIndicatorOrder(), bDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
            const std::vector<std::string> oCells = Column(c);
            // Comparing neighbours is enough to prove the whole column sorted. Equal texts pass in
            // both directions, since many operations share a type or a name.
            for (std::size_t r = 1; r < oCells.size(); ++r) {
                const int iOrder = CompareText(Utf8ToWide(oCells[r - 1]), Utf8ToWide(oCells[r]));
                EXPECT_TRUE(bDescending ? iOrder >= 0 : iOrder <= 0) << oCells[r - 1] << " / " << oCells[r];
            }
        }
    }

    // Find by name: the first operation on "titles" (a table), shown with its text and lines.
    const TScriptOperation* oTitles = nullptr;
    // Stops at the first match, because the condition tests oTitles before each step.
    for (int i = 0; i < oPubs->GetOperationCount() && !oTitles; ++i)
        if (oPubs->GetOperation(i)->GetObjectName() &&
            oPubs->GetOperation(i)->GetObjectName()->ObjectNameAsWideString() == u"titles")
            oTitles = oPubs->GetOperation(i);
    ASSERT_NE(oTitles, nullptr);
    m_oView.FindOperation(oTitles);
    ASSERT_GE(m_oView.CurrentRow(), 0);
    EXPECT_EQ(Cell(m_oView.CurrentRow(), 4), "titles");
    // The search goes by name, so the row found may hold another operation on "titles". The
    // expected text and lines therefore come from the operation of that row and not from oTitles.
    EXPECT_EQ(WideToUtf8(SQLViewerText(m_oView.Editor())), WideToUtf8(m_oView.List().RowOperation(m_oView.CurrentRow())->GetSQLText()->GetTextWide()));
    EXPECT_EQ(SQLViewerTopLine(m_oView.Editor()), m_oView.List().RowOperation(m_oView.CurrentRow())->StartLine());
    EXPECT_EQ(m_oView.findChild<QLineEdit*>(QStringLiteral("edtStartLine"))->text().toInt(),
              m_oView.List().RowOperation(m_oView.CurrentRow())->StartLine());
}

TEST_F(OperationsBrowserTest, SortKeysAndNameSearch) {
    // The names mix case, prefixes and owners: "B" against "a" shows that case is folded, "ab"
    // against "a" that the longer name sorts higher, and two tables named "a" differ only in
    // owner.
    std::unique_ptr<TDBStructure> o = Parse(
        "CREATE TABLE b.a (x int)\nGO\nCREATE TABLE a.ab (x int)\nGO\nCREATE TABLE a.a (x int)\nGO\n"
        "CREATE TABLE b.B (x int)\nGO\nCREATE VIEW a.Zed AS SELECT 1 AS one\nGO\n");
    m_oView.SetDBStructure(*o);
    ASSERT_EQ(m_oView.Grid()->rowCount(), 5);
    // Object name descending: "b" before "a", a longer name before its own prefix.
    m_oView.SortByColumn(4);
    // The second call on the same column makes it descending.
    m_oView.SortByColumn(4);
    const std::vector<std::string> oDescending = Column(4);
    EXPECT_EQ(oDescending, (std::vector<std::string>{"Zed", "B", "ab", "a", "a"}));
    // Then OWNER: by owner first, by object name (still descending) within one owner.
    m_oView.SortByColumn(3);
    // Owner is a new column and so starts ascending, while the earlier name order remains as the
    // second key. Owner a gets Zed, ab, a and owner b gets B, a.
    EXPECT_EQ(Column(3), (std::vector<std::string>{"a", "a", "a", "b", "b"}));
    EXPECT_EQ(Column(4), (std::vector<std::string>{"Zed", "ab", "a", "B", "a"}));
    // The column sorted last has priority 1, and the one sorted before it moves down to 2.
    EXPECT_EQ(m_oView.List().Priority(3), 1);
    EXPECT_EQ(m_oView.List().Priority(4), 2);

    // A name that differs only in case finds nothing; the equal one is found.
    std::unique_ptr<TDBStructure> oOther = Parse("CREATE TABLE a.ZED (x int)\nGO\nCREATE VIEW a.Zed AS SELECT 2 AS two\nGO\n");
    // Puts the current row on a known operation, so that a search without a result can be seen to
    // leave it alone.
    m_oView.FindOperation(o->GetOperation(0));
    const int iBefore = m_oView.CurrentRow();
    m_oView.FindOperation(oOther->GetOperation(0));
    EXPECT_EQ(m_oView.CurrentRow(), iBefore);
    // This operation belongs to another structure, so it can only be found by its name and not by
    // its address.
    m_oView.FindOperation(oOther->GetOperation(1));
    EXPECT_EQ(Cell(m_oView.CurrentRow(), 4), "Zed");
}

// A script holding only a comment has no operations, yet the grid keeps one blank row. Selecting
// that row must leave the editor empty and not reach for an operation.
TEST_F(OperationsBrowserTest, EmptyScriptShowsOneEmptyRow) {
    std::unique_ptr<TDBStructure> o = Parse("-- nothing\n");
    m_oView.SetDBStructure(*o);
    EXPECT_EQ(m_oView.Grid()->rowCount(), 1);
    m_oView.Grid()->setCurrentCell(0, 0);
    EXPECT_TRUE(SQLViewerText(m_oView.Editor()).empty());
    // The row number is cut to its first four characters, so 12345 loses its last digit.
    EXPECT_EQ(WideToUtf8(TOperationsList::RowNumberText(12345)), "1234");
}

}  // namespace
}  // namespace qv::test

// ---- about box, upgrade warnings, excluded objects -------------------------------------------
#include <QLabel>

#include "LblEffct.h"
#include "QVKRV_Feedback.h"
#include "QVKRV_InfoDialogs.h"
#include "UrlLabel.h"
#include "lrsbmp32.h"
#include "QVSystemInfo.h"
#include "QVVersionLabel.h"

namespace qv::test {
namespace {

TEST_F(ShellDialogTest, AboutBoxShowsItsTitlePictureEffectTitleAndWebLink) {
    TfrmAbout oAbout;
    const auto* pPicture = oAbout.findChild<TTransparentBmp*>(QStringLiteral("imgTitle"));
    ASSERT_NE(pPicture, nullptr);
    // Each colour byte is 0xCC, which is 204, so red, green and blue are equal and their byte
    // order makes no difference.
    EXPECT_EQ(pPicture->TransparentColor(), 0x00CCCCCC) << "the light grey 204, 204, 204 is left out";
    EXPECT_EQ(pPicture->size(), QSize(64, 64));
    const auto* pTitle = oAbout.findChild<TLabelEffect*>(QStringLiteral("lblTitle"));
    ASSERT_NE(pTitle, nullptr);
    EXPECT_EQ(pTitle->Caption(), QStringLiteral("Kestrova"));
    EXPECT_EQ(pTitle->Style().EffectStyle(), esRaised);
    ASSERT_NE(oAbout.WebLink(), nullptr);
    EXPECT_EQ(oAbout.WebLink()->URL().toStdU16String(), MakerSiteURL());
    // Without an address the label must say so in words and not stay blank.
    if (MakerSiteURL().empty()) {
        EXPECT_EQ(oAbout.WebLink()->text(), QStringLiteral("No web address is set in this build"));
    }
    // Drawn: the picture's grey is the dialog's own colour, its mark is not.
    oAbout.show();
    // Lets the layout and the first painting happen, so that the positions mapped below match the
    // grabbed picture.
    QApplication::processEvents();
    const QImage oImage = oAbout.grab().toImage();
    const QPoint oCorner = pPicture->mapTo(&oAbout, QPoint(1, 1));
    const QPoint oMark = pPicture->mapTo(&oAbout, QPoint(32, 30));
    // The corner of the picture is grey in its own pixels; any other colour there means that the
    // dialog shows through.
    EXPECT_NE(oImage.pixelColor(oCorner), QColor(204, 204, 204));
    // Were the picture not drawn at all, both points would show the dialog's colour and the check
    // above would still pass. This one catches that.
    EXPECT_NE(oImage.pixelColor(oMark), oImage.pixelColor(oCorner));
}

// The about box's black panel plays its sixty frames from the box's creation, each frame
// its own picture and the sixty in a loop; the box shows the frame it is at, and the clock
// rests while the box is hidden.
TEST_F(ShellDialogTest, AboutBoxPlaysItsAnimationWhileShown) {
    const QSize oSize(400, 64);
    // Holds the raw pixels of each frame. A set drops equal entries, so its size equals the frame
    // count only if no two frames are alike.
    std::set<std::vector<uchar>> aDistinct;
    for (int i = 0; i < TAboutAnimation::c_iFrames; ++i) {
        const QImage oFrame = TAboutAnimation::FrameImage(i, oSize);
        ASSERT_EQ(oFrame.size(), oSize);
        EXPECT_EQ(oFrame.pixelColor(0, 0), QColor(Qt::black)) << i;
        EXPECT_EQ(oFrame.pixelColor(oSize.width() - 1, oSize.height() - 1), QColor(Qt::black)) << i;
        // An index one full round further on must give the same picture, so frame numbers may run
        // past the end.
        EXPECT_EQ(oFrame, TAboutAnimation::FrameImage(i + TAboutAnimation::c_iFrames, oSize)) << i << ": a loop";
        aDistinct.insert(std::vector<uchar>(oFrame.constBits(), oFrame.constBits() + oFrame.sizeInBytes()));
    }
    EXPECT_EQ(aDistinct.size(), static_cast<std::size_t>(TAboutAnimation::c_iFrames)) << "every frame moves";

    TfrmAbout oAbout;
    auto* pAnimation = oAbout.findChild<TAboutAnimation*>(QStringLiteral("aniAbout"));
    ASSERT_NE(pAnimation, nullptr);
    // Playing and Ticking are separate: the first says that the animation is switched on, the
    // second that its clock runs, which also needs the box to be shown.
    EXPECT_TRUE(pAnimation->Playing()) << "started with the box";
    EXPECT_FALSE(pAnimation->Ticking()) << "not shown yet";
    oAbout.show();
    QApplication::processEvents();
    ASSERT_TRUE(pAnimation->isVisible());
    EXPECT_TRUE(pAnimation->Ticking());
    const int iFirst = pAnimation->Frame();
    // Waits at most 200 times 10 ms, about two seconds, and leaves the loop as soon as the frame
    // number changes.
    for (int i = 0; i < 200 && pAnimation->Frame() == iFirst; ++i) QTest::qWait(10);
    EXPECT_NE(pAnimation->Frame(), iFirst) << "the frames move on";
    // Cuts the panel's area out of the picture of the whole box, using the panel's position inside
    // it.
    const QImage oShown = oAbout.grab().toImage().copy(QRect(pAnimation->mapTo(&oAbout, QPoint()), pAnimation->size()));
    // Converted because Qt treats images of different formats as unequal. No events run after the
    // grab, so the clock cannot move Frame() past the frame that was drawn.
    EXPECT_EQ(oShown.convertToFormat(QImage::Format_RGB32),
              TAboutAnimation::FrameImage(pAnimation->Frame(), pAnimation->size()));
    oAbout.hide();
    // Hiding stops the clock only. The animation stays switched on, so showing the box again sets
    // it going without a new start.
    EXPECT_FALSE(pAnimation->Ticking());
    EXPECT_TRUE(pAnimation->Playing());
    oAbout.show();
    EXPECT_TRUE(pAnimation->Ticking()) << "on again when shown again";
}

TEST_F(ShellDialogTest, AboutBoxShowsVersionSystemAndClientLibraries) {
    TfrmAbout oAbout;
    EXPECT_FALSE(oAbout.findChild<TQVVersionLabel*>(QStringLiteral("lblVersion"))->text().isEmpty());
    const QString sSystem = oAbout.findChild<QLabel*>(QStringLiteral("lblSystem"))->text();
    EXPECT_TRUE(sSystem.contains(QString::fromStdString(ReadOSVersion().m_sSystemName))) << sSystem.toStdString();
    EXPECT_TRUE(sSystem.contains(QString::fromStdString(HostName())));
    // No client detection has been set yet, so the report must say that nothing was found.
    oAbout.ShowSystemInfo();
    const std::string sNone = TakeMessages();
    EXPECT_NE(sNone.find("SQL library detection has been performed"), std::string::npos) << sNone;
    EXPECT_NE(sNone.find("(none)"), std::string::npos) << sNone;

    // Four kinds of entry: an old family, a short code that becomes "SQL Server 2019", a text kept
    // as it is, and a blank one that is dropped.
    TMSSQLVersions oVersions = TMSSQLVersions(TLegacyMSSQLVersions({sv2000})) + WideString(u"sv2019") + WideString(u"ODBC 18") + WideString(u"  ");
    EXPECT_EQ(WideToUtf8(SQLClientVersionsText(oVersions)), "SQL Server 2000\r\nSQL Server 2019\r\nODBC 18");
    // The program's one version text heads the list.
    oAbout.ShowSystemInfo();
    EXPECT_NE(TakeMessages().find("Kestrova 2.3.0 (build 0)"), std::string::npos);

    // What the console program reports: the libraries with their versions, and of the servers
    // it can reach, those whose databases it scripts. Releases before 2014 (their catalogs
    // lack what the reading asks for) and the old library families are not listed as such.
    TMSSQLVersions oConsole = TMSSQLVersions(TLegacyMSSQLVersions({sv2005OrNewer}));
    for (const char16_t* ws : {u"SQL Server 2008", u"SQL Server 2008 R2", u"SQL Server 2012", u"SQL Server 2014",
                               u"SQL Server 2022", u"Azure SQL Database"})
        oConsole = oConsole + WideString(ws);
    // 2008, 2008 R2 and 2012 fall away, as does the old family. The entry for Azure has no year
    // and is kept.
    EXPECT_EQ(WideToUtf8(ScriptableVersionsText(oConsole)), "SQL Server 2014\r\nSQL Server 2022\r\nAzure SQL Database");
    // When nothing passes the filter the text is "(none)" and not empty.
    EXPECT_EQ(WideToUtf8(ScriptableVersionsText(TMSSQLVersions(TLegacyMSSQLVersions({sv2000})))), "(none)");
    // The semicolon splits the library description into one line for each library, with the space
    // after it removed.
    EXPECT_EQ(WideToUtf8(SystemInformationText(u"Kestrova console program 2.3.0; ODBC driver FreeTDS through unixODBC 03.52",
                                               oConsole)),
              "Kestrova 2.3.0 (build 0)\r\n\r\n"
              "Client libraries:\r\nKestrova console program 2.3.0\r\nODBC driver FreeTDS through unixODBC 03.52\r\n\r\n"
              "Database scripting supports:\r\nSQL Server 2014\r\nSQL Server 2022\r\nAzure SQL Database");
    // Each heading stays even without entries, followed by "(none)".
    EXPECT_EQ(WideToUtf8(SystemInformationText(u"", TMSSQLVersions())),
              "Kestrova 2.3.0 (build 0)\r\n\r\nClient libraries:\r\n(none)\r\n\r\nDatabase scripting supports:\r\n(none)");
    // The box says so under the instruction that promises the library versions.
    oAbout.SetClientDetection([&] { return oConsole; });
    oAbout.SetLibraryDescription([] { return WideString(u"Kestrova console program 2.3.0; ODBC driver FreeTDS"); });
    oAbout.ShowSystemInfo();
    const std::string sShown = TakeMessages();
    EXPECT_NE(sShown.find("library versions are listed below"), std::string::npos) << sShown;
    EXPECT_NE(sShown.find("Kestrova console program 2.3.0"), std::string::npos) << sShown;
    // The whole message is searched, so a dropped release must not appear in any part of it.
    for (const char* s : {"2005", "2008", "2012"}) EXPECT_EQ(sShown.find(s), std::string::npos) << s << " in " << sShown;
}

TEST_F(ShellDialogTest, UpgradeWarningsAndExcludedObjectsShowTheirEntries) {
    TfrmUpgradeWarnings oWarnings;
    // An empty list means there is no reason to show the form.
    oWarnings.SetUpMessages({});
    EXPECT_FALSE(oWarnings.IsShowFormNeeded());
    oWarnings.SetUpMessages({u"Options copied from 2.2.", u"Report folder reset."});
    EXPECT_TRUE(oWarnings.IsShowFormNeeded());
    // Entries are joined by a blank line, with none after the last.
    EXPECT_EQ(oWarnings.MessagesText().toStdString(), "Options copied from 2.2.\n\nReport folder reset.");

    TfrmObjectsExcluded oExcluded;
    oExcluded.SetObjects({u"dbo.authors", u"dbo.titles"});
    // One row for each object, in the order given, so the second name is at index 1.
    ASSERT_EQ(oExcluded.List()->count(), 2);
    EXPECT_EQ(oExcluded.List()->item(1)->text(), QStringLiteral("dbo.titles"));
}

}  // namespace
}  // namespace qv::test
