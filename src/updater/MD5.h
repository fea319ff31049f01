// TMD5: the MD5 message digest of RFC 1321 over a text, a file, the first part of a file or
// a stream, read in 2048-byte blocks, and the digest as hexadecimal text. The block
// arithmetic is nettle's; this unit owns the reading and the text forms.
#pragma once
#include <array>
#include <cstdint>
#include <istream>
#include <string>

#include <nettle/md5.h>

#include "QVException.h"
#include "QVText.h"

namespace qv {

using TMD5Digest = std::array<std::uint8_t, 16>;
// The RFC 1321 context: state words, bit count and input buffer.
using TMD5_CTX = md5_ctx;

constexpr std::size_t kMD5BlockSize = 2048;

// The file-stream error of a file that cannot be opened or read.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

class TMD5 {
public:
    // The digest of the text's UTF-8 bytes.
    void HashString(const WideString& p_wsText);
    // The whole file. EFOpenError when it cannot be opened or read.
    void HashFile(const std::string& p_sFileName);
    // Stops after the first block with which the bytes read reach p_iWanted; p_iActual is
    // the bytes digested (a whole number of blocks unless the file ends first; the file's
    // length when it is shorter than p_iWanted).
    void HashFilePartial(const std::string& p_sFileName, std::int64_t& p_iActual, std::int64_t p_iWanted);
    // From the stream's position to its end; any failure raises "Invalid Stream Object".
    void HashFromStream(std::istream& p_oStream);

    const TMD5Digest& Digest() const { return FDigest; }
    // 32 lower-case hexadecimal digits.
    std::string DigestAsHexString() const;

private:
    void Start();
    void Update(const std::uint8_t* p_pData, std::size_t p_iSize);
    void Finish();
    // Reads the file block by block, stopping once p_iLimit bytes (when not negative) are in.
    std::int64_t HashFileBlocks(const std::string& p_sFileName, std::int64_t p_iLimit);

    TMD5_CTX FContext{};
    TMD5Digest FDigest{};
};

// Eight groups of four lower-case digits separated by single blanks (39 characters).
std::string MD5DigestToSpacedHex(const TMD5Digest& p_kDigest);

}  // namespace qv
