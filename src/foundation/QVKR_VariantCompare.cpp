// Equality of two variants.
#include "QVKR_VariantCompare.h"

namespace qv {

bool VariantsEqual(const Variant& p_vA, const Variant& p_vB) {
    if (p_vA.VarType() != p_vB.VarType()) return false;
    switch (p_vA.VarType()) {
        case varEmpty:
        case varNull:
            return true;
        case varSmallint:
        case varInteger:
        case varBoolean:
        case varByte:
            return p_vA.m_iInt == p_vB.m_iInt;
        case varSingle:
        case varDouble:
        case varCurrency:
        case varDate:
            return p_vA.m_dFloat == p_vB.m_dFloat;
        case varOleStr:
            return p_vA.m_wsText == p_vB.m_wsText;
        case varString:
            return p_vA.m_sText == p_vB.m_sText;
        default:
            return false;
    }
}

}  // namespace qv
