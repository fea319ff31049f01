// Files of the main window's own: deleting one if it is there, and writing texts into a new
// temporary UTF-16 file.
#pragma once
#include "QVText.h"

namespace qv {

// False only when the file exists and cannot be deleted.
bool DeleteFileIfExists(const WideString& p_wsFileName);

// Writes the SQL text and a line break, and, when the supplementary text is not empty, an
// empty line, that text and a line break, into a new UTF-16 temporary file; returns its name.
void WriteTextToTempFile(const WideString& p_wsSQLText, const WideString& p_wsSupplText, WideString& p_wsFileName);

}  // namespace qv
