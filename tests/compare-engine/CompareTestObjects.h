// Small builders for schema objects the comparer tests make in code.
#pragma once
#include <memory>

#include "QVKRV_CompareTypes.h"
#include "QVKRV_DBObjects_Tables.h"
#include "QVKRV_ScriptOperation.h"

namespace qv::test {

// An omitted owner is still set, as an empty string, so the name goes out with an owner part of
// u"".
inline std::unique_ptr<TQVSQLObjectName> Name(const WideString& p_wsObject, const WideString& p_wsOwner = u"") {
    auto o = std::make_unique<TQVSQLObjectName>(p_wsObject);
    o->SetOwnerNameAsWideString(p_wsOwner);
    return o;
}

// Each field is made nullable; a test that needs NOT NULL must change the null type on the result.
inline std::unique_ptr<TQVSQLField> Field(const WideString& p_wsName, TQVSQLVarType p_kType, int p_iSize = 0) {
    auto f = std::make_unique<TQVSQLField>();
    f->SetNameAsWideString(p_wsName);
    f->SetFieldType(p_kType);
    f->SetSize(p_iSize);
    f->SetNullType(dbntNull);
    return f;
}

inline std::unique_ptr<TQVSQLConstraint> Check(const WideString& p_wsName, const WideString& p_wsDef) {
    auto c = std::make_unique<TQVSQLConstraint>();
    c->SetConstraintType(dbctCheck);
    c->SetNameAsWideString(p_wsName);
    // The unnamed flag follows from the name: Check(u"", u"x > 0") gives an unnamed constraint,
    // Check(u"ck", u"x > 0") a named one.
    c->SetUnnamed(p_wsName.empty());
    c->SetDefTextAsWideString(p_wsDef);
    return c;
}

inline std::unique_ptr<TQVSQLTable> Table(const WideString& p_wsName) {
    auto t = std::make_unique<TQVSQLTable>();
    t->SetName(Name(p_wsName));
    return t;
}

inline std::string Utf8(const WideString& p_ws) { return WideToUtf8(p_ws); }

// The node named p_wsName, or null.
inline const TTreeViewCompareResultData* FindNode(const TCompareResultList& p_oList, const WideString& p_wsName) {
    // The match is exact, case included, and the first one wins; the pointer returned stays owned
    // by the list.
    for (const auto& o : p_oList)
        if (o->ItemNameAsWideString() == p_wsName) return o.get();
    return nullptr;
}

}  // namespace qv::test
