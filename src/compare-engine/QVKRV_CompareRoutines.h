// Comparers of every object kind other than tables and views: procedures and functions (one
// result node per parameter), triggers, defaults, rules, user types, schemas, XML schema
// collections and roles. Most of them replace the difference text with one message and then
// let the extended-property check append its line.
#pragma once
#include "QVKRV_CompareTypes.h"
#include "QVKRV_DBObjects_Other.h"
#include "QVKRV_DBObjects_Routines.h"

namespace qv {

// Procedures and functions; p_oObj2 may be null (then every parameter is one-sided).
TItemEqualStatus CompareProcOrFunc(const TQVSQLProcBase* p_oObj1, const TQVSQLProcBase* p_oObj2,
                                   bool p_bTreatAsMissingInDB1, TCompareResultList& p_oCompareResults,
                                   WideString& p_wsCompareText, const TSourceTargetName& p_oNames);
TItemEqualStatus CompareStoredProc(const TQVSQLStoredProc* p_oObj1, const TQVSQLStoredProc* p_oObj2,
                                   bool p_bTreatAsMissingInDB1, TCompareResultList& p_oCompareResults,
                                   WideString& p_wsCompareText, const TSourceTargetName& p_oNames);
TItemEqualStatus CompareFunction(const TQVSQLFunction* p_oObj1, const TQVSQLFunction* p_oObj2,
                                 bool p_bTreatAsMissingInDB1, TCompareResultList& p_oCompareResults,
                                 WideString& p_wsCompareText, const TSourceTargetName& p_oNames);

// Two parameters of the same name; only the message of the last difference found remains.
TItemEqualStatus CompareParam(const TQVSQLParam* p_oParam1, const TQVSQLParam* p_oParam2, WideString& p_wsText,
                              const TSourceTargetName& p_oNames);

// The comparers below add no result nodes; p_oObj2 may be null.
TItemEqualStatus CompareTrigger(const TQVSQLTrigger* p_oObj1, const TQVSQLTrigger* p_oObj2,
                                TCompareResultList& p_oCompareResults, WideString& p_wsCompareText,
                                const TSourceTargetName& p_oNames);
TItemEqualStatus CompareDefault(const TQVSQLDefault* p_oObj1, const TQVSQLDefault* p_oObj2,
                                TCompareResultList& p_oCompareResults, WideString& p_wsCompareText,
                                const TSourceTargetName& p_oNames);
TItemEqualStatus CompareRule(const TQVSQLRule* p_oObj1, const TQVSQLRule* p_oObj2,
                             TCompareResultList& p_oCompareResults, WideString& p_wsCompareText,
                             const TSourceTargetName& p_oNames);
TItemEqualStatus CompareSchema(const TQVSQLSchema* p_oObj1, const TQVSQLSchema* p_oObj2,
                               TCompareResultList& p_oCompareResults, WideString& p_wsCompareText,
                               const TSourceTargetName& p_oNames);
TItemEqualStatus CompareRole(const TQVSQLRole* p_oObj1, const TQVSQLRole* p_oObj2,
                             TCompareResultList& p_oCompareResults, WideString& p_wsCompareText,
                             const TSourceTargetName& p_oNames);
// The collection texts are compared exactly: XML is case-sensitive.
TItemEqualStatus CompareXmlSchemaCollection(const TQVSQLXmlSchemaCollection* p_oObj1,
                                            const TQVSQLXmlSchemaCollection* p_oObj2,
                                            TCompareResultList& p_oCompareResults, WideString& p_wsCompareText,
                                            const TSourceTargetName& p_oNames);
TItemEqualStatus CompareUDT(const TQVSQLUDDT* p_oObj1, const TQVSQLUDDT* p_oObj2,
                            TCompareResultList& p_oCompareResults, WideString& p_wsCompareText,
                            const TSourceTargetName& p_oNames);

}  // namespace qv
