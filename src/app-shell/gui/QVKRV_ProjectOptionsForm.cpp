/*
 * Shows a project's options as check boxes and mask lists, and writes them back when OK is
 * accepted. A showing loads the current project's options into the controls, which then hold the
 * edits until ConfirmChanges validates them, stores them in the project and, if asked, copies them
 * to the default options. The kind table, the kind boxes and the remembered ticks share one index
 * from 0 to 8, so the three must stay in step. m_bInternalEvent is set while code changes the
 * boxes, so that a toggled signal from "All" is not taken for the user's click.
 */
#include "QVKRV_ProjectOptionsForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "QVKRV_AppOptions.h"
#include "QVKRV_FeedbackBarFrame.h"
#include "QVKRV_FormHelpers.h"
#include "VistaHelper.h"

namespace qv {

namespace {

// The kind boxes in the order the options take them.
struct TKindBox {
    const char* m_sName;
    const char* m_sCaption;
    TScriptGenObject m_kKind;
};
// The row number is also the index into m_apKinds and m_abTags, so the table needs exactly
// c_iKinds rows, which is 9. Extended properties must stay last, because ValidateForm leaves the
// last row out of its check.
constexpr TKindBox c_aKindBoxes[] = {
    {"chkScriptProcs", "Stored Procedures", sgoProcs},
    {"chkScriptFunctions", "Functions", sgoFunctions},
    {"chkScriptTables", "Tables", sgoTables},
    {"chkScriptViews", "Views", sgoViews},
    {"chkScriptTriggers", "Triggers", sgoTriggers},
    {"chkScriptDefaults", "Defaults", sgoDefaults},
    {"chkScriptRules", "Rules", sgoRules},
    {"chkScriptUDTs", "UDTs", sgoUDTs},
    {"chkScriptExtProps", "Extended Properties", sgoExtendedProps},
};

QPushButton* Button(const QString& p_sCaption, int p_iHelpContext) {
    auto* pButton = new QPushButton(p_sCaption);
    SetHelpContext(pButton, p_iHelpContext);
    return pButton;
}

// A mask list shows one name or mask a row, and stores them back in that order.
void ShowMasks(QListWidget* p_pList, const TQVStringList& p_oMasks) {
    // The same form can be loaded more than once, so the rows of the previous load go first.
    p_pList->clear();
    for (int i = 0; i < p_oMasks.Count(); ++i) p_pList->addItem(QS(p_oMasks.WideStrings(i)));
}
void StoreMasks(const QListWidget* p_pList, TQVStringList& p_oMasks) {
    p_oMasks.Clear();
    for (int i = 0; i < p_pList->count(); ++i) p_oMasks.Add(WS(p_pList->item(i)->text()));
}

}  // namespace

TfrmProjectOptions::TfrmProjectOptions(QWidget* p_pParent) : TQVDialog(p_pParent, "frmProjectOptions", QStringLiteral("Project Options")) {
    // The default way to ask for a mask; SetPrompt replaces it, for example to answer without a
    // window.
    m_fPrompt = [this](const QString& p_sTitle, const QString& p_sPrompt) {
        return WS(QInputDialog::getText(this, p_sTitle, p_sPrompt));
    };

    auto* pTransform = new QGroupBox(QStringLiteral("Transform Options:"));
    pTransform->setObjectName(QStringLiteral("grpTransformOptions"));
    SetHelpContext(pTransform, 1114);
    auto* pTransformLayout = new QVBoxLayout(pTransform);
    m_pDoNotPreserveData = NamedCheck("chkDoNotPreserveData", QStringLiteral("Don't Preserve Data"), 1114);
    pTransformLayout->addWidget(m_pDoNotPreserveData);

    m_pSetAsDefaults = NamedCheck("chkSetAsDefaults", QStringLiteral("Set as Default"), 1110);
    auto* pOK = Button(QStringLiteral("&OK"), 1072);
    pOK->setObjectName(QStringLiteral("btnOK"));
    pOK->setDefault(true);
    auto* pCancel = Button(QStringLiteral("&Cancel"), 1073);
    pCancel->setObjectName(QStringLiteral("btnCancel"));
    // The result can be ignored here: ConfirmChanges closes the form itself, and leaves it open
    // when the values are refused.
    connect(pOK, &QPushButton::clicked, this, [this] { ConfirmChanges(); });
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* pLeft = new QVBoxLayout;
    pLeft->addWidget(KindsGroup());
    pLeft->addWidget(pTransform);
    pLeft->addStretch();
    auto* pRight = new QVBoxLayout;
    pRight->addWidget(MaskGroup(QStringLiteral("Objects to Include (Name/Mask)"), "lstObjectsToInclude",
                                QStringLiteral("Include Object"), m_pInclude));
    pRight->addWidget(MaskGroup(QStringLiteral("Objects to Exclude (Name/Mask)"), "lstObjectsToExclude",
                                QStringLiteral("Exclude Object"), m_pExclude));
    auto* pBody = new QHBoxLayout;
    pBody->addLayout(pLeft);
    pBody->addLayout(pRight, 1);
    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(m_pSetAsDefaults);
    pButtons->addStretch();
    pButtons->addWidget(pOK);
    pButtons->addWidget(pCancel);
    fraFeedbackBar1 = SetContent(pBody, pButtons, FixedFeedbackFormData(u"Project Options Form"));
    setMinimumWidth(560);
    SetFixedToContent();
}

QWidget* TfrmProjectOptions::KindsGroup() {
    auto* pGroup = new QGroupBox(QStringLiteral("Object Types to Include in Comparison:"));
    pGroup->setObjectName(QStringLiteral("grpObjectTypesToInclude"));
    auto* pLayout = new QVBoxLayout(pGroup);
    m_pAll = NamedCheck("chkScriptAll", QStringLiteral("All"), 1109);
    pLayout->addWidget(m_pAll);
    for (int i = 0; i < c_iKinds; ++i) {
        m_apKinds[i] = NamedCheck(c_aKindBoxes[i].m_sName, QString::fromLatin1(c_aKindBoxes[i].m_sCaption), 1109);
        m_apKinds[i]->setContentsMargins(16, 0, 0, 0);
        auto* pRow = new QHBoxLayout;
        pRow->addSpacing(16);
        pRow->addWidget(m_apKinds[i]);
        pLayout->addLayout(pRow);
    }
    connect(m_pAll, &QCheckBox::toggled, this, &TfrmProjectOptions::OnAllClicked);
    return pGroup;
}

// p_pList is an output that sets the caller's member. p_sList must start with a three-letter
// prefix, since the button names are built from the rest: "lstObjectsToExclude" gives
// "btnAddObjectsToExclude".
QWidget* TfrmProjectOptions::MaskGroup(const QString& p_sTitle, const char* p_sList, const QString& p_sPromptTitle,
                                       QListWidget*& p_pList) {
    auto* pGroup = new QGroupBox(p_sTitle);
    auto* pLayout = new QHBoxLayout(pGroup);
    p_pList = new QListWidget;
    p_pList->setObjectName(p_sList);
    p_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SetHelpContext(p_pList, 1113);
    auto* pButtons = new QVBoxLayout;
    QPushButton* pAdd = Button(QStringLiteral("Add"), 1113);
    QPushButton* pRemove = Button(QStringLiteral("Remove"), 1113);
    QPushButton* pClear = Button(QStringLiteral("Clear"), 1113);
    const QString sBase = QString::fromLatin1(p_sList).mid(3);  // "ObjectsToInclude"
    pAdd->setObjectName(QStringLiteral("btnAdd") + sBase);
    pRemove->setObjectName(QStringLiteral("btnRemove") + sBase);
    pClear->setObjectName(QStringLiteral("btnClear") + sBase);
    pButtons->addWidget(pAdd);
    pButtons->addWidget(pRemove);
    pButtons->addWidget(pClear);
    pButtons->addStretch();
    pLayout->addWidget(p_pList, 1);
    pLayout->addLayout(pButtons);
    // The handlers below run long after this call has returned, so they capture the pointer's
    // value through this local.
    QListWidget* pList = p_pList;
    connect(pAdd, &QPushButton::clicked, this, [this, pList, p_sPromptTitle] {
        const WideString wsMask = m_fPrompt ? m_fPrompt(p_sPromptTitle, QStringLiteral("Enter object name or mask")) : WideString();
        // An empty text (also a cancelled prompt) is not a mask: as an include mask it would
        // let no object through.
        if (!wsMask.empty()) pList->addItem(QS(wsMask));
    });
    // Deleting a QListWidgetItem also takes it out of its list. selectedItems() returns a list of
    // its own, so the removals do not disturb the loop.
    connect(pRemove, &QPushButton::clicked, this, [pList] { qDeleteAll(pList->selectedItems()); });
    connect(pClear, &QPushButton::clicked, pList, &QListWidget::clear);
    return pGroup;
}

void TfrmProjectOptions::showEvent(QShowEvent* p_pEvent) {
    PrepareShow();
    TQVDialog::showEvent(p_pEvent);
}

void TfrmProjectOptions::PrepareShow() {
    // "Set as Default" counts for one confirmation; a tick left from an earlier showing would
    // overwrite the stored defaults again.
    m_pSetAsDefaults->setChecked(false);
    LoadProjectOptionsToForm(CurrentProject().Options());
}

// "All" is shown when the flag is set or when the set holds every kind. With the flag set and only
// sgoTables in the set, all nine boxes show checked and disabled, but only m_abTags[2] is true, so
// unticking "All" brings back Tables alone.
void TfrmProjectOptions::LoadProjectOptionsToForm(const TProjectOptions& p_oOptions) {
    m_bInternalEvent = true;
    // Every kind ticked is all kinds: "All" shows ticked then, as the user reads the boxes.
    bool bEveryKind = true;
    for (int i = 0; i < c_iKinds; ++i) bEveryKind &= p_oOptions.ScriptGenObjects().Contains(c_aKindBoxes[i].m_kKind);
    const bool bAll = p_oOptions.ScriptGenAllObjects() || bEveryKind;
    // This can emit toggled. Without m_bInternalEvent, OnAllClicked would run and fill the tags
    // from boxes that have not been loaded yet.
    m_pAll->setChecked(bAll);
    for (int i = 0; i < c_iKinds; ++i) {
        const bool bIn = p_oOptions.ScriptGenObjects().Contains(c_aKindBoxes[i].m_kKind);
        // Tags matter only while "All" is checked; otherwise they are reset to false here, so none
        // survives from an earlier load.
        m_abTags[i] = bAll && bIn;
        m_apKinds[i]->setChecked(bAll || bIn);
        m_apKinds[i]->setEnabled(!bAll);
    }
    m_pDoNotPreserveData->setChecked(p_oOptions.DoNotPreserveDataOnTransform());
    ShowMasks(m_pInclude, p_oOptions.IncludeObjects());
    ShowMasks(m_pExclude, p_oOptions.ExcludeObjects());
    m_bInternalEvent = false;
}

// Connected to toggled, which also fires on setChecked from code, hence the test of the flag
// before anything is done.
void TfrmProjectOptions::OnAllClicked() {
    if (m_bInternalEvent) return;
    m_bInternalEvent = true;
    SetAllKindBoxesEnabled(m_pAll->isChecked());
    m_bInternalEvent = false;
}

// Despite the name, true disables the boxes: it is the state of "All" that is passed. With Tables
// and Views ticked, true saves those two ticks and shows nine checked, disabled boxes; false
// enables them and leaves Tables and Views ticked.
void TfrmProjectOptions::SetAllKindBoxesEnabled(bool p_bAll) {
    for (int i = 0; i < c_iKinds; ++i) {
        if (p_bAll) {
            // The tick has to be saved before the next line overwrites it.
            m_abTags[i] = m_apKinds[i]->isChecked();
            m_apKinds[i]->setChecked(true);
            m_apKinds[i]->setEnabled(false);
        } else {
            m_apKinds[i]->setEnabled(true);
            m_apKinds[i]->setChecked(m_abTags[i]);
            m_abTags[i] = false;
        }
    }
}

// With "All" off, one of the first eight kinds must be ticked; the loop stops before index 8, the
// extended properties. The mask lists are not looked at.
bool TfrmProjectOptions::ValidateForm() const {
    if (m_pAll->isChecked()) return true;
    // Extended properties alone are no comparison.
    for (int i = 0; i < c_iKinds - 1; ++i)
        if (m_apKinds[i]->isChecked()) return true;
    return false;
}

// Writes straight into p_oOptions and validates nothing, so ConfirmChanges calls ValidateForm
// first.
void TfrmProjectOptions::SaveFormToProjectOptions(TProjectOptions& p_oOptions) const {
    const bool bAll = m_pAll->isChecked();
    p_oOptions.SetScriptGenAllObjects(bAll);
    // While "All" is checked the boxes show nine ticks that are not the user's own choice, so the
    // tags are stored instead. Tables ticked and then "All" gives the flag plus a set with Tables
    // alone, which the next load turns back into the same tags.
    TScriptGenObjectSet kKinds;
    for (int i = 0; i < c_iKinds; ++i)
        if (bAll ? m_abTags[i] : m_apKinds[i]->isChecked()) kKinds.Include(c_aKindBoxes[i].m_kKind);
    p_oOptions.SetScriptGenObjects(kKinds);
    StoreMasks(m_pInclude, p_oOptions.IncludeObjects());
    StoreMasks(m_pExclude, p_oOptions.ExcludeObjects());
    p_oOptions.SetDoNotPreserveDataOnTransform(m_pDoNotPreserveData->isChecked());
}

// Nothing is written before validation has passed, so a refusal leaves the project unchanged and
// the form open with its edits.
bool TfrmProjectOptions::ConfirmChanges() {
    if (!ValidateForm()) {
        VistaMessageDlg(this, u"At least one option needs to be selected.", mtWarning, {mbOK, mbHelp}, 2044);
        return false;
    }
    TProjectOptions& oOptions = CurrentProject().Options();
    SaveFormToProjectOptions(oOptions);
    if (m_pSetAsDefaults->isChecked()) {
        // The defaults are copied from the project's options, so this has to follow
        // SaveFormToProjectOptions.
        AppOptions().DefaultProjectOptions().Assign(oOptions);
        AppOptions().SaveToRegistry();
    }
    accept();
    return true;
}

}  // namespace qv
