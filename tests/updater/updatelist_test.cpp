// The hand-over file: both versions of its records, the records that end early, the lines
// that stop the load, and the files and names that are refused.
#include "QVU_UpdateList.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "QVTestSupport.h"

namespace qv {
namespace {

const std::string kV4 = "<QVVer ID=\"QVUPD4\" />\r\n";
const std::string kV3 = "<QVVer ID=\"QVUPD3\" />\r\n";

// Each line gets its own CR LF, so an empty string in the list becomes an empty line, which the
// reader takes as data or as the end of a record depending on where it stands.
std::string Lines(std::initializer_list<const char*> p_aLines) {
    std::string s;
    for (const char* l : p_aLines) s += std::string(l) + "\r\n";
    return s;
}

struct Loaded {
    std::vector<std::unique_ptr<TQVDownloadInfo>> aFiles;
    std::vector<std::string> aLog;
};
// Parses the bytes directly, without a file, and collects the log lines in the order they are
// reported. An exception from ReadUpdateList passes through to the caller, and the lines logged
// until then are lost with k.
Loaded Load(const std::string& p_sBytes) {
    Loaded k;
    k.aFiles = ReadUpdateList(p_sBytes, [&](const WideString& ws) { k.aLog.push_back(WideToUtf8(ws)); });
    return k;
}

TEST(UpdateList, Version4RecordsReadAsWritten) {
    // A full version 4 record has 15 lines: two texts, four version numbers, file name, title,
    // address, digest, the Y/N line, size, kind, options and a closing empty line. The second
    // record takes 16, because the empty line before its release number is skipped and does not
    // count.
    const Loaded k = Load(kV4 +
                          Lines({"Kestrova", "Schema compare", "2", "3", "6", "965", "qvksva", "Main program",
                                 "https://updates.example/qvksva", "0123 4567 89ab cdef 0123 4567 89ab cdef", "N",
                                 "1048576", "LEGACYFILES", "/i", ""}) +
                          Lines({"Kestrova Help", "Help", " 7", "0 trailing words", "", "1", "2", "kestrova.chm", "Help file",
                                 "https://updates.example/chm", "ffff", "N", "20", "UPGRADEMSI", "/qb", ""}));
    ASSERT_EQ(k.aFiles.size(), 2u);
    const TQVDownloadInfo& a = *k.aFiles[0];
    EXPECT_EQ(a.m_sProductName, u"Kestrova");
    EXPECT_EQ(a.m_iMajorVer, 2);
    EXPECT_EQ(a.m_iBuildVer, 965);
    EXPECT_EQ(a.m_sFileName, u"qvksva");
    EXPECT_EQ(a.m_sFileURL, u"https://updates.example/qvksva");
    EXPECT_EQ(a.m_iFileSize, 1048576);
    EXPECT_FALSE(a.m_bFullInstall);
    EXPECT_FALSE(a.m_bQuietInstall);
    const TQVDownloadInfo& b = *k.aFiles[1];
    // Blanks and an empty line before a number are skipped, the rest of its line too.
    EXPECT_EQ(b.m_iMajorVer, 7);
    // "0 trailing words" gives 0, and the next number is sought on the following lines, where the
    // empty one is passed over and 1 becomes the release.
    EXPECT_EQ(b.m_iMinorVer, 0);
    EXPECT_EQ(b.m_iReleaseVer, 1);
    EXPECT_EQ(b.m_sFileName, u"kestrova.chm");
    EXPECT_TRUE(b.m_bFullInstall);  // "N" in line 11, "UPGRADEMSI" in line 13
    EXPECT_TRUE(b.m_bQuietInstall);
    const std::vector<std::string> kLog{
        "File Version Sig = <QVVer ID=\"QVUPD4\" />",
        "Product Name = Kestrova",
        "Product Description = Schema compare",
        "File URL = https://updates.example/qvksva",
        "File MD5 = 0123 4567 89ab cdef 0123 4567 89ab cdef",
        "Not Upgrade MSI, assuming legacy file: LEGACYFILES",
        "UI Install",
        "Product Name = Kestrova Help",
        "Product Description = Help",
        "File URL = https://updates.example/chm",
        "File MD5 = ffff",
        "Upgrade MSI",
        "Silent Install",
    };
    // Comparing the whole vector pins the order and also that nothing else is logged, such as the
    // version numbers, the file name or the size.
    EXPECT_EQ(k.aLog, kLog);
}

TEST(UpdateList, Version3RecordsAndRecordsThatEndEarly) {
    // QVUPD3: 13 lines, line 13 ignored, never quiet; "Y" with "LEGACYFILES" is a full install.
    Loaded k = Load(kV3 + Lines({"P", "D", "1", "2", "3", "4", "f.exe", "F", "https://x.example/f", "aa", "Y", "5", "UPGRADEMSI"}) +
                    Lines({"Q", "D", "1", "2", "3", "4", "g.exe", "G", "https://x.example/g", "bb", "N", "6", "/qb"}));
    ASSERT_EQ(k.aFiles.size(), 2u);
    EXPECT_TRUE(k.aFiles[0]->m_bFullInstall);
    EXPECT_FALSE(k.aFiles[1]->m_bFullInstall);
    EXPECT_FALSE(k.aFiles[1]->m_bQuietInstall);
    EXPECT_EQ(k.aFiles[1]->m_iFileSize, 6);
    // Version 3 records must not report a package decision at all, neither "Upgrade MSI" nor "Not
    // Upgrade MSI".
    for (const std::string& s : k.aLog) EXPECT_EQ(s.find("MSI"), std::string::npos) << s;

    // An empty line 11 ends the record after 11 lines; an empty line 12 after 12, size 0.
    k = Load(kV4 + Lines({"P", "D", "1", "2", "3", "4", "a", "A", "https://x.example/a", "aa", ""}) +
             Lines({"P", "D", "1", "2", "3", "4", "b", "B", "https://x.example/b", "bb", "Y", ""}) +
             Lines({"P", "D", "1", "2", "3", "4", "c", "C", "https://x.example/c", "cc", "N", "9", "LEGACYFILES", "", ""}));
    // Three records come out only if the reader stops at exactly the right line after each short
    // one. One line too many or too few after "a" would shift the product name and numbers of "b"
    // and "c".
    ASSERT_EQ(k.aFiles.size(), 3u);
    EXPECT_EQ(k.aFiles[0]->m_sFileName, u"a");
    EXPECT_FALSE(k.aFiles[0]->m_bFullInstall);
    EXPECT_EQ(k.aFiles[1]->m_sFileName, u"b");
    EXPECT_TRUE(k.aFiles[1]->m_bFullInstall);
    EXPECT_EQ(k.aFiles[1]->m_iFileSize, 0);
    EXPECT_EQ(k.aFiles[2]->m_sFileName, u"c");
    EXPECT_EQ(k.aFiles[2]->m_iFileSize, 9);

    // A whole record whose size line is empty: its last three lines were read as the start of
    // a record of their own, and the next record after them. The record goes on to its end.
    k = Load(kV4 + Lines({"P", "D", "1", "2", "3", "4", "d", "D", "https://x.example/d", "dd", "N", "", "UPGRADEMSI", "/qb", ""}) +
             Lines({"Q", "E", "5", "6", "7", "8", "e", "E", "https://x.example/e", "ee", "N", "7", "LEGACYFILES", "/i", ""}));
    ASSERT_EQ(k.aFiles.size(), 2u);
    EXPECT_EQ(k.aFiles[0]->m_sFileName, u"d");
    EXPECT_EQ(k.aFiles[0]->m_iFileSize, 0);
    EXPECT_TRUE(k.aFiles[0]->m_bFullInstall);
    EXPECT_TRUE(k.aFiles[0]->m_bQuietInstall);
    EXPECT_EQ(k.aFiles[1]->m_sProductName, u"Q");
    EXPECT_EQ(k.aFiles[1]->m_iMajorVer, 5);
    EXPECT_EQ(k.aFiles[1]->m_iFileSize, 7);

    // Cut off in the middle of a record: what was read stays, the rest is empty.
    k = Load(kV4 + Lines({"P", "D", "1", "2"}));
    // Lines for the release, the build and everything after them are absent. The record is kept
    // nevertheless, with its missing numbers at 0, and no exception is thrown.
    ASSERT_EQ(k.aFiles.size(), 1u);
    EXPECT_EQ(k.aFiles[0]->m_iMinorVer, 2);
    EXPECT_EQ(k.aFiles[0]->m_iReleaseVer, 0);
}

TEST(UpdateList, LinesThatStopTheLoad) {
    // These six lines carry a record up to its build number, so whatever a case appends first is
    // read as the file name.
    const std::string kRecord = "P\r\nD\r\n1\r\n2\r\n3\r\n4\r\n";
    struct Case {
        std::string sBytes;
        const char* sMessage;
        const char* sWhy;
    };
    const Case kCases[] = {
        {"", "Unsupported file version - signature = \"\"", "empty file"},
        {"<QVVer ID=\"QVUPD4\" /> \r\n", "Unsupported file version - signature = \"<QVVer ID=\"QVUPD4\" /> \"",
         "trailing blank"},
        {"<qvver ID=\"QVUPD4\" />\r\n", "Unsupported file version - signature = \"<qvver ID=\"QVUPD4\" />\"",
         "letter case"},
        {"<QVVer ID=\"QVUPD5\" />\r\n", "Unsupported file version - signature = \"<QVVer ID=\"QVUPD5\" />\"",
         "unknown version"},
        {kV4 + "P\r\nD\r\ntwo\r\n", "Invalid numeric input", "a version number that is not a number"},
        {kV4 + kRecord + "f\r\nF\r\nhttps://x/f\r\naa\r\nN\r\n12kB\r\n", "'12kB' is not a valid integer value",
         "a size that is not a number"},
        {kV4 + kRecord + "../../bin/qvksva\r\n", "Refusing file name \"../../bin/qvksva\" in QVUPDATE.TXT: only a plain file name is accepted",
         "a name leading out of the folder"},
        {kV4 + kRecord + "/usr/bin/qvksva\r\n", "Refusing file name \"/usr/bin/qvksva\" in QVUPDATE.TXT: only a plain file name is accepted",
         "an absolute path"},
        {kV4 + kRecord + "..\r\n", "Refusing file name \"..\" in QVUPDATE.TXT: only a plain file name is accepted",
         "the parent folder"},
        {kV4 + kRecord + ".profile\r\n", "Refusing file name \".profile\" in QVUPDATE.TXT: only a plain file name is accepted",
         "a hidden file"},
        {kV4 + kRecord + "sub\\dir\r\n", "Refusing file name \"sub\\dir\" in QVUPDATE.TXT: only a plain file name is accepted",
         "a Windows path"},
        // Regression: a CR inside the name was taken as part of it, and such a file installed.
        {kV4 + kRecord + "qv\rksva\r\n", "Refusing file name \"qv\rksva\" in QVUPDATE.TXT: only a plain file name is accepted",
         "a CR inside the name"},
        {kV4 + kRecord + "qv\tksva\r\n", "Refusing file name \"qv\tksva\" in QVUPDATE.TXT: only a plain file name is accepted",
         "a tab"},
        {kV4 + kRecord + "qvksva\x7f\r\n", "Refusing file name \"qvksva\x7f\" in QVUPDATE.TXT: only a plain file name is accepted",
         "DEL"},
        // Regression: the version line alone used to give one record without a file, which
        // then failed as a download of nothing.
        {kV4, "QVUPDATE.TXT lists no file to update", "the version line alone"},
        {kV4 + "\r\n\r\n", "QVUPDATE.TXT lists no file to update", "nothing but empty lines"},
    };
    // Each text must stop the load with exactly its message. sWhy is only printed on a failure, to
    // tell the cases apart.
    for (const Case& k : kCases) {
        try {
            Load(k.sBytes);
            // Reached only when Load returned normally. ADD_FAILURE records the failure without
            // throwing, so the remaining cases still run.
            ADD_FAILURE() << "loaded: " << k.sWhy;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), k.sMessage) << k.sWhy;
        }
    }
    // The loop above catches the common base class and compares texts only, so the concrete
    // exception types are pinned here for one case of each.
    EXPECT_THROW(Load(""), EQVUnsupportedFileVer);
    EXPECT_THROW(Load(kV4 + kRecord + "/etc/passwd\r\n"), EQVInvalidPathName);
}

TEST(UpdateList, OnlyAPrivateFileOfThisUserIsRead) {
    test::TempDir oDir;
    const std::string sPath = oDir.file("QVUPDATE.TXT");
    try {
        // Nothing exists under this path yet. Further down the same path becomes a symbolic link.
        ReadHandOverFile(sPath);
        ADD_FAILURE() << "a missing file was read";
    } catch (const EQVFileIOError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to find file \"" + sPath + "\"");
    }
    test::WriteBytes(oDir.file("real.txt"), kV4);
    ::chmod(oDir.file("real.txt").c_str(), 0600);
    // The version line alone is returned unchanged, although parsing it would fail for want of a
    // file. Reading and parsing are separate steps, and this one checks only the file itself.
    EXPECT_EQ(ReadHandOverFile(oDir.file("real.txt")), kV4);
    ::chmod(oDir.file("real.txt").c_str(), 0620);
    // 0620 lets the group write, and 0602 below lets everyone else write. Either one is enough for
    // a refusal, since another user could then have changed the list.
    EXPECT_THROW(ReadHandOverFile(oDir.file("real.txt")), EQVFileIOError);
    ::chmod(oDir.file("real.txt").c_str(), 0602);
    EXPECT_THROW(ReadHandOverFile(oDir.file("real.txt")), EQVFileIOError);
    ::chmod(oDir.file("real.txt").c_str(), 0600);
    // The mode was set back to 0600 just before, so the link itself is the only thing left to
    // refuse.
    ASSERT_EQ(::symlink(oDir.file("real.txt").c_str(), sPath.c_str()), 0);
    EXPECT_THROW(ReadHandOverFile(sPath), EQVFileIOError);
    ::mkdir(oDir.file("folder").c_str(), 0700);
    // The folder belongs to this user and has mode 0700, so it is refused for being no regular
    // file and not for its permissions.
    EXPECT_THROW(ReadHandOverFile(oDir.file("folder")), EQVFileIOError);
}

}  // namespace
}  // namespace qv
