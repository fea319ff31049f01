#include "QVKRV_CompareOptions.h"

#include "QVKRV_AppOptions.h"
#include "QVWideStd.h"

namespace qv {

namespace {

// A mask written as the result tree shows a name, "schema.name" (a point in it), matches the
// schema and the name; any mask also matches the name alone, in whatever schema.
bool MaskMatchesObject(const WideString& p_wsMask, WideStringView p_wsSchemaAndName, WideStringView p_wsName) {
    return WildcardMatchWide(p_wsMask, p_wsName) ||
           (p_wsMask.find(u'.') != WideString::npos && WildcardMatchWide(p_wsMask, p_wsSchemaAndName));
}

}  // namespace

bool TQVObjectRules::IsObjectIncluded(WideStringView p_wsSchema, WideStringView p_wsName) const {
    if (m_aInclude.empty() && m_aExclude.empty()) return true;
    // No schema is the default schema, as the names compare.
    const WideString wsSchemaAndName =
        (p_wsSchema.empty() ? WideString(u"dbo") : WideString(p_wsSchema)) + u"." + WideString(p_wsName);
    for (const WideString& wsMask : m_aInclude)
        if (!MaskMatchesObject(wsMask, wsSchemaAndName, p_wsName)) return false;
    for (const WideString& wsMask : m_aExclude)
        if (MaskMatchesObject(wsMask, wsSchemaAndName, p_wsName)) return false;
    return true;
}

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

TQVCompareOptions CompareOptionsOf(const TAppOptions& p_oOptions, const TProjectOptions& p_oProject) {
    TQVCompareOptions oResult = CompareOptionsOf(p_oOptions);
    oResult.m_oObjectRules = p_oProject.ObjectRules();
    return oResult;
}

}  // namespace qv
