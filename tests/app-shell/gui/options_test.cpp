// The options dialog: every page loads its options from the key store and stores them back
// under the same values; the two validation checks; the time-out captions; the logging
// configuration file; the apply-changes callbacks.
#include <QApplication>
#include <QTest>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <filesystem>

#include "QVKRV_OptionsForm.h"
#include "QVKRV_OptionsValues.h"
#include "QVNavigationBar.h"
#include "QVNavigationBarLayout.h"
#include "ShellDialogTestSupport.h"

namespace qv::test {
namespace {

// Each test gets a fresh dialog over the key store that the base fixture provides. A test writes
// values through Registry(), closes the key, lets PrepareShow() load them into the controls,
// changes the controls it finds with Control(), and calls ApplyChanges(), which validates and
// stores. What the dialog tells the user is collected and read back with TakeMessages(), so no
// test waits for an answer.
class OptionsDialogTest : public ShellDialogTest {
protected:
    // csdInputFolder passes the script check even with database updates off, and the system temp
    // folder needs no path of its own. A test that changes neither can therefore call
    // ApplyChanges() and expect it to succeed.
    void SetUp() override {
        ShellDialogTest::SetUp();
        // A valid starting point: scripts go to the target's folder, the system temp folder.
        Registry().WriteInteger(u"ChangeScriptDestination", csdInputFolder);
        Registry().WriteBool(u"UseWindowsTempFolder", true);
        m_oDialog = std::make_unique<TfrmOptions>();
    }
    // The search goes through the whole dialog by object name and widget class, so the page does
    // not matter here. A name or class that does not match is recorded as a failure, but the null
    // pointer is still returned, because a fatal ASSERT cannot be used in a function that returns
    // a value.
    template <typename T>
    T* Control(const char* p_sName) {
        T* p = m_oDialog->findChild<T*>(QString::fromLatin1(p_sName));
        EXPECT_NE(p, nullptr) << p_sName;
        return p;
    }
    // Owned by the fixture, which the test framework builds anew for each test, so changed
    // controls and registered callbacks do not carry over from one test to the next.
    std::unique_ptr<TfrmOptions> m_oDialog;
};

// One control and its stored value: the value written to the key store before the dialog
// shows (A) and the value the user then gives it (B), which Apply must store.
enum class Kind { Check,
                  Edit,
                  Spin };
// One row drives the writing, the check of the control and the reading back. m_kKind chooses the
// widget class to cast to, the type used in the key store and the way the two texts are read.
struct KeyRow {
    // The control must lie below this page; finding it elsewhere in the dialog is not enough.
    const char* m_sPage;
    const char* m_sControl;
    const char16_t* m_wsValueName;
    Kind m_kKind;
    // Both values are text so that one table can hold all kinds: "0" or "1" for Check, a decimal
    // number for Spin, UTF-8 for Edit. They must differ within a row, otherwise a value that was
    // never saved would still compare equal at the end.
    const char* m_sA;
    const char* m_sB;
};
// Only options with one control and one value fit here; radio groups and the style list are
// handled in the test itself. The last value of chkUpdateDatabase is "0", which is valid only as
// long as the test also chooses a destination that writes a script.
const KeyRow c_aKeyRows[] = {
    {"tabSynchronization", "edtSubFolder", u"ChangeScriptSubfolder", Kind::Edit, "scripts", "out"},
    {"tabSynchronization", "edtSpecificFolder", u"ChangeScriptSpecificFolder", Kind::Edit, "/srv/a", "/srv/b"},
    {"tabSynchronization", "chkUseLineLengthLimit", u"UseLineLengthLimit", Kind::Check, "0", "1"},
    {"tabSynchronization", "rzspnLineLengthLimit", u"SQLScriptLineLengthLimit", Kind::Spin, "120", "4000"},
    {"tabSynchronization", "chkUpdateDatabase", u"ChangeScriptUpdateDatabase", Kind::Check, "1", "0"},
    {"tabSynchronization", "rzspnADOCommandTimeout", u"ADOCommandTimeout", Kind::Spin, "90", "0"},
    {"tabDatabaseExplorer", "chkIncludeSystemDatabases", u"DBExplorerIncludeSystemTables", Kind::Check, "1", "0"},
    {"tabThirdPartyIntegration", "chkUseExternalComparisonUtility", u"CompareUtilEnabled", Kind::Check, "1", "0"},
    {"tabThirdPartyIntegration", "edtExternalComparisonUtility", u"CompareUtilFileName", Kind::Edit, "/usr/bin/meld", "/usr/bin/kdiff3"},
    {"tabThirdPartyIntegration", "edtCommandLineFormat", u"CompareUtilCommandLine", Kind::Edit, "[file1] [file2]", "[file2] [file1]"},
    {"tabThirdPartyIntegration", "chkUseExternalEditor", u"ExternalEditorEnabled", Kind::Check, "0", "1"},
    {"tabThirdPartyIntegration", "edtExternalEditor", u"ExternalEditorFileName", Kind::Edit, "/usr/bin/vi", "/usr/bin/nano"},
    {"tabThirdPartyIntegration", "edtEditorCommandLine", u"EditorCommandLine", Kind::Edit, "[file]", "[file] [line]"},
    {"tabUserInterface", "chkUIMiscAutoCompletion", u"DBRefAutoCompletion", Kind::Check, "0", "1"},
    {"tabUserInterface", "chkShowOwner", u"ShowObjectOwnerInTreeView", Kind::Check, "1", "0"},
    {"tabFilters", "chkMiscFilterSystemTables", u"MiscExcludeSystemTables", Kind::Check, "0", "1"},
    {"tabFilters", "chkMiscParseCheckConstraints", u"MiscParseCheckConstraints", Kind::Check, "1", "0"},
    {"tabFilters", "chkMiscTreatCCAsEqual", u"MiscTreatCCAsEqual", Kind::Check, "1", "0"},
    {"tabFilters", "chkIgnoreDupExtProps", u"IgnoreDupExtPropsInScript", Kind::Check, "0", "1"},
    {"tabFilters", "chkParseComputedCols", u"IgnoreComputedTextParenDiffs", Kind::Check, "0", "1"},
    {"tabFilters", "chkIgnoreSimpleConstraintDiffs", u"IgnoreSimpleConstraintDiffs", Kind::Check, "0", "1"},
    {"tabFilters", "chkUseUnnamedDefaultMatchingLogic", u"IdentifyUnnamedDefaultNames", Kind::Check, "0", "1"},
    {"tabFilters", "chkIncludeFileGroupsInComparison", u"IncludeFileGroupsInCompare", Kind::Check, "1", "0"},
    {"tabFilters", "chkIncludeFileGroupsInTransform", u"IncludeFileGroupsInTransform", Kind::Check, "1", "0"},
    {"tabWebUpdate", "chkWebUpdateDialup", u"WebUpdateUseDialup", Kind::Check, "1", "0"},
    {"tabWebUpdate", "spnWebUpdateScheduledDays", u"WebUpdateScheduleDays", Kind::Spin, "7", "30"},
    {"tabWebUpdate", "edtWebUpdateSiteURL", u"WebUpdateSiteURL", Kind::Edit, "https://updates.example.org", "https://u.example.net"},
    {"tabWebUpdate", "edtFeedbackURL", u"FeedbackSiteURL", Kind::Edit, "https://feedback.example.org", "https://f.example.net"},
    {"tabReports", "edtReportTemplatesFolder", u"ReportTemplateFolder", Kind::Edit, "/opt/reports", "/home/r"},
    {"tabFileManagement", "chkReopenLastProject", u"ReopenLastProject", Kind::Check, "0", "1"},
    {"tabMessages", "chkUnicodeParsingWarning", u"UnicodeParsingErrorWarnings", Kind::Check, "1", "0"},
    {"tabMessages", "chkUnicodeWarningDialog", u"UnicodeWarningDialog", Kind::Check, "1", "0"},
    {"tabMessages", "chkDisabledConstraintsWarning", u"DisabledConstraintsWarnings", Kind::Check, "0", "1"},
    {"tabMessages", "chkEnableLogging", u"FrameworkLogging", Kind::Check, "0", "1"},
    {"tabTextComparison", "chkIncludeSupplSQLText", u"CompareIncludeSupplSQLText", Kind::Check, "0", "1"},
    {"tabTextComparison", "chkIgnoreTrailingWhitespace", u"CompareUtilIgnoreTrailingWhitespace", Kind::Check, "0", "1"},
};

// Stores the A value in the type the dialog reads: for Check only "1" becomes true, and for Spin
// the text must be a number, since std::stoi throws otherwise.
void WriteStored(TKeyStore& p_oRegistry, const KeyRow& r) {
    switch (r.m_kKind) {
        case Kind::Check: p_oRegistry.WriteBool(r.m_wsValueName, std::string(r.m_sA) == "1"); break;
        case Kind::Spin: p_oRegistry.WriteInteger(r.m_wsValueName, std::stoi(r.m_sA)); break;
        case Kind::Edit: p_oRegistry.WriteString(r.m_wsValueName, Utf8ToWide(r.m_sA)); break;
    }
}

// The counterpart of WriteStored(): it turns the stored value back into the table's text form, so
// a stored integer 4000 comes back as "4000" and can be compared with m_sB directly.
std::string Stored(TKeyStore& p_oRegistry, const KeyRow& r) {
    switch (r.m_kKind) {
        case Kind::Check: return p_oRegistry.ReadBool(r.m_wsValueName) ? "1" : "0";
        case Kind::Spin: return std::to_string(p_oRegistry.ReadInteger(r.m_wsValueName));
        case Kind::Edit: return WideToUtf8(p_oRegistry.ReadString(r.m_wsValueName));
    }
    // Reached only if m_kKind holds none of the three enumerators; it gives every path a return
    // value.
    return "";
}

// All A values are written first, loaded by one PrepareShow(), replaced by the B values, and saved
// by one ApplyChanges(). Since all rows are live together, a control tied to another row's value
// is noticed whenever the two values differ.
TEST_F(OptionsDialogTest, EveryPageLoadsFromAndSavesToTheKeyStore) {
    for (const KeyRow& r : c_aKeyRows) WriteStored(Registry(), r);
    // The radio groups and the style list.
    Registry().WriteInteger(u"ChangeScriptDestination", csdSpecificFolder);
    Registry().WriteInteger(u"LookAndFeelStatusIconSet", sisMissingAndExtra);
    // "A" is expected to select the check at every start of the group, radWebUpdateCheckEveryTime;
    // saving with radWebUpdateRegularChecks chosen must turn it into "S".
    Registry().WriteString(u"WebUpdateMethod", u"A");
    Registry().WriteInteger(u"LookAndFeel", bmsFlat);
    // The folder is created inside the test's own directory, so the path that is loaded names a
    // folder that exists. The test goes back to the system temp folder before it saves.
    const std::string sTemp = m_oDir.file("temp");
    std::filesystem::create_directories(sTemp);
    Registry().WriteBool(u"UseWindowsTempFolder", false);
    Registry().WriteString(u"SpecifiedTempFolder", Utf8ToWide(sTemp));
    Registry().CloseKey();
    m_oDialog->PrepareShow();

    for (const KeyRow& r : c_aKeyRows) {
        // Adds the control's name to each failure in this round, as the expectations below are the
        // same lines for every row.
        SCOPED_TRACE(r.m_sControl);
        // The lookup goes page first, then control. A control moved to a different page fails here
        // although Control() would still find it.
        QWidget* pPage = m_oDialog->findChild<QWidget*>(QString::fromLatin1(r.m_sPage));
        ASSERT_NE(pPage, nullptr);
        QWidget* pControl = pPage->findChild<QWidget*>(QString::fromLatin1(r.m_sControl));
        ASSERT_NE(pControl, nullptr) << "not on " << r.m_sPage;
        switch (r.m_kKind) {
            case Kind::Check: {
                // The control was found as a plain QWidget, so the row's kind must match its real
                // class; qobject_cast gives null for a different one.
                auto* p = qobject_cast<QCheckBox*>(pControl);
                // The std::string on one side makes this a comparison of text. Two char pointers
                // would be compared by address.
                EXPECT_EQ(p->isChecked() ? "1" : "0", std::string(r.m_sA));
                p->setChecked(std::string(r.m_sB) == "1");
                break;
            }
            case Kind::Spin: {
                auto* p = qobject_cast<QSpinBox*>(pControl);
                EXPECT_EQ(std::to_string(p->value()), r.m_sA);
                // QSpinBox limits a value to its range without complaint, so the B value has to
                // lie inside it. If 4000 were above the maximum of the line length, the smaller
                // number would be stored and the comparison after saving would fail.
                p->setValue(std::stoi(r.m_sB));
                break;
            }
            case Kind::Edit: {
                auto* p = qobject_cast<QLineEdit*>(pControl);
                EXPECT_EQ(p->text().toStdString(), r.m_sA);
                p->setText(QString::fromUtf8(r.m_sB));
                break;
            }
        }
    }
    // The groups have no row in the table, so the loaded state is checked here: each stored value
    // must have selected exactly the button that stands for it.
    EXPECT_TRUE(Control<QRadioButton>("radChangeScriptScriptToFolder")->isChecked());
    EXPECT_TRUE(Control<QRadioButton>("radMissingExtraIcons")->isChecked());
    EXPECT_TRUE(Control<QRadioButton>("radWebUpdateCheckEveryTime")->isChecked());
    EXPECT_TRUE(Control<QRadioButton>("radUseSpecificTempFolder")->isChecked());
    EXPECT_EQ(Control<QLineEdit>("edtSpecificTempFolder")->text().toStdString(), sTemp);
    EXPECT_EQ(Control<QComboBox>("cboLookAndFeel")->currentText(), QStringLiteral("Flat"));

    // Each group moves to a button other than the loaded one, so that a group which is not saved
    // leaves its old value behind. The subfolder destination also keeps the save valid, because
    // the table has just switched database updates off.
    Control<QRadioButton>("radChangeScriptScriptToSubfolder")->setChecked(true);
    Control<QRadioButton>("radSourceTargetIconsDim")->setChecked(true);
    Control<QRadioButton>("radWebUpdateRegularChecks")->setChecked(true);
    Control<QRadioButton>("radUseWinTempFolder")->setChecked(true);
    Control<QComboBox>("cboLookAndFeel")->setCurrentText(QStringLiteral("Enhanced"));
    // Fatal on failure, because the stored values below say nothing about saving if the validation
    // refused it. The collected messages then explain the refusal.
    ASSERT_TRUE(m_oDialog->ApplyChanges()) << TakeMessages();

    TKeyStore& reg = Registry();
    // These values come from the key store and not from the controls, so they show what the save
    // wrote.
    for (const KeyRow& r : c_aKeyRows) EXPECT_EQ(Stored(reg, r), r.m_sB) << WideToUtf8(r.m_wsValueName);
    EXPECT_EQ(reg.ReadInteger(u"ChangeScriptDestination"), csdSubfolder);
    EXPECT_EQ(reg.ReadInteger(u"LookAndFeelStatusIconSet"), sisSourceAndTargetDim);
    EXPECT_EQ(WideToUtf8(reg.ReadString(u"WebUpdateMethod")), "S");
    EXPECT_TRUE(reg.ReadBool(u"UseWindowsTempFolder"));
    EXPECT_EQ(reg.ReadInteger(u"LookAndFeel"), bmsEnhanced);
    // The hidden debug page writes its two values on every save.
    EXPECT_TRUE(reg.ReadBool(u"TraceLog"));
}

// Every case sets all the inputs of both checks, so it does not depend on the case before it. The
// subfolder serves as the marker: it is empty in the store beforehand and "changed" in the dialog,
// so its stored value tells whether the save went through.
TEST_F(OptionsDialogTest, InvalidCombinationsShowTheirMessageAndStoreNothing) {
    struct Case {
        const char* m_sWhy;
        TChangeScriptDestination m_kDestination;
        bool m_bUpdateDatabase;
        bool m_bSpecificTemp;
        // Matters only together with m_bSpecificTemp; with the system temp folder chosen the path
        // in the edit is not checked, as the second and third cases show.
        bool m_bTempExists;
        const char* m_sMessage;  // empty: valid
    };
    const Case c_aCases[] = {
        {"no script and no update", csdNoScript, false, false, false,
         "You may not turn off change script generation and database updates because this prevents Kestrova from "
         "performing transforms."},
        {"no script, but the database is updated", csdNoScript, true, false, false, ""},
        {"another destination without update", csdInputFolder, false, false, false, ""},
        {"a temp folder that is not there", csdSubfolder, true, true, false, "Temporary folder doesn't exist or is invalid."},
        {"a temp folder that is there", csdSpecificFolder, true, true, true, ""},
    };
    int iCalls = 0;
    // Registered once for all cases. PrepareShow() runs again in each round and must leave the
    // callback in place, or the count would stop rising.
    m_oDialog->AddApplyChangesDelegate([&](TAppOptions&) { ++iCalls; });
    for (const Case& c : c_aCases) {
        SCOPED_TRACE(c.m_sWhy);
        Registry().WriteString(u"ChangeScriptSubfolder", u"");
        Registry().CloseKey();
        m_oDialog->PrepareShow();
        // The destination of the case is used as the index, so the buttons must stand in the
        // numeric order of TChangeScriptDestination.
        QRadioButton* apDest[] = {Control<QRadioButton>("radChangeScriptNoScriptFile"),
                                  Control<QRadioButton>("radChangeScriptScriptToInputFolder"),
                                  Control<QRadioButton>("radChangeScriptScriptToSubfolder"),
                                  Control<QRadioButton>("radChangeScriptScriptToFolder")};
        apDest[c.m_kDestination]->setChecked(true);
        Control<QCheckBox>("chkUpdateDatabase")->setChecked(c.m_bUpdateDatabase);
        Control<QRadioButton>(c.m_bSpecificTemp ? "radUseSpecificTempFolder" : "radUseWinTempFolder")->setChecked(true);
        const std::string sTemp = m_oDir.file("tmp-folder");
        // The path is put into the edit in every case, but the folder is made only where the case
        // asks for it. This is what separates the last two cases.
        if (c.m_bTempExists) std::filesystem::create_directories(sTemp);
        Control<QLineEdit>("edtSpecificTempFolder")->setText(QString::fromStdString(sTemp));
        Control<QLineEdit>("edtSubFolder")->setText(QStringLiteral("changed"));
        // The test does not create this folder, and the last case, which sends its scripts there,
        // is valid all the same.
        Control<QLineEdit>("edtSpecificFolder")->setText(QString::fromStdString(m_oDir.file("scripts")));
        const int iBefore = iCalls;
        const bool bValid = m_oDialog->ApplyChanges();
        // Taking the messages also empties the collection, so a warning of one case cannot be
        // mistaken for one of the next.
        const std::string sShown = TakeMessages();
        EXPECT_EQ(iCalls, iBefore + 1) << "the callbacks run either way";
        if (*c.m_sMessage) {
            EXPECT_FALSE(bValid);
            EXPECT_NE(sShown.find(c.m_sMessage), std::string::npos) << sShown;
            EXPECT_NE(sShown.find("warning"), std::string::npos) << sShown;
            // The marker must still be the empty text written at the start of the round: a refused
            // save may not store even the options that have nothing to do with the refusal.
            EXPECT_NE(WideToUtf8(Registry().ReadString(u"ChangeScriptSubfolder")), "changed") << "nothing is stored";
        } else {
            EXPECT_TRUE(bValid) << sShown;
            EXPECT_EQ(WideToUtf8(Registry().ReadString(u"ChangeScriptSubfolder")), "changed");
        }
        // A valid case has stored "changed" and may have made the folder. Both are undone so that
        // the next case starts with neither.
        Registry().WriteString(u"ChangeScriptSubfolder", u"");
        std::filesystem::remove_all(sTemp);
    }
}

// The cases lie around the points where the wording changes. Up to 59 seconds there is no
// conversion; 60 and 3600 have their own singular form; between them minutes are shown with two
// decimals, so 90 / 60 gives 1.50 and 3599 / 60 gives 59.98. From there on hours are used: 7200 /
// 3600 gives 2.00.
TEST_F(OptionsDialogTest, TimeoutCaptionFollowsTheSpinEdit) {
    const std::pair<int, const char*> c_aCases[] = {
        {0, "seconds (no timeout)"},
        {1, "second"},
        {30, "seconds"},
        {60, "seconds (1 minute)"},
        {90, "seconds (1.50 minutes)"},
        {3599, "seconds (59.98 minutes)"},
        {3600, "seconds (1 hour)"},
        {7200, "seconds (2.00 hours)"},
    };
    m_oDialog->PrepareShow();
    auto* pSpin = Control<QSpinBox>("rzspnADOCommandTimeout");
    auto* pCaption = Control<QLabel>("lblADOCommandTimeoutUnit");
    for (const auto& [iSeconds, sCaption] : c_aCases) {
        // QSpinBox signals only a real change. If the value loaded is already the 0 of the first
        // case, the caption has to be right from loading alone.
        pSpin->setValue(iSeconds);
        EXPECT_EQ(pCaption->text().toStdString(), sCaption) << iSeconds;
        // The label and the function must agree, so the wording is checked both with and without
        // the dialog.
        EXPECT_EQ(WideToUtf8(TimeoutCaption(iSeconds)), sCaption) << iSeconds;
    }
}

// The steps build on each other: load a file, save it untouched, switch logging off, load without
// a file, switch logging on with new settings, and last load a file with an unknown level. Whether
// logging is on is kept in the key store; level and path are kept in the file.
TEST_F(OptionsDialogTest, LoggingConfigurationFileIsWrittenKeptAndDeleted) {
    const std::string sConfig = WideToUtf8(GetLogConfigFileName());
    WriteLogConfigFile(Utf8ToWide(sConfig), u"FATAL", u"/var/tmp/kv.log");
    Registry().WriteBool(u"FrameworkLogging", true);
    Registry().CloseKey();
    m_oDialog->PrepareShow();
    EXPECT_TRUE(Control<QRadioButton>("radLogFatal")->isChecked());
    EXPECT_EQ(Control<QLineEdit>("edtLogFilePath")->text(), QStringLiteral("/var/tmp/kv.log"));

    // Saving without touching the logging controls keeps the file as it is.
    WriteBytes(sConfig, ReadBytes(sConfig) + "# kept\r\n");
    ASSERT_TRUE(m_oDialog->ApplyChanges());
    EXPECT_NE(ReadBytes(sConfig).find("# kept"), std::string::npos);

    // click() also emits clicked(), which setChecked() does not, so this takes the same path as a
    // user's click. Logging was loaded as on, so it is now off.
    Control<QCheckBox>("chkEnableLogging")->click();
    EXPECT_FALSE(Control<QGroupBox>("grpLoggingLevel")->isEnabled());
    ASSERT_TRUE(m_oDialog->ApplyChanges());
    EXPECT_FALSE(std::filesystem::exists(sConfig));

    m_oDialog->PrepareShow();
    EXPECT_TRUE(Control<QRadioButton>("radLogWarn")->isChecked()) << "no file: WARN";
    // Logging was saved as off, so this click turns it on again and the save has to create the
    // file from nothing.
    Control<QCheckBox>("chkEnableLogging")->click();
    Control<QRadioButton>("radLogInfo")->setChecked(true);
    Control<QLineEdit>("edtLogFilePath")->setText(QStringLiteral("/var/tmp/new.log"));
    ASSERT_TRUE(m_oDialog->ApplyChanges());
    // Compared byte for byte, line ends included. The chosen level goes into the rootLogger line
    // in upper case and the path is taken over unchanged.
    EXPECT_EQ(ReadBytes(sConfig),
              "lumolog.debug=false\r\n"
              "lumolog.rootLogger=INFO, fileAppender\r\n"
              "lumolog.appender.fileAppender=TFileAppender\r\n"
              "lumolog.appender.fileAppender.File=/var/tmp/new.log\r\n"
              "lumolog.appender.fileAppender.AppDir=false\r\n"
              "lumolog.appender.fileAppender.Append=true\r\n"
              "lumolog.appender.fileAppender.layout=TXMLLayout\r\n");

    // WriteLogConfigFile() accepts a level that the dialog does not know. Loading such a file
    // throws instead of falling back to WARN, which is used only when there is no file.
    WriteLogConfigFile(Utf8ToWide(sConfig), u"TRACE", u"/x.log");
    EXPECT_THROW(m_oDialog->PrepareShow(), EQVException);
    EXPECT_THROW(LoggingLevelIndex(u"warn"), EQVException) << "levels are exact upper case";
}

// The first save changes the option and must announce it; the second changes nothing and must stay
// silent. The callbacks run on both.
TEST_F(OptionsDialogTest, OwnerChangeIsAnnouncedOnceAndCallbacksRunInOrder) {
    Registry().WriteBool(u"ShowObjectOwnerInTreeView", true);
    Registry().CloseKey();
    std::vector<int> oOrder;
    // The callback notes what the options hold at the time it runs. The value loaded was true, so
    // 10 instead of 11 shows that it is called after the new value has been taken over.
    m_oDialog->AddApplyChangesDelegate([&](TAppOptions& o) { oOrder.push_back(o.ShowObjectOwnerInTreeView() ? 11 : 10); });
    m_oDialog->AddApplyChangesDelegate([&](TAppOptions&) { oOrder.push_back(2); });
    m_oDialog->PrepareShow();
    Control<QCheckBox>("chkShowOwner")->setChecked(false);
    ASSERT_TRUE(m_oDialog->ApplyChanges());
    const std::string sFirst = TakeMessages();
    EXPECT_NE(sFirst.find("The following changes will only take effect after a new comparison operation:"), std::string::npos)
        << sFirst;
    EXPECT_NE(sFirst.find("Object ownership will not longer be shown in the treeview."), std::string::npos) << sFirst;
    // There is no PrepareShow() in between, so the dialog must now compare with the value it has
    // just saved, not with the one it loaded.
    ASSERT_TRUE(m_oDialog->ApplyChanges());
    EXPECT_EQ(TakeMessages(), "") << "no change, no message";
    EXPECT_EQ(oOrder, (std::vector<int>{10, 2, 10, 2}));
    // With the callbacks cleared a further save still succeeds, and the list stays at the 4
    // entries of the two saves before.
    m_oDialog->ClearApplyChangesDelegates();
    ASSERT_TRUE(m_oDialog->ApplyChanges());
    EXPECT_EQ(oOrder.size(), 4u);
}

// The first PrepareShow() takes the debug section away, from 6 to 5. The second must not take away
// another one.
TEST_F(OptionsDialogTest, NavigationChoosesPagesAndDropsTheDebugSection) {
    EXPECT_EQ(m_oDialog->NavigationBar()->Sections().Count(), 6);
    m_oDialog->PrepareShow();
    EXPECT_EQ(m_oDialog->NavigationBar()->Sections().Count(), 5);
    m_oDialog->PrepareShow();
    EXPECT_EQ(m_oDialog->NavigationBar()->Sections().Count(), 5);
    EXPECT_EQ(m_oDialog->CurrentPage()->objectName(), QStringLiteral("tabUserInterface"));
    const std::pair<const char*, const char*> c_aPages[] = {
        {"MESSAGES", "tabMessages"}, {"FILTERS", "tabFilters"}, {"SYNCHRONIZATION", "tabSynchronization"}, {"INTEGRATION", "tabThirdPartyIntegration"}, {"UPDATES", "tabWebUpdate"}};
    for (const auto& [sKey, sPage] : c_aPages) {
        // Emitting the signal stands in for a click on the icon, so the test does not depend on
        // where the icon is or which section is open.
        emit m_oDialog->NavigationBar()->IconClick(QString::fromLatin1(sKey));
        EXPECT_EQ(m_oDialog->CurrentPage()->objectName().toStdString(), sPage);
    }
    emit m_oDialog->NavigationBar()->IconClick(QStringLiteral("DEBUG_SETTINGS"));
    emit m_oDialog->NavigationBar()->IconClick(QStringLiteral("users"));
    EXPECT_EQ(m_oDialog->CurrentPage()->objectName(), QStringLiteral("tabWebUpdate")) << "unknown keys change nothing";
    // A page chosen by its key opens the navigation section that holds it.
    const std::pair<const char*, int> c_aSections[] = {
        {"FILTERS", 2}, {"REPORTS", 1}, {"SYNCHRONIZATION", 3}, {"INTEGRATION", 4}, {"UPDATES", 5}};
    // DisplayedSection() counts from 1. Neighbouring keys belong to different sections, so each
    // step needs the bar to move and cannot pass on the section left open by the step before.
    for (const auto& [sKey, iSection] : c_aSections) {
        m_oDialog->ShowPage(QString::fromLatin1(sKey));
        EXPECT_EQ(m_oDialog->NavigationBar()->DisplayedSection(), iSection) << sKey;
    }
}

// A section opened by a click on its title kept showing the page of the section before it
// until one of its items was clicked. It shows its first page, unless the page on show is
// one of its own.
TEST_F(OptionsDialogTest, ASectionOpenedByItsTitleShowsItsOwnPage) {
    m_oDialog->PrepareShow();
    m_oDialog->show();
    // The title positions are worked out from the bar's size, so the window must be on screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_oDialog.get()));
    TQVNavigationBar& oBar = *m_oDialog->NavigationBar();
    oBar.SetScrollType(nbstNone);  // the section opens at once, without its slide
    // Finds the title with the layout function NavBarLayout() and clicks its middle. The layout is
    // worked out again for each click because it depends on the section that is open. Sections
    // count from 1 and TitleY from 0, so section 2 uses TitleY[1] plus half the height of the
    // title bar.
    const auto ClickTitle = [&](int p_iSection) {
        const TQVNavBarMetrics kMetrics{oBar.width(), oBar.height(), oBar.SectionBarHeight(), oBar.TopGap(),
                                        oBar.IconSpacing()};
        const TQVNavBarLayout kLayout = NavBarLayout(kMetrics, oBar.Sections().Count(), oBar.DisplayedSection());
        const QPoint oAt(oBar.width() / 2, kLayout.TitleY[p_iSection - 1] + oBar.SectionBarHeight() / 2);
        QTest::mouseClick(&oBar, Qt::LeftButton, {}, oAt);
        QApplication::processEvents();
    };
    ASSERT_EQ(m_oDialog->CurrentPage()->objectName(), QStringLiteral("tabUserInterface"));
    ClickTitle(2);
    EXPECT_EQ(oBar.DisplayedSection(), 2);
    EXPECT_EQ(m_oDialog->CurrentPage()->objectName(), QStringLiteral("tabFilters"));
    // The second page of the section, then its title again: the page stays.
    emit oBar.IconClick(QStringLiteral("TEXT_COMPARISON"));
    ClickTitle(2);
    EXPECT_EQ(m_oDialog->CurrentPage()->objectName(), QStringLiteral("tabTextComparison"));
    ClickTitle(3);
    EXPECT_EQ(m_oDialog->CurrentPage()->objectName(), QStringLiteral("tabSynchronization"));
    m_oDialog->hide();
}

TEST_F(OptionsDialogTest, DependentControlsFollowTheirSwitch) {
    m_oDialog->PrepareShow();
    // Sets a known state first, whatever was loaded, so that the next click switches the editor
    // off and the one after it on again.
    Control<QCheckBox>("chkUseExternalEditor")->setChecked(true);
    Control<QCheckBox>("chkUseExternalEditor")->click();
    EXPECT_FALSE(Control<QLineEdit>("edtExternalEditor")->isEnabled());
    Control<QCheckBox>("chkUseExternalEditor")->click();
    EXPECT_TRUE(Control<QLineEdit>("edtExternalEditor")->isEnabled());
    Control<QRadioButton>("radChangeScriptScriptToSubfolder")->click();
    EXPECT_TRUE(Control<QLineEdit>("edtSubFolder")->isEnabled());
    EXPECT_FALSE(Control<QLineEdit>("edtSpecificFolder")->isEnabled());
    Control<QRadioButton>("radUseWinTempFolder")->click();
    EXPECT_FALSE(Control<QLineEdit>("edtSpecificTempFolder")->isEnabled());
}

// The position is saved for one form, but the check is on the parent key: the whole FormPositions
// branch has to go, not just this form's entry. The function passed in must be called too, since
// it is what stops positions from being saved again in this session.
TEST_F(OptionsDialogTest, ResettingFormPositionsDeletesTheSavedPositions) {
    TKeyStore oRegistry;
    oRegistry.OpenKey(u"Software\\Quorvane\\Kestrova-2.3\\FormPositions\\OptionsForm", true);
    oRegistry.WriteInteger(u"Left", 10);
    oRegistry.CloseKey();
    bool bDisabled = false;
    ResetFormPositions([&] { bDisabled = true; });
    EXPECT_TRUE(bDisabled);
    EXPECT_FALSE(oRegistry.KeyExists(u"Software\\Quorvane\\Kestrova-2.3\\FormPositions"));
    EXPECT_NE(TakeMessages().find("Form positions will not be saved during this session."), std::string::npos);
}

// Needs no dialog. Two more styles are offered at 3 than at 2, and a style not available at 2 is
// shown under a caption that is: bmsXP becomes "Standard". The way back takes no depth, and an
// empty caption gives bmsOffice11.
TEST(OptionsValues, StylesByColourDepth) {
    EXPECT_EQ(LookAndFeelCaptions(2).size(), 3u);
    EXPECT_EQ(LookAndFeelCaptions(3).size(), 5u);
    EXPECT_EQ(WideToUtf8(LookAndFeelToCaption(bmsXP, 2)), "Standard");
    EXPECT_EQ(WideToUtf8(LookAndFeelToCaption(bmsOffice11, 4)), "Modern");
    EXPECT_EQ(CaptionToLookAndFeel(u"Standard"), bmsStandard);
    EXPECT_EQ(CaptionToLookAndFeel(u"XP"), bmsXP);
    EXPECT_EQ(CaptionToLookAndFeel(u""), bmsOffice11);
}

}  // namespace
}  // namespace qv::test
