// The object kinds as a project file names them, for its writer and its reader.
#pragma once
#include "QVKRV_AppOptions.h"

namespace qv::project_file {

struct TKindOption {
    const char16_t* m_wsId;
    TScriptGenObject m_kKind;
};
inline constexpr TKindOption c_aKindOptions[] = {
    {u"ScripGenProcs", sgoProcs},
    {u"ScripGenFunctions", sgoFunctions},
    {u"ScripGenTables", sgoTables},
    {u"ScripGenViews", sgoViews},
    {u"ScripGenTriggers", sgoTriggers},
    {u"ScripGenDefaults", sgoDefaults},
    {u"ScripGenRules", sgoRules},
    {u"ScripGenUDTs", sgoUDTs},
    {u"ScripGenExtProps", sgoExtendedProps},
};

}  // namespace qv::project_file
