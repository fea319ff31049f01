// State images of the tree's nodes and their roll-up.
#include "QVKRV_TreeNodeStates.h"

#include "QVCommonExceptions.h"
#include "QVFormat.h"

namespace qv {

int StatusToStateIndex(TItemEqualStatus p_kStatus) {
    switch (static_cast<TItemEqualStatus>(p_kStatus & 0x7F)) {
        case iesEqual: return siEqual;
        case iesDifferent: return siDifferent;
        case iesMissing: return siMissing;
        case iesExtra: return siExtra;
        case iesEquivalent:
        case iesTypeEquivalent:
        case iesCaseDiffers: return siEquivalent;
        case iesUnicodeDiffers: return siUnicodeDiffers;
        case iesOnlyExtPropDiffer: return siOnlyExtPropsDiffer;
        default: return siDifferent;
    }
}

TItemEqualStatus StateIndexToStatus(int p_iStateIndex) {
    switch (p_iStateIndex) {
        case siEqual: return iesEqual;
        case siDifferent: return iesDifferent;
        case siMissing: return iesMissing;
        case siExtra: return iesExtra;
        case siEquivalent: return iesEquivalent;
        case siIndexDiffers: return iesIndexDiffers;
        case siMadeEqual: return iesMadeEqual;
        case siUnicodeDiffers: return iesUnicodeDiffers;
        case siMadeEqualOrFailed: return iesMadeEqualOrFailed;
        case siOnlyExtPropsDiffer: return iesOnlyExtPropDiffer;
        default: return iesNone;
    }
}

int LeafStatusToStateIndex(TItemEqualStatus p_kStatus) {
    switch (p_kStatus) {
        case iesDifferent:
        case iesTypeDiffers:
        case iesSizeDiffers: return siDifferent;
        case iesEquivalent:
        case iesTypeEquivalent:
        case iesCaseDiffers:
        case iesEqualNotKey:
        case iesEqualButKey:
        case iesEqualNotIdentity:
        case iesEqualButIdentity:
        case iesEqualNotNull:
        case iesEqualButNull: return siEquivalent;
        case iesUnicodeDiffers: return siUnicodeDiffers;
        case iesIndexDiffers: return siIndexDiffers;
        case iesEqual:
        case iesMadeEqual: return siEqual;
        case iesExtra: return siExtra;
        case iesMissing: return siMissing;
        case iesOnlyExtPropDiffer: return siOnlyExtPropsDiffer;
        default: return siNone;
    }
}

int StateIndexPriority(int p_iStateIndex) {
    switch (p_iStateIndex) {
        case siEqual: return 1;
        case siDifferent:
        case siMissing:
        case siExtra: return 4;
        case siEquivalent:
        case siIndexDiffers:
        case siOnlyExtPropsDiffer: return 2;
        case siUnicodeDiffers: return 3;
        default:
            throw ERangeError(u"Unhandled StateIndex of " + IntToWide(p_iStateIndex));
    }
}

int CombinedStateIndex(const std::vector<int>& p_aStates) {
    int iBest = siEqual;
    int iBestPriority = 1;
    for (int iState : p_aStates) {
        const int iPriority = StateIndexPriority(iState);
        if (iPriority > iBestPriority) {
            iBest = iState;
            iBestPriority = iPriority;
        }
    }
    return (iBest == siEqual || iBest == siEquivalent || iBest == siUnicodeDiffers || iBest == siOnlyExtPropsDiffer)
               ? iBest
               : siDifferent;
}

}  // namespace qv
