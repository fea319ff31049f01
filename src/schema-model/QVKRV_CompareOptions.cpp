#include "QVKRV_CompareOptions.h"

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

const TQVCompareSettings& DefaultCompareSettings() {
    static const TQVCompareSettings s_oDefaults = std::make_shared<const TQVCompareOptions>();
    return s_oDefaults;
}

}  // namespace qv
