// The segmented progress bar.
#include "QVU_LedProgressBar.h"

#include <QPainter>

#include <algorithm>

namespace qv {

// Draws a row of 20 segments and lights as many as the ratio of completed to total parts allows.
// The setters keep the values in range and request a repaint.
TQVLedProgressBar::TQVLedProgressBar(QWidget* p_pParent) : QWidget(p_pParent) { setFixedHeight(16); }

void TQVLedProgressBar::SetTotalParts(std::int64_t p_iValue) {
    // At least 1, because LitSegments() divides by it.
    m_iTotalParts = std::max<std::int64_t>(p_iValue, 1);
    update();
}

void TQVLedProgressBar::SetPartsComplete(std::int64_t p_iValue) {
    // The limit is the total at the time of the call, so the total is to be set first.
    m_iPartsComplete = std::clamp<std::int64_t>(p_iValue, 0, m_iTotalParts);
    update();
}

// Rounds down: 99 of 100 parts light 19 segments, and the twentieth waits for the last part.
int TQVLedProgressBar::LitSegments() const { return static_cast<int>(m_iPartsComplete * kSegments / m_iTotalParts); }

void TQVLedProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(24, 28, 24));
    const int iGap = 2, iInner = width() - 2 * iGap;
    const int iLit = LitSegments();
    for (int i = 0; i < kSegments; ++i) {
        const int x0 = iGap + i * iInner / kSegments, x1 = iGap + (i + 1) * iInner / kSegments - iGap;
        const QRect r(x0, iGap, std::max(x1 - x0, 1), height() - 2 * iGap);
        p.fillRect(r, i < iLit ? QColor(60, 220, 80) : QColor(30, 70, 36));
        if (i < iLit) p.fillRect(QRect(r.left(), r.top(), r.width(), 2), QColor(150, 255, 160));
    }
}

}  // namespace qv
