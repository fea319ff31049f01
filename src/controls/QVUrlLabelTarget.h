// What a URL label opens: its address, or its caption when it has none, trimmed; and only
// when that is an http, https or mailto address, never a file or a program.
#pragma once
#include <string>

#include "QVText.h"

namespace qv {

// The address to open, in UTF-8; empty when there is nothing the label may open.
std::string UrlLabelTarget(const WideString& p_wsURL, const WideString& p_wsCaption);

}  // namespace qv
