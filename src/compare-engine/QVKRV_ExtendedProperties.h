// Which extended properties of an object become which statements: all of them dropped
// before the object is dropped, all added after it is created, and the difference between a
// source and a target object's properties as drops, updates and adds. The statement texts
// come from the property objects themselves.
#pragma once
#include "QVKRV_BaseDBObjects.h"
#include "QVKRV_Classes2.h"

namespace qv {

// One batch per property (sstAlter); with p_bWithChildren also the properties of a table's
// columns or a stored procedure's parameters, after the object's own.
void GetDropExtendedPropertiesSQL(const TQVSQLObjectWithProperties* p_oObject, TQVSQLStatements& p_oSQL,
                                  TSQLScripterBase* p_oSQLScripter, bool p_bWithChildren);
void GetCreateExtendedPropertiesSQL(const TQVSQLObjectWithProperties* p_oObject, TQVSQLStatements& p_oSQL,
                                    TSQLScripterBase* p_oSQLScripter, bool p_bWithChildren);

// Merges the two property lists by key: source-only properties are added (sstCreate, create
// list), target-only ones dropped (sstDrop, drop list), and those whose texts changed are
// updated from the source (sstAlter, alter list). A null object has no properties.
void GetExtendedPropertyChanges(const TQVSQLObjectWithProperties* p_oSource,
                                const TQVSQLObjectWithProperties* p_oTarget, TQVSQLStatements& p_oCreateSQL,
                                TQVSQLStatements& p_oAlterSQL, TQVSQLStatements& p_oDropSQL,
                                TSQLScripterBase* p_oSQLScripter);

// The same for two lists of properties that belong to no object: the database's own.
void GetPropertyListChanges(const TQVSQLExtendedPropertyList& p_oSource, const TQVSQLExtendedPropertyList& p_oTarget,
                            TQVSQLStatements& p_oCreateSQL, TQVSQLStatements& p_oAlterSQL,
                            TQVSQLStatements& p_oDropSQL, TSQLScripterBase* p_oSQLScripter);

// Appends the drop, then the alter, then the create part of the changes, each only when asked.
void GetExtendedPropertiesTransformSQL(const TQVSQLObjectWithProperties* p_oSource,
                                       const TQVSQLObjectWithProperties* p_oTarget, TQVSQLStatements& p_oSQL,
                                       TSQLScripterBase* p_oSQLScripter, bool p_bDropPart, bool p_bCreatePart,
                                       bool p_bAlterPart);

}  // namespace qv
