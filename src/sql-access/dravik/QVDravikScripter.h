// Scripting a whole database from its catalog views, as the console program's
// "ScriptDatabase" operation does: one fixed set of queries on sys.* views, read in the
// database the connection chose, and the T-SQL script built from their rows.
#pragma once
#include <functional>
#include <map>
#include <vector>

#include "QVODBC.h"
#include "QVText.h"

namespace qv {

struct TQVCatalogQuery {
    const char16_t* m_wsName;  // the key of its rows
    const char16_t* m_wsText;  // the query as sent
    int m_iSinceMajor = 0;     // the first major version of SQL Server whose catalog has what it names (0: all)
};
// The catalog queries, in the order they are run: every one, or those a server of major
// version p_iMajor can answer.
const std::vector<TQVCatalogQuery>& DravikCatalogQueries();
std::vector<TQVCatalogQuery> DravikCatalogQueries(int p_iMajor);

// What the option letters of "ScriptDatabase" ask for.
struct TQVScriptKinds {
    bool m_bDefaults = false, m_bFunctions = false, m_bProcs = false, m_bRules = false, m_bTables = false,
         m_bTriggers = false, m_bUDTs = false, m_bViews = false, m_bExtendedProps = false, m_bUnicode = false;
};
TQVScriptKinds ScriptKindsFromLetters(const WideString& p_wsLetters);

// "[name]" with every "]" doubled.
WideString QuoteSQLName(WideStringView p_wsName);
// "N'text'" with every quote doubled.
WideString QuoteSQLLiteral(WideStringView p_wsText);

using TQVCatalog = std::map<WideString, TQVResultSet>;
using TQVScriptProgress = std::function<void(const WideString&)>;

// The script of the catalog's objects of the kinds asked for, batches ended by lines
// holding p_wsSeparator. p_pLeftOut, when given, receives a line "Not scripted: ..." for
// each object the script leaves out.
WideString ScriptCatalog(const TQVCatalog& p_oCatalog, const TQVScriptKinds& p_kKinds, const WideString& p_wsSeparator,
                         const TQVScriptProgress& p_fnProgress = nullptr,
                         std::vector<WideString>* p_pLeftOut = nullptr);

// Whether a collation compares letters case-sensitively (a _CS or binary collation). The
// script of such a database begins with a line c_wsCaseSensitiveScriptLine and its name.
bool IsCaseSensitiveCollation(const WideString& p_wsCollation);

// Runs the catalog queries a server of major version p_iMajor answers on an open connection;
// each is a step "Reading the catalog: " and its name (blanks for underscores).
TQVCatalog ReadCatalog(TQVODBCConnection& p_oConnection, int p_iMajor, const TQVScriptProgress& p_fnProgress = nullptr);

// Writes a script: UTF-16LE with FF FE when Unicode, else ANSI; raises Exception on failure.
void WriteScriptFile(const std::string& p_sPath, const WideString& p_wsScript, bool p_bUnicode);

}  // namespace qv
