// The pixels of lines drawn as the controls' small glyphs are: each segment from its first
// point up to, not including, its last, so a connected line through several points leaves
// out only its very last point. Drawing the glyphs pixel by pixel makes them exact at any
// toolkit's line rules.
#pragma once
#include <set>
#include <utility>
#include <vector>

namespace qv {

struct TQVPoint {
    int X = 0, Y = 0;
};
using TQVPolyline = std::vector<TQVPoint>;
// (x, y) pairs.
using TQVPixelSet = std::set<std::pair<int, int>>;

void AddPolylinePixels(const TQVPolyline& p_aPoints, TQVPixelSet& p_oPixels);
TQVPixelSet PolylinePixels(const std::vector<TQVPolyline>& p_aLines);

}  // namespace qv
