// SQL utility vocabulary and literal quoting: see QVSQLUtil_Common.h.
#include "QVSQLUtil_Common.h"

#include "QVWideStd.h"

namespace qv {

namespace {

constexpr const char16_t* c_awsScriptGenObjectNames[] = {
    u"sgoNone",
    u"sgoDefaults",
    u"sgoFunctions",
    u"sgoProcs",
    u"sgoRules",
    u"sgoTables",
    u"sgoTriggers",
    u"sgoUDTs",
    u"sgoViews",
    u"sgoExtendedProps",
};

constexpr const char16_t* c_awsVersionDisplayNames[] = {
    u"Unknown",
    u"Undetermined",
    u"Version 6.5",
    u"Version 7.0",
    u"Version 2000",
    u"Version 2005",
};

}  // namespace

WideString ScriptGenObjectToString(TScriptGenObject p_kObject) {
    return c_awsScriptGenObjectNames[p_kObject];
}

WideString ScriptGenObjectSetToString(const TScriptGenObjectSet& p_kSet) {
    WideString result;
    for (TScriptGenObject k : p_kSet.Members()) {
        if (!result.empty()) result += u',';
        result += ScriptGenObjectToString(k);
    }
    return result;
}

WideString SQLVersionToDisplayString(const TMSSQLVersion& p_kVersion) {
    if (!p_kVersion.IsLegacy()) return p_kVersion.Value();
    return c_awsVersionDisplayNames[p_kVersion.LegacyValue()];
}

WideString SQLVersionsToDisplayString(const TMSSQLVersions& p_kVersions) {
    WideString result;
    for (int i = svUnknown; i <= sv2005OrNewer; ++i) {
        auto k = static_cast<TLegacyMSSQLVersion>(i);
        if (!p_kVersions.Contains(k)) continue;
        if (!result.empty()) result += u"; ";
        result += c_awsVersionDisplayNames[k];
    }
    return result;
}

WideString PasswordToLogText(WideStringView) { return u"(removed)"; }

WideString EscapeRaiseErrorText(WideStringView p_wsText) {
    WideString result;
    for (char16_t c : p_wsText) {
        result += c;
        if (c == u'%') result += u'%';
    }
    return result;
}

WideString EscapeSQLQuotes(WideStringView p_wsText) {
    WideString result;
    result.reserve(p_wsText.size());
    for (char16_t c : p_wsText) {
        result += c;
        if (c == u'\'') result += u'\'';
    }
    return result;
}

WideString UnescapeSQLQuotes(WideStringView p_wsText) {
    WideString result;
    result.reserve(p_wsText.size());
    for (std::size_t i = 0; i < p_wsText.size(); ++i) {
        result += p_wsText[i];
        if (p_wsText[i] == u'\'' && i + 1 < p_wsText.size() && p_wsText[i + 1] == u'\'') ++i;
    }
    return result;
}

void StripSQLQuotes(WideString& p_wsText, bool& p_bQuoted, bool& p_bUnicode) {
    p_bQuoted = false;
    p_bUnicode = false;
    const std::size_t n = p_wsText.size();
    if (n >= 2 && p_wsText.front() == u'\'' && p_wsText.back() == u'\'') {
        p_wsText = p_wsText.substr(1, n - 2);
        p_bQuoted = true;
        return;
    }
    if (n >= 3 && p_wsText[0] == u'N' && p_wsText[1] == u'\'' && p_wsText.back() == u'\'') {
        p_wsText = p_wsText.substr(2, n - 3);
        p_bQuoted = true;
        p_bUnicode = true;
    }
}

WideString UnquoteSQLText(WideStringView p_wsText) {
    WideString text(p_wsText);
    bool quoted = false;
    bool unicode = false;
    StripSQLQuotes(text, quoted, unicode);
    return UnescapeSQLQuotes(text);
}

WideString QuoteSQLText(WideStringView p_wsText) {
    WideString result;
    if (ContainsWideChars(p_wsText)) result += u'N';
    result += u'\'';
    result += p_wsText;
    result += u'\'';
    return result;
}

namespace {

template <class TText>
std::size_t BlockCommentEndIn(const TText& p_wsText, std::size_t p_iStart) {
    int iDepth = 0;
    for (std::size_t i = p_iStart; i + 1 < p_wsText.size();) {
        if (p_wsText[i] == u'/' && p_wsText[i + 1] == u'*') {
            ++iDepth;
            i += 2;
        } else if (p_wsText[i] == u'*' && p_wsText[i + 1] == u'/') {
            i += 2;
            if (--iDepth == 0) return i;
        } else {
            ++i;
        }
    }
    return WideStringView::npos;
}

}  // namespace

std::size_t BlockCommentEnd(WideStringView p_wsText, std::size_t p_iStart) { return BlockCommentEndIn(p_wsText, p_iStart); }

std::size_t BlockCommentEnd(const unsigned char* p_pText, std::size_t p_iSize, std::size_t p_iStart) {
    struct TBytes {
        const unsigned char* m_p;
        std::size_t m_iSize;
        std::size_t size() const { return m_iSize; }
        char16_t operator[](std::size_t p_i) const { return m_p[p_i]; }
    };
    return BlockCommentEndIn(TBytes{p_pText, p_iSize}, p_iStart);
}

}  // namespace qv
