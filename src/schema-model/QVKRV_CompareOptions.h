// The settings that reading a script and comparing two structures depend on, as one value:
// taken by the application shell from its options when a comparison starts and handed to the
// parser and the comparers, so that what they do does not change while they run and can be
// tested without the program-wide options. Nothing below the shell reads those options: this
// value is all they see.
#pragma once
#include <memory>
#include <vector>

#include "QVText.h"

namespace qv {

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

// Every value starts as the options' own value before any load (the option list's Initial
// column in the shell; a test there holds the two together).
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

// One comparison's settings, made once when it starts and shared by both sides, the names and
// the parsers: none of them keeps a copy of its own.
using TQVCompareSettings = std::shared_ptr<const TQVCompareOptions>;
// The settings' own first values, shared by whatever is made without a comparison.
const TQVCompareSettings& DefaultCompareSettings();

}  // namespace qv
