#include "QVKRV_CompareOptions.h"

#include "QVKRV_AppOptions.h"
#include "QVKRV_CompareTypes.h"

namespace qv {

TQVCompareOptions CompareOptionsOf(const TAppOptions& p_oOptions) {
    TQVCompareOptions oResult;
    oResult.m_bExcludeSystemTables = p_oOptions.MiscExcludeSystemTables();
    oResult.m_bDisabledConstraintsWarnings = p_oOptions.DisabledConstraintsWarnings();
    oResult.m_bIgnoreDupExtPropsInScript = p_oOptions.IgnoreDupExtPropsInScript();
    oResult.m_bUnicodeParsingErrorWarnings = p_oOptions.UnicodeParsingErrorWarnings();
    oResult.m_bParseCheckConstraints = p_oOptions.MiscParseCheckConstraints();
    oResult.m_bTreatCCAsEqual = p_oOptions.MiscTreatCCAsEqual();
    oResult.m_bIgnoreSimpleConstraintDiffs = p_oOptions.IgnoreSimpleConstraintDiffs();
    oResult.m_bIdentifyUnnamedDefaultNames = p_oOptions.IdentifyUnnamedDefaultNames();
    oResult.m_bIgnoreComputedTextParenDiffs = p_oOptions.IgnoreComputedTextParenDiffs();
    oResult.m_bFileGroupsInCompare = p_oOptions.IncludeFileGroupsInCompare();
    oResult.m_bFileGroupsInTransform = p_oOptions.IncludeFileGroupsInTransform();
    oResult.m_bUseLineLengthLimit = p_oOptions.UseLineLengthLimit();
    oResult.m_iLineLengthLimit = p_oOptions.SQLScriptLineLengthLimit();
    return oResult;
}

TQVCompareOptions CompareOptionsFor(const TSourceTargetName* p_oNames) {
    if (p_oNames != nullptr && p_oNames->GivenOptions()) return *p_oNames->GivenOptions();
    return CompareOptionsOf(AppOptions());
}

}  // namespace qv
