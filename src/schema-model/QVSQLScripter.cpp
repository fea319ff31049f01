// Version-dependent quoting of names and literals: see QVSQLScripter.h.
#include "QVSQLScripter.h"

#include "QVSQLUtil_Common.h"
#include "QVWideStd.h"

namespace qv {

namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Blanks and separators outside ASCII that SQL Server reads as white space or that make a
// name hard to see; they never belong to a regular identifier.
bool IsWideBlank(char16_t c) {
    return c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Letters of a regular identifier: ASCII letters, the Latin-1 letters, and every character
// above Latin-1 that is not a blank. Control characters (0-31, 127-159) never are.
bool IsIdentifierLetter(char16_t c) {
    if (IsAsciiLetter(c)) return true;
    if (c < 0xA0) return false;
    if (c <= 0xFF) return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    return !IsWideBlank(c);
}

bool IsIdentifierChar(char16_t c) {
    return IsIdentifierLetter(c) || IsAsciiDigit(c) || c == u'_' || c == u'@' || c == u'#' ||
           c == u'$';
}

// The text between the two delimiters, each closing one in it doubled; appended a run at a
// time up to and with the next closing delimiter.
void AppendDoubledBetween(WideString& p_wsOut, WideStringView p_wsText, char16_t p_cOpen, char16_t p_cClose) {
    p_wsOut.reserve(p_wsOut.size() + p_wsText.size() + 2);
    p_wsOut += p_cOpen;
    for (std::size_t i = 0;;) {
        const std::size_t iClose = p_wsText.find(p_cClose, i);
        if (iClose == WideStringView::npos) {
            p_wsOut.append(p_wsText.substr(i));
            break;
        }
        p_wsOut.append(p_wsText.substr(i, iClose + 1 - i));
        p_wsOut += p_cClose;
        i = iClose + 1;
    }
    p_wsOut += p_cClose;
}

}  // namespace

// A regular identifier is made only of identifier characters and does not start with a
// digit; quotes, brackets, ";", blanks and control characters are none of them, so the
// comment openers "--" and "/*" cannot occur in one either.
bool TSQLScripterBase::NameNeedsQuotes(WideStringView p_wsName) {
    if (p_wsName.empty()) return true;
    if (IsAsciiDigit(p_wsName.front())) return true;
    for (char16_t c : p_wsName)
        if (!IsIdentifierChar(c)) return true;
    return false;
}

void TSQLScripterBase::CheckVersion(const char16_t* p_wsRoutine) const {
    if (!m_kVersion.IsLegacy()) return;
    const TLegacyMSSQLVersion k = m_kVersion.LegacyValue();
    if (k != svUnknown && k != svNone) return;
    WideString message = p_wsRoutine;
    message += u" expects a version of ";
    message += SQLVersionToDisplayString(sv65) + u", " + SQLVersionToDisplayString(sv70) +
               u" or " + SQLVersionToDisplayString(sv2000) + u" or " +
               SQLVersionToDisplayString(sv2005OrNewer);
    message += u", but \"" + SQLVersionToDisplayString(m_kVersion) + u"\" was used instead";
    throw ESQLUtilError(message);
}

void TSQLScripterBase::AppendQuoted(WideString& p_wsOut, WideStringView p_wsName,
                                    const char16_t* p_wsRoutine) const {
    CheckVersion(p_wsRoutine);
    if (m_kVersion.IsLegacy() && m_kVersion.LegacyValue() == sv65)
        AppendDoubledBetween(p_wsOut, p_wsName, u'"', u'"');
    else
        AppendDoubledBetween(p_wsOut, p_wsName, u'[', u']');
}

WideString TSQLScripterBase::QuoteName(WideStringView p_wsName, const char16_t* p_wsRoutine) const {
    WideString result;
    AppendQuoted(result, p_wsName, p_wsRoutine);
    return result;
}

void TSQLScripterBase::AppendQuotedObjectName(WideString& p_wsOut, WideStringView p_wsName) const {
    AppendQuoted(p_wsOut, p_wsName, u"QuotedObjectName");
}

void TSQLScripterBase::AppendQuotedIdentifier(WideString& p_wsOut, WideStringView p_wsIdentifier) const {
    AppendQuoted(p_wsOut, p_wsIdentifier, u"QuotedIdentifierWide");
}

void TSQLScripterBase::AppendQuotedOwnedObjectName(WideString& p_wsOut, WideStringView p_wsOwnerName,
                                                   WideStringView p_wsObjectName) const {
    if (!p_wsOwnerName.empty()) {
        AppendQuotedObjectName(p_wsOut, p_wsOwnerName);
        p_wsOut += u'.';
    }
    AppendQuotedObjectName(p_wsOut, p_wsObjectName);
}

WideString TSQLScripterBase::QuotedIdentifierWide(WideStringView p_wsIdentifier) const {
    return QuoteName(p_wsIdentifier, u"QuotedIdentifierWide");
}

WideString TSQLScripterBase::QuotedObjectNameWide(WideStringView p_wsFieldName) const {
    return QuoteName(p_wsFieldName, u"QuotedObjectName");
}

WideString TSQLScripterBase::QuotedObjectNameWide(WideStringView p_wsFieldName,
                                                  bool p_bQuoteOnlyIfNecessary) const {
    if (p_bQuoteOnlyIfNecessary && !NameNeedsQuotes(p_wsFieldName)) return WideString(p_wsFieldName);
    return QuotedObjectNameWide(p_wsFieldName);
}

WideString TSQLScripterBase::QuotedOwnedObjectNameWide(WideStringView p_wsOwnerName,
                                                       WideStringView p_wsObjectName) const {
    WideString result;
    AppendQuotedOwnedObjectName(result, p_wsOwnerName, p_wsObjectName);
    return result;
}

WideString TSQLScripterBase::GetFieldTypeConvertSQLWide(WideStringView p_wsFieldName,
                                                        WideStringView p_wsFieldType) const {
    CheckVersion(u"GetFieldTypeConvertSQLWide");
    if (m_kVersion.IsLegacy() && m_kVersion.LegacyValue() == sv65)
        return u"CONVERT(" + WideString(p_wsFieldType) + u", " + WideString(p_wsFieldName) + u")";
    return u"CAST(" + WideString(p_wsFieldName) + u" AS " + WideString(p_wsFieldType) + u")";
}

WideString TSQLScripterBase::QuotedTextWide(WideStringView p_wsText, bool p_bEscapeQuotes) const {
    const bool bPlain = m_kVersion.IsLegacy() && m_kVersion.LegacyValue() == sv65;
    WideString literal = bPlain ? u"'" : u"N'";
    literal += p_bEscapeQuotes ? EscapeSQLQuotes(p_wsText) : WideString(p_wsText);
    literal += u'\'';
    return literal;
}

WideString TSQLScripterBase::QuotedValueTextWide(WideStringView p_wsText, bool p_bEscapeQuotes) const {
    WideString literal = ContainsWideChars(p_wsText) ? u"N'" : u"'";
    literal += p_bEscapeQuotes ? EscapeSQLQuotes(p_wsText) : WideString(p_wsText);
    literal += u'\'';
    return literal;
}

WideString TSQLScripterBase::QuotedUnicodeText(WideStringView p_wsText, bool p_bEscapeQuotes) const {
    WideString literal = u"N'";
    literal += p_bEscapeQuotes ? EscapeSQLQuotes(p_wsText) : WideString(p_wsText);
    literal += u'\'';
    return literal;
}

bool TSQLScripterBase::UseSourceSchemaInRename() const {
    return m_kVersion == TMSSQLVersion(sv2005OrNewer);
}

}  // namespace qv
