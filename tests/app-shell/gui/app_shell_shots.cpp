// Pictures of the main window: empty at start, and with the example comparison (its tree
// expanded), drawn on the offscreen platform with the packaged fonts.
#include <QApplication>
#include <QDir>
#include <QTreeView>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include <QAction>
#include <QTableWidget>
#include <QTimer>
#include <fstream>
#include <functional>

#include "QVKRV_AppOptions.h"
#include "QVKRV_DefaultsForFieldsForm.h"
#include "QVKRV_MessageLogForm.h"
#include "QVKRV_ScriptPreviewForm.h"
#include "QVKRV_MainForm.h"
#include "QVKRV_QtServices.h"
#include "QVKRV_ResultTreeModel.h"
#include "QVKRV_SelectFileFrame.h"
#include "QVKRV_DBParserFactory.h"
#include "QVKRV_RunState.h"
#include "QVKRV_WindowProgram.h"
#include "QVShotsSupport.h"

namespace {

void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

bool Save(QWidget& p_oWidget, const QString& p_sFolder, const QString& p_sName) {
    Settle();
    const QString sFile = QDir(p_sFolder).filePath(p_sName);
    if (!qv::shots::WritePicture(p_oWidget, sFile)) return false;
    std::cout << sFile.toStdString() << "\n";
    return true;
}

// Runs p_fOpen, which opens a modal window, and saves that window's picture as p_sName once
// it shows (after p_fFill, when given, filled it in; it answers whether the window is the one
// to draw, and another is closed undrawn), then closes it. False when the picture failed.
bool SaveModal(const QString& p_sFolder, const QString& p_sName, const std::function<void()>& p_fOpen,
               const std::function<bool(QWidget&)>& p_fFill = {}) {
    bool bOk = false;
    QTimer oWhenShown;
    oWhenShown.setInterval(20);
    QObject::connect(&oWhenShown, &QTimer::timeout, [&] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (pModal == nullptr) return;
        oWhenShown.stop();
        bOk = p_fFill && !p_fFill(*pModal) ? true : Save(*pModal, p_sFolder, p_sName);
        pModal->close();
    });
    oWhenShown.start();
    p_fOpen();
    return bOk;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qv::shots::HasFolderArgument(argc, argv)) return 2;
    qv::shots::UseOffscreenPlatform();
    const qv::shots::TPrivateRegistry oPrivate;
    const std::filesystem::path& oRegistry = oPrivate.Path();
    setenv("XDG_DATA_HOME", (oRegistry / "data").c_str(), 1);
    QApplication oApp(argc, argv);
    qv::shots::UsePictureFont();
    const QString sFolder = QString::fromLocal8Bit(argv[1]);
    bool bOk = true;
    {
        // Boxes of the first run are answered at once.
        qv::TQVQtMessageBoxSink::OnShown() = [](QMessageBox& p_oBox) { p_oBox.accept(); };
        qv::TQVWindowProgram oProgram({u"qvksva"});
        oProgram.StartUp(false);
        qv::TfrmMain& oMain = oProgram.MainForm();
        oMain.m_pEndProgram = [](int) {};
        oMain.resize(960, 680);
        oMain.show();
        Settle();
        bOk &= Save(oMain, sFolder, QStringLiteral("main_window_empty.png"));
        // The source's file dialog on the examples' folder: every file's name, size, type and date.
        oMain.SourceSelector()->SetText(qv::Utf8ToWide(std::string(QV_SOURCE_DIR) + "/examples/source.sql"));
        bOk &= SaveModal(sFolder, QStringLiteral("file_dialog_source.png"),
                         [&] { oMain.Action(qv::mwaBrowseSourceScript)->trigger(); });
    }
    {
        // The example comparison, its tree expanded and a differing table selected.
        const std::string sExamples = std::string(QV_SOURCE_DIR) + "/examples/";
        qv::TQVWindowProgram oProgram({u"qvksva", qv::Utf8ToWide(sExamples + "source.sql"),
                                       qv::Utf8ToWide(sExamples + "target.sql")});
        oProgram.StartUp(false);
        qv::TfrmMain& oMain = oProgram.MainForm();
        oMain.m_pEndProgram = [](int) {};
        oMain.resize(1100, 760);
        oMain.show();
        Settle();
        oMain.WaitForComparison();
        Settle();
        QTreeView& oTree = *oMain.ResultTree();
        oTree.expandAll();
        const qv::TQVResultTreeModel& oModel = *oMain.TreeModel();
        const QModelIndex oRoot = oModel.index(0, 0);
        for (int c = 0; c < oModel.rowCount(oRoot); ++c) {
            const QModelIndex oCategory = oModel.index(c, 0, oRoot);
            if (oModel.data(oCategory).toString() != QStringLiteral("TABLES")) continue;
            for (int i = 0; i < oModel.rowCount(oCategory); ++i) {
                const QModelIndex o = oModel.index(i, 0, oCategory);
                if (oModel.data(o, qv::TQVResultTreeModel::c_iStateIndexRole).toInt() == 2) {
                    oTree.setCurrentIndex(o);
                    break;
                }
            }
        }
        bOk &= Save(oMain, sFolder, QStringLiteral("main_window_example_comparison.png"));

        // The preview of that table's change script, with its conversion warning.
        oMain.Action(qv::mwaNodePreviewChangeFirst)->trigger();
        qv::TfrmScriptPreview& oPreview = *oMain.ScriptPreview();
        oPreview.resize(820, 560);
        bOk &= Save(oPreview, sFolder, QStringLiteral("script_preview.png"));
        oPreview.hide();

        // The message log of a comparison with messages on both sides: three parse messages
        // of the source and a repeated object of the target, in two groups.
        qv::TfrmMessageLog& oLog = *oMain.MessageLog();
        oLog.ClearErrors();
        oLog.BeginScript(u"Source", qv::Utf8ToWide(sExamples + "source.sql"));
        oLog.AddErrorWide(u"Parse Error: \"CREATE VIEW ( ... ) ... \"AS\" expected, \"GO\" encountered instead\" (line: 101)",
                          101);
        oLog.AddErrorWide(u"Parse Error: \"CREATE ... <name> \"(\" expected, \"ALTER\" encountered instead\" (line: 104)",
                          104);
        oLog.AddErrorWide(u"Parse Warning: \"SET\" statement ignored (line: 112)", 112);
        oLog.BeginScript(u"Target", qv::Utf8ToWide(sExamples + "target.sql"));
        oLog.AddErrorWide(
            u"Target script: Create Table \"dbo.Product\" (line: 40) repeats the one at line 12 and is "
            u"not compared",
            40);
        oLog.show();
        oLog.Grid()->setCurrentCell(1, 0);
        bOk &= Save(oLog, sFolder, QStringLiteral("message_log.png"));
        oLog.hide();
    }
    {
        // A table that gains two NOT NULL columns asks for their working defaults.
        const std::filesystem::path oPair = oRegistry / "pair";
        std::filesystem::create_directories(oPair);
        const std::string sSource = (oPair / "source.sql").string(), sTarget = (oPair / "target.sql").string();
        std::ofstream(sSource) << "CREATE TABLE [dbo].[Item](\r\n\t[ItemID] [int] NOT NULL,\r\n\t[Code] [varchar](10) "
                                  "NOT NULL,\r\n\t[Stock] [int] NOT NULL,\r\n\t[Added] [datetime] NOT NULL\r\n) ON "
                                  "[PRIMARY]\r\nGO\r\n";
        std::ofstream(sTarget) << "CREATE TABLE [dbo].[Item](\r\n\t[ItemID] [int] NOT NULL\r\n) ON [PRIMARY]\r\nGO\r\n";
        qv::TQVWindowProgram oProgram({u"qvksva", qv::Utf8ToWide(sSource), qv::Utf8ToWide(sTarget)});
        oProgram.StartUp(false);
        qv::TfrmMain& oMain = oProgram.MainForm();
        oMain.m_pEndProgram = [](int) {};
        oMain.show();
        Settle();
        oMain.WaitForComparison();
        Settle();
        const qv::TQVResultTreeModel& oModel = *oMain.TreeModel();
        const QModelIndex oTables = oModel.index(2, 0, oModel.index(0, 0));
        oMain.ResultTree()->setCurrentIndex(oModel.index(0, 0, oTables));
        bOk &= SaveModal(
            sFolder, QStringLiteral("working_defaults.png"), [&] { oMain.Action(qv::mwaNodePreviewChangeFirst)->trigger(); },
            [](QWidget& p_oModal) {
                auto* pForm = qobject_cast<qv::TfrmDefaultsForFields*>(&p_oModal);
                if (pForm == nullptr) return false;
                pForm->Grid()->item(0, 4)->setText(QStringLiteral("n/a"));
                pForm->Grid()->item(1, 4)->setText(QStringLiteral("0"));
                return true;
            });
    }
    qv::TQVQtMessageBoxSink::OnShown() = {};
    return bOk ? 0 : 1;
}
