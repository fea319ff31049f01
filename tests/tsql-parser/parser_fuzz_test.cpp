// Bounded random input for the statement parser: arbitrary bytes and shuffled T-SQL words
// (quotes, brackets, comments, BEGIN/END, guards, EXEC strings), from a fixed seed, each
// parsed to the end. A crash or a sanitizer report fails the run; a parse that does not
// finish within the time limit is reported with the input that caused it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "QVTestSettings.h"
#include "QVKRV_Classes.h"
#include "QVKRV_DBParser.h"
#include "QVTestSupport.h"

namespace qv {
namespace {

const char* const c_aWords[] = {
    "CREATE",
    "TABLE",
    "VIEW",
    "PROCEDURE",
    "PROC",
    "FUNCTION",
    "TRIGGER",
    "INDEX",
    "UNIQUE",
    "CLUSTERED",
    "NONCLUSTERED",
    "PRIMARY",
    "KEY",
    "XML",
    "SCHEMA",
    "COLLECTION",
    "FULLTEXT",
    "RULE",
    "DEFAULT",
    "TYPE",
    "ROLE",
    "USER",
    "ASSEMBLY",
    "MESSAGE",
    "QUEUE",
    "CONTRACT",
    "SERVICE",
    "AUTHORIZATION",
    "ALTER",
    "DROP",
    "EXEC",
    "EXECUTE",
    "SET",
    "IF",
    "NOT",
    "EXISTS",
    "SELECT",
    "FROM",
    "WHERE",
    "AND",
    "OR",
    "BEGIN",
    "END",
    "GO",
    "ON",
    "AS",
    "RETURNS",
    "WITH",
    "CONSTRAINT",
    "REFERENCES",
    "FOREIGN",
    "CHECK",
    "NULL",
    "IDENTITY",
    "OBJECT_ID",
    "OBJECTPROPERTY",
    "sysobjects",
    "sys.objects",
    "sp_addextendedproperty",
    "sp_bindrule",
    "sp_bindefault",
    "sp_addtype",
    "sp_executesql",
    "QUOTED_IDENTIFIER",
    "NOCOUNT",
    "dbo",
    "x",
    "[a b]",
    "\"q\"",
    "@p",
    "#t",
    "int",
    "varchar(10)",
    "decimal(8,2)",
    "'s'",
    "N'u'",
    "'",
    "''",
    "''''",
    "N'",
    "(",
    ")",
    ",",
    ".",
    ";",
    "=",
    "*",
    "/",
    "-",
    "--",
    "/*",
    "*/",
    "[",
    "]",
    "\"",
    "\r\n",
    "\n",
    "\t",
    " ",
    "12",
    "-1.5",
    "::",
    "fn_listextendedproperty",
    "@@microsoftversion",
    "CASE",
    "WHEN",
    "THEN",
};

std::string RandomWords(std::mt19937& p_oRandom, size_t p_iCount) {
    std::uniform_int_distribution<size_t> oPick(0, std::size(c_aWords) - 1);
    std::string s;
    for (size_t i = 0; i < p_iCount; ++i) {
        s += c_aWords[oPick(p_oRandom)];
        s += (p_oRandom() % 4 == 0) ? "" : " ";
    }
    return s;
}

std::string RandomBytes(std::mt19937& p_oRandom, size_t p_iCount) {
    std::string s;
    for (size_t i = 0; i < p_iCount; ++i)
        s += static_cast<char>(p_oRandom() & 0xFF);
    return s;
}

// Aborts the process, naming the input, when one parse runs longer than the limit.
class TWatchdog {
public:
    explicit TWatchdog(std::chrono::seconds p_iLimit) : m_iLimit(p_iLimit), m_oThread([this] { Run(); }) {}
    ~TWatchdog() {
        {
            std::lock_guard<std::mutex> oLock(m_oMutex);
            m_bStop = true;
        }
        m_oWake.notify_all();
        m_oThread.join();
    }
    void Start(int p_iCase) {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        m_iCase = p_iCase;
        m_oDeadline = std::chrono::steady_clock::now() + m_iLimit;
        m_oWake.notify_all();
    }

private:
    void Run() {
        std::unique_lock<std::mutex> oLock(m_oMutex);
        while (!m_bStop) {
            if (m_iCase >= 0 && std::chrono::steady_clock::now() > m_oDeadline) {
                std::fprintf(stderr, "parse of fuzz case %d did not finish (input kept in fuzz_hang.sql)\n", m_iCase);
                std::abort();
            }
            m_oWake.wait_for(oLock, std::chrono::milliseconds(200));
        }
    }

    std::chrono::seconds m_iLimit;
    std::mutex m_oMutex;
    std::condition_variable m_oWake;
    bool m_bStop = false;
    int m_iCase = -1;
    std::chrono::steady_clock::time_point m_oDeadline;
    std::thread m_oThread;
};

TEST(ParserFuzzTest, ArbitraryInputParsesToTheEnd) {
    test::ResetSettings();
    test::Settings().m_bUnicodeParsingErrorWarnings = true;
    test::TempDir oDir;
    const std::string sFile = oDir.file("fuzz_hang.sql");
    std::mt19937 oRandom(20261215);
    TWatchdog oWatchdog(std::chrono::seconds(20));
    constexpr int c_iCases = 3000;
    int iRaised = 0;
    for (int iCase = 0; iCase < c_iCases; ++iCase) {
        std::string sInput;
        switch (iCase % 4) {
            case 0: sInput = RandomBytes(oRandom, oRandom() % 2000); break;
            case 1: sInput = "\xFF\xFE" + RandomBytes(oRandom, oRandom() % 2000); break;  // UTF-16
            default: sInput = RandomWords(oRandom, 1 + oRandom() % 400); break;
        }
        test::WriteBytes(sFile, sInput);
        oWatchdog.Start(iCase);
        TDBStructure oStructure;
        TDBSQLParser oParser;
        oParser.SetOptions(test::Settings());
        bool bUnicode = false;
        try {
            oParser.BeginParse(Utf8ToWide(sFile), {}, {}, bUnicode);
            oParser.SetDBStructure(&oStructure);
            oParser.ParseWholeScript({}, {}, iCase % 3 == 0);
            oParser.EndParse();
            EXPECT_TRUE(oParser.EndOfFile()) << "case " << iCase << ": " << sInput;
            // Whatever is said of the input is a message of the catalogue.
            const auto itUnnamed = std::find_if(oParser.Messages().begin(), oParser.Messages().end(),
                                                [](const TQVParseMessage& m) { return m.m_kId == pmNone; });
            if (itUnnamed != oParser.Messages().end())
                ADD_FAILURE() << "case " << iCase << ": a message of no catalogue row: "
                              << WideToUtf8(itUnnamed->m_wsText) << "\n"
                              << sInput;
        } catch (const EQVParseError& e) {
            ADD_FAILURE() << "case " << iCase << " misused the tokenizer: " << e.what() << "\n"
                          << sInput;
        } catch (const Exception&) {
            ++iRaised;  // a few statement failures leave the parse by design
        }
    }
    oWatchdog.Start(-1);
    EXPECT_LT(iRaised, c_iCases / 4) << "most inputs parse without an exception";
    test::ResetSettings();
}

}  // namespace
}  // namespace qv
