// The shared wording of index errors.
#include "QVCommonExceptions.h"

namespace qv {

WideString IndexOutOfBoundsText(long long p_iIndex, long long p_iUpper) {
    return u"Index " + IntToWide(p_iIndex) + u" out of bounds (valid range: 0 to " +
           IntToWide(p_iUpper) + u")";
}

WideString ListIndexOutOfBoundsText(long long p_iIndex) {
    return u"List index out of bounds (" + IntToWide(p_iIndex) + u")";
}

}  // namespace qv
