// Shared set-up of the main window's tests: a private key store and data folder, a fresh run
// state and settings, the Qt services, and every message box recorded and answered with its
// default button as soon as it shows.
#pragma once
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QVKRV_AppOptions.h"
#include "QVKRV_DBParserFactory.h"
#include "QVKRV_MainForm.h"
#include "QVKeyStore.h"
#include "QVKRV_QtServices.h"
#include "QVKRV_RunState.h"
#include "QVKRV_SelectFileFrame.h"
#include "QVTestSupport.h"

namespace qv::test {

// Types a reference into a selector's edit box as the user does, over what it held.
inline void TypeInto(TfraSelectFile* p_pSelector, const std::string& p_sText) {
    QLineEdit* pEdit = p_pSelector->EditBox()->lineEdit();
    pEdit->selectAll();
    QTest::keyClick(pEdit, Qt::Key_Delete);
    QTest::keyClicks(pEdit, QString::fromStdString(p_sText));
}

// Lets the window run until the condition holds; false when it did not within the limit, which
// is far beyond what a loaded machine takes: a wait is never what decides a result.
inline bool WaitUntil(const std::function<bool()>& p_fCondition, std::chrono::seconds p_iLimit = std::chrono::seconds(120)) {
    const auto tEnd = std::chrono::steady_clock::now() + p_iLimit;
    while (!p_fCondition()) {
        if (std::chrono::steady_clock::now() > tEnd) return false;
        QTest::qWait(10);
    }
    return true;
}

// Closes the modal windows that are open, innermost first (a dialog's exec() then returns).
inline void CloseOpenModals() {
    for (int i = 0; i < 8; ++i) {
        QWidget* pModal = QApplication::activeModalWidget();
        if (pModal == nullptr) return;
        if (auto* pDialog = qobject_cast<QDialog*>(pModal))
            pDialog->reject();
        else
            pModal->close();
        QApplication::processEvents();
    }
}

// Runs the step on the modal window once it is open (from inside its own loop); with
// p_bPassMessageBoxes, message boxes that open first are left to the box sink. The step is
// meant to close its window. A step that failed (an ASSERT returns from it at once) or that
// left its window open for long would hold the test in that window's loop until the
// runner's time-out: the window is then closed here, so the test ends with its failure.
inline void WhenModal(std::function<void(QWidget&)> p_pStep, bool p_bPassMessageBoxes = false) {
    auto* pTimer = new QTimer;
    pTimer->setInterval(10);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, p_pStep, p_bPassMessageBoxes] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (pModal == nullptr) return;
        if (p_bPassMessageBoxes && qobject_cast<QMessageBox*>(pModal) != nullptr) return;
        pTimer->stop();
        pTimer->deleteLater();
        const QPointer<QWidget> pStepWindow(pModal);
        p_pStep(*pModal);
        if (pStepWindow.isNull() || !pStepWindow->isVisible()) return;
        if (::testing::Test::HasFailure()) {
            CloseOpenModals();
            return;
        }
        // Left open without a failure: given time to close by itself (a click's work may
        // finish later), then closed and failed.
        auto* pWatch = new QTimer;
        pWatch->setSingleShot(true);
        QObject::connect(pWatch, &QTimer::timeout, [pWatch, pStepWindow] {
            pWatch->deleteLater();
            if (pStepWindow.isNull() || !pStepWindow->isVisible()) return;
            ADD_FAILURE() << "the modal step left " << pStepWindow->metaObject()->className() << " open";
            CloseOpenModals();
        });
        pWatch->start(30000);
    });
    pTimer->start();
}

struct TShownBox {
    QMessageBox::Icon m_kIcon;
    QString m_sTitle;
    QString m_sText;
    QString m_sInformativeText;
};

class GuiShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QV_REGISTRY_DIR", m_oDir.file("registry").c_str(), 1);
        ::setenv("XDG_DATA_HOME", m_oDir.file("data").c_str(), 1);
        ResetRunState();
        ResetAppContext();
        // A machine where the update preference was asked for already: otherwise its
        // question would be the first modal window of every test (the first-run test
        // removes the value).
        SetFirstRunDone(true);
        InstallQtServices();
        TQVQtMessageBoxSink::OnShown() = [this](QMessageBox& p_oBox) {
            m_aBoxes.push_back({p_oBox.icon(), p_oBox.windowTitle(), p_oBox.text(), p_oBox.informativeText()});
            if (m_kAnswer != QMessageBox::NoButton && p_oBox.button(m_kAnswer) != nullptr)
                p_oBox.button(m_kAnswer)->click();
            else if (p_oBox.defaultButton() != nullptr)
                p_oBox.defaultButton()->click();
            else
                p_oBox.accept();
        };
        HelpContextHandler() = [this](int p_iContext) { m_aHelpContexts.push_back(p_iContext); };
    }
    void TearDown() override {
        m_oMain.reset();
        TQVQtMessageBoxSink::OnShown() = {};
        HelpContextHandler() = {};
        RemoveQtServices();
        ::unsetenv("QV_REGISTRY_DIR");
    }

    static void SetFirstRunDone(bool p_bDone) {
        TKeyStore oRegistry;
        oRegistry.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
        oRegistry.OpenKey(c_wsAppOptionsKey, true);
        if (p_bDone)
            oRegistry.WriteBool(u"WebUpdateUseDialup", false);
        else
            oRegistry.DeleteValue(u"WebUpdateUseDialup");
        oRegistry.CloseKey();
    }

    static void Settle() {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    }

    // The main window for the arguments (the program path first), ends recorded, not run.
    TfrmMain& MakeMain(std::vector<WideString> p_aArguments = {u"qvksva"}) {
        m_oMain = std::make_unique<TfrmMain>(std::move(p_aArguments));
        m_oMain->m_pEndProgram = [this](int p_iCode) { m_aExitCodes.push_back(p_iCode); };
        return *m_oMain;
    }
    // Shows it and lets its first showing run.
    TfrmMain& ShowMain(std::vector<WideString> p_aArguments = {u"qvksva"}) {
        TfrmMain& oMain = MakeMain(std::move(p_aArguments));
        oMain.show();
        Settle();
        return oMain;
    }
    // The boxes whose text begins with the prefix.
    std::vector<TShownBox> BoxesStartingWith(const QString& p_sPrefix) const {
        std::vector<TShownBox> a;
        for (const TShownBox& o : m_aBoxes)
            if (o.m_sText.startsWith(p_sPrefix)) a.push_back(o);
        return a;
    }

    TempDir m_oDir;
    std::unique_ptr<TfrmMain> m_oMain;
    std::vector<TShownBox> m_aBoxes;
    std::vector<int> m_aExitCodes;
    std::vector<int> m_aHelpContexts;
    QMessageBox::StandardButton m_kAnswer = QMessageBox::NoButton;
};

// A window test on a copy of the example pair in the test's folder, so that change scripts
// written beside the target stay there.
class ExamplePairTest : public GuiShellTest {
protected:
    void SetUp() override {
        GuiShellTest::SetUp();
        InstallDBSQLParserFactory();
        m_sSource = m_oDir.file("source.sql");
        m_sTarget = m_oDir.file("target.sql");
        const std::string sExamples = std::string(QV_SOURCE_DIR) + "/examples/";
        WriteBytes(m_sSource, ReadBytes(sExamples + "source.sql"));
        WriteBytes(m_sTarget, ReadBytes(sExamples + "target.sql"));
    }
    std::string m_sSource, m_sTarget;
};

}  // namespace qv::test
