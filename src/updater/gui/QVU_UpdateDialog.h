// TdlgUpdate: asks whether to install the downloaded files. OK ("&Apply Updates") installs.
#pragma once
#include "QVDialog.h"

class QLabel;
class QPushButton;

namespace qv {

class TdlgUpdate : public TQVDialog {
    Q_OBJECT
public:
    explicit TdlgUpdate(QWidget* p_pParent = nullptr);

    QPushButton* btnApplyUpdates = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* p_pEvent) override;

private:
    QLabel* lblInstructions = nullptr;
};

}  // namespace qv
