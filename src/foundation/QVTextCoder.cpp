// The two alphabets of the letter substitution and its one step.
#include "QVTextCoder.h"

namespace qv {

namespace {

// Each holds every letter A to Z exactly once, so decoding undoes encoding. Texts coded with
// these tables can only be read back with the same tables: never change them.
constexpr char16_t kSourceAlphabet[] = u"KQXMZAWJRDCUTLOVBHNGEYFPSI";
constexpr char16_t kTargetAlphabet[] = u"TRNBOYHXEKWGPZDLCUAVSIMJQF";

char16_t Substitute(char16_t p_c, const char16_t* p_pFrom, const char16_t* p_pTo) {
    const bool bLower = p_c >= u'a' && p_c <= u'z';
    const char16_t cUpper = bLower ? char16_t(p_c - u'a' + u'A') : p_c;
    for (int i = 0; i < 26; ++i) {
        if (p_pFrom[i] != cUpper) continue;
        return bLower ? char16_t(p_pTo[i] - u'A' + u'a') : p_pTo[i];
    }
    return cUpper;
}

WideString SubstituteAll(WideStringView p_wsText, const char16_t* p_pFrom, const char16_t* p_pTo) {
    WideString ws(p_wsText);
    for (char16_t& c : ws) c = Substitute(c, p_pFrom, p_pTo);
    return ws;
}

}  // namespace

WideString EncodeText(WideStringView p_wsText) {
    return SubstituteAll(p_wsText, kSourceAlphabet, kTargetAlphabet);
}

WideString DecodeText(WideStringView p_wsText) {
    return SubstituteAll(p_wsText, kTargetAlphabet, kSourceAlphabet);
}

}  // namespace qv
