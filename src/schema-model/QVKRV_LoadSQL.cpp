// Loading a script file into a compared side through the installed script parser.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <thread>

#include "QVCommonExceptions.h"
#include "QVFileNames.h"
#include "QVKRV_Classes.h"
#include "QVKRV_ParseMessages.h"
#include "QVKRV_ScriptParserIntf.h"
#include "QVKR_WideFileLines.h"

namespace qv {

namespace {

TQVScriptParserFactory& ParserFactory() {
    static TQVScriptParserFactory s_pFactory;
    return s_pFactory;
}

// The extension (from the last "." of the last path part, the dot included) ends in "MDB":
// its last three characters after upper-casing, a shorter one padded with blanks on the left.
bool IsMdbFileName(const WideString& p_sFileName) {
    const std::size_t iSlash = p_sFileName.find_last_of(u'/');
    const std::size_t iDot = p_sFileName.find_last_of(u'.');
    WideString wsExt;
    if (iDot != WideString::npos && (iSlash == WideString::npos || iDot > iSlash))
        wsExt = UpperCase(p_sFileName.substr(iDot));
    if (wsExt.size() < 3)
        wsExt.insert(0, 3 - wsExt.size(), u' ');
    return wsExt.compare(wsExt.size() - 3, 3, u"MDB") == 0;
}

// The parse messages to the handler, after one saying how a file without a byte-order mark
// was read when it was not plain ASCII: the encoding chosen by its bytes is for the user to
// see.
void HandleMessagesWithEncoding(const TQVScriptParserIntf& p_oParser, const WideString& p_sFileName,
                                const THandleErrorsProc& p_pHandleErrors) {
    const WideString wsEncoding = p_oParser.EncodingDescription();
    if (wsEncoding.empty()) {
        p_pHandleErrors(p_oParser.Messages(), p_sFileName);
        return;
    }
    // It is said of the whole file, and stands at its first line, where the reading began.
    std::vector<TQVParseMessage> aMessages{CataloguedMessage(pmScriptReadAsEncoding, {MessageArg(wsEncoding)})};
    aMessages.front().m_iLine = 1;
    const std::vector<TQVParseMessage>& aParsed = p_oParser.Messages();
    aMessages.insert(aMessages.end(), aParsed.begin(), aParsed.end());
    p_pHandleErrors(aMessages, p_sFileName);
}

}  // namespace

void SetScriptParserFactory(TQVScriptParserFactory p_pFactory) {
    ParserFactory() = std::move(p_pFactory);
}

const TQVScriptParserFactory& GetScriptParserFactory() {
    return ParserFactory();
}

void TDBStructure::LoadSQL(const WideString& p_sFileName, const TSetIntProc& p_pSetPos,
                           const TSetIntProc& p_pSetMax, const THandleErrorsProc& p_pHandleErrors,
                           bool p_bFilterSystemTables, TExcludedObjectsOfOneParse* p_pExcluded) {
    if (p_pExcluded != nullptr)
        *p_pExcluded = TExcludedObjectsOfOneParse();
    // The line count is the progress's end; with nobody watching the progress the script is
    // not read for it, only opened, so that a file that cannot be opened fails as before.
    std::int32_t iMax = 1;
    if (!IsMdbFileName(p_sFileName)) {
        if (p_pSetPos || p_pSetMax)
            iMax = CountLinesInWideFile(p_sFileName);
        else
            CheckWideFileOpens(p_sFileName);
    }
    m_bContainsUnicodeChars = false;
    m_bDisabledConstraintsFound = false;
    if (p_pSetMax)
        p_pSetMax(iMax);
    if (p_pSetPos)
        p_pSetPos(0);

    const TQVScriptParserFactory& pFactory = ParserFactory();
    std::unique_ptr<TQVScriptParserIntf> oParser = pFactory ? pFactory() : nullptr;
    if (!oParser)
        throw EQVInternalError(u"LoadSQL: no script parser is installed");

    oParser->SetOptions(m_oOptions);
    bool bErrorsHandled = false;
    bool bStatementsBegun = false;
    // What the rules left out, however the parse ended.
    const auto KeepExcluded = [&] {
        if (p_pExcluded == nullptr || !bStatementsBegun)
            return;
        p_pExcluded->m_bStarted = true;
        p_pExcluded->m_aNames = oParser->ExcludedObjects();
    };
    try {
        oParser->BeginParse(p_sFileName, p_pSetPos, p_pSetMax, m_bUnicode);
        oParser->SetDBStructure(this);
        bStatementsBegun = true;
        oParser->ParseWholeScript(p_pSetPos, p_pSetMax, p_bFilterSystemTables);
        KeepExcluded();
        oParser->EndParse();
        m_bContainsUnicodeChars = oParser->ContainsUnicodeChars();
        m_bDisabledConstraintsFound = oParser->DisabledConstraintsFound();
        bErrorsHandled = true;
        if (p_pHandleErrors)
            HandleMessagesWithEncoding(*oParser, p_sFileName, p_pHandleErrors);
        if (p_pSetPos)
            p_pSetPos(iMax);
        // Statements of which not one gave an object: compared as an empty schema, every
        // object of the other side would seem missing from this one.
        if (oParser->StatementsGaveNoObject())
            throw EInOutError(u"Cannot read file \"" + p_sFileName + u"\". It holds " +
                              IntToWide(oParser->StatementsRead()) +
                              (oParser->StatementsRead() == 1 ? u" statement" : u" statements") +
                              u" but no object could be read from it");
    } catch (...) {
        KeepExcluded();
        // The messages logged before the failure usually say what went wrong; they reach the
        // handler before the exception goes on. A failing handler here must not hide the
        // original exception.
        if (!bErrorsHandled && p_pHandleErrors) {
            try {
                HandleMessagesWithEncoding(*oParser, p_sFileName, p_pHandleErrors);
            } catch (...) {
            }
        }
        throw;
    }
}

namespace {

// One side's messages, kept for the caller to report.
void KeepMessages(TDBLoadOutcome& p_oOutcome, const std::vector<TQVParseMessage>& p_aMessages) {
    p_oOutcome.m_bMessages = true;
    p_oOutcome.m_aMessages = p_aMessages;
}

void LoadSide(TDBStructure& p_oDB, const WideString& p_sFileName, TDBLoadOutcome& p_oOutcome,
              const TSetIntProc& p_pSetPos, const TSetIntProc& p_pSetMax, const THandleErrorsProc& p_pHandler,
              bool p_bFilterSystemTables, const std::function<bool()>& p_pCancelled) {
    // The reader gives its position after every statement: there a cancelled reading ends.
    TSetIntProc pSetPos = p_pSetPos;
    if (p_pCancelled)
        pSetPos = [&p_pSetPos, &p_pCancelled](std::int32_t p_iPos) {
            if (p_pCancelled())
                throw ECompareCancelled();
            if (p_pSetPos)
                p_pSetPos(p_iPos);
        };
    try {
        p_oDB.LoadSQL(p_sFileName, pSetPos, p_pSetMax, p_pHandler, p_bFilterSystemTables, &p_oOutcome.m_oExcluded);
    } catch (...) {
        p_oOutcome.m_pError = std::current_exception();
    }
}

// A side's reading begins to show: its status, then its progress from where it has got to.
void ShowSide(const TDBSideBySideWatch& p_oWatch, int p_iSide, std::int32_t p_iMax, std::int32_t p_iPos) {
    if (p_oWatch.m_pOnSideShown)
        p_oWatch.m_pOnSideShown(p_iSide);
    if (p_oWatch.m_pSetMax)
        p_oWatch.m_pSetMax(p_iMax);
    if (p_oWatch.m_pSetPos)
        p_oWatch.m_pSetPos(p_iPos);
}

// Both scripts together under 256 KB (a script that cannot be measured counts as large).
bool BothSmall(const WideString& p_sFirstFile, const WideString& p_sSecondFile) {
    constexpr std::uintmax_t c_iSmallBytes = 256 * 1024;
    std::error_code ec1, ec2;
    const std::uintmax_t iFirst = std::filesystem::file_size(std::filesystem::path(WideToFileName(p_sFirstFile)), ec1);
    const std::uintmax_t iSecond = std::filesystem::file_size(std::filesystem::path(WideToFileName(p_sSecondFile)), ec2);
    return !ec1 && !ec2 && iFirst + iSecond < c_iSmallBytes;
}

}  // namespace

void LoadSQLSideBySide(TDBStructure& p_oFirst, const WideString& p_sFirstFile, TDBLoadOutcome& p_oFirstOutcome,
                       TDBStructure& p_oSecond, const WideString& p_sSecondFile, TDBLoadOutcome& p_oSecondOutcome,
                       bool p_bFilterSystemTables, const TDBSideBySideWatch& p_oWatch) {
    // Each side keeps its own messages for the caller, who reports them in the order of a
    // reading of one side after the other.
    const THandleErrorsProc pFirstHandler = [&](const std::vector<TQVParseMessage>& p_aMessages, const WideString&) {
        KeepMessages(p_oFirstOutcome, p_aMessages);
    };
    const THandleErrorsProc pSecondHandler = [&](const std::vector<TQVParseMessage>& p_aMessages, const WideString&) {
        KeepMessages(p_oSecondOutcome, p_aMessages);
    };
    // The second side's progress is held back until the first side is done.
    std::atomic<bool> bSecondShown{false};
    std::atomic<std::int32_t> iSecondMax{100}, iSecondPos{0};
    TSetIntProc pSecondPos, pSecondMax;
    if (p_oWatch.m_pSetPos)
        pSecondPos = [&](std::int32_t p_i) {
            iSecondPos = p_i;
            if (bSecondShown)
                p_oWatch.m_pSetPos(p_i);
        };
    if (p_oWatch.m_pSetMax)
        pSecondMax = [&](std::int32_t p_i) {
            iSecondMax = p_i;
            if (bSecondShown)
                p_oWatch.m_pSetMax(p_i);
        };

    // One side after the other, with the same outcomes; after a failed first side the second
    // would never be reported.
    const auto OneAfterTheOther = [&] {
        ShowSide(p_oWatch, 0, 100, 0);
        LoadSide(p_oFirst, p_sFirstFile, p_oFirstOutcome, p_oWatch.m_pSetPos, p_oWatch.m_pSetMax, pFirstHandler,
                 p_bFilterSystemTables, p_oWatch.m_pCancelled);
        if (!p_oFirstOutcome.m_pError) {
            ShowSide(p_oWatch, 1, 100, 0);
            LoadSide(p_oSecond, p_sSecondFile, p_oSecondOutcome, p_oWatch.m_pSetPos, p_oWatch.m_pSetMax,
                     pSecondHandler, p_bFilterSystemTables, p_oWatch.m_pCancelled);
        }
    };
    // Two small scripts are read sooner than a thread starts.
    if (BothSmall(p_sFirstFile, p_sSecondFile)) return OneAfterTheOther();
    std::thread oSecond;
    try {
        oSecond = std::thread([&] {
            LoadSide(p_oSecond, p_sSecondFile, p_oSecondOutcome, pSecondPos, pSecondMax, pSecondHandler,
                     p_bFilterSystemTables, p_oWatch.m_pCancelled);
        });
    } catch (const std::system_error&) {
        // No thread to be had.
        return OneAfterTheOther();
    }
    ShowSide(p_oWatch, 0, 100, 0);
    LoadSide(p_oFirst, p_sFirstFile, p_oFirstOutcome, p_oWatch.m_pSetPos, p_oWatch.m_pSetMax, pFirstHandler,
             p_bFilterSystemTables, p_oWatch.m_pCancelled);
    if (!p_oFirstOutcome.m_pError) {
        bSecondShown = true;
        ShowSide(p_oWatch, 1, iSecondMax, iSecondPos);
    }
    oSecond.join();
}

}  // namespace qv
