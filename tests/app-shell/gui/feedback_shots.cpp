// Pictures of the feedback form and of the web-update windows (packages, package details,
// first-run preferences), drawn on the offscreen platform with the packaged fonts.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QTabWidget>
#include <iostream>

#include "QVKRV_ConfigureWebUpdateForm.h"
#include "QVKRV_FeedbackForm.h"
#include "QVUpdateInfoForm.h"
#include "QVUpdatePackagesForm.h"
#include "QVShotsSupport.h"

namespace {

bool Save(QWidget& p_oWidget, const QString& p_sFolder, const QString& p_sName) {
    p_oWidget.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const QString sFile = QDir(p_sFolder).filePath(p_sName);
    if (!qv::shots::WritePicture(p_oWidget, sFile)) return false;
    std::cout << sFile.toStdString() << "\n";
    p_oWidget.hide();
    return true;
}

std::unique_ptr<qv::TQVUpdatePackage> Package(const char16_t* p_wsDescription, bool p_bFull, bool p_bMSI) {
    auto o = std::make_unique<qv::TQVUpdatePackage>();
    o->m_sProductName = p_bMSI ? u"QVUpdate" : u"Kestrova";
    o->m_sProductDescription = p_wsDescription;
    o->m_bFullInstall = p_bFull;
    o->m_bUpgradeMSI = p_bMSI;
    for (const auto& [ws, i] : {std::pair{u"qvksva", 3481600}, std::pair{u"dravik", 412160}}) {
        auto f = std::make_unique<qv::TQVUpdateFile>();
        f->m_sName = ws;
        f->m_iFileSize = i;
        o->AddFile(std::move(f));
    }
    for (const auto& [wsCR, wsText, kType] :
         {std::tuple{u"2318", u"Comparing a view with a trailing comment no longer reports a difference", qv::typBug},
          std::tuple{u"2322", u"The change script keeps the order of dependent procedures", qv::typBug},
          std::tuple{u"2330", u"Reports show the comparison date", qv::typEnhancement}}) {
        auto f = std::make_unique<qv::TQVFixInfo>();
        f->m_sCR = wsCR;
        f->m_sDescription = wsText;
        f->m_kType = kType;
        o->m_oFixes.push_back(std::move(f));
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qv::shots::HasFolderArgument(argc, argv)) return 2;
    qv::shots::UseOffscreenPlatform();
    const qv::shots::TPrivateRegistry oRegistry;
    QApplication oApp(argc, argv);
    qv::shots::UsePictureFont();
    const QString sFolder = QString::fromLocal8Bit(argv[1]);
    bool bOk = true;
    {
        qv::TfrmFeedback oForm;
        oForm.SetupForm(u"Main Form", u"Source: \"/home/ann/schema/source.sql\"\r\nTarget: \"SQL01.Sales\"\r\nEntity Count: 42");
        oForm.show();
        oForm.rteMessageW->setPlainText(QStringLiteral(
            "Comparing two views that differ only in a trailing comment shows them as different.\n"
            "Expected: equal."));
        bOk &= Save(oForm, sFolder, QStringLiteral("feedback_form.png"));
        oForm.show();
        oForm.rteMessageW->setPlainText(QStringLiteral("The tree could show the number of differences."));
        oForm.chkSubmitAdditionalData->setChecked(true);
        bOk &= Save(oForm, sFolder, QStringLiteral("feedback_form_with_data.png"));
    }
    {
        auto oUpdates = std::make_unique<qv::TQVSoftwareUpdates>();
        oUpdates->m_oUpdateList.push_back(Package(u"Kestrova 2.3 - update 1", false, false));
        oUpdates->m_oUpdateList.push_back(Package(u"Quorvane Update 1.3", false, true));
        oUpdates->m_oUpdateList.push_back(Package(u"Kestrova 2.4 (full installation)", true, false));
        qv::TfrmQVUpdatePackages oPackages;
        oPackages.ShowPackages(std::move(oUpdates));
        bOk &= Save(oPackages, sFolder, QStringLiteral("webupdate_packages.png"));
        oPackages.pgcMain->setCurrentIndex(1);
        bOk &= Save(oPackages, sFolder, QStringLiteral("webupdate_full_packages.png"));
        qv::TfrmQVUpdateInfo oInfo;
        oInfo.UpdateFormDetails(*Package(u"Kestrova 2.3 - update 1", false, false), nullptr, false);
        bOk &= Save(oInfo, sFolder, QStringLiteral("webupdate_package_info.png"));
    }
    {
        qv::TfrmConfigureWebUpdate oPreferences;
        bOk &= Save(oPreferences, sFolder, QStringLiteral("webupdate_preferences.png"));
    }
    return bOk ? 0 : 1;
}
