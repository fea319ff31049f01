// Loading a script file into a compared side through the installed script parser.
#include <cstdint>
#include <system_error>
#include <thread>

#include "QVCommonExceptions.h"
#include "QVKRV_Classes.h"
#include "QVKRV_ScriptParserIntf.h"
#include "QVKR_Utilities.h"

namespace qv {

namespace {

TQVScriptParserFactory& ParserFactory()
{
    static TQVScriptParserFactory s_pFactory;
    return s_pFactory;
}

// The extension (from the last "." of the last path part, the dot included) ends in "MDB":
// its last three characters after upper-casing, a shorter one padded with blanks on the left.
bool IsMdbFileName(const WideString& p_sFileName)
{
    const std::size_t iSlash = p_sFileName.find_last_of(u'/');
    const std::size_t iDot = p_sFileName.find_last_of(u'.');
    WideString wsExt;
    if (iDot != WideString::npos && (iSlash == WideString::npos || iDot > iSlash))
        wsExt = UpperCase(p_sFileName.substr(iDot));
    if (wsExt.size() < 3)
        wsExt.insert(0, 3 - wsExt.size(), u' ');
    return wsExt.compare(wsExt.size() - 3, 3, u"MDB") == 0;
}

}  // namespace

void SetScriptParserFactory(TQVScriptParserFactory p_pFactory)
{
    ParserFactory() = std::move(p_pFactory);
}

const TQVScriptParserFactory& GetScriptParserFactory()
{
    return ParserFactory();
}

void TDBStructure::LoadSQL(const WideString& p_sFileName, const TSetIntProc& p_pSetPos,
                           const TSetIntProc& p_pSetMax, const THandleErrorsProc& p_pHandleErrors,
                           bool p_bFilterSystemTables)
{
    const std::int32_t iMax = IsMdbFileName(p_sFileName) ? 1 : CountLinesInWideFile(p_sFileName);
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

    bool bErrorsHandled = false;
    try {
        oParser->BeginParse(p_sFileName, p_pSetPos, p_pSetMax, m_bUnicode);
        oParser->SetDBStructure(this);
        oParser->ParseWholeScript(p_pSetPos, p_pSetMax, p_bFilterSystemTables);
        oParser->EndParse();
        m_bContainsUnicodeChars = oParser->ContainsUnicodeChars();
        m_bDisabledConstraintsFound = oParser->DisabledConstraintsFound();
        bErrorsHandled = true;
        if (p_pHandleErrors)
            p_pHandleErrors(oParser->Errors(), p_sFileName);
        if (p_pSetPos)
            p_pSetPos(iMax);
    } catch (...) {
        // The messages logged before the failure usually say what went wrong; they reach the
        // handler before the exception goes on. A failing handler here must not hide the
        // original exception.
        if (!bErrorsHandled && p_pHandleErrors) {
            try {
                p_pHandleErrors(oParser->Errors(), p_sFileName);
            } catch (...) {
            }
        }
        throw;
    }
}

namespace {

void LoadSideQuietly(TDBStructure& p_oDB, const WideString& p_sFileName, TDBLoadOutcome& p_oOutcome,
                     bool p_bFilterSystemTables)
{
    TCollectExcludedObjects oCollect(p_oOutcome.m_oExcluded);
    try {
        p_oDB.LoadSQL(p_sFileName, {}, {},
                      [&p_oOutcome](const TQVStringList& p_oMessages, const WideString&) {
                          p_oOutcome.m_bMessages = true;
                          p_oOutcome.m_oMessages.Clear();
                          for (int i = 0; i < p_oMessages.Count(); ++i)
                              p_oOutcome.m_oMessages.Add(p_oMessages.WideStrings(i));
                      },
                      p_bFilterSystemTables);
    } catch (...) {
        p_oOutcome.m_pError = std::current_exception();
    }
}

void PublishExcludedObjects(const TDBLoadOutcome& p_oFirst, const TDBLoadOutcome& p_oSecond)
{
    PublishExcludedObjects(p_oFirst.m_oExcluded);
    if (!p_oFirst.m_pError)
        PublishExcludedObjects(p_oSecond.m_oExcluded);
}

}  // namespace

void LoadSQLSideBySide(TDBStructure& p_oFirst, const WideString& p_sFirstFile, TDBLoadOutcome& p_oFirstOutcome,
                       TDBStructure& p_oSecond, const WideString& p_sSecondFile, TDBLoadOutcome& p_oSecondOutcome,
                       bool p_bFilterSystemTables)
{
    std::thread oSecond;
    try {
        oSecond = std::thread(LoadSideQuietly, std::ref(p_oSecond), std::cref(p_sSecondFile),
                              std::ref(p_oSecondOutcome), p_bFilterSystemTables);
    } catch (const std::system_error&) {
        // No thread to be had: one side after the other, with the same outcomes.
        LoadSideQuietly(p_oFirst, p_sFirstFile, p_oFirstOutcome, p_bFilterSystemTables);
        LoadSideQuietly(p_oSecond, p_sSecondFile, p_oSecondOutcome, p_bFilterSystemTables);
        PublishExcludedObjects(p_oFirstOutcome, p_oSecondOutcome);
        return;
    }
    LoadSideQuietly(p_oFirst, p_sFirstFile, p_oFirstOutcome, p_bFilterSystemTables);
    oSecond.join();
    PublishExcludedObjects(p_oFirstOutcome, p_oSecondOutcome);
}

}  // namespace qv
