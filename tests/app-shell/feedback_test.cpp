// The feedback client against a SOAP service of our own on 127.0.0.1: what a submission
// sends, how the answers of the redirector and the service read, and the file sent by hand.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <string>

#include "QVKRV_AppOptions.h"
#include "QVKRV_Feedback.h"
#include "QVTestHttpServer.h"
#include "QVVersion.h"

namespace qv {
namespace {

// The body is inserted as it stands, so callers pass finished XML, and any plain text in it must
// already be free of markup characters.
std::string Envelope(const std::string& p_sBody) {
    return "<?xml version=\"1.0\"?>\r\n<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<SOAP-ENV:Body>" +
           p_sBody + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// Plays the redirector's reply: the two output parameters, host and URL, come beside the return
// text. An empty return text tells the client to go on to the service named by host and URL.
std::string RedirectorAnswer(const std::string& p_sHost, const std::string& p_sURL, const std::string& p_sReturn) {
    return Envelope("<NS1:getFeedbackURLResponse xmlns:NS1=\"urn:WebRedirectorUnitIntf-IWebRedirector\"><HostName>" +
                    p_sHost + "</HostName><URL>" + p_sURL + "</URL><return>" + p_sReturn +
                    "</return></NS1:getFeedbackURLResponse>");
}

// The service's reply has the return text alone, and the client reads the outcome from how that
// text begins.
std::string MessengerAnswer(const std::string& p_sReturn) {
    return Envelope("<NS1:submitFeedbackResponse xmlns:NS1=\"urn:WebMessengerUnitIntf-IWebMessenger\"><return>" +
                    p_sReturn + "</return></NS1:submitFeedbackResponse>");
}

// The operation element of a request: its namespace and its parameters in order.
struct TCall {
    std::string m_sOperation, m_sNamespace;
    std::vector<std::pair<std::string, std::string>> m_aParams;
};

// Takes the first element under the root as the body and the first element in it as the call, so
// the envelope must have no header before the body. Text that does not parse gives an empty TCall,
// which makes the comparisons in the tests fail without a crash.
TCall ReadCall(const std::string& p_sEnvelope) {
    TCall k;
    // XML_PARSE_NONET keeps the parser from fetching anything over the network while reading a
    // request.
    xmlDoc* pDoc = xmlReadMemory(p_sEnvelope.data(), static_cast<int>(p_sEnvelope.size()), nullptr, "UTF-8", XML_PARSE_NONET);
    if (pDoc == nullptr) return k;
    xmlNode* pBody = xmlDocGetRootElement(pDoc)->children;
    while (pBody && pBody->type != XML_ELEMENT_NODE) pBody = pBody->next;
    // White space between tags forms text nodes of its own, so the loops step over whatever is not
    // an element.
    xmlNode* pCall = pBody ? pBody->children : nullptr;
    while (pCall && pCall->type != XML_ELEMENT_NODE) pCall = pCall->next;
    if (pCall != nullptr) {
        k.m_sOperation = reinterpret_cast<const char*>(pCall->name);
        // An element without a namespace has a null ns pointer; it is recorded as an empty string.
        k.m_sNamespace = pCall->ns ? reinterpret_cast<const char*>(pCall->ns->href) : "";
        for (xmlNode* p = pCall->children; p; p = p->next) {
            if (p->type != XML_ELEMENT_NODE) continue;
            // The content comes back with XML entities resolved, in memory the caller must free.
            // emplace_back copies it into a std::string first, so xmlFree can follow at once.
            xmlChar* pText = xmlNodeGetContent(p);
            k.m_aParams.emplace_back(reinterpret_cast<const char*>(p->name), reinterpret_cast<const char*>(pText));
            xmlFree(pText);
        }
    }
    xmlFreeDoc(pDoc);
    return k;
}

TQVFeedbackSubmission Sample() {
    TQVFeedbackSubmission k;
    k.m_wsAppName = c_wsVersionDisplayText;
    k.m_wsMessage = u"Ren\u00E9e says: a < b & c\r\nsecond line";
    k.m_wsFormName = u"Main Form";
    k.m_wsCustomerName = u"Ren\u00E9e";
    k.m_wsEmailAddress = u"renee@example.org";
    k.m_wsFormData = u"Source: \"a.sql\"\r\nEntity Count: N/A";
    return k;
}

// The framework builds a new fixture for each test, so the server starts with no answers set and
// no requests counted.
class FeedbackService : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // server.
    void SetUp() override { ASSERT_TRUE(m_oServer.Running()); }
    // The redirector at "/redir", naming the service "/svc" on the same server.
    WideString Redirector(const std::string& p_sReturn, const std::string& p_sURL = "/svc") {
        // The client appends "/soap/IWebRedirector" to the address it is given, so the answer is
        // served at the longer path while the caller gets the short one. Calling this again
        // replaces the earlier answer, which the table tests rely on.
        m_oServer.Serve("/redir/soap/IWebRedirector", RedirectorAnswer(m_oServer.Url(""), p_sURL, p_sReturn));
        return Utf8ToWide(m_oServer.Url("/redir"));
    }
    // Redirector and service share one server, so the path tells their requests apart. The order
    // of arrival is kept.
    std::vector<test::TTestHttpServer::TRequest> Requests(const std::string& p_sPath) {
        std::vector<test::TTestHttpServer::TRequest> a;
        for (auto& r : m_oServer.ReceivedRequests())
            if (r.Path() == p_sPath) a.push_back(r);
        return a;
    }
    test::TTestHttpServer m_oServer;
};

TEST(FeedbackText, EveryCharacterOutsidePlainAsciiIsEncoded) {
    struct Case {
        WideString wsText;
        std::string sEncoded;
        const char* sWhy;
    };
    // Markup characters become "~wmc~", a short name and "~"; other characters below 32 or above
    // 127 carry their decimal code instead, so U+00E9 gives 233. U+1F600 is stored as the
    // surrogates 0xD83D and 0xDE00, hence 55357 and 56832. In "&lt;" just the ampersand is
    // replaced, and "lt;" passes as plain text.
    const Case kCases[] = {
        {u"plain text 123 ~!", "plain text 123 ~!", "printable ASCII passes"},
        {u"a<b>c&d", "a~wmc~lt~b~wmc~gt~c~wmc~amp~d", "markup characters"},
        {u"&lt;", "~wmc~amp~lt;", "an entity is not taken for one"},
        {u"caf\u00E9", "caf~wmc~233~", "e with acute accent"},
        {u"1\r\n2\t3", "1~wmc~13~~wmc~10~2~wmc~9~3", "line breaks and tabs"},
        {u"\u007F\u0080", "\x7F~wmc~128~", "127 passes, 128 does not"},
        {u"\U0001F600", "~wmc~55357~~wmc~56832~", "a character outside the BMP, unit by unit"},
        {u"", "", "empty"},
    };
    for (const Case& k : kCases) EXPECT_EQ(EncodeFeedbackText(k.wsText), k.sEncoded) << k.sWhy;
}

TEST(FeedbackText, MessagesOfNothingButWhitespaceAreEmpty) {
    EXPECT_TRUE(IsFeedbackMessageEmpty(u""));
    EXPECT_TRUE(IsFeedbackMessageEmpty(u" \r\n\t \r\n"));
    // Control characters such as 0x01 and 0x1F count as blank too, not just spaces, tabs and line
    // breaks. One visible character is enough to make the message count.
    EXPECT_TRUE(IsFeedbackMessageEmpty(u"\x01\x1F "));
    EXPECT_FALSE(IsFeedbackMessageEmpty(u"\r\n x \r\n"));
}

TEST_F(FeedbackService, ASubmissionArrivesWithEveryFieldEncoded) {
    // The empty return text lets the submission go on to "/svc", the default URL of the helper.
    const WideString wsRedirector = Redirector("");
    m_oServer.Serve("/svc/soap/IWebMessenger", MessengerAnswer("Feedback stored as #12"));
    const TQVFeedbackResult k = SendFeedbackViaWeb(wsRedirector, Sample());
    EXPECT_EQ(k.m_kOutcome, fboReceived) << WideToUtf8(k.MessageText());
    EXPECT_EQ(k.MessageText(), u"Thanks- we have received your feedback and will be processing it soon.");

    const auto aRedirects = Requests("/redir/soap/IWebRedirector");
    // The fatal check guards the index below, and the exact count shows that the redirector is
    // asked once per submission.
    ASSERT_EQ(aRedirects.size(), 1u);
    EXPECT_EQ(aRedirects[0].Header("SOAPAction"), "\"urn:WebRedirectorUnitIntf-IWebRedirector#getFeedbackURL\"");
    const TCall kAsk = ReadCall(aRedirects[0].m_sBody);
    EXPECT_EQ(kAsk.m_sNamespace, "urn:WebRedirectorUnitIntf-IWebRedirector");
    // Host and URL are sent as empty strings and come back filled in the answer, so the request
    // must still name both, in this order.
    EXPECT_EQ(kAsk.m_aParams, (std::vector<std::pair<std::string, std::string>>{{"HostName", ""}, {"URL", ""}}));

    const auto aSubmits = Requests("/svc/soap/IWebMessenger");
    ASSERT_EQ(aSubmits.size(), 1u);
    // rfind with position 0 can match at the very start only, so this tests for the prefix "POST
    // ".
    EXPECT_EQ(aSubmits[0].m_sHead.rfind("POST ", 0), 0u);
    EXPECT_EQ(aSubmits[0].Header("SOAPAction"), "\"urn:WebMessengerUnitIntf-IWebMessenger#submitFeedback\"");
    EXPECT_EQ(aSubmits[0].Header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_NE(aSubmits[0].m_sBody.find("encoding=\"UTF-8\""), std::string::npos);
    const TCall kCall = ReadCall(aSubmits[0].m_sBody);
    EXPECT_EQ(kCall.m_sOperation, "submitFeedback");
    EXPECT_EQ(kCall.m_sNamespace, "urn:WebMessengerUnitIntf-IWebMessenger");
    // ReadCall has already undone the XML escaping, so what remains is the feedback encoding
    // alone: "<" left the client as "~wmc~lt~". The comparison covers the order of the parameters
    // as well as their values.
    const std::vector<std::pair<std::string, std::string>> kExpected = {
        {"AppName", WideToUtf8(c_wsVersionDisplayText)},
        {"MsgText", "Ren~wmc~233~e says: a ~wmc~lt~ b ~wmc~amp~ c~wmc~13~~wmc~10~second line"},
        {"FormName", "Main Form"},
        {"ClientID", "~wmc~lt~opt out~wmc~gt~"},
        {"CustomerName", "Ren~wmc~233~e"},
        {"EmailAddress", "renee@example.org"},
        {"FormData", "Source: \"a.sql\"~wmc~13~~wmc~10~Entity Count: N/A"},
    };
    EXPECT_EQ(kCall.m_aParams, kExpected);
    // ReadCall drops attributes, so the type attribute and the missing prefix have to be looked
    // for in the raw body.
    EXPECT_NE(aSubmits[0].m_sBody.find("<AppName xsi:type=\"xsd:string\">"), std::string::npos)
        << "parameters are unqualified and typed";
}

TEST_F(FeedbackService, AnswersOfTheServiceDecide) {
    struct Case {
        std::string sAnswer;
        TQVFeedbackOutcome kOutcome;
        int iHelp;
        const char* sWhy;
    };
    // The start of the answer decides: "Exception:" and "Error:" mean failure, and other texts,
    // the empty one included, mean received. Each outcome has its own help number, with 2048 for
    // success.
    const Case kCases[] = {
        {"", fboReceived, 2048, "an empty answer"},
        {"Thank you", fboReceived, 2048, "a success text"},
        {"Exception: disk full", fboServerException, 2049, "a server-side exception"},
        {"Error: no such form", fboServerError, 2051, "a server-side error"},
        {"exception: lower case", fboReceived, 2048, "the prefix counts with its letter case"},
    };
    const WideString wsRedirector = Redirector("", "/svc");
    for (const Case& k : kCases) {
        // Serving the same path again replaces the answer, while the redirector's answer set
        // before the loop stays in place.
        m_oServer.Serve("/svc/soap/IWebMessenger", MessengerAnswer(k.sAnswer));
        const TQVFeedbackResult o = SendFeedbackViaWeb(wsRedirector, Sample());
        EXPECT_EQ(o.m_kOutcome, k.kOutcome) << k.sWhy;
        EXPECT_EQ(o.HelpContext(), k.iHelp) << k.sWhy;
    }
    m_oServer.Serve("/svc/soap/IWebMessenger", MessengerAnswer("Exception: disk full"));
    // The whole answer is quoted in the message, its "Exception:" prefix included.
    EXPECT_EQ(WideToUtf8(SendFeedbackViaWeb(wsRedirector, Sample()).MessageText()),
              "Unable to submit feedback via the Web due to a server-side exception.  Please submit it manually.\r\n"
              "[Error: \"Exception: disk full\"]");
}

TEST_F(FeedbackService, TheRedirectorsAnswerDecidesWithoutASubmission) {
    struct Case {
        std::string sAnswer;
        TQVFeedbackOutcome kOutcome;
        const char* sWhy;
    };
    const Case kCases[] = {
        {"Error: service closed", fboServerError, "a server-side error"},
        {"Exception: database down", fboServerException, "a server-side exception"},
        // Regression: any other answer used to read as received although nothing was sent.
        {"Busy, try later", fboNotSent, "neither empty nor an error"},
    };
    // The service is ready to answer, so a submission sent by mistake would succeed and show up in
    // the request count below.
    m_oServer.Serve("/svc/soap/IWebMessenger", MessengerAnswer("stored"));
    for (const Case& k : kCases) {
        // The redirector's text is judged by the same prefixes as the service's, with one
        // difference: "Busy, try later" would mean received from the service, but here it means
        // that nothing was sent. An empty text alone leads on to the service.
        const TQVFeedbackResult o = SendFeedbackViaWeb(Redirector(k.sAnswer), Sample());
        EXPECT_EQ(o.m_kOutcome, k.kOutcome) << k.sWhy;
        // The redirector's text is kept word for word in the result, whichever outcome it led to.
        EXPECT_EQ(WideToUtf8(o.m_wsAnswer), k.sAnswer) << k.sWhy;
    }
    EXPECT_TRUE(Requests("/svc/soap/IWebMessenger").empty()) << "the service was never called";
    const WideString wsText = SendFeedbackViaWeb(Redirector("Busy"), Sample()).MessageText();
    EXPECT_NE(wsText.find(u"nothing was sent"), WideString::npos);
    EXPECT_NE(wsText.find(u"submit manually"), WideString::npos);

    // An empty answer with an empty URL leads to the service's default path on the host.
    m_oServer.Serve("/qvscripts/qvwebservices2.dll/soap/IWebMessenger", MessengerAnswer(""));
    // Both arguments are empty, overriding the helper's "/svc". The host still comes from the
    // answer, so the default path is looked up on the test server.
    EXPECT_EQ(SendFeedbackViaWeb(Redirector("", ""), Sample()).m_kOutcome, fboReceived);
    EXPECT_EQ(Requests("/qvscripts/qvwebservices2.dll/soap/IWebMessenger").size(), 1u);
}

TEST_F(FeedbackService, FailuresOnTheWayAreClientSideErrors) {
    // A SOAP fault of the service.
    m_oServer.Serve("/svc/soap/IWebMessenger",
                    Envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>Access violation"
                             "</faultstring></SOAP-ENV:Fault>"),
                    500);
    TQVFeedbackResult k = SendFeedbackViaWeb(Redirector(""), Sample());
    EXPECT_EQ(k.m_kOutcome, fboClientError);
    // The fault's text becomes the message, under the class name "ERemotableException". A fault
    // thus reads as a client-side error, with help number 2050, unlike a normal answer starting
    // with "Exception:".
    EXPECT_EQ(WideToUtf8(k.MessageText()),
              "Unable to submit feedback via the Web due to a client-side error.  Please submit it manually.\r\n"
              "[Exception Class: \"ERemotableException\", Message: \"Access violation\"]");
    EXPECT_EQ(k.HelpContext(), 2050);

    // No service at the named place: an HTML error page is no SOAP answer.
    k = SendFeedbackViaWeb(Redirector("", "/nowhere"), Sample());
    EXPECT_EQ(k.m_kOutcome, fboClientError);
    // The status is part of the message, which tells a missing service apart from a fault.
    EXPECT_NE(k.m_wsMessage.find(u"HTTP status 404"), WideString::npos) << WideToUtf8(k.m_wsMessage);

    // Plain http goes only to this computer: nothing is sent elsewhere.
    const int iBefore = m_oServer.Requests();
    k = SendFeedbackViaWeb(u"http://feedback.example.org/qvscripts/QVWebRedirector.dll", Sample());
    EXPECT_EQ(k.m_kOutcome, fboClientError);
    EXPECT_NE(k.m_wsMessage.find(u"Cannot open URL http://feedback.example.org/"), WideString::npos);
    // A redirector naming a plain-http host elsewhere does not get the feedback either.
    m_oServer.Serve("/redir/soap/IWebRedirector", RedirectorAnswer("http://feedback.example.org", "/svc", ""));
    k = SendFeedbackViaWeb(Utf8ToWide(m_oServer.Url("/redir")), Sample());
    EXPECT_EQ(k.m_kOutcome, fboClientError);
    // The first attempt is refused before any request and adds nothing; the second reaches the
    // redirector and stops there. That makes one more than before.
    EXPECT_EQ(m_oServer.Requests(), iBefore + 1) << "only the redirector was asked";
}

// A service description as the service gives it: the port of the service, bound to the
// interface, at a SOAP address.
std::string Description(const std::string& p_sService, const std::string& p_sPort, const std::string& p_sType,
                        const std::string& p_sLocation) {
    // The parts refer to each other by name: the port names the binding, which is the type's name
    // plus "binding", and the binding names the port type through the tns prefix. Service, port
    // and type are separate arguments so that a test can get one of them wrong and leave the rest
    // valid.
    return "<?xml version=\"1.0\"?>\r\n<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
           "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" xmlns:tns=\"http://tempuri.org/\" "
           "targetNamespace=\"http://tempuri.org/\" name=\"" +
           p_sService +
           "\">"
           "<portType name=\"" +
           p_sType +
           "\"><operation name=\"submitFeedback\"/></portType>"
           "<binding name=\"" +
           p_sType + "binding\" type=\"tns:" + p_sType +
           "\">"
           "<soap:binding style=\"rpc\" transport=\"http://schemas.xmlsoap.org/soap/http\"/></binding>"
           "<service name=\"" +
           p_sService + "\"><port name=\"" + p_sPort + "\" binding=\"tns:" + p_sType +
           "binding\"><soap:address location=\"" + p_sLocation + "\"/></port></service></definitions>";
}

TEST_F(FeedbackService, TheWSDLFormPostsWhereTheDescriptionSays) {
    // The description lies under "/wsdl/", the service answers elsewhere.
    m_oServer.Serve("/svc/wsdl/IWebMessenger",
                    Description("IWebMessengerservice", "IWebMessengerPort", "IWebMessenger", m_oServer.Url("/there")));
    m_oServer.Serve("/there", MessengerAnswer("stored as #7"));
    const TQVFeedbackSubmission k = Sample();
    // The base ends in a slash, yet the description is found at "/svc/wsdl/IWebMessenger" without
    // a doubled one. The second argument chooses the way through the description.
    auto pMessenger = GetIWebMessenger(Utf8ToWide(m_oServer.Url("/svc/")), true);
    ASSERT_NE(pMessenger, nullptr);
    // Called on the client itself, the operation returns the service's text as it came, without
    // sorting it into an outcome.
    EXPECT_EQ(pMessenger->submitFeedback(k.m_wsAppName, k.m_wsMessage, k.m_wsFormName, c_wsOptOut, k.m_wsCustomerName,
                                         k.m_wsEmailAddress, k.m_wsFormData),
              u"stored as #7");
    // The request arrived at "/there", an address that appears in the description and cannot be
    // derived from the base "/svc/".
    const auto aSubmits = Requests("/there");
    ASSERT_EQ(aSubmits.size(), 1u);
    EXPECT_EQ(aSubmits[0].Header("SOAPAction"), "\"urn:WebMessengerUnitIntf-IWebMessenger#submitFeedback\"");
    EXPECT_EQ(ReadCall(aSubmits[0].m_sBody).m_sOperation, "submitFeedback");

    // The redirector alike, at an explicit description address.
    m_oServer.Serve("/d", Description("IWebRedirectorservice", "IWebRedirectorPort", "IWebRedirector",
                                      m_oServer.Url("/redir/soap/IWebRedirector")));
    // Called for its effect on the server; the address it returns is not needed, since the
    // description already points at the redirector's SOAP path.
    Redirector("", "/svc2");
    // The base may be empty here, because the third argument gives the address of the description
    // in full.
    auto pRedirector = GetIWebRedirector(u"", true, Utf8ToWide(m_oServer.Url("/d")));
    ASSERT_NE(pRedirector, nullptr);
    WideString wsHost, wsURL;
    // The return text is empty and the two arguments are filled from the answer. "/svc2" differs
    // from the helper's default, so it must come from the answer just set.
    EXPECT_EQ(pRedirector->getFeedbackURL(wsHost, wsURL), u"");
    EXPECT_EQ(wsURL, u"/svc2");
}

TEST_F(FeedbackService, ADescriptionWithoutTheInterfaceGivesNoClient) {
    const std::string sThere = m_oServer.Url("/there");
    struct Case {
        std::string sBody;
        int iStatus;
        const char* sWhy;
    };
    // The first three descriptions each differ from a usable one in a single name: service, port
    // or interface. The others have no usable description at all, and the last one also has status
    // 404.
    const Case kCases[] = {
        {Description("OtherService", "IWebMessengerPort", "IWebMessenger", sThere), 200, "another service"},
        {Description("IWebMessengerservice", "OtherPort", "IWebMessenger", sThere), 200, "another port"},
        {Description("IWebMessengerservice", "IWebMessengerPort", "IWebRedirector", sThere), 200,
         "the port binds another interface"},
        {MessengerAnswer("stored"), 200, "a SOAP answer is no description"},
        {"<definitions", 200, "broken XML"},
        {"not found", 404, "no description there"},
    };
    for (const Case& k : kCases) {
        m_oServer.Serve("/svc/wsdl/IWebMessenger", k.sBody, k.iStatus);
        // A refused description gives a null pointer, so callers using the WSDL way must check the
        // client before calling it.
        EXPECT_EQ(GetIWebMessenger(Utf8ToWide(m_oServer.Url("/svc")), true), nullptr) << k.sWhy;
    }
    EXPECT_EQ(GetIWebMessenger(u"http://feedback.example.org/svc", true), nullptr)
        << "plain http elsewhere is not fetched";
    // The refused descriptions name "/there" as the service's address, so a request there would
    // mean that one of them had been followed.
    EXPECT_TRUE(Requests("/there").empty());

    // Without WSDL the client is made at once, at the SOAP address or the explicit one.
    EXPECT_NE(GetIWebMessenger(u"https://feedback.example.org/svc", false), nullptr);
    m_oServer.Serve("/explicit", MessengerAnswer("ok"));
    const TQVFeedbackSubmission o = Sample();
    // An explicit address is used as it is, with no "/soap/IWebMessenger" appended, and the base
    // is ignored.
    EXPECT_EQ(GetIWebMessenger(u"https://unused.example.org", false, Utf8ToWide(m_oServer.Url("/explicit")))
                  ->submitFeedback(o.m_wsAppName, o.m_wsMessage, o.m_wsFormName, c_wsOptOut, o.m_wsCustomerName,
                                   o.m_wsEmailAddress, o.m_wsFormData),
              u"ok");
}

TEST(FeedbackAddresses, ServiceAddressesUnderABase) {
    // The second argument is the path for an empty base; "/x" must not show up in the results that
    // have a base.
    EXPECT_EQ(WebServiceAddress(u"https://h.example/qvscripts/QVWebRedirector.dll", u"/x", u"IWebRedirector"),
              u"https://h.example/qvscripts/QVWebRedirector.dll/soap/IWebRedirector");
    EXPECT_EQ(WebServiceAddress(u"https://h.example/svc/", u"/x", u"IWebMessenger"),
              u"https://h.example/svc/soap/IWebMessenger")
        << "one trailing slash is dropped";
    EXPECT_EQ(WebServiceAddress(u"", u"/qvscripts/qvwebservices2.dll", u"IWebMessenger"),
              u"/qvscripts/qvwebservices2.dll/soap/IWebMessenger")
        << "the maker's site is empty in this build";
    // The last argument puts "wsdl" in place of "soap"; the rest of the address is built in the
    // same way.
    EXPECT_EQ(WebServiceAddress(u"https://h.example/svc/", u"/x", u"IWebMessenger", true),
              u"https://h.example/svc/wsdl/IWebMessenger");
}

TEST(FeedbackFile, TheManualFileHoldsEveryEntry) {
    TQVFeedbackSubmission k = Sample();
    // A bare line feed must come out as "\r\n" in the file. The form data is replaced too, to show
    // that "<opt out>" is written with its angle brackets and without the web encoding.
    k.m_wsMessage = u"line one\nline two";
    k.m_wsFormData = c_wsOptOut;
    // The accented letter is the single byte 0xE9 here, not UTF-8. The literal is split after
    // "\xE9" because a hex escape takes as many hex digits as follow, and the next letter, "e", is
    // one.
    EXPECT_EQ(BuildFeedbackFileText(k),
              "Kestrova Feedback Form Submission\r\n\r\n"
              "Product Name: " +
                  WideToUtf8(c_wsVersionDisplayText) +
                  "\r\n\r\n"
                  "Message:\r\nline one\r\nline two\r\n\r\n"
                  "Form Name: Main Form\r\n\r\n"
                  "Name: Ren\xE9"
                  "e\r\n\r\n"
                  "E-mail: renee@example.org\r\n\r\n"
                  "Additional Data: \r\n<opt out>\r\n");
    // The build's one version text: major, minor and release with the build.
    EXPECT_EQ(FeedbackAppName(), u"Kestrova " + IntToWide(QV_VERSION_MAJOR) + u"." + IntToWide(QV_VERSION_MINOR) + u"." +
                                     IntToWide(QV_VERSION_RELEASE) + u" (build " + IntToWide(QV_VERSION_BUILD) + u")");
}

}  // namespace
}  // namespace qv
