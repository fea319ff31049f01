// Role statements of the scripter: see QVKRV_SQLScripter.h.
#include "QVKRV_SQLScripter.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "QVKRV_DBObjects_Other.h"
#include "QVKRV_DBUtils.h"

namespace qv {

namespace {

// The class name of an object as its error texts show it (TQVSQLTable), without namespace.
WideString ClassNameOf(const TQVSQLObjectWithProperties* p_oObject) {
    if (!p_oObject) return u"nil";
    const char* mangled = typeid(*p_oObject).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    std::size_t colon = name.rfind("::");
    if (colon != std::string::npos) name = name.substr(colon + 2);
    return AsciiToWide(name);
}

const TQVSQLRole& RequireRole(const TQVSQLObjectWithProperties* p_oDBObject) {
    auto* role = dynamic_cast<const TQVSQLRole*>(p_oDBObject);
    if (!role) throw TSQLScripterException(u"Unsupported object type: " + ClassNameOf(p_oDBObject));
    return *role;
}

WideString QuotedRoleName(const TQVSQLRole& p_oRole, const TSQLScripterBase& p_oScripter) {
    if (!p_oRole.Name()) return p_oScripter.QuotedObjectNameWide(u"");
    return ObjectNameToQuotedText(*p_oRole.Name(), const_cast<TSQLScripterBase*>(&p_oScripter));
}

}  // namespace

void TSQLScripter::GetCreateSQL(const TQVSQLObjectWithProperties* p_oDBObject,
                                TQVSQLStatements& p_oSQL) const {
    const TQVSQLRole& role = RequireRole(p_oDBObject);
    WideString sql = u"CREATE ROLE " + QuotedRoleName(role, *this);
    // The owner is a name like any other: quoted when it is not a plain identifier, so a
    // stored authorization can never add SQL of its own to the statement.
    if (!TrimWide(role.Authorization()).empty())
        sql += u" AUTHORIZATION " + QuotedObjectNameWide(role.Authorization(), true);
    p_oSQL.AddStatement(sql, sstCreate);
}

void TSQLScripter::GetDropSQL(const TQVSQLObjectWithProperties* p_oDBObject,
                              TQVSQLStatements& p_oSQL) const {
    const TQVSQLRole& role = RequireRole(p_oDBObject);
    p_oSQL.AddStatement(u"DROP ROLE " + QuotedRoleName(role, *this), sstDrop);
}

void TSQLScripter::GetAlterSQL(const TQVSQLObjectWithProperties* p_oDBObject,
                               TQVSQLStatements& p_oSQL) const {
    RequireRole(p_oDBObject);
    GetDropSQL(p_oDBObject, p_oSQL);
    GetCreateSQL(p_oDBObject, p_oSQL);
}

}  // namespace qv
