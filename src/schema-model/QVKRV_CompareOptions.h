// The settings that reading a script and comparing two structures depend on, as one value:
// taken from the options when a comparison starts and handed to the parser and the comparers,
// so that what they do does not change while they run and can be tested without the
// program-wide options.
#pragma once
#include <vector>

#include "QVText.h"

namespace qv {

class TAppOptions;
class TProjectOptions;

// The project's rules of which objects are read: wildcard masks ("*", "?", letters ignoring
// case) of the names let in and of those kept out.
struct TQVObjectRules {
    std::vector<WideString> m_aInclude;
    std::vector<WideString> m_aExclude;

    // False when an include mask does not match, or an exclude mask matches. For an object of
    // a schema (empty: dbo) a mask with a point, such as "dbo.usp*", matches "schema.name";
    // every mask also matches the name alone.
    bool IsObjectIncluded(WideStringView p_wsSchema, WideStringView p_wsName) const;
};

// Every value starts as the options' own value before any load.
struct TQVCompareOptions {
    // Reading
    bool m_bExcludeSystemTables = false;
    bool m_bDisabledConstraintsWarnings = true;
    bool m_bIgnoreDupExtPropsInScript = false;
    bool m_bUnicodeParsingErrorWarnings = false;
    // Comparing
    bool m_bParseCheckConstraints = false;
    bool m_bTreatCCAsEqual = false;
    bool m_bIgnoreSimpleConstraintDiffs = false;
    bool m_bIdentifyUnnamedDefaultNames = true;
    bool m_bIgnoreComputedTextParenDiffs = false;
    bool m_bFileGroupsInCompare = false;
    // Writing statements
    bool m_bFileGroupsInTransform = false;
    bool m_bUseLineLengthLimit = false;
    int m_iLineLengthLimit = 0;
    // Which objects the reader keeps (the project's rules)
    TQVObjectRules m_oObjectRules;

    // The ON file group is written only when file groups are both compared and transformed.
    bool FileGroupsInStatements() const { return m_bFileGroupsInTransform && m_bFileGroupsInCompare; }
};

// The values the options hold now (the object rules left empty).
TQVCompareOptions CompareOptionsOf(const TAppOptions& p_oOptions);
// The values the options and the project's rules hold now.
TQVCompareOptions CompareOptionsOf(const TAppOptions& p_oOptions, const TProjectOptions& p_oProject);

}  // namespace qv
