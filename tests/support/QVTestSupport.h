// Helpers shared by the test suites: temporary folders, file bytes and the public sample
// scripts.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

#include "QVText.h"

namespace qv::test {

// A fresh folder below the build tree (or /tmp), removed when the object goes.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        std::filesystem::path base = std::filesystem::temp_directory_path();
        m_path = base / ("qvtest-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// Folder of the public sample scripts (../shared/corpus beside the checkout).
inline std::string CorpusDir() { return QV_CORPUS_DIR; }
inline std::string CorpusFile(const std::string& name) { return CorpusDir() + "/" + name; }
inline bool HaveCorpus() { return std::filesystem::is_directory(CorpusDir()); }
// True when the environment says the sample scripts must be there (QV_REQUIRE_CORPUS=1).
inline bool CorpusRequired() {
    const char* pValue = std::getenv("QV_REQUIRE_CORPUS");
    return pValue != nullptr && std::string(pValue) == "1";
}

}  // namespace qv::test

// Skips the current test when the public sample scripts are not beside the checkout, as on
// a user's clone; a run that must have them (QV_REQUIRE_CORPUS=1, set by CI) fails instead.
#define QV_REQUIRE_CORPUS()                                                          \
    do {                                                                             \
        if (!qv::test::HaveCorpus()) {                                               \
            if (qv::test::CorpusRequired())                                          \
                FAIL() << "sample scripts not found at " << qv::test::CorpusDir()    \
                       << " and QV_REQUIRE_CORPUS=1";                                \
            GTEST_SKIP() << "sample scripts not found at " << qv::test::CorpusDir(); \
        }                                                                            \
    } while (0)
