// The web-update preference dialog of the first run.
#include "QVKRV_ConfigureWebUpdateForm.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "QVKRV_FeedbackBarFrame.h"
#include "QVKRV_FormHelpers.h"

namespace qv {

TfrmConfigureWebUpdate::TfrmConfigureWebUpdate(QWidget* p_pParent) : TQVDialog(p_pParent, "frmConfigureWebUpdate", QStringLiteral("WebUpdate Preferences")) {
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* pLayout = new QVBoxLayout;
    auto* pIntro = new QLabel(QStringLiteral(
        "Quorvane WebUpdate has detected that this application is being run for the first time.  Some additional "
        "information is required before you can proceed."));
    pIntro->setWordWrap(true);
    pLayout->addWidget(pIntro);
    auto* pQuestion = new QLabel(QStringLiteral("What is your preference for checking for software updates?"));
    pQuestion->setWordWrap(true);
    pLayout->addSpacing(6);
    pLayout->addWidget(pQuestion);
    radDialup = NamedRadio("radDialup", QStringLiteral("&Manual - prompt before checking for updates"));
    radLAN = NamedRadio("radLAN", QStringLiteral("&Automatic - no prompt is displayed"));
    radDisable = NamedRadio("radDisable", QStringLiteral("&Disable WebUpdate"));
    radDialup->setChecked(true);
    for (QRadioButton* p : {radDialup, radLAN, radDisable}) {
        p->setContentsMargins(16, 0, 0, 0);
        pLayout->addWidget(p);
    }
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* pButtonRow = new QHBoxLayout;
    pButtonRow->addWidget(pButtons);
    pIntro->setMinimumWidth(400);
    fraFeedbackBar1 = SetContent(pLayout, pButtonRow, FixedFeedbackFormData(u"WebUpdate Preferences Form"));
    SetFixedToContent();
}

bool TfrmConfigureWebUpdate::IsDialupSelected() const { return radDialup->isChecked(); }
bool TfrmConfigureWebUpdate::IsDisableSelected() const { return radDisable->isChecked(); }

}  // namespace qv
