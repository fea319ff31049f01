// The version label.
#include "QVVersionLabel.h"

namespace qv {

// Shows a version number as label text: the constructor and both setters store what is to be
// shown, then RefreshCaption rebuilds the caption from the format and the numbers held.
TQVVersionLabel::TQVVersionLabel(QWidget* p_pParent) : QLabel(p_pParent), m_kVersion(ProgramFileVersion()) {
    RefreshCaption();
}

void TQVVersionLabel::SetDisplayFormat(TQVVerLabelDisplayFormat p_kValue) {
    if (p_kValue == m_kDisplayFormat) return;
    m_kDisplayFormat = p_kValue;
    RefreshCaption();
}

// Stores and redraws without comparing first, unlike SetDisplayFormat.
void TQVVersionLabel::SetVersion(const TQVFileVersion& p_kVersion) {
    m_kVersion = p_kVersion;
    RefreshCaption();
}

void TQVVersionLabel::RefreshCaption() {
    const WideString ws = VersionCaption(m_kDisplayFormat, m_kVersion);
    setText(QString::fromUtf16(ws.data(), static_cast<qsizetype>(ws.size())));
}

}  // namespace qv
