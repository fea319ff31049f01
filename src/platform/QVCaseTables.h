// Case mapping tables used by the text routines (data only; see QVCaseTables.cpp).
#pragma once
#include <cstddef>

namespace qv::casetables {

struct CasePair {
    char16_t from;
    char16_t to;
};

extern const CasePair kFold[];
extern const std::size_t kFoldCount;
extern const CasePair kUpper[];
extern const std::size_t kUpperCount;
extern const CasePair kLower[];
extern const std::size_t kLowerCount;

}  // namespace qv::casetables
