// Statements the reader keeps as written, whose object the model does not hold (CREATE
// SEQUENCE, CREATE SYNONYM, CREATE USER), and which a full change script carries as written
// when the text is one such statement in a form the server takes as it stands.
#pragma once
#include "QVText.h"

namespace qv {

enum class TQVKeptStatementKind { Sequence,
                                  Synonym,
                                  User };

// True when p_wsText is exactly one statement of the kind, nothing before or after it but
// blanks, comments and one ";": CREATE SEQUENCE name [AS type] and its options; CREATE
// SYNONYM name FOR name; CREATE USER name [WITHOUT LOGIN | FOR/FROM LOGIN login] [WITH
// DEFAULT_SCHEMA = schema]. Anything else (a password, a further statement, a string literal)
// is not carried: p_wsWhy then says why, for the line that names the statement.
bool KeptStatementCarried(TQVKeptStatementKind p_kKind, const WideString& p_wsText, WideString& p_wsWhy);

// The name of a kept statement of the kind, as written (its parts quoted as the statement
// quotes them); false when the text is not one that KeptStatementCarried carries.
bool KeptStatementName(TQVKeptStatementKind p_kKind, const WideString& p_wsText, WideString& p_wsName);

// ALTER SEQUENCE that gives the target's sequence (p_wsTarget, its CREATE SEQUENCE) the
// increment, bounds, cycling and cache of the source's (p_wsSource), each the default where
// the source names none, and keeps its numbers: a DROP and CREATE would start them again.
// False when no ALTER makes the change (the types differ: ALTER SEQUENCE keeps a sequence's
// type) or a text is not carried; p_wsWhy then says why.
bool SequenceAlterSQL(const WideString& p_wsSource, const WideString& p_wsTarget, WideString& p_wsAlter,
                      WideString& p_wsWhy);

}  // namespace qv
