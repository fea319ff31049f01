#include "QVKRV_ReportTransform.h"

#include <libexslt/exslt.h>
#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlIO.h>
#include <libxslt/documents.h>
#include <libxslt/imports.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <condition_variable>
#include <thread>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>

#include "QVFormat.h"
#include "QVFileNames.h"

namespace qv {

EQVReportParseError::EQVReportParseError(const WideString& p_wsWhat, const WideString& p_wsFileName, int p_iErrorCode,
                                         const WideString& p_wsReason, int p_iLine, int p_iPosition,
                                         const WideString& p_wsLineText)
    : Exception(FormatWide(u"An error occurred while parsing the %s (\"%s\").  \r\n\r\nThe error given was error %d, "
                           u"\r\nError description: %s\r\nIt occurred on line %d at position %d.  The associated "
                           u"line text was: \r\n\"%s\"",
                           {p_wsWhat, p_wsFileName, p_iErrorCode, p_wsReason, p_iLine, p_iPosition, p_wsLineText})),
      m_wsWhat(p_wsWhat),
      m_wsFileName(p_wsFileName),
      m_iErrorCode(p_iErrorCode),
      m_wsReason(p_wsReason),
      m_iLine(p_iLine),
      m_iPosition(p_iPosition),
      m_wsLineText(p_wsLineText) {}

namespace {

namespace fs = std::filesystem;

// Network off, no external entities or DTDs (no XML_PARSE_NOENT, XML_PARSE_DTDLOAD), and
// libxml2's messages collected instead of printed.
constexpr int c_iParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
// Stylesheets the way libxslt expects them: CDATA sections as plain text.
constexpr int c_iStyleParseOptions = c_iParseOptions | XML_PARSE_NOCDATA;

// A parse error as libxml2 reported it.
struct TParseFailure {
    WideString m_wsWhat;
    WideString m_wsFileName;
    int m_iCode = 0;
    WideString m_wsReason;
    int m_iLine = 0;
    int m_iPosition = 0;
    WideString m_wsLineText;
};

// What one transform may read, and what it met. Set for the duration of one
// TransformReportFile on its thread; libxslt's callbacks find it here.
struct TTransformRun {
    fs::path m_oTemplateFolder;  // canonical
    std::string m_sMessages;     // libxslt's and libxml2's messages, as they came
    WideString m_wsRefusal;      // the first thing the template was refused
    std::optional<TParseFailure> m_oIncludeParseFailure;
};
thread_local TTransformRun* t_pRun = nullptr;

WideString Trimmed(std::string p_s) {
    while (!p_s.empty() && (p_s.back() == '\n' || p_s.back() == '\r' || p_s.back() == ' ')) p_s.pop_back();
    return Utf8ToWide(p_s);
}

std::string ReadFileBytes(const WideString& p_wsFileName) {
    std::ifstream oIn(WideToFileName(p_wsFileName), std::ios::binary);
    if (!oIn) {
        const int iError = errno;
        throw EInOutError(u"Cannot open file \"" + p_wsFileName + u"\". " + Utf8ToWide(std::strerror(iError)));
    }
    return std::string(std::istreambuf_iterator<char>(oIn), std::istreambuf_iterator<char>());
}

// Line p_iLine (1-based) of the file's text, without its line break: UTF-16LE after FF FE,
// else UTF-8 (with or without its mark), as libxml2 read it.
WideString LineOfFile(const std::string& p_sBytes, int p_iLine) {
    WideString wsText;
    if (p_sBytes.size() >= 2 && static_cast<unsigned char>(p_sBytes[0]) == 0xFF &&
        static_cast<unsigned char>(p_sBytes[1]) == 0xFE) {
        for (std::size_t i = 2; i + 1 < p_sBytes.size(); i += 2)
            wsText += static_cast<char16_t>(static_cast<unsigned char>(p_sBytes[i]) |
                                            (static_cast<unsigned char>(p_sBytes[i + 1]) << 8));
    } else {
        const bool bMark = p_sBytes.rfind("\xEF\xBB\xBF", 0) == 0;
        wsText = Utf8ToWide(std::string_view(p_sBytes).substr(bMark ? 3 : 0));
    }
    int iLine = 1;
    std::size_t iStart = 0;
    while (iLine < p_iLine) {
        const std::size_t iBreak = wsText.find(u'\n', iStart);
        if (iBreak == WideString::npos) return WideString();
        iStart = iBreak + 1;
        ++iLine;
    }
    WideString wsLine = wsText.substr(iStart, wsText.find(u'\n', iStart) - iStart);
    if (!wsLine.empty() && wsLine.back() == u'\r') wsLine.pop_back();
    return wsLine;
}

struct TDocFree {
    void operator()(xmlDoc* p) const { xmlFreeDoc(p); }
};
using TDocPtr = std::unique_ptr<xmlDoc, TDocFree>;
struct TParserCtxtFree {
    void operator()(xmlParserCtxt* p) const { xmlFreeParserCtxt(p); }
};
struct TStylesheetFree {
    void operator()(xsltStylesheet* p) const { xsltFreeStylesheet(p); }
};
struct TTransformContextFree {
    void operator()(xsltTransformContext* p) const { xsltFreeTransformContext(p); }
};

// The first error libxml2 raises while one document is parsed (it goes on after some
// well-formedness errors, and its last error is then only a consequence of the first).
thread_local const xmlError* t_pFirstErrorSeen = nullptr;
thread_local xmlError t_oFirstError;

void KeepFirstError(void*, xmlErrorPtr p_pError) {
    if (p_pError == nullptr || p_pError->level < XML_ERR_ERROR || t_pFirstErrorSeen != nullptr) return;
    xmlResetError(&t_oFirstError);
    xmlCopyError(p_pError, &t_oFirstError);
    t_pFirstErrorSeen = &t_oFirstError;
}

// Parses the bytes of a file. With p_pDict the document shares that dictionary (documents
// that become part of a stylesheet must). A parse error fills p_oFailure and gives null.
xmlDocPtr ParseBytes(const std::string& p_sBytes, const WideString& p_wsFileName, const WideString& p_wsWhat,
                     int p_iOptions, xmlDictPtr p_pDict, TParseFailure& p_oFailure) {
    std::unique_ptr<xmlParserCtxt, TParserCtxtFree> oCtxt(xmlNewParserCtxt());
    if (!oCtxt) throw EQVReportTransformError(u"Out of memory while reading \"" + p_wsFileName + u"\"");
    if (p_pDict != nullptr) {
        if (oCtxt->dict != nullptr) xmlDictFree(oCtxt->dict);
        oCtxt->dict = p_pDict;
        xmlDictReference(p_pDict);
    }
    oCtxt->sax->serror = KeepFirstError;
    t_pFirstErrorSeen = nullptr;
    const std::string sUrl = WideToUtf8(p_wsFileName);
    xmlDocPtr pDoc = xmlCtxtReadMemory(oCtxt.get(), p_sBytes.data(), static_cast<int>(p_sBytes.size()), sUrl.c_str(),
                                       nullptr, p_iOptions);
    if (pDoc != nullptr && oCtxt->wellFormed && oCtxt->nsWellFormed) {
        xmlResetError(&t_oFirstError);
        t_pFirstErrorSeen = nullptr;
        return pDoc;
    }
    if (pDoc != nullptr) xmlFreeDoc(pDoc);
    const xmlError* pError = t_pFirstErrorSeen != nullptr ? t_pFirstErrorSeen : xmlCtxtGetLastError(oCtxt.get());
    p_oFailure.m_wsWhat = p_wsWhat;
    p_oFailure.m_wsFileName = p_wsFileName;
    if (pError != nullptr) {
        p_oFailure.m_iCode = pError->code;
        p_oFailure.m_wsReason = Trimmed(pError->message != nullptr ? pError->message : "");
        p_oFailure.m_iLine = pError->line;
        p_oFailure.m_iPosition = pError->int2;
    }
    if (p_oFailure.m_wsReason.empty()) p_oFailure.m_wsReason = u"The file could not be parsed";
    p_oFailure.m_wsLineText = LineOfFile(p_sBytes, p_oFailure.m_iLine);
    xmlResetError(&t_oFirstError);
    t_pFirstErrorSeen = nullptr;
    return nullptr;
}

[[noreturn]] void ThrowParseFailure(const TParseFailure& p_o) {
    throw EQVReportParseError(p_o.m_wsWhat, p_o.m_wsFileName, p_o.m_iCode, p_o.m_wsReason, p_o.m_iLine,
                              p_o.m_iPosition, p_o.m_wsLineText);
}

TDocPtr ParseFile(const WideString& p_wsFileName, const WideString& p_wsWhat, int p_iOptions) {
    TParseFailure oFailure;
    xmlDocPtr pDoc = ParseBytes(ReadFileBytes(p_wsFileName), p_wsFileName, p_wsWhat, p_iOptions, nullptr, oFailure);
    if (pDoc == nullptr) ThrowParseFailure(oFailure);
    return TDocPtr(pDoc);
}

// ---- what a template may do ------------------------------------------------------------------

void StopTransform(xsltTransformContextPtr p_pCtxt) {
    if (p_pCtxt != nullptr) p_pCtxt->state = XSLT_STATE_STOPPED;
}

void Refuse(xsltTransformContextPtr p_pCtxt, const WideString& p_wsWhat) {
    if (t_pRun != nullptr && t_pRun->m_wsRefusal.empty()) t_pRun->m_wsRefusal = p_wsWhat;
    StopTransform(p_pCtxt);
}

// A file the template may read: a regular file directly in its own folder, once links are
// resolved.
bool IsReadableByTemplate(const char* p_sPath) {
    if (t_pRun == nullptr || p_sPath == nullptr) return false;
    std::error_code ec;
    const fs::path oPath = fs::canonical(fs::path(p_sPath), ec);
    if (ec) return false;
    return oPath.parent_path() == t_pRun->m_oTemplateFolder && fs::is_regular_file(oPath, ec);
}

int CheckReadFile(xsltSecurityPrefsPtr, xsltTransformContextPtr p_pCtxt, const char* p_sPath) {
    if (IsReadableByTemplate(p_sPath)) return 1;
    Refuse(p_pCtxt, u"it tried to read the file \"" + Utf8ToWide(p_sPath != nullptr ? p_sPath : "") +
                        u"\", which is not in the report templates folder");
    return 0;
}

int RefuseWriteFile(xsltSecurityPrefsPtr, xsltTransformContextPtr p_pCtxt, const char* p_sPath) {
    Refuse(p_pCtxt, u"it tried to write the file \"" + Utf8ToWide(p_sPath != nullptr ? p_sPath : "") + u"\"");
    return 0;
}

int RefuseCreateFolder(xsltSecurityPrefsPtr, xsltTransformContextPtr p_pCtxt, const char* p_sPath) {
    Refuse(p_pCtxt, u"it tried to create the folder \"" + Utf8ToWide(p_sPath != nullptr ? p_sPath : "") + u"\"");
    return 0;
}

int RefuseReadNetwork(xsltSecurityPrefsPtr, xsltTransformContextPtr p_pCtxt, const char* p_sUrl) {
    Refuse(p_pCtxt, u"it tried to read \"" + Utf8ToWide(p_sUrl != nullptr ? p_sUrl : "") + u"\" from the network");
    return 0;
}

int RefuseWriteNetwork(xsltSecurityPrefsPtr, xsltTransformContextPtr p_pCtxt, const char* p_sUrl) {
    Refuse(p_pCtxt, u"it tried to write to \"" + Utf8ToWide(p_sUrl != nullptr ? p_sUrl : "") + u"\" over the network");
    return 0;
}

// The loader of xsl:include, xsl:import and document(). libxslt asks the security
// preferences first; the folder is checked here again so that no road past them reads a
// file, and the file is parsed with the same options as the template itself.
xmlDocPtr LoadDocument(const xmlChar* p_sUri, xmlDictPtr p_pDict, int, void* p_pCtxt, xsltLoadType p_kType) {
    xsltTransformContextPtr pTransform =
        p_kType == XSLT_LOAD_DOCUMENT ? static_cast<xsltTransformContextPtr>(p_pCtxt) : nullptr;
    if (t_pRun == nullptr || p_sUri == nullptr) return nullptr;
    std::unique_ptr<xmlURI, decltype(&xmlFreeURI)> oUri(xmlParseURI(reinterpret_cast<const char*>(p_sUri)),
                                                        &xmlFreeURI);
    const char* sUri = reinterpret_cast<const char*>(p_sUri);
    if (!oUri || (oUri->scheme != nullptr && std::strcmp(oUri->scheme, "file") != 0)) {
        RefuseReadNetwork(nullptr, pTransform, sUri);
        return nullptr;
    }
    if (!IsReadableByTemplate(oUri->path)) {
        CheckReadFile(nullptr, pTransform, oUri->path != nullptr ? oUri->path : sUri);
        return nullptr;
    }
    const WideString wsFile = Utf8ToWide(oUri->path);
    std::string sBytes;
    try {
        sBytes = ReadFileBytes(wsFile);
    } catch (const Exception& e) {
        t_pRun->m_sMessages += e.what();
        t_pRun->m_sMessages += '\n';
        return nullptr;
    }
    TParseFailure oFailure;
    xmlDocPtr pDoc = ParseBytes(sBytes, wsFile, c_wsReportTemplateFileWhat,
                                p_kType == XSLT_LOAD_DOCUMENT ? c_iParseOptions : c_iStyleParseOptions,
                                p_kType == XSLT_LOAD_DOCUMENT ? nullptr : p_pDict, oFailure);
    if (pDoc == nullptr && !t_pRun->m_oIncludeParseFailure) t_pRun->m_oIncludeParseFailure = oFailure;
    return pDoc;
}

void CollectMessage(void*, const char* p_sFormat, ...) {
    char aBuffer[4096];
    va_list oArgs;
    va_start(oArgs, p_sFormat);
    std::vsnprintf(aBuffer, sizeof aBuffer, p_sFormat, oArgs);
    va_end(oArgs);
    if (t_pRun != nullptr) t_pRun->m_sMessages += aBuffer;
}

xsltSecurityPrefsPtr g_pSecurity = nullptr;

// libxml2's and libxslt's own allocations, counted: while a transform runs under a memory
// bound, the first allocation that takes them past it stops the transform (as the watch
// does), and a large one (a string or buffer grown, whose failure the libraries report as
// out of memory) is refused, so that a template doubling a string at each step ends at the
// bound and not one doubling beyond it, as a watch that looks every few milliseconds would
// let it. Small allocations still succeed: the libraries do not all survive their failure.
// The count is what the allocator gives (allocations from before the counting began are
// taken off as they are freed, which only lowers the count); a bound is set against the
// count at its start.
std::atomic<long long> g_iXmlBytes{0};
std::atomic<long long> g_iXmlCeiling{0};  // the count an allocation may not pass; 0: none
std::atomic<bool> g_bXmlCeilingMet{false};
std::atomic<xsltTransformContextPtr> g_pCeilingContext{nullptr};
constexpr long long c_iLargeAllocation = 1 << 20;

bool PassesCeiling(long long p_iMore) {
    const long long iCeiling = g_iXmlCeiling.load(std::memory_order_relaxed);
    if (iCeiling == 0 || g_iXmlBytes.load(std::memory_order_relaxed) + p_iMore <= iCeiling) return true;
    if (!g_bXmlCeilingMet.exchange(true))
        if (xsltTransformContextPtr pCtxt = g_pCeilingContext.load()) {
            __atomic_store_n(&pCtxt->state, XSLT_STATE_STOPPED, __ATOMIC_SEQ_CST);
            if (pCtxt->xpathCtxt != nullptr) __atomic_store_n(&pCtxt->xpathCtxt->opLimit, 1UL, __ATOMIC_SEQ_CST);
        }
    return p_iMore < c_iLargeAllocation;
}

void* CountedMalloc(std::size_t p_iSize) {
    if (!PassesCeiling(static_cast<long long>(p_iSize))) return nullptr;
    void* p = std::malloc(p_iSize);
    if (p != nullptr) g_iXmlBytes += static_cast<long long>(::malloc_usable_size(p));
    return p;
}

void* CountedRealloc(void* p_pOld, std::size_t p_iSize) {
    const long long iOld = p_pOld != nullptr ? static_cast<long long>(::malloc_usable_size(p_pOld)) : 0;
    if (!PassesCeiling(static_cast<long long>(p_iSize) - iOld)) return nullptr;
    void* p = std::realloc(p_pOld, p_iSize);
    if (p != nullptr) g_iXmlBytes += static_cast<long long>(::malloc_usable_size(p)) - iOld;
    return p;
}

void CountedFree(void* p) {
    if (p == nullptr) return;
    g_iXmlBytes -= static_cast<long long>(::malloc_usable_size(p));
    std::free(p);
}

char* CountedStrdup(const char* p_s) {
    const std::size_t n = std::strlen(p_s) + 1;
    auto* p = static_cast<char*>(CountedMalloc(n));
    if (p != nullptr) std::memcpy(p, p_s, n);
    return p;
}

// The bound on the libraries' allocations for one transform.
class TXmlMemoryCeiling {
public:
    TXmlMemoryCeiling(xsltTransformContextPtr p_pCtxt, std::size_t p_iBytes) {
        g_bXmlCeilingMet.store(false);
        g_pCeilingContext.store(p_pCtxt);
        g_iXmlCeiling.store(g_iXmlBytes.load() + static_cast<long long>(p_iBytes));
    }
    ~TXmlMemoryCeiling() {
        g_iXmlCeiling.store(0);
        g_pCeilingContext.store(nullptr);
    }
    TXmlMemoryCeiling(const TXmlMemoryCeiling&) = delete;
    TXmlMemoryCeiling& operator=(const TXmlMemoryCeiling&) = delete;
    static bool Met() { return g_bXmlCeilingMet.load(); }
};

// libxslt's settings are process-wide; they are made once, before the first transform.
void InitialiseXslt() {
    static std::once_flag s_oOnce;
    std::call_once(s_oOnce, [] {
        xmlMemSetup(CountedFree, CountedMalloc, CountedRealloc, CountedStrdup);
        xmlInitParser();
        exsltRegisterAll();
        g_pSecurity = xsltNewSecurityPrefs();
        xsltSetSecurityPrefs(g_pSecurity, XSLT_SECPREF_READ_FILE, CheckReadFile);
        xsltSetSecurityPrefs(g_pSecurity, XSLT_SECPREF_WRITE_FILE, RefuseWriteFile);
        xsltSetSecurityPrefs(g_pSecurity, XSLT_SECPREF_CREATE_DIRECTORY, RefuseCreateFolder);
        xsltSetSecurityPrefs(g_pSecurity, XSLT_SECPREF_READ_NETWORK, RefuseReadNetwork);
        xsltSetSecurityPrefs(g_pSecurity, XSLT_SECPREF_WRITE_NETWORK, RefuseWriteNetwork);
        // Includes and imports are checked against the default preferences.
        xsltSetDefaultSecurityPrefs(g_pSecurity);
        xsltSetLoaderFunc(LoadDocument);
        xsltSetGenericErrorFunc(nullptr, CollectMessage);
    });
}

// Makes the run current on this thread and routes libxml2's messages to it, for one scope.
class TRunScope {
public:
    explicit TRunScope(TTransformRun& p_oRun)
        : m_pOldRun(t_pRun), m_pOldHandler(xmlGenericError), m_pOldContext(xmlGenericErrorContext) {
        t_pRun = &p_oRun;
        xmlSetGenericErrorFunc(nullptr, CollectMessage);
    }
    ~TRunScope() {
        xmlSetGenericErrorFunc(m_pOldContext, m_pOldHandler);
        t_pRun = m_pOldRun;
    }
    TRunScope(const TRunScope&) = delete;
    TRunScope& operator=(const TRunScope&) = delete;

private:
    TTransformRun* m_pOldRun;
    xmlGenericErrorFunc m_pOldHandler;
    void* m_pOldContext;
};

// The collected messages, one per line, at most a screenful.
WideString MessageLines(const std::string& p_sMessages) {
    std::istringstream oIn(p_sMessages);
    std::string sLine;
    WideString wsOut;
    int iLines = 0;
    while (std::getline(oIn, sLine)) {
        if (sLine.empty()) continue;
        if (++iLines > 12) {
            wsOut += u"\r\n...";
            break;
        }
        wsOut += u"\r\n" + Utf8ToWide(sLine);
    }
    return wsOut;
}

std::string SerializeResult(xmlDocPtr p_pResult, xsltStylesheetPtr p_pStyle) {
    // A buffer without an encoder takes the characters as UTF-8, whatever the stylesheet's
    // xsl:output names; the caller writes the text in the report file's own encoding.
    xmlOutputBufferPtr pBuffer = xmlAllocOutputBuffer(nullptr);
    if (pBuffer == nullptr) throw EQVReportTransformError(u"Out of memory while writing the report");
    const int iWritten = xsltSaveResultTo(pBuffer, p_pResult, p_pStyle);
    std::string sText;
    if (iWritten >= 0) {
        const xmlChar* pContent = xmlOutputBufferGetContent(pBuffer);
        if (pContent != nullptr)
            sText.assign(reinterpret_cast<const char*>(pContent), xmlOutputBufferGetSize(pBuffer));
    }
    xmlOutputBufferClose(pBuffer);
    if (iWritten < 0) throw EQVReportTransformError(u"The transformed report could not be written out");
    return sText;
}

// Resident memory of the process in bytes (0 when it cannot be told).
std::size_t ResidentBytes() {
    std::ifstream oIn("/proc/self/statm");
    std::size_t iPages = 0, iResident = 0;
    if (!(oIn >> iPages >> iResident)) return 0;
    return iResident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Watches one transform from a thread of its own: past its time or memory, or when it is
// cancelled, the transform is told to stop (libxslt looks at its state between
// instructions, as xsl:message terminate="yes" has it do), and the reason is kept.
class TTransformWatch {
public:
    enum TReason { trNone,
                   trTime,
                   trMemory,
                   trCancel };

    TTransformWatch(xsltTransformContextPtr p_pCtxt, const TQVReportTransformLimits& p_oLimits)
        : m_pCtxt(p_pCtxt), m_oLimits(p_oLimits), m_iStartBytes(ResidentBytes()), m_oDeadline(std::chrono::steady_clock::now() + p_oLimits.m_oTime), m_oThread([this] { Watch(); }) {}
    ~TTransformWatch() {
        {
            std::lock_guard<std::mutex> oLock(m_oMutex);
            m_bDone = true;
        }
        m_oWake.notify_one();
        m_oThread.join();
    }
    TTransformWatch(const TTransformWatch&) = delete;
    TTransformWatch& operator=(const TTransformWatch&) = delete;

    TReason Reason() const { return m_kReason.load(); }

private:
    void Watch() {
        std::unique_lock<std::mutex> oLock(m_oMutex);
        while (!m_bDone) {
            m_oWake.wait_for(oLock, std::chrono::milliseconds(20));
            if (m_bDone) break;
            TReason kReason = trNone;
            if (m_oLimits.m_pCancel != nullptr && m_oLimits.m_pCancel->load())
                kReason = trCancel;
            else if (std::chrono::steady_clock::now() >= m_oDeadline)
                kReason = trTime;
            else if (const std::size_t iNow = ResidentBytes(); iNow > m_iStartBytes + m_oLimits.m_iMemoryBytes)
                kReason = trMemory;
            if (kReason == trNone) continue;
            m_kReason.store(kReason);
            __atomic_store_n(&m_pCtxt->state, XSLT_STATE_STOPPED, __ATOMIC_SEQ_CST);
            // One XPath expression can run without end too (a predicate in a predicate in a
            // predicate): libxml2 counts its steps against the context's limit, which now
            // ends it at its next step.
            if (m_pCtxt->xpathCtxt != nullptr) __atomic_store_n(&m_pCtxt->xpathCtxt->opLimit, 1UL, __ATOMIC_SEQ_CST);
            break;
        }
    }

    xsltTransformContextPtr m_pCtxt;
    TQVReportTransformLimits m_oLimits;
    std::size_t m_iStartBytes;
    std::chrono::steady_clock::time_point m_oDeadline;
    std::atomic<TReason> m_kReason{trNone};
    std::mutex m_oMutex;
    std::condition_variable m_oWake;
    bool m_bDone = false;
    std::thread m_oThread;  // last: started once the rest is there
};

}  // namespace

WideString TransformReportFile(const WideString& p_wsDataFile, const WideString& p_wsTemplateFile,
                               std::string* p_pDeclaredEncoding, const TQVReportTransformLimits& p_oLimits) {
    InitialiseXslt();
    TTransformRun oRun;
    std::error_code ec;
    oRun.m_oTemplateFolder = fs::canonical(fs::path(WideToFileName(p_wsTemplateFile)).parent_path(), ec);
    TRunScope oScope(oRun);

    TDocPtr oData = ParseFile(p_wsDataFile, c_wsReportDataFileWhat, c_iParseOptions);
    TDocPtr oTemplate = ParseFile(p_wsTemplateFile, c_wsReportTemplateFileWhat, c_iStyleParseOptions);

    const WideString wsStopped = u"The report template \"" + p_wsTemplateFile + u"\" was stopped: ";
    const WideString wsRule =
        u". Report templates may read only files of their own folder, and may not write files "
        u"or use the network.";
    std::unique_ptr<xsltStylesheet, TStylesheetFree> oStyle(xsltParseStylesheetDoc(oTemplate.get()));
    if (!oStyle) {
        if (!oRun.m_wsRefusal.empty()) throw EQVReportTransformError(wsStopped + oRun.m_wsRefusal + wsRule);
        if (oRun.m_oIncludeParseFailure) ThrowParseFailure(*oRun.m_oIncludeParseFailure);
        throw EQVReportTransformError(u"The report template file \"" + p_wsTemplateFile +
                                      u"\" is not a usable XSL stylesheet:" + MessageLines(oRun.m_sMessages));
    }
    oTemplate.release();  // the stylesheet owns it now

    std::unique_ptr<xsltTransformContext, TTransformContextFree> oCtxt(
        xsltNewTransformContext(oStyle.get(), oData.get()));
    if (!oCtxt) throw EQVReportTransformError(u"Out of memory while transforming the report");
    xsltSetCtxtSecurityPrefs(g_pSecurity, oCtxt.get());
    xsltSetCtxtParseOptions(oCtxt.get(), c_iParseOptions);
    xsltSetTransformErrorFunc(oCtxt.get(), nullptr, CollectMessage);
    // The steps of XPath expressions are counted (against a limit no template reaches), so
    // that the watch can end an expression that runs long by lowering the limit.
    if (oCtxt->xpathCtxt != nullptr) {
        oCtxt->xpathCtxt->opCount = 0;
        oCtxt->xpathCtxt->opLimit = ~0UL;
    }
    TTransformWatch::TReason kStopped = TTransformWatch::trNone;
    TDocPtr oResult;
    {
        TTransformWatch oWatch(oCtxt.get(), p_oLimits);
        const TXmlMemoryCeiling oCeiling(oCtxt.get(), p_oLimits.m_iMemoryBytes);
        oResult.reset(xsltApplyStylesheetUser(oStyle.get(), oData.get(), nullptr, nullptr, nullptr, oCtxt.get()));
        kStopped = oWatch.Reason();
        if (kStopped == TTransformWatch::trNone && TXmlMemoryCeiling::Met()) kStopped = TTransformWatch::trMemory;
    }
    const xsltTransformState kState = oCtxt->state;
    oCtxt.reset();

    if (kStopped == TTransformWatch::trCancel)
        throw EQVReportTransformError(u"The report template \"" + p_wsTemplateFile + u"\" was cancelled.");
    if (kStopped != TTransformWatch::trNone) {
        const long long iSeconds =
            std::chrono::duration_cast<std::chrono::milliseconds>(p_oLimits.m_oTime).count() / 1000;
        const long long iMegabytes = static_cast<long long>(p_oLimits.m_iMemoryBytes >> 20);
        const WideString wsSeconds = iSeconds >= 1 ? IntToWide(iSeconds) + u" seconds"
                                                   : IntToWide(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                   p_oLimits.m_oTime)
                                                                   .count()) +
                                                         u" ms";
        throw EQVReportTransformError(
            wsStopped +
            (kStopped == TTransformWatch::trTime ? u"it ran longer than " + wsSeconds
                                                 : u"it needed more than " + IntToWide(iMegabytes) + u" MB of memory") +
            u". A report template may run for at most " + wsSeconds + u" and take at most " + IntToWide(iMegabytes) +
            u" MB of memory.");
    }

    if (!oRun.m_wsRefusal.empty()) throw EQVReportTransformError(wsStopped + oRun.m_wsRefusal + wsRule);
    if (!oResult || kState != XSLT_STATE_OK)
        throw EQVReportTransformError(u"The report template \"" + p_wsTemplateFile +
                                      u"\" could not transform the report data:" + MessageLines(oRun.m_sMessages));
    if (p_pDeclaredEncoding != nullptr) {
        const xmlChar* pEncoding = nullptr;
        XSLT_GET_IMPORT_PTR(pEncoding, oStyle.get(), encoding);
        p_pDeclaredEncoding->clear();
        // Plain text carries no declaration of its own, but its template's xsl:output still
        // names the encoding it is meant to be read in.
        if (pEncoding != nullptr)
            for (const xmlChar* p = pEncoding; *p != 0; ++p)
                p_pDeclaredEncoding->push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*p))));
    }
    return Utf8ToWide(SerializeResult(oResult.get(), oStyle.get()));
}

}  // namespace qv
