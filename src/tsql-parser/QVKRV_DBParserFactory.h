// The statement parser as the script parser that loading a compared side asks for. The
// program calls InstallDBSQLParserFactory once at start-up, before anything is loaded.
#pragma once
#include <memory>

#include "QVKRV_ScriptParserIntf.h"

namespace qv {

// A fresh statement parser with no line reader of the caller's (it opens the file itself).
std::unique_ptr<TQVScriptParserIntf> CreateDBSQLParser();
// Makes CreateDBSQLParser the factory that LoadSQL uses.
void InstallDBSQLParserFactory();

}  // namespace qv
