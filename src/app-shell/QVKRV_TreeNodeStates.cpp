// State images of the tree's nodes and their roll-up.
#include "QVKRV_TreeNodeStates.h"

#include "QVCommonExceptions.h"
#include "QVFormat.h"

namespace qv {

int StatusToStateIndex(TItemEqualStatus p_kStatus) {
    switch (static_cast<TItemEqualStatus>(p_kStatus & 0x7F)) {
        case iesEqual: return 1;
        case iesDifferent: return 2;
        case iesMissing: return 3;
        case iesExtra: return 4;
        case iesEquivalent:
        case iesTypeEquivalent:
        case iesCaseDiffers: return 5;
        case iesUnicodeDiffers: return 9;
        case iesOnlyExtPropDiffer: return 11;
        default: return 2;
    }
}

TItemEqualStatus StateIndexToStatus(int p_iStateIndex) {
    switch (p_iStateIndex) {
        case 1: return iesEqual;
        case 2: return iesDifferent;
        case 3: return iesMissing;
        case 4: return iesExtra;
        case 5: return iesEquivalent;
        case 6: return iesIndexDiffers;
        case 7: return iesMadeEqual;
        case 9: return iesUnicodeDiffers;
        case 10: return iesMadeEqualOrFailed;
        case 11: return iesOnlyExtPropDiffer;
        default: return iesNone;
    }
}

int LeafStatusToStateIndex(TItemEqualStatus p_kStatus) {
    switch (p_kStatus) {
        case iesDifferent:
        case iesTypeDiffers:
        case iesSizeDiffers: return 2;
        case iesEquivalent:
        case iesTypeEquivalent:
        case iesCaseDiffers:
        case iesEqualNotKey:
        case iesEqualButKey:
        case iesEqualNotIdentity:
        case iesEqualButIdentity:
        case iesEqualNotNull:
        case iesEqualButNull: return 5;
        case iesUnicodeDiffers: return 9;
        case iesIndexDiffers: return 6;
        case iesEqual:
        case iesMadeEqual: return 1;
        case iesExtra: return 4;
        case iesMissing: return 3;
        case iesOnlyExtPropDiffer: return 11;
        default: return 0;
    }
}

int StateIndexPriority(int p_iStateIndex) {
    switch (p_iStateIndex) {
        case 1: return 1;
        case 2:
        case 3:
        case 4: return 4;
        case 5:
        case 6:
        case 11: return 2;
        case 9: return 3;
        default:
            throw ERangeError(u"Unhandled StateIndex of " + IntToWide(p_iStateIndex));
    }
}

int CombinedStateIndex(const std::vector<int>& p_aStates) {
    int iBest = 1;
    int iBestPriority = 1;
    for (int iState : p_aStates) {
        const int iPriority = StateIndexPriority(iState);
        if (iPriority > iBestPriority) {
            iBest = iState;
            iBestPriority = iPriority;
        }
    }
    return (iBest == 1 || iBest == 5 || iBest == 9 || iBest == 11) ? iBest : 2;
}

}  // namespace qv
