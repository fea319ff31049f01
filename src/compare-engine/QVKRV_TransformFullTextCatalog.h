// Statement texts for full-text catalogs, which are scripted apart from the comparison tree:
// the drop of a catalog only in the target, the creation of one only in the source, and the
// change of one present on both sides.
#pragma once
#include "QVKRV_DBObjects_Other.h"
#include "QVSQLScripter.h"

namespace qv {

void GetFullTextCatalogDropSQL(const TQVSQLFullTextCatalog* p_oCatalog, TSQLScripterBase* p_oSQLScripter,
                               WideString& p_wsText);
void GetFullTextCatalogCreateSQL(const TQVSQLFullTextCatalog* p_oCatalog, TSQLScripterBase* p_oSQLScripter,
                                 WideString& p_wsText);
// The file group, path or authorization differ (ignoring case): no ALTER changes them, the
// catalog is dropped and created again.
bool FullTextCatalogIsRecreated(const TQVSQLFullTextCatalog* p_oSource, const TQVSQLFullTextCatalog* p_oTarget);
// Drop and create (CR LF between them) when the file group, path or authorization differ
// (ignoring case), else ALTER FULLTEXT CATALOG with the clauses that changed. A catalog that
// only stops being the default has no clause to say so: the text is then a comment.
void GetFullTextCatalogTransformSQL(const TQVSQLFullTextCatalog* p_oSource, const TQVSQLFullTextCatalog* p_oTarget,
                                    TSQLScripterBase* p_oSQLScripter, WideString& p_wsText);

}  // namespace qv
