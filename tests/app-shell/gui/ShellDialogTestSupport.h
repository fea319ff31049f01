// Shared set-up of the shell dialog tests: a private key store and data folder, a fresh
// settings context, and message boxes written to a captured stream.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <sstream>
#include <string>

#include "QVKRV_AppOptions.h"
#include "QVKeyStore.h"
#include "QVTestSupport.h"
#include "VistaHelper.h"

namespace qv::test {

class ShellDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QV_REGISTRY_DIR", m_oDir.file("registry").c_str(), 1);
        ::setenv("XDG_DATA_HOME", m_oDir.file("data").c_str(), 1);
        ResetAppContext();
        SetMessageBoxSink(&m_oSink);
    }
    void TearDown() override {
        SetMessageBoxSink(nullptr);
        ::unsetenv("QV_REGISTRY_DIR");
    }
    // The application's key, opened (created) for reading and writing.
    TKeyStore& Registry() {
        m_oRegistry.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
        m_oRegistry.CloseKey();
        m_oRegistry.OpenKey(c_wsAppOptionsKey, true);
        return m_oRegistry;
    }
    // The messages shown so far, and forgets them.
    std::string TakeMessages() {
        std::string s = m_oMessages.str();
        m_oMessages.str("");
        return s;
    }

    TempDir m_oDir;
    std::ostringstream m_oMessages;
    TQVConsoleMessageBoxSink m_oSink{m_oMessages};
    TKeyStore m_oRegistry;
};

}  // namespace qv::test
