// Script references: parsing, formatting and making the script part a full path.
#include "QVKR_ScriptRefText.h"

#include "QVNewFile.h"
#include "QVStd.h"
#include "QVFileNames.h"

namespace qv {

// Splits a script reference into server, database, script and two further parts, and joins them
// again. Text that does not start with "||" is a plain script name with no server or database.
// ExpandScriptRefFileName runs both steps, replacing only the script part with its absolute path.
void ParseScriptRef(const WideString& p_wsText, WideString& p_wsServer, WideString& p_wsDatabase,
                    WideString& p_wsScript, WideString& p_wsFourth, WideString& p_wsFifth) {
    p_wsServer.clear();
    p_wsDatabase.clear();
    p_wsScript = p_wsText;
    if (p_wsText.size() <= 2 || p_wsText.compare(0, 2, u"||") != 0) return;
    WideString wsRest = TrimWide(WideStringView(p_wsText).substr(2));
    p_wsServer = TrimWide(ExtractToken(wsRest, u"|"));
    p_wsDatabase = TrimWide(ExtractToken(wsRest, u"|"));
    p_wsScript = TrimWide(ExtractToken(wsRest, u"|"));
    p_wsFourth = TrimWide(ExtractToken(wsRest, u"|"));
    p_wsFifth = TrimWide(wsRest);
}

void FormatScriptRef(const WideString& p_wsServer, const WideString& p_wsDatabase, const WideString& p_wsScript,
                     const WideString& p_wsFourth, const WideString& p_wsFifth, WideString& p_wsResult) {
    // Without both server and database the result is the script alone; the fourth and fifth parts
    // are dropped too.
    if (p_wsServer.empty() || p_wsDatabase.empty()) {
        p_wsResult = p_wsScript;
        return;
    }
    p_wsResult = u"|| " + p_wsServer + u" | " + p_wsDatabase + u" | " + p_wsScript;
    // Both are written when either is set, so that position tells them apart: an empty fourth and
    // a fifth of x append " |  | x".
    if (!p_wsFourth.empty() || !p_wsFifth.empty()) p_wsResult += u" | " + p_wsFourth + u" | " + p_wsFifth;
}

void ExpandScriptRefFileName(const WideString& p_wsText, WideString& p_wsResult) {
    WideString wsServer, wsDatabase, wsScript, wsFourth, wsFifth;
    ParseScriptRef(p_wsText, wsServer, wsDatabase, wsScript, wsFourth, wsFifth);
    // With no script part there is no name to make absolute, so the text is returned unchanged.
    if (wsScript.empty()) {
        p_wsResult = p_wsText;
        return;
    }
    // The name as given, made absolute: ".." is left to the system, which takes it after
    // any link before it.
    const std::string sFull = AbsoluteFileName(WideToFileName(wsScript));
    FormatScriptRef(wsServer, wsDatabase, FileNameToWide(sFull), wsFourth, wsFifth, p_wsResult);
}

}  // namespace qv
