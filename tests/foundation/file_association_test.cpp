// File-type lookup and registration through a stand-in xdg-mime that records its calls.
#include "QVWinStd.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "QVFileTypes.h"
#include "QVTestSupport.h"

namespace qv {
namespace {

// Runs lookup and registration of file types inside a temporary directory instead of the user's
// own settings. SetUp saves the environment, writes a shell script named xdg-mime and points the
// search path and data directories at the temporary ones; TearDown puts the environment back. The
// lookup test follows a probe file through the script's two queries, while the registration test
// reads back the written files and the script's call log. Quoting of the command line is also
// tested alone, without the fixture.
class FileTypes : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before anything is changed, and copied into strings, because a later setenv may
        // invalidate the pointer getenv returned.
        for (const char* name : {"PATH", "TMPDIR", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
            const char* v = std::getenv(name);
            m_saved.push_back({name, v ? v : "", v != nullptr});
        }
        m_bin = m_dir.file("bin");
        m_data = m_dir.file("data");
        m_log = m_dir.file("calls.log");
        std::filesystem::create_directories(m_bin);
        std::filesystem::create_directories(m_data + "/applications");
        std::filesystem::create_directories(m_dir.file("tmp"));
        // query filetype: *.sql is text/x-sql and the probe must exist while asked;
        // query default: text/x-sql opens with viewer.desktop; other calls are logged.
        const std::string script = m_bin + "/xdg-mime";
        // Every call is logged as one line with a bar after each argument, the form the
        // registration test searches for. Both queries exit before the last line, so FAKE_STATUS
        // affects only the other calls. A type without a default application gives empty output
        // with status 0, not an error.
        test::WriteBytes(script,
                         "#!/bin/sh\n"
                         "printf '%s|' \"$@\" >> '" +
                             m_log + "'; echo >> '" + m_log +
                             "'\n"
                             "if [ \"$1 $2\" = 'query filetype' ]; then\n"
                             "  [ -e \"$3\" ] || exit 5\n"
                             "  case \"$3\" in *.sql) echo text/x-sql;; *) echo application/octet-stream;; esac; exit 0\n"
                             "fi\n"
                             "if [ \"$1 $2\" = 'query default' ]; then\n"
                             "  [ \"$3\" = text/x-sql ] && echo viewer.desktop; exit 0\n"
                             "fi\n"
                             "exit ${FAKE_STATUS:-0}\n");
        ::chmod(script.c_str(), 0700);
        test::WriteBytes(m_data + "/applications/viewer.desktop", "[Desktop Entry]\n");
        ::setenv("PATH", (m_bin + ":/usr/bin:/bin").c_str(), 1);
        ::setenv("TMPDIR", m_dir.file("tmp").c_str(), 1);
        ::setenv("XDG_DATA_HOME", m_data.c_str(), 1);
        ::setenv("XDG_DATA_DIRS", "/nonexistent", 1);
    }
    void TearDown() override {
        for (const auto& s : m_saved) {
            // A variable that was not set is removed again, since an empty value is not the same
            // as none.
            if (s.had)
                ::setenv(s.name.c_str(), s.value.c_str(), 1);
            else
                ::unsetenv(s.name.c_str());
        }
        ::unsetenv("FAKE_STATUS");
    }
    // Must match the path the lookup builds, because the checks that the probe is gone would also
    // pass for a wrong path. For user id 1000 and "sql" the directory name ends in -1000 and the
    // file is qv__x__x.sql.
    std::string Probe(const std::string& ext) {
        return m_dir.file("tmp") + "/quorvane-" + std::to_string(::getuid()) + "/qv__x__x." + ext;
    }

    struct Saved {
        std::string name, value;
        bool had;
    };
    std::vector<Saved> m_saved;
    test::TempDir m_dir;
    std::string m_bin, m_data, m_log;
};

TEST_F(FileTypes, AssociatedAppThroughAProbeFile) {
    WideString program;
    ASSERT_TRUE(GetAssociatedApp(u"sql", program));
    // The script prints only viewer.desktop; the lookup returns the full path of that entry in the
    // data directory.
    EXPECT_EQ(program, Utf8ToWide(m_data + "/applications/viewer.desktop"));
    EXPECT_FALSE(std::filesystem::exists(Probe("sql")));  // created for the query, then removed

    // The script reports application/octet-stream here and names no default for it, so the lookup
    // fails and also clears the program left from the call above.
    EXPECT_FALSE(GetAssociatedApp(u"xyz", program));
    EXPECT_TRUE(program.empty());
    EXPECT_FALSE(std::filesystem::exists(Probe("xyz")));

    test::WriteBytes(Probe("sql"), "mine");  // an existing file of that name stays
    EXPECT_TRUE(GetAssociatedApp(u"sql", program));
    EXPECT_EQ(test::ReadBytes(Probe("sql")), "mine");

    // The extension becomes part of a file name, so path parts, blanks and shell characters are
    // refused. It is given without its dot, which is why ".sql" fails too.
    for (const char16_t* bad : {u"", u"../x", u"a/b", u".sql", u"s ql", u"s;ql"})
        EXPECT_FALSE(GetAssociatedApp(bad, program)) << WideToUtf8(bad);

    ::setenv("PATH", "/nonexistent", 1);  // no desktop tools at all
    EXPECT_FALSE(GetAssociatedApp(u"sql", program));
}

TEST_F(FileTypes, RegistrationWritesTheUsersEntries) {
    RegisterFileAssociation(u"sql", u"/opt/my viewer/bin/view$1\"`x`%", u"SQL <Script> & more");
    const std::string entry = test::ReadBytes(m_data + "/applications/QVX_sql_File.desktop");
    // The characters $, " and ` each get two backslashes: one from quoting the argument, doubled
    // by the escaping of string values in a desktop entry. A percent sign is doubled because a
    // single one starts a field code such as %f. The name stays as given here but is escaped in
    // the XML below.
    EXPECT_EQ(entry,
              "[Desktop Entry]\nType=Application\nName=SQL <Script> & more\n"
              "Exec=\"/opt/my viewer/bin/view\\\\$1\\\\\"\\\\`x\\\\`%%\" %f\n"
              "MimeType=application/x-qvx-sql;\nNoDisplay=true\n");
    const std::string package = test::ReadBytes(m_data + "/mime/packages/QVX_sql_File.xml");
    EXPECT_NE(package.find("<mime-type type=\"application/x-qvx-sql\">"), std::string::npos);
    EXPECT_NE(package.find("<comment>SQL &lt;Script&gt; &amp; more</comment>"), std::string::npos);
    EXPECT_NE(package.find("<glob pattern=\"*.sql\"/>"), std::string::npos);
    const std::string calls = test::ReadBytes(m_log);
    EXPECT_NE(calls.find("install|--mode|user|--novendor|" + m_data + "/mime/packages/QVX_sql_File.xml|"),
              std::string::npos);
    // This call ties the type to the entry, so both names must agree with the desktop file's name
    // and its MimeType line.
    EXPECT_NE(calls.find("default|QVX_sql_File.desktop|application/x-qvx-sql|"), std::string::npos);

    EXPECT_THROW(RegisterFileAssociation(u"../../x", u"/bin/true", u"x"), EQVInvalidParameterValue);

    ::setenv("FAKE_STATUS", "3", 1);
    // The message is compared as well as the type, since it names the failed step and carries the
    // script's exit code 3.
    try {
        RegisterFileAssociation(u"kvx", u"/bin/true", u"Project");
        ADD_FAILURE();
    } catch (const EQVRegistryException& e) {
        EXPECT_STREQ(e.what(), "Unable to register the file type: the MIME type (xdg-mime exit code 3)");
    }
    EXPECT_TRUE(std::filesystem::exists(m_data + "/mime/packages/QVX_kvx_File.xml"));  // earlier steps stay
    // Registration stops at the failing call, before the desktop entry is written.
    EXPECT_FALSE(std::filesystem::exists(m_data + "/applications/QVX_kvx_File.desktop"));
}

TEST(DesktopExec, QuotesReservedCharacters) {
    EXPECT_EQ(DesktopExecValue("/usr/bin/view"), "\"/usr/bin/view\" %f");
    // One backslash becomes four: quoting makes it two, and string escaping doubles both.
    EXPECT_EQ(DesktopExecValue("/a b/c\\d"), "\"/a b/c\\\\\\\\d\" %f");
}

}  // namespace
}  // namespace qv
