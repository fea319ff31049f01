// The text-file reader and writer: encodings, line ends, marks, appending and misuse.
#include "QVTextFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "QVTestSupport.h"

namespace qv {
namespace {

struct ReadResult {
    std::vector<WideString> lines;
    bool unicode = false;
    TQVTextFile::Encoding encoding = TQVTextFile::Encoding::Ansi;
};

// Reads every line the way callers do: ReadLn until Eof.
ReadResult ReadAll(const std::string& path, bool lfAlone = true, TQVUnicodeCharFoundEvent onUnicode = {}) {
    TQVTextFile f;
    f.SetCountLfWithoutCrAsNewLine(lfAlone);
    f.AssignFile(Utf8ToWide(path));
    f.SetOnUnicodeCharFound(std::move(onUnicode));
    f.Reset();
    ReadResult r;
    r.unicode = f.Unicode();
    r.encoding = f.FileEncoding();
    while (!f.Eof()) {
        WideString line;
        f.ReadLn(line);
        r.lines.push_back(line);
    }
    f.Close();
    return r;
}

std::string Utf16BE(const WideString& w) {
    std::string s;
    for (char16_t c : w) {
        s.push_back(static_cast<char>(c >> 8));
        s.push_back(static_cast<char>(c & 0xFF));
    }
    return s;
}

std::string Utf16(const WideString& w) {
    std::string s;
    for (char16_t c : w) {
        s.push_back(static_cast<char>(c & 0xFF));
        s.push_back(static_cast<char>(c >> 8));
    }
    return s;
}

TEST(TextFile, ThreeEncodingsReadIntoTheSameText) {
    std::string high;
    for (int b = 0x80; b <= 0xFF; ++b) high.push_back(static_cast<char>(b));
    const std::string ansi = "SELECT 1\r\n" + high + "\r\nlast";
    const WideString text = AnsiToWide(ansi);
    test::TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        TQVTextFile::Encoding encoding;
    } files[] = {
        {"utf16.sql", "\xFF\xFE" + Utf16(text), TQVTextFile::Encoding::Utf16LE},
        {"ansi.sql", ansi, TQVTextFile::Encoding::Ansi},
        {"utf8.sql", "\xEF\xBB\xBF" + WideToUtf8(text), TQVTextFile::Encoding::Utf8},
    };
    const std::vector<WideString> expected{u"SELECT 1", AnsiToWide(high), u"last"};
    for (const auto& file : files) {
        const std::string path = dir.file(file.name);
        test::WriteBytes(path, file.bytes);
        ReadResult r = ReadAll(path);
        EXPECT_EQ(r.lines, expected) << file.name;
        EXPECT_EQ(r.encoding, file.encoding) << file.name;
        EXPECT_EQ(r.unicode, file.encoding == TQVTextFile::Encoding::Utf16LE) << file.name;
        if (file.encoding == TQVTextFile::Encoding::Utf8) continue;

        // Written back line by line, the UTF-16 and the 8-bit file come out byte-identical.
        const std::string copy = dir.file(std::string("copy-") + file.name);
        TQVTextFile w;
        w.AssignFile(Utf8ToWide(copy));
        w.Rewrite();
        w.SetUnicode(r.unicode);
        w.WriteLn(r.lines[0]);
        w.WriteLn(r.lines[1]);
        w.Write(r.lines[2]);
        w.Close();
        EXPECT_FALSE(w.CharactersLost());
        EXPECT_EQ(test::ReadBytes(copy), file.bytes) << file.name;
    }
}

TEST(TextFile, LineEnds) {
    const struct {
        std::string bytes;
        bool lfAlone;
        std::vector<WideString> lines;
        const char* why;
    } cases[] = {
        {"", true, {u""}, "empty file: one empty line, then Eof"},
        {"\xFF\xFE", true, {u""}, "only the mark: UTF-16, one empty line"},
        {"a\r\nb", true, {u"a", u"b"}, "no break after the last line"},
        {"a\r\nb\r\n", true, {u"a", u"b", u""}, "a final CR LF gives one more empty line"},
        {"a\nb", false, {u"a\nb"}, "a lone LF is kept when switched off"},
        {"a\nb", true, {u"a", u"b"}, "a lone LF ends the line by default"},
        {"a\rb\r\n", false, {u"a\rb", u""}, "a lone CR is kept when switched off"},
        {"a\rb\r\n", true, {u"a", u"b", u""}, "a lone CR ends the line by default"},
        {"--x\rCREATE\rGO\r", true, {u"--x", u"CREATE", u"GO", u""}, "old Mac line ends: a comment first"},
        {"a\r\rb\n\rc", true, {u"a", u"", u"b", u"", u"c"}, "CR CR is two breaks, LF CR too"},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.file("f.txt");
        test::WriteBytes(path, c.bytes);
        EXPECT_EQ(ReadAll(path, c.lfAlone).lines, c.lines) << c.why;
        if (c.bytes.empty() || c.bytes[0] == '\xFF')
            continue;
        // The same breaks in the two encodings whose lines are read a run of units at a time.
        test::WriteBytes(path, "\xEF\xBB\xBF" + c.bytes);
        EXPECT_EQ(ReadAll(path, c.lfAlone).lines, c.lines) << "UTF-8: " << c.why;
        test::WriteBytes(path, "\xFF\xFE" + Utf16(AnsiToWide(c.bytes)));
        EXPECT_EQ(ReadAll(path, c.lfAlone).lines, c.lines) << "UTF-16: " << c.why;
        test::WriteBytes(path, "\xFE\xFF" + Utf16BE(AnsiToWide(c.bytes)));
        EXPECT_EQ(ReadAll(path, c.lfAlone).lines, c.lines) << "UTF-16 big-endian: " << c.why;
    }
}

// Without a mark the bytes decide: valid UTF-8 that is not all ASCII is UTF-8 (a script saved
// on this platform), anything else 8-bit as before; NUL bytes are noted, no text holds them.
TEST(TextFile, EncodingOfAFileWithoutAMark) {
    const WideString names = u"\u0422\u0430\u0431\u043B\u0438\u0446\u0430 \u8868 \u03A0\u03AF\u03BD\u03B1\u03BA\u03B1\u03C2 jos\u00E9";
    const std::string c_sUtf8Text = "\xD0\x9F";  // a Cyrillic letter
    using E = TQVTextFile::Encoding;
    const struct {
        std::string bytes;
        E encoding;
        std::vector<WideString> lines;
        bool nul;
        const char* description;
        const char* why;
    } cases[] = {
        {"SELECT 1\r\n", E::Ansi, {u"SELECT 1", u""}, false, "", "ASCII: nothing to tell"},
        {WideToUtf8(names), E::Utf8, {names}, false, "UTF-8 without a byte-order mark", "UTF-8 without a mark"},
        {"\xEF\xBB\xBF" + WideToUtf8(names), E::Utf8, {names}, false, "UTF-8 (byte-order mark EF BB BF)", "with a mark"},
        {"\xFE\xFF" + Utf16BE(names), E::Utf16BE, {names}, false, "UTF-16 big-endian (byte-order mark FE FF)", "UTF-16 big-endian with its mark"},
        {"\xFF\xFE" + Utf16(names), E::Utf16LE, {names}, false, "UTF-16 little-endian (byte-order mark FF FE)", "UTF-16 with its mark"},
        {"jos\xE9", E::Ansi, {u"jos\u00E9"}, false, "the 8-bit code page Windows-1252 (its bytes are not valid UTF-8)", "a Latin-1 byte alone is no UTF-8"},
        {"x" + c_sUtf8Text + "\xE4\xB8", E::Ansi, {AnsiToWide("x" + c_sUtf8Text + "\xE4\xB8")}, false, "the 8-bit code page Windows-1252 (its bytes are not valid UTF-8)", "a sequence cut off at the end"},
        {c_sUtf8Text + "\xC0\xAF", E::Ansi, {AnsiToWide(c_sUtf8Text + "\xC0\xAF")}, false, "the 8-bit code page Windows-1252 (its bytes are not valid UTF-8)", "an overlong form"},
        {c_sUtf8Text + "\xED\xA0\x80", E::Ansi, {AnsiToWide(c_sUtf8Text + "\xED\xA0\x80")}, false, "the 8-bit code page Windows-1252 (its bytes are not valid UTF-8)", "a surrogate"},
        {std::string(65535, 'x') + "\xC3\xA9", E::Utf8, {WideString(65535, u'x') + u"\u00E9"}, false, "UTF-8 without a byte-order mark", "a sequence across the blocks the file is looked at in"},
        {std::string("a\0b", 3), E::Ansi, {WideString(u"a\0b", 3)}, true, "", "a NUL byte"},
        {Utf16(u"GO"), E::Ansi, {WideString(u"G\0O\0", 4)}, true, "", "UTF-16 without its mark"},
    };
    test::TempDir dir;
    const std::string path = dir.file("f.sql");
    for (const auto& c : cases) {
        test::WriteBytes(path, c.bytes);
        TQVTextFile f;
        f.AssignFile(Utf8ToWide(path));
        f.Reset();
        EXPECT_EQ(f.FileEncoding(), c.encoding) << c.why;
        EXPECT_EQ(f.HoldsNulBytes(), c.nul) << c.why;
        EXPECT_EQ(WideToUtf8(f.EncodingDescription()), c.description) << c.why;
        f.Close();
        EXPECT_EQ(ReadAll(path).lines, c.lines) << c.why;
    }
}

// Lines read many at a time are the lines ReadLnWithBreak gives one at a time: the block
// holds whole ASCII lines that end with CR LF, stops before any other line (which is then read
// alone) and before a line that does not fit, and the line numbers go on counting, as a
// character above 255 found later tells.
TEST(TextFile, LinesReadAtOnceAreTheLinesReadOneAtATime) {
    std::string sLong;
    for (int i = 0; i < 40; ++i)
        sLong += "line " + std::to_string(i) + (i % 5 == 0 ? "\r\n" : "  \r\n");
    const struct {
        std::string sBytes;
        const char* why;
        std::vector<int> unicodeLines{};  // where a character above 255 is found
    } cases[] = {
        {"a\r\nb\r\n", "CR LF lines"},
        {"a\r\nb\nc\r\nd\re\r\n", "an LF alone and a CR alone end lines read alone"},
        {"a\r\nb\r\nlast", "the last line without a break"},
        {"a\r\n\r\n\r\nb\r\n", "empty lines"},
        {"a\r\nb\r", "a CR at the end"},
        {"\r\n", "one empty line"},
        {"\n\r\nx\r\n", "an LF alone first"},
        {"ab\r\ncaf\xE9\r\nd\r\n\x80\r\n", "bytes beyond ASCII, one above 255 as a unit", {4}},
        {sLong, "lines over many sixteen-byte steps"},
        {sLong + "\n" + sLong, "an LF alone in the middle of many steps"},
        {std::string(33, 'x') + "\r" + std::string(30, 'y') + "\r\n", "a CR alone after some steps"},
        {"\xEF\xBB\xBF" + sLong + "\xD0\x9F\xF0\x9F\x98\x80\r\n" + sLong, "UTF-8: a line beyond ASCII among ASCII ones", {41, 41, 41}},
        {"\xEF\xBB\xBF" + sLong + "\n", "UTF-8: an LF alone"},
        {"\xFF\xFE" + Utf16(AnsiToWide(sLong)), "UTF-16: never read at once"},
    };
    test::TempDir dir;
    const std::string path = dir.file("f.sql");
    for (const auto& c : cases) {
        test::WriteBytes(path, c.sBytes);
        std::vector<WideString> oOneAtATime;
        {
            TQVTextFile f;
            f.AssignFile(Utf8ToWide(path));
            f.Reset();
            for (WideString ws; !f.Eof();) {
                f.ReadLnWithBreak(ws);
                oOneAtATime.push_back(ws);
            }
        }
        for (const size_t iCapacity : {size_t(1), size_t(3), size_t(17), size_t(64), size_t(100000)}) {
            TQVTextFile f;
            f.AssignFile(Utf8ToWide(path));
            std::vector<int> oUnicodeLines;
            f.SetOnUnicodeCharFound([&](const WideString&, int p_iLine, int) { oUnicodeLines.push_back(p_iLine); });
            f.Reset();
            std::vector<WideString> oLines;
            std::vector<char16_t> oBlock(iCapacity);
            while (!f.Eof()) {
                size_t iLines = 0;
                const size_t iUnits = f.ReadAsciiLinesWithBreakInto(oBlock.data(), iCapacity, iLines);
                size_t iFound = 0;
                for (size_t iFrom = 0, i = 0; i < iUnits; ++i) {
                    if (oBlock[i] == u'\n') {
                        oLines.emplace_back(oBlock.data() + iFrom, i + 1 - iFrom);
                        iFrom = i + 1;
                        ++iFound;
                    }
                }
                EXPECT_EQ(iFound, iLines) << c.why;
                if (iUnits != 0) {
                    EXPECT_EQ(oBlock[iUnits - 1], u'\n') << c.why << ": whole lines only";
                    continue;
                }
                WideString ws;
                f.ReadLnWithBreak(ws);
                oLines.push_back(ws);
            }
            EXPECT_EQ(oLines, oOneAtATime) << c.why << ", " << iCapacity << " units at a time";
            EXPECT_EQ(oUnicodeLines, c.unicodeLines) << c.why << ": the lines of characters above 255";
        }
    }
}

// A byte outside ASCII is found wherever it stands: the whole file is looked at in wide
// steps with a short tail, and a byte in any of them makes the file 8-bit text.
TEST(TextFile, NonAsciiByteFoundAtAnyOffset) {
    test::TempDir dir;
    const std::string path = dir.file("f.sql");
    for (const size_t size : {1, 15, 16, 17, 63, 64, 65, 130, 200}) {
        const std::string ascii(size, 'x');
        test::WriteBytes(path, ascii);
        {
            TQVTextFile f;
            f.AssignFile(Utf8ToWide(path));
            f.Reset();
            EXPECT_FALSE(f.HoldsNonAsciiBytes()) << size << " ASCII bytes";
            f.Close();
        }
        for (size_t at = 0; at < size; ++at) {
            std::string bytes = ascii;
            bytes[at] = '\xE9';
            test::WriteBytes(path, bytes);
            TQVTextFile f;
            f.AssignFile(Utf8ToWide(path));
            f.Reset();
            EXPECT_TRUE(f.HoldsNonAsciiBytes()) << "byte " << at << " of " << size;
            EXPECT_EQ(f.FileEncoding(), TQVTextFile::Encoding::Ansi) << "byte " << at << " of " << size;
            f.Close();
        }
    }
}

TEST(TextFile, WritingMarksAndLineBreaks) {
    test::TempDir dir;
    const std::string u16 = dir.file("u16.txt"), ansi = dir.file("ansi.txt");
    for (bool unicode : {true, false}) {
        TQVTextFile f;
        f.AssignFile(Utf8ToWide(unicode ? u16 : ansi));
        f.Rewrite();
        f.SetUnicode(unicode);
        f.Write(u"x");
        f.WriteLn();
        f.Close();
    }
    EXPECT_EQ(test::ReadBytes(u16), std::string("\xFF\xFE\x78\x00\x0D\x00\x0A\x00", 8));
    EXPECT_EQ(test::ReadBytes(ansi), "x\r\n");

    // Appending to a UTF-16 file writes no second mark and keeps UTF-16.
    TQVTextFile a;
    a.AssignFile(Utf8ToWide(u16));
    a.Append();
    EXPECT_TRUE(a.Unicode());
    a.WriteLn(std::string("y"));
    try {
        a.SetUnicode(false);
        ADD_FAILURE();
    } catch (const EInOutError& e) {
        EXPECT_STREQ(e.what(), "Unable to change unicode setting after data has been read/written");
    }
    a.SetUnicode(true);  // the same value is accepted
    a.Close();
    EXPECT_EQ(test::ReadBytes(u16), std::string("\xFF\xFE\x78\x00\x0D\x00\x0A\x00y\x00\x0D\x00\x0A\x00", 14));

    // Appending to a missing file creates it; nothing counts as written, so the encoding
    // may still be chosen and the mark comes first.
    const std::string fresh = dir.file("fresh.txt");
    a.AssignFile(Utf8ToWide(fresh));
    a.Append();
    a.SetUnicode(true);
    a.Write(u"z");
    a.Close();
    EXPECT_EQ(test::ReadBytes(fresh), std::string("\xFF\xFEz\x00", 4));

    // Appending to a UTF-8 file with its mark continues in UTF-8.
    const std::string u8 = dir.file("u8.txt");
    test::WriteBytes(u8,
                     "\xEF\xBB\xBF"
                     "a\r\n");
    a.AssignFile(Utf8ToWide(u8));
    a.Append();
    a.Write(u"\u00E9\u4E2D");
    a.Close();
    EXPECT_EQ(test::ReadBytes(u8),
              "\xEF\xBB\xBF"
              "a\r\n\xC3\xA9\xE4\xB8\xAD");
}

// A file written as UTF-8 unless ASCII: plain bytes while every character is ASCII, UTF-8
// behind its mark from the start once one is not, never 8-bit bytes without a mark.
TEST(TextFile, Utf8UnlessAsciiWriting) {
    test::TempDir dir;
    const struct {
        std::vector<WideString> lines;
        std::string bytes;
        const char* why;
    } cases[] = {
        {{u"Error Output File", u""}, "Error Output File\r\n\r\n", "ASCII stays ASCII"},
        {{u"head", u"jos\u00E9", u"\u8868"}, "\xEF\xBB\xBFhead\r\njos\xC3\xA9\r\n\xE8\xA1\xA8\r\n", "the mark before the ASCII written first"},
        {{}, "", "nothing written: an empty file"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file("e.txt");
        TQVTextFile f;
        f.AssignFile(Utf8ToWide(path));
        f.Rewrite();
        f.SetUtf8UnlessAscii(true);
        for (const WideString& line : c.lines) f.WriteLn(line);
        f.Close();
        EXPECT_EQ(test::ReadBytes(path), c.bytes) << c.why;
        EXPECT_FALSE(f.CharactersLost()) << c.why;
    }
    // Appending to a UTF-16 big-endian file goes on in that encoding.
    const std::string be = dir.file("be.txt");
    test::WriteBytes(be, "\xFE\xFF" + Utf16BE(u"a\r\n"));
    TQVTextFile a;
    a.AssignFile(Utf8ToWide(be));
    a.Append();
    a.WriteLn(u"\u8868");
    a.Close();
    EXPECT_EQ(test::ReadBytes(be), "\xFE\xFF" + Utf16BE(u"a\r\n\u8868\r\n"));
}

TEST(TextFile, EightBitWritingRecordsLoss) {
    test::TempDir dir;
    TQVTextFile f;
    f.AssignFile(Utf8ToWide(dir.file("lossy.txt")));
    f.Rewrite();
    f.Write(u"caf\u00E9 \u20AC");
    EXPECT_FALSE(f.CharactersLost());
    f.Write(u"\u4E2D");
    EXPECT_TRUE(f.CharactersLost());
    f.Close();
    EXPECT_EQ(test::ReadBytes(dir.file("lossy.txt")), "caf\xE9 \x80?");
    f.Rewrite();  // every opening clears the record
    EXPECT_FALSE(f.CharactersLost());
    f.Close();
}

// A file that grows while it is read (half-way, at the test's pause) holds more bytes than
// the buffer made for its size: the buffer grows to take them all, and the file is refused
// as changed. Then a file of the same name read again unchanged gives its lines.
TEST(TextFile, FileGrowingWhileReadIsRefused) {
    test::TempDir dir;
    const std::string path = dir.file("grows.sql");
    const std::string pipe = dir.file("pause");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string first(100, 'a');
    test::WriteBytes(path, first);
    ::setenv("QV_TEST_PAUSE_SCRIPT_READ", pipe.c_str(), 1);
    ::setenv("QV_TEST_PAUSE_SCRIPT_READ_FILE", "grows.sql", 1);
    // Opening the pipe waits for the reader at its pause; the byte written tells it to go on.
    std::thread grower([&] {
        std::ofstream pause(pipe, std::ios::binary);
        std::ofstream(path, std::ios::binary | std::ios::app) << std::string(100000, 'b');
        pause << 'x';
    });
    TQVTextFile f;
    f.AssignFile(Utf8ToWide(path));
    try {
        f.Reset();
        ADD_FAILURE() << "a file that grew was read";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("The file changed while it was read"), std::string::npos) << e.what();
    }
    grower.join();
    ::unsetenv("QV_TEST_PAUSE_SCRIPT_READ");
    ::unsetenv("QV_TEST_PAUSE_SCRIPT_READ_FILE");
    EXPECT_EQ(ReadAll(path).lines, std::vector<WideString>{WideString(100, u'a') + WideString(100000, u'b')});
}

TEST(TextFile, MisuseRaises) {
    test::TempDir dir;
    const std::string path = dir.file("m.txt");
    test::WriteBytes(path, "a");
    TQVTextFile f;
    f.AssignFile(Utf8ToWide(path));
    WideString line;
    try {
        f.ReadLn(line);
        ADD_FAILURE();
    } catch (const EInOutError& e) {
        EXPECT_STREQ(e.what(), "Unable to read from file - file not opened for read access");
    }
    f.Reset();
    try {
        f.Write(u"x");
        ADD_FAILURE();
    } catch (const EInOutError& e) {
        EXPECT_STREQ(e.what(), "Unable to write to file - file not opened for write access");
    }
    f.Close();
    EXPECT_EQ(test::ReadBytes(path), "a");
    // A write the disk refuses is not reported as success when the file is closed.
    if (std::filesystem::exists("/dev/full")) {
        f.AssignFile(u"/dev/full");
        f.Rewrite();
        f.Write(u"data");
        EXPECT_THROW(f.Close(), EInOutError);
    }
    f.AssignFile(Utf8ToWide(dir.file("missing.txt")));
    EXPECT_THROW(f.Reset(), EInOutError);
    EXPECT_THROW(TQVTextFile::IsUnicodeFile(Utf8ToWide(dir.file("missing.txt"))), EInOutError);
    // A folder opens on this platform and reads as nothing: it must be refused, not read as an
    // empty script.
    f.AssignFile(Utf8ToWide(dir.path().string()));
    try {
        f.Reset();
        ADD_FAILURE() << "a folder was read";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.what(), "Cannot open file \"" + dir.path().string() + "\". Is a directory");
    }
}

TEST(TextFile, RewrittenFileTakesItsNameOnlyWhenClosed) {
    test::TempDir dir;
    const std::string path = dir.file("r.txt");
    test::WriteBytes(path, "old");
    TQVTextFile f;
    f.AssignFile(Utf8ToWide(path));
    f.Rewrite();
    f.WriteLn(u"new");
    EXPECT_EQ(test::ReadBytes(path), "old");
    f.Close();
    EXPECT_EQ(test::ReadBytes(path), "new\r\n");
    {
        // A writer that never gets to Close (an error on the way) leaves the file as it was.
        TQVTextFile g;
        g.AssignFile(Utf8ToWide(path));
        g.Rewrite();
        g.WriteLn(u"half");
    }
    EXPECT_EQ(test::ReadBytes(path), "new\r\n");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file is left";
}

TEST(TextFile, UnicodeCharactersAreCountedAndReported) {
    test::TempDir dir;
    const std::string path = dir.file("u.txt");
    test::WriteBytes(path, "\xFF\xFE" + Utf16(u"a\r\nb\r\nx\u4E2Dy\r\nz"));
    EXPECT_TRUE(TQVTextFile::IsUnicodeFile(Utf8ToWide(path)));
    struct Call {
        WideString line;
        int lineNumber, charIndex;
    };
    std::vector<Call> calls;
    TQVTextFile f;
    f.AssignFile(Utf8ToWide(path));
    f.SetOnUnicodeCharFound([&](const WideString& l, int n, int i) { calls.push_back({l, n, i}); });
    f.Reset();
    WideString line;
    f.ReadLn(line);
    f.MarkRegionStart();
    f.ReadLn(line);
    EXPECT_FALSE(f.IsUnicodeInRegion());
    EXPECT_FALSE(f.ContainsUnicodeChars());
    f.ReadLn(line);
    EXPECT_TRUE(f.IsUnicodeInRegion());
    EXPECT_TRUE(f.ContainsUnicodeChars());
    f.MarkRegionStart();
    f.ReadLn(line);
    EXPECT_FALSE(f.IsUnicodeInRegion());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].line, u"x\u4E2D");
    EXPECT_EQ(calls[0].lineNumber, 3);
    EXPECT_EQ(calls[0].charIndex, 2);

    // The 8-bit form of a UTF-16 line converts each unit to Windows-1252.
    f.Reset();
    std::string ansi;
    f.ReadLn(ansi);
    f.ReadLn(ansi);
    f.ReadLn(ansi);
    EXPECT_EQ(ansi, "x?y");
    f.Close();

    // UTF-8 characters outside the 16-bit range arrive as two units.
    test::WriteBytes(path,
                     "\xEF\xBB\xBF"
                     "\xF0\x9F\x98\x80!");
    EXPECT_EQ(ReadAll(path).lines, (std::vector<WideString>{u"\U0001F600!"}));
}

// An 8-bit file whose line breaks fall on every side of the end of the first read-ahead (a CR
// at its end and the LF after it, a lone LF first in the next): the same lines, line numbers
// and reports as anywhere else.
TEST(TextFile, EightBitLineBreaksAtTheEndOfTheReadAhead) {
    test::TempDir dir;
    const std::string path = dir.file("f.txt");
    for (size_t iLen = 8180; iLen <= 8200; ++iLen) {
        const WideString first = WideString(iLen, u'x') + u"\u20AC";  // 0x80 in Windows-1252
        test::WriteBytes(path, std::string(iLen, 'x') + "\x80\r\ny\nz\x80");
        for (bool lfAlone : {true, false}) {
            std::vector<std::pair<int, int>> calls;
            const std::vector<WideString> read =
                ReadAll(path, lfAlone, [&](const WideString&, int n, int i) { calls.emplace_back(n, i); }).lines;
            const std::vector<WideString> lines = lfAlone ? std::vector<WideString>{first, u"y", u"z\u20AC"}
                                                          : std::vector<WideString>{first, u"y\nz\u20AC"};
            EXPECT_EQ(read, lines) << iLen << (lfAlone ? " with" : " without") << " lone LF breaks";
            const std::vector<std::pair<int, int>> reports{{1, static_cast<int>(iLen) + 1}, {lfAlone ? 3 : 2, lfAlone ? 2 : 4}};
            EXPECT_EQ(calls, reports) << iLen;
        }
    }
}

// 8-bit lines of every length up to past two blocks of sixteen, each with one byte that
// stops a line from being plain ASCII (a lone CR, a byte above 127) at every place, or none:
// the lines, their numbers and the reports of characters above 255 stay as for any line.
TEST(TextFile, EightBitLinesWithOneOddByteAnywhere) {
    test::TempDir dir;
    const std::string path = dir.file("f.txt");
    for (size_t iLen = 0; iLen <= 40; ++iLen) {
        for (size_t iAt = 0; iAt <= iLen; ++iAt) {
            for (const char cOdd : {'\r', '\x80'}) {
                std::string line(iLen, 'x');
                std::vector<WideString> lines;
                std::vector<std::pair<int, int>> reports;
                if (iAt == iLen) {
                    lines.push_back(WideString(iLen, u'x'));  // no odd byte
                } else if (cOdd == '\r') {
                    line[iAt] = cOdd;
                    lines.push_back(WideString(iAt, u'x'));
                    lines.push_back(WideString(iLen - iAt - 1, u'x'));
                } else {
                    line[iAt] = cOdd;
                    lines.push_back(WideString(iAt, u'x') + u"\u20AC" + WideString(iLen - iAt - 1, u'x'));
                    reports.emplace_back(1, static_cast<int>(iAt) + 1);
                }
                lines.push_back(u"z\u20AC");
                reports.emplace_back(static_cast<int>(lines.size()), 2);
                test::WriteBytes(path, line + "\r\nz\x80");
                std::vector<std::pair<int, int>> calls;
                EXPECT_EQ(ReadAll(path, true, [&](const WideString&, int n, int i) { calls.emplace_back(n, i); }).lines,
                          lines)
                    << iLen << " bytes, odd byte " << int(static_cast<unsigned char>(cOdd)) << " at " << iAt;
                EXPECT_EQ(calls, reports) << iLen << " bytes, odd byte at " << iAt;
            }
        }
    }
}

// A file of many megabytes (the bytes already read go back to the system as reading goes
// on) gives every line as written to its last, in each encoding, a line longer than the
// stretch kept behind the read position among them.
TEST(TextFile, LargeFilesGiveEveryLineToTheEnd) {
    test::TempDir dir;
    const std::string path = dir.file("f.txt");
    std::vector<WideString> lines;
    WideString text;
    for (int i = 0; text.size() < (size_t(11) << 20); ++i) {
        WideString line = u"line " + IntToWide(i) + (i % 3 == 0 ? u" \u00E9t\u00E9" : u"");
        if (i == 1000)
            line += WideString(300000, u'x');
        text += line + u"\r\n";
        lines.push_back(line);
    }
    lines.push_back(u"");  // after the last CR LF
    const struct {
        std::string bytes;
        const char* why;
    } files[] = {
        {WideToAnsi(text), "8-bit"},
        {"\xEF\xBB\xBF" + WideToUtf8(text), "UTF-8"},
        {"\xFF\xFE" + Utf16(text), "UTF-16"},
    };
    for (const auto& file : files) {
        test::WriteBytes(path, file.bytes);
        const std::vector<WideString> read = ReadAll(path).lines;
        ASSERT_EQ(read.size(), lines.size()) << file.why;
        for (size_t i = 0; i < lines.size(); ++i)
            ASSERT_EQ(read[i], lines[i]) << file.why << ", line " << i + 1;
    }
}

// A CR alone at the end of the read-ahead, and a CR LF split by it: one break each, in the
// 8-bit and the UTF-8 reading alike.
TEST(TextFile, LoneCarriageReturnsAtTheEndOfTheReadAhead) {
    test::TempDir dir;
    const std::string path = dir.file("f.txt");
    for (size_t iLen = 8185; iLen <= 8195; ++iLen) {
        for (const std::string& mark : {std::string(), std::string("\xEF\xBB\xBF")}) {
            test::WriteBytes(path, mark + std::string(iLen, 'x') + "\rq\r\r\nz");
            EXPECT_EQ(ReadAll(path).lines, (std::vector<WideString>{WideString(iLen, u'x'), u"q", u"", u"z"})) << iLen;
            EXPECT_EQ(ReadAll(path, false).lines, (std::vector<WideString>{WideString(iLen, u'x') + u"\rq\r", u"z"}))
                << iLen;
        }
    }
}

// Lines far longer than the file's read-ahead, with characters above 255 and line breaks on
// both sides of its boundaries: every encoding gives the same lines and the same reports.
TEST(TextFile, LongLinesAcrossTheReadAhead) {
    const WideString euro = u"\u20AC";  // 0x80 in Windows-1252
    std::vector<WideString> lines;
    for (int k = 0; k < 4; ++k) {
        WideString line(20000 + k, u'x');
        for (size_t i : {size_t(0), size_t(8189 + k), size_t(8190 + k), size_t(8191), size_t(16384), line.size() - 1})
            line[i] = euro[0];
        lines.push_back(line);
    }
    lines.push_back(u"a");
    lines.push_back(u"b");
    // The last line ends with a CR alone.
    WideString text;
    for (size_t k = 0; k < lines.size(); ++k) text += (k == 0 ? u"" : k + 1 == lines.size() ? u"\r"
                                                                                            : u"\r\n") +
                                                      lines[k];
    struct Call {
        WideString line;
        int lineNumber, charIndex;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> expected;
    for (size_t k = 0; k < lines.size(); ++k)
        for (size_t i = 0; i < lines[k].size(); ++i)
            if (lines[k][i] > 255) expected.push_back({lines[k].substr(0, i + 1), static_cast<int>(k) + 1, static_cast<int>(i) + 1});
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"utf16.sql", "\xFF\xFE" + Utf16(text)},
        {"ansi.sql", WideToAnsi(text)},
        {"utf8.sql", "\xEF\xBB\xBF" + WideToUtf8(text)},
    };
    test::TempDir dir;
    for (const auto& file : files) {
        const std::string path = dir.file(file.name);
        test::WriteBytes(path, file.bytes);
        std::vector<Call> calls;
        const std::vector<WideString> read =
            ReadAll(path, true, [&](const WideString& l, int n, int i) { calls.push_back({l, n, i}); }).lines;
        EXPECT_EQ(read, lines) << file.name;
        EXPECT_TRUE(calls == expected) << file.name << ": " << calls.size() << " reports";
    }
}

// A line read with its line break is the line ReadLn reads followed by CR LF, whatever break
// (or none) ended it, in every encoding, with the same line numbers and reports of characters
// above 255 and the same end: ASCII lines with CR LF, lone breaks, odd bytes at every place,
// lines across the read-ahead, and lines read both ways in turn.
TEST(TextFile, LinesWithTheirBreakAreTheLinesAndCrLf) {
    struct Read {
        std::vector<WideString> lines;
        std::vector<std::pair<int, int>> reports;
        bool operator==(const Read&) const = default;
    };
    // p_iWithBreak: 0 reads every line with ReadLn, 1 every line with its break, 2 both in turn.
    auto ReadLines = [](const std::string& p_sPath, bool p_bLfAlone, int p_iWithBreak) {
        Read r;
        TQVTextFile f;
        f.SetCountLfWithoutCrAsNewLine(p_bLfAlone);
        f.AssignFile(Utf8ToWide(p_sPath));
        f.SetOnUnicodeCharFound([&](const WideString&, int n, int i) { r.reports.emplace_back(n, i); });
        f.Reset();
        WideString line = u"left from before";
        for (size_t k = 0; !f.Eof(); ++k) {
            if (p_iWithBreak == 1 || (p_iWithBreak == 2 && k % 2 == 1)) {
                f.ReadLnWithBreak(line);
                EXPECT_TRUE(line.size() >= 2 && line.compare(line.size() - 2, 2, u"\r\n") == 0)
                    << WideToUtf8(line);
                line.resize(line.size() - 2);
            } else {
                f.ReadLn(line);
            }
            r.lines.push_back(line);
        }
        f.Close();
        return r;
    };
    std::vector<std::string> texts = {"",
                                      "a\r\nb",
                                      "a\r\nb\r\n",
                                      "a\nb\r\n\r\nc",
                                      "a\rb\r\n",
                                      "a\r\rb\n\rc",
                                      "SET X ON\r\nGO\r\n\r\n  CREATE TABLE t (a int)\r\nGO\r\n",
                                      "caf\xE9\r\nx\x80y\r\nplain\r\n",
                                      "a\r\nb\r\n\r\nx\x80y\r\nc\r\n\x80"};
    for (size_t iLen : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(31), size_t(33)})
        for (const char cOdd : {'\r', '\n', '\x80', 'x'})
            for (size_t iAt = 0; iAt <= iLen; iAt += 5) {
                std::string line(iLen, 'x');
                if (iAt < iLen)
                    line[iAt] = cOdd;
                texts.push_back(line + "\r\n" + line + "\r\nz\x80");
            }
    for (size_t iLen = 8185; iLen <= 8195; ++iLen)
        texts.push_back(std::string(iLen, 'x') + "\r\nq\r\n" + std::string(iLen, 'y') + "\rz\r\n");
    test::TempDir dir;
    const std::string path = dir.file("f.txt");
    for (const std::string& text : texts) {
        for (const std::string& bytes : {text, "\xEF\xBB\xBF" + text, "\xFF\xFE" + Utf16(AnsiToWide(text))}) {
            test::WriteBytes(path, bytes);
            for (bool lfAlone : {true, false}) {
                const Read expected = ReadLines(path, lfAlone, 0);
                for (int withBreak : {1, 2})
                    EXPECT_TRUE(ReadLines(path, lfAlone, withBreak) == expected)
                        << "bytes " << bytes.size() << (lfAlone ? ", lone LF breaks" : "") << ", way " << withBreak
                        << ": " << bytes.substr(0, 40);
            }
        }
    }
}

}  // namespace
}  // namespace qv
