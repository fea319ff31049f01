// Writes a PNG of every page of the options dialog and of the other shell dialogs: project
// options, the script operations browser, the about box, the upgrade warnings and the
// excluded objects list; and a control's What's-this help.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QWhatsThis>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "QVKRV_AppOptions.h"
#include "QVKRV_FormHelpers.h"
#include "QVKRV_WhatsThis.h"
#include "QVNavigationBar.h"
#include "QVKRV_DBParser.h"
#include "QVKRV_InfoDialogs.h"
#include "QVKRV_QtServices.h"
#include "QVDMO_ClientLibraryDrivers.h"
#include "QVDMO_Classes.h"
#include "QVDMO_Dravik.h"
#include "QVKRV_OperationsViewForm.h"
#include "QVKRV_OptionsForm.h"
#include "QVKRV_ProjectOptionsForm.h"
#include "QVShotsSupport.h"

using namespace qv;

namespace {

void Save(QWidget& p_oWidget, const QString& p_sFolder, const QString& p_sName) {
    p_oWidget.show();
    QApplication::processEvents();
    p_oWidget.grab().save(QDir(p_sFolder).filePath(p_sName + QStringLiteral(".png")));
    p_oWidget.hide();
}

}  // namespace

int main(int argc, char** argv) {
    shots::UseOffscreenPlatform();
    if (!shots::HasFolderArgument(argc, argv)) return 2;
    const shots::TPrivateRegistry oRegistry;
    const std::string sTemp = oRegistry.Path().string();
    setenv("XDG_DATA_HOME", sTemp.c_str(), 1);
    QApplication app(argc, argv);
    shots::UsePictureFont();
    const QString sFolder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(sFolder);

    TfrmOptions oOptions;
    oOptions.show();
    QApplication::processEvents();
    for (const QString& sKey : oOptions.PageKeys()) {
        if (sKey == QStringLiteral("DEBUG_SETTINGS")) continue;
        oOptions.ShowPage(sKey);
        // The navigation bar slides its section in first.
        while (oOptions.NavigationBar()->Animating()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        QApplication::processEvents();
        oOptions.grab().save(QDir(sFolder).filePath(QStringLiteral("options_%1.png").arg(sKey.toLower())));
    }
    // A control's What's-this help, as a right click and "What's This?" show it.
    oOptions.ShowPage(QStringLiteral("FILTERS"));
    while (oOptions.NavigationBar()->Animating()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    if (QWidget* pControl = oOptions.findChild<QWidget*>(QStringLiteral("chkMiscParseCheckConstraints"))) {
        ShowHelpText(HelpContext(pControl), pControl->mapToGlobal(QPoint(40, pControl->height())));
        QApplication::processEvents();
        for (QWidget* p : QApplication::topLevelWidgets())
            if (p->isVisible() && QString::fromLatin1(p->metaObject()->className()) == QStringLiteral("QWhatsThat"))
                p->grab().save(QDir(sFolder).filePath(QStringLiteral("whats_this_help.png")));
        QWhatsThis::hideText();
    }
    oOptions.hide();

    TfrmOperationsView oBrowser;
    // A small script of its own, so the picture does not depend on the sample scripts.
    const std::string sScript = sTemp + "/browser.sql";
    {
        std::FILE* f = std::fopen(sScript.c_str(), "wb");
        std::fputs(
            "CREATE TABLE dbo.authors (au_id varchar(11) NOT NULL, au_lname varchar(40) NOT NULL)\nGO\n"
            "CREATE TABLE dbo.titles (title_id varchar(6) NOT NULL, title varchar(80) NOT NULL)\nGO\n"
            "CREATE VIEW dbo.titleview AS\nSELECT title, au_lname\nFROM dbo.authors, dbo.titles\nGO\n"
            "DROP PROCEDURE dbo.byroyalty\nGO\n"
            "CREATE PROCEDURE dbo.byroyalty @percentage int AS\nSELECT au_id FROM dbo.authors\nGO\n",
            f);
        std::fclose(f);
    }
    TDBStructure oStructure;
    TDBSQLParser oParser;
    bool bUnicode = false;
    oParser.BeginParse(Utf8ToWide(sScript), TSetIntProc(), TSetIntProc(), bUnicode);
    oParser.SetDBStructure(&oStructure);
    oParser.ParseWholeScript(TSetIntProc(), TSetIntProc(), false);
    oParser.EndParse();
    oBrowser.SetDBStructure(oStructure);
    oBrowser.SortByColumn(4);
    if (oStructure.GetOperationCount() > 2) oBrowser.FindOperation(oStructure.GetOperation(2));
    oBrowser.show();
    QApplication::processEvents();
    oBrowser.grab().save(QDir(sFolder).filePath(QStringLiteral("operations_browser.png")));
    oBrowser.hide();

    // The project's kinds and masks filter what the parser keeps, so the project options
    // shown here are set only once the browser's script is read.
    CurrentProject().Options().SetScriptGenAllObjects(false);
    CurrentProject().Options().SetScriptGenObjects({sgoTables, sgoViews, sgoProcs});
    CurrentProject().Options().IncludeObjects().Add(u"dbo.*");
    CurrentProject().Options().ExcludeObjects().Add(u"sys*");
    TfrmProjectOptions oProject;
    Save(oProject, sFolder, QStringLiteral("project_options"));

    TfrmAbout oAbout;
    Save(oAbout, sFolder, QStringLiteral("about"));
    // Its system information, with the libraries the console program beside this program
    // reports, as the main window asks for them.
    InstallQtServices();
    TQVQtMessageBoxSink::OnShown() = [&](QMessageBox& p_oBox) {
        QApplication::processEvents();
        p_oBox.grab().save(QDir(sFolder).filePath(QStringLiteral("system_information.png")));
        p_oBox.accept();
    };
    // The console program of this build tree (the program's own folder holds it when installed).
    std::error_code ec;
    const std::filesystem::path oDravik =
        std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "apps" / "qvksva" / "dravik";
    if (std::filesystem::exists(oDravik, ec)) SetDravikProgramPath(Utf8ToWide(oDravik.string()));
    oAbout.SetClientDetection([] { return SQLUtilSQLClientVersionsInstalled(); });
    oAbout.SetLibraryDescription([] {
        return TQVSQLDMOUtilBase::IsDravikRegistered() ? TQVSQLDMOUtilBase::GetSmoLibVersionInfo() : WideString();
    });
    oAbout.show();
    oAbout.ShowSystemInfo();
    oAbout.hide();
    TQVQtMessageBoxSink::OnShown() = {};
    RemoveQtServices();
    TfrmUpgradeWarnings oWarnings;
    oWarnings.SetUpMessages({u"The options of Kestrova 2.2 were copied.", u"The report templates folder was reset to its default."});
    Save(oWarnings, sFolder, QStringLiteral("upgrade_warnings"));
    TfrmObjectsExcluded oExcluded;
    oExcluded.SetObjects({u"dbo.authors", u"dbo.titleauthor", u"dbo.roysched"});
    Save(oExcluded, sFolder, QStringLiteral("objects_excluded"));
    return 0;
}
