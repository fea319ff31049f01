// Counting the lines of a UTF-16 file without decoding it.
#include "QVKR_WideFileLines.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "QVCommonExceptions.h"
#include "QVStd.h"
#include "QVFileNames.h"

namespace qv {

namespace {

std::ifstream OpenWideFile(const WideString& p_wsFileName) {
    std::ifstream oFile(WideToFileName(p_wsFileName), std::ios::binary);
    if (!oFile)
        throw EInOutError(u"Cannot open file \"" + p_wsFileName + u"\". " + Utf8ToWide(std::strerror(errno)));
    return oFile;
}

}  // namespace

void CheckWideFileOpens(const WideString& p_wsFileName) { OpenWideFile(p_wsFileName); }

int CountLinesInWideFile(const WideString& p_wsFileName) {
    std::ifstream oFile = OpenWideFile(p_wsFileName);
    // Units (byte pairs 0D 00) are counted from the start of the file, across block
    // boundaries. A block without a zero byte holds none, which is the whole of an 8-bit file.
    constexpr size_t kBlock = 262144;
    // Not zeroed: a small file touches only the pages it fills.
    const std::unique_ptr<char[]> aBuffer(new char[kBlock]);
    // A file marked FE FF is big-endian: its CR is the pair 00 0D.
    int iCount = 0;
    bool bHaveLow = false;
    bool bFirstBlock = true;
    size_t iFirst = 0, iSecond = 1;
    unsigned char cLow = 0;
    while (oFile) {
        oFile.read(aBuffer.get(), kBlock);
        const size_t n = static_cast<size_t>(oFile.gcount());
        const auto* p = reinterpret_cast<const unsigned char*>(aBuffer.get());
        if (bFirstBlock && n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
            iFirst = 1;
            iSecond = 0;
        }
        bFirstBlock = false;
        const unsigned char cFirst = iFirst == 0 ? 13 : 0, cSecond = iFirst == 0 ? 0 : 13;
        size_t i = 0;
        if (bHaveLow && n > 0) {
            if (cLow == cFirst && p[0] == cSecond)
                ++iCount;
            bHaveLow = false;
            i = 1;
        }
        const size_t iPairsEnd = i + (n - i) / 2 * 2;
        if (std::memchr(p + i, 0, n - i) != nullptr) {
            int iBlockCount = 0;
            for (size_t k = i; k < iPairsEnd; k += 2)
                iBlockCount += static_cast<int>(p[k + iFirst] == 13) & static_cast<int>(p[k + iSecond] == 0);
            iCount += iBlockCount;
        }
        if (iPairsEnd < n) {
            cLow = p[iPairsEnd];
            bHaveLow = true;
        }
    }
    return iCount;
}

}  // namespace qv
