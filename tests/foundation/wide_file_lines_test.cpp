// The line count of UTF-16 files.
#include "QVKR_WideFileLines.h"

#include <gtest/gtest.h>

#include "QVCommonExceptions.h"
#include "QVTestSupport.h"

namespace qv {
namespace {

// What is counted is 2-byte units with the value 13, read low byte first unless the file begins
// with FE FF. "a\r\nb\r\n" splits into the units a-CR, LF-b and CR-LF, and none of them is 13.
TEST(Values, CountLinesInWideFile) {
    test::TempDir dir;
    const struct {
        // The texts contain zero bytes, so those rows give the length; a bare literal would end at
        // the first zero.
        std::string bytes;
        int expected;
        const char* why;
    } cases[] = {
        {std::string("\xFF\xFE"
                     "a\0\r\0\n\0b\0\r\0\n\0c\0\r\0\n\0",
                     20),
         3, "three UTF-16 lines"},
        {"", 0, "empty file"},
        {"a\r\nb\r\n", 0, "8-bit CR bytes never form a 2-byte unit of 13"},
        {std::string("\r\0", 2) + std::string(300000, 'x') + std::string("\r\0", 2), 2, "across blocks"},
        {std::string("x\r\0\r", 4), 0, "a 13 at an odd offset is the high byte of a unit"},
        {std::string("\xFE\xFF\0a\0\r\0\n\0b\0\r\0\n", 14), 2, "UTF-16 big-endian lines"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file("w.txt");
        test::WriteBytes(path, c.bytes);
        EXPECT_EQ(CountLinesInWideFile(Utf8ToWide(path)), c.expected) << c.why;
    }
    // A missing file is an error and not 0 lines, which is the answer for an empty one.
    EXPECT_THROW(CountLinesInWideFile(Utf8ToWide(dir.file("none"))), EInOutError);
}

}  // namespace
}  // namespace qv
