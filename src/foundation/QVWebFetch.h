// FetchURLToFile: downloads an http or https URL into a file in blocks of 64 KB, letting the
// user interface run and reporting progress after every block. A download that fails (no
// connection, an HTTP status other than success, a transfer that breaks off or goes beyond
// its limits, a redirect it may not follow) raises and
// leaves no partial file: the data goes to a temporary file beside the target, which is
// renamed over it only when everything arrived.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "QVException.h"
#include "QVText.h"

namespace qv {

// Takes the number of bytes received so far.
using TQVFetchProgressProc = std::function<void(std::int32_t)>;
// Lets the user interface process its pending messages.
using TQVProcessMessagesProc = std::function<void()>;

// Addresses the program fetches from or posts to: https with a host, or plain http to this
// computer only (127.0.0.1, ::1, localhost).
bool IsAllowedDownloadURL(const WideString& p_wsURL);
// An http (not https) address on this computer.
bool IsLoopbackHttpURL(const std::string& p_sURL);

constexpr std::size_t kFetchBlockSize = 65536;

// Bytes a download may bring when nothing says how large it is.
constexpr std::int64_t kFetchDefaultMaxBytes = 300LL * 1024 * 1024;

// What a download may do: where redirects may lead, how much it may bring, how long it may
// take. The defaults are the program's values; tests make them smaller.
struct TQVFetchLimits {
    // Redirects followed at most; each leads to an address IsAllowedDownloadURL accepts and
    // never from https to http.
    int m_iMaxRedirects = 5;
    // When set, a redirect must also keep the scheme and host of the address asked for.
    bool m_bSameHostRedirects = false;
    // Bytes the download may bring at most; 0 for no limit.
    std::int64_t m_iMaxBytes = kFetchDefaultMaxBytes;
    // A transfer slower than m_iLowSpeedBytes per second for m_iLowSpeedSeconds stops.
    long m_iLowSpeedBytes = 1024;
    long m_iLowSpeedSeconds = 30;
    // The whole download, and the connection to the server, at most this long (0: no limit).
    long m_iTimeoutSeconds = 30 * 60;
    long m_iConnectTimeoutSeconds = 30;
    // The certificates servers are checked against; empty for the system's.
    std::string m_sCAFile;
};

// After every block (and once more after the end of the data, with the unchanged total) the
// message hook runs and progress gets the total, each when given.
// Failures: Exception "Unable to initialize Wininet" when the download library cannot
// start; Exception "Cannot open URL <url>" when the URL is not one of IsAllowedDownloadURL's,
// and "Cannot open URL <url>: <reason>" when the server cannot be reached or its certificate
// is refused, with " (HTTP status <n>)" instead when the server refused; Exception
// "Download of URL <url> broke off: <reason>" when the transfer ends early; Exception
// "Download of \"<file name>\" from URL <url> stopped: <reason>" when a limit stopped it
// (too large, too slow, too long, a redirect that is not allowed or one too many). A file
// that cannot be created or written raises EInOutError. On any failure an existing target
// file is left as it was and nothing of the download is left beside it.
void FetchURLToFile(const WideString& p_wsURL, const WideString& p_wsFileName,
                    const TQVProcessMessagesProc& p_fProcessMessages = {},
                    const TQVFetchProgressProc& p_fProgress = {}, const TQVFetchLimits& p_kLimits = {});

// The answer to a POST: the HTTP status and the body as it came.
struct TQVHttpReply {
    long m_iStatus = 0;
    std::string m_sBody;
};

// Posts the body to the address (one of IsAllowedDownloadURL's) with the given header lines
// ("Name: value") and returns the server's answer, whatever its status; redirects are not
// followed. Exception "Cannot open URL <url>" when the address is not allowed or the server
// cannot be reached, "Unable to initialize Wininet" as above; a server that takes longer
// than p_iTimeoutSeconds raises "Cannot open URL <url>: <reason>".
TQVHttpReply PostToURL(const WideString& p_wsURL, const std::vector<std::string>& p_aHeaders,
                       const std::string& p_sBody, long p_iTimeoutSeconds = 60);
// The same for a GET of the address.
TQVHttpReply GetFromURL(const WideString& p_wsURL, long p_iTimeoutSeconds = 60);

}  // namespace qv
