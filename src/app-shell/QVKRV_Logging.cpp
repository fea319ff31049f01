#include "QVKRV_Logging.h"

#include <filesystem>

#include <log4cxx/fileappender.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/xml/xmllayout.h>

#include "QVTextFile.h"
#include "QVFileNames.h"

namespace qv {

namespace {
constexpr std::u16string_view c_wsRootPrefix = u"lumolog.rootLogger=";
constexpr std::u16string_view c_wsRootSuffix = u", fileAppender";
constexpr std::u16string_view c_wsFilePrefix = u"lumolog.appender.fileAppender.File=";

bool StartsWith(const WideString& p_ws, std::u16string_view p_wsPrefix) {
    return p_ws.size() >= p_wsPrefix.size() && p_ws.compare(0, p_wsPrefix.size(), p_wsPrefix) == 0;
}
}  // namespace

bool ReadLogConfigFile(const WideString& p_wsFileName, WideString& p_wsLevel, WideString& p_wsLogFile) {
    p_wsLevel.clear();
    p_wsLogFile.clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(WideToFileName(p_wsFileName)), ec)) return false;
    TQVTextFile oFile;
    oFile.AssignFile(p_wsFileName);
    oFile.Reset();
    while (!oFile.Eof()) {
        WideString wsLine;
        oFile.ReadLn(wsLine);
        if (StartsWith(wsLine, c_wsRootPrefix) && wsLine.size() >= c_wsRootPrefix.size() + c_wsRootSuffix.size() &&
            wsLine.compare(wsLine.size() - c_wsRootSuffix.size(), c_wsRootSuffix.size(), c_wsRootSuffix) == 0)
            p_wsLevel = wsLine.substr(c_wsRootPrefix.size(),
                                      wsLine.size() - c_wsRootPrefix.size() - c_wsRootSuffix.size());
        else if (StartsWith(wsLine, c_wsFilePrefix))
            p_wsLogFile = wsLine.substr(c_wsFilePrefix.size());
    }
    oFile.Close();
    return true;
}

void ConfigureLogging(const WideString& p_wsConfigFile) {
    log4cxx::LoggerPtr pRoot = log4cxx::Logger::getRootLogger();
    pRoot->removeAllAppenders();
    pRoot->setLevel(log4cxx::Level::getOff());
    WideString wsLevel, wsLogFile;
    try {
        if (!ReadLogConfigFile(p_wsConfigFile, wsLevel, wsLogFile) || wsLevel.empty() || wsLogFile.empty()) return;
        auto pLayout = std::make_shared<log4cxx::xml::XMLLayout>();
        auto pAppender = std::make_shared<log4cxx::FileAppender>(pLayout, WideToUtf8(wsLogFile), true);
        pRoot->addAppender(pAppender);
        pRoot->setLevel(log4cxx::Level::toLevel(WideToUtf8(wsLevel), log4cxx::Level::getOff()));
    } catch (const std::exception&) {
        // A configuration that cannot be read or a log file that cannot be opened leaves
        // logging off; it never stops the program.
        pRoot->removeAllAppenders();
        pRoot->setLevel(log4cxx::Level::getOff());
    }
}

void LogDebug(const WideString& p_wsText) {
    log4cxx::LoggerPtr pRoot = log4cxx::Logger::getRootLogger();
    if (!pRoot->getAllAppenders().empty() && pRoot->isDebugEnabled()) LOG4CXX_DEBUG(pRoot, WideToUtf8(p_wsText));
}

void LogError(const WideString& p_wsText) {
    log4cxx::LoggerPtr pRoot = log4cxx::Logger::getRootLogger();
    if (!pRoot->getAllAppenders().empty() && pRoot->isErrorEnabled()) LOG4CXX_ERROR(pRoot, WideToUtf8(p_wsText));
}

void ShutdownLogging() { log4cxx::LogManager::shutdown(); }

}  // namespace qv
