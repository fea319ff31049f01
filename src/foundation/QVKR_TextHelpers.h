// The application's own text routines: the identifier-character test, normalisation of SQL
// fragments, case-insensitive membership, joining, the code-unit sum, a file-name escape for
// server names and word wrapping.
#pragma once
#include <vector>

#include "QVCommonExceptions.h"
#include "QVText.h"
#include "QVWideStringList.h"

namespace qv {

// ---- identifier characters ---------------------------------------------------------------
// False unless the text is one character; then whether it may stand first (p_bFirst) or
// further on in an identifier.
bool IsIdentifierChar(WideStringView p_wsText, bool p_bFirst);
// Every character passes as a further character; true for the empty text.
bool ContainsOnlyIdentifierChars(WideStringView p_wsText);

// ---- SQL fragments -----------------------------------------------------------------------
// Removes "(" and ")" while they are one pair enclosing the whole text: "((x))" gives "x",
// "(a) + (b)" stays. Parentheses inside quotes and brackets do not count.
void StripOuterParentheses(WideString& p_wsText);
// Removes one pair of enclosing single quotes from a text longer than two characters.
void StripSingleQuotes(WideString& p_wsText);
// CR LF and tabs to blanks, then runs of blanks to one.
WideString CollapseWhitespace(WideStringView p_wsText);
bool IsTextInArray(WideStringView p_wsText, const std::vector<WideString>& p_aTexts);
WideString JoinWithCommas(const TQVStringList& p_oList);
// Sum of the code units; ERangeError "Integer overflow" beyond the signed 32-bit range.
int CharCodeSum(WideStringView p_wsText);
// "_" to "__", then "\" to "_b": srv\inst gives srv_binst.
WideString EscapeForFileName(WideStringView p_wsText);

struct TStringUtils {
    // Lines of at most p_iWidth characters, broken after a blank, comma, hyphen or full stop
    // (hard at the width when there is none), joined by CR LF; each further line starts
    // with p_wsIndent.
    static WideString WrapText(WideStringView p_wsText, int p_iWidth, WideStringView p_wsIndent = u"");
};

}  // namespace qv
