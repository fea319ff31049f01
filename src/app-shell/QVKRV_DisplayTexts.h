// Texts the main window shows: paths shortened to a width, hint texts and object names
// with or without their owner.
#pragma once
#include "QVText.h"

namespace qv {

class TQVSQLObjectName;

// The path itself when not longer than the maximum; otherwise the first (maximum - file
// name length - 3, at least 0) characters of its folder part, "../" and the file name.
WideString ShortenPath(const WideString& p_wsPath, int p_iMaxLength);
WideString ReplaceHintSeparator(const WideString& p_wsText);

// "owner.object" (empty owner "dbo") with the option ShowObjectOwnerInTreeView, else the
// object name alone.
WideString GetObjectDisplayName(const TQVSQLObjectName& p_oName);

}  // namespace qv
