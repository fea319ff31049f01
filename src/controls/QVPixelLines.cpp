// Bresenham's line, last point excluded.
#include "QVPixelLines.h"

#include <cstdlib>

namespace qv {

void AddPolylinePixels(const TQVPolyline& p_aPoints, TQVPixelSet& p_oPixels) {
    // Starting at 1 means that an empty line or a single point adds nothing.
    for (std::size_t i = 1; i < p_aPoints.size(); ++i) {
        int x = p_aPoints[i - 1].X, y = p_aPoints[i - 1].Y;
        const int x1 = p_aPoints[i].X, y1 = p_aPoints[i].Y;
        const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
        const int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
        int err = dx + dy;
        while (x != x1 || y != y1) {
            p_oPixels.insert({x, y});
            // Both tests use this one value, so a single pass can step in x and y together. From
            // (0,0) to (3,1) the pixels are (0,0), (1,0) and (2,1).
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }
}

TQVPixelSet PolylinePixels(const std::vector<TQVPolyline>& p_aLines) {
    TQVPixelSet oPixels;
    // Pixels shared by several lines are kept once, as the result is a set.
    for (const auto& aLine : p_aLines) AddPolylinePixels(aLine, oPixels);
    return oPixels;
}

}  // namespace qv
