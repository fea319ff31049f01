/*
 * Turns rows read from SQL Server's catalog views into the text of a T-SQL script that makes the
 * objects anew. ReadCatalog runs each query the server's major version supports and stores its
 * rows under the query's name. ScriptCatalog hands that map to a TScripter, which works on the map
 * alone and never asks the server again. Run first loads the rows into types and objects linked by
 * catalog ids and settles what must be left out, then calls one section after another, each adding
 * batches to a single string. The sections share the set of objects left out and the set of
 * modules already written, so their order matters. WriteScriptFile stores the finished text as
 * UTF-16 or ANSI bytes.
 */
#include "QVDravikScripter.h"

#include "QVDravikWire.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "QVSQLUtil_Common.h"
#include "QVWideStd.h"

namespace qv {

// Gives the full list of catalog queries, whatever the server version. An entry's name and the
// column aliases in its text are what the readers below look up, and a name that is not found
// reads as no rows or as NULL instead of failing, so an alias changed here has to be changed in
// Load or the section that reads it too. The third value, where given, is the lowest major version
// whose catalog has the views and columns used.
const std::vector<TQVCatalogQuery>& DravikCatalogQueries() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The ORDER BY clauses do real work: Load appends rows in the order they arrive,
    // so columns, partitions and key columns come out right only because the queries sort them.
    // For index_columns that means key columns by key_ordinal first and included columns after
    // them.
    static const std::vector<TQVCatalogQuery> s_aQueries = {
        {u"database", u"SELECT CONVERT(nvarchar(128), DATABASEPROPERTYEX(DB_NAME(), 'Collation')) AS collation_name"},
        {u"schemas",
         u"SELECT s.schema_id, s.name, USER_NAME(s.principal_id) AS owner_name FROM sys.schemas AS s "
         u"WHERE s.schema_id > 4 AND s.schema_id < 16384 ORDER BY s.schema_id"},
        {u"assemblies",
         u"SELECT a.assembly_id, a.name, USER_NAME(a.principal_id) AS owner_name, a.permission_set_desc, "
         u"CONVERT(nvarchar(max), af.content, 1) AS content FROM sys.assemblies AS a "
         u"INNER JOIN sys.assembly_files AS af ON af.assembly_id = a.assembly_id AND af.file_id = 1 "
         u"WHERE a.is_user_defined = 1 ORDER BY a.assembly_id"},
        {u"types",
         u"SELECT t.user_type_id, SCHEMA_NAME(t.schema_id) AS schema_name, t.name, t.system_type_id, t.max_length, "
         u"t.precision, t.scale, t.is_nullable, t.is_user_defined, t.rule_object_id, t.default_object_id, "
         u"t.is_assembly_type, t.is_table_type, asm.name AS assembly_name, at.assembly_class, tt.type_table_object_id, "
         u"tt.is_memory_optimized "
         u"FROM sys.types AS t LEFT JOIN sys.assembly_types AS at ON at.user_type_id = t.user_type_id "
         u"LEFT JOIN sys.assemblies AS asm ON asm.assembly_id = at.assembly_id "
         u"LEFT JOIN sys.table_types AS tt ON tt.user_type_id = t.user_type_id ORDER BY t.user_type_id"},
        {u"objects",
         u"SELECT o.object_id, SCHEMA_NAME(o.schema_id) AS schema_name, o.name, o.type, o.parent_object_id "
         u"FROM sys.objects AS o WHERE o.is_ms_shipped = 0 ORDER BY o.object_id"},
        {u"tables",
         u"SELECT t.object_id, lds.name AS lob_data_space_name, t.is_memory_optimized, t.durability_desc "
         u"FROM sys.tables AS t "
         u"LEFT JOIN sys.data_spaces AS lds ON lds.data_space_id = t.lob_data_space_id "
         u"WHERE t.is_ms_shipped = 0 ORDER BY t.object_id"},
        {u"columns",
         u"SELECT c.object_id, c.column_id, c.name, c.user_type_id, c.max_length, c.precision, c.scale, c.is_nullable, "
         u"c.is_identity, c.is_rowguidcol, CONVERT(nvarchar(40), ic.seed_value) AS seed_value, "
         u"CONVERT(nvarchar(40), ic.increment_value) AS increment_value, cc.definition AS computed_definition, "
         u"cc.is_persisted, c.default_object_id, c.rule_object_id, c.xml_collection_id, c.is_xml_document, c.collation_name, "
         u"c.is_sparse, c.is_column_set, ic.is_not_for_replication "
         u"FROM sys.columns AS c INNER JOIN sys.objects AS o ON o.object_id = c.object_id "
         u"LEFT JOIN sys.identity_columns AS ic ON ic.object_id = c.object_id AND ic.column_id = c.column_id "
         u"LEFT JOIN sys.computed_columns AS cc ON cc.object_id = c.object_id AND cc.column_id = c.column_id "
         u"WHERE o.type IN ('U', 'V', 'TT', 'FT') AND o.is_ms_shipped = 0 ORDER BY c.object_id, c.column_id"},
        // What SQL Server 2016 brought: system-versioned (temporal) tables with their period
        // and history table, columns generated as a row's period, hidden, encrypted (Always
        // Encrypted) or masked.
        {u"temporal_tables",
         u"SELECT t.object_id, t.temporal_type, t.history_table_id, p.start_column_id, p.end_column_id "
         u"FROM sys.tables AS t LEFT JOIN sys.periods AS p ON p.object_id = t.object_id "
         u"WHERE t.temporal_type <> 0 ORDER BY t.object_id",
         13},
        {u"column_options",
         u"SELECT c.object_id, c.column_id, c.generated_always_type, c.is_hidden, c.encryption_type_desc, "
         u"c.encryption_algorithm_name, cek.name AS column_encryption_key_name, c.column_encryption_key_database_name "
         u"FROM sys.columns AS c INNER JOIN sys.objects AS o ON o.object_id = c.object_id "
         u"LEFT JOIN sys.column_encryption_keys AS cek ON cek.column_encryption_key_id = c.column_encryption_key_id "
         u"WHERE o.is_ms_shipped = 0 AND (c.generated_always_type <> 0 OR c.is_hidden = 1 OR c.encryption_type IS NOT NULL) "
         u"ORDER BY c.object_id, c.column_id",
         13},
        {u"masked_columns",
         u"SELECT mc.object_id, mc.column_id, mc.masking_function FROM sys.masked_columns AS mc "
         u"WHERE mc.is_masked = 1 ORDER BY mc.object_id, mc.column_id",
         13},
        // SQL Server 2017: graph tables, and a history table's retention period.
        {u"graph_and_retention",
         u"SELECT t.object_id, t.is_node, t.is_edge, t.history_retention_period, t.history_retention_period_unit_desc "
         u"FROM sys.tables AS t WHERE t.is_node = 1 OR t.is_edge = 1 OR t.temporal_type = 2 ORDER BY t.object_id",
         14},
        // SQL Server 2022: ledger tables, with their history tables and ledger views.
        {u"ledger_tables",
         u"SELECT t.object_id, t.ledger_type, t.ledger_view_id, t.history_table_id FROM sys.tables AS t "
         u"WHERE t.ledger_type <> 0 ORDER BY t.object_id",
         16},
        {u"default_constraints",
         u"SELECT d.object_id, d.parent_object_id, d.parent_column_id, d.definition, d.is_system_named "
         u"FROM sys.default_constraints AS d "
         u"ORDER BY d.object_id"},
        {u"check_constraints",
         u"SELECT k.object_id, k.parent_object_id, k.parent_column_id, k.definition, k.is_disabled, k.is_not_trusted, "
         u"k.is_system_named, k.is_not_for_replication "
         u"FROM sys.check_constraints AS k ORDER BY k.object_id"},
        {u"indexes",
         u"SELECT i.object_id, i.index_id, i.name, i.type, i.is_unique, i.is_primary_key, i.is_unique_constraint, "
         u"ds.name AS data_space_name, i.fill_factor, i.is_padded, i.ignore_dup_key, i.allow_row_locks, "
         u"i.allow_page_locks, st.no_recompute, kc.is_system_named, i.has_filter, i.filter_definition, i.is_disabled, "
         u"p.data_compression_desc, xi.using_xml_index_id, xi.secondary_type_desc, sit.tessellation_scheme, "
         u"sit.bounding_box_xmin, sit.bounding_box_ymin, sit.bounding_box_xmax, sit.bounding_box_ymax, "
         u"sit.level_1_grid_desc, sit.level_2_grid_desc, sit.level_3_grid_desc, sit.level_4_grid_desc, sit.cells_per_object, "
         u"hi.bucket_count FROM sys.indexes AS i INNER JOIN sys.objects AS o ON o.object_id = i.object_id "
         u"LEFT JOIN sys.data_spaces AS ds ON ds.data_space_id = i.data_space_id "
         u"LEFT JOIN sys.stats AS st ON st.object_id = i.object_id AND st.stats_id = i.index_id "
         u"LEFT JOIN sys.key_constraints AS kc ON kc.parent_object_id = i.object_id AND kc.unique_index_id = i.index_id "
         u"LEFT JOIN sys.partitions AS p ON p.object_id = i.object_id AND p.index_id = i.index_id AND p.partition_number = 1 "
         u"LEFT JOIN sys.xml_indexes AS xi ON xi.object_id = i.object_id AND xi.index_id = i.index_id "
         u"LEFT JOIN sys.spatial_index_tessellations AS sit ON sit.object_id = i.object_id AND sit.index_id = i.index_id "
         u"LEFT JOIN sys.hash_indexes AS hi ON hi.object_id = i.object_id AND hi.index_id = i.index_id "
         u"WHERE o.is_ms_shipped = 0 AND o.type IN ('U', 'V', 'TT') AND i.is_hypothetical = 0 "
         u"ORDER BY i.object_id, i.index_id"},
        {u"index_columns",
         u"SELECT ic.object_id, ic.index_id, ic.column_id, ic.key_ordinal, ic.is_descending_key, ic.is_included_column "
         u"FROM sys.index_columns AS ic INNER JOIN sys.objects AS o ON o.object_id = ic.object_id "
         u"WHERE o.is_ms_shipped = 0 ORDER BY ic.object_id, ic.index_id, ic.is_included_column, ic.key_ordinal, "
         u"ic.index_column_id"},
        {u"partitions",
         u"SELECT p.object_id, p.index_id, p.partition_number, p.data_compression_desc FROM sys.partitions AS p "
         u"INNER JOIN sys.objects AS o ON o.object_id = p.object_id WHERE o.is_ms_shipped = 0 "
         u"AND o.type IN ('U', 'V', 'TT') ORDER BY p.object_id, p.index_id, p.partition_number"},
        {u"foreign_keys",
         u"SELECT f.object_id, f.parent_object_id, f.referenced_object_id, f.delete_referential_action, "
         u"f.update_referential_action, f.is_disabled, f.is_not_trusted, f.is_not_for_replication, f.is_system_named "
         u"FROM sys.foreign_keys AS f ORDER BY f.object_id"},
        {u"foreign_key_columns",
         u"SELECT fc.constraint_object_id, fc.constraint_column_id, fc.parent_column_id, fc.referenced_column_id "
         u"FROM sys.foreign_key_columns AS fc ORDER BY fc.constraint_object_id, fc.constraint_column_id"},
        {u"modules",
         u"SELECT m.object_id, m.definition, m.uses_ansi_nulls, m.uses_quoted_identifier, "
         u"OBJECTPROPERTY(m.object_id, 'IsEncrypted') AS is_encrypted FROM sys.sql_modules AS m "
         u"INNER JOIN sys.objects AS o ON o.object_id = m.object_id WHERE o.is_ms_shipped = 0 ORDER BY m.object_id"},
        {u"assembly_modules",
         u"SELECT am.object_id, asm.name AS assembly_name, am.assembly_class, am.assembly_method, "
         u"am.execute_as_principal_id, USER_NAME(am.execute_as_principal_id) AS execute_as_name FROM sys.assembly_modules AS am "
         u"INNER JOIN sys.assemblies AS asm ON asm.assembly_id = am.assembly_id ORDER BY am.object_id"},
        {u"parameters",
         u"SELECT pm.object_id, pm.parameter_id, pm.name, pm.user_type_id, pm.max_length, pm.precision, pm.scale, "
         u"pm.is_output FROM sys.parameters AS pm INNER JOIN sys.assembly_modules AS am ON am.object_id = pm.object_id "
         u"ORDER BY pm.object_id, pm.parameter_id"},
        {u"trigger_events",
         u"SELECT te.object_id, te.type_desc FROM sys.trigger_events AS te "
         u"INNER JOIN sys.assembly_modules AS am ON am.object_id = te.object_id ORDER BY te.object_id, te.type"},
        {u"sequences",
         u"SELECT sq.object_id, sq.user_type_id, sq.precision, CONVERT(nvarchar(40), sq.start_value) AS start_value, "
         u"CONVERT(nvarchar(40), sq.increment) AS increment, CONVERT(nvarchar(40), sq.minimum_value) AS minimum_value, "
         u"CONVERT(nvarchar(40), sq.maximum_value) AS maximum_value, sq.is_cycling, sq.is_cached, sq.cache_size "
         u"FROM sys.sequences AS sq ORDER BY sq.object_id"},
        {u"synonyms",
         u"SELECT sn.object_id, sn.base_object_name FROM sys.synonyms AS sn ORDER BY sn.object_id"},
        {u"triggers",
         u"SELECT tr.object_id, tr.is_disabled, tr.is_instead_of_trigger FROM sys.triggers AS tr WHERE tr.parent_class = 1 AND tr.is_ms_shipped = 0 "
         u"ORDER BY tr.object_id"},
        // The triggers set to fire first or last for a statement (sp_settriggerorder), of
        // tables and views and of the database.
        {u"trigger_order",
         u"SELECT te.object_id, te.type_desc, te.is_first, te.is_last FROM sys.trigger_events AS te "
         u"INNER JOIN sys.triggers AS tr ON tr.object_id = te.object_id WHERE (te.is_first = 1 OR te.is_last = 1) "
         u"AND tr.is_ms_shipped = 0 ORDER BY te.object_id, te.type"},
        // The database's own DDL triggers, which sys.objects does not hold.
        {u"database_triggers",
         u"SELECT tr.object_id, tr.name, tr.is_disabled, m.definition, m.uses_ansi_nulls, m.uses_quoted_identifier "
         u"FROM sys.triggers AS tr LEFT JOIN sys.sql_modules AS m ON m.object_id = tr.object_id "
         u"WHERE tr.parent_class = 0 AND tr.is_ms_shipped = 0 ORDER BY tr.object_id"},
        {u"dependencies",
         u"SELECT DISTINCT d.referencing_id, d.referenced_id FROM sys.sql_expression_dependencies AS d "
         u"WHERE d.referenced_id IS NOT NULL ORDER BY d.referencing_id, d.referenced_id"},
        {u"xml_schema_collections",
         u"SELECT x.xml_collection_id, SCHEMA_NAME(x.schema_id) AS schema_name, x.name, "
         u"CONVERT(nvarchar(max), XML_SCHEMA_NAMESPACE(SCHEMA_NAME(x.schema_id), x.name)) AS schema_text "
         u"FROM sys.xml_schema_collections AS x WHERE x.xml_collection_id > 65535 ORDER BY x.xml_collection_id"},
        {u"fulltext_catalogs",
         u"SELECT c.fulltext_catalog_id, c.name, c.is_default, c.is_accent_sensitivity_on FROM sys.fulltext_catalogs AS c "
         u"ORDER BY c.fulltext_catalog_id"},
        {u"fulltext_indexes",
         u"SELECT fi.object_id, fc.name AS catalog_name, i.name AS key_index_name FROM sys.fulltext_indexes AS fi "
         u"INNER JOIN sys.fulltext_catalogs AS fc ON fc.fulltext_catalog_id = fi.fulltext_catalog_id "
         u"INNER JOIN sys.indexes AS i ON i.object_id = fi.object_id AND i.index_id = fi.unique_index_id "
         u"ORDER BY fi.object_id"},
        {u"fulltext_index_columns",
         u"SELECT fc.object_id, fc.column_id, fc.type_column_id, fc.language_id FROM sys.fulltext_index_columns AS fc "
         u"ORDER BY fc.object_id, fc.column_id"},
        // What the database holds that this script does not write: each named by a "Not
        // scripted" line, and an object among them (object_id not NULL) left out with what
        // stands on it.
        {u"not_scripted",
         u"SELECT CONVERT(int, q.object_id) AS object_id, CONVERT(nvarchar(max), N'Service Broker queue ' + "
         u"QUOTENAME(SCHEMA_NAME(q.schema_id)) + N'.' + QUOTENAME(q.name) + N': Service Broker objects are not scripted') AS what "
         u"FROM sys.service_queues AS q WHERE q.is_ms_shipped = 0 "
         u"UNION ALL SELECT CONVERT(int, NULL), CONVERT(nvarchar(max), N'the FILESTREAM storage of column ' + "
         u"QUOTENAME(SCHEMA_NAME(t.schema_id)) + N'.' + QUOTENAME(t.name) + N'.' + QUOTENAME(c.name) + "
         u"N': the column is written as varbinary(max), without FILESTREAM') FROM sys.columns AS c "
         u"INNER JOIN sys.tables AS t ON t.object_id = c.object_id WHERE c.is_filestream = 1 AND t.is_ms_shipped = 0 "
         u"UNION ALL SELECT CONVERT(int, NULL), CONVERT(nvarchar(max), N'the change tracking of table ' + "
         u"QUOTENAME(SCHEMA_NAME(t.schema_id)) + N'.' + QUOTENAME(t.name) + N': ENABLE CHANGE_TRACKING is not scripted') "
         u"FROM sys.change_tracking_tables AS ct INNER JOIN sys.tables AS t ON t.object_id = ct.object_id "
         u"UNION ALL SELECT CONVERT(int, NULL), CONVERT(nvarchar(max), N'LOCK_ESCALATION = ' + t.lock_escalation_desc + "
         u"N' of table ' + QUOTENAME(SCHEMA_NAME(t.schema_id)) + N'.' + QUOTENAME(t.name) + N': the table is written without it') "
         u"FROM sys.tables AS t WHERE t.lock_escalation <> 0 AND t.is_ms_shipped = 0 "
         u"UNION ALL SELECT CONVERT(int, NULL), CONVERT(nvarchar(max), N'full-text stoplist ' + QUOTENAME(sl.name) + "
         u"N': full-text stoplists are not scripted') FROM sys.fulltext_stoplists AS sl "
         u"UNION ALL SELECT CONVERT(int, NULL), CONVERT(nvarchar(max), N'the STOPLIST of the full-text index on ' + "
         u"QUOTENAME(SCHEMA_NAME(o.schema_id)) + N'.' + QUOTENAME(o.name) + N': the index is written with the system stoplist') "
         u"FROM sys.fulltext_indexes AS fi INNER JOIN sys.objects AS o ON o.object_id = fi.object_id "
         u"WHERE fi.stoplist_id IS NULL OR fi.stoplist_id > 0 "
         u"UNION ALL SELECT CONVERT(int, t.object_id), CONVERT(nvarchar(max), N'FileTable ' + QUOTENAME(SCHEMA_NAME(t.schema_id)) + "
         u"N'.' + QUOTENAME(t.name) + N': FileTables are not scripted') FROM sys.tables AS t WHERE t.is_filetable = 1 "
         u"ORDER BY what"},
        {u"not_scripted_2016",
         u"SELECT CONVERT(int, sp.object_id) AS object_id, CONVERT(nvarchar(max), N'security policy ' + "
         u"QUOTENAME(SCHEMA_NAME(sp.schema_id)) + N'.' + QUOTENAME(sp.name) + N': row-level security policies are not scripted') "
         u"AS what FROM sys.security_policies AS sp WHERE sp.is_ms_shipped = 0 "
         u"UNION ALL SELECT CONVERT(int, et.object_id), CONVERT(nvarchar(max), N'external table ' + "
         u"QUOTENAME(SCHEMA_NAME(et.schema_id)) + N'.' + QUOTENAME(et.name) + N': external tables are not scripted') "
         u"FROM sys.external_tables AS et ORDER BY what",
         13},
        {u"roles",
         u"SELECT p.principal_id, p.name, USER_NAME(p.owning_principal_id) AS owner_name FROM sys.database_principals AS p "
         u"WHERE p.type = 'R' AND p.is_fixed_role = 0 AND p.principal_id > 0 ORDER BY p.principal_id"},
        {u"role_members",
         u"SELECT r.name AS role_name, USER_NAME(rm.member_principal_id) AS member_name "
         u"FROM sys.database_role_members AS rm INNER JOIN sys.database_principals AS r "
         u"ON r.principal_id = rm.role_principal_id WHERE r.is_fixed_role = 0 AND rm.member_principal_id > 4 "
         u"ORDER BY rm.role_principal_id, rm.member_principal_id"},
        // Every class of property; the value whole (a property holds up to 7,500 bytes), and
        // where the plain text would lose something its exact form: a binary value's bytes, a
        // datetime's seconds, a float's or real's digits past the sixth, money's past the
        // second.
        {u"extended_properties",
         u"SELECT ep.class, ep.major_id, ep.minor_id, ep.name, CONVERT(nvarchar(max), ep.value) AS value, "
         u"CONVERT(nvarchar(128), SQL_VARIANT_PROPERTY(ep.value, 'BaseType')) AS value_type, "
         u"CASE WHEN SQL_VARIANT_PROPERTY(ep.value, 'BaseType') IN ('binary', 'varbinary') "
         u"THEN CONVERT(nvarchar(max), CONVERT(varbinary(max), ep.value), 1) "
         u"WHEN SQL_VARIANT_PROPERTY(ep.value, 'BaseType') IN ('datetime', 'smalldatetime') "
         u"THEN CONVERT(nvarchar(max), CONVERT(datetime, ep.value), 121) "
         u"WHEN SQL_VARIANT_PROPERTY(ep.value, 'BaseType') IN ('float', 'real') "
         u"THEN CONVERT(nvarchar(max), CONVERT(float, ep.value), 2) "
         u"WHEN SQL_VARIANT_PROPERTY(ep.value, 'BaseType') IN ('money', 'smallmoney') "
         u"THEN CONVERT(nvarchar(max), CONVERT(money, ep.value), 2) END AS value_text, "
         u"CONVERT(sysname, CASE WHEN ep.class = 3 THEN SCHEMA_NAME(ep.major_id) END) AS schema_name, ep.class_desc "
         u"FROM sys.extended_properties AS ep ORDER BY ep.class, ep.major_id, ep.minor_id, ep.name"},
    };
    return s_aQueries;
}

// Copies the queries a server of this major version can run. For 13 the three entries marked 13
// that read temporal tables, column options and masks are kept, with not_scripted_2016, while
// graph_and_retention (14) and ledger_tables (16) drop out. Nothing downstream has to know: a
// query that was not run reads as a result without rows.
std::vector<TQVCatalogQuery> DravikCatalogQueries(int p_iMajor) {
    std::vector<TQVCatalogQuery> a;
    for (const TQVCatalogQuery& q : DravikCatalogQueries())
        if (q.m_iSinceMajor <= p_iMajor) a.push_back(q);
    return a;
}

// Sets one flag for each letter found, so "TVD" asks for tables, views and defaults. Only capital
// letters match, an unknown letter is passed over, and a repeated one changes nothing. An empty
// text returns the kinds as TQVScriptKinds sets them by default.
TQVScriptKinds ScriptKindsFromLetters(const WideString& p_wsLetters) {
    TQVScriptKinds k;
    // The switch is the whole body of the loop, so each break leaves the switch and the loop goes
    // on with the next letter.
    for (char16_t c : p_wsLetters) switch (c) {
            case u'D': k.m_bDefaults = true; break;
            case u'F': k.m_bFunctions = true; break;
            case u'S': k.m_bProcs = true; break;
            case u'R': k.m_bRules = true; break;
            case u'T': k.m_bTables = true; break;
            case u'I': k.m_bTriggers = true; break;
            case u'X': k.m_bUDTs = true; break;
            case u'V': k.m_bViews = true; break;
            case u'E': k.m_bExtendedProps = true; break;
            case u'O': k.m_bUnicode = true; break;
            default: break;
        }
    return k;
}

// Only the closing bracket is doubled, since it alone can end a bracketed name: a]b becomes
// [a]]b]. A line break in the name passes through unchanged, which is why names are also put to
// BreaksBatches.
WideString QuoteSQLName(WideStringView p_wsName) { return u"[" + ReplaceAllWide(p_wsName, u"]", u"]]") + u"]"; }
// Doubles each quote and marks the text as Unicode: O'Brien becomes N'O''Brien'. Where the syntax
// wants a literal without the N, callers build it themselves or cut off the first character.
WideString QuoteSQLLiteral(WideStringView p_wsText) { return u"N'" + ReplaceAllWide(p_wsText, u"'", u"''") + u"'"; }

namespace {

// The rows of one catalog query, read by column name; a missing query reads as no rows.
class TRows {
public:
    // Finds the result by its query name and maps each column name, case folded, to its position.
    // The object keeps a pointer into the catalog and copies no rows, so the catalog must outlive
    // it. For a missing query both members stay empty and the readers below fall back to their
    // defaults.
    TRows(const TQVCatalog& p_oCatalog, const WideString& p_wsName) {
        const auto it = p_oCatalog.find(p_wsName);
        if (it == p_oCatalog.end()) return;
        m_pSet = &it->second;
        for (std::size_t i = 0; i < m_pSet->m_aColumns.size(); ++i) m_oColumns[FoldCase(m_pSet->m_aColumns[i])] = i;
    }
    // Zero for a missing query, so a loop up to Count() needs no separate test for a server that
    // lacks the view.
    std::size_t Count() const { return m_pSet ? m_pSet->m_aRows.size() : 0; }
    // Returns nullptr for a column the result does not have or a row too short to hold it, and
    // otherwise the cell, which may itself be NULL. The row number is not checked: callers keep it
    // below Count(). With no result set the column map is empty, so the function returns before it
    // would use the null m_pSet. The pointer stays good as long as the catalog does, and Load
    // relies on that for module definitions.
    const std::optional<WideString>* Cell(std::size_t p_iRow, const char16_t* p_wsColumn) const {
        const auto it = m_oColumns.find(FoldCase(p_wsColumn));
        if (it == m_oColumns.end() || it->second >= m_pSet->m_aRows[p_iRow].size()) return nullptr;
        return &m_pSet->m_aRows[p_iRow][it->second];
    }
    // NULL, a missing column and an empty text all come back as an empty string. Where the
    // difference matters, as with a definition the login cannot see, callers ask IsNull as well.
    WideString Text(std::size_t p_iRow, const char16_t* p_wsColumn) const {
        const auto* p = Cell(p_iRow, p_wsColumn);
        return p && *p ? **p : WideString();
    }
    // A column that is not in the result counts as NULL, so an older catalog and a NULL value take
    // the same path.
    bool IsNull(std::size_t p_iRow, const char16_t* p_wsColumn) const {
        const auto* p = Cell(p_iRow, p_wsColumn);
        return !p || !*p;
    }
    // Zero stands for NULL, for a missing column and for text that is not a number. The rest of
    // the code leans on this: an id of 0 means that there is no parent, rule, default or history
    // table.
    long long Int(std::size_t p_iRow, const char16_t* p_wsColumn) const {
        long long i = 0;
        return TryWideToInt(TrimWide(Text(p_iRow, p_wsColumn)), i) ? i : 0;
    }
    // True for "1" or "true" in any case, with blanks around it ignored. NULL and everything else
    // read as false, so a flag whose absence should mean true needs the overload with a default.
    bool Bool(std::size_t p_iRow, const char16_t* p_wsColumn) const {
        const WideString ws = TrimWide(Text(p_iRow, p_wsColumn));
        return ws == u"1" || SameText(ws, u"true");
    }
    // A flag whose absence (an older server's catalog, NULL) means p_bDefault.
    bool Bool(std::size_t p_iRow, const char16_t* p_wsColumn, bool p_bDefault) const {
        return IsNull(p_iRow, p_wsColumn) ? p_bDefault : Bool(p_iRow, p_wsColumn);
    }

private:
    // Not owned; null when the query was not run.
    const TQVResultSet* m_pSet = nullptr;
    // Folded column name to its position in a row.
    std::map<WideString, std::size_t> m_oColumns;
};

// Digits with an optional sign, decimal point and exponent: safe to write bare.
bool IsNumberText(const WideString& p_ws) {
    // Guards values that go into the script without quotes. "-1.5E+10" passes: the minus stands
    // first, the E follows a digit and the plus follows the E. An empty text fails, and so does
    // any text with a blank, quote or semicolon in it, so callers trim before they ask.
    if (p_ws.empty()) return false;
    bool bDigit = false;
    for (std::size_t i = 0; i < p_ws.size(); ++i) {
        const char16_t c = p_ws[i];
        // A sign is accepted only as the first character or straight after e or E, and the
        // exponent letter only once a digit has been seen, so "E5" is refused.
        if (c >= u'0' && c <= u'9')
            bDigit = true;
        else if (!(c == u'.' || ((c == u'-' || c == u'+') && (i == 0 || p_ws[i - 1] == u'e' || p_ws[i - 1] == u'E')) ||
                   ((c == u'e' || c == u'E') && bDigit)))
            return false;
    }
    // Texts made of signs and points alone, such as "-" or ".", get through the loop but hold no
    // digit, and end as false here.
    return bDigit;
}

// "0x" and hex digits: an assembly's image as the server converts it.
bool IsHexText(const WideString& p_ws) {
    // At least one digit must follow the prefix: "0x4D" passes and "0x" alone does not. Like
    // numbers, such text is written into the script without quotes.
    if (p_ws.size() < 3 || p_ws[0] != u'0' || (p_ws[1] != u'x' && p_ws[1] != u'X')) return false;
    return std::all_of(p_ws.begin() + 2, p_ws.end(), [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

// One row of sys.types, built-in types included, since a column's type id may point at either.
// m_oTypes holds them by user_type_id. An alias type finds its base by looking m_iSystemTypeId up
// in the same map, where a built-in type stands under an id equal to its system type id.
struct TType {
    WideString m_wsSchema, m_wsName;
    // The length is in bytes, with -1 for max, as the catalog gives it; TypeText turns it into the
    // number that stands in brackets.
    long long m_iSystemTypeId = 0, m_iMaxLength = 0, m_iPrecision = 0, m_iScale = 0;
    bool m_bNullable = true, m_bUserDefined = false;
    // Object ids of a rule and a default bound to the type, 0 for none. ScriptTypeBindings writes
    // them, and ScriptTables compares them with a column's own to see what the column inherits.
    long long m_iRule = 0, m_iDefault = 0;
    // A CLR type names its assembly and class; a table type, the object that holds its columns.
    bool m_bAssemblyType = false, m_bTableType = false;
    WideString m_wsAssembly, m_wsAssemblyClass;
    // The id of the object of type TT in m_aObjects. Columns, indexes and checks of a table type
    // hang on that object, not on the type.
    long long m_iTableObject = 0;
    bool m_bMemoryOptimized = false;  // a table type's
};

// One column of a table, view, table type or CLR table function. At most one of m_bComputed and
// m_bHiddenComputed is set; the second leads to the object being left out before anything is
// written.
struct TColumn {
    long long m_iId = 0;
    WideString m_wsName;
    // m_iType is a user_type_id, the key into m_oTypes. An id that is missing there makes the
    // whole object unwritable, which UnknownType finds out.
    long long m_iType = 0, m_iMaxLength = 0, m_iPrecision = 0, m_iScale = 0;
    bool m_bNullable = true, m_bIdentity = false, m_bRowGuid = false, m_bPersisted = false, m_bXmlDocument = false;
    WideString m_wsSeed, m_wsIncrement, m_wsComputed, m_wsCollation;
    bool m_bComputed = false, m_bHiddenComputed = false, m_bSparse = false, m_bColumnSet = false, m_bIdentityNotForReplication = false;
    // m_iDefault may be the id of a default constraint or of a stand-alone default object bound to
    // the column. Binding tells them apart by the parent id, which only the constraint has.
    long long m_iDefault = 0, m_iRule = 0, m_iXmlCollection = 0;
    // SQL Server 2016 on: GENERATED ALWAYS AS ROW START (1) or END (2), HIDDEN, the masking
    // function, and an Always Encrypted column's key, type and algorithm.
    long long m_iGeneratedAlways = 0;
    bool m_bHidden = false, m_bMasked = false;
    // An empty m_wsEncryptionKey means that the column is not encrypted; the type and algorithm
    // are read only when it is filled. The key's database serves only to name the key in a
    // message.
    WideString m_wsMask, m_wsEncryptionKey, m_wsEncryptionType, m_wsEncryptionAlgorithm, m_wsEncryptionKeyDatabase;
};

// A column's place within the index is its place in m_aColumns; it has no number of its own here.
struct TIndexColumn {
    long long m_iColumn = 0;
    bool m_bDescending = false, m_bIncluded = false;
};

// One row of sys.indexes, and so also a heap, a primary key or a unique constraint. Which
// statement an entry turns into depends on m_iType, the two key flags and whether its table is
// memory-optimized.
struct TIndex {
    // Index id 0 is the heap and 1 the clustered index, and a table has one or the other.
    // ScriptTables uses this to find the entry that holds the table's rows.
    long long m_iId = 0;
    WideString m_wsName, m_wsDataSpace;
    long long m_iType = 0;
    bool m_bUnique = false, m_bPrimaryKey = false, m_bUniqueConstraint = false, m_bSystemNamed = false;
    // Zero means that no fill factor was set, and then the option is not written.
    long long m_iFillFactor = 0;
    // The lock flags start as true because ON is the usual setting; Load also reads a NULL there
    // as true, so a missing value does not turn locks off in the script.
    bool m_bPadded = false, m_bIgnoreDupKey = false, m_bNoRecompute = false, m_bAllowRowLocks = true,
         m_bAllowPageLocks = true, m_bDisabled = false;
    WideString m_wsFilter;                                        // the WHERE of a filtered index, as the server keeps it
    bool m_bHiddenFilter = false;                                 // filtered, but the login cannot see the filter
    WideString m_wsCompression;                                   // NONE, ROW, PAGE, COLUMNSTORE, COLUMNSTORE_ARCHIVE (of partition 1)
    std::vector<std::pair<long long, WideString>> m_aPartitions;  // each partition's number and compression
    long long m_iUsingXmlIndex = 0;                               // a secondary XML index: the primary one it is built on
    WideString m_wsXmlSecondaryType;                              // PATH, VALUE or PROPERTY
    // A spatial index's tessellation: scheme, bounding box, grid densities, cells per object.
    WideString m_wsTessellation, m_aBoundingBox[4], m_aGrids[4], m_wsCellsPerObject;
    WideString m_wsBucketCount;  // a hash index's
    // Key columns in key order, then the included ones, as the index_columns query sorts them.
    std::vector<TIndexColumn> m_aColumns;
};

// Index types of sys.indexes.
enum : long long {
    // A table without a clustered index has such a row. It has no name and gets no CREATE INDEX,
    // but it carries the table's filegroup and compression.
    itHeap = 0,
    itClustered = 1,
    itNonClustered = 2,
    itXml = 3,
    itSpatial = 4,
    itClusteredColumnstore = 5,
    itNonClusteredColumnstore = 6,
    itHash = 7
};

// A CLR module's entry point and parameters.
struct TParameter {
    // Id 0 is the return value of a function, not a parameter; ScriptExternalModule takes it out
    // of the list.
    long long m_iId = 0;
    WideString m_wsName;
    long long m_iType = 0, m_iMaxLength = 0, m_iPrecision = 0, m_iScale = 0;
    bool m_bOutput = false;
};
// Present only for an object with a row in assembly_modules. ScriptModule looks at this pointer
// first, so a CLR module never reaches the code that expects a T-SQL text.
struct TExternal {
    WideString m_wsAssembly, m_wsClass, m_wsMethod;
    bool m_bExecuteAsOwner = false;  // execute_as_principal_id -2
    WideString m_wsExecuteAsUser;    // EXECUTE AS a named user
    std::vector<TParameter> m_aParameters;
    std::vector<WideString> m_aEvents;  // a CLR trigger's statements
};

// One row of sys.objects of any kind: tables, views, constraints, triggers, modules, sequences and
// synonyms, told apart by the type code. The fields that do not belong to a kind keep their
// defaults. The unique_ptr makes it movable but not copyable, so it is passed by reference or
// pointer.
struct TObject {
    long long m_iId = 0;
    WideString m_wsSchema, m_wsName, m_wsType;
    // The table or view that a constraint or trigger stands on, 0 for an object of its own. This
    // is also what tells a default constraint from a stand-alone default, since both have type D.
    long long m_iParent = 0;
    std::vector<TColumn> m_aColumns;
    std::vector<TIndex> m_aIndexes;
    // Points at the cell inside the catalog, so a long text is not copied. It is nullptr when the
    // object has no row in modules, and points at an empty optional when the definition is NULL;
    // ScriptModule checks for both.
    const std::optional<WideString>* m_pDefinition = nullptr;
    bool m_bEncrypted = false;  // the catalog says so; a NULL definition otherwise is one the login cannot see
    bool m_bAnsiNulls = true, m_bQuotedIdentifier = true, m_bDisabled = false, m_bInsteadOf = false;
    // Ids of the objects this one refers to. Some may not be loaded, such as system objects, so
    // each goes through Find and a null result is passed over.
    std::vector<long long> m_aDependsOn;
    WideString m_wsTextImageSpace;  // where a table keeps its text, image, xml and max columns
    // Doubles as the sign of a memory-optimized table: the code tests whether it is empty to
    // choose between the two forms of CREATE TABLE. Load therefore never leaves it empty for such
    // a table.
    WideString m_wsDurability;      // a memory-optimized table's: SCHEMA_AND_DATA or SCHEMA_ONLY; empty for others
    // A system-versioned table (temporal type 2) with its period's columns and history table
    // (which has temporal type 1), how long the history is kept ("6 MONTHS"; empty: for ever);
    // a graph table; a ledger table (its type, the view over it).
    long long m_iTemporalType = 0, m_iHistoryTable = 0, m_iPeriodStart = 0, m_iPeriodEnd = 0;
    WideString m_wsRetention;
    bool m_bNode = false, m_bEdge = false;
    long long m_iLedgerType = 0, m_iLedgerView = 0;
    std::unique_ptr<TExternal> m_pExternal;  // a CLR module's entry point
};

// Writes one script and is then spent, as Run moves the text out of it. It keeps references to the
// catalog and to the progress function, both of which have to live until Run returns. Every
// section follows one pattern: read rows, look up the objects by id, skip or name what is left
// out, and pass finished statements to Batch.
class TScripter {
public:
    TScripter(const TQVCatalog& p_oCatalog, const TQVScriptKinds& p_kKinds, const WideString& p_wsSeparator,
              const TQVScriptProgress& p_fnProgress, std::vector<WideString>* p_pLeftOut)
        : m_oCatalog(p_oCatalog), m_kKinds(p_kKinds), m_wsSeparator(p_wsSeparator), m_fnProgress(p_fnProgress), m_pLeftOut(p_pLeftOut) {}

    // Returns the whole script. Load must come first because it fills the maps and settles what is
    // left out before any section writes. The sections then follow in an order that puts owners
    // before what they own, types before the columns that use them, and tables before their
    // triggers and full-text indexes.
    WideString Run() {
        Load();
        if (IsCaseSensitiveCollation(m_wsDatabaseCollation)) {
            // The program reading the script compares its names case-sensitively. The name
            // stands on a comment line only when it cannot end that line.
            bool bPlain = !m_wsDatabaseCollation.empty();
            for (char16_t c : m_wsDatabaseCollation)
                bPlain = bPlain && ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_');
            // The first line, before the lines of what reading the catalog left out.
            m_wsScript.insert(0, WideString(c_wsCaseSensitiveScriptLine) +
                                     (bPlain ? m_wsDatabaseCollation : WideString(u"(its name is not shown)")) + u"\r\n");
        }
        // Roles and schemas open the script because later statements place objects in those
        // schemas and may name a role as owner.
        ScriptRolesAndSchemas();
        ScriptAssemblies();
        // Also fills m_oXmlCollections, which TypeText reads for typed xml columns. If it ran
        // after the types or tables, those columns would be written as plain xml.
        ScriptXmlSchemaCollections();
        if (m_kKinds.m_bUDTs) ScriptTypes();
        ScriptSequences();
        // Rules and defaults are made before any binding, since sp_bindrule and sp_bindefault name
        // an object that must exist. The types they are bound to stand above already.
        if (m_kKinds.m_bRules) ScriptModulesOfType({u"R"}, u"rules");
        if (m_kKinds.m_bDefaults) ScriptModulesOfType({u"D"}, u"defaults");
        if (m_kKinds.m_bUDTs) ScriptTypeBindings();
        ScriptFulltextCatalogs();
        if (m_kKinds.m_bTables) {
            // Puts the functions that computed columns, checks and defaults call ahead of the
            // tables and marks them as scripted, so that ScriptModules does not write them again.
            ScriptFunctionsTablesUse();
            ScriptTables();
        }
        ScriptModules();
        // After ScriptModules, because a trigger may stand on a view as well as on a table. TR is
        // a T-SQL trigger and TA a CLR one.
        if (m_kKinds.m_bTriggers) ScriptModulesOfType({u"TR", u"TA"}, u"triggers");
        if (m_kKinds.m_bTriggers) ScriptDatabaseTriggers();
        // A full-text index names a unique index of its table and a catalog, so it can only follow
        // the tables and ScriptFulltextCatalogs.
        if (m_kKinds.m_bTables) ScriptFulltextIndexes();
        ScriptSynonyms();
        if (m_kKinds.m_bExtendedProps) ScriptExtendedProperties();
        return std::move(m_wsScript);
    }

private:
    // An empty function is allowed and means that nobody listens.
    void Progress(const WideString& p_ws) {
        if (m_fnProgress) m_fnProgress(p_ws);
    }
    // One statement and the separator after it. A text with a line that reads as the
    // separator (a name, a literal, a definition holding a line break and GO) would end its
    // batch there, for this program's reader as for the server's tools: such a statement is
    // not written, and named (p_wsWhat, else by its first line) instead.
    bool Batch(const WideString& p_wsText, const WideString& p_wsWhat = WideString()) {
        // The line break put in front makes the very first line count as a line start, so a text
        // that opens with the separator is caught as well. BreaksBatches looks only at what
        // follows a line break.
        if (BreaksBatches(u"\n" + p_wsText)) {
            WideString wsWhat = p_wsWhat;
            if (wsWhat.empty()) {
                // Builds a name for the message from the first line that is not blank. If no line
                // break follows, find_first_of gives npos, and substr then simply takes the rest
                // of the text.
                const std::size_t iStart = p_wsText.find_first_not_of(u" \t\r\n");
                const WideString wsLine = iStart == WideString::npos ? WideString()
                                                                     : p_wsText.substr(iStart, p_wsText.find_first_of(u"\r\n", iStart) - iStart);
                // A line over 80 characters is cut to 77 and three dots, which makes 80 again.
                wsWhat = u"the statement " + (wsLine.size() > 80 ? wsLine.substr(0, 77) + u"..." : wsLine);
            }
            LeaveOut(wsWhat + u": its text holds a line that reads " + m_wsSeparator + u", which would end its batch");
            return false;
        }
        m_wsScript += p_wsText;
        // The separator has to stand on a line of its own. A text that already ends in a line feed
        // gets no second one, so no empty line appears.
        if (m_wsScript.empty() || m_wsScript.back() != u'\n') m_wsScript += u"\r\n";
        m_wsScript += m_wsSeparator;
        m_wsScript += u"\r\n";
        return true;
    }
    // Null for an id that was not loaded, 0 included. The pointer goes into m_aObjects, which is
    // filled only at the start of Load and does not grow later, so sections may keep such pointers
    // while they work.
    const TObject* Find(long long p_iId) const {
        const auto it = m_oIndex.find(p_iId);
        return it == m_oIndex.end() ? nullptr : &m_aObjects[it->second];
    }
    TObject* Find(long long p_iId) {
        const auto it = m_oIndex.find(p_iId);
        return it == m_oIndex.end() ? nullptr : &m_aObjects[it->second];
    }
    // Calls p_fnRow(rows, row, object) for each row of a catalog query whose p_wsKey column
    // names a loaded object; rows of other objects are passed over.
    template <class TFn>
    void ForEachObjectRow(const WideString& p_wsQuery, const char16_t* p_wsKey, TFn&& p_fnRow) {
        // The object must be loaded before the rows that describe it: a row whose key is not in
        // m_oIndex yet is dropped without a word. That is why Load reads the objects before it
        // calls this.
        const TRows oRows(m_oCatalog, p_wsQuery);
        for (std::size_t i = 0; i < oRows.Count(); ++i)
            if (TObject* p = Find(oRows.Int(i, p_wsKey))) p_fnRow(oRows, i, *p);
    }
    // Schema and name, each in brackets, such as [dbo].[Orders].
    static WideString Qualified(const TObject& p_o) { return QuoteSQLName(p_o.m_wsSchema) + u"." + QuoteSQLName(p_o.m_wsName); }
    // Searches by column_id, not by position, because ids have gaps once columns were dropped.
    // Null when there is no such column, also for id 0.
    static const TColumn* Column(const TObject& p_o, long long p_iId) {
        for (const TColumn& c : p_o.m_aColumns)
            if (c.m_iId == p_iId) return &c;
        return nullptr;
    }
    // Falls back to a made-up name such as [column 7] when the object or the column is unknown, so
    // that it can always return text.
    static WideString ColumnName(const TObject* p_p, long long p_iId) {
        const TColumn* p = p_p ? Column(*p_p, p_iId) : nullptr;
        return QuoteSQLName(p ? p->m_wsName : u"column " + IntToWide(p_iId));
    }

    // max_length, precision and scale: the size of a type, column or parameter.
    static void ReadSize(const TRows& p_oRows, std::size_t p_iRow, long long& p_iMaxLength, long long& p_iPrecision,
                         long long& p_iScale) {
        p_iMaxLength = p_oRows.Int(p_iRow, u"max_length");
        p_iPrecision = p_oRows.Int(p_iRow, u"precision");
        p_iScale = p_oRows.Int(p_iRow, u"scale");
    }

    // Fills every map from the catalog in an order that counts. Objects come first, since the
    // other rows attach to them; columns before their options and masks; temporal rows before
    // ledger rows; indexes before their partitions and columns; CLR modules before their
    // parameters and events. The check for what cannot be written closes it because it looks at
    // all of these.
    void Load() {
        const TRows oTypes(m_oCatalog, u"types");
        for (std::size_t i = 0; i < oTypes.Count(); ++i) {
            TType t;
            t.m_wsSchema = oTypes.Text(i, u"schema_name");
            t.m_wsName = oTypes.Text(i, u"name");
            t.m_iSystemTypeId = oTypes.Int(i, u"system_type_id");
            ReadSize(oTypes, i, t.m_iMaxLength, t.m_iPrecision, t.m_iScale);
            t.m_bNullable = oTypes.Bool(i, u"is_nullable");
            t.m_bUserDefined = oTypes.Bool(i, u"is_user_defined");
            t.m_iRule = oTypes.Int(i, u"rule_object_id");
            t.m_iDefault = oTypes.Int(i, u"default_object_id");
            t.m_bAssemblyType = oTypes.Bool(i, u"is_assembly_type");
            t.m_bTableType = oTypes.Bool(i, u"is_table_type");
            t.m_wsAssembly = oTypes.Text(i, u"assembly_name");
            t.m_wsAssemblyClass = oTypes.Text(i, u"assembly_class");
            t.m_iTableObject = oTypes.Int(i, u"type_table_object_id");
            t.m_bMemoryOptimized = oTypes.Bool(i, u"is_memory_optimized");
            // The map sorts and finds types by id, while this list keeps the order of the query,
            // which ScriptTypes and ScriptTypeBindings follow.
            m_aTypeOrder.push_back(oTypes.Int(i, u"user_type_id"));
            m_oTypes[m_aTypeOrder.back()] = std::move(t);
        }
        const TRows oObjects(m_oCatalog, u"objects");
        m_aObjects.reserve(oObjects.Count());
        for (std::size_t i = 0; i < oObjects.Count(); ++i) {
            TObject o;
            o.m_iId = oObjects.Int(i, u"object_id");
            o.m_wsSchema = oObjects.Text(i, u"schema_name");
            o.m_wsName = oObjects.Text(i, u"name");
            // sys.objects keeps the type as char(2), so a table arrives as "U" and a blank.
            // Trimmed, it can be compared with the one-letter codes used from here on.
            o.m_wsType = TrimWide(oObjects.Text(i, u"type"));
            o.m_iParent = oObjects.Int(i, u"parent_object_id");
            // The index stores positions rather than pointers, so it stays right while the vector
            // is being filled.
            m_oIndex[o.m_iId] = m_aObjects.size();
            m_aObjects.push_back(std::move(o));
        }
        ForEachObjectRow(u"tables", u"object_id", [](const TRows& oTables, std::size_t i, TObject& o) {
            o.m_wsTextImageSpace = oTables.Text(i, u"lob_data_space_name");
            if (oTables.Bool(i, u"is_memory_optimized")) {
                o.m_wsDurability = UpperCase(TrimWide(oTables.Text(i, u"durability_desc")));
                // A missing description still has to leave a non-empty text, because an empty one
                // would make the table count as an ordinary disk table. SCHEMA_AND_DATA is also
                // the server's own default.
                if (o.m_wsDurability.empty()) o.m_wsDurability = u"SCHEMA_AND_DATA";
            }
        });
        ForEachObjectRow(u"columns", u"object_id", [](const TRows& oColumns, std::size_t i, TObject& o) {
            TColumn c;
            c.m_iId = oColumns.Int(i, u"column_id");
            c.m_wsName = oColumns.Text(i, u"name");
            c.m_iType = oColumns.Int(i, u"user_type_id");
            ReadSize(oColumns, i, c.m_iMaxLength, c.m_iPrecision, c.m_iScale);
            c.m_bNullable = oColumns.Bool(i, u"is_nullable");
            c.m_bIdentity = oColumns.Bool(i, u"is_identity");
            c.m_bRowGuid = oColumns.Bool(i, u"is_rowguidcol");
            c.m_wsSeed = oColumns.Text(i, u"seed_value");
            c.m_wsIncrement = oColumns.Text(i, u"increment_value");
            // A computed column has a row in sys.computed_columns (is_persisted is never NULL
            // there), even where the login cannot see its definition.
            c.m_bComputed = !oColumns.IsNull(i, u"computed_definition");
            c.m_bHiddenComputed = !c.m_bComputed && !oColumns.IsNull(i, u"is_persisted");
            c.m_wsComputed = oColumns.Text(i, u"computed_definition");
            c.m_bPersisted = oColumns.Bool(i, u"is_persisted");
            c.m_iDefault = oColumns.Int(i, u"default_object_id");
            c.m_iRule = oColumns.Int(i, u"rule_object_id");
            c.m_iXmlCollection = oColumns.Int(i, u"xml_collection_id");
            c.m_bXmlDocument = oColumns.Bool(i, u"is_xml_document");
            c.m_wsCollation = oColumns.Text(i, u"collation_name");
            c.m_bSparse = oColumns.Bool(i, u"is_sparse");
            c.m_bColumnSet = oColumns.Bool(i, u"is_column_set");
            c.m_bIdentityNotForReplication = oColumns.Bool(i, u"is_not_for_replication");
            o.m_aColumns.push_back(std::move(c));
        });
        ForEachObjectRow(u"temporal_tables", u"object_id", [](const TRows& oTables, std::size_t i, TObject& o) {
            o.m_iTemporalType = oTables.Int(i, u"temporal_type");
            o.m_iHistoryTable = oTables.Int(i, u"history_table_id");
            o.m_iPeriodStart = oTables.Int(i, u"start_column_id");
            o.m_iPeriodEnd = oTables.Int(i, u"end_column_id");
        });
        ForEachObjectRow(u"graph_and_retention", u"object_id", [](const TRows& oTables, std::size_t i, TObject& o) {
            o.m_bNode = oTables.Bool(i, u"is_node");
            o.m_bEdge = oTables.Bool(i, u"is_edge");
            const long long iPeriod = oTables.Int(i, u"history_retention_period");
            const WideString wsUnit = UpperCase(TrimWide(oTables.Text(i, u"history_retention_period_unit_desc")));
            // The unit comes in the singular: 6 and MONTH give "6 MONTHS", 1 and YEAR give "1
            // YEAR". An infinite period leaves the text empty, and then no retention clause is
            // written.
            if (iPeriod > 0 && !wsUnit.empty() && wsUnit != u"INFINITE")
                o.m_wsRetention = IntToWide(iPeriod) + u" " + wsUnit + (iPeriod == 1 ? u"" : u"S");
        });
        ForEachObjectRow(u"ledger_tables", u"object_id", [](const TRows& oTables, std::size_t i, TObject& o) {
            o.m_iLedgerType = oTables.Int(i, u"ledger_type");
            o.m_iLedgerView = oTables.Int(i, u"ledger_view_id");
            // Fills the history table only where the temporal_tables rows, read above, left it at
            // 0, so a value already there is not replaced.
            if (!o.m_iHistoryTable) o.m_iHistoryTable = oTables.Int(i, u"history_table_id");
        });
        // The rows belong to columns loaded before. A row whose column is not found changes
        // nothing, and a column without a row keeps the defaults, which mean a plain visible
        // column.
        ForEachObjectRow(u"column_options", u"object_id", [](const TRows& oColumns, std::size_t i, TObject& o) {
            for (TColumn& c : o.m_aColumns)
                if (c.m_iId == oColumns.Int(i, u"column_id")) {
                    c.m_iGeneratedAlways = oColumns.Int(i, u"generated_always_type");
                    c.m_bHidden = oColumns.Bool(i, u"is_hidden");
                    c.m_wsEncryptionKey = oColumns.Text(i, u"column_encryption_key_name");
                    c.m_wsEncryptionType = UpperCase(TrimWide(oColumns.Text(i, u"encryption_type_desc")));
                    c.m_wsEncryptionAlgorithm = TrimWide(oColumns.Text(i, u"encryption_algorithm_name"));
                    c.m_wsEncryptionKeyDatabase = oColumns.Text(i, u"column_encryption_key_database_name");
                }
        });
        ForEachObjectRow(u"masked_columns", u"object_id", [](const TRows& oColumns, std::size_t i, TObject& o) {
            for (TColumn& c : o.m_aColumns)
                if (c.m_iId == oColumns.Int(i, u"column_id")) {
                    c.m_bMasked = true;
                    c.m_wsMask = oColumns.Text(i, u"masking_function");
                }
        });
        ForEachObjectRow(u"indexes", u"object_id", [](const TRows& oIndexes, std::size_t i, TObject& o) {
            TIndex x;
            x.m_iId = oIndexes.Int(i, u"index_id");
            x.m_wsName = oIndexes.Text(i, u"name");
            x.m_iType = oIndexes.Int(i, u"type");
            x.m_bUnique = oIndexes.Bool(i, u"is_unique");
            x.m_bPrimaryKey = oIndexes.Bool(i, u"is_primary_key");
            x.m_bUniqueConstraint = oIndexes.Bool(i, u"is_unique_constraint");
            x.m_wsDataSpace = oIndexes.Text(i, u"data_space_name");
            x.m_bSystemNamed = oIndexes.Bool(i, u"is_system_named");
            x.m_iFillFactor = oIndexes.Int(i, u"fill_factor");
            x.m_bPadded = oIndexes.Bool(i, u"is_padded");
            x.m_bIgnoreDupKey = oIndexes.Bool(i, u"ignore_dup_key");
            x.m_bNoRecompute = oIndexes.Bool(i, u"no_recompute");
            x.m_bAllowRowLocks = oIndexes.Bool(i, u"allow_row_locks", true);
            x.m_bAllowPageLocks = oIndexes.Bool(i, u"allow_page_locks", true);
            x.m_bDisabled = oIndexes.Bool(i, u"is_disabled");
            // For a filtered index the text and its absence are both noted. A NULL filter means
            // that the login cannot see it, and ScriptIndexes then leaves the index out instead of
            // writing one over all rows.
            if (oIndexes.Bool(i, u"has_filter")) {
                x.m_wsFilter = oIndexes.Text(i, u"filter_definition");
                x.m_bHiddenFilter = oIndexes.IsNull(i, u"filter_definition");
            }
            x.m_wsCompression = UpperCase(TrimWide(oIndexes.Text(i, u"data_compression_desc")));
            x.m_iUsingXmlIndex = oIndexes.Int(i, u"using_xml_index_id");
            x.m_wsXmlSecondaryType = UpperCase(TrimWide(oIndexes.Text(i, u"secondary_type_desc")));
            x.m_wsTessellation = UpperCase(TrimWide(oIndexes.Text(i, u"tessellation_scheme")));
            const char16_t* const aBox[] = {u"bounding_box_xmin", u"bounding_box_ymin", u"bounding_box_xmax",
                                            u"bounding_box_ymax"};
            const char16_t* const aGrids[] = {u"level_1_grid_desc", u"level_2_grid_desc", u"level_3_grid_desc",
                                              u"level_4_grid_desc"};
            // The four box values are kept in the order xmin, ymin, xmax, ymax, and the grids from
            // level 1 to 4; ScriptSpatialIndex writes them by these positions.
            for (int k = 0; k < 4; ++k) {
                x.m_aBoundingBox[k] = TrimWide(oIndexes.Text(i, aBox[k]));
                x.m_aGrids[k] = UpperCase(TrimWide(oIndexes.Text(i, aGrids[k])));
            }
            x.m_wsCellsPerObject = TrimWide(oIndexes.Text(i, u"cells_per_object"));
            x.m_wsBucketCount = TrimWide(oIndexes.Text(i, u"bucket_count"));
            o.m_aIndexes.push_back(std::move(x));
        });
        // Partitions find their index by index_id within the object and are appended in the order
        // of partition_number. Rows for an index that was not loaded, such as a hypothetical one,
        // match nothing.
        ForEachObjectRow(u"partitions", u"object_id", [](const TRows& oPartitions, std::size_t i, TObject& o) {
            const long long iIndex = oPartitions.Int(i, u"index_id");
            for (TIndex& x : o.m_aIndexes)
                if (x.m_iId == iIndex)
                    x.m_aPartitions.emplace_back(oPartitions.Int(i, u"partition_number"),
                                                 UpperCase(TrimWide(oPartitions.Text(i, u"data_compression_desc"))));
        });
        // Appends each column as the query delivers it. This order becomes the key order in the
        // script, so sorting or filtering here would change the index that is made.
        ForEachObjectRow(u"index_columns", u"object_id", [](const TRows& oIndexColumns, std::size_t i, TObject& o) {
            const long long iIndex = oIndexColumns.Int(i, u"index_id");
            for (TIndex& x : o.m_aIndexes)
                if (x.m_iId == iIndex)
                    x.m_aColumns.push_back({oIndexColumns.Int(i, u"column_id"), oIndexColumns.Bool(i, u"is_descending_key"),
                                            oIndexColumns.Bool(i, u"is_included_column")});
        });
        ForEachObjectRow(u"modules", u"object_id", [](const TRows& oModules, std::size_t i, TObject& o) {
            // Keeps the address of the cell and not the text. It is nullptr if the result has no
            // such column.
            o.m_pDefinition = oModules.Cell(i, u"definition");
            o.m_bEncrypted = oModules.Bool(i, u"is_encrypted");
            o.m_bAnsiNulls = oModules.Bool(i, u"uses_ansi_nulls");
            o.m_bQuotedIdentifier = oModules.Bool(i, u"uses_quoted_identifier");
        });
        ForEachObjectRow(u"assembly_modules", u"object_id", [](const TRows& oModules, std::size_t i, TObject& o) {
            o.m_pExternal = std::make_unique<TExternal>();
            o.m_pExternal->m_wsAssembly = oModules.Text(i, u"assembly_name");
            o.m_pExternal->m_wsClass = oModules.Text(i, u"assembly_class");
            o.m_pExternal->m_wsMethod = oModules.Text(i, u"assembly_method");
            const long long iExecuteAs = oModules.Int(i, u"execute_as_principal_id");
            // The value -2 stands for OWNER. A positive id is a principal whose name the query
            // supplies, and NULL reads as 0 and sets neither, so no EXECUTE AS clause is written.
            o.m_pExternal->m_bExecuteAsOwner = iExecuteAs == -2;
            if (iExecuteAs > 0) o.m_pExternal->m_wsExecuteAsUser = oModules.Text(i, u"execute_as_name");
        });
        ForEachObjectRow(u"parameters", u"object_id", [](const TRows& oParameters, std::size_t i, TObject& o) {
            if (!o.m_pExternal) return;
            TParameter m;
            m.m_iId = oParameters.Int(i, u"parameter_id");
            m.m_wsName = oParameters.Text(i, u"name");
            m.m_iType = oParameters.Int(i, u"user_type_id");
            ReadSize(oParameters, i, m.m_iMaxLength, m.m_iPrecision, m.m_iScale);
            m.m_bOutput = oParameters.Bool(i, u"is_output");
            o.m_pExternal->m_aParameters.push_back(std::move(m));
        });
        ForEachObjectRow(u"trigger_events", u"object_id", [](const TRows& oEvents, std::size_t i, TObject& o) {
            if (o.m_pExternal) o.m_pExternal->m_aEvents.push_back(TrimWide(oEvents.Text(i, u"type_desc")));
        });
        ForEachObjectRow(u"triggers", u"object_id", [](const TRows& oTriggers, std::size_t i, TObject& o) {
            o.m_bDisabled = oTriggers.Bool(i, u"is_disabled");
            o.m_bInsteadOf = oTriggers.Bool(i, u"is_instead_of_trigger");
        });
        // Read without ForEachObjectRow on purpose: the rows include the database's DDL triggers,
        // which are not in sys.objects and would be passed over. The map is keyed by trigger id
        // for both kinds, and ScriptDatabaseTriggers looks up the same map. A row flagged both
        // first and last is kept as First.
        const TRows oOrders(m_oCatalog, u"trigger_order");
        for (std::size_t i = 0; i < oOrders.Count(); ++i)
            if (oOrders.Bool(i, u"is_first") || oOrders.Bool(i, u"is_last"))
                m_oTriggerOrders[oOrders.Int(i, u"object_id")].emplace_back(
                    TrimWide(oOrders.Text(i, u"type_desc")), oOrders.Bool(i, u"is_first") ? u"First" : u"Last");
        const TRows oDatabase(m_oCatalog, u"database");
        // Stays empty when the query gave no row. CollateText then finds no match with the
        // database's collation and writes every column's own.
        if (oDatabase.Count() > 0) m_wsDatabaseCollation = oDatabase.Text(0, u"collation_name");
        ForEachObjectRow(u"dependencies", u"referencing_id", [](const TRows& oDependencies, std::size_t i, TObject& o) {
            o.m_aDependsOn.push_back(oDependencies.Int(i, u"referenced_id"));
        });
        // For a table type the memory flag comes with the type, while TableItems looks at the
        // object that holds the columns. The flag is copied there as a durability, of which only
        // the fact that it is not empty is used for a type.
        for (const auto& [iId, t] : m_oTypes)
            if (t.m_bTableType && t.m_bMemoryOptimized)
                if (TObject* p = Find(t.m_iTableObject)) p->m_wsDurability = u"SCHEMA_ONLY";
        LeaveOutWhatCannotBeWritten();
    }

    // A line break followed by the batch separator inside a name: written between
    // separators, the name would end its batch half-way.
    bool BreaksBatches(const WideString& p_wsName) const {
        // Goes from line break to line break, skips the blanks and further breaks behind each, and
        // compares what follows with the separator in any case. With GO as the separator, "a", a
        // line break and "go" is a hit. Text before the first line break is never looked at, so
        // callers put a break in front when the text starts a line of its own.
        for (std::size_t i = 0; i < p_wsName.size(); ++i) {
            if (p_wsName[i] != u'\r' && p_wsName[i] != u'\n') continue;
            std::size_t j = i + 1;
            while (j < p_wsName.size() && (p_wsName[j] == u' ' || p_wsName[j] == u'\t' || p_wsName[j] == u'\r' || p_wsName[j] == u'\n'))
                ++j;
            // The length is checked before the substring is taken, so a text that ends within the
            // separator is no match.
            if (j + m_wsSeparator.size() <= p_wsName.size() && SameText(p_wsName.substr(j, m_wsSeparator.size()), m_wsSeparator)) {
                const std::size_t k = j + m_wsSeparator.size();
                // A letter or underscore right behind the separator makes it part of a longer
                // word: GOTO is no hit, while "GO 5" and GO at the end of the text are.
                if (k == p_wsName.size() || !((p_wsName[k] >= u'A' && p_wsName[k] <= u'Z') || (p_wsName[k] >= u'a' && p_wsName[k] <= u'z') ||
                                              p_wsName[k] == u'_'))
                    return true;
            }
        }
        return false;
    }
    // Words for messages, and for the test in the next pass that sends a constraint's trouble to
    // its table. Type D is called a constraint here whether or not it has a parent; the caller
    // looks at the parent id before it goes to a table. Codes without a word of their own are
    // passed on to ModuleKind.
    static WideString ObjectKind(const WideString& t) {
        if (t == u"U") return u"table";
        if (t == u"SO") return u"sequence";
        if (t == u"SN") return u"synonym";
        if (t == u"TT") return u"table type";
        if (t == u"C" || t == u"D" || t == u"F" || t == u"PK" || t == u"UQ") return u"constraint";
        return ModuleKind(t);
    }

    // Why a table of a kind this script does not write is left out; empty for the others.
    // Graph and ledger tables, and columns generated as something other than a period's
    // start or end, are not written; a system-versioned table needs both columns of its
    // period.
    static WideString TableKindNotScripted(const TObject& o) {
        // The returned text serves as the answer and as the reason in the message: an empty one
        // means that the table can be written. Only the first reason found is given, in the order
        // graph, ledger, columns, period.
        if (o.m_wsType != u"U") return WideString();
        if (o.m_bNode) return u"graph node tables (AS NODE) are not scripted";
        if (o.m_bEdge) return u"graph edge tables (AS EDGE) are not scripted";
        if (o.m_iLedgerType == 1) return u"it is the history table of a ledger table, and ledger tables are not scripted";
        if (o.m_iLedgerType == 2) return u"updatable ledger tables (WITH (LEDGER = ON)) are not scripted";
        if (o.m_iLedgerType != 0)
            return u"append-only ledger tables (WITH (LEDGER = ON (APPEND_ONLY = ON))) are not scripted";
        // Values 0, 1 and 2 are an ordinary column, a period's start and its end. A column with,
        // say, 5 makes the function return at once with that column's name and the number.
        for (const TColumn& c : o.m_aColumns)
            if (c.m_iGeneratedAlways != 0 && c.m_iGeneratedAlways != 1 && c.m_iGeneratedAlways != 2)
                return u"its column " + QuoteSQLName(c.m_wsName) +
                       u" is generated always as a transaction id or a sequence "
                       u"number (generated_always_type " +
                       IntToWide(c.m_iGeneratedAlways) + u"), which is not scripted";
        // All parts must be there: both period columns, each generated as its own end of the
        // period, and an id for the history table. TableItems and ScriptTables rely on this when
        // they write PERIOD FOR SYSTEM_TIME and HISTORY_TABLE.
        if (o.m_iTemporalType == 2) {
            const TColumn* pStart = Column(o, o.m_iPeriodStart);
            const TColumn* pEnd = Column(o, o.m_iPeriodEnd);
            if (!pStart || !pEnd || pStart->m_iGeneratedAlways != 1 || pEnd->m_iGeneratedAlways != 2 || !o.m_iHistoryTable)
                return u"it is system-versioned, but its period for system time or its history table is not in the catalog";
        }
        return WideString();
    }

    // Objects whose name, schema or definitions the script cannot hold are left out by name
    // before anything is written, and what stands on them goes with them: a name that would
    // end its batch, a schema the login cannot see, a check, default or computed column whose
    // definition it cannot see (a table without its computed column would be a shorter
    // table; a check or default left out is named).
    void LeaveOutWhatCannotBeWritten() {
        // What no statement of this script writes: named, and an object among it left out
        // with what stands on it.
        for (const char16_t* wsQuery : {u"not_scripted", u"not_scripted_2016"}) {
            // A row falls into one of three cases: an object that is loaded and not yet left out
            // is marked and named, one already left out is passed over, and a row with no object,
            // or one that was not loaded, is only named.
            const TRows oRows(m_oCatalog, wsQuery);
            for (std::size_t i = 0; i < oRows.Count(); ++i) {
                TObject* p = oRows.IsNull(i, u"object_id") ? nullptr : Find(oRows.Int(i, u"object_id"));
                if (p && !m_oLeftOut.count(p->m_iId))
                    LeaveOutObject(*p, oRows.Text(i, u"what"));
                else if (!p)
                    LeaveOut(oRows.Text(i, u"what"));
            }
        }
        // Checks and defaults are written with their table (or after it, as ALTER TABLE): a
        // definition that would end its batch takes the table out.
        for (const char16_t* wsQuery : {u"check_constraints", u"default_constraints"}) {
            const TRows oRows(m_oCatalog, wsQuery);
            for (std::size_t i = 0; i < oRows.Count(); ++i) {
                const TObject* pConstraint = Find(oRows.Int(i, u"object_id"));
                const long long iTable = oRows.Int(i, u"parent_object_id");
                // Notes the trouble under the table's id, because the loop below then finds it
                // when it comes to that table. A NULL definition is no trouble here; the last pass
                // of this method deals with it.
                if (!pConstraint || oRows.IsNull(i, u"definition") || !BreaksBatches(u"\n" + oRows.Text(i, u"definition"))) continue;
                // emplace keeps the first entry for a table, so one with several such definitions
                // is reported with the first, and checks come before defaults.
                m_oBreakingDefinitions.emplace(iTable, WideString(wsQuery[0] == u'c' ? u"the definition of its check constraint "
                                                                                     : u"the definition of its default constraint ") +
                                                           QuoteSQLName(pConstraint->m_wsName));
            }
        }
        // Each object is tested once, and the first reason found is the one reported: every later
        // test runs only while wsWhy is still empty. Objects that an earlier turn took out are
        // skipped, which keeps them from being named twice.
        for (TObject& o : m_aObjects) {
            if (m_oLeftOut.count(o.m_iId)) continue;
            const WideString wsKind = ObjectKind(o.m_wsType);
            // A constraint is written inside its table's statements: its table goes.
            TObject* pTable = (wsKind == u"constraint" && o.m_iParent) ? Find(o.m_iParent) : nullptr;
            // What goes wrong with a constraint is charged to the table it stands on, because the
            // constraint's text is part of the table's statements. For anything else this is the
            // object itself.
            TObject& oWhole = pTable ? *pTable : o;
            // SCHEMA_NAME gives NULL for a schema the login cannot see, and that reads as an empty
            // text. Without the schema no statement could name the object.
            if (o.m_wsSchema.empty()) {
                LeaveOutObject(o, wsKind + u" " + QuoteSQLName(o.m_wsName) + u" (object id " + IntToWide(o.m_iId) +
                                      u"): its schema is not visible to this login");
                continue;
            }
            WideString wsWhy;
            if (BreaksBatches(o.m_wsSchema) || BreaksBatches(o.m_wsName)) wsWhy = u"its name";
            for (const TColumn& c : o.m_aColumns)
                if (wsWhy.empty() && BreaksBatches(c.m_wsName)) wsWhy = u"the name of its column " + QuoteSQLName(c.m_wsName);
            for (const TIndex& x : o.m_aIndexes)
                if (wsWhy.empty() && BreaksBatches(x.m_wsName)) wsWhy = u"the name of its index " + QuoteSQLName(x.m_wsName);
            // The definitions written inside its statements, each on a line of its own as
            // much as a name.
            for (const TColumn& c : o.m_aColumns) {
                if (wsWhy.empty() && BreaksBatches(u"\n" + c.m_wsComputed))
                    wsWhy = u"the definition of its computed column " + QuoteSQLName(c.m_wsName);
                if (wsWhy.empty() && BreaksBatches(u"\n" + c.m_wsMask))
                    wsWhy = u"the masking function of its column " + QuoteSQLName(c.m_wsName);
            }
            for (const TIndex& x : o.m_aIndexes)
                if (wsWhy.empty() && BreaksBatches(u"\n" + x.m_wsFilter)) wsWhy = u"the filter of its index " + QuoteSQLName(x.m_wsName);
            if (const auto it = m_oBreakingDefinitions.find(o.m_iId); wsWhy.empty() && it != m_oBreakingDefinitions.end())
                wsWhy = it->second;
            if (!wsWhy.empty()) {
                LeaveOutObject(oWhole, wsKind + u" " + Qualified(o) + (pTable ? u" on " + Qualified(*pTable) : WideString()) +
                                           u": " + wsWhy + u" holds a line break followed by " + m_wsSeparator +
                                           u", which would end its batch");
                // LeaveOutObject has marked the table when the trouble lay in a constraint. The
                // constraint is marked here as well, so that the sections which test its own id
                // skip it.
                m_oLeftOut.insert(o.m_iId);
                continue;
            }
            if (const WideString wsKindNot = TableKindNotScripted(o); !wsKindNot.empty()) {
                LeaveOutObject(o, u"table " + Qualified(o) + u": " + wsKindNot);
                // A ledger table's history table and ledger view go with it.
                for (long long iWith : {o.m_iLedgerType ? o.m_iHistoryTable : 0, o.m_iLedgerView})
                    if (const TObject* pWith = iWith ? Find(iWith) : nullptr; pWith && !m_oLeftOut.count(iWith)) {
                        // These are marked directly, each with a line that points at the ledger
                        // table. Marking them also makes this loop skip them when their own turn
                        // comes.
                        LeaveOut(ObjectKind(pWith->m_wsType) + u" " + Qualified(*pWith) + u": it belongs to ledger table " +
                                 Qualified(o) + u", which is not scripted");
                        m_oLeftOut.insert(iWith);
                    }
                continue;
            }
            // One hidden column is enough, and the break keeps a table with several from being
            // named more than once.
            for (const TColumn& c : o.m_aColumns)
                if (c.m_bHiddenComputed) {
                    LeaveOutObject(o, wsKind + u" " + Qualified(o) + u": the definition of its computed column " +
                                          QuoteSQLName(c.m_wsName) + u" is not visible to this login");
                    break;
                }
        }
        // Checks and defaults without a definition: left out by name, their table written without them.
        for (const char16_t* wsQuery : {u"check_constraints", u"default_constraints"}) {
            const TRows oRows(m_oCatalog, wsQuery);
            for (std::size_t i = 0; i < oRows.Count(); ++i) {
                const TObject* pConstraint = Find(oRows.Int(i, u"object_id"));
                const TObject* pTable = Find(oRows.Int(i, u"parent_object_id"));
                // Runs after the loop above, so constraints of a table that is left out anyway are
                // not named again. Only rows with a NULL definition on a table still to be written
                // go on from here.
                if (!pConstraint || !pTable || !oRows.IsNull(i, u"definition") || m_oLeftOut.count(pTable->m_iId)) continue;
                LeaveOut(WideString(wsQuery[0] == u'c' ? u"check constraint " : u"default constraint ") +
                         QuoteSQLName(pConstraint->m_wsName) + u" on " + Qualified(*pTable) +
                         u": its definition is not visible to this login");
                // SortChecks and the loop over defaults in ScriptTables test this id, so the table
                // is written while the constraint is not.
                m_oLeftOut.insert(pConstraint->m_iId);
            }
        }
    }

    WideString TypeText(long long p_iType, long long p_iMaxLength, long long p_iPrecision, long long p_iScale,
                        long long p_iXmlCollection, bool p_bXmlDocument) const {
        // Gives a type as it stands behind a column name. An unknown id yields a name such as
        // [type 300]; callers that write columns or parameters rule this out beforehand with
        // UnknownType.
        const auto it = m_oTypes.find(p_iType);
        if (it == m_oTypes.end()) return QuoteSQLName(u"type " + IntToWide(p_iType));
        const TType& t = it->second;
        // A user-defined type carries its size in itself, so only its schema and name are written.
        if (t.m_bUserDefined) return QuoteSQLName(t.m_wsSchema) + u"." + QuoteSQLName(t.m_wsName);
        WideString ws = QuoteSQLName(t.m_wsName);
        const WideString wsName = LowerCase(t.m_wsName);
        // Sizes go only to the types that take them. varchar with max_length 50 becomes
        // [varchar](50), while nvarchar with 100 bytes becomes [nvarchar](50) at two bytes a
        // character, and -1 becomes (max) for both. decimal gets precision and scale, the time
        // types their scale, and float its precision unless it is 53, the default. int and the
        // like stay bare.
        if (wsName == u"varchar" || wsName == u"char" || wsName == u"varbinary" || wsName == u"binary")
            ws += u"(" + (p_iMaxLength < 0 ? WideString(u"max") : IntToWide(p_iMaxLength)) + u")";
        else if (wsName == u"nvarchar" || wsName == u"nchar")
            ws += u"(" + (p_iMaxLength < 0 ? WideString(u"max") : IntToWide(p_iMaxLength / 2)) + u")";
        else if (wsName == u"decimal" || wsName == u"numeric")
            ws += u"(" + IntToWide(p_iPrecision) + u", " + IntToWide(p_iScale) + u")";
        else if (wsName == u"datetime2" || wsName == u"time" || wsName == u"datetimeoffset")
            ws += u"(" + IntToWide(p_iScale) + u")";
        else if (wsName == u"float" && p_iPrecision != 53 && p_iPrecision > 0)
            ws += u"(" + IntToWide(p_iPrecision) + u")";
        else if (wsName == u"xml" && p_iXmlCollection > 0) {
            // Knows only collections that ScriptXmlSchemaCollections has gone through; for any
            // other the type is written as untyped xml.
            const auto itX = m_oXmlCollections.find(p_iXmlCollection);
            if (itX != m_oXmlCollections.end())
                ws += WideString(u"(") + (p_bXmlDocument ? u"DOCUMENT " : u"CONTENT ") + itX->second + u")";
        }
        return ws;
    }

    // The first column or parameter of p_o whose type the catalog does not name, as "column
    // [c] (type id N)"; empty when every type is known. Such an object cannot be written.
    WideString UnknownType(const TObject& p_o) const {
        // Computed columns are passed over because their type is never written: it follows from
        // the expression.
        for (const TColumn& c : p_o.m_aColumns)
            if (!c.m_bComputed && !m_oTypes.count(c.m_iType))
                return u"column " + QuoteSQLName(c.m_wsName) + u" (type id " + IntToWide(c.m_iType) + u")";
        if (p_o.m_pExternal)
            for (const TParameter& m : p_o.m_pExternal->m_aParameters)
                if (!m_oTypes.count(m.m_iType))
                    return (m.m_iId == 0 ? WideString(u"the result") : u"parameter " + m.m_wsName) + u" (type id " +
                           IntToWide(m.m_iType) + u")";
        return WideString();
    }
    // Leaves out p_o when a type it uses is unknown; true when it was left out.
    bool LeftOutForUnknownType(const WideString& p_wsWhat, const TObject& p_o) {
        // Works as a test and an action in one. On true the object has been named and marked, and
        // the caller only has to move on.
        const WideString wsUnknown = UnknownType(p_o);
        if (wsUnknown.empty()) return false;
        LeaveOutObject(p_o, p_wsWhat + u": the type of its " + wsUnknown + u" is not in the catalog");
        return true;
    }

    // Memberships follow after all the roles, since a member may itself be a role from this list.
    // Each statement hands Batch a name of its own, so that a left-out one is reported as a role,
    // a membership or a schema and not by its first line.
    void ScriptRolesAndSchemas() {
        const TRows oRoles(m_oCatalog, u"roles");
        for (std::size_t i = 0; i < oRoles.Count(); ++i) {
            const WideString wsOwner = oRoles.Text(i, u"owner_name");
            Batch(u"CREATE ROLE " + QuoteSQLName(oRoles.Text(i, u"name")) +
                      (wsOwner.empty() ? WideString() : u" AUTHORIZATION " + QuoteSQLName(wsOwner)),
                  u"role " + QuoteSQLName(oRoles.Text(i, u"name")));
        }
        const TRows oMembers(m_oCatalog, u"role_members");
        for (std::size_t i = 0; i < oMembers.Count(); ++i)
            Batch(u"EXEC sys.sp_addrolemember " + QuoteSQLLiteral(oMembers.Text(i, u"role_name")) + u", " +
                      QuoteSQLLiteral(oMembers.Text(i, u"member_name")),
                  u"membership of " + QuoteSQLName(oMembers.Text(i, u"member_name")) + u" in role " +
                      QuoteSQLName(oMembers.Text(i, u"role_name")));
        const TRows oSchemas(m_oCatalog, u"schemas");
        for (std::size_t i = 0; i < oSchemas.Count(); ++i) {
            const WideString wsOwner = oSchemas.Text(i, u"owner_name");
            Batch(u"CREATE SCHEMA " + QuoteSQLName(oSchemas.Text(i, u"name")) +
                      (wsOwner.empty() ? WideString() : u" AUTHORIZATION " + QuoteSQLName(wsOwner)),
                  u"schema " + QuoteSQLName(oSchemas.Text(i, u"name")));
        }
    }

    // Each collection is entered in m_oXmlCollections under its id with its quoted name, for
    // TypeText to use later, and written with the schema text as one literal.
    void ScriptXmlSchemaCollections() {
        const TRows oRows(m_oCatalog, u"xml_schema_collections");
        for (std::size_t i = 0; i < oRows.Count(); ++i) {
            const WideString wsName = QuoteSQLName(oRows.Text(i, u"schema_name")) + u"." + QuoteSQLName(oRows.Text(i, u"name"));
            m_oXmlCollections[oRows.Int(i, u"xml_collection_id")] = wsName;
            Batch(u"CREATE XML SCHEMA COLLECTION " + wsName + u" AS " + QuoteSQLLiteral(oRows.Text(i, u"schema_text")),
                  u"XML schema collection " + wsName);
        }
    }

    // Alias types FROM their system type, CLR types by their assembly and class, table types
    // with their columns, keys, checks and defaults.
    void ScriptTypes() {
        // Checks and defaults are read here because a table type takes them only inside its
        // definition. For ordinary tables ScriptTables reads the same rows again.
        const TRows oChecks(m_oCatalog, u"check_constraints");
        const std::map<long long, TChecks> oSorted = SortChecks(oChecks);
        const TRows oDefaults(m_oCatalog, u"default_constraints");
        for (long long iId : m_aTypeOrder) {
            const TType& t = m_oTypes[iId];
            if (!t.m_bUserDefined) continue;
            if (BreaksBatches(t.m_wsSchema) || BreaksBatches(t.m_wsName)) {
                LeaveOut(u"type " + QuoteSQLName(t.m_wsSchema) + u"." + QuoteSQLName(t.m_wsName) +
                         u": its name holds a line break followed by " + m_wsSeparator + u", which would end its batch");
                // The object behind the type is marked too, so that a later test on its id finds
                // it left out.
                if (t.m_bTableType) m_oLeftOut.insert(t.m_iTableObject);
                continue;
            }
            const WideString wsType = u"CREATE TYPE " + QuoteSQLName(t.m_wsSchema) + u"." + QuoteSQLName(t.m_wsName);
            if (t.m_bAssemblyType) {
                Batch(wsType + u"\r\nEXTERNAL NAME " + QuoteSQLName(t.m_wsAssembly) + u"." + QuoteSQLName(t.m_wsAssemblyClass));
            } else if (t.m_bTableType) {
                const TObject* pTable = Find(t.m_iTableObject);
                if (!pTable) {
                    LeaveOut(u"table type " + QuoteSQLName(t.m_wsSchema) + u"." + QuoteSQLName(t.m_wsName) +
                             u": its columns are not in the catalog");
                    continue;
                }
                if (m_oLeftOut.count(pTable->m_iId)) continue;  // named already
                // The bucket count goes into the text without quotes, so a hash index with an
                // empty or unreadable one takes the whole type out: the index is part of the
                // CREATE TYPE and cannot be added later.
                if (std::any_of(pTable->m_aIndexes.begin(), pTable->m_aIndexes.end(),
                                [](const TIndex& x) { return x.m_iType == itHash && !IsNumberText(x.m_wsBucketCount); })) {
                    LeaveOut(u"table type " + QuoteSQLName(t.m_wsSchema) + u"." + QuoteSQLName(t.m_wsName) +
                             u": the bucket count of its hash index is not readable");
                    continue;
                }
                if (LeftOutForUnknownType(u"table type " + QuoteSQLName(t.m_wsSchema) + u"." + QuoteSQLName(t.m_wsName), *pTable))
                    continue;
                // Column id to the text of its default. Defaults left out earlier are not entered,
                // so their columns come out without one.
                std::map<long long, WideString> oColumnDefaults;
                for (std::size_t i = 0; i < oDefaults.Count(); ++i)
                    if (oDefaults.Int(i, u"parent_object_id") == pTable->m_iId && !m_oLeftOut.count(oDefaults.Int(i, u"object_id")))
                        oColumnDefaults[oDefaults.Int(i, u"parent_column_id")] = oDefaults.Text(i, u"definition");
                // oSorted has an entry only for tables that have checks, so a type without any
                // passes a null pointer, which TableItems accepts.
                const auto itChecks = oSorted.find(pTable->m_iId);
                // A memory-optimized table type says so after its items.
                Batch(wsType + u" AS TABLE(\r\n" +
                      TableItems(*pTable, itChecks == oSorted.end() ? nullptr : &itChecks->second, oChecks, oColumnDefaults) +
                      u"\r\n)" + (t.m_bMemoryOptimized ? u"\r\nWITH ( MEMORY_OPTIMIZED = ON )" : u""));
            } else if (!m_oTypes.count(t.m_iSystemTypeId)) {
                LeaveOut(u"type " + QuoteSQLName(t.m_wsSchema) + u"." + QuoteSQLName(t.m_wsName) + u": its base type (type id " +
                         IntToWide(t.m_iSystemTypeId) + u") is not in the catalog");
            } else {
                // The alias type's own length, precision and scale are applied to the name of its
                // base type. A type over nvarchar with 100 bytes that allows no NULL ends as FROM
                // [nvarchar](50) NOT NULL.
                Batch(wsType + u" FROM " + TypeText(t.m_iSystemTypeId, t.m_iMaxLength, t.m_iPrecision, t.m_iScale, 0, false) +
                      (t.m_bNullable ? u" NULL" : u" NOT NULL"));
            }
        }
    }

    // The assemblies that CLR types and modules are made from, with their binary image.
    void ScriptAssemblies() {
        // Comes before ScriptTypes and all modules because an EXTERNAL NAME clause refers to an
        // assembly that must exist. The image stands in the script as one long hex constant, which
        // is checked first because it is written without quotes.
        const TRows oRows(m_oCatalog, u"assemblies");
        for (std::size_t i = 0; i < oRows.Count(); ++i) {
            const WideString wsName = QuoteSQLName(oRows.Text(i, u"name"));
            const WideString wsContent = TrimWide(oRows.Text(i, u"content"));
            if (!IsHexText(wsContent)) {
                LeaveOut(u"assembly " + wsName + u": its image could not be read");
                continue;
            }
            const WideString wsOwner = oRows.Text(i, u"owner_name");
            // The catalog and CREATE ASSEMBLY use different words for two of the permission sets,
            // so SAFE_ACCESS becomes SAFE and UNSAFE_ACCESS becomes UNSAFE. EXTERNAL_ACCESS is the
            // same in both and passes through.
            WideString wsPermission = UpperCase(TrimWide(oRows.Text(i, u"permission_set_desc")));
            if (wsPermission == u"SAFE_ACCESS") wsPermission = u"SAFE";
            if (wsPermission == u"UNSAFE_ACCESS") wsPermission = u"UNSAFE";
            Batch(u"CREATE ASSEMBLY " + wsName + (wsOwner.empty() ? WideString() : u"\r\nAUTHORIZATION " + QuoteSQLName(wsOwner)) +
                  u"\r\nFROM " + wsContent + (wsPermission.empty() ? WideString() : u"\r\nWITH PERMISSION_SET = " + wsPermission));
        }
    }

    // Sequences: their type, start, increment, bounds, cycling and cache.
    void ScriptSequences() {
        const TRows oRows(m_oCatalog, u"sequences");
        for (std::size_t i = 0; i < oRows.Count(); ++i) {
            const TObject* p = Find(oRows.Int(i, u"object_id"));
            if (!p || m_oLeftOut.count(p->m_iId)) continue;
            // The values are written bare: each must be a number.
            bool bNumbers = true;
            // NULL is accepted, since an absent bound or cache size has its own handling below. A
            // value that is there must be a plain number.
            for (const char16_t* wsColumn : {u"start_value", u"increment", u"minimum_value", u"maximum_value", u"cache_size"})
                if (!oRows.IsNull(i, wsColumn) && !IsNumberText(TrimWide(oRows.Text(i, wsColumn)))) bNumbers = false;
            if (!bNumbers) {
                LeaveOut(u"sequence " + Qualified(*p) + u": its values are not numbers");
                continue;
            }
            if (!m_oTypes.count(oRows.Int(i, u"user_type_id"))) {
                LeaveOut(u"sequence " + Qualified(*p) + u": its type (type id " + IntToWide(oRows.Int(i, u"user_type_id")) +
                         u") is not in the catalog");
                continue;
            }
            // Only the precision is handed on, with a scale of 0: a decimal sequence becomes
            // [decimal](18, 0), and for bigint TypeText ignores it.
            WideString ws = u"CREATE SEQUENCE " + Qualified(*p) + u" \r\n AS " +
                            TypeText(oRows.Int(i, u"user_type_id"), 0, oRows.Int(i, u"precision"), 0, 0, false) +
                            u"\r\n START WITH " + TrimWide(oRows.Text(i, u"start_value")) + u"\r\n INCREMENT BY " +
                            TrimWide(oRows.Text(i, u"increment"));
            if (!oRows.IsNull(i, u"minimum_value")) ws += u"\r\n MINVALUE " + TrimWide(oRows.Text(i, u"minimum_value"));
            if (!oRows.IsNull(i, u"maximum_value")) ws += u"\r\n MAXVALUE " + TrimWide(oRows.Text(i, u"maximum_value"));
            if (oRows.Bool(i, u"is_cycling")) ws += u"\r\n CYCLE ";
            // A sequence that is cached without a recorded size gets the word CACHE alone, which
            // lets the server choose the size.
            if (!oRows.Bool(i, u"is_cached"))
                ws += u"\r\n NO CACHE ";
            else
                ws += u"\r\n CACHE " + (oRows.IsNull(i, u"cache_size") ? WideString() : TrimWide(oRows.Text(i, u"cache_size")));
            Batch(ws);
        }
    }

    // The target is written exactly as the catalog stores it, without quoting it again, as it may
    // already be a bracketed name of several parts. The server does not look for the target when a
    // synonym is made.
    void ScriptSynonyms() {
        const TRows oRows(m_oCatalog, u"synonyms");
        for (std::size_t i = 0; i < oRows.Count(); ++i)
            if (const TObject* p = Find(oRows.Int(i, u"object_id")); p && !m_oLeftOut.count(p->m_iId))
                Batch(u"CREATE SYNONYM " + Qualified(*p) + u" FOR " + oRows.Text(i, u"base_object_name"),
                      u"synonym " + Qualified(*p));
    }

    // Binds a rule or default to a type or column. An object with a parent is a default
    // constraint, which ScriptTables writes as such, so the method returns without a word; it does
    // the same for an unknown id. If the rule or default itself was left out, the missing binding
    // is named.
    void Binding(long long p_iBound, bool p_bRule, const WideString& p_wsObject, bool p_bFutureOnly) {
        const TObject* p = Find(p_iBound);
        if (!p || p->m_iParent != 0) return;
        if (m_oLeftOut.count(p->m_iId)) {
            LeaveOut(WideString(p_bRule ? u"binding of rule " : u"binding of default ") + Qualified(*p) + u" to " +
                     p_wsObject + u": the " + (p_bRule ? u"rule" : u"default") + u" is not scripted");
            return;
        }
        // For rule [dbo].[r] and type [dbo].[Zip] this gives EXEC sys.sp_bindrule
        // @rulename=N'[dbo].[r]', @objname=N'[dbo].[Zip]', and then the futureonly part. That part
        // is passed for types only; it leaves columns that already use the type alone.
        Batch(WideString(p_bRule ? u"EXEC sys.sp_bindrule @rulename=" : u"EXEC sys.sp_bindefault @defname=") +
              QuoteSQLLiteral(Qualified(*p)) + u", @objname=" + QuoteSQLLiteral(p_wsObject) +
              (p_bFutureOnly ? u" , @futureonly='futureonly'" : u""));
    }

    // Runs before the tables, so columns made later with the type take its bindings over.
    // ScriptTables counts on that when it skips a binding a column shares with its type.
    void ScriptTypeBindings() {
        for (long long iId : m_aTypeOrder) {
            const TType& t = m_oTypes[iId];
            if (!t.m_bUserDefined) continue;
            const WideString wsType = QuoteSQLName(t.m_wsSchema) + u"." + QuoteSQLName(t.m_wsName);
            if (m_kKinds.m_bRules && t.m_iRule) Binding(t.m_iRule, true, wsType, true);
            if (m_kKinds.m_bDefaults && t.m_iDefault) Binding(t.m_iDefault, false, wsType, true);
        }
    }

    void ScriptFulltextCatalogs() {
        const TRows oRows(m_oCatalog, u"fulltext_catalogs");
        for (std::size_t i = 0; i < oRows.Count(); ++i)
            Batch(u"CREATE FULLTEXT CATALOG " + QuoteSQLName(oRows.Text(i, u"name")) + u" WITH ACCENT_SENSITIVITY = " +
                  (oRows.Bool(i, u"is_accent_sensitivity_on") ? u"ON" : u"OFF") +
                  (oRows.Bool(i, u"is_default") ? u" AS DEFAULT" : u""));
    }

    // The key (or, p_bIncluded, the INCLUDE) columns of an index; p_bOrder writes ASC or DESC.
    WideString IndexColumns(const TObject& p_o, const TIndex& p_x, bool p_bIncluded, bool p_bOrder = true) const {
        // Key columns are written one to a line with a tab in front, included ones in a row with
        // commas. p_bOrder is false for XML, spatial and hash indexes, whose syntax has no ASC or
        // DESC.
        WideString ws;
        for (const TIndexColumn& c : p_x.m_aColumns) {
            if (c.m_bIncluded != p_bIncluded) continue;
            if (!ws.empty()) ws += p_bIncluded ? u", " : u",\r\n";
            if (!p_bIncluded) ws += u"\t";
            ws += ColumnName(&p_o, c.m_iColumn);
            if (!p_bIncluded && p_bOrder) ws += c.m_bDescending ? u" DESC" : u" ASC";
        }
        return ws;
    }
    // Every column of a columnstore index, in the order the index holds them.
    WideString ColumnstoreColumns(const TObject& p_o, const TIndex& p_x) const {
        // Does not look at the included flag, so no column drops out whichever way the catalog
        // marks it.
        WideString ws;
        for (const TIndexColumn& c : p_x.m_aColumns) ws += (ws.empty() ? u"\t" : u",\r\n\t") + ColumnName(&p_o, c.m_iColumn);
        return ws;
    }
    // True only for compression that has to be spelled out. NONE is the default for rows and
    // COLUMNSTORE for columnstore indexes, so both need no option; ROW, PAGE and
    // COLUMNSTORE_ARCHIVE do.
    static bool Compressed(const WideString& p_wsCompression) {
        return !p_wsCompression.empty() && p_wsCompression != u"NONE" && p_wsCompression != u"COLUMNSTORE";
    }
    // What follows "DATA_COMPRESSION = ": the one compression of every partition ("PAGE"), or,
    // where partitions differ, each compression with its partitions ("PAGE ON PARTITIONS (1, 3),
    // DATA_COMPRESSION = ROW ON PARTITIONS (2)"); empty where nothing is compressed.
    static WideString CompressionText(const TIndex& p_x) {
        // Compares every partition with the first. With no partitions the test is false without
        // touching front(), and the code then uses the compression the index row itself gave.
        const bool bDiffer = std::any_of(p_x.m_aPartitions.begin(), p_x.m_aPartitions.end(),
                                         [&](const auto& p) { return p.second != p_x.m_aPartitions.front().second; });
        if (!bDiffer) {
            const WideString& ws = p_x.m_aPartitions.empty() ? p_x.m_wsCompression : p_x.m_aPartitions.front().second;
            return Compressed(ws) ? ws : WideString();
        }
        std::vector<std::pair<WideString, WideString>> aGroups;  // compression, its partitions
        // Groups come in the order in which their compression first appears. Partitions without
        // compression are passed over and so keep the default: with 1 NONE and 2 PAGE the result
        // is "PAGE ON PARTITIONS (2)".
        for (const auto& [iNumber, wsCompression] : p_x.m_aPartitions) {
            if (!Compressed(wsCompression)) continue;
            auto it = std::find_if(aGroups.begin(), aGroups.end(), [&](const auto& g) { return g.first == wsCompression; });
            // insert may move the vector's storage, so the iterator it returns is taken over; the
            // old one would no longer be valid.
            if (it == aGroups.end()) it = aGroups.insert(aGroups.end(), {wsCompression, WideString()});
            it->second += (it->second.empty() ? u"" : u", ") + IntToWide(iNumber);
        }
        WideString ws;
        for (const auto& [wsCompression, wsPartitions] : aGroups)
            ws += (ws.empty() ? u"" : u", DATA_COMPRESSION = ") + wsCompression + u" ON PARTITIONS (" + wsPartitions + u")";
        return ws;
    }

    // "(\r\n\t[a] ASC,\r\n\t[b] DESC\r\n)" then the stored options and the filegroup:
    // WITH (PAD_INDEX = OFF, ...) ON [PRIMARY]. A key constraint is written without the
    // options only CREATE INDEX takes; IGNORE_DUP_KEY goes with unique indexes alone.
    WideString IndexBody(const TObject& p_o, const TIndex& p_x, bool p_bConstraint) const {
        WideString ws = u"\r\n(\r\n" + IndexColumns(p_o, p_x, false) + u"\r\n)";
        if (!p_bConstraint) {
            const WideString wsIncluded = IndexColumns(p_o, p_x, true);
            if (!wsIncluded.empty()) ws += u"\r\nINCLUDE(" + wsIncluded + u")";
            if (!p_x.m_wsFilter.empty()) ws += u"\r\nWHERE " + p_x.m_wsFilter + u"\r\n";
        }
        // A key constraint is unique by nature, so it always gets the IGNORE_DUP_KEY option, as a
        // unique index does. On an index that is not unique the server would refuse the option set
        // to ON.
        return ws + IndexOptions(p_x, p_bConstraint, p_bConstraint || p_x.m_bUnique) + DataSpace(p_x);
    }
    WideString IndexOptions(const TIndex& p_x, bool p_bConstraint, bool p_bIgnoreDupKey) const {
        auto OnOff = [](bool p_b) { return p_b ? u"ON" : u"OFF"; };
        // The text must begin with "WITH (" in exactly these six characters, because
        // ScriptSpatialIndex inserts its own options at position 6. SORT_IN_TEMPDB, DROP_EXISTING
        // and ONLINE concern only the making of an index, are not stored in the catalog, and are
        // written as OFF.
        WideString ws = WideString(u"WITH (PAD_INDEX = ") + OnOff(p_x.m_bPadded) + u", STATISTICS_NORECOMPUTE = " +
                        OnOff(p_x.m_bNoRecompute);
        if (!p_bConstraint) ws += u", SORT_IN_TEMPDB = OFF";
        if (p_bIgnoreDupKey) ws += WideString(u", IGNORE_DUP_KEY = ") + OnOff(p_x.m_bIgnoreDupKey);
        if (!p_bConstraint) ws += u", DROP_EXISTING = OFF, ONLINE = OFF";
        ws += WideString(u", ALLOW_ROW_LOCKS = ") + OnOff(p_x.m_bAllowRowLocks) + u", ALLOW_PAGE_LOCKS = " +
              OnOff(p_x.m_bAllowPageLocks);
        if (p_x.m_iFillFactor > 0) ws += u", FILLFACTOR = " + IntToWide(p_x.m_iFillFactor);
        if (const WideString wsCompression = CompressionText(p_x); !wsCompression.empty())
            ws += u", DATA_COMPRESSION = " + wsCompression;
        return ws + u")";
    }
    static WideString DataSpace(const TIndex& p_x) {
        // Nothing is written when the catalog gave no name, and the server then uses its default.
        return p_x.m_wsDataSpace.empty() ? WideString() : u" ON " + QuoteSQLName(p_x.m_wsDataSpace);
    }

    // A character column's collation, written only where it is not the database's own.
    WideString CollateText(const TColumn& p_c) const {
        // Compared without regard to case. Columns with no collation, such as numbers, stop here
        // as well.
        if (p_c.m_wsCollation.empty() || SameText(p_c.m_wsCollation, m_wsDatabaseCollation)) return WideString();
        const auto it = m_oTypes.find(p_c.m_iType);
        // A column of a user-defined type takes its collation from the type, and COLLATE is not
        // allowed on it.
        if (it == m_oTypes.end() || it->second.m_bUserDefined) return WideString();
        return u" COLLATE " + p_c.m_wsCollation;
    }

    // The checks of one table: a check the catalog keeps on one column, enabled and trusted
    // (a check NOT FOR REPLICATION is never trusted, and is written all the same), is written
    // on that column, so that it reads back as the column check it is; every other check
    // follows the tables as ALTER TABLE ... ADD CHECK. A table type has no ALTER: all of its
    // checks are items of its definition.
    struct TChecks {
        // Both maps lead to row numbers of the check_constraints result, not to ids, so they only
        // make sense together with the TRows they were sorted from. m_oOnTable uses the single key
        // 0 and is filled for table types only.
        std::map<long long, std::vector<std::size_t>> m_oOnColumn, m_oOnTable;
        // Checks of ordinary tables that ScriptTables adds with ALTER TABLE after all tables are
        // made.
        std::vector<std::size_t> m_aAfter;
    };
    std::map<long long, TChecks> SortChecks(const TRows& p_oChecks) const {
        // Divides the checks by table. Rows whose table or constraint is not loaded, or whose
        // constraint was left out, are dropped here, which is why CheckClause and ScriptTables may
        // use Find on the remaining ones without testing for null.
        std::map<long long, TChecks> oResult;
        for (std::size_t i = 0; i < p_oChecks.Count(); ++i) {
            const TObject* pTable = Find(p_oChecks.Int(i, u"parent_object_id"));
            if (!pTable || !Find(p_oChecks.Int(i, u"object_id")) || m_oLeftOut.count(p_oChecks.Int(i, u"object_id"))) continue;
            const bool bTableType = pTable->m_wsType == u"TT";
            // A check inside CREATE TABLE comes out enabled and trusted, so only one in that state
            // may be written there. A disabled check on a column, or one added WITH NOCHECK,
            // therefore goes to m_aAfter, and so does every check of an ordinary table that
            // belongs to no single column.
            const bool bInline = !p_oChecks.Bool(i, u"is_disabled") &&
                                 (!p_oChecks.Bool(i, u"is_not_trusted") || p_oChecks.Bool(i, u"is_not_for_replication"));
            const long long iColumn = p_oChecks.Int(i, u"parent_column_id");
            TChecks& k = oResult[pTable->m_iId];
            if ((bInline || bTableType) && iColumn != 0)
                k.m_oOnColumn[iColumn].push_back(i);
            else if (bTableType)
                k.m_oOnTable[0].push_back(i);
            else
                k.m_aAfter.push_back(i);
        }
        return oResult;
    }
    // CHECK [NOT FOR REPLICATION] (definition), with its name where the author gave one.
    WideString CheckClause(const TRows& p_oChecks, std::size_t p_iRow, bool p_bAlwaysNamed = false) const {
        // ConstraintName begins with a blank and may be empty, so the whole is trimmed: either
        // CONSTRAINT [CK_Age] CHECK ([Age]>(0)) or just CHECK ([Age]>(0)). The brackets round the
        // condition come from the stored definition.
        return TrimWide(ConstraintName(*Find(p_oChecks.Int(p_iRow, u"object_id")), p_oChecks, p_iRow, p_bAlwaysNamed) +
                        u" CHECK " +
                        (p_oChecks.Bool(p_iRow, u"is_not_for_replication") ? u"NOT FOR REPLICATION " : u"") +
                        p_oChecks.Text(p_iRow, u"definition"));
    }

    // One column of a table or table type, with the checks written on it.
    WideString ColumnDefinition(const TColumn& c, const std::vector<std::size_t>* p_pChecks, const TRows& p_oChecks,
                                const WideString& p_wsDefault) const {
        // Writes one column without a trailing comma; TableItems sets those. The three branches
        // exclude each other: a computed column shows no type, a column set takes only its fixed
        // words, and all other options belong to ordinary columns, in the order the syntax asks
        // for.
        WideString ws = u"\t" + QuoteSQLName(c.m_wsName);
        if (c.m_bComputed) {
            ws += u"  AS " + c.m_wsComputed;
            // Whether a computed column allows NULL can be stated only for a persisted one, so
            // nothing is said about it otherwise.
            if (c.m_bPersisted) ws += c.m_bNullable ? u" PERSISTED" : u" PERSISTED NOT NULL";
        } else if (c.m_bColumnSet) {
            ws += u" " + TypeText(c.m_iType, c.m_iMaxLength, c.m_iPrecision, c.m_iScale, 0, false) +
                  u" COLUMN_SET FOR ALL_SPARSE_COLUMNS NULL";
        } else {
            ws += u" " + TypeText(c.m_iType, c.m_iMaxLength, c.m_iPrecision, c.m_iScale, c.m_iXmlCollection, c.m_bXmlDocument);
            // Seed and increment were read as text and are written as they came, for example
            // IDENTITY(1,1), so a value of any size keeps all its digits.
            if (c.m_bIdentity)
                ws += u" IDENTITY(" + c.m_wsSeed + u"," + c.m_wsIncrement + u")" +
                      (c.m_bIdentityNotForReplication ? u" NOT FOR REPLICATION" : u"");
            if (c.m_bRowGuid) ws += u" ROWGUIDCOL";
            ws += CollateText(c);
            if (c.m_bSparse) ws += u" SPARSE";
            if (c.m_bMasked) ws += u" MASKED WITH (FUNCTION = '" + ReplaceAllWide(c.m_wsMask, u"'", u"''") + u"')";
            if (c.m_iGeneratedAlways == 1 || c.m_iGeneratedAlways == 2)
                ws += WideString(u" GENERATED ALWAYS AS ROW ") + (c.m_iGeneratedAlways == 1 ? u"START" : u"END") +
                      (c.m_bHidden ? u" HIDDEN" : u"");
            if (!c.m_wsEncryptionKey.empty())
                ws += u" ENCRYPTED WITH (COLUMN_ENCRYPTION_KEY = " + QuoteSQLName(c.m_wsEncryptionKey) +
                      u", ENCRYPTION_TYPE = " + (c.m_wsEncryptionType == u"DETERMINISTIC" ? u"Deterministic" : u"Randomized") +
                      u", ALGORITHM = '" + ReplaceAllWide(c.m_wsEncryptionAlgorithm, u"'", u"''") + u"')";
            ws += c.m_bNullable ? u" NULL" : u" NOT NULL";
        }
        // Filled for table types only: ScriptTables passes no defaults and adds them with ALTER
        // TABLE. The default is written without a name because a table type allows none.
        if (!p_wsDefault.empty()) ws += u" DEFAULT " + p_wsDefault;
        if (p_pChecks)
            for (std::size_t iCheck : *p_pChecks) ws += u"\r\n\t\t" + CheckClause(p_oChecks, iCheck);
        return ws;
    }

    // The items of CREATE TABLE or CREATE TYPE ... AS TABLE: columns, then the keys. A table
    // type's keys and checks are unnamed and take no options or filegroup.
    WideString TableItems(const TObject& o, const TChecks* p_pChecks, const TRows& p_oChecks,
                          const std::map<long long, WideString>& p_oDefaults) const {
        // Shared by ordinary tables and table types, which the type code TT tells apart. The
        // caller supplies the opening and closing bracket.
        const bool bTableType = o.m_wsType == u"TT";
        WideString ws;
        for (const TColumn& c : o.m_aColumns) {
            if (!ws.empty()) ws += u",\r\n";
            const std::vector<std::size_t>* pChecks = nullptr;
            if (p_pChecks)
                if (const auto it = p_pChecks->m_oOnColumn.find(c.m_iId); it != p_pChecks->m_oOnColumn.end())
                    pChecks = &it->second;
            const auto itDefault = p_oDefaults.find(c.m_iId);
            ws += ColumnDefinition(c, pChecks, p_oChecks, itDefault == p_oDefaults.end() ? WideString() : itDefault->second);
        }
        // A filled durability stands for a memory-optimized table or table type, whose indexes
        // have a syntax of their own and cannot be added with CREATE INDEX.
        const bool bInMemory = !o.m_wsDurability.empty();
        for (const TIndex& x : o.m_aIndexes) {
            if (!x.m_bPrimaryKey && !x.m_bUniqueConstraint) continue;
            ws += u",\r\n ";
            // A name the server made up is not repeated, so the server makes a new one when the
            // script runs. Table types accept no constraint names at all.
            if (!x.m_bSystemNamed && !bTableType) ws += u"CONSTRAINT " + QuoteSQLName(x.m_wsName) + u" ";
            ws += WideString(x.m_bPrimaryKey ? u"PRIMARY KEY " : u"UNIQUE ");
            // A table type's keys, and a memory-optimized table's, take no options or filegroup.
            if (bInMemory || x.m_iType == itHash)
                ws += InMemoryIndexBody(o, x);
            else
                ws += WideString(x.m_iType == itClustered ? u"CLUSTERED " : u"NONCLUSTERED ") +
                      (bTableType ? u"\r\n(\r\n" + IndexColumns(o, x, false) + u"\r\n)" : IndexBody(o, x, true));
        }
        // A memory-optimized table's other indexes are made with it, and so are a table type's.
        if (bInMemory || bTableType)
            for (const TIndex& x : o.m_aIndexes)
                if (x.m_iType != itHeap && !x.m_bPrimaryKey && !x.m_bUniqueConstraint)
                    ws += u",\r\nINDEX " + QuoteSQLName(x.m_wsName) + u" " +
                          (bInMemory || x.m_iType == itHash ? InMemoryIndexBody(o, x)
                                                            : WideString(x.m_iType == itClustered ? u"CLUSTERED " : u"NONCLUSTERED ") +
                                                                  u"\r\n(\r\n" + IndexColumns(o, x, false) + u"\r\n)");
        // Only SortChecks for a table type fills key 0, so for ordinary tables nothing is found
        // here.
        if (p_pChecks)
            if (const auto it = p_pChecks->m_oOnTable.find(0); it != p_pChecks->m_oOnTable.end())
                for (std::size_t iCheck : it->second) ws += u",\r\n " + CheckClause(p_oChecks, iCheck);
        // A system-versioned table's period, after its keys.
        if (o.m_iTemporalType == 2)
            ws += u",\r\n\tPERIOD FOR SYSTEM_TIME (" + ColumnName(&o, o.m_iPeriodStart) + u", " + ColumnName(&o, o.m_iPeriodEnd) +
                  u")";
        return ws;
    }

    // NONCLUSTERED [HASH] and the columns of an index of a memory-optimized table, a hash
    // index's with its bucket count: "NONCLUSTERED HASH \r\n(\r\n\t[a]\r\n)WITH ( BUCKET_COUNT = 1024)".
    WideString InMemoryIndexBody(const TObject& o, const TIndex& x) const {
        // A clustered columnstore index covers the whole table and so has no column list.
        if (x.m_iType == itClusteredColumnstore) return u"CLUSTERED COLUMNSTORE";
        if (x.m_iType != itHash) return u"NONCLUSTERED \r\n(\r\n" + IndexColumns(o, x, false) + u"\r\n)";
        // Without ASC or DESC, since a hash index keeps no order. The bucket count is bare text;
        // both ScriptTypes and ScriptTables have tested that it is a number before they come here.
        return u"NONCLUSTERED HASH \r\n(\r\n" + IndexColumns(o, x, false, false) + u"\r\n)WITH ( BUCKET_COUNT = " +
               x.m_wsBucketCount + u")";
    }

    // The indexes of a table or an indexed view that are not key constraints, each in the
    // form of its kind; a disabled one is disabled after it is made.
    void ScriptIndexes(const TObject& o) {
        // Used for tables right after their CREATE TABLE and for views after their CREATE VIEW, in
        // the order of index_id, which puts the clustered index, id 1, first. An indexed view
        // needs that, as the server accepts no other index before it.
        for (const TIndex& x : o.m_aIndexes) {
            if (x.m_iType == itHeap) continue;
            if (x.m_bPrimaryKey || x.m_bUniqueConstraint) {
                // The key itself was made inside CREATE TABLE, so only its disabled state is left
                // to write.
                if (x.m_bDisabled) DisableIndex(o, x);
                continue;
            }
            const WideString wsOn = u" ON " + Qualified(o);
            const WideString wsName = QuoteSQLName(x.m_wsName);
            if (!o.m_wsDurability.empty()) continue;  // made with the table
            // Without its filter the index would be a different one (a unique index over all
            // rows instead of some).
            if (x.m_bHiddenFilter) {
                LeaveOut(u"index " + wsName + u" on " + Qualified(o) + u": its filter is not visible to this login");
                continue;
            }
            // A break goes on to the test for a disabled index below, while the continue in the
            // default branch goes to the next index, as there is nothing to disable when none was
            // made.
            switch (x.m_iType) {
                case itClustered:
                case itNonClustered:
                    Batch(WideString(u"CREATE ") + (x.m_bUnique ? u"UNIQUE " : u"") +
                          (x.m_iType == itClustered ? u"CLUSTERED" : u"NONCLUSTERED") + u" INDEX " + wsName + wsOn +
                          IndexBody(o, x, false));
                    break;
                case itXml: ScriptXmlIndex(o, x); break;
                case itSpatial: ScriptSpatialIndex(o, x); break;
                case itClusteredColumnstore:
                    // Takes no column list, because it holds all the columns of the table.
                    Batch(u"CREATE CLUSTERED COLUMNSTORE INDEX " + wsName + wsOn + ColumnstoreOptions(x) + DataSpace(x));
                    break;
                case itNonClusteredColumnstore:
                    Batch(u"CREATE NONCLUSTERED COLUMNSTORE INDEX " + wsName + wsOn + u"\r\n(\r\n" +
                          ColumnstoreColumns(o, x) + u"\r\n)" +
                          (x.m_wsFilter.empty() ? WideString() : u"\r\nWHERE " + x.m_wsFilter + u"\r\n") +
                          ColumnstoreOptions(x) + DataSpace(x));
                    break;
                default:
                    // A hash index belongs to a memory-optimized table, which is made with its
                    // indexes in one statement this script does not write.
                    LeaveOut((x.m_iType == itHash ? u"hash index " : u"index of type " + IntToWide(x.m_iType) + u" ") +
                             wsName + u" on " + Qualified(o));
                    continue;
            }
            if (x.m_bDisabled) DisableIndex(o, x);
        }
    }
    void DisableIndex(const TObject& o, const TIndex& x) {
        // An index cannot be made disabled, so this is always a second statement after the one
        // that makes it.
        Batch(u"ALTER INDEX " + QuoteSQLName(x.m_wsName) + u" ON " + Qualified(o) + u" DISABLE");
    }
    WideString ColumnstoreOptions(const TIndex& x) const {
        const WideString wsCompression = CompressionText(x);
        return wsCompression.empty() ? WideString() : u" WITH (DATA_COMPRESSION = " + wsCompression + u")";
    }
    // Looks up the primary XML index a secondary one is built on; null when the table has no index
    // with that id.
    const TIndex* IndexById(const TObject& o, long long p_iId) const {
        for (const TIndex& x : o.m_aIndexes)
            if (x.m_iId == p_iId) return &x;
        return nullptr;
    }
    // CREATE PRIMARY XML INDEX [p] ON [t] ([doc]), or a secondary one USING XML INDEX [p] FOR PATH.
    void ScriptXmlIndex(const TObject& o, const TIndex& x) {
        // An id of 0 marks a primary XML index. A secondary one also names the primary index and
        // its own kind, such as FOR PATH. Neither gets a filegroup, because the syntax for XML
        // indexes takes none.
        const TIndex* pPrimary = x.m_iUsingXmlIndex ? IndexById(o, x.m_iUsingXmlIndex) : nullptr;
        WideString ws = WideString(pPrimary ? u"CREATE XML INDEX " : u"CREATE PRIMARY XML INDEX ") +
                        QuoteSQLName(x.m_wsName) + u" ON " + Qualified(o) + u"\r\n(\r\n" + IndexColumns(o, x, false, false) +
                        u"\r\n)";
        if (pPrimary) {
            ws += u"\r\nUSING XML INDEX " + QuoteSQLName(pPrimary->m_wsName);
            if (!x.m_wsXmlSecondaryType.empty()) ws += u" FOR " + x.m_wsXmlSecondaryType;
            ws += u" ";
        }
        Batch(ws + IndexOptions(x, false, false));
    }
    // CREATE SPATIAL INDEX [s] ON [t] ([shape]) USING GEOMETRY_GRID WITH (BOUNDING_BOX = ..., GRIDS = ...).
    void ScriptSpatialIndex(const TObject& o, const TIndex& x) {
        // The tessellation is written bare: numbers and the grid words alone.
        bool bValid = x.m_wsCellsPerObject.empty() || IsNumberText(x.m_wsCellsPerObject);
        // Empty values pass, because not every tessellation has them: a geography index has no
        // bounding box and the automatic grids have no densities. What is there must be a number,
        // one of three words, or capitals and underscores.
        for (const WideString& ws : x.m_aBoundingBox) bValid = bValid && (ws.empty() || IsNumberText(ws));
        for (const WideString& ws : x.m_aGrids) bValid = bValid && (ws.empty() || ws == u"LOW" || ws == u"MEDIUM" || ws == u"HIGH");
        for (char16_t c : x.m_wsTessellation) bValid = bValid && ((c >= u'A' && c <= u'Z') || c == u'_');
        if (!bValid) {
            LeaveOut(u"spatial index " + QuoteSQLName(x.m_wsName) + u" on " + Qualified(o) + u": its tessellation is not readable");
            return;
        }
        WideString ws = u"CREATE SPATIAL INDEX " + QuoteSQLName(x.m_wsName) + u" ON " + Qualified(o) + u"\r\n(\r\n" +
                        IndexColumns(o, x, false, false) + u"\r\n)";
        if (!x.m_wsTessellation.empty()) ws += u"USING  " + UpperCase(x.m_wsTessellation) + u" ";
        // Each part that applies ends in a comma and a blank, so that it can stand in front of the
        // general options whichever of the others are present.
        WideString wsWith;
        if (!x.m_aBoundingBox[0].empty())
            wsWith += u"BOUNDING_BOX =(" + x.m_aBoundingBox[0] + u", " + x.m_aBoundingBox[1] + u", " + x.m_aBoundingBox[2] +
                      u", " + x.m_aBoundingBox[3] + u"), ";
        if (!x.m_aGrids[0].empty())
            wsWith += u"GRIDS =(LEVEL_1 = " + x.m_aGrids[0] + u",LEVEL_2 = " + x.m_aGrids[1] + u",LEVEL_3 = " + x.m_aGrids[2] +
                      u",LEVEL_4 = " + x.m_aGrids[3] + u"), ";
        if (!x.m_wsCellsPerObject.empty()) wsWith += u"\r\nCELLS_PER_OBJECT = " + x.m_wsCellsPerObject + u", ";
        WideString wsOptions = IndexOptions(x, false, false);
        // The result reads, for instance, WITH (BOUNDING_BOX =(0, 0, 100, 100), PAD_INDEX = OFF
        // and so on. With no parts to add, the insertion changes nothing.
        wsOptions.insert(6, wsWith);  // after "WITH ("
        Batch(ws + u"\r\n" + wsOptions + DataSpace(x));
    }

    // An object the script cannot hold: named in the script, in the progress messages and in
    // the run's messages.
    // Names a statement the script leaves out: a comment line in the script and a message.
    // Line breaks in the names are written \r and \n, so that the line stays one comment.
    void LeaveOut(const WideString& p_wsWhat) {
        // The message goes to three places: progress, the caller's list if one was given, and the
        // script itself at its current end. It does not mark the object; callers that need the
        // mark use LeaveOutObject or insert the id.
        const WideString ws = ReplaceAllWide(ReplaceAllWide(p_wsWhat, u"\r", u"\\r"), u"\n", u"\\n");
        Progress(u"Not scripted: " + ws);
        if (m_pLeftOut) m_pLeftOut->push_back(u"Not scripted: " + ws);
        m_wsScript += u"-- Not scripted: " + ws + u"\r\n";
    }
    // An object left out, named with the modules whose texts refer to it (the catalog's
    // dependencies): they are written all the same, and would not find it.
    void LeaveOutObject(const TObject& p_o, const WideString& p_wsWhat) {
        // Searches all objects for modules that list this id among their dependencies, passing
        // over the object itself and its own constraints and triggers. The message then ends, for
        // example, in "; depending on it: view [dbo].[v1], procedure [dbo].[p1]". Objects that
        // ModuleKind gives only the general word for, such as tables and constraints, are not
        // listed.
        WideString wsDependents;
        for (const TObject& o : m_aObjects) {
            if (o.m_iId == p_o.m_iId || o.m_iParent == p_o.m_iId || ModuleKind(o.m_wsType) == u"module") continue;
            if (std::find(o.m_aDependsOn.begin(), o.m_aDependsOn.end(), p_o.m_iId) == o.m_aDependsOn.end()) continue;
            wsDependents += (wsDependents.empty() ? u"; depending on it: " : u", ") + ModuleKind(o.m_wsType) + u" " + Qualified(o);
        }
        LeaveOut(p_wsWhat + wsDependents);
        // From here on every section that tests the set skips the object. The dependents are not
        // marked and are still written.
        m_oLeftOut.insert(p_o.m_iId);
    }

    // Writes the tables with their indexes first, then defaults, the remaining checks, bindings to
    // columns and the foreign keys, each in a pass over all tables. A default or check may call a
    // function, and a foreign key needs its referenced table, so these wait until all tables
    // stand.
    void ScriptTables() {
        // A system-versioned table's history table is made before it: SYSTEM_VERSIONING = ON
        // takes the table it names, where one made later would find the name taken.
        std::vector<const TObject*> aTables;
        // insert reports whether the id is new. A history table pushed ahead of its main table is
        // therefore not pushed again when the loop reaches it, and one that came earlier by its
        // own id stays where it is.
        std::unordered_set<long long> oOrdered;
        for (const TObject& o : m_aObjects) {
            if (o.m_wsType != u"U") continue;
            if (const TObject* pHistory = o.m_iTemporalType == 2 ? Find(o.m_iHistoryTable) : nullptr;
                pHistory && pHistory->m_wsType == u"U" && oOrdered.insert(pHistory->m_iId).second)
                aTables.push_back(pHistory);
            if (oOrdered.insert(o.m_iId).second) aTables.push_back(&o);
        }
        // The notes about missing keys come before the first table, where someone running the
        // script meets them in time.
        NameColumnEncryptionKeys(aTables);
        Progress(u"Scripting tables (" + IntToWide(static_cast<long long>(aTables.size())) + u")");
        const TRows oChecks(m_oCatalog, u"check_constraints");
        const std::map<long long, TChecks> oSorted = SortChecks(oChecks);
        std::size_t iDone = 0;
        for (const TObject* p : aTables) {
            const TObject& o = *p;
            if (m_oLeftOut.count(o.m_iId)) continue;  // named already
            if (!o.m_wsDurability.empty()) {
                // A memory-optimized table is made with its indexes; a hash index needs its
                // bucket count, written bare.
                const auto itNoCount = std::find_if(o.m_aIndexes.begin(), o.m_aIndexes.end(), [](const TIndex& x) {
                    return x.m_iType == itHash && !IsNumberText(x.m_wsBucketCount);
                });
                if (itNoCount != o.m_aIndexes.end()) {
                    LeaveOutObject(o, u"memory-optimized table " + Qualified(o) + u": the bucket count of its hash index " +
                                          QuoteSQLName(itNoCount->m_wsName) + u" is not readable");
                    continue;
                }
            }
            if (LeftOutForUnknownType(u"table " + Qualified(o), o)) continue;
            // SYSTEM_VERSIONING = ON (HISTORY_TABLE = ...), with how long the history is kept.
            WideString wsVersioning;
            if (o.m_iTemporalType == 2) {
                // The history table has had its turn earlier in aTables, so by now it is known
                // whether it was left out, also for a reason found only in this loop, such as an
                // unknown type.
                const TObject* pHistory = Find(o.m_iHistoryTable);
                if (!pHistory || m_oLeftOut.count(pHistory->m_iId)) {
                    LeaveOutObject(o, u"table " + Qualified(o) + u": its history table " +
                                          (pHistory ? Qualified(*pHistory) : u"(object id " + IntToWide(o.m_iHistoryTable) + u")") +
                                          u" is not scripted");
                    continue;
                }
                wsVersioning = u"SYSTEM_VERSIONING = ON (HISTORY_TABLE = " + Qualified(*pHistory) +
                               (o.m_wsRetention.empty() ? WideString() : u", HISTORY_RETENTION_PERIOD = " + o.m_wsRetention) + u")";
            }
            const auto itChecks = oSorted.find(o.m_iId);
            // The empty map says that no defaults are written inside the table; they follow below
            // as ALTER TABLE statements.
            WideString ws = u"CREATE TABLE " + Qualified(o) + u"(\r\n" +
                            TableItems(o, itChecks == oSorted.end() ? nullptr : &itChecks->second, oChecks, {}) + u"\r\n)";
            // A memory-optimized table lives in memory, not on a filegroup: it says so and how
            // much of it survives a restart, as the server scripts it.
            if (!o.m_wsDurability.empty())
                ws += u"WITH ( MEMORY_OPTIMIZED = ON , DURABILITY = " + o.m_wsDurability +
                      (wsVersioning.empty() ? WideString() : u", " + wsVersioning) + u" )";
            WideString wsHeapCompression;
            // The heap, or the clustered index, holds the table's rows: its filegroup, and a
            // heap's compression.
            for (const TIndex& x : o.m_aIndexes) {
                if (!o.m_wsDurability.empty()) break;
                // Only the heap (0) or the clustered index (1) passes, and a table has just one of
                // them, so the filegroup and TEXTIMAGE_ON are written once. A clustered index
                // writes its compression in its own statement, and hence only a heap's is taken
                // here.
                if (x.m_iId > 1) continue;
                ws += DataSpace(x);
                if (!o.m_wsTextImageSpace.empty()) ws += u" TEXTIMAGE_ON " + QuoteSQLName(o.m_wsTextImageSpace);
                if (const WideString wsCompression = CompressionText(x); x.m_iType == itHeap && !wsCompression.empty())
                    wsHeapCompression = u"DATA_COMPRESSION = " + wsCompression;
            }
            // Both options share one WITH clause in a disk table and are set apart by a comma only
            // when both are there. A memory-optimized table has its versioning in the WITH clause
            // written above.
            if (o.m_wsDurability.empty() && (!wsHeapCompression.empty() || !wsVersioning.empty()))
                ws += u"\r\nWITH\r\n(\r\n" + wsHeapCompression + (wsHeapCompression.empty() || wsVersioning.empty() ? u"" : u",\r\n") +
                      wsVersioning + u"\r\n)";
            Batch(ws);
            // Straight after the table, so each table's indexes stand beside it and all unique
            // indexes exist before a foreign key refers to one.
            ScriptIndexes(o);
            // Only tables written count, as the ones left out never get this far. A message comes
            // with the 500th, the 1000th and so on.
            if (++iDone % 500 == 0) Progress(u"Scripted " + IntToWide(static_cast<long long>(iDone)) + u" of " +
                                             IntToWide(static_cast<long long>(aTables.size())) + u" tables");
        }
        // Only constraints on ordinary tables go through here; those of table types were written
        // with their type. A constraint left out for its hidden definition is skipped by its own
        // id.
        const TRows oDefaults(m_oCatalog, u"default_constraints");
        for (std::size_t i = 0; i < oDefaults.Count(); ++i) {
            const TObject* pConstraint = Find(oDefaults.Int(i, u"object_id"));
            const TObject* pTable = Find(oDefaults.Int(i, u"parent_object_id"));
            if (!pConstraint || !pTable || pTable->m_wsType != u"U" || m_oLeftOut.count(pTable->m_iId) ||
                m_oLeftOut.count(pConstraint->m_iId))
                continue;
            // An example of the result: ALTER TABLE [dbo].[Orders] ADD  CONSTRAINT [DF_Qty]
            // DEFAULT ((0)) FOR [Qty].
            Batch(u"ALTER TABLE " + Qualified(*pTable) + u" ADD " + ConstraintName(*pConstraint, oDefaults, i) +
                  u" DEFAULT " + oDefaults.Text(i, u"definition") + u" FOR " +
                  ColumnName(pTable, oDefaults.Int(i, u"parent_column_id")));
        }
        // oSorted contains only tables that Find knew when the checks were sorted, so the pointer
        // is not tested again.
        for (const auto& [iTable, k] : oSorted) {
            const TObject* pTable = Find(iTable);
            if (pTable->m_wsType != u"U" || m_oLeftOut.count(iTable)) continue;
            for (std::size_t i : k.m_aAfter) {
                const TObject* pConstraint = Find(oChecks.Int(i, u"object_id"));
                const bool bDisabled = oChecks.Bool(i, u"is_disabled");
                // The server flags every NOT FOR REPLICATION check as not trusted. Taken at its
                // word, such a check would get WITH NOCHECK although nobody chose that, so the
                // flag counts only without the option.
                const bool bNoCheck = oChecks.Bool(i, u"is_not_trusted") && !oChecks.Bool(i, u"is_not_for_replication");
                // bDisabled forces the name to be written even if the server made it up, because
                // the next statement disables the check by that name.
                Batch(u"ALTER TABLE " + Qualified(*pTable) + (bNoCheck ? u"  WITH NOCHECK" : u"  WITH CHECK") + u" ADD  " +
                      CheckClause(oChecks, i, bDisabled));
                if (bDisabled)
                    Batch(u"ALTER TABLE " + Qualified(*pTable) + u" NOCHECK CONSTRAINT " + QuoteSQLName(pConstraint->m_wsName));
            }
        }
        // Rules and defaults bound to columns.
        for (const TObject* p : aTables)
            for (const TColumn& c : p->m_aColumns) {
                // The left-out state belongs to the table, so the break ends the work on all its
                // columns.
                if (m_oLeftOut.count(p->m_iId)) break;
                const WideString wsColumn = Qualified(*p) + u"." + QuoteSQLName(c.m_wsName);
                if (m_kKinds.m_bRules && c.m_iRule) {
                    const auto it = m_oTypes.find(c.m_iType);
                    // A column whose type carries the same rule has taken it over from the type
                    // when the table was made. Only a rule of its own is bound to the column; the
                    // default below is treated in the same way.
                    if (it == m_oTypes.end() || it->second.m_iRule != c.m_iRule) Binding(c.m_iRule, true, wsColumn, false);
                }
                if (m_kKinds.m_bDefaults && c.m_iDefault) {
                    const auto it = m_oTypes.find(c.m_iType);
                    if (it == m_oTypes.end() || it->second.m_iDefault != c.m_iDefault)
                        Binding(c.m_iDefault, false, wsColumn, false);
                }
            }
        // Last of all, as tables may refer to each other in a circle and no order of the tables
        // alone would satisfy that.
        ScriptForeignKeys();
    }

    // The column encryption keys (and the column master keys that protect them) that encrypted
    // columns name are not scripted: each is named once, with the columns that need it.
    void NameColumnEncryptionKeys(const std::vector<const TObject*>& p_aTables) {
        // Sorted by the quoted key name, so the lines come out in a stable order and each key
        // appears once, however many columns use it.
        std::map<WideString, WideString> oKeys;  // key, the columns encrypted with it
        for (const TObject* p : p_aTables) {
            if (m_oLeftOut.count(p->m_iId)) continue;
            for (const TColumn& c : p->m_aColumns)
                if (!c.m_wsEncryptionKey.empty()) {
                    const WideString wsKey =
                        (c.m_wsEncryptionKeyDatabase.empty() ? WideString() : QuoteSQLName(c.m_wsEncryptionKeyDatabase) + u".") +
                        QuoteSQLName(c.m_wsEncryptionKey);
                    // The first use of a key creates an empty text, which the next line then
                    // fills; later columns are added after a comma.
                    WideString& wsColumns = oKeys[wsKey];
                    wsColumns += (wsColumns.empty() ? u"" : u", ") + Qualified(*p) + u"." + QuoteSQLName(c.m_wsName);
                }
        }
        for (const auto& [wsKey, wsColumns] : oKeys)
            LeaveOut(u"column encryption key " + wsKey +
                     u" and its column master key: Always Encrypted keys are not "
                     u"scripted; the columns encrypted with it (" +
                     wsColumns + u") need it in the database they are made in");
    }

    // " CONSTRAINT [name]" for a constraint its author named; the names the server made up
    // itself are left out, as the author left them out. A disabled constraint keeps its name
    // all the same: the statement that disables it names it, so the name it is made with
    // must be the one the server holds.
    static WideString ConstraintName(const TObject& p_oConstraint, const TRows& p_oRows, std::size_t p_iRow,
                                     bool p_bAlwaysNamed = false) {
        // The text starts with a blank so that it can follow a statement directly. An empty result
        // lets the server name the constraint itself.
        if (!p_bAlwaysNamed && p_oRows.Bool(p_iRow, u"is_system_named")) return WideString();
        return u" CONSTRAINT " + QuoteSQLName(p_oConstraint.m_wsName);
    }

    void ScriptForeignKeys() {
        const TRows oKeys(m_oCatalog, u"foreign_keys");
        const TRows oColumns(m_oCatalog, u"foreign_key_columns");
        // Collects the column pairs under their constraint id before the keys are written. The
        // query sorts them by constraint_column_id, so parent and referenced columns stay paired
        // and in the order of the key.
        std::unordered_map<long long, std::vector<std::pair<long long, long long>>> oKeyColumns;
        for (std::size_t i = 0; i < oColumns.Count(); ++i)
            oKeyColumns[oColumns.Int(i, u"constraint_object_id")].emplace_back(oColumns.Int(i, u"parent_column_id"),
                                                                               oColumns.Int(i, u"referenced_column_id"));
        // The position in this array is the catalog's code for the action. Code 0, NO ACTION, is
        // the default and is not written, and a value above 3 is ignored by the tests further
        // down.
        static const char16_t* const c_aActions[] = {u"NO ACTION", u"CASCADE", u"SET NULL", u"SET DEFAULT"};
        for (std::size_t i = 0; i < oKeys.Count(); ++i) {
            const TObject* pKey = Find(oKeys.Int(i, u"object_id"));
            const TObject* pTable = Find(oKeys.Int(i, u"parent_object_id"));
            const TObject* pReferenced = Find(oKeys.Int(i, u"referenced_object_id"));
            // A key whose own table was left out goes without a message, as the table is already
            // named. If only the referenced table is missing, the next lines name the key.
            if (!pKey || !pTable || !pReferenced || m_oLeftOut.count(pTable->m_iId)) continue;
            if (m_oLeftOut.count(pReferenced->m_iId)) {
                LeaveOut(u"foreign key " + QuoteSQLName(pKey->m_wsName) + u" on " + Qualified(*pTable) + u": " +
                         Qualified(*pReferenced) + u", which it refers to, is not scripted");
                continue;
            }
            WideString wsColumns, wsReferenced;
            for (const auto& [iParent, iReferenced] : oKeyColumns[pKey->m_iId]) {
                // The comma joins the two additions into one statement, so both depend on the if
                // and the two lists always get the same number of separators.
                if (!wsColumns.empty()) wsColumns += u", ", wsReferenced += u", ";
                wsColumns += ColumnName(pTable, iParent);
                wsReferenced += ColumnName(pReferenced, iReferenced);
            }
            // WITH NOCHECK keeps an untrusted key as it is and spares the server a test of
            // existing rows that might fail. A disabled key is given its name in any case, since
            // it is disabled by that name below.
            WideString ws = u"ALTER TABLE " + Qualified(*pTable) +
                            (oKeys.Bool(i, u"is_not_trusted") ? u"  WITH NOCHECK" : u"  WITH CHECK") + u" ADD " +
                            ConstraintName(*pKey, oKeys, i, oKeys.Bool(i, u"is_disabled")) + u" FOREIGN KEY(" + wsColumns + u")\r\nREFERENCES " +
                            Qualified(*pReferenced) + u" (" + wsReferenced + u")";
            const long long iDelete = oKeys.Int(i, u"delete_referential_action");
            const long long iUpdate = oKeys.Int(i, u"update_referential_action");
            if (iUpdate > 0 && iUpdate < 4) ws += WideString(u"\r\nON UPDATE ") + c_aActions[iUpdate];
            if (iDelete > 0 && iDelete < 4) ws += WideString(u"\r\nON DELETE ") + c_aActions[iDelete];
            if (oKeys.Bool(i, u"is_not_for_replication")) ws += u"\r\nNOT FOR REPLICATION";
            Batch(ws);
            if (oKeys.Bool(i, u"is_disabled"))
                Batch(u"ALTER TABLE " + Qualified(*pTable) + u" NOCHECK CONSTRAINT " + QuoteSQLName(pKey->m_wsName));
        }
    }

    // Writes one view, function, procedure, rule, default or T-SQL trigger, and hands a CLR module
    // on. The module is written, or it has been left out and named; callers find out which by
    // looking in m_oLeftOut afterwards.
    void ScriptModule(const TObject& p_o) {
        if (m_oLeftOut.count(p_o.m_iId)) return;  // named already
        if (p_o.m_pExternal) {
            ScriptExternalModule(p_o);
            return;
        }
        if (!p_o.m_pDefinition || !*p_o.m_pDefinition) {
            // Without its text the module cannot be written: an encrypted module's text is
            // not kept readable, and a login without VIEW DEFINITION on it reads NULL.
            // Either way it is left out, and what stands on it (a view's triggers) with it.
            LeaveOutObject(p_o, ModuleKind(p_o.m_wsType) + u" " + Qualified(p_o) +
                                    (p_o.m_bEncrypted ? u": its text is encrypted (WITH ENCRYPTION)"
                                                      : u": its definition is not visible to this login (VIEW DEFINITION)"));
            return;
        }
        if (BreaksBatches(u"\n" + **p_o.m_pDefinition)) {
            // A line of its text (in a comment or a literal) that reads as the separator would
            // end its batch there, for this program's reader as for the server's tools.
            LeaveOutObject(p_o, ModuleKind(p_o.m_wsType) + u" " + Qualified(p_o) + u": its text holds a line that reads " +
                                    m_wsSeparator + u", which would end its batch");
            return;
        }
        // The server stores both settings with a module when it is made, so they have to be set
        // before it. Each stands in a batch of its own because CREATE VIEW, PROCEDURE, FUNCTION
        // and TRIGGER must be the first statement of theirs.
        Batch(WideString(u"SET ANSI_NULLS ") + (p_o.m_bAnsiNulls ? u"ON" : u"OFF"));
        Batch(WideString(u"SET QUOTED_IDENTIFIER ") + (p_o.m_bQuotedIdentifier ? u"ON" : u"OFF"));
        Batch(UnderCatalogName(p_o, **p_o.m_pDefinition));
        // An indexed view's indexes follow the view.
        if (p_o.m_wsType == u"V") ScriptIndexes(p_o);
    }

    // A module's stored text keeps the name it was created with, in the form it was written
    // in: after a rename the catalog holds another, and a name of one part is made in the
    // schema of whoever runs the script. The text's CREATE names the object as the catalog
    // does, schema and name, and a trigger's ON names the table or view the catalog puts it
    // on; a name already written so is kept as it stands.
    struct TNamedText {
        WideString m_wsSchema;  // empty: an object without a schema (a DDL trigger)
        WideString m_wsName;
        WideString m_wsParentSchema;  // a trigger's table or view; empty name: none
        WideString m_wsParentName;
    };
    // An empty schema gives a name of one part, the only form allowed for a DDL trigger.
    static WideString Quoted(const WideString& p_wsSchema, const WideString& p_wsName) {
        return p_wsSchema.empty() ? QuoteSQLName(p_wsName) : QuoteSQLName(p_wsSchema) + u"." + QuoteSQLName(p_wsName);
    }
    WideString UnderCatalogName(const TObject& p_o, const WideString& p_wsText) const {
        TNamedText oNames{p_o.m_wsSchema, p_o.m_wsName, WideString(), WideString()};
        // Only a T-SQL trigger has a second name to correct, that of its table or view. For
        // everything else the parent stays empty and the text after the name is not looked at.
        if (const TObject* pParent = p_o.m_wsType == u"TR" && p_o.m_iParent != 0 ? Find(p_o.m_iParent) : nullptr) {
            oNames.m_wsParentSchema = pParent->m_wsSchema;
            oNames.m_wsParentName = pParent->m_wsName;
        }
        return UnderCatalogName(oNames, p_wsText);
    }
    // Reads just the head of the text with a small scanner and copies the rest unchanged. With
    // [dbo].[New] in the catalog, "create proc Old as select 1" becomes "create proc [dbo].[New]
    // as select 1". A head that is not what the scanner expects returns the whole text as it was.
    static WideString UnderCatalogName(const TNamedText& p_oNames, const WideString& p_wsText) {
        // One position that all the scanning functions below share and move forward, so the order
        // in which they are called decides what they read.
        std::size_t i = 0;
        const std::size_t n = p_wsText.size();
        // Passes over blanks, line comments and block comments in any mixture, since all of them
        // may stand between CREATE and the name. The end of a block comment is held to the text's
        // length, so an open comment cannot push the position past the end.
        auto SkipBlanks = [&] {
            for (;;) {
                while (i < n && (p_wsText[i] == u' ' || p_wsText[i] == u'\t' || p_wsText[i] == u'\r' || p_wsText[i] == u'\n')) ++i;
                if (i + 1 < n && p_wsText[i] == u'-' && p_wsText[i + 1] == u'-') {
                    while (i < n && p_wsText[i] != u'\n') ++i;
                } else if (i + 1 < n && p_wsText[i] == u'/' && p_wsText[i + 1] == u'*') {
                    i = std::min(BlockCommentEnd(p_wsText, i), n);
                } else {
                    return;
                }
            }
        };
        // The characters of a name without brackets. Everything beyond ASCII counts, so names in
        // other scripts are read whole.
        auto IsWordChar = [](char16_t c) {
            return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
                   c == u'@' || c == u'#' || c == u'$' || c > 0x7F;
        };
        // Returns the next word in capitals for comparison, and an empty text at the end or in
        // front of a bracket, quote or other sign.
        auto Word = [&] {
            SkipBlanks();
            const std::size_t iStart = i;
            while (i < n && IsWordChar(p_wsText[i])) ++i;
            return UpperCase(p_wsText.substr(iStart, i - iStart));
        };
        // The parts of the multi-part name at i (blanks before it skipped), i left after it;
        // empty when no name stands there.
        auto Name = [&]() -> std::vector<WideString> {
            SkipBlanks();
            std::vector<WideString> aParts;
            for (;;) {
                WideString wsPart;
                if (i < n && (p_wsText[i] == u'[' || p_wsText[i] == u'"')) {
                    const char16_t cClose = p_wsText[i] == u'[' ? u']' : u'"';
                    // A doubled closing sign stands for one such character in the name: [a]]b] is
                    // read as a]b. If the text ends before the closing sign, the empty result
                    // tells the caller that there is no name.
                    for (++i;; ++i) {
                        if (i >= n) return {};
                        if (p_wsText[i] == cClose) {
                            if (i + 1 < n && p_wsText[i + 1] == cClose) {
                                wsPart += cClose;
                                ++i;
                                continue;
                            }
                            ++i;
                            break;
                        }
                        wsPart += p_wsText[i];
                    }
                } else {
                    const std::size_t iStart = i;
                    while (i < n && IsWordChar(p_wsText[i])) ++i;
                    if (i == iStart) return {};
                    wsPart = p_wsText.substr(iStart, i - iStart);
                }
                aParts.push_back(wsPart);
                // Looks ahead with a second position, so that blanks behind the name are not
                // swallowed when no point follows. With a point, blanks on both sides of it are
                // allowed and the next part is read, up to four parts.
                std::size_t j = i;
                while (j < n && (p_wsText[j] == u' ' || p_wsText[j] == u'\t')) ++j;
                if (j < n && p_wsText[j] == u'.' && aParts.size() < 4) {
                    i = j + 1;
                    while (i < n && (p_wsText[i] == u' ' || p_wsText[i] == u'\t')) ++i;
                    continue;
                }
                return aParts;
            }
        };
        // Written exactly as the catalog names it: the schema (where there is one) and the name.
        auto AsCatalog = [](const std::vector<WideString>& p_aParts, const WideString& p_wsSchema, const WideString& p_wsName) {
            // Compares exactly, capitals included, so a name that differs only in case is
            // rewritten as the catalog has it. With a schema, a name of one part never matches and
            // gets its schema added.
            if (p_wsSchema.empty()) return p_aParts.size() == 1 && p_aParts[0] == p_wsName;
            return p_aParts.size() == 2 && p_aParts[0] == p_wsSchema && p_aParts[1] == p_wsName;
        };
        if (Word() != u"CREATE") return p_wsText;
        WideString wsKind = Word();
        // CREATE OR ALTER is accepted too; the kind of the object is then the word after ALTER.
        if (wsKind == u"OR") {
            if (Word() != u"ALTER") return p_wsText;
            wsKind = Word();
        }
        // Any other word means a statement this function does not know, and the text goes back
        // untouched.
        if (wsKind != u"PROCEDURE" && wsKind != u"PROC" && wsKind != u"VIEW" && wsKind != u"FUNCTION" && wsKind != u"TRIGGER" &&
            wsKind != u"RULE" && wsKind != u"DEFAULT")
            return p_wsText;
        SkipBlanks();
        const std::size_t iNameStart = i;
        const std::vector<WideString> aParts = Name();
        if (aParts.empty()) return p_wsText;
        const std::size_t iNameEnd = i;
        // When the name already matches, everything up to its end is kept, with the author's own
        // brackets and spacing. Otherwise only the text before the name is kept and the catalog's
        // name is put in its place.
        WideString wsText = AsCatalog(aParts, p_oNames.m_wsSchema, p_oNames.m_wsName)
                                ? p_wsText.substr(0, iNameEnd)
                                : p_wsText.substr(0, iNameStart) + Quoted(p_oNames.m_wsSchema, p_oNames.m_wsName);
        // Word() is called only when the first two tests hold, and it moves the position past ON.
        if (wsKind == u"TRIGGER" && !p_oNames.m_wsParentName.empty() && Word() == u"ON") {
            SkipBlanks();
            const std::size_t iOnStart = i;
            const std::vector<WideString> aOn = Name();
            // The stretch between the two names, with ON and any comments, is copied as it is. For
            // a trigger on a table in dbo, "CREATE TRIGGER t1 ON Orders FOR INSERT" becomes
            // "CREATE TRIGGER [dbo].[t1] ON [dbo].[Orders] FOR INSERT".
            if (!aOn.empty() && !AsCatalog(aOn, p_oNames.m_wsParentSchema, p_oNames.m_wsParentName))
                return wsText + p_wsText.substr(iNameEnd, iOnStart - iNameEnd) +
                       Quoted(p_oNames.m_wsParentSchema, p_oNames.m_wsParentName) + p_wsText.substr(i);
        }
        return wsText + p_wsText.substr(iNameEnd);
    }

    // LeaveOutObject treats the general word "module" as a sign that an object is not to be listed
    // among the dependents, so giving another code its own word here also changes those messages.
    static WideString ModuleKind(const WideString& t) {
        if (t == u"V") return u"view";
        if (t == u"P") return u"procedure";
        if (t == u"TR") return u"trigger";
        if (t == u"R") return u"rule";
        if (t == u"D") return u"default";
        if (IsFunction(t)) return u"function";
        return u"module";
    }
    WideString ParameterText(const TParameter& m) const {
        // The catalog's parameter names include the @, so nothing is added and the name is not
        // quoted: @id [int] OUTPUT.
        return m.m_wsName + u" " + TypeText(m.m_iType, m.m_iMaxLength, m.m_iPrecision, m.m_iScale, 0, false) +
               (m.m_bOutput ? u" OUTPUT" : u"");
    }
    // A CLR module, made from its assembly: the parameters and the result the catalog keeps,
    // then EXTERNAL NAME [assembly].[class].[method].
    void ScriptExternalModule(const TObject& p_o) {
        // Puts the header together from catalog rows, as a CLR module has no stored text. The type
        // code picks the form: PC a procedure, FS and FT functions, AF an aggregate, TA a trigger.
        const TExternal& e = *p_o.m_pExternal;
        const WideString& t = p_o.m_wsType;
        if (LeftOutForUnknownType(u"CLR module " + Qualified(p_o), p_o)) return;
        WideString wsParameters;
        const TParameter* pResult = nullptr;
        for (const TParameter& m : e.m_aParameters) {
            // The entry with id 0 is the result; it is set aside for RETURNS and must not appear
            // among the parameters.
            if (m.m_iId == 0) {
                pResult = &m;
                continue;
            }
            if (!wsParameters.empty()) wsParameters += t == u"PC" ? u",\r\n\t" : u", ";
            wsParameters += ParameterText(m);
        }
        // The name is quoted as N'name' and the first character cut off, because EXECUTE AS wants
        // 'name' without the N.
        const WideString wsExecuteAs = e.m_bExecuteAsOwner            ? WideString(u" WITH EXECUTE AS OWNER")
                                       : !e.m_wsExecuteAsUser.empty() ? u" WITH EXECUTE AS " + QuoteSQLLiteral(e.m_wsExecuteAsUser).substr(1)
                                                                      : WideString();
        // An aggregate is a whole class, so its external name has two parts; the others also name
        // a method.
        const WideString wsExternal = u"EXTERNAL NAME " + QuoteSQLName(e.m_wsAssembly) + u"." + QuoteSQLName(e.m_wsClass) +
                                      (t == u"AF" ? WideString() : u"." + QuoteSQLName(e.m_wsMethod));
        WideString ws;
        if (t == u"PC") {
            ws = u"CREATE PROCEDURE " + Qualified(p_o) + (wsParameters.empty() ? u"" : u"\r\n\t" + wsParameters) +
                 wsExecuteAs + u"\r\nAS\r\n" + wsExternal;
        } else if (t == u"FS" || t == u"FT") {
            WideString wsReturns;
            // A table function's result columns come from the columns query, which includes type
            // FT. The scalar form uses the parameter with id 0 instead.
            if (t == u"FT") {
                for (const TColumn& c : p_o.m_aColumns)
                    wsReturns += (wsReturns.empty() ? u"" : u", ") + QuoteSQLName(c.m_wsName) + u" " +
                                 TypeText(c.m_iType, c.m_iMaxLength, c.m_iPrecision, c.m_iScale, 0, false) +
                                 (c.m_bNullable ? u" NULL" : u" NOT NULL");
                wsReturns = u"TABLE (" + wsReturns + u")";
            } else if (pResult) {
                wsReturns = TypeText(pResult->m_iType, pResult->m_iMaxLength, pResult->m_iPrecision, pResult->m_iScale, 0, false);
            }
            ws = u"CREATE FUNCTION " + Qualified(p_o) + u"(" + wsParameters + u")\r\nRETURNS " + wsReturns + wsExecuteAs +
                 u"\r\nAS \r\n" + wsExternal;
        } else if (t == u"AF") {
            ws = u"CREATE AGGREGATE " + Qualified(p_o) + u"\r\n(" + wsParameters + u")\r\nRETURNS " +
                 (pResult ? TypeText(pResult->m_iType, pResult->m_iMaxLength, pResult->m_iPrecision, pResult->m_iScale, 0, false)
                          : WideString()) +
                 u"\r\n" + wsExternal;
        } else if (t == u"TA") {
            const TObject* pTable = p_o.m_iParent ? Find(p_o.m_iParent) : nullptr;
            // Both are needed to write the ON and AFTER parts, so the trigger is named and nothing
            // is written without them.
            if (!pTable || e.m_aEvents.empty()) {
                LeaveOut(u"CLR trigger " + Qualified(p_o) + u": its table or its statements are not in the catalog");
                return;
            }
            WideString wsEvents;
            for (const WideString& wsEvent : e.m_aEvents) wsEvents += (wsEvents.empty() ? u"" : u", ") + wsEvent;
            ws = u"CREATE TRIGGER " + Qualified(p_o) + u" ON " + Qualified(*pTable) + wsExecuteAs +
                 (p_o.m_bInsteadOf ? u" INSTEAD OF " : u" AFTER ") + wsEvents + u" AS \r\n" + wsExternal;
        }
        Batch(ws);
    }

    // Serves rules, defaults and triggers, one call for each, in the order of object ids. A D
    // object with a parent is a default constraint and is passed over.
    void ScriptModulesOfType(std::initializer_list<const char16_t*> p_aTypes, const WideString& p_wsWhat) {
        std::size_t iCount = 0;
        for (const TObject& o : m_aObjects)
            for (const char16_t* pType : p_aTypes)
                if (o.m_wsType == pType && !(o.m_wsType == u"D" && o.m_iParent != 0)) {
                    // The message appears only once, and only if there is something of this kind
                    // to write.
                    if (iCount++ == 0) Progress(u"Scripting " + p_wsWhat);
                    // A trigger goes with its table or view: the server refuses one on an
                    // object the script does not create.
                    const TObject* pOn = m_oLeftOut.count(o.m_iParent) ? Find(o.m_iParent) : nullptr;
                    if (pOn) {
                        LeaveOut(u"trigger " + Qualified(o) + u": " + Qualified(*pOn) + u", which it is on, is not scripted");
                        m_oLeftOut.insert(o.m_iId);
                        continue;
                    }
                    ScriptModule(o);
                    // ScriptModule may have left the trigger out just now. Statements that disable
                    // it or set its order would then name something that does not exist.
                    if (m_oLeftOut.count(o.m_iId)) continue;  // not made: nothing to disable or order
                    // A table's disabled trigger, as the statement that disables it.
                    const TObject* pTable = o.m_bDisabled && o.m_iParent ? Find(o.m_iParent) : nullptr;
                    if (pTable) Batch(u"DISABLE TRIGGER " + Qualified(o) + u" ON " + Qualified(*pTable));
                    // Does nothing for rules, defaults and most triggers, as only those with a
                    // fixed first or last place have an entry.
                    SetTriggerOrder(o.m_iId, Qualified(o), false);
                }
    }

    // The statements a trigger fires first or last for. A DDL trigger is named without a
    // schema, in the database's namespace.
    void SetTriggerOrder(long long p_iTrigger, const WideString& p_wsName, bool p_bDatabase) {
        // For a trigger that fires first on INSERT this writes EXEC sp_settriggerorder
        // @triggername = N'[dbo].[t1]', @order = N'First', @stmttype = N'INSERT'. There is one
        // statement for each entry, since the order is set separately for each kind of event.
        const auto it = m_oTriggerOrders.find(p_iTrigger);
        if (it == m_oTriggerOrders.end()) return;
        for (const auto& [wsStatement, wsOrder] : it->second)
            Batch(u"EXEC sp_settriggerorder @triggername = " + QuoteSQLLiteral(p_wsName) + u", @order = N'" + wsOrder +
                  u"', @stmttype = " + QuoteSQLLiteral(wsStatement) + (p_bDatabase ? u", @namespace = N'DATABASE'" : u""));
    }

    // The database's DDL triggers (CREATE TRIGGER ... ON DATABASE), a disabled one disabled
    // after it is made; one without a readable text (encrypted, CLR, or hidden from this
    // login) is named.
    void ScriptDatabaseTriggers() {
        // These triggers are in no object list, so the leave-out pass in Load has not seen them.
        // The tests for the name, a NULL text and a line with the separator are therefore made
        // here.
        const TRows oRows(m_oCatalog, u"database_triggers");
        for (std::size_t i = 0; i < oRows.Count(); ++i) {
            const WideString wsName = QuoteSQLName(oRows.Text(i, u"name"));
            if (BreaksBatches(oRows.Text(i, u"name"))) {
                LeaveOut(u"database trigger " + wsName + u": its name holds a line break followed by " + m_wsSeparator +
                         u", which would end its batch");
                continue;
            }
            if (oRows.IsNull(i, u"definition")) {
                LeaveOut(u"database trigger " + wsName +
                         u": its text is not readable (encrypted, a CLR trigger, or not visible to this login)");
                continue;
            }
            if (BreaksBatches(u"\n" + oRows.Text(i, u"definition"))) {
                LeaveOut(u"database trigger " + wsName + u": its text holds a line that reads " + m_wsSeparator +
                         u", which would end its batch");
                continue;
            }
            // Without a value in the catalog both settings count as ON, unlike in Load, where a
            // missing value reads as OFF.
            Batch(WideString(u"SET ANSI_NULLS ") + (oRows.Bool(i, u"uses_ansi_nulls", true) ? u"ON" : u"OFF"));
            Batch(WideString(u"SET QUOTED_IDENTIFIER ") + (oRows.Bool(i, u"uses_quoted_identifier", true) ? u"ON" : u"OFF"));
            // The schema and the parent are empty: the name gets one part, and the ON DATABASE in
            // the text is left as it stands.
            Batch(UnderCatalogName(TNamedText{WideString(), oRows.Text(i, u"name"), WideString(), WideString()},
                                   oRows.Text(i, u"definition")));
            if (oRows.Bool(i, u"is_disabled")) Batch(u"DISABLE TRIGGER " + wsName + u" ON DATABASE");
            SetTriggerOrder(oRows.Int(i, u"object_id"), wsName, true);
        }
    }

    static bool IsFunction(const WideString& t) {
        // The codes for scalar, inline and multi-statement functions, then CLR scalar and table
        // functions and CLR aggregates.
        return t == u"FN" || t == u"IF" || t == u"TF" || t == u"FS" || t == u"FT" || t == u"AF";
    }
    bool WantModule(const TObject& p_o) const {
        // Answers for the modules that are written in dependency order. Rules, defaults and
        // triggers give false here because ScriptModulesOfType writes them.
        const WideString& t = p_o.m_wsType;
        if (t == u"V") return m_kKinds.m_bViews;
        if (t == u"P" || t == u"PC") return m_kKinds.m_bProcs;
        if (IsFunction(t)) return m_kKinds.m_bFunctions;
        return false;
    }

    // The functions that tables use, in their computed columns, checks and defaults: written
    // before the tables (with the functions they use in turn), so that the script runs in its
    // own order.
    void ScriptFunctionsTablesUse() {
        std::vector<const TObject*> aUsed;
        for (const TObject& o : m_aObjects) {
            // A table's own dependencies come from its computed columns, while those of checks and
            // defaults are recorded under the constraint, so the constraint is traced to its
            // parent. A stand-alone default has no parent and is passed over, as are constraints
            // of table types.
            const TObject* pTable = o.m_wsType == u"U" ? &o : (o.m_wsType == u"C" || o.m_wsType == u"D") && o.m_iParent ? Find(o.m_iParent)
                                                                                                                        : nullptr;
            if (!pTable || pTable->m_wsType != u"U") continue;
            // The same function may be added several times; ScriptInDependencyOrder writes it
            // once. The number in the progress message counts the uses.
            for (long long iUsed : o.m_aDependsOn)
                if (const TObject* pUsed = Find(iUsed); pUsed && IsFunction(pUsed->m_wsType) && WantModule(*pUsed))
                    aUsed.push_back(pUsed);
        }
        if (aUsed.empty()) return;
        Progress(u"Scripting the functions tables use (" + IntToWide(static_cast<long long>(aUsed.size())) + u")");
        // Follows only functions. A view that a function reads is not pulled ahead of the tables,
        // as the view itself would need them.
        ScriptInDependencyOrder(aUsed, [](const TObject& o) { return IsFunction(o.m_wsType); });
    }

    // Views, functions and procedures, each after the modules it refers to.
    void ScriptModules() {
        std::vector<const TObject*> aModules;
        // Functions that ScriptFunctionsTablesUse has dealt with are in m_oScripted and are not
        // collected again.
        for (const TObject& o : m_aObjects)
            if (WantModule(o) && !m_oScripted.count(o.m_iId)) aModules.push_back(&o);
        if (aModules.empty()) return;
        Progress(u"Scripting views, functions and procedures (" + IntToWide(static_cast<long long>(aModules.size())) + u")");
        ScriptInDependencyOrder(aModules, [](const TObject&) { return true; });
    }

    // Writes each module after the modules it refers to that p_fnFollow accepts; a module is
    // written once, however often it is reached.
    template <class TFollow>
    void ScriptInDependencyOrder(const std::vector<const TObject*>& p_aModules, TFollow&& p_fnFollow) {
        // Goes depth first with a stack of its own, so a long chain of modules cannot exhaust the
        // call stack. If A refers to B and B to C, the order written is C, B, A. If A and B refer
        // to each other, oVisiting stops the second visit: starting from A, B is written first and
        // then A.
        std::unordered_set<long long> oVisiting;
        std::size_t iDone = 0;
        std::vector<std::pair<const TObject*, std::size_t>> aStack;
        for (const TObject* pStart : p_aModules) {
            if (m_oScripted.count(pStart->m_iId) || oVisiting.count(pStart->m_iId)) continue;
            aStack.emplace_back(pStart, 0);
            oVisiting.insert(pStart->m_iId);
            while (!aStack.empty()) {
                // Both names are references into the top entry. emplace_back below may move the
                // stack's storage, so neither may be used after it; the loop goes round at once
                // and takes the new top. iNext is counted up in place, so the entry resumes at its
                // next dependency later.
                auto& [p, iNext] = aStack.back();
                if (iNext < p->m_aDependsOn.size()) {
                    const TObject* pDep = Find(p->m_aDependsOn[iNext++]);
                    // Ids that are not loaded, references to itself, unwanted kinds and modules
                    // already seen are all passed over. A dependency outside p_aModules is still
                    // written if it passes these tests.
                    if (pDep && pDep != p && WantModule(*pDep) && p_fnFollow(*pDep) && !m_oScripted.count(pDep->m_iId) &&
                        !oVisiting.count(pDep->m_iId)) {
                        oVisiting.insert(pDep->m_iId);
                        aStack.emplace_back(pDep, 0);
                    }
                    continue;
                }
                // Reached when no dependency is left. The module counts as dealt with even if
                // ScriptModule leaves it out, so it is not tried or named twice.
                m_oScripted.insert(p->m_iId);
                ScriptModule(*p);
                aStack.pop_back();
                if (++iDone % 500 == 0) Progress(u"Scripted " + IntToWide(static_cast<long long>(iDone)) + u" of " +
                                                 IntToWide(static_cast<long long>(p_aModules.size())) + u" modules");
            }
        }
    }

    void ScriptFulltextIndexes() {
        const TRows oIndexes(m_oCatalog, u"fulltext_indexes");
        const TRows oColumns(m_oCatalog, u"fulltext_index_columns");
        for (std::size_t i = 0; i < oIndexes.Count(); ++i) {
            const TObject* pTable = Find(oIndexes.Int(i, u"object_id"));
            // A view that was loaded qualifies as well, since sys.objects supplies both; only an
            // id that is unknown is passed over.
            if (!pTable) continue;
            if (m_oLeftOut.count(pTable->m_iId)) {
                LeaveOut(u"full-text index on " + Qualified(*pTable) + u": its table is not scripted");
                continue;
            }
            WideString wsColumns;
            // Picks the columns of this table out of all rows, in the order of column_id. One
            // column can read [Body] TYPE COLUMN [Ext] LANGUAGE 1033.
            for (std::size_t j = 0; j < oColumns.Count(); ++j) {
                if (oColumns.Int(j, u"object_id") != pTable->m_iId) continue;
                if (!wsColumns.empty()) wsColumns += u", ";
                wsColumns += ColumnName(pTable, oColumns.Int(j, u"column_id"));
                // A varbinary(max) or image column holds documents whose kind another column names.
                if (!oColumns.IsNull(j, u"type_column_id") && oColumns.Int(j, u"type_column_id") > 0)
                    wsColumns += u" TYPE COLUMN " + ColumnName(pTable, oColumns.Int(j, u"type_column_id"));
                if (!oColumns.IsNull(j, u"language_id")) wsColumns += u" LANGUAGE " + IntToWide(oColumns.Int(j, u"language_id"));
            }
            // The key index is the unique one the server uses to identify rows, made together with
            // its table, and the catalog was made by ScriptFulltextCatalogs.
            Batch(u"CREATE FULLTEXT INDEX ON " + Qualified(*pTable) + u"(" + wsColumns + u")\r\nKEY INDEX " +
                  QuoteSQLName(oIndexes.Text(i, u"key_index_name")) + u" ON " + QuoteSQLName(oIndexes.Text(i, u"catalog_name")));
        }
    }

    // A property's value in its own type: a number bare, a varchar without the N, a binary
    // value as 0x...; a date, time or GUID has no constant of its own, so it goes through a
    // variable of its type (p_wsDeclare, written before the EXEC).
    static WideString PropertyValue(const TRows& p_oRows, std::size_t p_iRow, WideString& p_wsDeclare) {
        // Cleared first, so that a declaration from the caller's earlier use cannot remain. It
        // stays empty for values that can be written as constants.
        p_wsDeclare.clear();
        if (p_oRows.IsNull(p_iRow, u"value")) return u"NULL";
        const WideString wsValue = p_oRows.Text(p_iRow, u"value");
        // The exact form where the plain text would lose something: a binary value's bytes, a
        // datetime's seconds.
        const WideString wsExact = p_oRows.IsNull(p_iRow, u"value_text") ? wsValue : TrimWide(p_oRows.Text(p_iRow, u"value_text"));
        const WideString wsType = LowerCase(TrimWide(p_oRows.Text(p_iRow, u"value_type")));
        static const char16_t* const c_aNumbers[] = {u"int", u"bigint", u"smallint", u"tinyint", u"bit", u"decimal",
                                                     u"numeric", u"float", u"real", u"money", u"smallmoney"};
        for (const char16_t* wsNumber : c_aNumbers)
            if (wsType == wsNumber && IsNumberText(TrimWide(wsExact))) {
                // A float, real or money value in its own type, with every digit it holds: the
                // bare number would be a constant of another type.
                if (wsType == u"float" || wsType == u"real" || wsType == u"money" || wsType == u"smallmoney") {
                    // A bare 1.5 would be a decimal constant, and the property would be stored
                    // with that type. Through the variable a float stays a float.
                    p_wsDeclare = u"DECLARE @value " + wsType + u" = " + TrimWide(wsExact) + u"\r\n";
                    return u"@value";
                }
                return TrimWide(wsExact);
            }
        if (wsType == u"varchar" || wsType == u"char") return u"'" + ReplaceAllWide(wsValue, u"'", u"''") + u"'";
        // Written without quotes, so the text is checked. A value that fails the check falls
        // through to the last line and becomes a literal.
        if ((wsType == u"varbinary" || wsType == u"binary") && IsHexText(wsExact)) return wsExact;
        static const char16_t* const c_aThroughVariable[] = {u"date", u"time", u"datetime",
                                                             u"datetime2", u"smalldatetime", u"datetimeoffset",
                                                             u"uniqueidentifier"};
        for (const char16_t* wsVariable : c_aThroughVariable)
            if (wsType == wsVariable) {
                // For a time value this gives DECLARE @value time = N'08:30:00', and the procedure
                // is then passed @value. Written directly, the literal would be stored as
                // nvarchar.
                p_wsDeclare = u"DECLARE @value " + WideString(wsVariable) + u" = " + QuoteSQLLiteral(TrimWide(wsExact)) + u"\r\n";
                return u"@value";
            }
        // What is left is nvarchar, nchar and any type not listed above, each written as a Unicode
        // literal.
        return QuoteSQLLiteral(wsValue);
    }
    // Builds one sp_addextendedproperty call for each row, with the levels that lead to its
    // target. Class 0 is the database and needs none, 1 an object or column, 3 a schema and 7 an
    // index; other classes are named as not scripted. Targets left out earlier are passed over.
    void ScriptExtendedProperties() {
        const TRows oRows(m_oCatalog, u"extended_properties");
        for (std::size_t i = 0; i < oRows.Count(); ++i) {
            WideString wsDeclare;
            const WideString wsValue = PropertyValue(oRows, i, wsDeclare);
            // The declaration and the EXEC form one batch, because a variable lives no longer than
            // its batch. The same name @value can therefore be used in each.
            WideString ws = wsDeclare + u"EXEC sys.sp_addextendedproperty @name=" + QuoteSQLLiteral(oRows.Text(i, u"name")) +
                            u", @value=" + wsValue;
            const long long iClass = oRows.Int(i, u"class"), iMajor = oRows.Int(i, u"major_id"), iMinor = oRows.Int(i, u"minor_id");
            const WideString wsProperty = u"extended property " + QuoteSQLName(oRows.Text(i, u"name"));
            if (iClass == 1 || iClass == 7) {
                const TObject* p = Find(iMajor);
                if (!p) {
                    LeaveOut(wsProperty + u": the object it is on (object id " + IntToWide(iMajor) + u") is not in the catalog");
                    continue;
                }
                // Goes without a message, as the object or its table has been named already. The
                // parent is tested too, because a table's constraints and triggers are not all
                // marked when the table goes.
                if (m_oLeftOut.count(p->m_iId) || (p->m_iParent && m_oLeftOut.count(p->m_iParent))) continue;
                const TObject* pParent = p->m_iParent ? Find(p->m_iParent) : nullptr;
                const WideString& t = p->m_wsType;
                // The word for level 1, directly below the schema. It is null for constraints,
                // triggers and kinds without a level of their own, which the branches below reach
                // through their parent or name as not scripted.
                const char16_t* wsType = t == u"U"                     ? u"TABLE"
                                         : t == u"V"                   ? u"VIEW"
                                         : t == u"P" || t == u"PC"     ? u"PROCEDURE"
                                         : IsFunction(t) && t != u"AF" ? u"FUNCTION"
                                         : t == u"AF"                  ? u"AGGREGATE"
                                         : t == u"R"                   ? u"RULE"
                                         : t == u"D" && !pParent       ? u"DEFAULT"
                                         : t == u"SN"                  ? u"SYNONYM"
                                         : t == u"SO"                  ? u"SEQUENCE"
                                                                       : nullptr;
                ws += u" , @level0type=N'SCHEMA',@level0name=" + QuoteSQLLiteral(p->m_wsSchema);
                if (iClass == 7) {
                    const TIndex* pIndex = nullptr;
                    for (const TIndex& x : p->m_aIndexes)
                        if (x.m_iId == iMinor) pIndex = &x;
                    // Only indexes of tables and views can be addressed this way, so a property on
                    // a table type's index ends here as well.
                    if (!pIndex || !wsType || (t != u"U" && t != u"V")) {
                        LeaveOut(wsProperty + u" on index " + IntToWide(iMinor) + u" of " + Qualified(*p) +
                                 u": the index is not in the catalog");
                        continue;
                    }
                    ws += WideString(u", @level1type=N'") + wsType + u"',@level1name=" + QuoteSQLLiteral(p->m_wsName) +
                          u", @level2type=N'INDEX',@level2name=" + QuoteSQLLiteral(pIndex->m_wsName);
                } else if (wsType) {
                    ws += WideString(u", @level1type=N'") + wsType + u"',@level1name=" + QuoteSQLLiteral(p->m_wsName);
                    if (iMinor > 0) {
                        // A minor id above 0 is a column on a table or view, but a parameter on a
                        // procedure or function. pColumn stays null for the latter, and the
                        // message then says that parameters are not scripted.
                        const TColumn* pColumn = t == u"U" || t == u"V" ? Column(*p, iMinor) : nullptr;
                        if (!pColumn) {
                            LeaveOut(wsProperty + u" on " + (t == u"U" || t == u"V" ? u"column " : u"parameter ") +
                                     IntToWide(iMinor) + u" of " + Qualified(*p) +
                                     (t == u"U" || t == u"V" ? u": the column is not in the catalog"
                                                             : u": properties of parameters are not scripted"));
                            continue;
                        }
                        ws += u", @level2type=N'COLUMN',@level2name=" + QuoteSQLLiteral(pColumn->m_wsName);
                    }
                } else if (pParent && (pParent->m_wsType == u"U" || pParent->m_wsType == u"V")) {
                    // Constraints and triggers stand at level 2 under their table or view. Any
                    // child that is not a trigger is taken as a constraint.
                    const char16_t* wsChild = t == u"TR" || t == u"TA" ? u"TRIGGER" : u"CONSTRAINT";
                    ws += WideString(u", @level1type=N'") + (pParent->m_wsType == u"U" ? u"TABLE" : u"VIEW") +
                          u"',@level1name=" + QuoteSQLLiteral(pParent->m_wsName) + u", @level2type=N'" + wsChild +
                          u"',@level2name=" + QuoteSQLLiteral(p->m_wsName);
                } else {
                    LeaveOut(wsProperty + u" on " + ObjectKind(t) + u" " + Qualified(*p) +
                             u": properties of this kind of object are not scripted");
                    continue;
                }
            } else if (iClass == 3) {
                // The query resolves the schema's name from its id; a NULL means that the login
                // may not see it.
                if (oRows.IsNull(i, u"schema_name")) {
                    LeaveOut(wsProperty + u" on schema " + IntToWide(iMajor) + u": the schema is not visible to this login");
                    continue;
                }
                ws += u" , @level0type=N'SCHEMA',@level0name=" + QuoteSQLLiteral(oRows.Text(i, u"schema_name"));
            } else if (iClass != 0) {
                LeaveOut(wsProperty + u" on " + LowerCase(ReplaceAllWide(oRows.Text(i, u"class_desc"), u"_", u" ")) + u" " +
                         IntToWide(iMajor) + (iMinor ? u"." + IntToWide(iMinor) : WideString()) +
                         u": properties of this class are not scripted");
                continue;
            }
            Batch(ws, u"extended property " + QuoteSQLName(oRows.Text(i, u"name")));
        }
    }

    // A reference to the caller's map. Module definitions and all TRows point into it, so it must
    // not change while the script is written.
    const TQVCatalog& m_oCatalog;
    TQVScriptKinds m_kKinds;
    // Never empty: ScriptCatalog puts GO in its place. BreaksBatches would find an empty separator
    // after nearly every line break.
    WideString m_wsSeparator;
    // Refers to the caller's function, which may be empty but has to live as long as this object.
    const TQVScriptProgress& m_fnProgress;
    std::vector<WideString>* m_pLeftOut;
    WideString m_wsScript;
    std::map<long long, TType> m_oTypes;
    std::vector<long long> m_aTypeOrder;
    // Id to quoted name, filled while the collections are written.
    std::map<long long, WideString> m_oXmlCollections;
    WideString m_wsDatabaseCollation;
    // Filled once in Load. Pointers to its elements are held across whole sections, so nothing may
    // be added or removed after that.
    std::vector<TObject> m_aObjects;
    // Object id to position in m_aObjects.
    std::unordered_map<long long, std::size_t> m_oIndex;
    std::unordered_set<long long> m_oScripted;               // modules already written
    std::unordered_set<long long> m_oLeftOut;                // objects left out: nothing else written refers to them
    std::map<long long, WideString> m_oBreakingDefinitions;  // a table's check or default that would end its batch
    // A trigger's statements it fires first or last for: the statement and "First" or "Last".
    std::unordered_map<long long, std::vector<std::pair<WideString, WideString>>> m_oTriggerOrders;
};

}  // namespace

// The entry point for turning a catalog into text. An empty separator means GO. p_pLeftOut may be
// null; otherwise each left-out item is appended to it, in the same words as in the script. The
// scripter is a temporary that ends with this statement, after Run has moved the text out.
WideString ScriptCatalog(const TQVCatalog& p_oCatalog, const TQVScriptKinds& p_kKinds, const WideString& p_wsSeparator,
                         const TQVScriptProgress& p_fnProgress, std::vector<WideString>* p_pLeftOut) {
    return TScripter(p_oCatalog, p_kKinds, p_wsSeparator.empty() ? WideString(u"GO") : p_wsSeparator, p_fnProgress,
                     p_pLeftOut)
        .Run();
}

// Looks for the parts that mark a case-sensitive or binary collation. The underscore added at the
// end lets a last part match as well: Latin1_General_BIN becomes LATIN1_GENERAL_BIN_ and holds
// _BIN_. SQL_Latin1_General_CP1_CI_AS holds none of the three and gives false, as does an empty
// name.
bool IsCaseSensitiveCollation(const WideString& p_wsCollation) {
    const WideString ws = UpperCase(p_wsCollation) + u"_";
    for (const char16_t* wsPart : {u"_CS_", u"_BIN_", u"_BIN2_"})
        if (ws.find(wsPart) != WideString::npos) return true;
    return false;
}

// Runs the queries one after another and keeps the first result set of each under the query's
// name. The server's major version decides which run; the others have no entry, which TRows takes
// as no rows.
TQVCatalog ReadCatalog(TQVODBCConnection& p_oConnection, int p_iMajor, const TQVScriptProgress& p_fnProgress) {
    TQVCatalog oCatalog;
    for (const TQVCatalogQuery& q : DravikCatalogQueries(p_iMajor)) {
        // Each query is a step of its own, so that a time-out or a dropped connection says
        // which one it stopped in.
        if (p_fnProgress) p_fnProgress(u"Reading the catalog: " + ReplaceAllWide(q.m_wsName, u"_", u" "));
        std::vector<TQVResultSet> aSets = p_oConnection.Execute(q.m_wsText);
        // A query that returned no result set gets an empty one, so its name is in the map all the
        // same.
        oCatalog[q.m_wsName] = aSets.empty() ? TQVResultSet() : std::move(aSets.front());
    }
    return oCatalog;
}

// Converts the whole text in memory first and opens the file only then, so a failure in the
// conversion leaves an existing file untouched. An error from the system is thrown as an Exception
// with the path and the reason.
void WriteScriptFile(const std::string& p_sPath, const WideString& p_wsScript, bool p_bUnicode) {
    std::string sBytes;
    if (p_bUnicode) {
        sBytes.reserve(2 + p_wsScript.size() * 2);
        // The byte order mark for UTF-16 with the low byte first. The loop keeps to that order: A,
        // U+0041, is written as 41 00 in hex.
        sBytes += "\xFF\xFE";
        for (char16_t c : p_wsScript) {
            sBytes += static_cast<char>(c & 0xFF);
            sBytes += static_cast<char>(c >> 8);
        }
    } else {
        sBytes = WideToAnsi(p_wsScript);
    }
    // An existing file is emptied and keeps its permissions; a new one can be read and written
    // only by its owner.
    const int iFd = ::open(p_sPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (iFd < 0) throw Exception(u"Unable to create the script file \"" + Utf8ToWide(p_sPath) + u"\": " + Utf8ToWide(std::strerror(errno)));
    std::size_t iDone = 0;
    while (iDone < sBytes.size()) {
        // write may take fewer bytes than offered, so the loop goes on from where it stopped until
        // all are written.
        const ssize_t n = ::write(iFd, sBytes.data() + iDone, sBytes.size() - iDone);
        if (n <= 0) {
            // Saved first, because close may itself set errno and the message would then give the
            // wrong reason.
            const int iError = errno;
            ::close(iFd);
            throw Exception(u"Unable to write the script file \"" + Utf8ToWide(p_sPath) + u"\": " + Utf8ToWide(std::strerror(iError)));
        }
        iDone += static_cast<std::size_t>(n);
    }
    ::close(iFd);
}

}  // namespace qv
