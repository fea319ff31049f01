// The confirmation dialog.
#include "QVU_UpdateDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

// Builds a modal question with two buttons, whose clicks become the dialog's accepted or rejected
// result for the caller of exec(). The text and the button row are handed to the base class, which
// is then asked to fix the size to that content, so both must be complete by then.
TdlgUpdate::TdlgUpdate(QWidget* p_pParent)
    : TQVDialog(p_pParent, "dlgUpdate", QStringLiteral("WebUpdates Downloaded")) {
    // CustomizeWindowHint turns off the default title bar buttons, leaving the title alone.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setModal(true);
    auto* pLayout = new QVBoxLayout;
    lblInstructions = new QLabel(QStringLiteral(
        "All files have been successfully downloaded.  You may proceed with the installation.  It is recommended "
        "that you close all applications.  However, it is sufficient if you exit only the Quorvane applications "
        "that are affected by the web updates."));
    lblInstructions->setWordWrap(true);
    // The height of a wrapped text depends on its width, so the width is settled here.
    lblInstructions->setFixedWidth(340);
    pLayout->addWidget(lblInstructions);
    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    btnApplyUpdates = new QPushButton(QStringLiteral("&Apply Updates"));
    btnApplyUpdates->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"));
    pButtons->addWidget(btnApplyUpdates);
    pButtons->addWidget(btnCancel);
    connect(btnApplyUpdates, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The updater has no feedback form: no bar.
    SetContent(pLayout, pButtons, nullptr);
    SetFixedToContent();
}

void TdlgUpdate::showEvent(QShowEvent* p_pEvent) {
    TQVDialog::showEvent(p_pEvent);
    // Brought to the front after the base class has shown it, because the main window also stays
    // on top.
    raise();
    activateWindow();
}

}  // namespace qv
