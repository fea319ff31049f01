// Shared set-up of the application-shell tests: a private key store and data folder, a
// fresh run state and settings context, and message boxes written to a captured stream.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "ComparisonRequestSupport.h"
#include "QVKRV_AppOptions.h"
#include "QVKRV_DBParserFactory.h"
#include "QVKRV_RunState.h"
#include "QVTestSupport.h"
#include "VistaHelper.h"

namespace qv::test {

// Files beside the tests: golden results, the fixtures of data/, and the shipped examples.
inline std::string Golden(const std::string& p_sName) { return std::string(QV_TEST_SOURCE_DIR) + "/golden/" + p_sName; }
inline std::string Data(const std::string& p_sName) { return std::string(QV_TEST_SOURCE_DIR) + "/data/" + p_sName; }
inline std::string Example(const std::string& p_sName) {
    return std::string(QV_TEST_SOURCE_DIR) + "/../../examples/" + p_sName;
}

// A script file's text as UTF-8, whatever its encoding (UTF-16 with FF FE, UTF-8 with its
// byte-order mark, otherwise ANSI; the samples' names are plain ASCII).
inline std::string ScriptText(const std::string& p_sFile) {
    const std::string sBytes = ReadBytes(p_sFile);
    if (sBytes.size() >= 2 && static_cast<unsigned char>(sBytes[0]) == 0xFF &&
        static_cast<unsigned char>(sBytes[1]) == 0xFE) {
        WideString ws;
        for (size_t i = 2; i + 1 < sBytes.size(); i += 2)
            ws += static_cast<char16_t>(static_cast<unsigned char>(sBytes[i]) |
                                        (static_cast<unsigned char>(sBytes[i + 1]) << 8));
        return WideToUtf8(ws);
    }
    if (sBytes.rfind("\xEF\xBB\xBF", 0) == 0) return sBytes.substr(3);
    return sBytes;
}

class AppShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QV_REGISTRY_DIR", m_oDir.file("registry").c_str(), 1);
        ::setenv("XDG_DATA_HOME", m_oDir.file("data").c_str(), 1);
        ResetRunState();
        ResetAppContext();
        SetMessageBoxSink(&m_oSink);
    }
    void TearDown() override {
        SetMessageBoxSink(nullptr);
        ::unsetenv("QV_REGISTRY_DIR");
    }

    TempDir m_oDir;
    // The switches of the run a test asks for (transform path, its files, -autodefaults).
    TQVComparisonRequest m_oRun;
    std::ostringstream m_oMessages;
    TQVConsoleMessageBoxSink m_oSink{m_oMessages};
};

// The run of `qvksva -batch source target -t "\FULL SCRIPT" -g out.sql -autodefaults
// -disablewarnings` with the settings the program starts with; the test calls the compare
// driver. These scripts drop tables and columns on purpose: the stop for a change that drops
// rows has tests of its own.
class FullScriptBatchTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        InstallDBSQLParserFactory();
        AppOptions().LoadFromRegistry(true);
        RunState().g_bBatchMode = true;
        m_oRun.m_bAutoDefaults = true;
        m_oRun.m_bDisableWarnings = true;
        m_oRun.m_wsTransformPath = u"\\FULL SCRIPT";
        m_oRun.m_wsGenerateFile = Utf8ToWide(m_oDir.file("out.sql"));
    }
};

}  // namespace qv::test
