/*
 * Turns requests to the console program and its answers into text and back. A request becomes an
 * operation name with positional parameters (EncodeRequest, DecodeRequest); an answer becomes
 * escaped UTF-8 lines closed by an end marker (EncodeAnswer, DecodeAnswer). Both directions of a
 * pair rely on the same names, positions and line order, so they have to be changed together.
 * EncodeResultLine and DecodeResultLine keep each text on a single line, which is what lets the
 * answer be split by line count.
 */
#include "QVDravikWire.h"

#include "QVSQLUtil_Common.h"

namespace qv {

namespace {

// The error codes as they are written: names, so that an answer stays readable in a log.
const std::pair<TQVDravikError, const char16_t*> c_aErrorNames[] = {
    {deNone, u"none"},
    {dePermissionMissing, u"permission"},
    {deLoginFailed, u"login"},
    {deServerNotFound, u"server"},
    {deTimeout, u"timeout"},
    {deTLSRefused, u"tls"},
    {deCertificateRejected, u"certificate"},
    {deConnectionDropped, u"dropped"},
    {deOther, u"other"},
    {deViewDefinitionMissing, u"viewdefinition"},
};

// A code without an entry in the table is written as "other", so it still arrives as an error.
WideString ErrorName(TQVDravikError p_kError) {
    for (const auto& [k, ws] : c_aErrorNames)
        if (k == p_kError) return ws;
    return u"other";
}

// An unknown or empty name becomes deOther rather than deNone, so an answer that cannot be
// understood is not taken for a success.
TQVDravikError ErrorFromName(const WideString& p_wsName) {
    for (const auto& [k, ws] : c_aErrorNames)
        if (p_wsName == ws) return k;
    return deOther;
}

// A missing parameter reads as empty instead of failing. For the connection settings that means
// the strict case: certificate checked, encryption required. The static empty text is there
// because a reference is returned; otherwise the result lives only as long as p_aParams.
const WideString& Param(const std::vector<WideString>& p_aParams, std::size_t p_i) {
    static const WideString s_wsEmpty;
    return p_i < p_aParams.size() ? p_aParams[p_i] : s_wsEmpty;
}

// The server's own connection settings as one parameter: the words of those that are on,
// "trust-certificate" and "encryption-optional", separated by ","; empty: neither (the
// certificate checked, encryption required).
constexpr const char16_t* c_wsTrustCertificate = u"trust-certificate";
constexpr const char16_t* c_wsEncryptionOptional = u"encryption-optional";
// With both settings on the result is "trust-certificate,encryption-optional"; the comma is added
// only when a word already stands before it.
WideString SecurityParam(const TQVServerSecurity& p_oSecurity) {
    WideString ws;
    if (p_oSecurity.m_bTrustServerCertificate) ws = c_wsTrustCertificate;
    if (p_oSecurity.m_bEncryptionOptional) ws += (ws.empty() ? u"" : u",") + WideString(c_wsEncryptionOptional);
    return ws;
}
// Words are compared whole and unknown ones are skipped. For "a,encryption-optional" (21
// characters) the words start at 0 and 2; the next start, 22, lies past the end and stops the
// loop. An empty parameter gives one empty word, which sets nothing.
TQVServerSecurity SecurityFromParam(const WideString& p_wsParam) {
    TQVServerSecurity oSecurity;
    for (std::size_t iStart = 0; iStart <= p_wsParam.size();) {
        std::size_t iEnd = p_wsParam.find(u',', iStart);
        if (iEnd == WideString::npos) iEnd = p_wsParam.size();
        const WideString wsWord = p_wsParam.substr(iStart, iEnd - iStart);
        if (wsWord == c_wsTrustCertificate) oSecurity.m_bTrustServerCertificate = true;
        if (wsWord == c_wsEncryptionOptional) oSecurity.m_bEncryptionOptional = true;
        iStart = iEnd + 1;
    }
    return oSecurity;
}

// Login, password, server: the first three parameters of the operations that connect; the
// server's connection settings come last (p_iSecurityIndex).
std::vector<WideString> LoginParams(const TQVServerLogin& p_oLogin) {
    return {p_oLogin.m_wsLogin, p_oLogin.m_wsPassword, p_oLogin.m_wsServer};
}
// The settings index depends on the operation, because they stand behind the operation's own
// parameters.
TQVServerLogin LoginFromParams(const std::vector<WideString>& p_aParams, std::size_t p_iSecurityIndex) {
    TQVServerLogin oLogin;
    oLogin.m_wsLogin = Param(p_aParams, 0);
    oLogin.m_wsPassword = Param(p_aParams, 1);
    oLogin.m_wsServer = Param(p_aParams, 2);
    oLogin.m_oSecurity = SecurityFromParam(Param(p_aParams, p_iSecurityIndex));
    return oLogin;
}
// Follows from the order in LoginParams: login 0, password 1, server 2.
constexpr int c_iPasswordIndex = 1;
// Three login parameters and none of the operation's own put the settings at index 3.
constexpr std::size_t c_iListSecurityIndex = 3;    // GetDatabaseList, VersionString
// Three login parameters plus five of its own (database, script file, separator, option letters,
// partial or full) put the settings at index 8. Another own parameter would move this index.
constexpr std::size_t c_iScriptSecurityIndex = 8;  // ScriptDatabase

// The last parameter of "ScriptDatabase": whether a partial script was accepted.
constexpr const char16_t* c_wsPartialScript = u"partial";
// DecodeRequest compares index 7 with "partial" only, so this word, like a missing one, reads as a
// full script.
constexpr const char16_t* c_wsFullScript = u"full";

// One overload per request type, picked by std::visit. A request type without a matching overload
// does not compile, whereas DecodeRequest has to be extended by hand.
struct TEncoder {
    TDravikCommand operator()(const TDravikEchoRequest& r) const { return {u"Echo", {r.m_wsText}}; }
    TDravikCommand operator()(const TDravikClientLibraryVersionRequest&) const { return {u"GetClientLibraryVersion", {}}; }
    TDravikCommand operator()(const TDravikCompatVersionsRequest& r) const {
        return {u"GetCompatVersionsText", {r.m_wsVersions}};
    }
    TDravikCommand operator()(const TDravikVersionInfoRequest&) const { return {u"GetVersionInfo", {}}; }
    TDravikCommand operator()(const TDravikVersionFromTextRequest& r) const {
        return {u"GetVersionFromVersionText", {r.m_wsVersionText}};
    }
    TDravikCommand operator()(const TDravikServerListRequest&) const { return {u"GetSQLServerList", {}}; }
    TDravikCommand operator()(const TDravikDatabaseListRequest& r) const {
        return {u"GetDatabaseList", ConnectingParams(r.m_oLogin, {}), c_iPasswordIndex};
    }
    TDravikCommand operator()(const TDravikVersionStringRequest& r) const {
        return {u"VersionString", ConnectingParams(r.m_oLogin, {}), c_iPasswordIndex};
    }
    TDravikCommand operator()(const TDravikScriptDatabaseRequest& r) const {
        return {u"ScriptDatabase",
                ConnectingParams(r.m_oLogin, {r.m_wsDatabase, r.m_wsScriptFile, r.m_wsSeparator, r.m_wsOptionLetters,
                                              r.m_bPartial ? c_wsPartialScript : c_wsFullScript}),
                c_iPasswordIndex};
    }
    // The login's three, the operation's own, then the server's connection settings.
    static std::vector<WideString> ConnectingParams(const TQVServerLogin& p_oLogin, std::vector<WideString> p_aOwn) {
        std::vector<WideString> aParams = LoginParams(p_oLogin);
        aParams.insert(aParams.end(), p_aOwn.begin(), p_aOwn.end());
        aParams.push_back(SecurityParam(p_oLogin.m_oSecurity));
        return aParams;
    }
};

}  // namespace

TDravikCommand EncodeRequest(const TDravikRequest& p_oRequest) { return std::visit(TEncoder(), p_oRequest); }

// Names are matched exactly, letter case included. Missing parameters come out empty and surplus
// ones are ignored; only an unknown operation throws.
TDravikRequest DecodeRequest(const TDravikCommand& p_oCommand) {
    const WideString& ws = p_oCommand.m_wsOpName;
    const std::vector<WideString>& a = p_oCommand.m_aParams;
    if (ws == u"Echo") return TDravikEchoRequest{Param(a, 0)};
    if (ws == u"GetClientLibraryVersion") return TDravikClientLibraryVersionRequest{};
    if (ws == u"GetCompatVersionsText") return TDravikCompatVersionsRequest{Param(a, 0)};
    if (ws == u"GetVersionInfo") return TDravikVersionInfoRequest{};
    if (ws == u"GetVersionFromVersionText") return TDravikVersionFromTextRequest{Param(a, 0)};
    if (ws == u"GetSQLServerList") return TDravikServerListRequest{};
    if (ws == u"GetDatabaseList") return TDravikDatabaseListRequest{LoginFromParams(a, c_iListSecurityIndex)};
    if (ws == u"VersionString") return TDravikVersionStringRequest{LoginFromParams(a, c_iListSecurityIndex)};
    if (ws == u"ScriptDatabase")
        return TDravikScriptDatabaseRequest{LoginFromParams(a, c_iScriptSecurityIndex), Param(a, 3), Param(a, 4),
                                            Param(a, 5), Param(a, 6), Param(a, 7) == c_wsPartialScript};
    throw Exception(u"Unknown operation \"" + ws + u"\"");
}

// Has to stay in step with the operation names in TEncoder.
bool IsListOperation(const WideString& p_wsOpName) {
    return p_wsOpName == u"GetSQLServerList" || p_wsOpName == u"GetDatabaseList";
}

// Line 1 the error code, lines 2 to 5 the four error texts, line 6 the number of messages M,
// then the M messages, then the result lines, then the end marker.
std::string EncodeAnswer(const TDravikAnswer& p_oAnswer) {
    // The message count is what separates messages from result lines on the other side. One
    // message and two result lines make 6 + 1 + 2 lines and the marker, ten in all. The marker is
    // the one line written without escaping, so no content line can be mistaken for it.
    std::string sBytes;
    auto Line = [&sBytes](const WideString& p_ws) {
        sBytes += WideToUtf8(EncodeResultLine(p_ws));
        sBytes += "\r\n";
    };
    Line(ErrorName(p_oAnswer.m_kError));
    Line(p_oAnswer.m_wsExceptionText);
    Line(p_oAnswer.m_wsConnectionExceptionText);
    Line(p_oAnswer.m_wsConnectionInnerExceptionText);
    Line(p_oAnswer.m_wsDebugInfo);
    Line(IntToWide(static_cast<long long>(p_oAnswer.m_aMessages.size())));
    for (const WideString& ws : p_oAnswer.m_aMessages) Line(ws);
    for (const WideString& ws : p_oAnswer.m_aResult) Line(ws);
    sBytes += WideToUtf8(c_wsResultEndMarker);
    sBytes += "\r\n";
    return sBytes;
}

// Splits the bytes into lines up to the end marker, then hands the lines out in the order
// EncodeAnswer wrote them. Without the marker the answer counts as cut off and the call throws,
// even if the lines so far look complete.
TDravikAnswer DecodeAnswer(const std::string& p_sBytes, const WideString& p_wsOpName) {
    std::vector<WideString> aLines;
    bool bCompleted = false;
    for (std::size_t iStart = 0; iStart < p_sBytes.size();) {
        std::size_t iEnd = p_sBytes.find('\n', iStart);
        if (iEnd == std::string::npos) iEnd = p_sBytes.size();
        std::string sLine = p_sBytes.substr(iStart, iEnd - iStart);
        // Lines may end in a line feed alone or with a carriage return before it. A carriage
        // return that belongs to the text arrives escaped and is not touched here.
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        iStart = iEnd + 1;
        const WideString wsLine = Utf8ToWide(sLine);
        // Compared before decoding: a text that equals the marker arrives with its "~" escaped and
        // becomes equal only once decoded. Whatever follows the marker is ignored.
        if (wsLine == c_wsResultEndMarker) {
            bCompleted = true;
            break;
        }
        aLines.push_back(DecodeResultLine(wsLine));
    }
    if (!bCompleted)
        throw ESQLUtilError(u"The console program did not complete the operation \"" + p_wsOpName +
                            u"\": its answer is incomplete");
    TDravikAnswer oAnswer;
    std::size_t i = 0;
    // Gives empty text once the lines run out, so a short answer leaves its later fields empty.
    auto Next = [&aLines, &i]() { return i < aLines.size() ? aLines[i++] : WideString(); };
    oAnswer.m_kError = ErrorFromName(Next());
    oAnswer.m_wsExceptionText = Next();
    oAnswer.m_wsConnectionExceptionText = Next();
    oAnswer.m_wsConnectionInnerExceptionText = Next();
    oAnswer.m_wsDebugInfo = Next();
    long long iMessages = 0;
    const WideString wsCount = Next();
    // The upper limit keeps the loop below from reading past the last line: with nine lines, six
    // of them already taken, a count of 3 passes and 4 throws. An empty count stands for no
    // messages.
    if (!wsCount.empty() && (!TryWideToInt(wsCount, iMessages) || iMessages < 0 ||
                             iMessages > static_cast<long long>(aLines.size() - i)))
        throw ESQLUtilError(u"The console program's answer to the operation \"" + p_wsOpName +
                            u"\" announces " + wsCount + u" messages but holds " +
                            IntToWide(static_cast<long long>(aLines.size() - i)) + u" lines");
    for (long long n = 0; n < iMessages; ++n) oAnswer.m_aMessages.push_back(aLines[i++]);
    // Everything behind the messages is result, possibly nothing.
    oAnswer.m_aResult.assign(aLines.begin() + static_cast<std::ptrdiff_t>(i), aLines.end());
    return oAnswer;
}

// Undoes EncodeResultLine in a single pass from left to right. The pass matters: two backslashes
// followed by "n" give one backslash and the letter "n", where replacing one escape after the
// other could produce a line feed.
WideString DecodeResultLine(const WideString& p_wsText) {
    WideString ws;
    ws.reserve(p_wsText.size());
    for (std::size_t i = 0; i < p_wsText.size(); ++i) {
        // A backslash at the end of the text, or before a character that is no escape, is kept as
        // it stands.
        if (p_wsText[i] == u'\\' && i + 1 < p_wsText.size()) {
            const char16_t c = p_wsText[i + 1];
            if (c == u'\\' || c == u'r' || c == u'n' || c == u'~') {
                ws += c == u'r' ? u'\r' : c == u'n' ? u'\n'
                                                    : c;
                ++i;
                continue;
            }
        }
        ws += p_wsText[i];
    }
    return ws;
}

WideString EncodeResultLine(const WideString& p_wsText) {
    WideString ws;
    // A line that begins with "~" could be the end marker: its "~" is escaped.
    if (!p_wsText.empty() && p_wsText[0] == u'~') ws += u'\\';
    // The backslash itself must be doubled, or a text that holds a backslash and an "n" would come
    // back as a line feed. A "~" further inside the text needs no escape, since the marker is
    // compared with whole lines.
    for (char16_t c : p_wsText) {
        if (c == u'\\')
            ws += u"\\\\";
        else if (c == u'\r')
            ws += u"\\r";
        else if (c == u'\n')
            ws += u"\\n";
        else
            ws += c;
    }
    return ws;
}

}  // namespace qv
