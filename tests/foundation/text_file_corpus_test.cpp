// The public sample scripts through the text-file reader: each encoding they come in.
#include "QVTextFile.h"

#include <gtest/gtest.h>

#include "QVTestSupport.h"

namespace qv {
namespace {

// Runs the text-file reader and writer over real sample scripts. The first test checks the
// encoding detected for each file and that its lines decode to plausible SQL; the second copies a
// UTF-16 script line by line and compares the bytes.
TEST(TextFileCorpus, EncodingsOfTheSampleScripts) {
    QV_REQUIRE_CORPUS();
    const struct {
        const char* name;
        TQVTextFile::Encoding encoding;
    } files[] = {
        {"AllSqlObjects.sql", TQVTextFile::Encoding::Utf16LE},
        {"instawdb.sql", TQVTextFile::Encoding::Utf8},
        {"instnwnd.sql", TQVTextFile::Encoding::Utf8},  // valid UTF-8 without a mark
    };
    for (const auto& file : files) {
        TQVTextFile f;
        f.AssignFile(Utf8ToWide(test::CorpusFile(file.name)));
        f.Reset();
        EXPECT_EQ(f.FileEncoding(), file.encoding) << file.name;
        int lines = 0, withCreate = 0;
        while (!f.Eof()) {
            WideString line;
            f.ReadLn(line);
            ++lines;
            EXPECT_EQ(line.find(u'\r'), WideString::npos) << file.name << " line " << lines;
            if (line.find(u"CREATE") != WideString::npos) ++withCreate;
        }
        // A script read as a single line fails here, and one decoded wrongly would hold no CREATE.
        EXPECT_GT(lines, 10) << file.name;
        EXPECT_GT(withCreate, 0) << file.name;
    }
}

// A UTF-16 script written by the database's own scripting comes back byte for byte.
TEST(TextFileCorpus, Utf16ScriptRoundTrips) {
    QV_REQUIRE_CORPUS();
    const std::string source = test::CorpusFile("AllSqlObjects.sql");
    test::TempDir dir;
    const std::string copy = dir.file("copy.sql");
    TQVTextFile in, out;
    // Otherwise a lone LF would end a line and be written back as CR LF.
    in.SetCountLfWithoutCrAsNewLine(false);
    in.AssignFile(Utf8ToWide(source));
    in.Reset();
    out.AssignFile(Utf8ToWide(copy));
    out.Rewrite();
    // Has to come before the first write, after which the setting can no longer change.
    out.SetUnicode(in.Unicode());
    bool first = true;
    while (!in.Eof()) {
        WideString line;
        in.ReadLn(line);
        // Writing the break before every line but the first adds none after the last.
        if (!first) out.WriteLn();
        out.Write(line);
        first = false;
    }
    // The copy takes its name only on closing, so the comparison must follow.
    out.Close();
    EXPECT_EQ(test::ReadBytes(copy), test::ReadBytes(source));
}

}  // namespace
}  // namespace qv
