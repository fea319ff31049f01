// Script references as text: one side of a comparison named as a script file or as a
// database on a server.
//
// A script reference is either a plain file name or "|| server | database | script" with
// optionally " | fourth | fifth" behind it.
#pragma once
#include "QVText.h"

namespace qv {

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

}  // namespace qv
