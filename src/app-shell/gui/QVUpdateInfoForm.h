// The details of one release package: type, name, files, description, fixes and
// enhancements, and whether it is an installer package.
#pragma once
#include "QVDialog.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace qv {

class TQVDisplayCheckBox;
class TQVUpdatePackage;
class TSaveFormPos;
class TfraFeedbackBar;

class TfrmQVUpdateInfo : public TQVDialog {
    Q_OBJECT
public:
    explicit TfrmQVUpdateInfo(QWidget* p_pParent = nullptr);
    // Fills the fields; with p_bShow shows them modally over p_pParentForm.
    void UpdateFormDetails(const TQVUpdatePackage& p_oPackage, QWidget* p_pParentForm, bool p_bShow = true);

    QLineEdit* edtPackageType = nullptr;
    QLineEdit* mmoName = nullptr;
    QListWidget* lstFiles = nullptr;
    QPlainTextEdit* mmoDescription = nullptr;
    QListWidget* lstEnhancements = nullptr;
    QListWidget* lstFixes = nullptr;
    TQVDisplayCheckBox* dckUpgradeMSI = nullptr;
    TfraFeedbackBar* fraFeedbackBar1 = nullptr;
    TSaveFormPos* sfpSaveFormPos = nullptr;
};

}  // namespace qv
