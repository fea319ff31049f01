// MD5 over texts, files in 2048-byte blocks and streams, checked against RFC 1321's test
// suite and against the system's md5sum.
#include "MD5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "QVTestSupport.h"

namespace qv {
namespace {

// md5sum's answer for a file: the independent reference.
std::string SystemMD5(const std::string& p_sPath) {
    // The single quotes keep a path with blanks together as one shell argument.
    std::string sCommand = "md5sum '" + p_sPath + "'";
    FILE* p = ::popen(sCommand.c_str(), "r");
    if (p == nullptr) return {};
    char aBuffer[64] = {};
    // md5sum prints the 32 hex digits first and the file name after them, so reading 32 bytes
    // leaves the name out. If the command prints nothing, n is 0 and the empty result fails the
    // caller's comparison.
    const std::size_t n = std::fread(aBuffer, 1, 32, p);
    ::pclose(p);
    return std::string(aBuffer, n);
}

// An xorshift generator with a fixed start fills the string, so one size gives the same bytes in
// each run and a shorter result is the beginning of a longer one.
std::string Bytes(std::size_t p_iSize) {
    std::string s(p_iSize, '\0');
    // The start value must not be 0, because xorshift never leaves 0 and the data would be all
    // zero bytes.
    std::uint32_t x = 2463534242u;
    for (char& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x & 0xFF);
    }
    return s;
}

TEST(MD5, RFC1321TestSuite) {
    const std::pair<const char16_t*, const char*> kCases[] = {
        {u"", "d41d8cd98f00b204e9800998ecf8427e"},
        {u"a", "0cc175b9c0f1b6a831c399e269772661"},
        {u"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {u"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {u"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {u"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [wsText, sDigest] : kCases) {
        TMD5 oMD5;
        oMD5.HashString(wsText);
        EXPECT_EQ(oMD5.DigestAsHexString(), sDigest) << WideToUtf8(wsText);
    }
}

TEST(MD5, FilesAroundTheBlockSizeAndALargeOne) {
    test::TempDir oDir;
    // 2047, 2048 and 2049 lie just below, on and just above one block. 4096 is two full blocks,
    // and 10 MiB is 5120 of them.
    for (std::size_t iSize : {std::size_t{0}, std::size_t{1}, std::size_t{2047}, std::size_t{2048}, std::size_t{2049},
                              std::size_t{4096}, std::size_t{10} * 1024 * 1024}) {
        const std::string sPath = oDir.file("f" + std::to_string(iSize));
        test::WriteBytes(sPath, Bytes(iSize));
        TMD5 oMD5;
        oMD5.HashFile(sPath);
        EXPECT_EQ(oMD5.DigestAsHexString(), SystemMD5(sPath)) << iSize << " bytes";
        std::ifstream oStream(sPath, std::ios::binary);
        TMD5 oFromStream;
        oFromStream.HashFromStream(oStream);
        EXPECT_EQ(oFromStream.Digest(), oMD5.Digest()) << iSize << " bytes";
    }
    TMD5 oEmpty;
    oEmpty.HashFile(oDir.file("f0"));
    EXPECT_EQ(oEmpty.DigestAsHexString(), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(MD5, PartialFileStopsAtTheBlockThatReachesTheCount) {
    test::TempDir oDir;
    const std::string sData = Bytes(10000);
    test::WriteBytes(oDir.file("big"), sData);
    test::WriteBytes(oDir.file("first2048"), sData.substr(0, 2048));
    TMD5 oPartial, oWhole;
    // -1 is no possible length, so a call that leaves the count untouched is noticed.
    std::int64_t iActual = -1;
    oPartial.HashFilePartial(oDir.file("big"), iActual, 100);
    // 100 bytes are asked for, but the digest takes in the whole block that reaches them, so 2048
    // is reported.
    EXPECT_EQ(iActual, 2048);
    oWhole.HashFile(oDir.file("first2048"));
    EXPECT_EQ(oPartial.Digest(), oWhole.Digest());
    // Shorter than wanted: the whole file, and its length.
    oPartial.HashFilePartial(oDir.file("big"), iActual, 50000);
    // 10000 bytes are four full blocks, 8192 bytes, and a last one of 1808.
    EXPECT_EQ(iActual, 10000);
    EXPECT_EQ(oPartial.DigestAsHexString(), SystemMD5(oDir.file("big")));
}

TEST(MD5, SpacedHexFormAndErrors) {
    TMD5 oMD5;
    oMD5.HashString(u"abc");
    EXPECT_EQ(MD5DigestToSpacedHex(oMD5.Digest()), "9001 5098 3cd2 4fb0 d696 3f7d 28e1 7f72");
    // 32 digits in eight groups of four need seven blanks between them: 32 + 7 = 39.
    EXPECT_EQ(MD5DigestToSpacedHex(oMD5.Digest()).size(), 39u);
    EXPECT_THROW(oMD5.HashFile("/nonexistent/file"), EFOpenError);
    std::istringstream oBad;
    oBad.setstate(std::ios::badbit);
    try {
        oMD5.HashFromStream(oBad);
        ADD_FAILURE() << "a bad stream was digested";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid Stream Object");
    }
}

}  // namespace
}  // namespace qv
