// Statements the reader keeps as written, whose object the model does not hold (CREATE
// SEQUENCE, CREATE SYNONYM, CREATE USER), and which a full change script carries as written
// when the text is one such statement in a form the server takes as it stands.
#pragma once
#include "QVText.h"

namespace qv {

enum class TQVKeptStatementKind { Sequence, Synonym, User };

// True when p_wsText is exactly one statement of the kind, nothing before or after it but
// blanks, comments and one ";": CREATE SEQUENCE name [AS type] and its options; CREATE
// SYNONYM name FOR name; CREATE USER name [WITHOUT LOGIN | FOR/FROM LOGIN login] [WITH
// DEFAULT_SCHEMA = schema]. Anything else (a password, a further statement, a string literal)
// is not carried: p_wsWhy then says why, for the line that names the statement.
bool KeptStatementCarried(TQVKeptStatementKind p_kKind, const WideString& p_wsText, WideString& p_wsWhy);

}  // namespace qv
