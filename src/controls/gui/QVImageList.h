// TQVImageList: pictures of one size that a control shows by index (the navigation bar's
// icons, the step list's state images). Not owned by the controls that show them.
#pragma once
#include <QPixmap>
#include <QSize>
#include <vector>

namespace qv {

struct TQVImageList {
    QSize Size{32, 32};
    std::vector<QPixmap> Images;

    bool Has(int p_iIndex) const { return p_iIndex >= 0 && p_iIndex < static_cast<int>(Images.size()); }
};

}  // namespace qv
