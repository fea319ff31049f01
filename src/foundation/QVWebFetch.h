// FetchURLToFile: downloads an http or https URL into a file in blocks of 64 KB, letting the
// user interface run and reporting progress after every block. A download that fails (no
// connection, an HTTP status other than success, a transfer that breaks off) raises and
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

// After every block (and once more after the end of the data, with the unchanged total) the
// message hook runs and progress gets the total, each when given.
// Failures: Exception "Unable to initialize Wininet" when the download library cannot
// start; Exception "Cannot open URL <url>" when the server cannot be reached or the URL is
// not http or https, with " (HTTP status <n>)" appended when the server refused; Exception
// "Download of URL <url> broke off: <reason>" when the transfer ends early. A file that
// cannot be created or written raises EInOutError. On any failure an existing target file
// is left as it was. Redirects are followed to the protocols p_sRedirectProtocols names
// (libcurl's list form, "http,https" or "https").
void FetchURLToFile(const WideString& p_wsURL, const WideString& p_wsFileName,
                    const TQVProcessMessagesProc& p_fProcessMessages = {},
                    const TQVFetchProgressProc& p_fProgress = {},
                    const char* p_sRedirectProtocols = "http,https");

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
