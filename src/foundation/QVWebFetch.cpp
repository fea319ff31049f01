// URL download on libcurl, block by block into a temporary file that becomes the target.
#include "QVWebFetch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <curl/curl.h>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

constexpr const char* kAgentName = "ROVerIredev";

[[noreturn]] void FailIO(const std::string& p_sWhat, const std::string& p_sFile, int p_iErr) {
    throw EInOutError(Utf8ToWide(p_sWhat + " \"" + p_sFile + "\": " + std::strerror(p_iErr)));
}

// The temporary file of one download; removed unless it was renamed over the target.
class TPartFile {
public:
    explicit TPartFile(const std::string& p_sTarget) : m_sTarget(p_sTarget) {
        std::string sTemplate = p_sTarget + ".part-XXXXXX";
        m_iFd = ::mkostemp(sTemplate.data(), O_CLOEXEC);
        if (m_iFd < 0) FailIO("Cannot create file", p_sTarget, errno);
        m_sPath = sTemplate;
        // mkostemp makes the file private; a download gets the usual permissions.
        const mode_t iMask = ::umask(0);
        ::umask(iMask);
        ::fchmod(m_iFd, 0666 & ~iMask);
    }
    ~TPartFile() {
        if (m_iFd >= 0) ::close(m_iFd);
        if (!m_bCommitted) ::unlink(m_sPath.c_str());
    }
    TPartFile(const TPartFile&) = delete;
    TPartFile& operator=(const TPartFile&) = delete;

    void Write(const char* p_pData, std::size_t p_iSize) {
        while (p_iSize > 0) {
            ssize_t n = ::write(m_iFd, p_pData, p_iSize);
            if (n < 0) {
                if (errno == EINTR) continue;
                FailIO("Cannot write file", m_sTarget, errno);
            }
            p_pData += n;
            p_iSize -= static_cast<std::size_t>(n);
        }
    }

    void Commit() {
        if (::fsync(m_iFd) != 0) FailIO("Cannot write file", m_sTarget, errno);
        const int iFd = m_iFd;
        m_iFd = -1;
        if (::close(iFd) != 0) FailIO("Cannot write file", m_sTarget, errno);
        if (::rename(m_sPath.c_str(), m_sTarget.c_str()) != 0)
            FailIO("Cannot create file", m_sTarget, errno);
        m_bCommitted = true;
    }

private:
    std::string m_sTarget;
    std::string m_sPath;
    int m_iFd = -1;
    bool m_bCommitted = false;
};

// Gathers what the network delivers into blocks of 64 KB; each full block is written and
// reported, as a blocking read of 64 KB would return it.
class TBlockWriter {
public:
    TBlockWriter(TPartFile& p_oFile, const TQVProcessMessagesProc& p_fProcessMessages,
                 const TQVFetchProgressProc& p_fProgress, std::int64_t p_iMaxBytes)
        : m_oFile(p_oFile), m_fProcessMessages(p_fProcessMessages), m_fProgress(p_fProgress), m_iMaxBytes(p_iMaxBytes) {
        m_sBlock.reserve(kFetchBlockSize);
    }

    // False, keeping nothing of the data, when it would go beyond the byte limit.
    bool Append(const char* p_pData, std::size_t p_iSize) {
        const std::int64_t iAfter = m_iTotal + static_cast<std::int64_t>(m_sBlock.size() + p_iSize);
        if (m_iMaxBytes > 0 && iAfter > m_iMaxBytes) return false;
        while (p_iSize > 0) {
            const std::size_t iTake = std::min(p_iSize, kFetchBlockSize - m_sBlock.size());
            m_sBlock.append(p_pData, iTake);
            p_pData += iTake;
            p_iSize -= iTake;
            if (m_sBlock.size() == kFetchBlockSize) Flush();
        }
        return true;
    }

    // The last, shorter block, then the empty read that ends the data.
    void Finish() {
        if (!m_sBlock.empty()) Flush();
        Report();
    }

    // An error raised inside a callback waits here until curl has returned.
    std::exception_ptr m_pError;

private:
    void Flush() {
        m_oFile.Write(m_sBlock.data(), m_sBlock.size());
        m_iTotal += static_cast<std::int64_t>(m_sBlock.size());
        m_sBlock.clear();
        Report();
    }
    void Report() {
        if (m_fProcessMessages) m_fProcessMessages();
        if (m_fProgress) m_fProgress(static_cast<std::int32_t>(m_iTotal));
    }

    TPartFile& m_oFile;
    const TQVProcessMessagesProc& m_fProcessMessages;
    const TQVFetchProgressProc& m_fProgress;
    const std::int64_t m_iMaxBytes;
    std::string m_sBlock;
    std::int64_t m_iTotal = 0;
};

// What one request of a download found out, besides the data.
struct TFetchContext {
    CURL* m_pCurl;
    TBlockWriter* m_pWriter;
    bool m_bRefused = false;   // the server answered with a status other than success
    bool m_bTooLarge = false;  // the data went beyond the byte limit
    std::size_t m_iRedirectBody = 0;
};

bool IsSuccessStatus(long p_iStatus) { return p_iStatus >= 200 && p_iStatus < 300; }
bool IsRedirectStatus(long p_iStatus) {
    return p_iStatus == 301 || p_iStatus == 302 || p_iStatus == 303 || p_iStatus == 307 || p_iStatus == 308;
}

size_t OnData(char* p_pData, size_t p_iSize, size_t p_iCount, void* p_pContext) {
    auto* pContext = static_cast<TFetchContext*>(p_pContext);
    const std::size_t iBytes = p_iSize * p_iCount;
    long iStatus = 0;
    curl_easy_getinfo(pContext->m_pCurl, CURLINFO_RESPONSE_CODE, &iStatus);
    if (IsRedirectStatus(iStatus)) {
        // The page of a redirect is no download; a short one is read past, a long one cut.
        pContext->m_iRedirectBody += iBytes;
        return pContext->m_iRedirectBody > kFetchBlockSize ? 0 : iBytes;
    }
    if (!IsSuccessStatus(iStatus)) {
        pContext->m_bRefused = true;
        return 0;  // stops the transfer; an error page is no download
    }
    try {
        if (!pContext->m_pWriter->Append(p_pData, iBytes)) {
            pContext->m_bTooLarge = true;
            return 0;
        }
    } catch (...) {
        pContext->m_pWriter->m_pError = std::current_exception();
        return 0;
    }
    return iBytes;
}

struct TCurlDeleter {
    void operator()(CURL* p) const { curl_easy_cleanup(p); }
};
struct TSListDeleter {
    void operator()(curl_slist* p) const { curl_slist_free_all(p); }
};

bool InitCurl() {
    static std::once_flag s_oOnce;
    static bool s_bOk = false;
    std::call_once(s_oOnce, [] { s_bOk = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return s_bOk;
}

struct TCurlUrlDeleter {
    void operator()(CURLU* p) const { curl_url_cleanup(p); }
};

std::string LowerAscii(std::string p_s) {
    for (char& c : p_s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return p_s;
}

// Where a URL leads: its scheme and host in lower case and its port (the scheme's own when
// none is written), as libcurl itself reads them, so the check and the download can never
// disagree about the place. Another port of a host is another server.
struct TOrigin {
    std::string m_sScheme;
    std::string m_sHost;
    std::string m_sPort;
    bool operator==(const TOrigin&) const = default;
};

bool ParseOrigin(const std::string& p_sURL, TOrigin& p_kOrigin) {
    std::unique_ptr<CURLU, TCurlUrlDeleter> pUrl(curl_url());
    if (!pUrl || curl_url_set(pUrl.get(), CURLUPART_URL, p_sURL.c_str(), 0) != CURLUE_OK) return false;
    auto part = [&](CURLUPart p_kPart, std::string& p_sValue, unsigned int p_iFlags = 0) {
        char* pValue = nullptr;
        if (curl_url_get(pUrl.get(), p_kPart, &pValue, p_iFlags) != CURLUE_OK || pValue == nullptr) return false;
        p_sValue = LowerAscii(pValue);
        curl_free(pValue);
        return !p_sValue.empty();
    };
    return part(CURLUPART_SCHEME, p_kOrigin.m_sScheme) && part(CURLUPART_HOST, p_kOrigin.m_sHost) &&
           part(CURLUPART_PORT, p_kOrigin.m_sPort, CURLU_DEFAULT_PORT);
}

bool IsLoopbackHost(const std::string& p_sHost) {
    return p_sHost == "127.0.0.1" || p_sHost == "[::1]" || p_sHost == "localhost";
}

// https anywhere, plain http to this computer only.
bool IsAllowedOrigin(const TOrigin& p_kOrigin) {
    return p_kOrigin.m_sScheme == "https" || (p_kOrigin.m_sScheme == "http" && IsLoopbackHost(p_kOrigin.m_sHost));
}

WideString BaseName(const WideString& p_wsPath) {
    const std::size_t iSlash = p_wsPath.rfind(u'/');
    return iSlash == WideString::npos ? p_wsPath : p_wsPath.substr(iSlash + 1);
}

// Why a redirect from p_kFrom (the address asked for) to p_sTo is not followed; empty when
// it may be.
WideString RedirectRefusal(const TOrigin& p_kFrom, const std::string& p_sTo, const TQVFetchLimits& p_kLimits) {
    TOrigin kTo;
    const WideString wsTo = Utf8ToWide(p_sTo);
    if (!ParseOrigin(p_sTo, kTo) || !IsAllowedOrigin(kTo))
        return u"the server redirects to " + wsTo + u", which is neither https nor http on this computer";
    if (p_kFrom.m_sScheme == "https" && kTo.m_sScheme != "https")
        return u"the server redirects from https to " + wsTo;
    if (p_kLimits.m_bSameHostRedirects && !(kTo == p_kFrom))
        return u"the server redirects to " + wsTo + u", away from " + Utf8ToWide(p_kFrom.m_sScheme) + u"://" +
               Utf8ToWide(p_kFrom.m_sHost) + u":" + Utf8ToWide(p_kFrom.m_sPort);
    return {};
}

}  // namespace

bool IsLoopbackHttpURL(const std::string& p_sURL) {
    TOrigin kOrigin;
    return ParseOrigin(p_sURL, kOrigin) && kOrigin.m_sScheme == "http" && IsLoopbackHost(kOrigin.m_sHost);
}

bool IsAllowedDownloadURL(const WideString& p_wsURL) {
    TOrigin kOrigin;
    return ParseOrigin(WideToUtf8(p_wsURL), kOrigin) && IsAllowedOrigin(kOrigin);
}

void FetchURLToFile(const WideString& p_wsURL, const WideString& p_wsFileName,
                    const TQVProcessMessagesProc& p_fProcessMessages, const TQVFetchProgressProc& p_fProgress,
                    const TQVFetchLimits& p_kLimits) {
    const std::string sURL = WideToUtf8(p_wsURL);
    const WideString wsCannotOpen = u"Cannot open URL " + p_wsURL;
    TOrigin kAsked;
    if (!ParseOrigin(sURL, kAsked) || !IsAllowedOrigin(kAsked)) throw Exception(wsCannotOpen);
    const WideString wsStopped = u"Download of \"" + BaseName(p_wsFileName) + u"\" from URL " + p_wsURL + u" stopped: ";
    TPartFile oFile(WideToUtf8(p_wsFileName));

    std::unique_ptr<CURL, TCurlDeleter> pCurl(InitCurl() ? curl_easy_init() : nullptr);
    if (!pCurl) throw Exception(u"Unable to initialize Wininet");

    TBlockWriter oWriter(oFile, p_fProcessMessages, p_fProgress, p_kLimits.m_iMaxBytes);
    // Always from the server, never from a cache on the way.
    std::unique_ptr<curl_slist, TSListDeleter> pHeaders(
        curl_slist_append(curl_slist_append(nullptr, "Cache-Control: no-cache"), "Pragma: no-cache"));
    char sError[CURL_ERROR_SIZE] = "";
    CURL* c = pCurl.get();
    curl_easy_setopt(c, CURLOPT_USERAGENT, kAgentName);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, one at a time, each checked before it is asked for.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, pHeaders.get());
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, static_cast<long>(kFetchBlockSize));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnData);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, sError);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, p_kLimits.m_iLowSpeedBytes);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, p_kLimits.m_iLowSpeedSeconds);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, p_kLimits.m_iConnectTimeoutSeconds);
    if (p_kLimits.m_iMaxBytes > 0)
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(p_kLimits.m_iMaxBytes));
    if (!p_kLimits.m_sCAFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, p_kLimits.m_sCAFile.c_str());
    // The time-out covers the whole download, redirects included.
    const auto kDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(p_kLimits.m_iTimeoutSeconds);

    std::string sCurrent = sURL;
    for (int iRedirects = 0;; ++iRedirects) {
        TFetchContext oContext{c, &oWriter};
        curl_easy_setopt(c, CURLOPT_URL, sCurrent.c_str());
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &oContext);
        const auto kLeft = std::chrono::duration_cast<std::chrono::milliseconds>(kDeadline - std::chrono::steady_clock::now());
        if (p_kLimits.m_iTimeoutSeconds > 0)
            curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(kLeft.count(), 1)));
        sError[0] = '\0';
        const CURLcode iResult = curl_easy_perform(c);
        if (oWriter.m_pError) std::rethrow_exception(oWriter.m_pError);
        const WideString wsReason = Utf8ToWide(sError[0] != '\0' ? sError : curl_easy_strerror(iResult));
        long iStatus = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &iStatus);
        char* pNext = nullptr;
        if (IsRedirectStatus(iStatus) && curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &pNext) == CURLE_OK &&
            pNext != nullptr) {
            if (iRedirects >= p_kLimits.m_iMaxRedirects)
                throw Exception(wsStopped + u"more than " + IntToWide(p_kLimits.m_iMaxRedirects) + u" redirects");
            const std::string sNext = pNext;
            if (const WideString wsWhy = RedirectRefusal(kAsked, sNext, p_kLimits); !wsWhy.empty())
                throw Exception(wsStopped + wsWhy);
            sCurrent = sNext;
            continue;
        }
        // An error page is that, however long: its status comes before its size.
        if (iStatus != 0 && !IsSuccessStatus(iStatus))
            throw Exception(wsCannotOpen + u" (HTTP status " + IntToWide(iStatus) + u")");
        if (oContext.m_bTooLarge || iResult == CURLE_FILESIZE_EXCEEDED)
            throw Exception(wsStopped + u"it is larger than " + IntToWide(p_kLimits.m_iMaxBytes) + u" bytes");
        if (iResult == CURLE_OPERATION_TIMEDOUT) throw Exception(wsStopped + wsReason);
        if (iStatus == 0 && iResult != CURLE_OK) throw Exception(wsCannotOpen + u": " + wsReason);
        if (oContext.m_bRefused || !IsSuccessStatus(iStatus))
            throw Exception(wsCannotOpen + u" (HTTP status " + IntToWide(iStatus) + u")");
        if (iResult != CURLE_OK) throw Exception(u"Download of URL " + p_wsURL + u" broke off: " + wsReason);
        break;
    }
    oWriter.Finish();
    oFile.Commit();
}

namespace {

size_t OnReplyData(char* p_pData, size_t p_iSize, size_t p_iCount, void* p_pBody) {
    auto* pBody = static_cast<std::string*>(p_pBody);
    // An answer is a few kilobytes; one that grows without end is cut off here.
    if (pBody->size() + p_iSize * p_iCount > (16u << 20)) return 0;
    pBody->append(p_pData, p_iSize * p_iCount);
    return p_iSize * p_iCount;
}

// One request without redirects: a POST of the body, or a GET when there is none.
TQVHttpReply Request(const WideString& p_wsURL, const std::vector<std::string>& p_aHeaders,
                     const std::string* p_pBody, long p_iTimeoutSeconds) {
    const WideString wsCannotOpen = u"Cannot open URL " + p_wsURL;
    if (!IsAllowedDownloadURL(p_wsURL))
        throw Exception(wsCannotOpen + u" (only https addresses, or http on this computer, are used)");
    std::unique_ptr<CURL, TCurlDeleter> pCurl(InitCurl() ? curl_easy_init() : nullptr);
    if (!pCurl) throw Exception(u"Unable to initialize Wininet");
    curl_slist* pList = nullptr;
    for (const std::string& sHeader : p_aHeaders) pList = curl_slist_append(pList, sHeader.c_str());
    std::unique_ptr<curl_slist, TSListDeleter> pHeaders(pList);
    const std::string sURL = WideToUtf8(p_wsURL);
    TQVHttpReply oReply;
    char sError[CURL_ERROR_SIZE] = "";
    CURL* c = pCurl.get();
    curl_easy_setopt(c, CURLOPT_URL, sURL.c_str());
    curl_easy_setopt(c, CURLOPT_USERAGENT, kAgentName);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, IsLoopbackHttpURL(sURL) ? "http" : "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    if (p_pBody != nullptr) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, p_pBody->data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(p_pBody->size()));
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, pHeaders.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnReplyData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &oReply.m_sBody);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, sError);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, p_iTimeoutSeconds);
    const CURLcode iResult = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &oReply.m_iStatus);
    if (iResult != CURLE_OK) {
        const std::string sReason = sError[0] != '\0' ? sError : curl_easy_strerror(iResult);
        throw Exception(wsCannotOpen + u": " + Utf8ToWide(sReason));
    }
    return oReply;
}

}  // namespace

TQVHttpReply PostToURL(const WideString& p_wsURL, const std::vector<std::string>& p_aHeaders,
                       const std::string& p_sBody, long p_iTimeoutSeconds) {
    return Request(p_wsURL, p_aHeaders, &p_sBody, p_iTimeoutSeconds);
}

TQVHttpReply GetFromURL(const WideString& p_wsURL, long p_iTimeoutSeconds) {
    return Request(p_wsURL, {}, nullptr, p_iTimeoutSeconds);
}

}  // namespace qv
