// The settings that reading a script and comparing two structures depend on, as one value:
// taken from the options when a comparison starts and handed to the parser and the comparers,
// so that what they do does not change while they run and can be tested without the
// program-wide options.
#pragma once

namespace qv {

class TAppOptions;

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

    // The ON file group is written only when file groups are both compared and transformed.
    bool FileGroupsInStatements() const { return m_bFileGroupsInTransform && m_bFileGroupsInCompare; }
};

// The values the options hold now.
TQVCompareOptions CompareOptionsOf(const TAppOptions& p_oOptions);

}  // namespace qv
