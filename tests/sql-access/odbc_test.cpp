// Connection strings: every value braced, encryption required away from the loopback
// address, server names as SQL Server tools write them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "QVODBC.h"
#include "QVTestSupport.h"

using namespace qv;

namespace {

TEST(ODBCConnectionString, ValuesAndEncryption) {
    test::TempDir oDir;
    std::ofstream(oDir.file("freetds.conf")) << "[global]\n\ttds version = 7.4\n[Local Box]\n\thost = 127.0.0.1\n";
    ::setenv("FREETDSCONF", oDir.file("freetds.conf").c_str(), 1);
    const TQVODBCSettings oFreeTDS;
    struct Case {
        const char16_t* m_wsServer;
        const char16_t* m_wsExpected;
    };
    const Case aCases[] = {
        {u"db.example.com",
         u"DRIVER={FreeTDS};Server={db.example.com};TDS_Version={7.4};ClientCharset={UTF-8};Encryption={require};"
         u"UID={sa};PWD={p;w=d};Database={Sales};"},
        {u"127.0.0.1,1500",
         u"DRIVER={FreeTDS};Server={127.0.0.1};Port={1500};TDS_Version={7.4};ClientCharset={UTF-8};"
         u"Encryption={request};UID={sa};PWD={p;w=d};Database={Sales};"},
        {u"(local)\\SQLEXPRESS",
         u"DRIVER={FreeTDS};Server={127.0.0.1\\SQLEXPRESS};TDS_Version={7.4};ClientCharset={UTF-8};"
         u"Encryption={request};UID={sa};PWD={p;w=d};Database={Sales};"},
        {u"Local Box",
         u"DRIVER={FreeTDS};Servername={Local Box};TDS_Version={7.4};ClientCharset={UTF-8};Encryption={request};"
         u"UID={sa};PWD={p;w=d};Database={Sales};"},
    };
    for (const Case& c : aCases)
        EXPECT_EQ(BuildConnectionString(c.m_wsServer, u"Sales", u"sa", u"p;w=d", oFreeTDS), c.m_wsExpected)
            << WideToUtf8(c.m_wsServer);

    TQVODBCSettings oOff;
    oOff.m_bEncrypt = false;
    EXPECT_NE(BuildConnectionString(u"db.example.com", u"", u"", u"", oOff).find(u"Encryption={off};Trusted_Connection={yes};"),
              WideString::npos);
    EXPECT_THROW(BuildConnectionString(u"db,12x", u"", u"sa", u"", oFreeTDS), EQVODBCError);

    // Another driver reads doubled braces; FreeTDS does not, so "}" is refused there.
    TQVODBCSettings oOther;
    oOther.m_wsDriver = u"ODBC Driver 18 for SQL Server";
    EXPECT_EQ(QuoteConnectionValue(u"a};Server={evil", oOther.m_wsDriver), u"{a}};Server={evil}");
    EXPECT_NE(BuildConnectionString(u"db.example.com", u"", u"sa", u"x", oOther).find(u";Encrypt={yes};"),
              WideString::npos);
    EXPECT_THROW(QuoteConnectionValue(u"a};Server={evil", u"FreeTDS"), EQVODBCError);
    ::unsetenv("FREETDSCONF");
}

TEST(ODBCConnectionString, LoopbackNames) {
    for (const WideString ws : {u"127.0.0.1", u"127.1.2.3,1433", u"localhost\\INST", u"(local)", u".", u"::1"})
        EXPECT_TRUE(IsLoopbackServer(ws)) << WideToUtf8(ws);
    for (const WideString ws : {u"db.example.com", u"10.0.0.5", u"128.0.0.1"})
        EXPECT_FALSE(IsLoopbackServer(ws)) << WideToUtf8(ws);
}

}  // namespace
