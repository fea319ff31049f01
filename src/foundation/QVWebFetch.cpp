// URL download on libcurl, block by block into a temporary file that becomes the target.
#include "QVWebFetch.h"

#include <algorithm>
#include <cerrno>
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
                 const TQVFetchProgressProc& p_fProgress)
        : m_oFile(p_oFile), m_fProcessMessages(p_fProcessMessages), m_fProgress(p_fProgress) {
        m_sBlock.reserve(kFetchBlockSize);
    }

    void Append(const char* p_pData, std::size_t p_iSize) {
        while (p_iSize > 0) {
            const std::size_t iTake = std::min(p_iSize, kFetchBlockSize - m_sBlock.size());
            m_sBlock.append(p_pData, iTake);
            p_pData += iTake;
            p_iSize -= iTake;
            if (m_sBlock.size() == kFetchBlockSize) Flush();
        }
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
    std::string m_sBlock;
    std::int64_t m_iTotal = 0;
};

struct TFetchContext {
    CURL* m_pCurl;
    TBlockWriter* m_pWriter;
    bool m_bRefused = false;  // the server answered with a status other than success
};

bool IsSuccessStatus(long p_iStatus) { return p_iStatus >= 200 && p_iStatus < 300; }

size_t OnData(char* p_pData, size_t p_iSize, size_t p_iCount, void* p_pContext) {
    auto* pContext = static_cast<TFetchContext*>(p_pContext);
    long iStatus = 0;
    curl_easy_getinfo(pContext->m_pCurl, CURLINFO_RESPONSE_CODE, &iStatus);
    if (!IsSuccessStatus(iStatus)) {
        pContext->m_bRefused = true;
        return 0;  // stops the transfer; an error page is no download
    }
    try {
        pContext->m_pWriter->Append(p_pData, p_iSize * p_iCount);
    } catch (...) {
        pContext->m_pWriter->m_pError = std::current_exception();
        return 0;
    }
    return p_iSize * p_iCount;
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

// The host of an http or https URL, in lower case; empty when there is none.
std::string UrlHost(const std::string& p_sRest) {
    std::string sAuthority = p_sRest.substr(0, p_sRest.find_first_of("/?#"));
    if (const auto iAt = sAuthority.rfind('@'); iAt != std::string::npos) sAuthority.erase(0, iAt + 1);
    std::string sHost;
    if (!sAuthority.empty() && sAuthority.front() == '[') {
        const auto iEnd = sAuthority.find(']');
        sHost = iEnd == std::string::npos ? std::string() : sAuthority.substr(1, iEnd - 1);
    } else {
        sHost = sAuthority.substr(0, sAuthority.find(':'));
    }
    for (char& c : sHost)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return sHost;
}

bool StartsWithNoCase(const std::string& p_sText, const std::string& p_sPrefix) {
    if (p_sText.size() < p_sPrefix.size()) return false;
    for (std::size_t i = 0; i < p_sPrefix.size(); ++i) {
        char c = p_sText[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != p_sPrefix[i]) return false;
    }
    return true;
}

}  // namespace

bool IsLoopbackHttpURL(const std::string& p_sURL) {
    if (!StartsWithNoCase(p_sURL, "http://")) return false;
    const std::string sHost = UrlHost(p_sURL.substr(7));
    return sHost == "127.0.0.1" || sHost == "::1" || sHost == "localhost";
}

bool IsAllowedDownloadURL(const WideString& p_wsURL) {
    const std::string sURL = WideToUtf8(p_wsURL);
    if (StartsWithNoCase(sURL, "https://")) return !UrlHost(sURL.substr(8)).empty();
    return IsLoopbackHttpURL(sURL);
}

void FetchURLToFile(const WideString& p_wsURL, const WideString& p_wsFileName,
                    const TQVProcessMessagesProc& p_fProcessMessages,
                    const TQVFetchProgressProc& p_fProgress, const char* p_sRedirectProtocols) {
    const std::string sURL = WideToUtf8(p_wsURL);
    TPartFile oFile(WideToUtf8(p_wsFileName));

    std::unique_ptr<CURL, TCurlDeleter> pCurl(InitCurl() ? curl_easy_init() : nullptr);
    if (!pCurl) throw Exception(u"Unable to initialize Wininet");
    const WideString wsCannotOpen = u"Cannot open URL " + p_wsURL;

    TBlockWriter oWriter(oFile, p_fProcessMessages, p_fProgress);
    TFetchContext oContext{pCurl.get(), &oWriter};
    // Always from the server, never from a cache on the way.
    std::unique_ptr<curl_slist, TSListDeleter> pHeaders(
        curl_slist_append(curl_slist_append(nullptr, "Cache-Control: no-cache"), "Pragma: no-cache"));
    char sError[CURL_ERROR_SIZE] = "";
    CURL* c = pCurl.get();
    curl_easy_setopt(c, CURLOPT_URL, sURL.c_str());
    curl_easy_setopt(c, CURLOPT_USERAGENT, kAgentName);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, p_sRedirectProtocols);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, pHeaders.get());
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, static_cast<long>(kFetchBlockSize));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &oContext);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, sError);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);

    const CURLcode iResult = curl_easy_perform(c);
    if (oWriter.m_pError) std::rethrow_exception(oWriter.m_pError);
    long iStatus = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &iStatus);
    if (iStatus == 0 && iResult != CURLE_OK) throw Exception(wsCannotOpen);
    if (oContext.m_bRefused || !IsSuccessStatus(iStatus))
        throw Exception(wsCannotOpen + u" (HTTP status " + IntToWide(iStatus) + u")");
    if (iResult != CURLE_OK) {
        const std::string sReason = sError[0] != '\0' ? sError : curl_easy_strerror(iResult);
        throw Exception(u"Download of URL " + p_wsURL + u" broke off: " + Utf8ToWide(sReason));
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
