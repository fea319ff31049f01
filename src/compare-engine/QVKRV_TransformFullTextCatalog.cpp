#include "QVKRV_TransformFullTextCatalog.h"

#include "QVKRV_DBObjects_Names.h"

namespace qv {

namespace {

WideString CatalogName(const TQVSQLFullTextCatalog* p_oCatalog, TSQLScripterBase* p_oSQLScripter) {
    // Always delimited: a catalog named like a keyword or with a blank is no syntax error.
    return p_oCatalog->Name()->AsFullObjectNameWide(p_oSQLScripter, false, false, true);
}

// The name as it may stand in a "--" comment: a line break in a quoted name would end the
// comment and let the rest of the name run as SQL.
WideString NameForComment(WideString p_wsName) {
    for (char16_t& c : p_wsName)
        if (c < u' ') c = u' ';
    return p_wsName;
}

}  // namespace

void GetFullTextCatalogDropSQL(const TQVSQLFullTextCatalog* p_oCatalog, TSQLScripterBase* p_oSQLScripter,
                               WideString& p_wsText) {
    p_wsText = u"DROP FULLTEXT CATALOG " + CatalogName(p_oCatalog, p_oSQLScripter);
}

void GetFullTextCatalogCreateSQL(const TQVSQLFullTextCatalog* p_oCatalog, TSQLScripterBase* p_oSQLScripter,
                                 WideString& p_wsText) {
    const TQVSQLFullTextCatalog* c = p_oCatalog;
    p_wsText = u"CREATE FULLTEXT CATALOG " + CatalogName(c, p_oSQLScripter);
    if (!c->FileGroup().empty()) p_wsText += u" ON FILEGROUP " + p_oSQLScripter->QuotedObjectNameWide(c->FileGroup());
    if (!c->Path().empty()) p_wsText += u" IN PATH " + p_oSQLScripter->QuotedTextWide(c->Path(), true);
    // Only as the source gives it: without the clause the catalog follows the database, and
    // an OFF written in its place changes the results on an accent-sensitive database.
    if (c->AccentSensitivityGiven())
        p_wsText += c->AccentSensitivity() ? u" WITH ACCENT_SENSITIVITY = ON" : u" WITH ACCENT_SENSITIVITY = OFF";
    if (c->IsDefault()) p_wsText += u" AS DEFAULT";
    if (!c->Authorization().empty())
        p_wsText += u" AUTHORIZATION " + p_oSQLScripter->QuotedObjectNameWide(c->Authorization());
}

bool FullTextCatalogIsRecreated(const TQVSQLFullTextCatalog* p_oSource, const TQVSQLFullTextCatalog* p_oTarget) {
    return !SameText(p_oSource->FileGroup(), p_oTarget->FileGroup()) || !SameText(p_oSource->Path(), p_oTarget->Path()) ||
           !SameText(p_oSource->Authorization(), p_oTarget->Authorization());
}

void GetFullTextCatalogTransformSQL(const TQVSQLFullTextCatalog* p_oSource, const TQVSQLFullTextCatalog* p_oTarget,
                                    TSQLScripterBase* p_oSQLScripter, WideString& p_wsText) {
    if (FullTextCatalogIsRecreated(p_oSource, p_oTarget)) {
        WideString wsDrop, wsCreate;
        GetFullTextCatalogDropSQL(p_oTarget, p_oSQLScripter, wsDrop);
        GetFullTextCatalogCreateSQL(p_oSource, p_oSQLScripter, wsCreate);
        p_wsText = wsDrop + u"\r\n" + wsCreate;
        return;
    }
    const bool bAccentChanged =
        p_oSource->AccentSensitivityGiven() &&
        (!p_oTarget->AccentSensitivityGiven() || p_oSource->AccentSensitivity() != p_oTarget->AccentSensitivity());
    const bool bBecomesDefault = p_oSource->IsDefault() && !p_oTarget->IsDefault();
    const WideString wsName = CatalogName(p_oSource, p_oSQLScripter);
    if (!bAccentChanged && !bBecomesDefault) {
        // ALTER FULLTEXT CATALOG has no clause that takes the default status away, and a bare
        // ALTER fails; the script says what is left to do instead.
        p_wsText = u"-- Full-text catalog " + NameForComment(wsName) +
                   (p_oTarget->IsDefault() && !p_oSource->IsDefault()
                        ? u": no longer the default catalog; make another catalog the default."
                        : u": no change.");
        return;
    }
    p_wsText = u"ALTER FULLTEXT CATALOG " + wsName;
    if (bAccentChanged)
        p_wsText += p_oSource->AccentSensitivity() ? u" REBUILD WITH ACCENT_SENSITIVITY = ON"
                                                   : u" REBUILD WITH ACCENT_SENSITIVITY = OFF";
    if (bBecomesDefault) p_wsText += u" AS DEFAULT";
}

}  // namespace qv
