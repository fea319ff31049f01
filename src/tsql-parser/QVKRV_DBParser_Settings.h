// What the statement parser reads from the program-wide settings: the current project's
// include and exclude patterns, the excluded-objects list it fills, and the option that asks
// for warnings about characters beyond the ANSI range. Kept in one place so the driver does
// not depend on how those objects are reached.
#pragma once
#include "QVText.h"

namespace qv {

// Empties the excluded-objects list of this parse (at the start of every script): the
// program-wide one unless the caller collects this side's apart.
void ClearExcludedObjects();
// Adds the full name unless the list already holds it (ignoring case).
void AddExcludedObject(const WideString& p_wsFullName);
// The current project's patterns accept the object name (the object part, without owner).
bool IsObjectIncludedByProject(const WideString& p_wsObjectName);
// The application option UnicodeParsingErrorWarnings, read at every call.
bool UnicodeParsingErrorWarningsEnabled();

}  // namespace qv
