// The feedback client: SOAP envelopes built and read with libxml2, posted with libcurl.
#include "QVKRV_Feedback.h"

#include <cxxabi.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <typeinfo>

#include "QVKRV_AppOptions.h"
#include "QVKRV_Logging.h"
#include "QVVersion.h"
#include "QVWebFetch.h"

#ifndef QV_MAKER_SITE_URL
// The maker's web address is a setting of the build; without one it is empty.
#define QV_MAKER_SITE_URL u""
#endif
#ifndef QV_HELPDESK_ADDRESS
// The help desk's mail address is a setting of the build.
#define QV_HELPDESK_ADDRESS u""
#endif

namespace qv {

namespace {

const WideString kCRLF = u"\r\n";
constexpr const char* kEnvelopeNS = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kEncodingNS = "http://schemas.xmlsoap.org/soap/encoding/";
constexpr const char* kSchemaNS = "http://www.w3.org/2001/XMLSchema";
constexpr const char* kInstanceNS = "http://www.w3.org/2001/XMLSchema-instance";
// These two name the interface in the envelope and also begin the SOAPAction header, which Call
// forms as the namespace, "#" and the operation.
constexpr const char* kRedirectorNS = "urn:WebRedirectorUnitIntf-IWebRedirector";
constexpr const char* kMessengerNS = "urn:WebMessengerUnitIntf-IWebMessenger";
// Used for the messenger when its base address is empty, and by SendFeedbackViaWeb when the
// redirector names a host but no path.
constexpr const char16_t* kServicePath = u"/qvscripts/qvwebservices2.dll";
constexpr const char16_t* kRedirectorPath = u"/QVScripts/QVWebRirector.dll";

// libxml2 takes its UTF-8 text as unsigned char; these two casts change the pointer type and copy
// nothing, so the text must outlive the use of the pointer.
const xmlChar* X(const char* p_s) { return reinterpret_cast<const xmlChar*>(p_s); }
const char* C(const xmlChar* p_s) { return reinterpret_cast<const char*>(p_s); }

// xmlFreeDoc frees the document with the nodes linked into it, so node pointers must not be used
// after their TDocPtr is gone.
struct TDocFree {
    void operator()(xmlDoc* p) const { xmlFreeDoc(p); }
};
using TDocPtr = std::unique_ptr<xmlDoc, TDocFree>;

// libxml2 keeps the prefix apart from the name, so this compares the local name alone; where the
// namespace matters it needs a second test.
bool IsElement(const xmlNode* p_pNode, const char* p_sName) {
    return p_pNode->type == XML_ELEMENT_NODE && xmlStrcmp(p_pNode->name, X(p_sName)) == 0;
}

// Compares the namespace's URI and not its prefix, which a service may choose freely. An element
// without a namespace does not pass.
bool IsInEnvelopeNS(const xmlNode* p_pNode) {
    return p_pNode->ns != nullptr && xmlStrcmp(p_pNode->ns->href, X(kEnvelopeNS)) == 0;
}

// Looks at the given node and its following siblings, passing over the white space and comments
// that may stand between elements. Null is accepted and gives null, as for an element without
// children.
xmlNode* FirstElement(xmlNode* p_pNode) {
    for (xmlNode* p = p_pNode; p != nullptr; p = p->next)
        if (p->type == XML_ELEMENT_NODE) return p;
    return nullptr;
}

// xmlNodeGetContent returns a new string with the text of the node and its descendants, entities
// resolved; it belongs to the caller and is freed here once converted.
WideString ContentOf(const xmlNode* p_pNode) {
    xmlChar* pText = xmlNodeGetContent(p_pNode);
    WideString ws = pText ? Utf8ToWide(C(pText)) : WideString();
    xmlFree(pText);
    return ws;
}

// substr clamps to the length of the text, so a text shorter than the prefix simply compares
// unequal.
bool StartsWith(WideStringView p_wsText, WideStringView p_wsPrefix) {
    return p_wsText.substr(0, p_wsPrefix.size()) == p_wsPrefix;
}

// Lone LF and lone CR become CR LF, as the file and the service expect line ends.
WideString WithCRLF(WideStringView p_wsText) {
    WideString ws;
    for (std::size_t i = 0; i < p_wsText.size(); ++i) {
        const char16_t c = p_wsText[i];
        if (c == u'\r') {
            ws += kCRLF;
            // Passes over the LF of a CR LF pair, which would otherwise become two line ends:
            // "a\nb\r\nc\r" comes out with exactly three CR LF.
            if (i + 1 < p_wsText.size() && p_wsText[i + 1] == u'\n') ++i;
        } else if (c == u'\n') {
            ws += kCRLF;
        } else {
            ws += c;
        }
    }
    return ws;
}

class TWebRedirector : public IWebRedirector {
public:
    explicit TWebRedirector(WideString p_wsURL) : m_oClient(std::move(p_wsURL), kRedirectorNS) {}
    // Both parameters go in and out: their values are sent, then replaced by the parts of the same
    // name in the answer. A part the answer lacks leaves the caller's value as it was.
    WideString getFeedbackURL(WideString& p_wsHostName, WideString& p_wsURL) override {
        auto oParts = m_oClient.Call("getFeedbackURL", {{"HostName", p_wsHostName}, {"URL", p_wsURL}});
        if (auto it = oParts.find("HostName"); it != oParts.end()) p_wsHostName = it->second;
        if (auto it = oParts.find("URL"); it != oParts.end()) p_wsURL = it->second;
        // operator[] adds an empty text when the answer has no such part, so a missing return
        // value reads as empty, which SendFeedbackViaWeb takes as the redirector's consent.
        return oParts["return"];
    }

private:
    TQVSoapClient m_oClient;
};

class TWebMessenger : public IWebMessenger {
public:
    explicit TWebMessenger(WideString p_wsURL) : m_oClient(std::move(p_wsURL), kMessengerNS) {}
    WideString submitFeedback(const WideString& p_wsAppName, const WideString& p_wsMsgText,
                              const WideString& p_wsFormName, const WideString& p_wsClientID,
                              const WideString& p_wsCustomerName, const WideString& p_wsEmailAddress,
                              const WideString& p_wsFormData) override {
        // The names are the parameter names written into the envelope, so they belong to the
        // service's interface and cannot be changed on this side alone. The values arrive already
        // encoded by SendFeedbackViaWeb.
        auto oParts = m_oClient.Call("submitFeedback", {{"AppName", p_wsAppName},
                                                        {"MsgText", p_wsMsgText},
                                                        {"FormName", p_wsFormName},
                                                        {"ClientID", p_wsClientID},
                                                        {"CustomerName", p_wsCustomerName},
                                                        {"EmailAddress", p_wsEmailAddress},
                                                        {"FormData", p_wsFormData}});
        return oParts["return"];
    }

private:
    TQVSoapClient m_oClient;
};

}  // namespace

// Turns the text into pure ASCII: "a<é" becomes "a~wmc~lt~~wmc~233~", and a CR LF becomes
// "~wmc~13~~wmc~10~". Codes are those of UTF-16 units, so a character beyond U+FFFF gives two of
// them, its high and its low surrogate.
std::string EncodeFeedbackText(WideStringView p_wsText) {
    std::string s;
    s.reserve(p_wsText.size());
    for (const char16_t c : p_wsText) {
        if (c == u'&')
            s += "~wmc~amp~";
        else if (c == u'<')
            s += "~wmc~lt~";
        else if (c == u'>')
            s += "~wmc~gt~";
        else if (c >= 32 && c <= 127)
            s += static_cast<char>(c);
        else
            s += "~wmc~" + std::to_string(static_cast<unsigned>(c)) + "~";
    }
    return s;
}

// ---- SOAP ----------------------------------------------------------------------------------

TQVSoapClient::TQVSoapClient(WideString p_wsURL, std::string p_sNamespace)
    : m_wsURL(std::move(p_wsURL)), m_sNamespace(std::move(p_sNamespace)) {}

// Builds the request as a tree, Envelope, Body, the operation and its parameters, and dumps it as
// UTF-8. The nodes are linked into the document, which frees them on return, so the raw pointers
// need no cleaning up.
std::string TQVSoapClient::BuildEnvelope(const std::string& p_sOperation,
                                         const std::vector<std::pair<std::string, WideString>>& p_aParams) const {
    TDocPtr pDoc(xmlNewDoc(X("1.0")));
    xmlNode* pEnvelope = xmlNewNode(nullptr, X("Envelope"));
    xmlDocSetRootElement(pDoc.get(), pEnvelope);
    xmlNs* pSoap = xmlNewNs(pEnvelope, X(kEnvelopeNS), X("SOAP-ENV"));
    xmlSetNs(pEnvelope, pSoap);
    // No element or attribute name uses this prefix, but the "xsd:string" in the type attributes
    // below is a qualified name and resolves through this declaration.
    xmlNewNs(pEnvelope, X(kSchemaNS), X("xsd"));
    xmlNs* pInstance = xmlNewNs(pEnvelope, X(kInstanceNS), X("xsi"));
    xmlNewNs(pEnvelope, X(kEncodingNS), X("SOAP-ENC"));
    xmlNode* pBody = xmlNewChild(pEnvelope, pSoap, X("Body"), nullptr);
    xmlNewNsProp(pBody, pSoap, X("encodingStyle"), X(kEncodingNS));
    // Given no namespace, xmlNewChild takes over the parent's, here SOAP-ENV; the next line puts
    // the service's own in its place, declared on the call element itself.
    xmlNode* pCall = xmlNewChild(pBody, nullptr, X(p_sOperation.c_str()), nullptr);
    xmlSetNs(pCall, xmlNewNs(pCall, X(m_sNamespace.c_str()), X("NS1")));
    for (const auto& [sName, wsValue] : p_aParams) {
        // Parameters are unqualified; xmlNodeAddContent escapes the value.
        xmlNode* pParam = xmlNewDocNode(pDoc.get(), nullptr, X(sName.c_str()), nullptr);
        // The node is made on its own and then added because xmlNewChild would pass NS1 on to it,
        // and the parameter would no longer be unqualified.
        xmlAddChild(pCall, pParam);
        xmlNodeAddContent(pParam, X(WideToUtf8(wsValue).c_str()));
        xmlNewNsProp(pParam, pInstance, X("type"), X("xsd:string"));
    }
    // The dump allocates the buffer and reports its length in bytes; the text is copied out before
    // the buffer goes back through xmlFree.
    xmlChar* pText = nullptr;
    int iSize = 0;
    xmlDocDumpMemoryEnc(pDoc.get(), &pText, &iSize, "UTF-8");
    std::string s(C(pText), static_cast<std::size_t>(iSize));
    xmlFree(pText);
    return s;
}

// Posts the envelope and gives the children of the answer element as texts by name. Raises
// ERemotableException for a SOAP fault, and Exception when the reply holds no SOAP answer or its
// HTTP status lies outside 200 to 299.
std::map<std::string, WideString> TQVSoapClient::Call(
    const std::string& p_sOperation, const std::vector<std::pair<std::string, WideString>>& p_aParams) const {
    const std::string sAction = m_sNamespace + "#" + p_sOperation;
    const TQVHttpReply oReply = PostToURL(
        m_wsURL, {"Content-Type: text/xml; charset=utf-8", "SOAPAction: \"" + sAction + "\""},
        BuildEnvelope(p_sOperation, p_aParams));
    const WideString wsStatus = u" (HTTP status " + IntToWide(oReply.m_iStatus) + u")";
    // The reply comes from the network, so the parser may not load anything further from there,
    // and its complaints are kept off standard error. A body that is not well-formed XML gives no
    // document and ends below as "no SOAP answer".
    TDocPtr pDoc(xmlReadMemory(oReply.m_sBody.data(), static_cast<int>(oReply.m_sBody.size()), nullptr, nullptr,
                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    xmlNode* pEnvelope = pDoc ? xmlDocGetRootElement(pDoc.get()) : nullptr;
    xmlNode* pBody = nullptr;
    if (pEnvelope != nullptr && IsElement(pEnvelope, "Envelope") && IsInEnvelopeNS(pEnvelope))
        for (xmlNode* p = pEnvelope->children; p != nullptr && pBody == nullptr; p = p->next)
            if (IsElement(p, "Body") && IsInEnvelopeNS(p)) pBody = p;
    // The first element in the body counts as the answer whatever its name, since a service names
    // its response element itself.
    xmlNode* pAnswer = pBody ? FirstElement(pBody->children) : nullptr;
    if (pAnswer == nullptr)
        throw Exception(u"The service at " + m_wsURL + u" gave no SOAP answer" + wsStatus);
    // The fault is looked for before the HTTP status because SOAP 1.1 sends faults with status
    // 500; the other order would lose the service's own fault text.
    if (IsElement(pAnswer, "Fault") && IsInEnvelopeNS(pAnswer)) {
        // Stands when the fault carries no faultstring.
        WideString wsFault = u"SOAP fault";
        for (xmlNode* p = pAnswer->children; p != nullptr; p = p->next)
            if (IsElement(p, "faultstring")) wsFault = ContentOf(p);
        throw ERemotableException(wsFault);
    }
    if (oReply.m_iStatus < 200 || oReply.m_iStatus >= 300)
        throw Exception(u"Cannot open URL " + m_wsURL + wsStatus);
    std::map<std::string, WideString> oParts;
    // The parts are keyed by local name, so a prefix makes no difference; of several parts with
    // the same name the last one stays.
    for (xmlNode* p = pAnswer->children; p != nullptr; p = p->next)
        if (p->type == XML_ELEMENT_NODE) oParts[C(p->name)] = ContentOf(p);
    return oParts;
}

// "host/app/" with the interface IWebMessenger gives "host/app/soap/IWebMessenger", or
// "host/app/wsdl/IWebMessenger" for the description. The default path comes in only when the base
// is empty.
WideString WebServiceAddress(const WideString& p_wsBase, const WideString& p_wsDefaultPath,
                             const WideString& p_wsInterface, bool p_bWSDL) {
    WideString wsBase = p_wsBase;
    // Takes off one closing slash, so that the part added below does not begin with a double one.
    // A base of just "/" becomes empty here and gets the default as well.
    if (!wsBase.empty() && wsBase.back() == u'/') wsBase.pop_back();
    if (wsBase.empty()) wsBase = WideString(QV_MAKER_SITE_URL) + p_wsDefaultPath;
    return wsBase + (p_bWSDL ? u"/wsdl/" : u"/soap/") + p_wsInterface;
}

namespace {

constexpr const char* kWSDLNS = "http://schemas.xmlsoap.org/wsdl/";
constexpr const char* kWSDLSoapNS = "http://schemas.xmlsoap.org/wsdl/soap/";

// The default namespace is that of WSDL itself; the address element inside a port belongs to the
// SOAP binding's namespace, which its caller passes.
bool IsWSDLElement(const xmlNode* p_pNode, const char* p_sName, const char* p_sNamespace = kWSDLNS) {
    return IsElement(p_pNode, p_sName) && p_pNode->ns != nullptr && xmlStrcmp(p_pNode->ns->href, X(p_sNamespace)) == 0;
}

// xmlGetProp returns a copy that the caller must free. A missing attribute and an empty one both
// read as empty text.
std::string Attribute(const xmlNode* p_pNode, const char* p_sName) {
    xmlChar* pValue = xmlGetProp(p_pNode, X(p_sName));
    std::string s = pValue ? C(pValue) : "";
    xmlFree(pValue);
    return s;
}

// The local part of a qualified name ("tns:IWebMessenger").
std::string LocalName(const std::string& p_sName) { return p_sName.substr(p_sName.find(':') + 1); }

// The child of p_pParent that is the WSDL element p_sKind named p_sName, or null.
const xmlNode* NamedChild(const xmlNode* p_pParent, const char* p_sKind, const std::string& p_sName) {
    for (const xmlNode* p = p_pParent->children; p != nullptr; p = p->next)
        if (IsWSDLElement(p, p_sKind) && Attribute(p, "name") == p_sName) return p;
    return nullptr;
}

// The SOAP address that a service description gives for the interface's port; empty when it
// gives none.
WideString SoapAddressOfPort(const std::string& p_sWSDL, const std::string& p_sInterface) {
    // Follows the description from the service to its port, from there to the binding the port
    // names, and back to the port for its address. For IWebMessenger the names looked for are
    // "IWebMessengerservice" and "IWebMessengerPort", with case counting. A step that finds
    // nothing ends the search with an empty address.
    TDocPtr pDoc(xmlReadMemory(p_sWSDL.data(), static_cast<int>(p_sWSDL.size()), nullptr, nullptr,
                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    const xmlNode* pRoot = pDoc ? xmlDocGetRootElement(pDoc.get()) : nullptr;
    if (pRoot == nullptr || !IsWSDLElement(pRoot, "definitions")) return {};
    const xmlNode* pService = NamedChild(pRoot, "service", p_sInterface + "service");
    const xmlNode* pPort = pService ? NamedChild(pService, "port", p_sInterface + "Port") : nullptr;
    if (pPort == nullptr) return {};
    // The port refers to its binding by a qualified name, while the binding's own name attribute
    // has no prefix, so the prefix is dropped before they are compared.
    const xmlNode* pBinding = NamedChild(pRoot, "binding", LocalName(Attribute(pPort, "binding")));
    // The port's name alone does not prove what it serves; the binding must also name the
    // interface as its type.
    if (pBinding == nullptr || LocalName(Attribute(pBinding, "type")) != p_sInterface) return {};
    for (const xmlNode* p = pPort->children; p != nullptr; p = p->next)
        if (IsWSDLElement(p, "address", kWSDLSoapNS)) return Utf8ToWide(Attribute(p, "location"));
    return {};
}

// Where the calls of an interface go; empty when the WSDL form finds no such interface.
WideString ClientURL(const WideString& p_wsBase, bool p_bUseWSDL, const WideString& p_wsAddress,
                     const WideString& p_wsDefaultPath, const char* p_sInterface) {
    const WideString wsInterface = AsciiToWide(p_sInterface);
    // An address given outright wins, and base and default path are then not used. In the WSDL
    // form it is the address of the description, not of the service.
    const WideString wsAddress =
        p_wsAddress.empty() ? WebServiceAddress(p_wsBase, p_wsDefaultPath, wsInterface, p_bUseWSDL) : p_wsAddress;
    // The plain form calls the address itself, so nothing is fetched and the result is never
    // empty.
    if (!p_bUseWSDL) return wsAddress;
    // A description that cannot be fetched gives an empty address and so a null interface, not an
    // exception. The log gets a line when the fetch raised; a status outside 200 to 299 gives the
    // empty address without one.
    try {
        const TQVHttpReply oReply = GetFromURL(wsAddress);
        if (oReply.m_iStatus < 200 || oReply.m_iStatus >= 300) return {};
        return SoapAddressOfPort(oReply.m_sBody, p_sInterface);
    } catch (const std::exception& e) {
        LogError(u"Unable to read the service description " + wsAddress + u": " + Utf8ToWide(e.what()));
        return {};
    }
}

}  // namespace

std::unique_ptr<IWebRedirector> GetIWebRedirector(const WideString& p_wsBase, bool p_bUseWSDL,
                                                  const WideString& p_wsAddress) {
    const WideString wsURL = ClientURL(p_wsBase, p_bUseWSDL, p_wsAddress, kRedirectorPath, "IWebRedirector");
    // Null can come from the WSDL form alone, so a caller that passes true for p_bUseWSDL must
    // test the result before using it.
    return wsURL.empty() ? nullptr : std::make_unique<TWebRedirector>(wsURL);
}

std::unique_ptr<IWebMessenger> GetIWebMessenger(const WideString& p_wsBase, bool p_bUseWSDL,
                                                const WideString& p_wsAddress) {
    const WideString wsURL = ClientURL(p_wsBase, p_bUseWSDL, p_wsAddress, kServicePath, "IWebMessenger");
    return wsURL.empty() ? nullptr : std::make_unique<TWebMessenger>(wsURL);
}

// The plain SOAP form always yields an address, so the result is never null; SendFeedbackViaWeb
// calls through it without a test. The same holds for GetIWebMessengerDefault.
std::unique_ptr<IWebRedirector> GetIWebRedirectorDefault(const WideString& p_wsBase) {
    return GetIWebRedirector(p_wsBase, false);
}

std::unique_ptr<IWebMessenger> GetIWebMessengerDefault(const WideString& p_wsBase) {
    return GetIWebMessenger(p_wsBase, false);
}

// ---- a submission ----------------------------------------------------------------------------

TQVFeedbackOutcome ClassifyFeedbackAnswer(const WideString& p_wsAnswer) {
    // The service reports its own failures as ordinary answers that begin with one of these words,
    // with case counting. Text without them, the empty one included, means received.
    if (StartsWith(p_wsAnswer, u"Exception:")) return fboServerException;
    if (StartsWith(p_wsAnswer, u"Error:")) return fboServerError;
    return fboReceived;
}

// Makes two calls: the redirector says where feedback goes, then the messenger at that address
// takes it. Failures derived from std::exception, in either call, end in the result and not at the
// caller.
TQVFeedbackResult SendFeedbackViaWeb(const WideString& p_wsRedirectorBase, const TQVFeedbackSubmission& p_oData) {
    TQVFeedbackResult oResult;
    // The encoder leaves nothing but ASCII, so widening its bytes one by one loses nothing.
    auto encoded = [](const WideString& ws) { return AsciiToWide(EncodeFeedbackText(ws)); };
    try {
        // Sent empty and filled from the redirector's answer.
        WideString wsHost, wsPath;
        oResult.m_wsAnswer = GetIWebRedirectorDefault(p_wsRedirectorBase)->getFeedbackURL(wsHost, wsPath);
        // Here, unlike with the messenger, an empty answer is the good one; any text is a refusal
        // or an error, and the messenger is then not called.
        if (!oResult.m_wsAnswer.empty()) {
            oResult.m_kOutcome = ClassifyFeedbackAnswer(oResult.m_wsAnswer);
            // Any other answer of the redirector means the feedback never went anywhere.
            if (oResult.m_kOutcome == fboReceived) oResult.m_kOutcome = fboNotSent;
            return oResult;
        }
        // This is a base address, to which WebServiceAddress still adds "/soap/IWebMessenger".
        const WideString wsService = wsHost + (wsPath.empty() ? WideString(kServicePath) : wsPath);
        oResult.m_wsAnswer = GetIWebMessengerDefault(wsService)->submitFeedback(
            encoded(p_oData.m_wsAppName), encoded(p_oData.m_wsMessage), encoded(p_oData.m_wsFormName),
            encoded(c_wsOptOut), encoded(p_oData.m_wsCustomerName), encoded(p_oData.m_wsEmailAddress),
            encoded(p_oData.m_wsFormData));
        oResult.m_kOutcome = ClassifyFeedbackAnswer(oResult.m_wsAnswer);
    } catch (const std::exception& e) {
        oResult.m_kOutcome = fboClientError;
        // Taken from the reference to the caught exception, which still knows its real type; a
        // copy into std::exception would lose it.
        oResult.m_wsClassName = ExceptionClassName(e);
        oResult.m_wsMessage = Utf8ToWide(e.what());
        LogError(u"Unable to call feedback web service: " + oResult.m_wsMessage);
    }
    return oResult;
}

// The text for not sent asks a question, whether to save a file, while the others are statements;
// whoever shows it has to offer an answer in that case. A new outcome needs a case here and in
// HelpContext, else it gets an empty text and the number 0.
WideString TQVFeedbackResult::MessageText() const {
    switch (m_kOutcome) {
        case fboReceived: return u"Thanks- we have received your feedback and will be processing it soon.";
        case fboServerException:
            return u"Unable to submit feedback via the Web due to a server-side exception.  Please submit it manually." +
                   kCRLF + u"[Error: \"" + m_wsAnswer + u"\"]";
        case fboServerError:
            return u"Unable to submit feedback via the Web due to a server-side error.  Please submit it manually." +
                   kCRLF + u"[Error: \"" + m_wsAnswer + u"\"]";
        case fboNotSent:
            return u"The feedback service did not accept the submission, so nothing was sent.  Do you want to save it "
                   u"as a file to submit manually?" +
                   kCRLF + u"[Answer: \"" + m_wsAnswer + u"\"]";
        case fboClientError:
            return u"Unable to submit feedback via the Web due to a client-side error.  Please submit it manually." +
                   kCRLF + u"[Exception Class: \"" + m_wsClassName + u"\", Message: \"" + m_wsMessage + u"\"]";
    }
    return {};
}

// The numbers do not follow the order of the outcomes, and a submission that was not sent shares
// 2049 with the server exception.
int TQVFeedbackResult::HelpContext() const {
    switch (m_kOutcome) {
        case fboReceived: return 2048;
        case fboServerException: return 2049;
        case fboServerError: return 2051;
        case fboNotSent: return 2049;
        case fboClientError: return 2050;
    }
    return 0;
}

// True for an empty message as well as for one of nothing but white space.
bool IsFeedbackMessageEmpty(WideStringView p_wsMessage) {
    for (const char16_t c : p_wsMessage)
        if (!IsWhiteChar(c)) return false;
    return true;
}

WideString MakerSiteURL() { return QV_MAKER_SITE_URL; }

WideString FeedbackAppName() { return c_wsVersionDisplayText; }

// The message and the additional data may have several lines, so their line ends are made uniform;
// the other fields go in as they are. The "~wmc~" encoding belongs to the web road and is not
// applied here, so the file stays readable.
std::string BuildFeedbackFileText(const TQVFeedbackSubmission& p_oData) {
    const WideString wsBlank = kCRLF + kCRLF;
    const WideString ws = u"Kestrova Feedback Form Submission" + wsBlank + u"Product Name: " + p_oData.m_wsAppName +
                          wsBlank + u"Message:" + kCRLF + WithCRLF(p_oData.m_wsMessage) + wsBlank +
                          u"Form Name: " + p_oData.m_wsFormName + wsBlank + u"Name: " + p_oData.m_wsCustomerName +
                          wsBlank + u"E-mail: " + p_oData.m_wsEmailAddress + wsBlank + u"Additional Data: " +
                          kCRLF + WithCRLF(p_oData.m_wsFormData) + kCRLF;
    // The file's bytes are in the ANSI code page, not UTF-8, so they should be written out
    // unconverted.
    return WideToAnsi(ws);
}

WideString ManualFeedbackMessage(const WideString& p_wsFileName) {
    const WideString wsAddress = QV_HELPDESK_ADDRESS;
    if (wsAddress.empty())
        return u"The feedback was saved in \"" + p_wsFileName +
               u"\".  No help desk address is set in this build: please send this file to whoever gave you this "
               u"copy of Kestrova, and include \"[Kestrova]\" in the title of the message.";
    return u"The feedback was saved in \"" + p_wsFileName + u"\".  Please send this file by e-mail to " + wsAddress +
           u" and include \"[Kestrova]\" in the title of the message.";
}

// typeid on a reference to a polymorphic class gives the type of the object itself. With the
// Itanium C++ ABI's names, "N2qv9ExceptionE" is demangled to "qv::Exception" and shortened to
// "Exception".
WideString ExceptionClassName(const std::exception& p_oError) {
    const char* sMangled = typeid(p_oError).name();
    int iStatus = 0;
    // With no buffer passed in, the result is allocated with malloc and must be released with
    // free. On failure it is null, and the mangled name is used instead.
    char* sName = abi::__cxa_demangle(sMangled, nullptr, nullptr, &iStatus);
    std::string s = iStatus == 0 && sName ? sName : sMangled;
    std::free(sName);
    // The system's classes are named without their namespaces.
    if (const auto i = s.rfind("::"); i != std::string::npos) s.erase(0, i + 2);
    return Utf8ToWide(s);
}

}  // namespace qv
