// A script cut into its batches by the rule the script reader uses: a line that is the
// batch separator (IsBatchSeparatorLine, GO alone on its line) ends one batch and starts the
// next. The change-script executor runs exactly these batches, so a script reads as the
// batches it runs as.
#pragma once
#include <vector>

#include "QVText.h"

namespace qv {

// The batches of a script, in order. Lines end at LF (a CR before it belongs to the line
// break), as the reader's lines do. A separator line counts wherever it stands, also inside
// a literal or comment that spans lines, and only GO alone (any case, blanks and tabs
// around it) separates: "GO 2", "GO -- note" and GOTO are lines of their batch. The
// separator lines and the line break before each are not part of any batch; batches that
// hold nothing but blanks, line breaks and control characters are left out.
std::vector<WideString> SplitScriptIntoBatches(WideStringView p_wsScript);

}  // namespace qv
