// FetchURLToFile: downloads an http or https URL into a file in blocks of 64 KB, letting the
// user interface run and reporting progress after every block. A download that fails (no
// connection, an HTTP status other than success, a transfer that breaks off) raises and
// leaves no partial file: the data goes to a temporary file beside the target, which is
// renamed over it only when everything arrived.
#pragma once
#include <cstdint>
#include <functional>

#include "QVException.h"
#include "QVText.h"

namespace qv {

// Takes the number of bytes received so far.
using TQVFetchProgressProc = std::function<void(std::int32_t)>;
// Lets the user interface process its pending messages.
using TQVProcessMessagesProc = std::function<void()>;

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

}  // namespace qv
