/*
 * Feeds reference texts to TQVScriptRef and compares the parts it reads from each with a table of
 * expected values. Each row is built into a fresh object, so no row depends on another.
 */
#include "QVKRV_ScriptRef.h"

#include <gtest/gtest.h>

#include "QVTestSupport.h"

namespace qv::test {
namespace {

struct TRefCase {
    const char16_t* m_wsText;
    bool m_bDatabase;
    const char16_t* m_wsServer;
    const char16_t* m_wsDatabase;
    const char16_t* m_wsScriptFile;  // the file read for the side before any scripting
    const char16_t* m_wsLogin;
    const char16_t* m_wsPassword;
    const char16_t* m_wsDisplay;
    const char* m_sWhy;
};

TEST(ScriptRefTest, ReadOnceIntoItsParts) {
    const TRefCase aCases[] = {
        {u"/data/a.sql", false, u"", u"", u"/data/a.sql", u"", u"", u"/data/a.sql", "a script file"},
        {u"|| srv | db | /data/s.sql", true, u"srv", u"db", u"/data/s.sql", u"", u"", u"|| srv | db | /data/s.sql",
         "a database with its script file"},
        {u"||srv|db|", true, u"srv", u"db", u"", u"", u"", u"||srv|db|", "a database scripted into a temporary file"},
        {u"||srv|db|s.sql|sa|secret", true, u"srv", u"db", u"s.sql", u"sa", u"secret",
         u"|| srv | db | s.sql | (removed) | (removed)", "the login and password never show"},
        {u"||srv|db|s.sql||secret", true, u"srv", u"db", u"s.sql", u"", u"secret",
         u"|| srv | db | s.sql |  | (removed)", "a password without a login still never shows"},
        {u"||srv||x.sql", false, u"srv", u"", u"||srv||x.sql", u"", u"", u"||srv||x.sql",
         "no database: the whole text names a file"},
        {u"||", false, u"", u"", u"||", u"", u"", u"||", "two characters are a file name"},
        {u"", false, u"", u"", u"", u"", u"", u"", "empty"},
    };
    for (const TRefCase& c : aCases) {
        const TQVScriptRef oRef(c.m_wsText);
        // Adds the row's reason to any failure below, since all rows share the same checks.
        SCOPED_TRACE(c.m_sWhy);
        EXPECT_EQ(oRef.Text(), c.m_wsText);
        EXPECT_EQ(oRef.IsDatabase(), c.m_bDatabase);
        // A server alone does not make a database side: "||srv||x.sql" still yields "srv" here
        // while IsDatabase() is false.
        EXPECT_EQ(oRef.Server(), c.m_wsServer);
        EXPECT_EQ(oRef.Database(), c.m_wsDatabase);
        EXPECT_EQ(oRef.ScriptFile(), c.m_wsScriptFile);
        EXPECT_EQ(oRef.Login(), c.m_wsLogin);
        EXPECT_EQ(oRef.Password(), c.m_wsPassword);
        // Without credentials the text comes back as typed; with them it is rebuilt with spaced
        // separators, and an empty login stays empty while the password becomes "(removed)".
        EXPECT_EQ(WideToUtf8(oRef.DisplayText()), WideToUtf8(c.m_wsDisplay));
        EXPECT_EQ(oRef.ServerLogin().m_wsServer, oRef.Server());
        // Only the login counts: "||srv|db|s.sql||secret" has a password, yet HasLogin() must be
        // false.
        EXPECT_EQ(oRef.ServerLogin().HasLogin(), !oRef.Login().empty());
    }
}

}  // namespace
}  // namespace qv::test
