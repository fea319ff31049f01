// A reversible letter substitution: each Latin letter A to Z is replaced by the letter at the
// same position of a second alphabet, keeping its case; every other character passes
// unchanged, so the coded text has the plain text's length and layout. It hides text from a
// casual look only; it is no encryption.
#pragma once
#include "QVText.h"

namespace qv {

WideString EncodeText(WideStringView p_wsText);
WideString DecodeText(WideStringView p_wsText);

}  // namespace qv
