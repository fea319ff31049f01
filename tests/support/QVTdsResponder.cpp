/*
 * Plays a SQL Server to TDS clients on a loopback port and answers their batches from a table of
 * prepared answers. Listen accepts connections and gives each one a thread running Serve, which
 * leads the client through prelogin, an optional TLS handshake, login and batches. A batch is
 * looked up by its normalised text, and the parts of its answer are written as tokens into a
 * buffer that WriteMessage cuts into packets. m_oMutex guards the answers, the recorded logins and
 * batches and the connection threads, while the waiting loops watch m_bStop. SetCertificate has to
 * come before Start, which reads the files.
 */
#include "QVTdsResponder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gnutls/gnutls.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <thread>
#include <stdexcept>
#include <cerrno>
#include <cstring>

namespace qv::test {

namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- text ------------------------------------------------------------------------------

std::u16string FromUtf8(const std::string& p_s) {
    // Decodes by the lead byte alone and does not reject malformed text: a sequence cut off by the
    // end of the string yields the bits gathered so far.
    std::u16string ws;
    for (std::size_t i = 0; i < p_s.size();) {
        std::uint32_t c = static_cast<std::uint8_t>(p_s[i]);
        // The number of continuation bytes: 0 for ASCII, 1 for a lead byte such as 0xC3, 2 for
        // 0xE2, 3 for 0xF0.
        int n = c < 0x80 ? 0 : c < 0xE0 ? 1
                           : c < 0xF0   ? 2
                                        : 3;
        // Strips the length marks from the lead byte, the mask being 0x1F, 0x0F or 0x07 for n of
        // 1, 2 or 3. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        if (n) c &= 0x3F >> n;
        ++i;
        for (int k = 0; k < n && i < p_s.size(); ++k, ++i) c = (c << 6) | (static_cast<std::uint8_t>(p_s[i]) & 0x3F);
        // Characters past the 16-bit range become a surrogate pair: 0x1F600 less 0x10000 is
        // 0xF600, which splits into 0xD83D and 0xDE00.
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

// The inverse of FromUtf8, used to record and compare what clients send. A high surrogate standing
// last in the text has no partner and is coded by itself in three bytes.
std::string ToUtf8(const std::u16string& p_ws) {
    std::string s;
    for (std::size_t i = 0; i < p_ws.size(); ++i) {
        std::uint32_t c = p_ws[i];
        // Joins a pair and steps i over its second half: 0xD83D 0xDE00 gives 0x10000 + 0xF400 +
        // 0x200 = 0x1F600.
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

// Reads little-endian 16-bit characters and stops at the end of the buffer, so an offset or count
// that a client sends too large gives a shorter or empty string.
std::u16string Ucs2At(const Bytes& p_a, std::size_t p_iOffset, std::size_t p_iChars) {
    std::u16string ws;
    for (std::size_t i = 0; i < p_iChars && p_iOffset + 2 * i + 1 < p_a.size(); ++i)
        ws += static_cast<char16_t>(p_a[p_iOffset + 2 * i] | (p_a[p_iOffset + 2 * i + 1] << 8));
    return ws;
}

// ---- writing tokens --------------------------------------------------------------------

void Put8(Bytes& p_a, unsigned p_i) { p_a.push_back(static_cast<std::uint8_t>(p_i)); }
// Token data goes low byte first, while the lengths in packet headers and prelogin options go high
// byte first. That is why WriteMessage and PreloginAnswer write their lengths with Put8.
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
// The one-byte count is in characters, not bytes, so the text may have at most 255 of them; of a
// larger count only the low eight bits would be sent, and the client would lose its place in the
// stream.
void PutBVarchar(Bytes& p_a, const std::u16string& p_ws) {
    Put8(p_a, p_ws.size());
    PutUcs2(p_a, p_ws);
}
// Here too the count is in characters, but two bytes wide.
void PutUsVarchar(Bytes& p_a, const std::u16string& p_ws) {
    Put16(p_a, p_ws.size());
    PutUcs2(p_a, p_ws);
}

// A token with a two-byte length in front of its body.
void PutLengthToken(Bytes& p_a, std::uint8_t p_iToken, const Bytes& p_aBody) {
    // The length precedes the body, so callers build the body in a buffer of its own first. It has
    // to stay below 65536 bytes to fit the two-byte length.
    Put8(p_a, p_iToken);
    Put16(p_a, p_aBody.size());
    p_a.insert(p_a.end(), p_aBody.begin(), p_aBody.end());
}

const std::uint8_t c_aCollation[5] = {0x09, 0x04, 0xD0, 0x00, 0x34};  // Latin1_General_CI_AS

// The new value goes before the old one. This form suits changes whose values are text; the
// collation change holds raw bytes, so Serve builds that one itself.
void PutEnvChange(Bytes& p_a, unsigned p_iType, const std::u16string& p_wsNew, const std::u16string& p_wsOld) {
    Bytes aBody;
    Put8(aBody, p_iType);
    PutBVarchar(aBody, p_wsNew);
    PutBVarchar(aBody, p_wsOld);
    PutLengthToken(p_a, 0xE3, aBody);
}

// Errors and informational messages share one layout and differ only in the token byte. After the
// text come the server name, an empty procedure name and the line number, which takes four bytes
// from TDS 7.2 on.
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

// Status bits of a done token, which may be combined. As long as c_iDoneMore is set the client
// goes on reading results, so the last done of an answer must be sent without it. c_iDoneCount
// tells the client that the row count is meaningful.
enum : unsigned { c_iDoneMore = 0x01,
                  c_iDoneError = 0x02,
                  c_iDoneCount = 0x10,
                  c_iDoneAttn = 0x20 };

// The row count takes eight bytes, as TDS 7.2 and later have it; this must agree with the protocol
// version that Serve reports in its login answer.
void PutDone(Bytes& p_a, unsigned p_iStatus, std::uint64_t p_iRows) {
    Put8(p_a, 0xFD);
    Put16(p_a, p_iStatus);
    Put16(p_a, 0xC1);  // SELECT
    Put64(p_a, p_iRows);
}

// A value's characters below 128 as they are, any other as "?": numbers and messages.
std::string ToAscii(const std::u16string& p_ws) {
    // SetAnswer relies on the "?" to refuse odd digits: a number with a non-ASCII character in it
    // no longer parses to its end.
    std::string s;
    for (char16_t c : p_ws) s += c < 128 ? static_cast<char>(c) : '?';
    return s;
}

// A column's type as the fixture names it.
struct TColumnType {
    // The defaults make nvarchar(4000), which ColumnTypeOf keeps for a column whose fixture names
    // no type and whose values are short enough.
    enum TKind { ctInt,
                 ctBit,
                 ctFloat,
                 ctChar,
                 ctVarchar,
                 ctNVarchar,
                 ctNVarcharMax } m_kKind = ctNVarchar;
    unsigned m_iLength = 4000;  // characters (char, varchar, nvarchar) or bytes (integers)
};

// Turns the type text of one column into its wire type. SetAnswer and PutResultSet both call it,
// so a value is checked against the same type it is later sent in. A column without an entry in
// m_aTypes counts as untyped.
TColumnType ColumnTypeOf(const TTdsPart& p_oPart, std::size_t p_iColumn) {
    const std::string s = p_iColumn < p_oPart.m_aTypes.size() ? p_oPart.m_aTypes[p_iColumn] : std::string();
    TColumnType o;
    // Gives the number in "name(number)", 0 for "max" and -1 when the text has another form. For
    // "nvarchar(40)" it returns 40 when asked for "nvarchar" and -1 when asked for "varchar", as
    // the name must stand at the start. The callers accept only results above 0, so "varchar(max)"
    // ends in the exception below.
    auto Length = [&s](const char* p_sName) -> long {
        const std::string sPrefix = std::string(p_sName) + "(";
        if (s.rfind(sPrefix, 0) != 0 || s.back() != ')') return -1;
        const std::string sNumber = s.substr(sPrefix.size(), s.size() - sPrefix.size() - 1);
        if (sNumber == "max") return 0;
        return std::stol(sNumber);
    };
    if (s.empty()) {
        // nvarchar(n) holds at most 4000 characters, so one longer value turns the whole untyped
        // column into nvarchar(max).
        for (const auto& aRow : p_oPart.m_aRows)
            if (p_iColumn < aRow.size() && aRow[p_iColumn] && aRow[p_iColumn]->size() > 4000) o.m_kKind = TColumnType::ctNVarcharMax;
    } else if (s == "int") {
        o = {TColumnType::ctInt, 4};
    } else if (s == "smallint") {
        o = {TColumnType::ctInt, 2};
    } else if (s == "tinyint") {
        o = {TColumnType::ctInt, 1};
    } else if (s == "bigint") {
        o = {TColumnType::ctInt, 8};
    } else if (s == "bit") {
        o = {TColumnType::ctBit, 1};
    } else if (s == "float" || s == "float(53)") {
        o = {TColumnType::ctFloat, 8};
    } else if (s == "sysname") {
        o = {TColumnType::ctNVarchar, 128};
    } else if (s == "nvarchar(max)") {
        o = {TColumnType::ctNVarcharMax, 0};
    } else if (long n = Length("nvarchar"); n > 0) {
        o = {TColumnType::ctNVarchar, static_cast<unsigned>(n)};
    } else if (long n = Length("varchar"); n > 0) {
        o = {TColumnType::ctVarchar, static_cast<unsigned>(n)};
    } else if (long n = Length("char"); n > 0) {
        o = {TColumnType::ctChar, static_cast<unsigned>(n)};
    } else {
        // SetAnswer asks for the type of each column, so an unknown name fails while the fixture
        // is being loaded.
        throw std::runtime_error("unknown column type " + s);
    }
    return o;
}

// Writes the column descriptions and then the rows. A row does not repeat the types, so the client
// decodes its values by the descriptions alone; both loops therefore work from the same aTypes.
void PutResultSet(Bytes& p_a, const TTdsPart& p_oPart) {
    std::vector<TColumnType> aTypes;
    for (std::size_t i = 0; i < p_oPart.m_aColumns.size(); ++i) aTypes.push_back(ColumnTypeOf(p_oPart, i));
    Put8(p_a, 0x81);
    Put16(p_a, p_oPart.m_aColumns.size());
    for (std::size_t i = 0; i < p_oPart.m_aColumns.size(); ++i) {
        const TColumnType& t = aTypes[i];
        Put32(p_a, 0);       // user type
        Put16(p_a, 0x0001);  // nullable
        // The nullable forms of the number types are used: their values carry a length byte, and a
        // length of 0 is how a row sends NULL.
        switch (t.m_kKind) {
            case TColumnType::ctInt: Put8(p_a, 0x26), Put8(p_a, t.m_iLength); break;  // INTN
            case TColumnType::ctBit: Put8(p_a, 0x68), Put8(p_a, 1); break;            // BITN
            case TColumnType::ctFloat: Put8(p_a, 0x6D), Put8(p_a, 8); break;          // FLTN
            case TColumnType::ctChar:
            case TColumnType::ctVarchar:
                Put8(p_a, t.m_kKind == TColumnType::ctChar ? 0xAF : 0xA7);  // BIGCHAR, BIGVARCHAR
                Put16(p_a, t.m_iLength);
                p_a.insert(p_a.end(), c_aCollation, c_aCollation + 5);
                break;
            case TColumnType::ctNVarchar:
            case TColumnType::ctNVarcharMax:
                Put8(p_a, 0xE7);  // NVARCHAR; 0xFFFF: nvarchar(max), values sent as PLP
                // The announced size is in bytes, two per character: nvarchar(40) is described as
                // 80.
                Put16(p_a, t.m_kKind == TColumnType::ctNVarcharMax ? 0xFFFF : t.m_iLength * 2);
                p_a.insert(p_a.end(), c_aCollation, c_aCollation + 5);
                break;
        }
        PutBVarchar(p_a, p_oPart.m_aColumns[i]);
    }
    for (const auto& aRow : p_oPart.m_aRows) {
        Put8(p_a, 0xD1);
        for (std::size_t i = 0; i < p_oPart.m_aColumns.size(); ++i) {
            const TColumnType& t = aTypes[i];
            // A row with fewer values than there are columns is filled up with NULLs.
            const std::optional<std::u16string> oValue = i < aRow.size() ? aRow[i] : std::nullopt;
            switch (t.m_kKind) {
                case TColumnType::ctInt:
                case TColumnType::ctBit: {
                    if (!oValue) {
                        Put8(p_a, 0);
                        break;
                    }
                    const std::string sDigits = ToAscii(*oValue);
                    // The words "true" and "false" are taken for integer columns as well as for
                    // bit columns.
                    const long long iValue = sDigits == "true" ? 1 : sDigits == "false" ? 0
                                                                                        : std::stoll(sDigits);
                    Put8(p_a, t.m_iLength);
                    // Sends the low m_iLength bytes, lowest first: 300 as smallint goes out as 2C
                    // 01, and -2 as FE FF.
                    for (unsigned b = 0; b < t.m_iLength; ++b) Put8(p_a, static_cast<unsigned>((iValue >> (8 * b)) & 0xFF));
                    break;
                }
                case TColumnType::ctFloat: {
                    if (!oValue) {
                        Put8(p_a, 0);
                        break;
                    }
                    const double d = std::stod(ToAscii(*oValue));
                    std::uint64_t iBits = 0;
                    // Copies the double's bit pattern into an integer so that Put64 can send it
                    // low byte first; reading it through a cast pointer would break the aliasing
                    // rules.
                    std::memcpy(&iBits, &d, sizeof iBits);
                    Put8(p_a, 8);
                    Put64(p_a, iBits);
                    break;
                }
                case TColumnType::ctChar:
                case TColumnType::ctVarchar: {
                    if (!oValue) {
                        // A length of 0xFFFF marks NULL; an empty string has the length 0 instead,
                        // so the client can tell the two apart.
                        Put16(p_a, 0xFFFF);
                        break;
                    }
                    std::u16string ws = *oValue;
                    // The description already promised a maximum length to the client, so a longer
                    // value must not go out. The exception leaves Serve and ends the connection.
                    if (ws.size() > t.m_iLength) throw std::runtime_error("value longer than its column");
                    // char(n) values have a fixed width: "ab" in a char(5) column is sent with
                    // three blanks after it.
                    if (t.m_kKind == TColumnType::ctChar) ws.resize(t.m_iLength, u' ');
                    Put16(p_a, ws.size());
                    // One byte per character: a code below 256 goes out as that byte, any other as
                    // "?". A surrogate pair therefore becomes two question marks, which keeps the
                    // byte count equal to the length sent before.
                    for (char16_t c : ws) Put8(p_a, c < 256 ? c : '?');
                    break;
                }
                case TColumnType::ctNVarchar:
                    if (!oValue) {
                        Put16(p_a, 0xFFFF);
                        break;
                    }
                    if (oValue->size() > t.m_iLength) throw std::runtime_error("value longer than its column");
                    Put16(p_a, oValue->size() * 2);
                    PutUcs2(p_a, *oValue);
                    break;
                case TColumnType::ctNVarcharMax: {
                    if (!oValue) {
                        Put64(p_a, ~0ULL);  // PLP NULL
                        break;
                    }
                    // The total length in bytes comes first, then the chunks, then a chunk of
                    // length 0. For 9000 characters that is 18000, followed by chunks of 8000,
                    // 8000 and 2000 bytes.
                    Put64(p_a, oValue->size() * 2);
                    // Chunks of at most 4000 characters, as a server sends long values.
                    for (std::size_t iPos = 0; iPos < oValue->size(); iPos += 4000) {
                        const std::size_t n = std::min<std::size_t>(4000, oValue->size() - iPos);
                        Put32(p_a, static_cast<std::uint32_t>(n * 2));
                        PutUcs2(p_a, oValue->substr(iPos, n));
                    }
                    // The zero length ends the value. An empty string has no chunks and consists
                    // of the total 0 and this end mark.
                    Put32(p_a, 0);
                    break;
                }
            }
        }
    }
}

// ---- packets ---------------------------------------------------------------------------

// One client connection: the socket and, once TLS is agreed, its session. During the
// handshake the TLS records travel inside prelogin packets (m_bWrapped); afterwards every
// packet travels inside TLS records.
struct TLink {
    int m_iSocket = -1;
    // Points to the responder's own flag, so a link must not outlive the responder; Stop joins the
    // connection threads before the object goes.
    const std::atomic<bool>* m_pStop = nullptr;
    // Null while the connection travels in the clear: before TLS is agreed, and again after a
    // login that was the only encrypted part.
    gnutls_session_t m_pSession = nullptr;
    bool m_bWrapped = false;
    Bytes m_aIn;  // handshake bytes received, not yet taken by TLS
    // The position in m_aIn of the next byte TLS has not taken yet; when it equals the size of
    // m_aIn, TlsPull reads another message.
    std::size_t m_iInPos = 0;
    Bytes m_aOut;  // handshake bytes TLS wrote, not yet sent
};

// Raw bytes from the socket: at most p_iCount, waiting in short steps so that Stop is seen.
ssize_t RawRecv(TLink& p_oLink, std::uint8_t* p_pBuffer, std::size_t p_iCount) {
    // End of connection, socket error and Stop all come back as -1, so callers have a single
    // failure to handle and never see 0.
    for (;;) {
        pollfd oPoll{p_oLink.m_iSocket, POLLIN, 0};
        const int iReady = ::poll(&oPoll, 1, 100);
        // Looked at after each wait, even when data is ready, so a client that keeps sending
        // cannot hold up Stop.
        if (*p_oLink.m_pStop) return -1;
        if (iReady <= 0) continue;
        const ssize_t n = ::recv(p_oLink.m_iSocket, p_pBuffer, p_iCount, 0);
        return n <= 0 ? -1 : n;
    }
}

bool RawSend(TLink& p_oLink, const std::uint8_t* p_pData, std::size_t p_iCount) {
    for (std::size_t iSent = 0; iSent < p_iCount;) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns writing to a
        // client that has gone into an error return; otherwise SIGPIPE would end the whole test
        // program.
        const ssize_t w = ::send(p_oLink.m_iSocket, p_pData + iSent, p_iCount - iSent, MSG_NOSIGNAL);
        if (w <= 0) return false;
        iSent += static_cast<std::size_t>(w);
    }
    return true;
}

bool ReadFull(TLink& p_oLink, std::uint8_t* p_pBuffer, std::size_t p_iCount) {
    std::size_t iDone = 0;
    while (iDone < p_iCount) {
        ssize_t n;
        // During the handshake the packets carry the TLS records, so they must be read from the
        // bare socket. Without the m_bWrapped test GnuTLS would call TlsPull, which reads a packet
        // through this function, which would call GnuTLS again.
        if (p_oLink.m_pSession && !p_oLink.m_bWrapped) {
            do {
                n = gnutls_record_recv(p_oLink.m_pSession, p_pBuffer + iDone, p_iCount - iDone);
            } while (n == GNUTLS_E_AGAIN || n == GNUTLS_E_INTERRUPTED);
        } else {
            n = RawRecv(p_oLink, p_pBuffer + iDone, p_iCount - iDone);
        }
        // A connection that ends after part of the requested bytes counts as a failure too;
        // callers never get a partial header or body.
        if (n <= 0) return false;
        iDone += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteFull(TLink& p_oLink, const std::uint8_t* p_pData, std::size_t p_iCount) {
    // The same choice as in ReadFull: handshake packets go to the bare socket, later ones through
    // the session.
    if (!p_oLink.m_pSession || p_oLink.m_bWrapped) return RawSend(p_oLink, p_pData, p_iCount);
    for (std::size_t iSent = 0; iSent < p_iCount;) {
        const ssize_t w = gnutls_record_send(p_oLink.m_pSession, p_pData + iSent, p_iCount - iSent);
        // GnuTLS wants the call repeated with the same data after these codes; iSent has not
        // moved, so the next round does that.
        if (w == GNUTLS_E_AGAIN || w == GNUTLS_E_INTERRUPTED) continue;
        if (w <= 0) return false;
        iSent += static_cast<std::size_t>(w);
    }
    return true;
}

// One message of one or more packets; false when the connection ended.
bool ReadMessage(TLink& p_oLink, std::uint8_t& p_iType, Bytes& p_aData) {
    p_aData.clear();
    for (;;) {
        std::uint8_t aHeader[8];
        if (!ReadFull(p_oLink, aHeader, 8)) return false;
        p_iType = aHeader[0];
        // The length is sent high byte first and includes the eight header bytes: 00 1A means 26,
        // a header and 18 bytes of data.
        const std::size_t iLength = (aHeader[2] << 8) | aHeader[3];
        // A length below the header's own size would make the subtraction below wrap round to a
        // huge number.
        if (iLength < 8) return false;
        const std::size_t iOld = p_aData.size();
        p_aData.resize(iOld + iLength - 8);
        if (!ReadFull(p_oLink, p_aData.data() + iOld, iLength - 8)) return false;
        // The lowest status bit marks the last packet of a message; until it comes, the bodies are
        // appended to one another.
        if (aHeader[1] & 0x01) return true;
    }
}

// p_iByteIntervalMs > 0: each byte on its own, that long after the one before (a server that
// trickles its answer); false when the link ends or Stop is called meanwhile.
bool WriteMessage(TLink& p_oLink, std::uint8_t p_iType, const Bytes& p_aData, int p_iByteIntervalMs = 0) {
    // Packets are at most 4096 bytes, the size Serve announces in its login answer. 10000 bytes of
    // data go out as bodies of 4088, 4088 and 1824.
    const std::size_t c_iMaxBody = 4096 - 8;
    std::size_t iPos = 0;
    std::uint8_t iPacket = 1;
    // The loop runs at least once, so an empty message still goes out as a single header marked as
    // the last packet.
    do {
        const std::size_t n = std::min(c_iMaxBody, p_aData.size() - iPos);
        Bytes aPacket;
        Put8(aPacket, p_iType);
        Put8(aPacket, iPos + n == p_aData.size() ? 0x01 : 0x00);
        Put8(aPacket, ((n + 8) >> 8) & 0xFF);
        Put8(aPacket, (n + 8) & 0xFF);
        Put8(aPacket, 0);
        Put8(aPacket, 51);  // spid
        // The packet number is one byte and goes from 255 on to 0 in long answers.
        Put8(aPacket, iPacket++);
        Put8(aPacket, 0);
        aPacket.insert(aPacket.end(), p_aData.begin() + iPos, p_aData.begin() + iPos + n);
        if (p_iByteIntervalMs > 0) {
            for (std::uint8_t b : aPacket) {
                if (!WriteFull(p_oLink, &b, 1)) return false;
                // The wait is taken in steps of 50 ms so that Stop is seen during it, which rounds
                // the interval up to a multiple of 50; 1000 ms makes 20 steps.
                for (int i = 0; i < p_iByteIntervalMs; i += 50) {
                    if (*p_oLink.m_pStop) return false;
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            }
        } else if (!WriteFull(p_oLink, aPacket.data(), aPacket.size())) {
            return false;
        }
        iPos += n;
    } while (iPos < p_aData.size());
    return true;
}

// TLS's transport during the handshake: its records wrapped in prelogin packets.
ssize_t TlsPull(gnutls_transport_ptr_t p_pLink, void* p_pBuffer, std::size_t p_iCount) {
    TLink& o = *static_cast<TLink*>(p_pLink);
    // After the handshake the TLS records come straight from the socket, without packets around
    // them.
    if (!o.m_bWrapped) {
        const ssize_t n = RawRecv(o, static_cast<std::uint8_t*>(p_pBuffer), p_iCount);
        if (n < 0) gnutls_transport_set_errno(o.m_pSession, ECONNRESET);
        return n < 0 ? -1 : n;
    }
    // GnuTLS wants to read, so it has finished writing for now: what TlsPush gathered goes out as
    // one message. This has to happen before reading, since the client waits for it before it
    // answers.
    if (!o.m_aOut.empty()) {
        const bool bSent = WriteMessage(o, 0x12, o.m_aOut);
        o.m_aOut.clear();
        if (!bSent) return gnutls_transport_set_errno(o.m_pSession, ECONNRESET), -1;
    }
    // GnuTLS may take one message in several calls. What is left stays in m_aIn, and the next
    // message is read only when it is used up.
    if (o.m_iInPos == o.m_aIn.size()) {
        std::uint8_t iType = 0;
        o.m_iInPos = 0;
        if (!ReadMessage(o, iType, o.m_aIn) || iType != 0x12) return gnutls_transport_set_errno(o.m_pSession, ECONNRESET), -1;
    }
    const std::size_t n = std::min(p_iCount, o.m_aIn.size() - o.m_iInPos);
    std::memcpy(p_pBuffer, o.m_aIn.data() + o.m_iInPos, n);
    o.m_iInPos += n;
    return static_cast<ssize_t>(n);
}

ssize_t TlsPush(gnutls_transport_ptr_t p_pLink, const void* p_pData, std::size_t p_iCount) {
    TLink& o = *static_cast<TLink*>(p_pLink);
    const auto* p = static_cast<const std::uint8_t*>(p_pData);
    // Only gathers the records during the handshake, so that several small writes share one
    // prelogin message. TlsPull sends them before its next read, and Serve sends the remainder
    // once the handshake is over.
    if (o.m_bWrapped) {
        o.m_aOut.insert(o.m_aOut.end(), p, p + p_iCount);
        return static_cast<ssize_t>(p_iCount);
    }
    // GnuTLS learns the reason for a failed transport call from the errno set here; ECONNRESET
    // makes it give up instead of trying again.
    if (!RawSend(o, p, p_iCount)) return gnutls_transport_set_errno(o.m_pSession, ECONNRESET), -1;
    return static_cast<ssize_t>(p_iCount);
}

Bytes PreloginAnswer(bool p_bTls, bool p_bLoginOnly, TTdsResponder::TPreloginForm p_kForm) {
    // Options VERSION, ENCRYPTION, INSTOPT, THREADID, MARS, then the data; the forms a forger
    // may write add an option (a second ENCRYPTION, an unknown type, one whose value lies past
    // the end) or leave out the terminator.
    std::vector<std::uint8_t> aOptions = {0, 1, 2, 3, 4};
    // Runs parallel to aOptions: entry i is the length announced for option i, which need not be
    // the number of bytes written for it.
    std::vector<std::uint16_t> aLengths = {6, 1, 1, 0, 1};
    if (p_kForm == TTdsResponder::pfEncryptionTwice) aOptions.push_back(1), aLengths.push_back(1);
    if (p_kForm == TTdsResponder::pfUnknownOption) aOptions.push_back(0x42), aLengths.push_back(1);
    if (p_kForm == TTdsResponder::pfValueOutside) aOptions.push_back(5), aLengths.push_back(200);
    const std::size_t n = aOptions.size();
    Bytes aHead, aData;
    // Each option takes five bytes in the table (type, offset, length), and the terminator one
    // more. With the five usual options the data starts at 5 * 5 + 1 = 26, without the terminator
    // at 25.
    const std::size_t iDataStart = 5 * n + (p_kForm == TTdsResponder::pfNoEnd ? 0 : 1);
    for (std::size_t i = 0; i < n; ++i) {
        Put8(aHead, aOptions[i]);
        // Offsets count from the start of the message body: VERSION lies at 26 with six bytes, so
        // ENCRYPTION lies at 32.
        const std::size_t iOffset = iDataStart + aData.size();
        Put8(aHead, (iOffset >> 8) & 0xFF);
        Put8(aHead, iOffset & 0xFF);
        Put8(aHead, aLengths[i] >> 8);
        Put8(aHead, aLengths[i] & 0xFF);
        // Chooses by position in the table, not by option type. Position 5 is the extra option of
        // a special form and gets one byte of data, even where a length of 200 is announced for
        // it.
        switch (i) {
            case 0: aData.insert(aData.end(), {15, 0, 0x07, 0xD0, 0, 0}); break;        // 15.0.2000
            // OFF still has the client encrypt its login; Serve ends the TLS session right after
            // that. REQ keeps the whole connection inside TLS.
            case 1: Put8(aData, !p_bTls ? 0x02 : (p_bLoginOnly ? 0x00 : 0x03)); break;  // NOT_SUP, OFF, REQ
            case 2: Put8(aData, 0x00); break;
            case 4: Put8(aData, 0x00); break;
            case 5: Put8(aData, 0x00); break;  // the second ENCRYPTION: OFF; the unknown option
            default: break;
        }
    }
    if (p_kForm == TTdsResponder::pfNoEnd) {
        aHead.insert(aHead.end(), aData.begin(), aData.end());
        return aHead;
    }
    Put8(aHead, 0xFF);
    aHead.insert(aHead.end(), aData.begin(), aData.end());
    return aHead;
}

// Undoes the scrambling TDS applies to a login password, where the client swaps the halves of each
// byte and then combines it with 0xA5. The steps run in reverse here: B3 becomes 16 and then 61,
// the letter "a".
std::u16string DecodePassword(const Bytes& p_a, std::size_t p_iOffset, std::size_t p_iChars) {
    Bytes aPlain;
    for (std::size_t i = 0; i < p_iChars * 2 && p_iOffset + i < p_a.size(); ++i) {
        std::uint8_t b = p_a[p_iOffset + i] ^ 0xA5;
        aPlain.push_back(static_cast<std::uint8_t>((b << 4) | (b >> 4)));
    }
    return Ucs2At(aPlain, 0, p_iChars);
}

// A position past the end reads as 0, so a login message that is too short gives empty names.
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
    // Runs one step past the end so that the last field is closed by the same code as the others.
    // There is thus at least one field, even for an empty text, and LoadFixtureText may take
    // front() unchecked.
    for (std::size_t i = 0; i <= p_s.size(); ++i) {
        if (i == p_s.size() || (p_bSplit && p_s[i] == '|')) {
            a.push_back(bOnlyNull ? std::nullopt : std::optional<std::string>(sField));
            sField.clear();
            bOnlyNull = false;
            continue;
        }
        // A backslash at the very end has nothing to escape and is kept as a character.
        if (p_s[i] != '\\' || i + 1 == p_s.size()) {
            sField += p_s[i];
            bOnlyNull = false;
            continue;
        }
        const char c = p_s[++i];
        // The mark counts only when it fills the whole field: "a|\N||b" gives "a", NULL, an empty
        // string and "b", while "\Nx" is plain text. Any character added later clears the flag
        // again.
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

// The threads use this object's members, and destroying a std::thread that is still joinable ends
// the program, so they are joined first.
TTdsResponder::~TTdsResponder() { Stop(); }

// Makes the key under which answers are stored and looked up: " select  a\n from t " becomes
// "SELECT A FROM T". String literals are treated like the rest, so queries that differ only in the
// letter case or blanks of a literal share one answer.
std::string TTdsResponder::NormaliseQuery(const std::string& p_sText) {
    std::string s;
    bool bBlank = false;
    for (char c : p_sText) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            bBlank = true;
            continue;
        }
        // A blank is written only in front of a later character, which drops blanks at both ends
        // and shortens runs to one.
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

// The counterpart of SplitFields for one value. A value consisting of a backslash and "N" gets its
// backslash doubled and so comes back as text; a caller that means NULL has to write the mark
// itself.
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

// Reads the fixture line by line. The parts that follow a "@query" line are gathered in oAnswer in
// their written order, which is also the order in which Serve sends them.
void TTdsResponder::LoadFixtureText(const std::string& p_sText) {
    std::istringstream in(p_sText);
    std::string sLine, sQuery;
    TTdsAnswer oAnswer;
    bool bHave = false;
    // Stores the answer gathered so far; called when the next "@query" begins and once more at the
    // end for the last one. Parts written before the first "@query" are dropped, since bHave is
    // still false.
    auto Flush = [&] {
        if (bHave) SetAnswer(sQuery, oAnswer);
        oAnswer = TTdsAnswer();
        bHave = false;
    };
    while (std::getline(in, sLine)) {
        // Files with CRLF line ends would otherwise carry the carriage return into the last field.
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
            for (const auto& s : SplitFields(sRest)) {
                // "name:type"; a name holding ":" is written with the type after its last ":".
                const std::string sField = s.value_or("");
                // "x:y:int" gives the name "x:y" and the type "int". A blank after the last colon,
                // as in "total: count", means that the whole field is the name and the column has
                // no type.
                const std::size_t iColon = sField.rfind(':');
                const bool bTyped = iColon != std::string::npos && iColon + 1 < sField.size() &&
                                    sField.find_first_of(" ", iColon) == std::string::npos;
                oPart.m_aColumns.push_back(FromUtf8(bTyped ? sField.substr(0, iColon) : sField));
                oPart.m_aTypes.push_back(bTyped ? sField.substr(iColon + 1) : std::string());
            }
            oAnswer.m_aParts.push_back(oPart);
        } else if (sKey == "@row") {
            // The row belongs to the latest part, so it is refused after a message as well: rows
            // cannot continue a result set once an "@info" or "@error" line has come between.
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
            // "@error 208 16 Some text" gives the number 208 and the class 16, while "@info" has
            // no class field. Serve tells errors by a class above 10, not by the keyword used
            // here.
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
    // Each value is checked against its column here, so that a fixture the stand-in cannot
    // send fails where it is loaded, not on the thread that answers.
    for (const TTdsPart& oPart : p_oAnswer.m_aParts) {
        if (oPart.m_kKind != TTdsPart::tpResultSet) continue;
        for (std::size_t i = 0; i < oPart.m_aColumns.size(); ++i) {
            const TColumnType t = ColumnTypeOf(oPart, i);
            for (const auto& aRow : oPart.m_aRows) {
                // NULLs and values missing from a short row fit any type.
                if (i >= aRow.size() || !aRow[i]) continue;
                const std::u16string& ws = *aRow[i];
                const std::string sColumn = ToAscii(oPart.m_aColumns[i]);
                const std::string sValue = ToAscii(ws);
                std::size_t iUsed = 0;
                bool bFits = true;
                try {
                    if (t.m_kKind == TColumnType::ctInt || t.m_kKind == TColumnType::ctBit) {
                        if (sValue != "true" && sValue != "false") {
                            const long long iValue = std::stoll(sValue, &iUsed);
                            // Accepts the signed and the unsigned way of writing the same bytes: a
                            // smallint may run from -32768 to 65535. Eight-byte values get the
                            // limit 0, meaning no further check, as stoll itself refuses what does
                            // not fit and the shift would overflow.
                            const long long iLimit = t.m_iLength >= 8 ? 0 : 1LL << (8 * t.m_iLength - 1);
                            bFits = iUsed == sValue.size() && (iLimit == 0 || (iValue >= -iLimit && iValue < 2 * iLimit));
                        }
                    } else if (t.m_kKind == TColumnType::ctFloat) {
                        std::stod(sValue, &iUsed);
                        // The number must use up the whole text; of "1.5x" only three characters
                        // are read, so the value is refused.
                        bFits = iUsed == sValue.size();
                    } else if (t.m_kKind != TColumnType::ctNVarcharMax) {
                        bFits = ws.size() <= t.m_iLength;
                    }
                } catch (const std::logic_error&) {
                    // stoll and stod throw invalid_argument or out_of_range, both logic errors,
                    // for text that is no number or too large a one.
                    bFits = false;
                }
                if (!bFits)
                    throw std::runtime_error("value \"" + sValue + "\" does not fit column " + sColumn + " of " + p_sQuery);
            }
        }
    }
    // The lock is taken only after the checks, so a refused answer leaves the table as it was. An
    // answer given again for the same normalised query replaces the earlier one.
    std::lock_guard<std::mutex> oLock(m_oMutex);
    m_oAnswers[NormaliseQuery(p_sQuery)] = std::move(p_oAnswer);
}

// The returned pointer leads into m_oAnswers and is used after the lock is released, so the answer
// to a query must not be replaced while a connection may be sending it.
const TTdsAnswer* TTdsResponder::FindAnswer(const std::string& p_sQuery) const {
    std::lock_guard<std::mutex> oLock(m_oMutex);
    auto it = m_oAnswers.find(NormaliseQuery(p_sQuery));
    return it == m_oAnswers.end() ? nullptr : &it->second;
}

// Only keeps the file names; Start loads them. Without a certificate the prelogin answer says that
// encryption is not supported, and the connection stays in the clear.
void TTdsResponder::SetCertificate(const std::string& p_sCertificateFile, const std::string& p_sKeyFile) {
    m_sCertificateFile = p_sCertificateFile;
    m_sKeyFile = p_sKeyFile;
}

int TTdsResponder::Start() {
    if (!m_sCertificateFile.empty()) {
        gnutls_certificate_credentials_t pCredentials = nullptr;
        gnutls_certificate_allocate_credentials(&pCredentials);
        if (gnutls_certificate_set_x509_key_file(pCredentials, m_sCertificateFile.c_str(), m_sKeyFile.c_str(),
                                                 GNUTLS_X509_FMT_PEM) < 0) {
            gnutls_certificate_free_credentials(pCredentials);
            throw std::runtime_error("unusable certificate " + m_sCertificateFile);
        }
        m_pCredentials = pCredentials;
    }
    m_iListenSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_iListenSocket < 0) throw std::runtime_error("socket");
    sockaddr_in oAddr{};
    oAddr.sin_family = AF_INET;
    oAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below; test programs
    // running side by side do not collide.
    oAddr.sin_port = 0;
    if (::bind(m_iListenSocket, reinterpret_cast<sockaddr*>(&oAddr), sizeof oAddr) != 0 ||
        ::listen(m_iListenSocket, 16) != 0)
        throw std::runtime_error("bind/listen");
    socklen_t iLen = sizeof oAddr;
    ::getsockname(m_iListenSocket, reinterpret_cast<sockaddr*>(&oAddr), &iLen);
    m_iPort = ntohs(oAddr.sin_port);
    // Started last: the port is known and the socket already listens, so a client may connect as
    // soon as Start returns.
    m_oListener = std::thread([this] { Listen(); });
    return m_iPort;
}

// Ends the threads and then frees what they used. A second call, such as the destructor's after an
// explicit Stop, finds nothing left to do.
void TTdsResponder::Stop() {
    m_bStop = true;
    // The listener goes first because it adds to m_aConnections; once it has ended, the list can
    // no longer grow.
    if (m_oListener.joinable()) m_oListener.join();
    std::vector<std::thread> aThreads;
    {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        // The threads are moved out and joined without the lock: Serve takes the same mutex to
        // record logins and batches, so joining while holding it could wait for ever.
        aThreads.swap(m_aConnections);
    }
    for (std::thread& t : aThreads)
        if (t.joinable()) t.join();
    if (m_iListenSocket >= 0) ::close(m_iListenSocket);
    m_iListenSocket = -1;
    // The TLS sessions refer to these credentials, so they are freed only after the connection
    // threads have ended.
    if (m_pCredentials) gnutls_certificate_free_credentials(static_cast<gnutls_certificate_credentials_t>(m_pCredentials));
    m_pCredentials = nullptr;
}

void TTdsResponder::Listen() {
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(m_iLifetimeSeconds);
    int iServed = 0;
    while (!m_bStop && iServed < m_iMaxConnections && std::chrono::steady_clock::now() < tEnd) {
        pollfd oPoll{m_iListenSocket, POLLIN, 0};
        // The short wait lets the loop look again at m_bStop, the connection limit and the
        // lifetime about ten times a second.
        if (::poll(&oPoll, 1, 100) <= 0) continue;
        const int iSocket = ::accept4(m_iListenSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (iSocket < 0) continue;
        ++iServed;
        std::lock_guard<std::mutex> oLock(m_oMutex);
        m_aConnections.emplace_back([this, iSocket] {
            // An exception leaving a thread's function would end the whole program, so it is held
            // here and costs only this connection.
            try {
                Serve(iSocket);
            } catch (const std::exception&) {
                // A fixture value its column cannot hold: the connection ends, the test fails.
            }
            ::close(iSocket);
        });
    }
    // The lifetime is over: the connections still open end as well.
    if (!m_bStop) {
        // The loop above may also end because the connection limit was reached. The connections
        // being served keep the rest of the lifetime before m_bStop ends them.
        while (!m_bStop && std::chrono::steady_clock::now() < tEnd)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        m_bStop = true;
    }
}

void TTdsResponder::Serve(int p_iSocket) {
    TLink oLink;
    oLink.m_iSocket = p_iSocket;
    oLink.m_pStop = &m_bStop;
    // Frees the TLS session on each way out of Serve. It is declared after oLink and so is
    // destroyed before it.
    struct TEnd {
        TLink& m_o;
        ~TEnd() {
            if (m_o.m_pSession) gnutls_deinit(m_o.m_pSession);
        }
    } oEnd{oLink};
    std::uint8_t iType = 0;
    Bytes aData;
    bool bLoggedIn = false;
    bool bStalled = false;
    while (ReadMessage(oLink, iType, aData)) {
        Bytes aOut;
        // Reading goes on so that the link stays open and the client really waits. Even an
        // attention request stays unanswered, since this test comes before the one for it.
        if (bStalled) continue;                    // a server that stopped answering reads and says nothing
        if (iType == 0x12 && !oLink.m_pSession) {  // PRELOGIN
            const Bytes aAnswer = PreloginAnswer(m_pCredentials != nullptr, m_bEncryptLoginOnly, m_kPreloginForm);
            if (m_kPreloginForm == pfTwoPackets) {
                // The same answer, its last byte in a second packet.
                Bytes aFirst{0x04, 0x00, 0, 0, 0, 51, 1, 0}, aSecond{0x04, 0x01, 0, 9, 0, 51, 2, 0, aAnswer.back()};
                aFirst.insert(aFirst.end(), aAnswer.begin(), aAnswer.end() - 1);
                // One length byte is enough here: the answer has 35 bytes, so the first packet is
                // 8 + 34 = 42 long and the second 9.
                aFirst[3] = static_cast<std::uint8_t>(aFirst.size());
                if (!WriteFull(oLink, aFirst.data(), aFirst.size()) || !WriteFull(oLink, aSecond.data(), aSecond.size())) return;
            } else if (!WriteMessage(oLink, 0x04, aAnswer)) {
                return;
            }
            if (!m_pCredentials) continue;
            // The client's handshake follows in prelogin packets.
            gnutls_init(&oLink.m_pSession, GNUTLS_SERVER);
            gnutls_priority_set_direct(oLink.m_pSession, "NORMAL:-VERS-ALL:+VERS-TLS1.2", nullptr);
            gnutls_credentials_set(oLink.m_pSession, GNUTLS_CRD_CERTIFICATE,
                                   static_cast<gnutls_certificate_credentials_t>(m_pCredentials));
            gnutls_transport_set_ptr(oLink.m_pSession, &oLink);
            gnutls_transport_set_push_function(oLink.m_pSession, TlsPush);
            gnutls_transport_set_pull_function(oLink.m_pSession, TlsPull);
            // The pull function itself waits in steps and sees Stop; GnuTLS's own wait would
            // take the link for a descriptor.
            gnutls_transport_set_pull_timeout_function(oLink.m_pSession, [](gnutls_transport_ptr_t, unsigned) { return 1; });
            // Must be set before the handshake starts, as it makes TlsPush and TlsPull use
            // prelogin packets.
            oLink.m_bWrapped = true;
            int iRc;
            do {
                // Codes that are not fatal, such as a warning from the client, only mean that the
                // call has to be made again.
                iRc = gnutls_handshake(oLink.m_pSession);
            } while (iRc < 0 && !gnutls_error_is_fatal(iRc));
            if (iRc < 0) {
                ++m_iFailedHandshakes;
                return;
            }
            // Records written after the last read have not been sent by TlsPull. They still belong
            // inside a prelogin packet, so they go out before m_bWrapped is cleared.
            if (!oLink.m_aOut.empty() && !WriteMessage(oLink, 0x12, oLink.m_aOut)) return;
            oLink.m_aOut.clear();
            oLink.m_bWrapped = false;
            ++m_iHandshakes;
            continue;
        }
        if (iType == 0x10) {  // LOGIN7
            if (m_bDropAtLogin) return;
            // Encryption off: the login came encrypted, the rest travels in the clear.
            if ((m_bEncryptLoginOnly || m_kPreloginForm == pfEncryptionTwice) && oLink.m_pSession) {
                // Frees the session without a closing alert, whose bytes the client would find
                // where it expects an unencrypted packet.
                gnutls_deinit(oLink.m_pSession);
                // Null sends ReadFull and WriteFull back to the bare socket and keeps TEnd from
                // freeing the session twice.
                oLink.m_pSession = nullptr;
            }
            if (m_fOnLogin) m_fOnLogin();
            if (m_iLoginDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_iLoginDelayMs));
            // The fixed part of a LOGIN7 message holds pairs of offset and length: the user at 40,
            // the password at 44, the database at 68. Offsets count from the start of the message,
            // lengths are in characters.
            const std::u16string wsUser = Ucs2At(aData, Get16(aData, 40), Get16(aData, 42));
            const std::u16string wsPassword = DecodePassword(aData, Get16(aData, 44), Get16(aData, 46));
            const std::u16string wsDatabase = Ucs2At(aData, Get16(aData, 68), Get16(aData, 70));
            {
                std::lock_guard<std::mutex> oLock(m_oMutex);
                // Recorded before the password is compared, so refused logins appear in Logins and
                // Databases as well.
                m_aLogins.emplace_back(ToUtf8(wsUser), ToUtf8(wsPassword));
                m_aDatabases.push_back(ToUtf8(wsDatabase));
            }
            if (ToUtf8(wsUser) != m_sLogin || ToUtf8(wsPassword) != m_sPassword) {
                // SQL Server's own number and class for a failed login, so the client takes its
                // usual path for it. Returning afterwards closes the connection.
                PutMessage(aOut, true, 18456, 1, 14, u"Login failed for user '" + wsUser + u"'.");
                PutDone(aOut, c_iDoneError, 0);
                WriteMessage(oLink, 0x04, aOut);
                return;
            }
            const std::u16string wsDB = wsDatabase.empty() ? u"master" : wsDatabase;
            PutEnvChange(aOut, 1, wsDB, u"master");
            PutMessage(aOut, false, 5701, 2, 0, u"Changed database context to '" + wsDB + u"'.");
            {
                // The collation change is written by hand: its new value is five raw bytes with
                // their length in front, and its old value is empty.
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
                // The login acknowledgement reports TDS 7.4. The client reads the later tokens by
                // that version, so the field widths in PutDone, PutMessage and PutResultSet have
                // to match it.
                Bytes aBody;
                Put8(aBody, 1);
                aBody.insert(aBody.end(), {0x74, 0x00, 0x00, 0x04});
                PutBVarchar(aBody, u"Microsoft SQL Server");
                aBody.insert(aBody.end(), {15, 0, 0x07, 0xD0});
                PutLengthToken(aOut, 0xAD, aBody);
            }
            PutDone(aOut, 0, 0);
            if (!WriteMessage(oLink, 0x04, aOut)) return;
            bLoggedIn = true;
            continue;
        }
        if (iType == 0x06) {  // ATTENTION
            // The client waits for a done with this bit after a cancel and discards results until
            // it comes.
            PutDone(aOut, c_iDoneAttn, 0);
            if (!WriteMessage(oLink, 0x04, aOut)) return;
            continue;
        }
        // Batches and other requests before a successful login end the connection without an
        // answer.
        if (!bLoggedIn) return;
        if (iType == 0x01) {  // SQL batch: ALL_HEADERS, then the text
            // The first four bytes give the length of all headers, themselves included: with 22
            // the text starts at byte 22. A length beyond the message is ignored and the text is
            // taken from the start.
            const std::size_t iHeaders = aData.size() >= 4 ? Get32(aData, 0) : 0;
            const std::size_t iStart = iHeaders <= aData.size() ? iHeaders : 0;
            const std::string sQuery = ToUtf8(Ucs2At(aData, iStart, (aData.size() - iStart) / 2));
            {
                std::lock_guard<std::mutex> oLock(m_oMutex);
                // Recorded before the batch is looked up or stalled, so Batches also shows those
                // that got no answer.
                m_aBatches.push_back(sQuery);
            }
            if (!m_sStallOnQueryPrefix.empty() &&
                NormaliseQuery(sQuery).rfind(NormaliseQuery(m_sStallOnQueryPrefix), 0) == 0) {
                // From here on the connection stays silent for good; only the client's leaving or
                // Stop ends it.
                bStalled = true;
                NoteStall();
                continue;
            }
            const bool bTrickle = !m_sTrickleOnQueryPrefix.empty() &&
                                  NormaliseQuery(sQuery).rfind(NormaliseQuery(m_sTrickleOnQueryPrefix), 0) == 0;
            if (bTrickle) NoteStall();
            const TTdsAnswer* pAnswer = FindAnswer(sQuery);
            // With the setting off, an unknown batch falls through to the final done and looks
            // like a statement that succeeded without a result.
            if (!pAnswer && m_bUnknownQueryIsError) {
                PutMessage(aOut, true, 50000, 1, 16,
                           u"The stand-in server has no answer for this batch: " + FromUtf8(NormaliseQuery(sQuery)).substr(0, 2000));
                PutDone(aOut, c_iDoneError, 0);
                if (!WriteMessage(oLink, 0x04, aOut)) return;
                continue;
            }
            if (pAnswer) {
                for (const TTdsPart& oPart : pAnswer->m_aParts) {
                    if (oPart.m_kKind == TTdsPart::tpMessage) {
                        const bool bError = oPart.m_iClass > 10;
                        PutMessage(aOut, bError, oPart.m_iNumber, 1, oPart.m_iClass, oPart.m_wsText);
                        // An error closes its statement with a done of its own; the More bit keeps
                        // the client reading the parts that follow.
                        if (bError) PutDone(aOut, c_iDoneMore | c_iDoneError, 0);
                    } else {
                        PutResultSet(aOut, oPart);
                        // Each result set has its own done with the row count. It announces more
                        // even after the last part, because the final done still comes.
                        PutDone(aOut, c_iDoneMore | c_iDoneCount, oPart.m_aRows.size());
                    }
                }
            }
            PutDone(aOut, 0, 0);
            if (!m_sDropOnQueryPrefix.empty() &&
                NormaliseQuery(sQuery).rfind(NormaliseQuery(m_sDropOnQueryPrefix), 0) == 0) {
                // Counts the event without going through NoteStall, so LastStallStart keeps its
                // earlier value.
                ++m_iStalled;
                Bytes aHeader{0x04, 0x01, 0, 0, 0, 51, 1, 0};
                // The header promises the whole answer, but only half of it follows before the
                // connection closes: for 100 bytes of tokens it says 108 and 58 are sent. The
                // client is left in the middle of a packet.
                const std::size_t iLength = aOut.size() + 8;
                aHeader[2] = static_cast<std::uint8_t>((iLength >> 8) & 0xFF);
                aHeader[3] = static_cast<std::uint8_t>(iLength & 0xFF);
                aHeader.insert(aHeader.end(), aOut.begin(), aOut.begin() + static_cast<std::ptrdiff_t>(aOut.size() / 2));
                WriteFull(oLink, aHeader.data(), aHeader.size());
                return;
            }
            // A trickled answer sends one byte a second, packet headers included.
            if (!WriteMessage(oLink, 0x04, aOut, bTrickle ? 1000 : 0)) return;
            continue;
        }
        // Anything else (RPC, transaction requests): a plain done.
        PutDone(aOut, 0, 0);
        if (!WriteMessage(oLink, 0x04, aOut)) return;
    }
}

// The time and the count change under one lock, so a caller that sees the count rise and then asks
// LastStallStart gets the time of that stall or a later one.
void TTdsResponder::NoteStall() {
    std::lock_guard<std::mutex> oLock(m_oMutex);
    m_tLastStall = std::chrono::steady_clock::now();
    ++m_iStalled;
}

std::chrono::steady_clock::time_point TTdsResponder::LastStallStart() const {
    std::lock_guard<std::mutex> oLock(m_oMutex);
    return m_tLastStall;
}

std::vector<std::string> TTdsResponder::Batches() const {
    // Returns a copy made under the lock, as connection threads may be adding batches meanwhile.
    std::lock_guard<std::mutex> oLock(m_oMutex);
    return m_aBatches;
}

std::vector<std::pair<std::string, std::string>> TTdsResponder::Logins() const {
    std::lock_guard<std::mutex> oLock(m_oMutex);
    return m_aLogins;
}

std::vector<std::string> TTdsResponder::Databases() const {
    // Filled together with m_aLogins under one lock, so entry i belongs to login i. It is empty
    // where the client named no database, although the login answer then says master.
    std::lock_guard<std::mutex> oLock(m_oMutex);
    return m_aDatabases;
}

}  // namespace qv::test
