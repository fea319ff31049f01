// Equality of two variants: same type and same value.
#pragma once
#include "QVVariant.h"

namespace qv {

bool VariantsEqual(const Variant& p_vA, const Variant& p_vB);

}  // namespace qv
