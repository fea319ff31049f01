// The first-run question how the program should look for new releases.
#pragma once
#include "QVDialog.h"

class QRadioButton;

namespace qv {

class TfraFeedbackBar;

class TfrmConfigureWebUpdate : public TQVDialog {
    Q_OBJECT
public:
    explicit TfrmConfigureWebUpdate(QWidget* p_pParent = nullptr);
    bool IsDialupSelected() const;
    bool IsDisableSelected() const;

    QRadioButton* radDialup = nullptr;
    QRadioButton* radLAN = nullptr;
    QRadioButton* radDisable = nullptr;
    TfraFeedbackBar* fraFeedbackBar1 = nullptr;
};

}  // namespace qv
