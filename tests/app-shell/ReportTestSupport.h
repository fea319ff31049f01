// Shared set-up of the report tests: the example comparison's result tree, the shipped
// templates folder and a report generator that writes into the test folder and records
// what it would have opened.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppShellTestSupport.h"
#include "QVKRV_CompareDriver.h"
#include "QVKRV_DBParserFactory.h"
#include "QVKRV_ReportTemplates.h"

namespace qv::test {

#ifdef QV_SOURCE_DIR
inline std::string SourceTree() { return QV_SOURCE_DIR; }
#else
inline std::string SourceTree() { return std::string(QV_TEST_SOURCE_DIR) + "/../.."; }
#endif
// The templates that ship with the program (data/Reports of the source tree).
inline std::string ShippedTemplatesFolder() { return SourceTree() + "/data/Reports"; }
inline std::string ExampleScript(const std::string& p_sName) { return SourceTree() + "/examples/" + p_sName; }

class ReportTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        InstallDBSQLParserFactory();
        LastReportSelection() = TQVReportSelection();
    }
    // Compares the two example scripts the way the window does (no batch files).
    TQVTreeView& CompareExamples() {
        return Compare(Utf8ToWide(ExampleScript("source.sql")), Utf8ToWide(ExampleScript("target.sql")));
    }
    // The tree of the two scripts' comparison, which the test keeps.
    TQVTreeView& Compare(const WideString& p_wsSource, const WideString& p_wsTarget) {
        m_oComparison = std::make_unique<TQVComparison>(
            RunRequest(m_oDriver, p_wsSource, p_wsTarget, false, u"", u"", u"", false));
        EXPECT_EQ(m_oComparison->Outcome().m_kResult, crSuccess);
        return m_oComparison->Tree();
    }
    TQVReportGenerator Generator(const TQVTreeView& p_oTree) {
        TQVReportGenerator oGenerator(p_oTree, Utf8ToWide(ExampleScript("source.sql")), Utf8ToWide(ExampleScript("target.sql")));
        oGenerator.m_wsOutputFolder = Utf8ToWide(m_oDir.path().string());
        oGenerator.m_pOpenFile = [this](const WideString& p_wsFile) {
            m_aOpened.push_back(WideToUtf8(p_wsFile));
            return true;
        };
        return oGenerator;
    }
    std::string Output(const std::string& p_sExt) const { return m_oDir.file(WideToUtf8(ReportFileName(Utf8ToWide(p_sExt)))); }
    // A template file of the test's own, in a folder of its own.
    std::string Template(const std::string& p_sName, const std::string& p_sText, const std::string& p_sFolder = "t") {
        std::filesystem::create_directories(m_oDir.path() / p_sFolder);
        const std::string sFile = (m_oDir.path() / p_sFolder / p_sName).string();
        WriteBytes(sFile, p_sText);
        return sFile;
    }

    TQVCompareDriver m_oDriver;
    std::unique_ptr<TQVComparison> m_oComparison;
    std::vector<std::string> m_aOpened;
};

// The text of a UTF-16LE file that begins with FF FE, as UTF-8.
inline std::string Utf16FileText(const std::string& p_sFile) {
    const std::string s = ReadBytes(p_sFile);
    if (s.size() < 2 || s.compare(0, 2, "\xFF\xFE") != 0) return "(not UTF-16LE with FF FE) " + s;
    WideString ws;
    for (std::size_t i = 2; i + 1 < s.size(); i += 2)
        ws += static_cast<char16_t>(static_cast<unsigned char>(s[i]) | (static_cast<unsigned char>(s[i + 1]) << 8));
    return WideToUtf8(ws);
}

// A report's text as UTF-8, whichever of its two encodings it was written in.
inline std::string ReportFileText(const std::string& p_sFile) {
    const std::string s = ReadBytes(p_sFile);
    return s.compare(0, 2, "\xFF\xFE") == 0 ? Utf16FileText(p_sFile) : s;
}

}  // namespace qv::test
