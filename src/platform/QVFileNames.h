// File names as the system gives them. A name (and any argument of the program) is bytes,
// mostly but not always UTF-8: it travels through the program as the bytes the system gave.
// Each byte that is not part of valid UTF-8 becomes the lone surrogate U+DC80..U+DCFF of its
// value, and WideToFileName turns such a surrogate back into its byte, so every name comes
// back as it was. Shown or written into a file as text, such a byte reads as U+FFFD.
#pragma once
#include <string>
#include <string_view>

#include "QVText.h"

namespace qv {

WideString FileNameToWide(std::string_view p_sName);
std::string WideToFileName(WideStringView p_wsName);

}  // namespace qv
