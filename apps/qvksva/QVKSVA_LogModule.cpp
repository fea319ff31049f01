// The logging module (qvksva-log.so): the logging library behind the program's log, loaded
// only when the logging configuration turns logging on. It shows the program nothing but
// the plain C entry points below; the program binds all of them when it loads the module.
#include <exception>
#include <string>

#include <log4cxx/fileappender.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/xml/xmllayout.h>

namespace {

void Off(const log4cxx::LoggerPtr& p_pRoot) {
    p_pRoot->removeAllAppenders();
    p_pRoot->setLevel(log4cxx::Level::getOff());
}

}  // namespace

extern "C" {

// A file appender with the XML layout on the root logger at the given level; 0 (logging off)
// when the log file cannot be opened.
__attribute__((visibility("default"))) int QVKSVA_LogConfigure(const char* p_sLevel, const char* p_sFile) {
    log4cxx::LoggerPtr pRoot = log4cxx::Logger::getRootLogger();
    Off(pRoot);
    try {
        auto pLayout = std::make_shared<log4cxx::xml::XMLLayout>();
        auto pAppender = std::make_shared<log4cxx::FileAppender>(pLayout, std::string(p_sFile), true);
        pRoot->addAppender(pAppender);
        pRoot->setLevel(log4cxx::Level::toLevel(std::string(p_sLevel), log4cxx::Level::getOff()));
        return 1;
    } catch (const std::exception&) {
        Off(pRoot);
        return 0;
    }
}

__attribute__((visibility("default"))) void QVKSVA_LogDebug(const char* p_sText) {
    log4cxx::LoggerPtr pRoot = log4cxx::Logger::getRootLogger();
    if (!pRoot->getAllAppenders().empty() && pRoot->isDebugEnabled()) LOG4CXX_DEBUG(pRoot, std::string(p_sText));
}

__attribute__((visibility("default"))) void QVKSVA_LogError(const char* p_sText) {
    log4cxx::LoggerPtr pRoot = log4cxx::Logger::getRootLogger();
    if (!pRoot->getAllAppenders().empty() && pRoot->isErrorEnabled()) LOG4CXX_ERROR(pRoot, std::string(p_sText));
}

__attribute__((visibility("default"))) void QVKSVA_LogOff() { Off(log4cxx::Logger::getRootLogger()); }

__attribute__((visibility("default"))) void QVKSVA_LogShutdown() { log4cxx::LogManager::shutdown(); }

}  // extern "C"
