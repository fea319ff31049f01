// The line count of UTF-16 files.
#pragma once
#include "QVText.h"

namespace qv {

// The number of 2-byte units equal to CR in the file (big-endian after the mark FE FF).
int CountLinesInWideFile(const WideString& p_wsFileName);
// Opens the file as CountLinesInWideFile does, with its error when it cannot, and reads nothing.
void CheckWideFileOpens(const WideString& p_wsFileName);

}  // namespace qv
