// The application's own text routines: script references (one side of a comparison named as
// a script file or as a database on a server), the identifier-character test, normalisation
// of SQL fragments, case-insensitive membership, comparison of variants, a file-name escape
// for server names and the line count of UTF-16 files.
//
// A script reference is either a plain file name or "|| server | database | script" with
// optionally " | fourth | fifth" behind it.
#pragma once
#include <vector>

#include "QVCommonExceptions.h"
#include "QVText.h"
#include "QVVariant.h"
#include "QVWideStringList.h"

namespace qv {

// ---- script references -------------------------------------------------------------------
// Server and database become empty and script the whole text, unless the text is longer
// than two characters and begins with "||"; fourth and fifth are written only then.
void ParseScriptRef(const WideString& p_wsText, WideString& p_wsServer, WideString& p_wsDatabase,
                    WideString& p_wsScript, WideString& p_wsFourth, WideString& p_wsFifth);
// "|| server | database | script[ | fourth | fifth]" when server and database are both
// given, else the script alone.
void FormatScriptRef(const WideString& p_wsServer, const WideString& p_wsDatabase, const WideString& p_wsScript,
                     const WideString& p_wsFourth, const WideString& p_wsFifth, WideString& p_wsResult);
// The reference with its script part made a full path (relative to the current folder).
void ExpandScriptRefFileName(const WideString& p_wsText, WideString& p_wsResult);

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

// ---- values and files --------------------------------------------------------------------
bool VariantsEqual(const Variant& p_vA, const Variant& p_vB);
// The number of 2-byte units equal to CR in the file.
int CountLinesInWideFile(const WideString& p_wsFileName);

struct TStringUtils {
    // Lines of at most p_iWidth characters, broken after a blank, comma, hyphen or full stop
    // (hard at the width when there is none), joined by CR LF; each further line starts
    // with p_wsIndent.
    static WideString WrapText(WideStringView p_wsText, int p_iWidth, WideStringView p_wsIndent = u"");
};

}  // namespace qv
