// The console program: one request per run, its answer written to the result file
// G + ".qvdx_out" in the private temporary folder (created exclusively), in the format of
// QVDravikWire.h. It reaches SQL Server through ODBC.
#pragma once
#include <string>
#include <vector>

#include "QVDravikWire.h"
#include "QVText.h"

namespace qv {

// The answer to one request without the files around it (tests call this directly).
TDravikAnswer RunDravikOperation(const TDravikRequest& p_oRequest);

// The SQL Server release names the console program handles, with "sv2005" first.
WideString DravikCompatVersionsText();
// The release name for a server version text ("Microsoft SQL Server 2019 ..." or one that
// carries a product version such as "15.0.2000.5"); empty when none is recognised.
WideString DravikVersionFromVersionText(const WideString& p_wsVersionText);

// Asked before a database is scripted: whether the login may see every definition in the
// database, and the server's major version.
inline constexpr const char16_t* c_wsScriptingRightsQuery =
    u"SELECT HAS_PERMS_BY_NAME(DB_NAME(), N'DATABASE', N'VIEW DEFINITION') AS can_view_definition, "
    u"@@MICROSOFTVERSION / 16777216 AS major_version";

// The program's main: argv as given; returns the exit status.
int DravikMain(const std::vector<std::string>& p_aArgs);

}  // namespace qv
