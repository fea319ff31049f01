// Random input for the whole batch road: a source and a target built from batches of the
// sample scripts and from small constructs that trouble a reader (literals holding go, --, /*
// or END, odd bracketed names, a trailing comma), both mutated line by line from a fixed
// seed, then compared, reported and scripted as "\FULL SCRIPT" with automatic working
// defaults. No input may crash the run or raise out of the comparison or the change script.
#include <filesystem>
#include <iostream>
#include <random>

#include "AppShellTestSupport.h"
#include "QVKRV_Classes.h"
#include "QVKRV_CompareDriver.h"
#include "QVKRV_DBParserFactory.h"

namespace qv::test {
namespace {

const char* const c_aSamples[] = {"instpubs.sql", "instnwnd.sql", "instawdb.sql", "Chinook_SqlServer.sql",
                                  "AllSqlObjects.sql"};

const char* const c_aConstructs[] = {
    "CREATE PROCEDURE dbo.pGo AS PRINT 'Ready to go'\nSELECT 1\n",
    "CREATE PROCEDURE dbo.pRaise AS RAISERROR('Cannot go on', 16, 1)\n",
    "CREATE VIEW dbo.vUrl AS SELECT 'https://example.com/go/stats' AS u\n",
    "CREATE PROCEDURE dbo.pPhantom AS PRINT 'go; CREATE TABLE phantom (a int)'\n",
    "CREATE TABLE dbo.tCheck (s varchar(5) CHECK (s IN ('go','stop')), t int NULL)\n",
    "CREATE VIEW dbo.vDash AS SELECT 'a--b' AS x\n",
    "CREATE VIEW dbo.vStar AS SELECT '/*' AS x, N'*/' AS y\n",
    "CREATE TABLE dbo.[odd]]name] ([a -- b] int NULL, \"c /* d\" int NULL)\n",
    "CREATE TRIGGER dbo.trEnd ON dbo.tCheck FOR INSERT AS BEGIN PRINT 'END' END\n",
    "CREATE DEFAULT dbo.dfGo AS 'go'\n",
    "CREATE RULE dbo.rEnd AS @x IN ('END', ')')\n",
    "EXEC sp_bindrule 'dbo.rEnd', 'dbo.tCheck.s'\nEXEC sp_bindefault 'dbo.dfGo', 'dbo.tCheck.s'\n",
    "IF NOT EXISTS (SELECT * FROM sys.objects WHERE name = N'go') EXEC('CREATE TABLE x (a int)')\n",
    "CREATE SCHEMA Sales AUTHORIZATION dbo\n",
    "CREATE TYPE Sales.Code FROM nvarchar(15) NULL\n",
    "CREATE TYPE Sales.Lines AS TABLE (a int NOT NULL PRIMARY KEY, b varchar(10) DEFAULT 'x', CHECK (a > 0))\n",
    "CREATE TYPE t1 FROM int NULL; CREATE TYPE t2 FROM bit NOT NULL;\n",
    "EXEC sp_addtype 'Phone', 'varchar(20)', 'NULL'\n",
    "CREATE TABLE dbo.tComma (a int, b int,)\n",
    "CREATE TABLE dbo.tNotNull (a int NOT NULL, b int NOT NULL DEFAULT 0, c varchar(3) NOT NULL)\n",
    "CREATE TABLE dbo.tNotNull (a int NOT NULL)\n",
    "CREATE TABLE dbo.tRef (id int NOT NULL PRIMARY KEY, n int NULL REFERENCES dbo.tNotNull (a))\n",
    "EXEC sp_addrolemember @rolename='r', @rolename='x'\n",
    "CREATE XML SCHEMA COLLECTION dbo.xc AS N'<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
    "<xsd:element name=\"go\"/></xsd:schema>'\n",
    "CREATE FUNCTION dbo.fEnd (@a varchar(5) = 'END') RETURNS int AS BEGIN RETURN 1 END\n",
    "PRINT 'a  b' -- END\n",
    "DROP TABLE dbo.tCheck\n",
    "/* a comment that never ends\n",
    "SELECT 'an unterminated literal\n",
};

// Words a mutation puts in place of a word of a line.
const char* const c_aWords[] = {"go", "GO", "END", "BEGIN", "--", "/*", "*/", "'", "N'", "''", "[", "]", "\"",
                                "(", ")", ",", ";", "NULL", "NOT NULL", "int", "varchar(10)", "CREATE", "TABLE",
                                "AS", "'go'", "[x]]y]", "CHECK (a > 0)", "DEFAULT 'z'", ""};

std::vector<std::string> Batches(const std::string& p_sText) {
    std::vector<std::string> aBatches(1);
    size_t i = 0;
    while (i < p_sText.size()) {
        size_t iEnd = p_sText.find('\n', i);
        if (iEnd == std::string::npos) iEnd = p_sText.size();
        const std::string sLine = p_sText.substr(i, iEnd - i + 1);
        std::string sBare = sLine;
        while (!sBare.empty() && (sBare.back() == '\n' || sBare.back() == '\r' || sBare.back() == ' '))
            sBare.pop_back();
        if (sBare == "GO" || sBare == "go")
            aBatches.emplace_back();
        else
            aBatches.back() += sLine;
        i = iEnd + 1;
    }
    // The samples' long INSERT batches say nothing new and slow every case down.
    std::erase_if(aBatches, [](const std::string& s) { return s.size() > 6000; });
    return aBatches;
}

class TRoadInputs {
public:
    explicit TRoadInputs(unsigned p_iSeed) : m_oRandom(p_iSeed) {
        for (const char* sSample : c_aSamples) m_aSamples.push_back(Batches(ScriptText(CorpusFile(sSample))));
    }

    // A run of neighbouring batches of one sample, a few batches of others, and constructs.
    std::vector<std::string> Pick() {
        std::vector<std::string> aPicked;
        const auto& aRun = m_aSamples[Below(m_aSamples.size())];
        const size_t iStart = Below(aRun.size());
        for (size_t i = iStart; i < aRun.size() && i < iStart + 4 + Below(20); ++i) aPicked.push_back(aRun[i]);
        for (size_t n = Below(4); n > 0; --n) {
            const auto& aOther = m_aSamples[Below(m_aSamples.size())];
            aPicked.push_back(aOther[Below(aOther.size())]);
        }
        for (size_t n = 1 + Below(6); n > 0; --n)
            aPicked.insert(aPicked.begin() + static_cast<long>(Below(aPicked.size() + 1)),
                           c_aConstructs[Below(std::size(c_aConstructs))]);
        return aPicked;
    }

    // Each line may be dropped, doubled, cut short or have a word replaced.
    std::string Mutated(const std::vector<std::string>& p_aBatches, int p_iPercent) {
        std::string sText;
        for (const std::string& sBatch : p_aBatches) {
            size_t i = 0;
            while (i < sBatch.size()) {
                size_t iEnd = sBatch.find('\n', i);
                if (iEnd == std::string::npos) iEnd = sBatch.size();
                std::string sLine = sBatch.substr(i, iEnd - i);
                i = iEnd + 1;
                if (static_cast<int>(Below(100)) < p_iPercent) {
                    switch (Below(4)) {
                        case 0: continue;
                        case 1: sText += sLine + "\n"; break;
                        case 2: sLine = sLine.substr(0, Below(sLine.size() + 1)); break;
                        default: {
                            const size_t iAt = Below(sLine.size() + 1);
                            size_t iWordEnd = sLine.find(' ', iAt);
                            if (iWordEnd == std::string::npos) iWordEnd = sLine.size();
                            sLine.replace(iAt, iWordEnd - iAt, c_aWords[Below(std::size(c_aWords))]);
                        }
                    }
                }
                sText += sLine + "\n";
            }
            sText += Below(20) == 0 ? "go -- not alone\n" : "GO\n";
        }
        return sText;
    }

    size_t Below(size_t p_iLimit) { return p_iLimit == 0 ? 0 : m_oRandom() % p_iLimit; }

private:
    std::mt19937 m_oRandom;
    std::vector<std::vector<std::string>> m_aSamples;
};

class BatchRoadFuzz : public FullScriptBatchTest {
protected:
    void SetUp() override {
        FullScriptBatchTest::SetUp();
        // A warning (a risky type conversion) stops a batch transform by design; the run
        // goes on without it so that the script is written.
        m_oRun.m_bDisableWarnings = true;
    }
};

// True when reading the file alone raises out of the parser.
bool ParserRaises(const std::string& p_sFile, std::string& p_sWhat) {
    TDBStructure oStructure;
    try {
        oStructure.LoadSQL(Utf8ToWide(p_sFile), TSetIntProc(), TSetIntProc(), THandleErrorsProc(), false);
    } catch (const std::exception& e) {
        p_sWhat = e.what();
        // Statements that give no object are refused by name on purpose: the road below ends
        // there, handled.
        return p_sWhat.find("but no object could be read from it") == std::string::npos;
    }
    return false;
}

// Every transform error of the error file names a table or type left out as not read whole.
bool OnlyTablesLeftOut(const std::string& p_sErrors) {
    const std::string sMark = "Error During Transform: ";
    bool bAny = false;
    for (std::size_t i = p_sErrors.find(sMark); i != std::string::npos; i = p_sErrors.find(sMark, i + 1)) {
        const std::string sLine = p_sErrors.substr(i, p_sErrors.find('\n', i) - i);
        // A table or column the script drops with its rows is named, and with warnings off
        // it stops nothing.
        if (sLine.find(" is dropped with its data") != std::string::npos ||
            sLine.find(" is dropped with its rows") != std::string::npos ||
            sLine.find("Transform process drops tables or columns that may hold rows.") != std::string::npos)
            continue;
        if (sLine.find(" is left out of this change script: ") == std::string::npos) return false;
        bAny = true;
    }
    return bAny;
}

// Where the inputs of the cases that fail are kept, so that they outlive the test: emptied
// when the test starts.
std::string KeptInputsFolder() { return std::string(QV_BINARY_DIR) + "/Testing/batch_road_fuzz_inputs"; }

TEST_F(BatchRoadFuzz, RandomSourcesAndTargetsRunTheWholeRoad) {
    QV_REQUIRE_CORPUS();
    TRoadInputs oInputs(20261215);
    constexpr int c_iCases = 600;
    // A stopped transform is a handled end, but one the generated inputs rarely reach (none
    // at the time of writing): more than this many means the change script fails where it
    // should not, which would otherwise pass unseen.
    constexpr int c_iMostTransformsStopped = c_iCases / 100;
    const std::string sKept = KeptInputsFolder();
    std::filesystem::remove_all(sKept);
    std::filesystem::create_directories(sKept);
    auto Keep = [&](int p_iCase, const std::string& p_sSource, const std::string& p_sTarget) {
        WriteBytes(sKept + "/case_" + std::to_string(p_iCase) + "_source.sql", p_sSource);
        WriteBytes(sKept + "/case_" + std::to_string(p_iCase) + "_target.sql", p_sTarget);
    };
    std::string sFailures, sParserRaised, sStopped;
    int iParserRaised = 0, iTransformStopped = 0, iLeftOut = 0;
    for (int iCase = 0; iCase < c_iCases; ++iCase) {
        const std::vector<std::string> aSource = oInputs.Pick();
        const std::string sSource = oInputs.Mutated(aSource, iCase % 3 == 0 ? 15 : 3);
        // The target: the same batches mutated otherwise (so that most objects pair up and
        // differ a little), other batches, or nothing at all.
        const size_t iKind = oInputs.Below(4);
        const std::string sTarget = iKind == 0 ? std::string() : oInputs.Mutated(iKind == 1 ? oInputs.Pick() : aSource, 5);
        const std::string sSourceFile = m_oDir.file("source.sql"), sTargetFile = m_oDir.file("target.sql");
        WriteBytes(sSourceFile, sSource);
        WriteBytes(sTargetFile, sTarget);
        std::string sWhat;
        if (ParserRaises(sSourceFile, sWhat) || ParserRaises(sTargetFile, sWhat)) {
            ++iParserRaised;
            if (sParserRaised.size() < 2000) sParserRaised += "case " + std::to_string(iCase) + ": " + sWhat + "\n";
            Keep(iCase, sSource, sTarget);
            continue;
        }
        TQVCompareDriver oDriver;
        const TQVComparisonResult kResult =
            RunRequest(oDriver, Utf8ToWide(sSourceFile), Utf8ToWide(sTargetFile), true,
                       Utf8ToWide(m_oDir.file("report.txt")), Utf8ToWide(m_oDir.file("errors.txt")), u"", true, m_oRun)
                .Outcome()
                .m_kResult;
        // A transform that stops with its error written in the error file is a handled end
        // (a mutated script can leave a table the change script cannot fill); it is listed,
        // not failed. Anything else that is not a success is a fault of the road.
        const std::string sErrors = ReadBytes(m_oDir.file("errors.txt"));
        const size_t iStop = sErrors.find("Error During Transform");
        // A mutated table the reader could not read whole is left out by name, with the rest
        // of the script written: a handled end of its own, which the script names.
        if (kResult == crTransformFailed && iStop != std::string::npos && OnlyTablesLeftOut(sErrors)) {
            ++iLeftOut;
            EXPECT_NE(ReadBytes(m_oDir.file("out.sql")).find(" is left out of this change script"), std::string::npos)
                << "case " << iCase << ": the script does not name what it leaves out";
            continue;
        }
        if (kResult == crTransformFailed && iStop != std::string::npos) {
            ++iTransformStopped;
            if (sStopped.size() < 2000)
                sStopped += "case " + std::to_string(iCase) + ": " + sErrors.substr(iStop, 200) + "\n";
            Keep(iCase, sSource, sTarget);
            continue;
        }
        // A mutated script whose statements give no object at all is refused by name, never
        // compared as an empty schema: a handled end too.
        if (kResult == crSideNotRead && sErrors.find("but no object could be read from it") != std::string::npos)
            continue;
        if (kResult != crSuccess) {
            size_t iAt = iStop;
            if (iAt == std::string::npos) iAt = sErrors.rfind("\r\n\r\n", sErrors.size() - 5);
            sFailures += "case " + std::to_string(iCase) + " (result " + std::to_string(kResult) +
                         "): " + sErrors.substr(iAt == std::string::npos ? 0 : iAt, 300) + "\n";
            Keep(iCase, sSource, sTarget);
        }
    }
    EXPECT_EQ(sFailures, "") << "inputs kept in " << sKept;
    EXPECT_EQ(iParserRaised, 0) << "inputs that raise out of the parser (kept in " << sKept << "):\n"
                                << sParserRaised;
    std::cout << iLeftOut << " of " << c_iCases << " change scripts left out a table not read whole\n";
    EXPECT_LE(iTransformStopped, c_iMostTransformsStopped)
        << iTransformStopped << " of " << c_iCases << " transforms stopped (inputs kept in " << sKept << "):\n"
        << sStopped;
}

}  // namespace
}  // namespace qv::test
