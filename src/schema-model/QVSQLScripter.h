// The quoting service of generated SQL: every identifier, object name and text literal the
// system writes goes through a scripter, so the text suits the target's SQL Server version.
// Scripters are shared, read-only objects; their version is set when they are made.
#pragma once
#include "MSSQLVersions.h"
#include "QVText.h"

namespace qv {

// Holds the target version and does the quoting. Names are bracket-quoted ("]" doubled),
// or for sv65 double-quoted ('"' doubled). A scripter of svUnknown or svNone quotes nothing
// and writes no conversion: those calls raise ESQLUtilError.
class TSQLScripterBase {
public:
    TSQLScripterBase() = default;
    explicit TSQLScripterBase(const TMSSQLVersion& p_kVersion) : m_kVersion(p_kVersion) {}
    virtual ~TSQLScripterBase() = default;

    const TMSSQLVersion& Version() const { return m_kVersion; }
    void SetVersion(const TMSSQLVersion& p_kVersion) { m_kVersion = p_kVersion; }

    // The identifier quoted for the version, always.
    WideString QuotedIdentifierWide(WideStringView p_wsIdentifier) const;
    // The name quoted for the version, always.
    WideString QuotedObjectNameWide(WideStringView p_wsFieldName) const;
    // With p_bQuoteOnlyIfNecessary, a name that NameNeedsQuotes refuses comes back unchanged.
    WideString QuotedObjectNameWide(WideStringView p_wsFieldName,
                                    bool p_bQuoteOnlyIfNecessary) const;
    // [owner].[object]; the quoted object alone when the owner is empty.
    WideString QuotedOwnedObjectNameWide(WideStringView p_wsOwnerName,
                                         WideStringView p_wsObjectName) const;
    // QuotedObjectNameWide, QuotedIdentifierWide and QuotedOwnedObjectNameWide appended to p_wsOut, where the text
    // they are part of is being made. The names must not be views of p_wsOut.
    void AppendQuotedObjectName(WideString& p_wsOut, WideStringView p_wsName) const;
    void AppendQuotedIdentifier(WideString& p_wsOut, WideStringView p_wsIdentifier) const;
    void AppendQuotedOwnedObjectName(WideString& p_wsOut, WideStringView p_wsOwnerName,
                                     WideStringView p_wsObjectName) const;
    // CONVERT(type, field) for sv65, CAST(field AS type) for every other usable version.
    // Both arguments are SQL text the caller has already quoted.
    WideString GetFieldTypeConvertSQLWide(WideStringView p_wsFieldName,
                                          WideStringView p_wsFieldType) const;
    // A literal of a name or of text taken from a script (object_id, sp_rename, a copied
    // statement run by EXEC): quotes doubled when p_bEscapeQuotes (pass false only for text
    // that is already escaped), and N-prefixed whatever its characters, so that the server
    // never reads it in the database's code page. SQL Server 6.5 has no Unicode literals: its
    // literals are plain.
    WideString QuotedTextWide(WideStringView p_wsText, bool p_bEscapeQuotes) const;
    // A literal of a column value (a default, a working default): N-prefixed only when the
    // text holds a character above 255, so that a default keeps the definition it is compared by.
    WideString QuotedValueTextWide(WideStringView p_wsText, bool p_bEscapeQuotes) const;
    // The same literal, always N-prefixed.
    WideString QuotedUnicodeText(WideStringView p_wsText, bool p_bEscapeQuotes) const;
    // True only for the legacy sv2005OrNewer: a table rebuild then keeps the source schema.
    bool UseSourceSchemaInRename() const;

    // True when a name cannot stand in SQL unquoted: anything but a regular identifier
    // (letters, digits, "_", "@", "#", "$", not starting with a digit), and any name holding
    // a quote, a bracket, ";", "--", "/*", a blank or a control character. Reserved words
    // are not looked at.
    static bool NameNeedsQuotes(WideStringView p_wsName);

private:
    WideString QuoteName(WideStringView p_wsName, const char16_t* p_wsRoutine) const;
    void AppendQuoted(WideString& p_wsOut, WideStringView p_wsName, const char16_t* p_wsRoutine) const;
    void CheckVersion(const char16_t* p_wsRoutine) const;

    TMSSQLVersion m_kVersion;
};

}  // namespace qv
