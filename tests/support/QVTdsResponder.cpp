#include "QVTdsResponder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qv::test {

namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- text ------------------------------------------------------------------------------

std::u16string FromUtf8(const std::string& p_s) {
    std::u16string ws;
    for (std::size_t i = 0; i < p_s.size();) {
        std::uint32_t c = static_cast<std::uint8_t>(p_s[i]);
        int n = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        if (n) c &= 0x3F >> n;
        ++i;
        for (int k = 0; k < n && i < p_s.size(); ++k, ++i) c = (c << 6) | (static_cast<std::uint8_t>(p_s[i]) & 0x3F);
        if (c >= 0x10000) {
            c -= 0x10000;
            ws += static_cast<char16_t>(0xD800 + (c >> 10));
            ws += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            ws += static_cast<char16_t>(c);
        }
    }
    return ws;
}

std::string ToUtf8(const std::u16string& p_ws) {
    std::string s;
    for (std::size_t i = 0; i < p_ws.size(); ++i) {
        std::uint32_t c = p_ws[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < p_ws.size()) c = 0x10000 + ((c - 0xD800) << 10) + (p_ws[++i] - 0xDC00);
        if (c < 0x80) {
            s += static_cast<char>(c);
        } else if (c < 0x800) {
            s += static_cast<char>(0xC0 | (c >> 6));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            s += static_cast<char>(0xE0 | (c >> 12));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (c >> 18));
            s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return s;
}

std::u16string Ucs2At(const Bytes& p_a, std::size_t p_iOffset, std::size_t p_iChars) {
    std::u16string ws;
    for (std::size_t i = 0; i < p_iChars && p_iOffset + 2 * i + 1 < p_a.size(); ++i)
        ws += static_cast<char16_t>(p_a[p_iOffset + 2 * i] | (p_a[p_iOffset + 2 * i + 1] << 8));
    return ws;
}

// ---- writing tokens --------------------------------------------------------------------

void Put8(Bytes& p_a, unsigned p_i) { p_a.push_back(static_cast<std::uint8_t>(p_i)); }
void Put16(Bytes& p_a, unsigned p_i) {
    Put8(p_a, p_i & 0xFF);
    Put8(p_a, (p_i >> 8) & 0xFF);
}
void Put32(Bytes& p_a, std::uint32_t p_i) {
    Put16(p_a, p_i & 0xFFFF);
    Put16(p_a, p_i >> 16);
}
void Put64(Bytes& p_a, std::uint64_t p_i) {
    Put32(p_a, static_cast<std::uint32_t>(p_i));
    Put32(p_a, static_cast<std::uint32_t>(p_i >> 32));
}
void PutUcs2(Bytes& p_a, const std::u16string& p_ws) {
    for (char16_t c : p_ws) Put16(p_a, c);
}
void PutBVarchar(Bytes& p_a, const std::u16string& p_ws) {
    Put8(p_a, p_ws.size());
    PutUcs2(p_a, p_ws);
}
void PutUsVarchar(Bytes& p_a, const std::u16string& p_ws) {
    Put16(p_a, p_ws.size());
    PutUcs2(p_a, p_ws);
}

// A token with a two-byte length in front of its body.
void PutLengthToken(Bytes& p_a, std::uint8_t p_iToken, const Bytes& p_aBody) {
    Put8(p_a, p_iToken);
    Put16(p_a, p_aBody.size());
    p_a.insert(p_a.end(), p_aBody.begin(), p_aBody.end());
}

const std::uint8_t c_aCollation[5] = {0x09, 0x04, 0xD0, 0x00, 0x34};  // Latin1_General_CI_AS

void PutEnvChange(Bytes& p_a, unsigned p_iType, const std::u16string& p_wsNew, const std::u16string& p_wsOld) {
    Bytes aBody;
    Put8(aBody, p_iType);
    PutBVarchar(aBody, p_wsNew);
    PutBVarchar(aBody, p_wsOld);
    PutLengthToken(p_a, 0xE3, aBody);
}

void PutMessage(Bytes& p_a, bool p_bError, int p_iNumber, int p_iState, int p_iClass, const std::u16string& p_wsText) {
    Bytes aBody;
    Put32(aBody, static_cast<std::uint32_t>(p_iNumber));
    Put8(aBody, p_iState);
    Put8(aBody, p_iClass);
    PutUsVarchar(aBody, p_wsText);
    PutBVarchar(aBody, u"RESPONDER");
    PutBVarchar(aBody, u"");
    Put32(aBody, 1);
    PutLengthToken(p_a, p_bError ? 0xAA : 0xAB, aBody);
}

enum : unsigned { c_iDoneMore = 0x01, c_iDoneError = 0x02, c_iDoneCount = 0x10, c_iDoneAttn = 0x20 };

void PutDone(Bytes& p_a, unsigned p_iStatus, std::uint64_t p_iRows) {
    Put8(p_a, 0xFD);
    Put16(p_a, p_iStatus);
    Put16(p_a, 0xC1);  // SELECT
    Put64(p_a, p_iRows);
}

void PutResultSet(Bytes& p_a, const TTdsPart& p_oPart) {
    Put8(p_a, 0x81);
    Put16(p_a, p_oPart.m_aColumns.size());
    for (const std::u16string& wsName : p_oPart.m_aColumns) {
        Put32(p_a, 0);        // user type
        Put16(p_a, 0x0001);   // nullable
        Put8(p_a, 0xE7);      // NVARCHAR
        Put16(p_a, 8000);     // maximum length in bytes
        p_a.insert(p_a.end(), c_aCollation, c_aCollation + 5);
        PutBVarchar(p_a, wsName);
    }
    for (const auto& aRow : p_oPart.m_aRows) {
        Put8(p_a, 0xD1);
        for (std::size_t i = 0; i < p_oPart.m_aColumns.size(); ++i) {
            if (i >= aRow.size() || !aRow[i]) {
                Put16(p_a, 0xFFFF);
                continue;
            }
            Put16(p_a, aRow[i]->size() * 2);
            PutUcs2(p_a, *aRow[i]);
        }
    }
}

// ---- packets ---------------------------------------------------------------------------

bool ReadFull(int p_iSocket, std::uint8_t* p_pBuffer, std::size_t p_iCount, const std::atomic<bool>& p_bStop) {
    std::size_t iDone = 0;
    while (iDone < p_iCount) {
        pollfd oPoll{p_iSocket, POLLIN, 0};
        const int iReady = ::poll(&oPoll, 1, 100);
        if (p_bStop) return false;
        if (iReady <= 0) continue;
        const ssize_t n = ::recv(p_iSocket, p_pBuffer + iDone, p_iCount - iDone, 0);
        if (n <= 0) return false;
        iDone += static_cast<std::size_t>(n);
    }
    return true;
}

// One message of one or more packets; false when the connection ended.
bool ReadMessage(int p_iSocket, std::uint8_t& p_iType, Bytes& p_aData, const std::atomic<bool>& p_bStop) {
    p_aData.clear();
    for (;;) {
        std::uint8_t aHeader[8];
        if (!ReadFull(p_iSocket, aHeader, 8, p_bStop)) return false;
        p_iType = aHeader[0];
        const std::size_t iLength = (aHeader[2] << 8) | aHeader[3];
        if (iLength < 8) return false;
        const std::size_t iOld = p_aData.size();
        p_aData.resize(iOld + iLength - 8);
        if (!ReadFull(p_iSocket, p_aData.data() + iOld, iLength - 8, p_bStop)) return false;
        if (aHeader[1] & 0x01) return true;
    }
}

bool WriteMessage(int p_iSocket, std::uint8_t p_iType, const Bytes& p_aData) {
    const std::size_t c_iMaxBody = 4096 - 8;
    std::size_t iPos = 0;
    std::uint8_t iPacket = 1;
    do {
        const std::size_t n = std::min(c_iMaxBody, p_aData.size() - iPos);
        Bytes aPacket;
        Put8(aPacket, p_iType);
        Put8(aPacket, iPos + n == p_aData.size() ? 0x01 : 0x00);
        Put8(aPacket, ((n + 8) >> 8) & 0xFF);
        Put8(aPacket, (n + 8) & 0xFF);
        Put8(aPacket, 0);
        Put8(aPacket, 51);  // spid
        Put8(aPacket, iPacket++);
        Put8(aPacket, 0);
        aPacket.insert(aPacket.end(), p_aData.begin() + iPos, p_aData.begin() + iPos + n);
        for (std::size_t iSent = 0; iSent < aPacket.size();) {
            const ssize_t w = ::send(p_iSocket, aPacket.data() + iSent, aPacket.size() - iSent, MSG_NOSIGNAL);
            if (w <= 0) return false;
            iSent += static_cast<std::size_t>(w);
        }
        iPos += n;
    } while (iPos < p_aData.size());
    return true;
}

Bytes PreloginAnswer() {
    // Options VERSION, ENCRYPTION (not supported), INSTOPT, THREADID, MARS, then the data.
    const std::uint8_t aOptions[] = {0, 1, 2, 3, 4};
    const std::uint16_t aLengths[] = {6, 1, 1, 0, 1};
    Bytes aHead, aData;
    const std::size_t iDataStart = 5 * 5 + 1;
    for (int i = 0; i < 5; ++i) {
        Put8(aHead, aOptions[i]);
        const std::size_t iOffset = iDataStart + aData.size();
        Put8(aHead, (iOffset >> 8) & 0xFF);
        Put8(aHead, iOffset & 0xFF);
        Put8(aHead, aLengths[i] >> 8);
        Put8(aHead, aLengths[i] & 0xFF);
        switch (i) {
            case 0: aData.insert(aData.end(), {15, 0, 0x07, 0xD0, 0, 0}); break;  // 15.0.2000
            case 1: Put8(aData, 0x02); break;                                      // ENCRYPT_NOT_SUP
            case 2: Put8(aData, 0x00); break;
            case 4: Put8(aData, 0x00); break;
            default: break;
        }
    }
    Put8(aHead, 0xFF);
    aHead.insert(aHead.end(), aData.begin(), aData.end());
    return aHead;
}

std::u16string DecodePassword(const Bytes& p_a, std::size_t p_iOffset, std::size_t p_iChars) {
    Bytes aPlain;
    for (std::size_t i = 0; i < p_iChars * 2 && p_iOffset + i < p_a.size(); ++i) {
        std::uint8_t b = p_a[p_iOffset + i] ^ 0xA5;
        aPlain.push_back(static_cast<std::uint8_t>((b << 4) | (b >> 4)));
    }
    return Ucs2At(aPlain, 0, p_iChars);
}

unsigned Get16(const Bytes& p_a, std::size_t p_i) { return p_i + 1 < p_a.size() ? p_a[p_i] | (p_a[p_i + 1] << 8) : 0; }
std::uint32_t Get32(const Bytes& p_a, std::size_t p_i) { return Get16(p_a, p_i) | (Get16(p_a, p_i + 2) << 16); }

// The fields of a fixture line, split at every "|" not escaped and decoded: "\\n" is a line
// feed, "\\r" a carriage return, "\\t" a tab, "\\|" a bar and "\\\\" a backslash; a field that
// is "\\N" alone is NULL. A backslash before any other character stands for itself. A message
// text (p_bSplit false) is one field.
std::vector<std::optional<std::string>> SplitFields(const std::string& p_s, bool p_bSplit = true) {
    std::vector<std::optional<std::string>> a;
    std::string sField;
    bool bOnlyNull = false;  // the field so far is the NULL mark
    for (std::size_t i = 0; i <= p_s.size(); ++i) {
        if (i == p_s.size() || (p_bSplit && p_s[i] == '|')) {
            a.push_back(bOnlyNull ? std::nullopt : std::optional<std::string>(sField));
            sField.clear();
            bOnlyNull = false;
            continue;
        }
        if (p_s[i] != '\\' || i + 1 == p_s.size()) {
            sField += p_s[i];
            bOnlyNull = false;
            continue;
        }
        const char c = p_s[++i];
        bOnlyNull = c == 'N' && sField.empty() && (i + 1 == p_s.size() || p_s[i + 1] == '|');
        switch (c) {
            case 'n': sField += '\n'; break;
            case 'r': sField += '\r'; break;
            case 't': sField += '\t'; break;
            case '|': sField += '|'; break;
            case '\\': sField += '\\'; break;
            default: sField += '\\', sField += c; break;
        }
    }
    return a;
}

}  // namespace

TTdsResponder::TTdsResponder() = default;

TTdsResponder::~TTdsResponder() { Stop(); }

std::string TTdsResponder::NormaliseQuery(const std::string& p_sText) {
    std::string s;
    bool bBlank = false;
    for (char c : p_sText) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            bBlank = true;
            continue;
        }
        if (bBlank && !s.empty()) s += ' ';
        bBlank = false;
        s += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    return s;
}

void TTdsResponder::LoadFixtureFile(const std::string& p_sPath) {
    std::ifstream f(p_sPath, std::ios::binary);
    if (!f) throw std::runtime_error("no fixture file " + p_sPath);
    std::stringstream ss;
    ss << f.rdbuf();
    LoadFixtureText(ss.str());
}

std::string TTdsResponder::EscapeFixtureValue(const std::string& p_sValue) {
    std::string s;
    s.reserve(p_sValue.size());
    for (char c : p_sValue) switch (c) {
            case '\n': s += "\\n"; break;
            case '\r': s += "\\r"; break;
            case '\t': s += "\\t"; break;
            case '|': s += "\\|"; break;
            case '\\': s += "\\\\"; break;
            default: s += c; break;
        }
    return s;
}

void TTdsResponder::LoadFixtureText(const std::string& p_sText) {
    std::istringstream in(p_sText);
    std::string sLine, sQuery;
    TTdsAnswer oAnswer;
    bool bHave = false;
    auto Flush = [&] {
        if (bHave) SetAnswer(sQuery, oAnswer);
        oAnswer = TTdsAnswer();
        bHave = false;
    };
    while (std::getline(in, sLine)) {
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        if (sLine.empty() || sLine[0] == '#') continue;
        const std::size_t iBlank = sLine.find(' ');
        const std::string sKey = sLine.substr(0, iBlank);
        const std::string sRest = iBlank == std::string::npos ? std::string() : sLine.substr(iBlank + 1);
        if (sKey == "@query") {
            Flush();
            sQuery = sRest;
            bHave = true;
        } else if (sKey == "@columns") {
            TTdsPart oPart;
            for (const auto& s : SplitFields(sRest)) oPart.m_aColumns.push_back(FromUtf8(s.value_or("")));
            oAnswer.m_aParts.push_back(oPart);
        } else if (sKey == "@row") {
            if (oAnswer.m_aParts.empty() || oAnswer.m_aParts.back().m_kKind != TTdsPart::tpResultSet)
                throw std::runtime_error("@row without @columns: " + sLine);
            std::vector<std::optional<std::u16string>> aRow;
            for (const auto& s : SplitFields(sRest))
                aRow.push_back(s ? std::optional<std::u16string>(FromUtf8(*s)) : std::nullopt);
            oAnswer.m_aParts.back().m_aRows.push_back(aRow);
        } else if (sKey == "@info" || sKey == "@error") {
            TTdsPart oPart;
            oPart.m_kKind = TTdsPart::tpMessage;
            std::istringstream oFields(sRest);
            oFields >> oPart.m_iNumber;
            if (sKey == "@error") oFields >> oPart.m_iClass;
            std::string sText;
            std::getline(oFields >> std::ws, sText);
            oPart.m_wsText = FromUtf8(SplitFields(sText, false).front().value_or(""));
            oAnswer.m_aParts.push_back(oPart);
        } else {
            throw std::runtime_error("bad fixture line: " + sLine);
        }
    }
    Flush();
}

void TTdsResponder::SetAnswer(const std::string& p_sQuery, TTdsAnswer p_oAnswer) {
    std::lock_guard<std::mutex> oLock(m_oMutex);
    m_oAnswers[NormaliseQuery(p_sQuery)] = std::move(p_oAnswer);
}

const TTdsAnswer* TTdsResponder::FindAnswer(const std::string& p_sQuery) const {
    std::lock_guard<std::mutex> oLock(m_oMutex);
    auto it = m_oAnswers.find(NormaliseQuery(p_sQuery));
    return it == m_oAnswers.end() ? nullptr : &it->second;
}

int TTdsResponder::Start() {
    m_iListenSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_iListenSocket < 0) throw std::runtime_error("socket");
    sockaddr_in oAddr{};
    oAddr.sin_family = AF_INET;
    oAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    oAddr.sin_port = 0;
    if (::bind(m_iListenSocket, reinterpret_cast<sockaddr*>(&oAddr), sizeof oAddr) != 0 ||
        ::listen(m_iListenSocket, 16) != 0)
        throw std::runtime_error("bind/listen");
    socklen_t iLen = sizeof oAddr;
    ::getsockname(m_iListenSocket, reinterpret_cast<sockaddr*>(&oAddr), &iLen);
    m_iPort = ntohs(oAddr.sin_port);
    m_oListener = std::thread([this] { Listen(); });
    return m_iPort;
}

void TTdsResponder::Stop() {
    m_bStop = true;
    if (m_oListener.joinable()) m_oListener.join();
    std::vector<std::thread> aThreads;
    {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        aThreads.swap(m_aConnections);
    }
    for (std::thread& t : aThreads)
        if (t.joinable()) t.join();
    if (m_iListenSocket >= 0) ::close(m_iListenSocket);
    m_iListenSocket = -1;
}

void TTdsResponder::Listen() {
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(m_iLifetimeSeconds);
    int iServed = 0;
    while (!m_bStop && iServed < m_iMaxConnections && std::chrono::steady_clock::now() < tEnd) {
        pollfd oPoll{m_iListenSocket, POLLIN, 0};
        if (::poll(&oPoll, 1, 100) <= 0) continue;
        const int iSocket = ::accept4(m_iListenSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (iSocket < 0) continue;
        ++iServed;
        std::lock_guard<std::mutex> oLock(m_oMutex);
        m_aConnections.emplace_back([this, iSocket] {
            Serve(iSocket);
            ::close(iSocket);
        });
    }
    // The lifetime is over: the connections still open end as well.
    if (!m_bStop) {
        while (!m_bStop && std::chrono::steady_clock::now() < tEnd)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        m_bStop = true;
    }
}

void TTdsResponder::Serve(int p_iSocket) {
    std::uint8_t iType = 0;
    Bytes aData;
    bool bLoggedIn = false;
    while (ReadMessage(p_iSocket, iType, aData, m_bStop)) {
        Bytes aOut;
        if (iType == 0x12) {  // PRELOGIN
            if (!WriteMessage(p_iSocket, 0x04, PreloginAnswer())) return;
            continue;
        }
        if (iType == 0x10) {  // LOGIN7
            if (m_iLoginDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_iLoginDelayMs));
            const std::u16string wsUser = Ucs2At(aData, Get16(aData, 40), Get16(aData, 42));
            const std::u16string wsPassword = DecodePassword(aData, Get16(aData, 44), Get16(aData, 46));
            const std::u16string wsDatabase = Ucs2At(aData, Get16(aData, 68), Get16(aData, 70));
            {
                std::lock_guard<std::mutex> oLock(m_oMutex);
                m_aLogins.emplace_back(ToUtf8(wsUser), ToUtf8(wsPassword));
                m_aDatabases.push_back(ToUtf8(wsDatabase));
            }
            if (ToUtf8(wsUser) != m_sLogin || ToUtf8(wsPassword) != m_sPassword) {
                PutMessage(aOut, true, 18456, 1, 14, u"Login failed for user '" + wsUser + u"'.");
                PutDone(aOut, c_iDoneError, 0);
                WriteMessage(p_iSocket, 0x04, aOut);
                return;
            }
            const std::u16string wsDB = wsDatabase.empty() ? u"master" : wsDatabase;
            PutEnvChange(aOut, 1, wsDB, u"master");
            PutMessage(aOut, false, 5701, 2, 0, u"Changed database context to '" + wsDB + u"'.");
            {
                Bytes aBody;
                Put8(aBody, 7);
                Put8(aBody, 5);
                aBody.insert(aBody.end(), c_aCollation, c_aCollation + 5);
                Put8(aBody, 0);
                PutLengthToken(aOut, 0xE3, aBody);
            }
            PutEnvChange(aOut, 2, u"us_english", u"");
            PutEnvChange(aOut, 4, u"4096", u"4096");
            {
                Bytes aBody;
                Put8(aBody, 1);
                aBody.insert(aBody.end(), {0x74, 0x00, 0x00, 0x04});
                PutBVarchar(aBody, u"Microsoft SQL Server");
                aBody.insert(aBody.end(), {15, 0, 0x07, 0xD0});
                PutLengthToken(aOut, 0xAD, aBody);
            }
            PutDone(aOut, 0, 0);
            if (!WriteMessage(p_iSocket, 0x04, aOut)) return;
            bLoggedIn = true;
            continue;
        }
        if (iType == 0x06) {  // ATTENTION
            PutDone(aOut, c_iDoneAttn, 0);
            if (!WriteMessage(p_iSocket, 0x04, aOut)) return;
            continue;
        }
        if (!bLoggedIn) return;
        if (iType == 0x01) {  // SQL batch: ALL_HEADERS, then the text
            const std::size_t iHeaders = aData.size() >= 4 ? Get32(aData, 0) : 0;
            const std::size_t iStart = iHeaders <= aData.size() ? iHeaders : 0;
            const std::string sQuery = ToUtf8(Ucs2At(aData, iStart, (aData.size() - iStart) / 2));
            {
                std::lock_guard<std::mutex> oLock(m_oMutex);
                m_aBatches.push_back(sQuery);
            }
            const TTdsAnswer* pAnswer = FindAnswer(sQuery);
            if (pAnswer) {
                for (const TTdsPart& oPart : pAnswer->m_aParts) {
                    if (oPart.m_kKind == TTdsPart::tpMessage) {
                        const bool bError = oPart.m_iClass > 10;
                        PutMessage(aOut, bError, oPart.m_iNumber, 1, oPart.m_iClass, oPart.m_wsText);
                        if (bError) PutDone(aOut, c_iDoneMore | c_iDoneError, 0);
                    } else {
                        PutResultSet(aOut, oPart);
                        PutDone(aOut, c_iDoneMore | c_iDoneCount, oPart.m_aRows.size());
                    }
                }
            }
            PutDone(aOut, 0, 0);
            if (!WriteMessage(p_iSocket, 0x04, aOut)) return;
            continue;
        }
        // Anything else (RPC, transaction requests): a plain done.
        PutDone(aOut, 0, 0);
        if (!WriteMessage(p_iSocket, 0x04, aOut)) return;
    }
}

std::vector<std::string> TTdsResponder::Batches() const {
    std::lock_guard<std::mutex> oLock(m_oMutex);
    return m_aBatches;
}

std::vector<std::pair<std::string, std::string>> TTdsResponder::Logins() const {
    std::lock_guard<std::mutex> oLock(m_oMutex);
    return m_aLogins;
}

std::vector<std::string> TTdsResponder::Databases() const {
    std::lock_guard<std::mutex> oLock(m_oMutex);
    return m_aDatabases;
}

}  // namespace qv::test
