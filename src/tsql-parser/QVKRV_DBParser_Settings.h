// What the statement parser fills of the program-wide state: the excluded-objects list. Kept
// in one place so the driver does not depend on how it is reached; the reading options and
// the project's include and exclude patterns come with the parser's own settings
// (SetOptions).
#pragma once
#include "QVText.h"

namespace qv {

// Empties the excluded-objects list of this parse (at the start of every script): the
// program-wide one unless the caller collects this side's apart.
void ClearExcludedObjects();
// Adds the full name unless the list already holds it (ignoring case).
void AddExcludedObject(const WideString& p_wsFullName);

}  // namespace qv
