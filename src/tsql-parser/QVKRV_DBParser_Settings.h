// What the statement parser reads from the program-wide settings: the current project's
// include and exclude patterns and the excluded-objects list it fills. Kept in one place so
// the driver does not depend on how those objects are reached; the reading options come with
// the parser's own settings (SetOptions).
#pragma once
#include "QVText.h"

namespace qv {

// Empties the excluded-objects list of this parse (at the start of every script): the
// program-wide one unless the caller collects this side's apart.
void ClearExcludedObjects();
// Adds the full name unless the list already holds it (ignoring case).
void AddExcludedObject(const WideString& p_wsFullName);
// The current project's patterns accept the object of the schema (empty: dbo).
bool IsObjectIncludedByProject(const WideString& p_wsSchema, const WideString& p_wsObjectName);

}  // namespace qv
