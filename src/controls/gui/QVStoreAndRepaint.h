// The setter rule of the self-drawn controls: store the value and repaint only when it
// differs from the one held.
#pragma once
#include <QWidget>

namespace qv {

template <typename T>
void StoreAndRepaint(QWidget& p_oControl, T& p_oField, const T& p_oValue) {
    if (p_oField == p_oValue) return;
    p_oField = p_oValue;
    p_oControl.update();
}

}  // namespace qv
