// TQVVersionLabel: a label showing this program's own version, in one of three forms.
#pragma once
#include <QLabel>

#include "QVVersionCaption.h"

namespace qv {

class TQVVersionLabel : public QLabel {
    Q_OBJECT
public:
    explicit TQVVersionLabel(QWidget* p_pParent = nullptr);

    TQVVerLabelDisplayFormat DisplayFormat() const { return m_kDisplayFormat; }
    void SetDisplayFormat(TQVVerLabelDisplayFormat p_kValue);
    // The numbers shown; the build's own at creation.
    void SetVersion(const TQVFileVersion& p_kVersion);

private:
    void RefreshCaption();

    TQVVerLabelDisplayFormat m_kDisplayFormat = ldfDefault;
    TQVFileVersion m_kVersion;
};

}  // namespace qv
