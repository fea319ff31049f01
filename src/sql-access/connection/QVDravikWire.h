// The console program's wire format, shared by both ends: the program that starts it and
// the console program itself. Each line of an answer (and the hand-over file of a secret)
// is one text with its line breaks and backslashes escaped, so that no text can end a line
// or fake the end marker.
#pragma once
#include "QVText.h"

namespace qv {

// The last line of every complete answer.
inline constexpr const char16_t* c_wsResultEndMarker = u"~----COMPLETED----~";

// "\\" gives one backslash, "\r" a carriage return and "\n" a line feed, read in one pass
// from the left; any other character stays.
WideString DecodeResultLine(const WideString& p_wsText);
// The reverse: the text as one line.
WideString EncodeResultLine(const WideString& p_wsText);

}  // namespace qv
