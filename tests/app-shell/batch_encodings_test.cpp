// Scripts with names in several scripts of the world, saved in every encoding the reader
// takes, through the batch road's full change script: the same change script text whatever
// the saving, every literal of a name Unicode, and every file written decodable by its mark.
#include <algorithm>
#include <filesystem>

#include "AppShellTestSupport.h"
#include "QVKRV_CompareDriver.h"

namespace qv::test {
namespace {

std::string Utf16LE(const WideString& p_ws) {
    std::string s;
    for (char16_t c : p_ws) {
        s += static_cast<char>(c & 0xFF);
        s += static_cast<char>(c >> 8);
    }
    return s;
}

// The text of a written file as its mark says: UTF-16LE after FF FE, UTF-8 after EF BB BF,
// and without a mark only plain ASCII passes. Fails the test when the bytes do not fit.
WideString DecodeAsMarked(const std::string& p_s, const char* p_sWhat) {
    if (p_s.starts_with("\xFF\xFE")) {
        EXPECT_EQ(p_s.size() % 2, 0u) << p_sWhat;
        WideString ws;
        for (std::size_t i = 2; i + 1 < p_s.size(); i += 2)
            ws += static_cast<char16_t>(static_cast<unsigned char>(p_s[i]) | static_cast<unsigned char>(p_s[i + 1]) << 8);
        return ws;
    }
    if (p_s.starts_with("\xEF\xBB\xBF")) {
        const std::string sBody = p_s.substr(3);
        const WideString ws = Utf8ToWide(sBody);
        EXPECT_EQ(WideToUtf8(ws), sBody) << p_sWhat << ": not valid UTF-8 behind its mark";
        return ws;
    }
    for (char c : p_s) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ADD_FAILURE() << p_sWhat << ": text outside ASCII without a mark";
            break;
        }
    }
    return AsciiToWide(p_s);
}

// Every literal in the script, outside the literals themselves, opens with N'.
void ExpectOnlyUnicodeLiterals(const WideString& p_wsScript) {
    for (std::size_t i = 0; i < p_wsScript.size(); ++i) {
        if (p_wsScript[i] != u'\'') continue;
        EXPECT_TRUE(i > 0 && p_wsScript[i - 1] == u'N')
            << "a plain literal: " << WideToUtf8(p_wsScript.substr(i > 30 ? i - 30 : 0, 60));
        for (++i; i < p_wsScript.size(); ++i) {
            if (p_wsScript[i] != u'\'') continue;
            if (i + 1 < p_wsScript.size() && p_wsScript[i + 1] == u'\'') {
                ++i;
                continue;
            }
            break;
        }
    }
}

enum TSaving { svgUtf8,
               svgUtf8Mark,
               svgUtf16,
               svgWindows1252 };

std::string Saved(const WideString& p_wsText, TSaving p_kSaving) {
    switch (p_kSaving) {
        case svgUtf8: return WideToUtf8(p_wsText);
        case svgUtf8Mark: return "\xEF\xBB\xBF" + WideToUtf8(p_wsText);
        case svgUtf16: return "\xFF\xFE" + Utf16LE(p_wsText);
        case svgWindows1252: return WideToAnsi(p_wsText);
    }
    return {};
}

const char* SavingName(TSaving p_kSaving) {
    switch (p_kSaving) {
        case svgUtf8: return "UTF-8 without a mark";
        case svgUtf8Mark: return "UTF-8 with a mark";
        case svgUtf16: return "UTF-16";
        case svgWindows1252: return "Windows-1252";
    }
    return "";
}

// A table in a schema whose column [price] goes from int to bigint, with an extended property
// on the table; the target writes its literals without N, as hand-written scripts do.
WideString TableScript(const WideString& p_wsSchema, const WideString& p_wsTable, const WideString& p_wsColumn,
                       const char16_t* p_wsType) {
    return u"CREATE TABLE [" + p_wsSchema + u"].[" + p_wsTable + u"] (\r\n  [" + p_wsColumn + u"] " + p_wsType +
           u" NOT NULL,\r\n  [note] varchar(10) NULL\r\n)\r\nGO\r\n"
           u"EXEC sp_addextendedproperty 'Caption', '" +
           p_wsTable + u" of " + p_wsSchema + u"', 'SCHEMA', '" +
           p_wsSchema + u"', 'TABLE', '" + p_wsTable + u"'\r\nGO\r\n";
}

class BatchEncodings : public FullScriptBatchTest {
protected:
    struct TOutput {
        WideString m_wsScript, m_wsReport, m_wsErrors;
    };
    TOutput Run(const WideString& p_wsSource, const WideString& p_wsTarget, TSaving p_kSaving) {
        const std::string sSource = m_oDir.file("s.sql"), sTarget = m_oDir.file("t.sql");
        WriteBytes(sSource, Saved(p_wsSource, p_kSaving));
        WriteBytes(sTarget, Saved(p_wsTarget, p_kSaving));
        TQVCompareDriver oDriver;
        const TQVComparisonResult kResult =
            RunRequest(oDriver, Utf8ToWide(sSource), Utf8ToWide(sTarget), true, Utf8ToWide(m_oDir.file("report.txt")),
                       Utf8ToWide(m_oDir.file("errors.txt")), u"", true, m_oRun)
                .Outcome()
                .m_kResult;
        EXPECT_EQ(kResult, crSuccess) << SavingName(p_kSaving) << "\n"
                                      << ReadBytes(m_oDir.file("errors.txt"));
        TOutput o;
        o.m_wsScript = DecodeAsMarked(ReadBytes(m_oDir.file("out.sql")), "change script");
        o.m_wsReport = DecodeAsMarked(ReadBytes(m_oDir.file("report.txt")), "report");
        o.m_wsErrors = DecodeAsMarked(ReadBytes(m_oDir.file("errors.txt")), "error file");
        return o;
    }
};

// Read as Windows-1252, a UTF-8 script without a mark turned every name into other letters,
// and whether a literal had its N depended on what those happened to be: the old table was
// dropped while sp_rename wrote "?" into the rebuilt one's name on a database whose code page
// lacks the letters. A script of Latin-1 names came out as 8-bit bytes without a mark.
TEST_F(BatchEncodings, EverySavingGivesOneChangeScript) {
    const struct {
        WideString schema, table, column;
        std::vector<TSaving> savings;
        const char* why;
    } cases[] = {
        {u"\u0421\u043A\u043B\u0430\u0434", u"\u8868_\u03A0\u03AF\u03BD\u03B1\u03BA\u03B1\u03C2_jos\u00E9", u"\u0426\u0435\u043D\u0430", {svgUtf8, svgUtf8Mark, svgUtf16}, "Cyrillic, CJK, Greek and accented Latin: written as UTF-16"},
        {u"Caf\u00E9", u"Cr\u00E8me_br\u00FBl\u00E9e", u"Pr\u00EFx", {svgUtf8, svgUtf8Mark, svgUtf16, svgWindows1252}, "Latin-1 letters only: written as UTF-8; invalid UTF-8 bytes are still read as Windows-1252"},
    };
    for (const auto& c : cases) {
        const WideString wsSource = TableScript(c.schema, c.table, c.column, u"bigint");
        const WideString wsTarget = TableScript(c.schema, c.table, c.column, u"int");
        std::vector<TOutput> aOutputs;
        for (TSaving kSaving : c.savings) {
            SCOPED_TRACE(std::string(c.why) + ", saved as " + SavingName(kSaving));
            aOutputs.push_back(Run(wsSource, wsTarget, kSaving));
            const TOutput& o = aOutputs.back();
            ExpectOnlyUnicodeLiterals(o.m_wsScript);
            const WideString wsTemp = u"qvtmp_" + c.table;
            for (const WideString& ws : std::vector<WideString>{
                     u"CREATE TABLE [" + c.schema + u"].[" + wsTemp + u"]", u"[" + c.column + u"] [bigint] NOT NULL",
                     WideString(u"sp_rename N'"), u"N'" + c.table + u"'", u"object_id(N'[" + c.schema + u"].[" + wsTemp + u"]')",
                     u"sp_addextendedproperty N'Caption', N'" + c.table + u" of " + c.schema + u"', N'SCHEMA', N'" +
                         c.schema + u"', N'TABLE', N'" + c.table + u"'"})
                EXPECT_NE(o.m_wsScript.find(ws), WideString::npos) << WideToUtf8(ws) << "\n"
                                                                   << WideToUtf8(o.m_wsScript);
            EXPECT_NE(o.m_wsReport.find(u"  <>  " + c.schema + u"." + c.table), WideString::npos) << WideToUtf8(o.m_wsReport);
            // The error file says how a side without a mark was read, in words that name the encoding.
            EXPECT_EQ(o.m_wsErrors.find(u"The script was read as ") != WideString::npos,
                      kSaving == svgUtf8 || kSaving == svgWindows1252)
                << WideToUtf8(o.m_wsErrors);
            // Names beyond Latin-1: the warning speaks of the database's code page.
            const bool bBeyondLatin1 = std::any_of(c.table.begin(), c.table.end(), [](char16_t ch) { return ch > 255; });
            EXPECT_EQ(o.m_wsErrors.find(u"the database's code page may not hold them") != WideString::npos, bBeyondLatin1)
                << WideToUtf8(o.m_wsErrors);
            if (kSaving == svgWindows1252) {
                EXPECT_NE(o.m_wsErrors.find(u"Windows-1252"), WideString::npos) << WideToUtf8(o.m_wsErrors);
            }
        }
        for (std::size_t i = 1; i < aOutputs.size(); ++i) {
            EXPECT_EQ(WideToUtf8(aOutputs[i].m_wsScript), WideToUtf8(aOutputs[0].m_wsScript))
                << c.why << ": " << SavingName(c.savings[i]);
            EXPECT_EQ(WideToUtf8(aOutputs[i].m_wsReport.substr(aOutputs[i].m_wsReport.find(u"\r\n"))),
                      WideToUtf8(aOutputs[0].m_wsReport.substr(aOutputs[0].m_wsReport.find(u"\r\n"))))
                << c.why << ": " << SavingName(c.savings[i]);
        }
    }
}

}  // namespace
}  // namespace qv::test
