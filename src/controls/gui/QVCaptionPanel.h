// TQVCaptionPanel: a label-like strip to the left of an edit box: a sunken frame whose right
// edge blends into the panel colour, with the caption right-aligned whatever Alignment says.
#pragma once
#include "QVPanel.h"

namespace qv {

class TQVCaptionPanel : public TQVPanel {
    Q_OBJECT
public:
    explicit TQVCaptionPanel(QWidget* p_pParent = nullptr);

protected:
    void paintEvent(QPaintEvent* p_pEvent) override;
};

}  // namespace qv
