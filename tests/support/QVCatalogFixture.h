// Catalog rows as SQL Server holds them (object and type ids, sizes in bytes, module texts
// verbatim, the names the server gives unnamed constraints, the collation of every character
// column), served by the TDS responder to the console program's catalog queries.
#pragma once
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "QVCatalogViews.h"
#include "QVDravikScripter.h"
#include "QVTdsResponder.h"

namespace qv::test {

// The stored options of an index as sys.indexes and sys.stats hold them.
struct TIndexOptions {
    int m_iFillFactor = 0;
    bool m_bPadded = false, m_bIgnoreDupKey = false, m_bNoRecompute = false, m_bRowLocks = true, m_bPageLocks = true;
};

class TCatalogFixture {
public:
    using TRow = std::vector<std::u16string>;

    static constexpr const char16_t* c_wsDatabaseCollation = u"SQL_Latin1_General_CP1_CI_AS";

    TCatalogFixture() {
        Rows(u"database").push_back({c_wsDatabaseCollation});
        // The system types: user_type_id, name, system_type_id, max_length, precision, scale.
        const struct {
            int id;
            const char16_t* name;
            int len, prec, scale;
        } aTypes[] = {
            {48, u"tinyint", 1, 3, 0},
            {52, u"smallint", 2, 5, 0},
            {56, u"int", 4, 10, 0},
            {127, u"bigint", 8, 19, 0},
            {104, u"bit", 1, 1, 0},
            {106, u"decimal", 17, 38, 38},
            {108, u"numeric", 17, 38, 38},
            {60, u"money", 8, 19, 4},
            {122, u"smallmoney", 4, 10, 4},
            {62, u"float", 8, 53, 0},
            {59, u"real", 4, 24, 0},
            {61, u"datetime", 8, 23, 3},
            {58, u"smalldatetime", 4, 16, 0},
            {40, u"date", 3, 10, 0},
            {42, u"datetime2", 8, 27, 7},
            {167, u"varchar", 8000, 0, 0},
            {175, u"char", 8000, 0, 0},
            {231, u"nvarchar", 8000, 0, 0},
            {239, u"nchar", 8000, 0, 0},
            {35, u"text", 16, 0, 0},
            {99, u"ntext", 16, 0, 0},
            {34, u"image", 16, 0, 0},
            {165, u"varbinary", 8000, 0, 0},
            {173, u"binary", 8000, 0, 0},
            {36, u"uniqueidentifier", 16, 0, 0},
            {241, u"xml", -1, 0, 0},
            {189, u"timestamp", 8, 0, 0},
        };
        for (const auto& t : aTypes) {
            m_oSystemTypes[t.name] = t.id;
            Rows(u"types").push_back({N(t.id), u"sys", t.name, N(t.id), N(t.len), N(t.prec), N(t.scale), u"1", u"0", u"0", u"0"});
        }
    }

    static std::u16string N(long long p_i) { return Utf8ToWide(std::to_string(p_i)); }

    // Declared length to bytes: nvarchar(100) is 200; "max" is -1.
    static long long Bytes(const std::u16string& p_wsType, long long p_iLength) {
        if (p_iLength < 0) return -1;
        return p_wsType == u"nvarchar" || p_wsType == u"nchar" ? p_iLength * 2 : p_iLength;
    }

    long long AddUserType(const std::u16string& p_wsSchema, const std::u16string& p_wsName, const std::u16string& p_wsBase,
                          long long p_iLength, bool p_bNullable) {
        const long long iId = m_iNextType++;
        const int iBase = m_oSystemTypes.at(p_wsBase);
        Rows(u"types").push_back({N(iId), p_wsSchema, p_wsName, N(iBase), N(Bytes(p_wsBase, p_iLength)), u"0", u"0",
                                  p_bNullable ? u"1" : u"0", u"1", u"0", u"0"});
        m_oUserTypes[p_wsName] = iId;
        return iId;
    }

    long long AddObject(const std::u16string& p_wsSchema, const std::u16string& p_wsName, const std::u16string& p_wsType,
                        long long p_iParent = 0) {
        const long long iId = m_iNextObject;
        m_iNextObject += 16;
        Rows(u"objects").push_back({N(iId), p_wsSchema, p_wsName, p_wsType, N(p_iParent)});
        m_oColumnIds[iId];
        if (p_wsType == u"U") {
            // A table is a heap until it gets a clustered index; it has a place for large
            // values once it has a column that needs one.
            Rows(u"tables").push_back({N(iId), Null()});
            Rows(u"indexes").push_back({N(iId), u"0", Null(), u"0", u"0", u"0", u"0", u"PRIMARY", u"0", u"0", u"0", u"1", u"1", Null(), Null()});
        }
        return iId;
    }

    // A column: type by name (system or user type), length as declared.
    long long AddColumn(long long p_iTable, const std::u16string& p_wsName, const std::u16string& p_wsType,
                        long long p_iLength = 0, long long p_iPrecision = 0, long long p_iScale = 0, bool p_bNullable = true,
                        bool p_bIdentity = false) {
        const long long iColumn = ++m_oColumnIds[p_iTable];
        long long iType = 0, iLength = 0;
        if (auto it = m_oUserTypes.find(p_wsType); it != m_oUserTypes.end()) {
            iType = it->second;
            for (const TRow& r : Rows(u"types"))
                if (r[0] == N(iType)) iLength = std::stoll(WideToUtf8(r[4]));
        } else {
            iType = m_oSystemTypes.at(p_wsType);
            iLength = p_iLength ? Bytes(p_wsType, p_iLength) : std::stoll(WideToUtf8(Rows(u"types")[TypeRow(iType)][4]));
        }
        Rows(u"columns").push_back({N(p_iTable), N(iColumn), p_wsName, N(iType), N(iLength), N(p_iPrecision), N(p_iScale), p_bNullable ? u"1" : u"0", p_bIdentity ? u"1" : u"0", u"0", p_bIdentity ? u"1" : Null(), p_bIdentity ? u"1" : Null(), Null(), Null(), u"0", u"0", u"0", u"0", IsCharacterType(BaseTypeName(iType)) ? c_wsDatabaseCollation : Null()});
        m_oColumnNames[{p_iTable, iColumn}] = p_wsName;
        const std::u16string wsBase = BaseTypeName(iType);
        if (wsBase == u"text" || wsBase == u"ntext" || wsBase == u"image" || wsBase == u"xml" || p_iLength < 0)
            for (TRow& r : Rows(u"tables"))
                if (r[0] == N(p_iTable)) r[1] = u"PRIMARY";
        return iColumn;
    }
    void SetCollation(long long p_iTable, long long p_iColumn, const std::u16string& p_wsCollation) {
        for (TRow& r : Rows(u"columns"))
            if (r[0] == N(p_iTable) && r[1] == N(p_iColumn)) r[18] = p_wsCollation;
    }

    // An empty name: the server names the constraint itself (DF__table__column__hex).
    void AddDefault(long long p_iTable, long long p_iColumn, const std::u16string& p_wsSchema, const std::u16string& p_wsName,
                    const std::u16string& p_wsDefinition) {
        const long long iId = AddObject(p_wsSchema, SystemName(u"DF", p_wsName, p_iTable, p_iColumn), u"D", p_iTable);
        Rows(u"default_constraints").push_back({N(iId), N(p_iTable), N(p_iColumn), p_wsDefinition, Flag(p_wsName.empty())});
    }
    // p_iColumn: the column a column constraint was written with, 0 for a table constraint.
    long long AddCheck(long long p_iTable, const std::u16string& p_wsSchema, const std::u16string& p_wsName,
                       const std::u16string& p_wsDefinition, long long p_iColumn = 0) {
        const long long iId = AddObject(p_wsSchema, SystemName(u"CK", p_wsName, p_iTable, p_iColumn), u"C", p_iTable);
        Rows(u"check_constraints").push_back({N(iId), N(p_iTable), N(p_iColumn), p_wsDefinition, u"0", u"0", Flag(p_wsName.empty())});
        return iId;
    }
    // NOCHECK CONSTRAINT: disabled, and no longer trusted.
    void DisableCheck(long long p_iCheck) {
        for (TRow& r : Rows(u"check_constraints"))
            if (r[0] == N(p_iCheck)) r[4] = r[5] = u"1";
    }
    // p_iKind: 1 primary key, 2 unique constraint, 0 plain index. An empty name of a key: the
    // server names it itself (PK__table__hex).
    void AddIndex(long long p_iTable, const std::u16string& p_wsSchema, const std::u16string& p_wsName, int p_iKind,
                  bool p_bClustered, bool p_bUnique, const std::vector<long long>& p_aColumns,
                  const TIndexOptions& p_kOptions = {}) {
        std::u16string wsName = p_wsName;
        if (p_iKind) {
            wsName = SystemName(p_iKind == 1 ? u"PK" : u"UQ", p_wsName, p_iTable, 0);
            AddObject(p_wsSchema, wsName, p_iKind == 1 ? u"PK" : u"UQ", p_iTable);
        }
        const long long iIndex = p_bClustered ? 1 : ++m_oIndexIds[p_iTable] + 1;
        if (p_bClustered)
            std::erase_if(Rows(u"indexes"), [&](const TRow& r) { return r[0] == N(p_iTable) && r[1] == u"0"; });
        Rows(u"indexes").push_back({N(p_iTable), N(iIndex), wsName, p_bClustered ? u"1" : u"2", p_bUnique || p_iKind ? u"1" : u"0", p_iKind == 1 ? u"1" : u"0", p_iKind == 2 ? u"1" : u"0", u"PRIMARY", N(p_kOptions.m_iFillFactor), Flag(p_kOptions.m_bPadded), Flag(p_kOptions.m_bIgnoreDupKey), Flag(p_kOptions.m_bRowLocks), Flag(p_kOptions.m_bPageLocks), Flag(p_kOptions.m_bNoRecompute), p_iKind ? Flag(p_wsName.empty()) : Null()});
        long long iOrdinal = 0;
        for (long long iColumn : p_aColumns)
            Rows(u"index_columns").push_back({N(p_iTable), N(iIndex), N(iColumn), N(++iOrdinal), u"0", u"0"});
    }
    // The index of that name on the table becomes one of another type (sys.indexes.type:
    // 7 hash, 5 clustered columnstore, ...).
    void SetIndexType(long long p_iTable, const std::u16string& p_wsName, int p_iType) {
        for (TRow& r : Rows(u"indexes"))
            if (r[0] == N(p_iTable) && r[2] == p_wsName) r[3] = N(p_iType);
    }
    void AddForeignKey(long long p_iTable, const std::u16string& p_wsSchema, const std::u16string& p_wsName,
                       long long p_iReferenced, const std::vector<std::pair<long long, long long>>& p_aColumns,
                       int p_iDeleteAction = 0) {
        const long long iId =
            AddObject(p_wsSchema, SystemName(u"FK", p_wsName, p_iTable, p_aColumns.empty() ? 0 : p_aColumns[0].first), u"F",
                      p_iTable);
        Rows(u"foreign_keys").push_back({N(iId), N(p_iTable), N(p_iReferenced), N(p_iDeleteAction), u"0", u"0", u"0", u"0", Flag(p_wsName.empty())});
        long long i = 0;
        for (const auto& [a, b] : p_aColumns) Rows(u"foreign_key_columns").push_back({N(iId), N(++i), N(a), N(b)});
    }
    long long AddModule(const std::u16string& p_wsSchema, const std::u16string& p_wsName, const std::u16string& p_wsType,
                        const std::u16string& p_wsDefinition, long long p_iParent = 0) {
        const long long iId = AddObject(p_wsSchema, p_wsName, p_wsType, p_iParent);
        Rows(u"modules").push_back({N(iId), p_wsDefinition, u"1", u"1"});
        if (p_wsType == u"TR") Rows(u"triggers").push_back({N(iId), u"0"});
        return iId;
    }
    // A module whose text the login may not see: its definition reads NULL, and the catalog
    // does not say it is encrypted.
    long long AddHiddenModule(const std::u16string& p_wsSchema, const std::u16string& p_wsName,
                              const std::u16string& p_wsType) {
        return AddModule(p_wsSchema, p_wsName, p_wsType, Null());
    }
    void DisableTrigger(long long p_iTrigger) {
        for (TRow& r : Rows(u"triggers"))
            if (r[0] == N(p_iTrigger)) r[1] = u"1";
    }
    // The database's own collation (the default is a case-insensitive one).
    void SetDatabaseCollation(const std::u16string& p_wsCollation) { Rows(u"database") = {{p_wsCollation}}; }
    // A row of a query no helper above fills, its values in the order the query selects them
    // (an empty optional is NULL).
    void AddRow(const std::u16string& p_wsQuery, const std::vector<std::optional<std::u16string>>& p_aValues) {
        TRow r;
        for (const auto& o : p_aValues) r.push_back(o ? *o : Null());
        Rows(p_wsQuery).push_back(std::move(r));
    }
    void AddDependency(long long p_iReferencing, long long p_iReferenced) {
        Rows(u"dependencies").push_back({N(p_iReferencing), N(p_iReferenced)});
    }

    // The catalog queries as the tests expect the program to send them, from
    // tests/data/catalog-queries.txt: answering the program's own texts would let any
    // change of a query pass unseen. A query of a newer release's views names the first
    // major version that has them.
    struct TExpectedQuery {
        std::u16string m_wsName;
        std::string m_sText;
        int m_iSinceMajor = 0;
    };
    static std::vector<TExpectedQuery> ExpectedQueries() {
        std::vector<TExpectedQuery> a;
        std::ifstream oFile(std::string(QV_TEST_DATA_DIR) + "/catalog-queries.txt");
        std::string sLine;
        while (std::getline(oFile, sLine)) {
            const std::size_t iTab = sLine.find('\t');
            if (sLine.empty() || sLine[0] == '#' || iTab == std::string::npos) continue;
            TExpectedQuery q{Utf8ToWide(sLine.substr(0, iTab)), sLine.substr(iTab + 1)};
            const std::size_t iVersionTab = q.m_sText.find('\t');
            if (iVersionTab != std::string::npos && iVersionTab > 0 &&
                q.m_sText.find_first_not_of("0123456789") == iVersionTab) {
                q.m_iSinceMajor = std::stoi(q.m_sText.substr(0, iVersionTab));
                q.m_sText = q.m_sText.substr(iVersionTab + 1);
            }
            a.push_back(std::move(q));
        }
        if (a.empty()) throw std::runtime_error("tests/data/catalog-queries.txt is missing or empty");
        return a;
    }

    // The rows as a responder fixture: one entry per expected catalog query, with the columns
    // and types SQL Server documents for what the query selects (a row's missing values at the
    // end are NULL), a query without rows answering an empty result set.
    std::string FixtureText() const {
        std::string s;
        for (const TExpectedQuery& q : ExpectedQueries()) {
            s += "@query " + q.m_sText + "\n" + CatalogColumnsLine(q.m_sText);
            const auto it = m_oRows.find(q.m_wsName);
            if (it != m_oRows.end())
                for (const TRow& r : it->second) {
                    s += "@row ";
                    for (std::size_t i = 0; i < r.size(); ++i)
                        s += (i ? "|" : "") + (r[i] == Null() ? std::string("\\N") : TTdsResponder::EscapeFixtureValue(WideToUtf8(r[i])));
                    s += "\n";
                }
        }
        return s;
    }
    // Answers every catalog query, through the fixture text.
    void Install(TTdsResponder& p_oResponder) const { p_oResponder.LoadFixtureText(FixtureText()); }

private:
    static std::u16string Null() { return u"\x1F<null>"; }
    static std::u16string Flag(bool p_b) { return p_b ? u"1" : u"0"; }
    static bool IsCharacterType(const std::u16string& p_wsType) {
        return p_wsType == u"varchar" || p_wsType == u"char" || p_wsType == u"nvarchar" || p_wsType == u"nchar" ||
               p_wsType == u"text" || p_wsType == u"ntext";
    }
    // The name of a column's type, or of the system type a user type is made from.
    std::u16string BaseTypeName(long long p_iType) {
        const TRow& r = Rows(u"types")[TypeRow(p_iType)];
        if (r[8] == u"1") return BaseTypeName(std::stoll(WideToUtf8(r[3])));
        return r[2];
    }
    // p_wsName, or the name the server makes up: PK__table__16 hex digits for keys,
    // DF__table__column__8 hex digits (CK, FK alike; a table constraint without the column).
    std::u16string SystemName(const std::u16string& p_wsPrefix, const std::u16string& p_wsName, long long p_iTable,
                              long long p_iColumn) {
        if (!p_wsName.empty()) return p_wsName;
        std::u16string wsTable, wsColumn;
        for (const TRow& r : Rows(u"objects"))
            if (r[0] == N(p_iTable)) wsTable = r[2];
        if (const auto it = m_oColumnNames.find({p_iTable, p_iColumn}); it != m_oColumnNames.end()) wsColumn = it->second;
        char aHex[24];
        const unsigned long long iSeed = static_cast<unsigned long long>(m_iNextObject) * 2654435761ULL;
        if (p_wsPrefix == u"PK" || p_wsPrefix == u"UQ") {
            std::snprintf(aHex, sizeof aHex, "%016llX", iSeed);
            return p_wsPrefix + u"__" + wsTable.substr(0, 8) + u"__" + Utf8ToWide(aHex);
        }
        std::snprintf(aHex, sizeof aHex, "%08llX", iSeed & 0xFFFFFFFFULL);
        return p_wsPrefix + u"__" + wsTable.substr(0, 9) + u"__" + (wsColumn.empty() ? u"" : wsColumn.substr(0, 9) + u"__") +
               Utf8ToWide(aHex);
    }
    std::vector<TRow>& Rows(const std::u16string& p_wsQuery) { return m_oRows[p_wsQuery]; }
    std::size_t TypeRow(long long p_iType) {
        const auto& a = Rows(u"types");
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i][0] == N(p_iType)) return i;
        return 0;
    }
    std::map<std::u16string, std::vector<TRow>> m_oRows;
    std::map<std::u16string, int> m_oSystemTypes;
    std::map<std::u16string, long long> m_oUserTypes;
    std::map<long long, long long> m_oColumnIds, m_oIndexIds;
    std::map<std::pair<long long, long long>, std::u16string> m_oColumnNames;
    long long m_iNextType = 257;
    long long m_iNextObject = 245575913;
};

}  // namespace qv::test
