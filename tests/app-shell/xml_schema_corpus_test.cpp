// Two releases of a sample script whose XML schema collections differ only in blanks at the
// ends of the schema documents' lines: the collections are the same on the server, so they
// compare as equivalent and the full script neither drops nor creates them. A real change
// of a schema still shows.
#include "AppShellTestSupport.h"
#include "QVKRV_CompareDriver.h"
#include "QVKRV_DBParserFactory.h"

namespace qv::test {
namespace {

// p_fEdit applied to the text of every literal that follows CREATE or ALTER XML SCHEMA
// COLLECTION (doubled quotes stay inside the literal).
template <class FEdit>
std::string EditSchemaLiterals(const std::string& p_sScript, FEdit p_fEdit) {
    std::string sOut;
    size_t iDone = 0;
    for (size_t iAt = p_sScript.find("XML SCHEMA COLLECTION"); iAt != std::string::npos;
         iAt = p_sScript.find("XML SCHEMA COLLECTION", iAt + 1)) {
        const size_t iOpen = p_sScript.find('\'', iAt);
        if (iOpen == std::string::npos || iOpen < iDone) continue;
        size_t iClose = iOpen + 1;
        while (iClose < p_sScript.size() &&
               !(p_sScript[iClose] == '\'' && (iClose + 1 >= p_sScript.size() || p_sScript[iClose + 1] != '\'')))
            iClose += p_sScript[iClose] == '\'' ? 2 : 1;
        sOut += p_sScript.substr(iDone, iOpen + 1 - iDone);
        sOut += p_fEdit(p_sScript.substr(iOpen + 1, iClose - iOpen - 1));
        iDone = iClose;
        iAt = iClose;
    }
    return sOut + p_sScript.substr(iDone);
}

std::string TrailingBlanks(std::string p_s) {
    for (size_t i = p_s.find("\r\n"); i != std::string::npos; i = p_s.find("\r\n", i + 5)) p_s.insert(i, "   ");
    return p_s;
}

class XmlSchemaCorpus : public FullScriptBatchTest {
protected:
    // The status marks of the XML SCHEMA COLLS lines of the report, one line per collection.
    std::vector<std::string> CollectionMarks(const std::string& p_sTarget) {
        WriteBytes(m_oDir.file("target.sql"), p_sTarget);
        TQVCompareDriver oDriver;
        EXPECT_EQ(RunRequest(oDriver, Utf8ToWide(CorpusFile("instawdb.sql")), Utf8ToWide(m_oDir.file("target.sql")),
                             true, Utf8ToWide(m_oDir.file("report.txt")),
                             Utf8ToWide(m_oDir.file("errors.txt")), u"", true, m_oRun)
                      .Outcome()
                      .m_kResult,
                  crSuccess)
            << ReadBytes(m_oDir.file("errors.txt"));
        const std::string sReport = ReadBytes(m_oDir.file("report.txt"));
        std::vector<std::string> aMarks;
        size_t i = sReport.find("\nXML SCHEMA COLLS");
        EXPECT_NE(i, std::string::npos) << sReport.substr(0, 2000);
        for (i = sReport.find('\n', i + 1); i != std::string::npos && i + 1 < sReport.size(); i = sReport.find('\n', i + 1)) {
            const std::string sLine = sReport.substr(i + 1, sReport.find('\n', i + 1) - i - 1);
            if (!sLine.empty() && sLine[0] != ' ' && sLine[0] != '\r') break;  // the next category
            if (sLine.rfind("  ", 0) == 0 && sLine.size() > 4 && sLine[2] != ' ') aMarks.push_back(sLine.substr(2));
        }
        return aMarks;
    }
};

TEST_F(XmlSchemaCorpus, TrailingBlanksInTheSchemaDocumentsChangeNothing) {
    QV_REQUIRE_CORPUS();
    const std::string sScript = ReadBytes(CorpusFile("instawdb.sql"));
    const std::string sCopy = EditSchemaLiterals(sScript, TrailingBlanks);
    ASSERT_NE(sCopy, sScript);
    const std::vector<std::string> aMarks = CollectionMarks(sCopy);
    ASSERT_EQ(aMarks.size(), 6u);
    int iEquivalent = 0;
    for (const std::string& sMark : aMarks) {
        EXPECT_TRUE(sMark.rfind("= ", 0) == 0 || sMark.rfind("~ ", 0) == 0) << sMark;
        iEquivalent += sMark.rfind("~ ", 0) == 0;
    }
    EXPECT_EQ(iEquivalent, 6) << "every collection's text differs";
    // The ALTER ... ADD statements, kept as written and now written otherwise, are named at
    // the script's head as statements it does not carry; no statement touches a collection.
    const std::string sOut = ReadBytes(m_oDir.file("out.sql"));
    std::size_t iLine = 0;
    while (iLine < sOut.size()) {
        const std::size_t iEnd = std::min(sOut.find('\n', iLine), sOut.size());
        const std::string sLine = sOut.substr(iLine, iEnd - iLine);
        if (sLine.rfind("-- ", 0) != 0) {
            EXPECT_EQ(sLine.find("XML SCHEMA COLLECTION"), std::string::npos) << sOut.substr(0, 2000);
        }
        iLine = iEnd + 1;
    }
}

TEST_F(XmlSchemaCorpus, ARealChangeOfOneSchemaStillShows) {
    QV_REQUIRE_CORPUS();
    const std::string sScript = ReadBytes(CorpusFile("instawdb.sql"));
    bool bChanged = false;
    const std::string sCopy = EditSchemaLiterals(sScript, [&](std::string p_s) {
        p_s = TrailingBlanks(p_s);
        const size_t i = p_s.find("maxOccurs=\"unbounded\"");
        if (!bChanged && i != std::string::npos) {
            p_s.replace(i, 21, "maxOccurs=\"2\"");
            bChanged = true;
        }
        return p_s;
    });
    ASSERT_TRUE(bChanged);
    const std::vector<std::string> aMarks = CollectionMarks(sCopy);
    ASSERT_EQ(aMarks.size(), 6u);
    int iDifferent = 0;
    for (const std::string& sMark : aMarks) iDifferent += sMark.rfind("<>", 0) == 0;
    EXPECT_EQ(iDifferent, 1);
    const std::string sOut = ReadBytes(m_oDir.file("out.sql"));
    EXPECT_NE(sOut.find("DROP XML SCHEMA COLLECTION"), std::string::npos);
}

}  // namespace
}  // namespace qv::test
