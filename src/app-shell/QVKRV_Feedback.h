// The feedback client: the text encoding every field goes through, the two SOAP calls of the
// feedback service (a redirector that names the service's address, then the service), how
// an answer reads, and the text file of a submission sent by hand. The form that collects the
// texts lives with the windows; this unit needs none.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "QVException.h"
#include "QVText.h"

namespace qv {

// A fault the service answered with (its fault string is the message).
class ERemotableException : public Exception {
public:
    using Exception::Exception;
};

// "&", "<", ">" become "~wmc~amp~", "~wmc~lt~", "~wmc~gt~"; then every UTF-16 unit outside
// 32..127 (line breaks and tabs included) becomes "~wmc~" + its code in decimal + "~". The
// result is plain ASCII.
std::string EncodeFeedbackText(WideStringView p_wsText);

// One SOAP 1.1 interface at one address: RPC-style calls in the interface's namespace, UTF-8,
// the SOAPAction "<namespace>#<operation>". Parameters are texts (typed xsd:string).
class TQVSoapClient {
public:
    TQVSoapClient(WideString p_wsURL, std::string p_sNamespace);

    const WideString& URL() const { return m_wsURL; }
    // The request envelope of one call.
    std::string BuildEnvelope(const std::string& p_sOperation,
                              const std::vector<std::pair<std::string, WideString>>& p_aParams) const;
    // Posts the call and returns the parts of the answer by their names ("return" for the
    // result). ERemotableException for a SOAP fault; Exception for an answer that is not a
    // SOAP answer, an HTTP error without a fault, or a server that cannot be reached.
    std::map<std::string, WideString> Call(const std::string& p_sOperation,
                                           const std::vector<std::pair<std::string, WideString>>& p_aParams) const;

private:
    WideString m_wsURL;
    std::string m_sNamespace;
};

// The redirector names the feedback service's host and path.
class IWebRedirector {
public:
    virtual ~IWebRedirector() = default;
    virtual WideString getFeedbackURL(WideString& p_wsHostName, WideString& p_wsURL) = 0;
};

// The feedback service.
class IWebMessenger {
public:
    virtual ~IWebMessenger() = default;
    virtual WideString submitFeedback(const WideString& p_wsAppName, const WideString& p_wsMsgText,
                                      const WideString& p_wsFormName, const WideString& p_wsClientID,
                                      const WideString& p_wsCustomerName, const WideString& p_wsEmailAddress,
                                      const WideString& p_wsFormData) = 0;
};

// The address of an interface under a base address: the base without one trailing "/" (or
// p_wsDefaultPath on the maker's site when the base is empty), "/soap/" (with p_bWSDL
// "/wsdl/", where the service describes itself), the interface.
WideString WebServiceAddress(const WideString& p_wsBase, const WideString& p_wsDefaultPath,
                             const WideString& p_wsInterface, bool p_bWSDL = false);

// A client of an interface. Its address is p_wsAddress, or WebServiceAddress under the base
// when that is empty. Without WSDL the calls go to that address. With WSDL the address is
// the service's description, fetched now: the calls go to the SOAP address of the port
// "<interface>Port" of the service "<interface>service" in it. A description that cannot be
// fetched or read, or has no such port, or whose port binds another interface, gives no
// client (null).
std::unique_ptr<IWebRedirector> GetIWebRedirector(const WideString& p_wsBase, bool p_bUseWSDL,
                                                  const WideString& p_wsAddress = {});
std::unique_ptr<IWebMessenger> GetIWebMessenger(const WideString& p_wsBase, bool p_bUseWSDL,
                                                const WideString& p_wsAddress = {});
// The clients without WSDL at their place under the base.
std::unique_ptr<IWebRedirector> GetIWebRedirectorDefault(const WideString& p_wsBase);
std::unique_ptr<IWebMessenger> GetIWebMessengerDefault(const WideString& p_wsBase);

// What a submission sends, as the form shows it.
struct TQVFeedbackSubmission {
    WideString m_wsAppName;
    WideString m_wsMessage;
    WideString m_wsFormName;
    WideString m_wsCustomerName;
    WideString m_wsEmailAddress;
    WideString m_wsFormData;  // "<opt out>" when the user keeps the additional data back
};

// The text standing for data the user keeps back, and the client id that is never sent.
inline constexpr const char16_t* c_wsOptOut = u"<opt out>";

enum TQVFeedbackOutcome {
    fboReceived,         // the service took the feedback
    fboServerException,  // an answer beginning with "Exception:"
    fboServerError,      // an answer beginning with "Error:"
    fboNotSent,          // the redirector answered something else: nothing was submitted
    fboClientError,      // the call failed on our side or on the way
};

struct TQVFeedbackResult {
    TQVFeedbackOutcome m_kOutcome = fboClientError;
    WideString m_wsAnswer;     // the deciding answer
    WideString m_wsClassName;  // fboClientError: the error's class and message
    WideString m_wsMessage;

    // The box the user sees, and its help context.
    WideString MessageText() const;
    int HelpContext() const;
};

// The redirector's answer when it is not empty decides without a submission; an empty one
// leads to the service at HostName + URL (or the service's default path).
TQVFeedbackResult SendFeedbackViaWeb(const WideString& p_wsRedirectorBase, const TQVFeedbackSubmission& p_oData);
// How an answer of the service reads.
TQVFeedbackOutcome ClassifyFeedbackAnswer(const WideString& p_wsAnswer);

// True when the message holds nothing but line breaks, blanks and control characters.
bool IsFeedbackMessageEmpty(WideStringView p_wsMessage);
// Without a feedback site or update site (neither is set in this build unless its maker
// sets one), the feedback form and the update command say so before trying anything.
inline constexpr const char16_t* c_wsNoFeedbackAddressMessage =
    u"No feedback address is set in this build, so the feedback cannot be sent over the web.\r\n"
    u"Save it to a file to send it by hand?";
inline constexpr const char16_t* c_wsNoUpdateAddressMessage =
    u"No update address is set in this build, so no updates can be looked for.";
// The maker's web address, a setting of the build (QV_MAKER_SITE_URL); empty when none.
WideString MakerSiteURL();
// The version text of the build, "Kestrova 2.3.0 (build <n>)".
WideString FeedbackAppName();
// The file of a submission sent by hand: Windows-1252, CR LF, an empty line between entries.
std::string BuildFeedbackFileText(const TQVFeedbackSubmission& p_oData);
// What to do with that file.
WideString ManualFeedbackMessage(const WideString& p_wsFileName);
// The class name of an error, for the client-side error box ("EInOutError").
WideString ExceptionClassName(const std::exception& p_oError);

}  // namespace qv
