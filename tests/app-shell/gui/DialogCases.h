// The main program's dialogs, each made over an owner as the window makes it: the table
// that the fit test and the picture test walk.
#pragma once
#include <functional>
#include <memory>

#include "QVDialog.h"
#include "QVDLG_SelectDBDialog.h"
#include "QVKRV_ConfigureWebUpdateForm.h"
#include "QVKRV_DefaultsForFieldsForm.h"
#include "QVKRV_FeedbackForm.h"
#include "QVKRV_InfoDialogs.h"
#include "QVKRV_MessageLogForm.h"
#include "QVKRV_OperationsViewForm.h"
#include "QVKRV_OptionsForm.h"
#include "QVKRV_ProjectOptionsForm.h"
#include "QVKRV_ReportingForm.h"
#include "QVKRV_ScriptPreviewForm.h"
#include "QVKRV_WorkingDefaultsGrid.h"
#include "QVSQL_LoginDialog.h"
#include "QVUpdateInfoForm.h"
#include "QVUpdatePackagesForm.h"

namespace qv::test {

// One row of the table: a name to tell the dialog by, and a factory that makes it over the given
// owner. Each factory takes the working defaults, used or not, so that a single loop can call all
// rows alike. The caller owns what it returns.
struct TDialogCase {
    const char* m_sName;
    std::function<std::unique_ptr<TQVDialog>(QWidget* p_pOwner, TQVWorkingDefaults& p_oDefaults)> m_fMake;
};

// Factory for a dialog whose constructor needs the owner alone. The unnamed second parameter is
// ignored and only makes the signature fit m_fMake.
template <class T>
std::unique_ptr<TQVDialog> MakeDialog(QWidget* p_pOwner, TQVWorkingDefaults&) {
    return std::make_unique<T>(p_pOwner);
}

// A dialog joins both tests through a row here: MakeDialog when the owner is enough, a lambda when
// its constructor takes more.
inline const TDialogCase c_aDialogs[] = {
    {"Server Login", MakeDialog<TfrmLogin>},
    {"Select Database", MakeDialog<TdlgSelectDatabase>},
    {"WebUpdate Preferences", MakeDialog<TfrmConfigureWebUpdate>},
    {"Working Defaults",
     [](QWidget* p_pOwner, TQVWorkingDefaults& p_oDefaults) -> std::unique_ptr<TQVDialog> {
         // The defaults come before the owner in this constructor, so MakeDialog cannot build it.
         return std::make_unique<TfrmDefaultsForFields>(p_oDefaults, p_pOwner);
     }},
    {"Feedback", MakeDialog<TfrmFeedback>},
    {"About", MakeDialog<TfrmAbout>},
    {"Upgrade Warnings", MakeDialog<TfrmUpgradeWarnings>},
    {"Objects Excluded", MakeDialog<TfrmObjectsExcluded>},
    {"Message Log", MakeDialog<TfrmMessageLog>},
    {"Script Operations Browser", MakeDialog<TfrmOperationsView>},
    {"Options", MakeDialog<TfrmOptions>},
    {"Project Options", MakeDialog<TfrmProjectOptions>},
    {"Reports", MakeDialog<TfrmReporting>},
    {"Script Preview", MakeDialog<TfrmScriptPreview>},
    {"Package Information", MakeDialog<TfrmQVUpdateInfo>},
    {"WebUpdate", MakeDialog<TfrmQVUpdatePackages>},
};

}  // namespace qv::test
