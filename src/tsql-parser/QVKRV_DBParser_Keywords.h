// The classification of constraint keywords that the table item reader and the constraint
// clause reader share.
#pragma once
#include "QVKRV_DBObjects_Constraints.h"
#include "QVText.h"

namespace qv {

// PRIMARY: dbctPrimaryKey; FOREIGN and REFERENCES: dbctForeignKey; UNIQUE: dbctUnique;
// CHECK: dbctCheck; DEFAULT: dbctDefault; any other word: dbctNone (ignoring case).
TQVSQLConstraintType ConstraintKeywordType(const WideString& p_wsWord);

}  // namespace qv
