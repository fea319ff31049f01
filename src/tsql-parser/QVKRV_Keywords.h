// The keywords the statement readers know, taken from the one list of T-SQL words that the
// editor's classification also reads (QVKRV_SQLWords.inc): each row marked QV_SQL_KEYWORD
// gives one keyword, kw followed by its name.
#pragma once
#include <cstdint>

#include "QVText.h"

namespace qv {

enum TQVKeyword : std::uint16_t {
    kwNone = 0,
#define QV_SQL_WORD(word, type)
#define QV_SQL_KEYWORD(word, type, name) kw##name,
#include "QVKRV_SQLWords.inc"
#undef QV_SQL_KEYWORD
#undef QV_SQL_WORD
    kwCount
};

// The keyword a word is, compared as SameText compares (simple case folding); kwNone for a
// word that is none, and for anything that is no word.
TQVKeyword LookUpKeyword(WideStringView p_wsWord);
// A token kept as its text (beyond the next read) is the keyword p_kKeyword: the word in any
// case, never a bracketed or double-quoted name nor a string literal; what LookUpKeyword
// gives for it, at the cost of one comparison.
bool IsKeyword(WideStringView p_wsToken, TQVKeyword p_kKeyword);
// The keyword in upper case, as the list writes it; empty for kwNone.
WideStringView KeywordText(TQVKeyword p_kKeyword);

}  // namespace qv
