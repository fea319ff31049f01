// Loading a script into a compared side, with a scripted parser in place of the real one:
// the order of the calls and callbacks, the progress maximum, and failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVKRV_Classes.h"
#include "QVKRV_ParseMessages.h"
#include "QVTestSupport.h"

namespace qv {
namespace {

using TEvents = std::vector<std::string>;

// Records every call; logs its messages in ParseWholeScript and may fail there.
class TScriptedParser : public TQVScriptParserIntf {
public:
    // The event list is held by reference and must outlive the parser, whose destructor still
    // writes to it. The messages and the encoding are the parser's own copies.
    TScriptedParser(TEvents& p_aEvents, std::vector<TQVParseMessage> p_aMessages, bool p_bFail,
                    WideString p_wsEncoding)
        : m_aEvents(p_aEvents), m_aScripted(std::move(p_aMessages)), m_bFail(p_bFail), m_wsEncoding(std::move(p_wsEncoding)) {}
    // Marks the moment the parser is freed, so the tests can prove that its messages reached the
    // handler before that.
    ~TScriptedParser() override { m_aEvents.push_back("parser freed"); }

    void BeginParse(const WideString& p_sFileName, const TSetIntProc& p_pSetPos, const TSetIntProc&,
                    bool& p_bUnicode) override {
        // Keeps only the part after the last slash, because the temporary directory is not known
        // to the expected texts. Without a slash, npos + 1 wraps to 0 and the whole name is kept.
        m_aEvents.push_back("BeginParse " + WideToUtf8(p_sFileName.substr(p_sFileName.rfind(u'/') + 1)));
        if (p_pSetPos)
            p_pSetPos(0);
        // Reported as true so that a test can see the loading carry it over to the structure.
        p_bUnicode = true;
    }
    void SetDBStructure(TDBStructure* p_oDBStructure) override {
        m_aEvents.push_back(p_oDBStructure != nullptr ? "SetDBStructure" : "SetDBStructure null");
    }
    void ParseWholeScript(const TSetIntProc& p_pSetPos, const TSetIntProc&, bool p_bFilterSystemTables) override {
        m_aEvents.push_back(std::string("ParseWholeScript filter ") + (p_bFilterSystemTables ? "on" : "off"));
        // The messages must be in place before the throw below, or a failing parse would have none
        // to hand on.
        m_aMessages = m_aScripted;
        if (p_pSetPos)
            p_pSetPos(2);
        if (m_bFail)
            throw EQVInternalError(u"parse failed");
    }
    void EndParse() override { m_aEvents.push_back("EndParse"); }
    bool ContainsUnicodeChars() const override { return true; }
    bool DisabledConstraintsFound() const override { return true; }
    const std::vector<TQVParseMessage>& Messages() const override { return m_aMessages; }
    WideString EncodingDescription() const override { return m_wsEncoding; }

private:
    TEvents& m_aEvents;
    std::vector<TQVParseMessage> m_aScripted;
    bool m_bFail;
    WideString m_wsEncoding;
    std::vector<TQVParseMessage> m_aMessages;
};

class LoadSQL : public testing::Test {
protected:
    // The factory is set through a free function and its lambda captures this fixture, so it must
    // be removed before the fixture is gone.
    void TearDown() override { SetScriptParserFactory(nullptr); }

    void InstallParser(std::vector<TQVParseMessage> p_aMessages = {}, bool p_bFail = false,
                       WideString p_wsEncoding = {}) {
        // The lambda keeps its own copies of the arguments, since it runs only when a load asks
        // for a parser, after InstallParser has returned.
        SetScriptParserFactory([this, p_aMessages, p_bFail, p_wsEncoding] {
            return std::make_unique<TScriptedParser>(m_aEvents, p_aMessages, p_bFail, p_wsEncoding);
        });
    }
    // A UTF-16LE script of three lines.
    WideString WriteScript() {
        const std::string sPath = m_oDir.file("x.sql");
        // The two bytes are the UTF-16LE byte-order mark. Each ASCII character then takes its own
        // byte followed by a zero byte.
        std::string sBytes = "\xFF\xFE";
        for (char c : std::string("CREATE TABLE T (a int)\r\nGO\r\nDROP TABLE T\r\n")) {
            sBytes += c;
            sBytes += '\0';
        }
        test::WriteBytes(sPath, sBytes);
        return Utf8ToWide(sPath);
    }
    void Load(const WideString& p_sFileName, bool p_bFilter = true) {
        // The callbacks write to the same list as the parser, so one comparison covers the order
        // of both.
        m_oDB.LoadSQL(
            p_sFileName, [this](std::int32_t i) { m_aEvents.push_back("pos " + std::to_string(i)); },
            [this](std::int32_t i) { m_aEvents.push_back("max " + std::to_string(i)); },
            [this](const std::vector<TQVParseMessage>& p_aMessages, const WideString& p_sFileName) {
                std::string s = "errors";
                for (const TQVParseMessage& oMessage : p_aMessages)
                    s += " " + WideToUtf8(ParseMessageLine(oMessage)) + "@" + std::to_string(oMessage.m_iLine) + ":" +
                         std::to_string(oMessage.m_iColumn);
                // The suffix appears only for an empty file name, so an expected text without it
                // also proves that the name was passed.
                m_aEvents.push_back(s + (p_sFileName.empty() ? " no file" : ""));
                // A copy is needed because the parser is freed before the test looks at the
                // messages.
                m_aHandled = p_aMessages;
            },
            p_bFilter);
    }

    test::TempDir m_oDir;
    TEvents m_aEvents;
    std::vector<TQVParseMessage> m_aHandled;
    TDBStructure m_oDB;
};

TEST_F(LoadSQL, CallsAndCallbacksInOrder) {
    InstallParser({{pmNone, msWarning, 1, 4, u"w"}});
    Load(WriteScript());
    // The maximum 3 is the line count of the script. The first pos 0 comes from the loading itself
    // and the second from BeginParse; the closing pos 3 reaches the maximum only after the handler
    // has run.
    EXPECT_EQ(m_aEvents, (TEvents{"max 3", "pos 0", "BeginParse x.sql", "pos 0", "SetDBStructure",
                                  "ParseWholeScript filter on", "pos 2", "EndParse",
                                  "errors Parse Warning: \"w\" (line: 1)@1:4", "pos 3", "parser freed"}));
    // The parser is already freed here, so these values must have been copied into the structure
    // during the load.
    EXPECT_TRUE(m_oDB.Unicode());
    EXPECT_TRUE(m_oDB.ContainsUnicodeChars());
    EXPECT_TRUE(m_oDB.DisabledConstraintsFound());
}

TEST_F(LoadSQL, ScriptWithoutProblemsStillCallsTheErrorHandler) {
    InstallParser();
    Load(WriteScript(), false);
    EXPECT_EQ(m_aEvents, (TEvents{"max 3", "pos 0", "BeginParse x.sql", "pos 0", "SetDBStructure",
                                  "ParseWholeScript filter off", "pos 2", "EndParse", "errors", "pos 3",
                                  "parser freed"}));
}

TEST_F(LoadSQL, MdbFilesGetMaximumOneWithoutBeingRead) {
    InstallParser();
    // Letter case does not matter, and x.amdb is treated alike although its extension is not
    // exactly .mdb.
    for (const char16_t* wsName : {u"x.mdb", u"X.MDB", u"/no/such/dir/x.Mdb", u"x.amdb"}) {
        SCOPED_TRACE(WideToUtf8(wsName));
        m_aEvents.clear();
        Load(wsName);  // none of these files exists: counting its lines would fail
        // Stops the test before the index size() - 2 could wrap around on a shorter list.
        ASSERT_GE(m_aEvents.size(), 2u);
        EXPECT_EQ(m_aEvents[0], "max 1");
        // The last event is the freeing of the parser, so the final position is the one before it.
        EXPECT_EQ(m_aEvents[m_aEvents.size() - 2], "pos 1");
    }
}

// Regression: when parsing failed, the messages logged up to the failure were freed with the
// parser without ever reaching the handler.
TEST_F(LoadSQL, FailureHandsTheMessagesOnThenRaises) {
    InstallParser({{pmNone, msError, 1, 0, u"e"}}, true);
    try {
        Load(WriteScript());
        ADD_FAILURE() << "no exception";
    } catch (const EQVInternalError& e) {
        EXPECT_STREQ(e.what(), "parse failed");
    }
    // After a failure neither EndParse nor the closing pos 3 follows, but the handler still runs
    // before the parser is freed.
    EXPECT_EQ(m_aEvents, (TEvents{"max 3", "pos 0", "BeginParse x.sql", "pos 0", "SetDBStructure",
                                  "ParseWholeScript filter on", "pos 2", "errors Parse Error: \"e\" (line: 1)@1:0",
                                  "parser freed"}));
    // The scripted parser would answer true, so false shows that its results are not taken over
    // when parsing fails.
    EXPECT_FALSE(m_oDB.ContainsUnicodeChars());
}

TEST_F(LoadSQL, EmptyCallbacksAreNotCalled) {
    InstallParser({{pmNone, msError, 1, 0, u"m"}});
    m_oDB.LoadSQL(WriteScript(), nullptr, nullptr, nullptr, true);
    // Only the parser's own calls remain: no maximum, no positions and no trace of the logged
    // message.
    EXPECT_EQ(m_aEvents, (TEvents{"BeginParse x.sql", "SetDBStructure", "ParseWholeScript filter on", "EndParse",
                                  "parser freed"}));
}

// How a file without a byte-order mark was read comes first, as a warning of the whole file at
// its first line; the parser's messages follow as they were logged.
TEST_F(LoadSQL, TheEncodingReadComesBeforeTheParsersMessages) {
    InstallParser({{pmNone, msError, 3, 7, u"e"}}, false, u"UTF-8");
    Load(WriteScript());
    ASSERT_EQ(m_aHandled.size(), 2u);
    EXPECT_EQ(m_aHandled[0].m_kId, pmScriptReadAsEncoding);
    EXPECT_EQ(m_aHandled[0].m_kSeverity, msWarning);
    EXPECT_EQ(m_aHandled[0].m_iLine, 1);
    EXPECT_EQ(WideToUtf8(ParseMessageLine(m_aHandled[0])), "Parse Warning: \"The script was read as UTF-8.\" (line: 1)");
    EXPECT_EQ(m_aHandled[1].m_iLine, 3);
    EXPECT_EQ(m_aHandled[1].m_iColumn, 7);
    EXPECT_EQ(m_aHandled[1].m_wsText, u"e");
}

TEST_F(LoadSQL, WithoutAParserLoadingFails) {
    SetScriptParserFactory(nullptr);
    // The .mdb name keeps the line count out of play, so the exception cannot come from a file
    // that is not there.
    EXPECT_THROW(Load(u"x.mdb"), EQVInternalError);
}

}  // namespace
}  // namespace qv
