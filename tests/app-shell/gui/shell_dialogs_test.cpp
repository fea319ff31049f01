// The project options dialog, the script operations browser, the about box, the upgrade
// warnings, the excluded objects list and the What's-this help.
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include "QVKRV_ProjectOptionsForm.h"
#include "ShellDialogTestSupport.h"

namespace qv::test {
namespace {

class ProjectOptionsTest : public ShellDialogTest {
protected:
    void SetUp() override {
        ShellDialogTest::SetUp();
        m_oDialog = std::make_unique<TfrmProjectOptions>();
        m_oDialog->SetPrompt([this](const QString& p_sTitle, const QString& p_sPrompt) {
            m_oPrompts.push_back((p_sTitle + QStringLiteral(" / ") + p_sPrompt).toStdString());
            WideString ws = m_oAnswers.empty() ? WideString() : m_oAnswers.front();
            if (!m_oAnswers.empty()) m_oAnswers.erase(m_oAnswers.begin());
            return ws;
        });
    }
    QCheckBox* Check(const char* p_sName) {
        auto* p = m_oDialog->findChild<QCheckBox*>(QString::fromLatin1(p_sName));
        EXPECT_NE(p, nullptr) << p_sName;
        return p;
    }
    void Click(const char* p_sName) {
        auto* p = m_oDialog->findChild<QPushButton*>(QString::fromLatin1(p_sName));
        ASSERT_NE(p, nullptr) << p_sName;
        p->click();
    }
    QStringList Items(const char* p_sList) {
        QStringList o;
        auto* p = m_oDialog->findChild<QListWidget*>(QString::fromLatin1(p_sList));
        for (int i = 0; i < p->count(); ++i) o << p->item(i)->text();
        return o;
    }

    std::unique_ptr<TfrmProjectOptions> m_oDialog;
    std::vector<WideString> m_oAnswers;
    std::vector<std::string> m_oPrompts;
};

TEST_F(ProjectOptionsTest, AllRemembersTheKindsUnderneath) {
    TProjectOptions& o = CurrentProject().Options();
    o.SetScriptGenAllObjects(true);
    o.SetScriptGenObjects({sgoTables});
    m_oDialog->PrepareShow();
    EXPECT_TRUE(Check("chkScriptProcs")->isChecked());
    EXPECT_FALSE(Check("chkScriptProcs")->isEnabled());

    ASSERT_TRUE(m_oDialog->ConfirmChanges());
    EXPECT_TRUE(o.ScriptGenAllObjects());
    EXPECT_EQ(o.ScriptGenObjects(), TScriptGenObjectSet({sgoTables}));

    m_oDialog->PrepareShow();
    Check("chkScriptAll")->click();
    EXPECT_TRUE(Check("chkScriptTables")->isChecked());
    EXPECT_TRUE(Check("chkScriptTables")->isEnabled());
    EXPECT_FALSE(Check("chkScriptProcs")->isChecked());
    EXPECT_FALSE(Check("chkScriptViews")->isChecked());

    // Checking "All" again remembers what the boxes show now.
    Check("chkScriptViews")->click();
    Check("chkScriptAll")->click();
    ASSERT_TRUE(m_oDialog->ConfirmChanges());
    EXPECT_EQ(o.ScriptGenObjects(), TScriptGenObjectSet({sgoTables, sgoViews}));
}

TEST_F(ProjectOptionsTest, AtLeastOneKindMustBeChosen) {
    TProjectOptions& o = CurrentProject().Options();
    o.SetScriptGenAllObjects(false);
    o.SetScriptGenObjects({sgoExtendedProps});
    m_oDialog->PrepareShow();
    EXPECT_FALSE(m_oDialog->ConfirmChanges());
    EXPECT_NE(TakeMessages().find("At least one option needs to be selected."), std::string::npos);
    Check("chkScriptRules")->click();
    EXPECT_TRUE(m_oDialog->ConfirmChanges());
    EXPECT_EQ(o.ScriptGenObjects(), TScriptGenObjectSet({sgoRules, sgoExtendedProps}));
}

TEST_F(ProjectOptionsTest, MasksKeepTheirOrderAndDuplicates) {
    CurrentProject().Options().IncludeObjects().Add(u"au*");
    m_oDialog->PrepareShow();
    EXPECT_EQ(Items("lstObjectsToInclude"), QStringList({QStringLiteral("au*")}));
    m_oAnswers = {u"t?tle", u"t?tle", u"", u"sys*"};
    Click("btnAddObjectsToInclude");
    Click("btnAddObjectsToInclude");
    Click("btnAddObjectsToInclude");  // cancelled: nothing added
    Click("btnAddObjectsToExclude");
    EXPECT_EQ(m_oPrompts.front(), "Include Object / Enter object name or mask");
    ASSERT_TRUE(m_oDialog->ConfirmChanges());
    const TProjectOptions& o = CurrentProject().Options();
    ASSERT_EQ(o.IncludeObjects().Count(), 3);
    EXPECT_EQ(WideToUtf8(o.IncludeObjects().WideStrings(0)), "au*");
    EXPECT_EQ(WideToUtf8(o.IncludeObjects().WideStrings(2)), "t?tle");
    ASSERT_EQ(o.ExcludeObjects().Count(), 1);
    EXPECT_EQ(WideToUtf8(o.ExcludeObjects().WideStrings(0)), "sys*");

    m_oDialog->PrepareShow();
    auto* pList = m_oDialog->findChild<QListWidget*>(QStringLiteral("lstObjectsToInclude"));
    pList->item(1)->setSelected(true);
    Click("btnRemoveObjectsToInclude");
    EXPECT_EQ(Items("lstObjectsToInclude"), QStringList({QStringLiteral("au*"), QStringLiteral("t?tle")}));
    Click("btnClearObjectsToExclude");
    EXPECT_TRUE(Items("lstObjectsToExclude").isEmpty());
}

TEST_F(ProjectOptionsTest, SetAsDefaultWritesTheDefaults) {
    CurrentProject().Options().SetScriptGenAllObjects(false);
    CurrentProject().Options().SetScriptGenObjects({sgoProcs, sgoViews});
    m_oDialog->PrepareShow();
    Check("chkDoNotPreserveData")->setChecked(true);
    Check("chkSetAsDefaults")->setChecked(true);
    m_oAnswers = {u"dbo.*"};
    Click("btnAddObjectsToExclude");
    ASSERT_TRUE(m_oDialog->ConfirmChanges());

    TKeyStore& reg = Registry();
    EXPECT_FALSE(reg.ReadBool(u"DefaultProjectOptionsGenAllObjects"));
    EXPECT_TRUE(reg.ReadBool(u"DefaultProjectOptionsDoNotPreserveDataOnTransform"));
    EXPECT_EQ(reg.ReadInteger(u"DefaultProjectOptionsExcludeCount"), 1);
    EXPECT_TRUE(reg.ReadBool(u"DefaultProjectOptionsScriptGenObjects.Procs"));
    EXPECT_FALSE(reg.ReadBool(u"DefaultProjectOptionsScriptGenObjects.Tables"));
    TAppOptions oReloaded;
    oReloaded.LoadFromRegistry(false);
    const TProjectOptions& d = oReloaded.DefaultProjectOptions();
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
    EXPECT_FALSE(oReloaded.DefaultProjectOptions().ScriptGenObjects().Contains(sgoTables));
}

}  // namespace
}  // namespace qv::test
