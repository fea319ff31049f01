// A selector's Select database command over the real chain to the TDS responder: the chosen
// server and database become the side's database reference, keeping its login.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>

#include "QVDLG_SelectDBDialog.h"
#include "QVKRV_SelectFileFrame.h"
#include "QVSQL_LoginHandler.h"
#include "QVSecretStore.h"

#undef QV_TEST_SOURCE_DIR
// Set ahead of the support header so that uses of the macro in it get the sql-access folder. The
// #undef avoids a conflicting redefinition when the build already defines one.
#define QV_TEST_SOURCE_DIR QV_SOURCE_DIR "/tests/sql-access"
#include "../../sql-access/SQLAccessTestSupport.h"

using namespace qv;
using namespace qv::test;

namespace {

// Runs a selector frame's browse command against the responder set up by the base class. Browse
// drives the dialog from a timer, and the tests then read the reference text the frame ends up
// with.
class BrowseDatabase : public SQLAccessChain {
protected:
    void SetUp() override {
        SQLAccessChain::SetUp();
        // The memory store is in place before the login is cached, so the test's login goes with
        // it.
        SetSecretStore(std::make_unique<TMemorySecrets>());
        // "Sales Server" of the configuration is the responder.
        WriteCachedLogin(u"Sales Server", u"sa", u"secret");
        m_pFrame = std::make_unique<TfraSelectFile>(u"Source:", u"SourceRefMRUList");
        m_pFrame->Setup(false, false, true, nullptr);
    }
    void TearDown() override {
        // Taken down in reverse order: the frame goes while the secret store and the chain still
        // exist.
        m_pFrame.reset();
        SetSecretStore(nullptr);
        SQLAccessChain::TearDown();
    }
    // Browses from the given text; while the dialog shows, p_pInDialog runs, then OK.
    void Browse(const WideString& p_wsText, const std::function<void(TdlgSelectDatabase&)>& p_pInDialog) {
        m_pFrame->SetText(p_wsText);
        TdlgSelectDatabase& oDialog = SelectDatabaseDialog(m_pFrame.get());
        // The command below returns only after the dialog closes, so the dialog has to be worked
        // from a timer started beforehand.
        auto* pTimer = new QTimer(&oDialog);
        pTimer->setInterval(10);
        QObject::connect(pTimer, &QTimer::timeout, [&oDialog, pTimer, p_pInDialog] {
            if (!oDialog.isVisible()) return;
            // Stopped before the callback, so that events handled while the tree expands cannot
            // run it a second time.
            pTimer->stop();
            pTimer->deleteLater();
            p_pInDialog(oDialog);
            // A failed ASSERT in the callback leaves only the callback, so OK is still clicked and
            // the dialog does not hang the test.
            oDialog.btnOK->click();
        });
        pTimer->start();
        m_pFrame->actBrowseDatabasesExecute();
    }
    std::unique_ptr<TfraSelectFile> m_pFrame;
};

TEST_F(BrowseDatabase, ChosenDatabaseBecomesTheReference) {
    // Starts as true so that the check below fails if the callback never ran.
    bool bScriptOffered = true;
    Browse(u"/tmp/plain.sql", [&](TdlgSelectDatabase& p_oDialog) {
        bScriptOffered = p_oDialog.chkGenerateDLLScript->isChecked() || !p_oDialog.edtScriptName->text().isEmpty();
        QTreeWidgetItem* pRoot = p_oDialog.tvwMain->topLevelItem(0);
        QTreeWidgetItem* pServer = pRoot->child(0);
        ASSERT_EQ(pServer->text(0), "Sales Server");
        pServer->setExpanded(true);
        ASSERT_EQ(pServer->childCount(), 1);
        p_oDialog.tvwMain->setCurrentItem(pServer->child(0));
    });
    EXPECT_FALSE(bScriptOffered) << "a plain file name is not offered as the script to generate";
    // The plain file name is replaced altogether: server, database, and an empty script part after
    // the last bar.
    EXPECT_EQ(m_pFrame->Text(), u"|| Sales Server | Sales | ");
    EXPECT_TRUE(m_pFrame->SelectButtonIsDatabase());
}

TEST_F(BrowseDatabase, ReferenceKeepsItsScriptAndLogin) {
    // Stays empty when the script box is unchecked, which fails the comparison below.
    QString sScript;
    Browse(u"||Sales Server|Sales|/tmp/sales.sql|sa|secret", [&](TdlgSelectDatabase& p_oDialog) {
        sScript = p_oDialog.chkGenerateDLLScript->isChecked() ? p_oDialog.edtScriptName->text() : QString();
    });
    EXPECT_EQ(sScript, "/tmp/sales.sql");
    // The callback selects nothing in the tree, so server, database, script and login must survive
    // from the text given; only the spacing around the bars changes.
    EXPECT_EQ(m_pFrame->Text(), u"|| Sales Server | Sales | /tmp/sales.sql | sa | secret");
}

}  // namespace
