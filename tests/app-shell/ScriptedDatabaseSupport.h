// A stand-in server with a catalog, reached through the real console program: what the
// tests of a comparison with a database side share.
#pragma once
#include <cstdlib>
#include <string>

#include "QVCatalogFixture.h"
#include "QVDMO_Classes.h"
#include "QVDMO_Dravik.h"
#include "QVKRV_DBParserFactory.h"
#include "QVODBC.h"
#include "QVTdsResponder.h"

namespace qv::test {

inline std::string DravikPath() { return std::string(QV_BINARY_DIR) + "/apps/qvksva/dravik"; }

// The stand-in server answering the catalog, reached through the real console program.
inline void ServeCatalog(TTdsResponder& p_oResponder, const TCatalogFixture& p_oCatalog,
                         const std::string& p_sFreeTdsConf) {
    ::setenv("FREETDSCONF", p_sFreeTdsConf.c_str(), 1);  // no configured servers
    p_oResponder.LoadFixtureFile(std::string(QV_TEST_SOURCE_DIR) + "/../sql-access/data/server.fixture");
    p_oCatalog.Install(p_oResponder);
    p_oResponder.Start();
    // The stand-in server offers no encryption: its entry says "Encryption: optional".
    SaveServerSecurity(Utf8ToWide(p_oResponder.ServerName()), {false, true});
    InstallDBSQLParserFactory();
    SetDravikProgramPath(Utf8ToWide(DravikPath()));
    ResetSQLDMO();
}

}  // namespace qv::test
