// The console program's wire format, shared by both ends: the program that starts it and
// the console program itself. A request is one record per operation, sent as the operation's
// name and its parameters on the command line (the password never among them: its place
// reads "(removed)" and the text goes through the private hand-over file). A request that
// connects carries the server's connection settings of its login value, so that the run
// uses those the program showed, not what the key store holds by then. The answer is one
// record: what went wrong as a code and the four error texts, the messages of the run (what
// the scripter left out) and the result lines, written as lines with their line breaks and
// backslashes escaped, so that no text can end a line or fake the end marker.
#pragma once
#include <string>
#include <variant>
#include <vector>

#include "QVServerLogin.h"
#include "QVText.h"

namespace qv {

// The last line of every complete answer.
inline constexpr const char16_t* c_wsResultEndMarker = u"~----COMPLETED----~";

// The first line of a database's script, when the database's collation is case-sensitive,
// begins with this text (the collation's name follows): names there that differ only in
// letter case name different objects, and the program compares that side so.
inline constexpr const char16_t* c_wsCaseSensitiveScriptLine = u"-- Case-sensitive database, collation ";

// What went wrong, as both ends name it; the texts of the answer say it in words.
enum TQVDravikError : int {
    deNone,
    dePermissionMissing,      // the login may not read the database or its definitions
    deViewDefinitionMissing,  // the login may read the database but lacks VIEW DEFINITION there
    deLoginFailed,            // the server refused the login
    deServerNotFound,         // the server cannot be reached
    deTimeout,                // the server did not answer in time
    deTLSRefused,             // encryption is required and the server offers none
    deCertificateRejected,    // the server's certificate is not trusted
    deConnectionDropped,      // the connection broke after the login
    deOther,
};

// The requests, one record per operation.
struct TDravikEchoRequest {
    WideString m_wsText;
};
struct TDravikClientLibraryVersionRequest {};
struct TDravikCompatVersionsRequest {
    WideString m_wsVersions;
};
struct TDravikVersionInfoRequest {};
struct TDravikVersionFromTextRequest {
    WideString m_wsVersionText;
};
struct TDravikServerListRequest {};
struct TDravikDatabaseListRequest {
    TQVServerLogin m_oLogin;
};
struct TDravikVersionStringRequest {
    TQVServerLogin m_oLogin;
};
struct TDravikScriptDatabaseRequest {
    TQVServerLogin m_oLogin;
    WideString m_wsDatabase;
    WideString m_wsScriptFile;
    WideString m_wsSeparator = u"GO";
    WideString m_wsOptionLetters;  // what to script, see ScriptKindsFromLetters
    // The user accepted a partial script: a login without VIEW DEFINITION scripts what the
    // catalog shows it instead of being refused (an older server is refused all the same).
    bool m_bPartial = false;
};
using TDravikRequest =
    std::variant<TDravikEchoRequest, TDravikClientLibraryVersionRequest, TDravikCompatVersionsRequest,
                 TDravikVersionInfoRequest, TDravikVersionFromTextRequest, TDravikServerListRequest,
                 TDravikDatabaseListRequest, TDravikVersionStringRequest, TDravikScriptDatabaseRequest>;

// A request as it travels: the operation's name, its parameters in order, and the index of
// the secret one (-1: none), whose value goes only through the hand-over file.
struct TDravikCommand {
    WideString m_wsOpName;
    std::vector<WideString> m_aParams;
    int m_iSecretIndex = -1;
};
TDravikCommand EncodeRequest(const TDravikRequest& p_oRequest);
// The request of a command as the console program receives it (the secret put back in its
// place). An unknown operation raises Exception "Unknown operation ...".
TDravikRequest DecodeRequest(const TDravikCommand& p_oCommand);
// Whether the operation answers with a count and a list (the others with one line).
bool IsListOperation(const WideString& p_wsOpName);

// The answer of one operation.
struct TDravikAnswer {
    TQVDravikError m_kError = deNone;
    WideString m_wsExceptionText;
    WideString m_wsConnectionExceptionText;
    WideString m_wsConnectionInnerExceptionText;
    WideString m_wsDebugInfo;
    std::vector<WideString> m_aMessages;  // what the run left out, one line each
    std::vector<WideString> m_aResult;
};
// The answer's bytes: UTF-8 lines ended by CR LF, the end marker last.
std::string EncodeAnswer(const TDravikAnswer& p_oAnswer);
// The answer from its bytes. Bytes without the end marker raise ESQLUtilError: the console
// program did not finish p_wsOpName.
TDravikAnswer DecodeAnswer(const std::string& p_sBytes, const WideString& p_wsOpName);

// "\\" gives one backslash, "\r" a carriage return, "\n" a line feed and "\~" a tilde,
// read in one pass from the left; any other character stays.
WideString DecodeResultLine(const WideString& p_wsText);
// The reverse: the text as one line, a leading "~" escaped so that no text reads as the end
// marker.
WideString EncodeResultLine(const WideString& p_wsText);

}  // namespace qv
