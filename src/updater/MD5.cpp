// MD5 over texts, files and streams.
#include "MD5.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qv {

namespace {

// Owns the descriptor for one scope, so the file is closed on a normal return and also when a read
// error throws. Opening does not throw; the caller must test Fd() for a negative value.
class TFileHandle {
public:
    explicit TFileHandle(const std::string& p_sPath) : m_iFd(::open(p_sPath.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~TFileHandle() {
        if (m_iFd >= 0) ::close(m_iFd);
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    int Fd() const { return m_iFd; }

private:
    int m_iFd;
};

[[noreturn]] void FileError(const std::string& p_sFile, int p_iErr) {
    throw EFOpenError(u"Cannot open file \"" + Utf8ToWide(p_sFile) + u"\". " + Utf8ToWide(std::strerror(p_iErr)));
}

// Reads until the buffer is full or the file ends, so that only the last block is short.
std::size_t ReadBlock(int p_iFd, std::uint8_t* p_pBuffer, std::size_t p_iSize, const std::string& p_sFile) {
    std::size_t iHave = 0;
    while (iHave < p_iSize) {
        const ssize_t n = ::read(p_iFd, p_pBuffer + iHave, p_iSize - iHave);
        if (n < 0) {
            // A signal arrived before any byte was read, so repeating the call loses nothing.
            if (errno == EINTR) continue;
            FileError(p_sFile, errno);
        }
        if (n == 0) break;
        // One read may deliver less than was asked for: 1500 and then 548 bytes still make a full
        // block of 2048. HashFileBlocks takes a short block for the end of the file, so a partial
        // read must not be returned as one.
        iHave += static_cast<std::size_t>(n);
    }
    return iHave;
}

}  // namespace

void TMD5::Start() { md5_init(&FContext); }

void TMD5::Update(const std::uint8_t* p_pData, std::size_t p_iSize) { md5_update(&FContext, p_iSize, p_pData); }

void TMD5::Finish() {
    md5_digest(&FContext, FDigest.size(), FDigest.data());
    // A zeroed context is not a valid MD5 starting state, so the next digest has to begin with
    // Start.
    std::memset(&FContext, 0, sizeof FContext);
}

void TMD5::HashString(const WideString& p_wsText) {
    const std::string sBytes = WideToUtf8(p_wsText);
    Start();
    Update(reinterpret_cast<const std::uint8_t*>(sBytes.data()), sBytes.size());
    Finish();
}

std::int64_t TMD5::HashFileBlocks(const std::string& p_sFileName, std::int64_t p_iLimit) {
    TFileHandle oFile(p_sFileName);
    if (oFile.Fd() < 0) FileError(p_sFileName, errno);
    // Others may read the file while it is digested, not write it.
    ::flock(oFile.Fd(), LOCK_SH | LOCK_NB);
    std::uint8_t aBuffer[kMD5BlockSize];
    std::int64_t iTotal = 0;
    Start();
    for (;;) {
        const std::size_t n = ReadBlock(oFile.Fd(), aBuffer, sizeof aBuffer, p_sFileName);
        Update(aBuffer, n);
        iTotal += static_cast<std::int64_t>(n);
        // A file of exactly 4096 bytes gives two full blocks and then an empty one, which adds
        // nothing to the digest and ends the loop.
        if (n < sizeof aBuffer) break;
        // Tested after the block is digested: a limit of 3000 on a long file passes 2048, stops at
        // 4096 and returns 4096. A limit of 0 still digests one block, and a negative one never
        // stops the loop.
        if (p_iLimit >= 0 && iTotal >= p_iLimit) break;
    }
    Finish();
    return iTotal;
}

void TMD5::HashFile(const std::string& p_sFileName) { HashFileBlocks(p_sFileName, -1); }

void TMD5::HashFilePartial(const std::string& p_sFileName, std::int64_t& p_iActual, std::int64_t p_iWanted) {
    p_iActual = HashFileBlocks(p_sFileName, p_iWanted);
}

void TMD5::HashFromStream(std::istream& p_oStream) {
    try {
        if (!p_oStream.good()) throw std::ios_base::failure("bad stream");
        char aBuffer[kMD5BlockSize];
        Start();
        // The last read usually comes up short and sets the fail bit together with the end bit.
        // Its bytes are therefore digested before the loop tests the stream again, and only bad()
        // counts as an error.
        while (p_oStream) {
            p_oStream.read(aBuffer, sizeof aBuffer);
            const std::streamsize n = p_oStream.gcount();
            if (p_oStream.bad()) throw std::ios_base::failure("read failed");
            Update(reinterpret_cast<const std::uint8_t*>(aBuffer), static_cast<std::size_t>(n));
        }
        Finish();
    } catch (const std::exception&) {
        // FDigest is written only in Finish, so after a failed read it still holds the previous
        // digest.
        std::memset(&FContext, 0, sizeof FContext);
        throw Exception(u"Invalid Stream Object");
    }
}

namespace {
// Two lower-case digits per byte; spaced: a blank before every second byte from the third.
std::string HexDigits(const TMD5Digest& p_kDigest, bool p_bSpaced) {
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < p_kDigest.size(); ++i) {
        // Blanks go before bytes 2, 4 and so on up to 14, seven in all, which with 32 digits makes
        // 39 characters.
        if (p_bSpaced && i >= 2 && i % 2 == 0) s += ' ';
        s += kHex[p_kDigest[i] >> 4];
        s += kHex[p_kDigest[i] & 0xF];
    }
    return s;
}
}  // namespace

std::string TMD5::DigestAsHexString() const { return HexDigits(FDigest, false); }

std::string MD5DigestToSpacedHex(const TMD5Digest& p_kDigest) { return HexDigits(p_kDigest, true); }

}  // namespace qv
