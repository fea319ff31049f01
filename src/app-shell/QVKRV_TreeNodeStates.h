// The state images of the comparison tree's nodes: from an item's status, back to the result
// an image shows, and their roll-up to the parent.
#pragma once
#include <vector>

#include "QVKRV_CompareTypes.h"

namespace qv {

// The state images of the tree's nodes, by what they show (the numbers are the images'
// places in the image list).
enum TQVStateImage : int {
    siNone = 0,
    siEqual = 1,
    siDifferent = 2,
    siMissing = 3,
    siExtra = 4,
    siEquivalent = 5,
    siIndexDiffers = 6,
    siMadeEqual = 7,
    siUnicodeDiffers = 9,
    siMadeEqualOrFailed = 10,
    siOnlyExtPropsDiffer = 11,
};

// State images of object nodes.
int StatusToStateIndex(TItemEqualStatus p_kStatus);
// State images of leaf nodes.
int LeafStatusToStateIndex(TItemEqualStatus p_kStatus);
// The result a state image shows, for the nodes whose status does not follow their image
// (the root and the categories): 1 equal, 2 different, 3 missing, 4 extra, 5 equivalent,
// 6 index differs, 7 made equal, 9 Unicode differs, 10 made equal or failed, 11 only
// extended properties differ; any other state iesNone.
TItemEqualStatus StateIndexToStatus(int p_iStateIndex);
// Priority for the roll-up; a state outside 1 to 6, 9 and 11 raises ERangeError
// "Unhandled StateIndex of %d".
int StateIndexPriority(int p_iStateIndex);
// The state of highest priority (first of equal ones wins, starting from state 1), used as
// it is when 1, 5, 9 or 11, else 2. An empty list gives 1.
int CombinedStateIndex(const std::vector<int>& p_aStates);

}  // namespace qv
