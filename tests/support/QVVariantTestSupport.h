// Variants in test expectations: equal when kind and value are alike, printed by both.
#pragma once
#include <ostream>

#include "QVText.h"
#include "QVVariant.h"

namespace qv {
// Kind and value alike.
inline bool operator==(const Variant& a, const Variant& b) {
    return a.m_iVarType == b.m_iVarType && a.m_iInt == b.m_iInt && a.m_dFloat == b.m_dFloat &&
           a.m_wsText == b.m_wsText && a.m_sText == b.m_sText;
}
inline void PrintTo(const Variant& v, std::ostream* os) {
    *os << "kind " << v.m_iVarType << " " << v.m_iInt << " " << v.m_dFloat << " " << WideToUtf8(v.m_wsText);
}
}  // namespace qv
