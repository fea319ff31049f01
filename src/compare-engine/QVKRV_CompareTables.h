// Compares tables column by column (each pair property by property), with their constraints
// and indexes as sets, and views by their text, options, constraints and indexes. Both add
// one result node per column, constraint and index and may report a constraint-comparison
// error. The options the column comparison depends on are read at the time of the call.
#pragma once
#include "QVKRV_CompareTypes.h"
#include "QVKRV_DBObjects_Tables.h"

namespace qv {

TItemEqualStatus CompareTable(const TQVSQLTable* p_oTable1, const TQVSQLTable* p_oTable2, bool p_bTreatAsMissingInDB1,
                              TCompareResultList& p_oCompareResults, WideString& p_wsCompareText,
                              const TSourceTargetName& p_oNames, bool p_bParseCheckConstraints,
                              bool p_bTreatCheckConstraintsAsEqual, bool& p_bError, WideString& p_wsErrorMessage);

TItemEqualStatus CompareView(const TQVSQLView* p_oView1, const TQVSQLView* p_oView2, bool p_bTreatAsMissingInDB1,
                             TCompareResultList& p_oCompareResults, WideString& p_wsCompareText,
                             const TSourceTargetName& p_oNames, bool p_bParseCheckConstraints,
                             bool p_bTreatCheckConstraintsAsEqual, bool& p_bError, WideString& p_wsErrorMessage);

// Pairs the columns by name (ignoring case); one ntField node per column of either side.
TItemEqualStatus CompareFieldLists(const TQVSQLTable* p_oTable1, const TQVSQLTable* p_oTable2,
                                   bool p_bTreatAsMissingInDB1, TCompareResultList& p_oCompareResults,
                                   WideString& p_wsCompareText, const TSourceTargetName& p_oNames);

// Two columns of the same name: the worst of their differences, one line per difference
// (p_wsText is cleared first). Places are compared as p_iPlace1 and p_iPlace2 give them
// (each column's Index when they are 0); a computed column's place is not compared.
TItemEqualStatus CompareField(const TQVSQLField* p_oField1, const TQVSQLField* p_oField2, WideString& p_wsText,
                              const TSourceTargetName& p_oNames, int p_iPlace1 = 0, int p_iPlace2 = 0);

// True for names of the shape SQL Server gives the defaults it names itself:
// DF__<table>__<column>__<8 characters>.
bool IsSystemDefaultName(const WideString& p_wsName);
// Two statements the model does not hold, as the parser kept them, are the same when their
// texts are once blanks, tabs and line breaks outside literals and delimited names are made
// uniform and the blanks beside parentheses, commas and equals signs dropped; letter case
// and everything inside literals counts.
bool SameStatementText(const WideString& p_wsText1, const WideString& p_wsText2);
// Two texts of clauses kept as written (a column's SPARSE, GENERATED ALWAYS, ENCRYPTED WITH
// (...); a table's PERIOD FOR SYSTEM_TIME (...)) say the same when they do as statements,
// letter case aside: "ENCRYPTED WITH(A=B)" and "encrypted with (A = B)" alike.
bool SameClauseText(const WideString& p_wsText1, const WideString& p_wsText2);

}  // namespace qv
