// The package details: a column of captions beside the fields.
#include "QVUpdateInfoForm.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "QVCaptionPanel.h"
#include "QVDisplayCheckBox.h"
#include "QVKRV_FeedbackBarFrame.h"
#include "QVKRV_FormHelpers.h"
#include "QVKRV_WebUpdate.h"
#include "QVSaveFormPos.h"
#include "QVStd.h"

namespace qv {

namespace {

// The panel is created without a parent; a widget takes it over once the grid it is added to is
// installed there. The fixed width of 100 gives the caption column one width, so the fields beside
// it start at the same left edge.
TQVCaptionPanel* Caption(const QString& p_sText) {
    auto* p = new TQVCaptionPanel;
    p->SetCaption(p_sText);
    p->setFixedWidth(100);
    p->setMinimumHeight(22);
    return p;
}

}  // namespace

TfrmQVUpdateInfo::TfrmQVUpdateInfo(QWidget* p_pParent) : TQVDialog(p_pParent, "frmQVUpdateInfo", QStringLiteral("Package Information")) {
    // Takes the "?" button out of the title bar and leaves the other window flags as they were.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* pGrid = new QGridLayout;
    pGrid->setHorizontalSpacing(0);
    pGrid->setVerticalSpacing(6);
    edtPackageType = new QLineEdit;
    mmoName = new QLineEdit;
    lstFiles = new QListWidget;
    mmoDescription = new QPlainTextEdit;
    lstEnhancements = new QListWidget;
    lstFixes = new QListWidget;
    edtPackageType->setObjectName(QStringLiteral("edtPackageType"));
    mmoName->setObjectName(QStringLiteral("mmoName"));
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    mmoDescription->setObjectName(QStringLiteral("mmoDescription"));
    lstEnhancements->setObjectName(QStringLiteral("lstEnhancements"));
    lstFixes->setObjectName(QStringLiteral("lstFixes"));
    for (QLineEdit* p : {edtPackageType, mmoName}) p->setReadOnly(true);
    mmoDescription->setReadOnly(true);
    mmoDescription->setMaximumHeight(60);
    for (QListWidget* p : {lstFiles, lstEnhancements, lstFixes}) {
        p->setMinimumHeight(56);
        // Long fix descriptions wrap instead of hiding behind a scroll bar.
        p->setWordWrap(true);
        // Adjust lays the items out again when the list is resized, so wrapped texts follow the
        // new width. With the horizontal bar off, text that did not wrap could not be scrolled
        // into view.
        p->setResizeMode(QListView::Adjust);
        p->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // The order here is the order on screen: the loop below turns the index into the grid row, so
    // "Package Type" lands in row 0 and "Fixes" in row 5.
    const std::pair<const char*, QWidget*> kRows[] = {
        {"Package Type", edtPackageType},
        {"Name", mmoName},
        {"Files", lstFiles},
        {"Description", mmoDescription},
        {"Enhancements", lstEnhancements},
        {"Fixes", lstFixes},
    };
    int iRow = 0;
    for (const auto& [sCaption, pField] : kRows) {
        TQVCaptionPanel* pCaption = Caption(QString::fromLatin1(sCaption));
        // Top alignment keeps the caption level with the first line of a tall field such as a
        // list; without it the panel would stretch over the whole row.
        pGrid->addWidget(pCaption, iRow, 0, Qt::AlignTop);
        pGrid->addWidget(pField, iRow, 1);
        ++iRow;
    }
    dckUpgradeMSI = new TQVDisplayCheckBox;
    dckUpgradeMSI->setObjectName(QStringLiteral("dckUpgradeMSI"));
    dckUpgradeMSI->SetCaption(QStringLiteral("MSI Installer"));
    dckUpgradeMSI->SetCheckedState(csUnchecked);
    dckUpgradeMSI->setMinimumHeight(20);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Close);
    // A Close button has the reject role in QDialogButtonBox, so its click arrives as rejected.
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* pBottom = new QHBoxLayout;
    pBottom->addWidget(dckUpgradeMSI, 1);
    pBottom->addWidget(pButtons);
    fraFeedbackBar1 = SetContent(pGrid, pBottom, FixedFeedbackFormData(u"Update Info Form"));
    resize(460, 440);
    sfpSaveFormPos = KeepPosition(u"Software\\Quorvane\\Kestrova-2.3.2\\FormPositions\\PackageInfoForm");
}

// One form serves package after package, so the fields are overwritten and the lists emptied
// before filling. No pointer to the package is kept, so it has to live only for the duration of
// the call.
void TfrmQVUpdateInfo::UpdateFormDetails(const TQVUpdatePackage& p_oPackage, QWidget* p_pParentForm, bool p_bShow) {
    edtPackageType->setText(p_oPackage.m_bFullInstall ? QStringLiteral("Full Package") : QStringLiteral("Update"));
    mmoName->setText(QS(p_oPackage.m_sProductName));
    mmoDescription->setPlainText(QS(p_oPackage.m_sProductDescription));
    lstFiles->clear();
    for (const auto& oFile : p_oPackage.m_oFiles)
        lstFiles->addItem(QS(oFile->m_sName + u" (" + ByteSizeToStr(oFile->m_iFileSize) + u")"));
    lstEnhancements->clear();
    lstFixes->clear();
    for (const auto& oFix : p_oPackage.m_oFixes) {
        // Number 1234 with the description "Grid repaints" becomes "CR 1234 - Grid repaints".
        // Anything that is not typEnhancement goes to the fixes list.
        const QString s = QS(u"CR " + oFix->m_sCR + u" - " + oFix->m_sDescription);
        (oFix->m_kType == typEnhancement ? lstEnhancements : lstFixes)->addItem(s);
    }
    dckUpgradeMSI->SetCheckedState(p_oPackage.m_bUpgradeMSI ? csChecked : csUnchecked);
    // The fields are already filled here, so a caller can pass false to fill the form without
    // opening it.
    if (!p_bShow) return;
    // Shown modally over the form that asked (its popup parent).
    if (p_pParentForm != nullptr && parentWidget() != p_pParentForm) setParent(p_pParentForm, windowFlags());
    // Changing the parent hides a widget, and exec() shows it again. Handing over the current
    // flags keeps the dialog a window of its own instead of a child embedded in the new parent,
    // which from then on also owns and deletes it. The call returns when the dialog is closed.
    exec();
}

}  // namespace qv
