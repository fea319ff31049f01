// The text-file reader and writer.
#include "QVTextFile.h"
#include "QVFileNames.h"
#include "QVTestPause.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

WideString SystemMessage(int p_iError) { return Utf8ToWide(std::strerror(p_iError)); }

std::string LocalName(const WideString& p_sFileName) { return WideToFileName(p_sFileName); }

// The UTF-16 unit of each Windows-1252 byte, taken once from the shared conversion.
const std::array<char16_t, 256>& AnsiUnits() {
    static const std::array<char16_t, 256> s_aUnits = [] {
        std::array<char16_t, 256> aUnits{};
        for (int i = 0; i < 256; ++i) {
            const char c = static_cast<char>(i);
            aUnits[static_cast<size_t>(i)] = AnsiToWide(std::string_view(&c, 1))[0];
        }
        return aUnits;
    }();
    return s_aUnits;
}

inline char16_t AnsiUnit(unsigned char p_b) { return AnsiUnits()[p_b]; }

// Whether the bytes below 128 stand for the same units, so that runs of them are widened as
// they are.
bool AsciiUnitsUnchanged() {
    static const bool s_bSame = [] {
        for (int i = 0; i < 128; ++i)
            if (AnsiUnits()[static_cast<size_t>(i)] != static_cast<char16_t>(i))
                return false;
        return true;
    }();
    return s_bSame;
}

}  // namespace

bool IsAsciiText(WideStringView p_wsText) {
    char16_t cOr = 0;
    for (char16_t c : p_wsText) cOr |= c;
    return cOr < 0x80;
}

// ---- base ------------------------------------------------------------------------------------

TQVCustomLineReaderWriter::TQVCustomLineReaderWriter() { ClearState(); }

void TQVCustomLineReaderWriter::ClearState() {
    m_bFileOpened = m_bReadable = m_bWriteable = m_bDataReadOrWritten = false;
    m_iUnicodeCharsFound = m_iUnicodeCharsAtMark = 0;
}

void TQVCustomLineReaderWriter::Reset() {
    ClearState();
    m_bEOF = false;
    m_bFileOpened = m_bReadable = true;
    m_bWriteable = false;
}

void TQVCustomLineReaderWriter::Rewrite() {
    ClearState();
    m_bEOF = true;
    m_bFileOpened = m_bWriteable = true;
    m_bReadable = false;
}

void TQVCustomLineReaderWriter::Append() { TQVCustomLineReaderWriter::Rewrite(); }

void TQVCustomLineReaderWriter::WriteLn(const std::string& p_sValue) {
    Write(p_sValue);
    WriteLineBreak();
}

void TQVCustomLineReaderWriter::WriteLn(const WideString& p_wsValue) {
    Write(p_wsValue);
    WriteLineBreak();
}

void TQVCustomLineReaderWriter::ReadLnWithBreak(WideString& p_wsValue) {
    ReadLn(p_wsValue);
    p_wsValue.append(u"\r\n", 2);
}

void TQVCustomLineReaderWriter::Close() { m_bFileOpened = m_bReadable = m_bWriteable = false; }

// ---- file ------------------------------------------------------------------------------------

TQVTextFile::TQVTextFile() : m_pAnsiUnits(&AnsiUnits()), m_bAsciiUnitsSame(AsciiUnitsUnchanged()) {}

TQVTextFile::~TQVTextFile() {
    // A new file that was never closed is incomplete: it does not take its name.
    m_oNewFile.reset();
    m_sAsciiHeld.clear();
    try {
        Close();
    } catch (const EInOutError&) {
        // a destructor cannot report it; callers that care call Close themselves
    }
}

void TQVTextFile::ClearState() {
    TQVCustomLineReaderWriter::ClearState();
    m_bFileIsUnicode = false;
    m_bFileIsUtf8 = false;
    m_bCharactersLost = false;
    m_bBigEndian = false;
    m_bHasMark = false;
    m_bNonAsciiBytes = false;
    m_bNulBytes = false;
    m_bUtf8UnlessAscii = false;
    m_sAsciiHeld.clear();
    m_iLineNumber = 1;
    m_cPendingLowSurrogate = 0;
    m_iPushedUnit = -1;
}

TQVTextFile::Encoding TQVTextFile::FileEncoding() const {
    if (m_bFileIsUnicode) return m_bBigEndian ? Encoding::Utf16BE : Encoding::Utf16LE;
    return m_bFileIsUtf8 ? Encoding::Utf8 : Encoding::Ansi;
}

WideString TQVTextFile::EncodingDescription() const {
    switch (FileEncoding()) {
        case Encoding::Utf16LE: return u"UTF-16 little-endian (byte-order mark FF FE)";
        case Encoding::Utf16BE: return u"UTF-16 big-endian (byte-order mark FE FF)";
        case Encoding::Utf8:
            return m_bHasMark ? u"UTF-8 (byte-order mark EF BB BF)" : u"UTF-8 without a byte-order mark";
        case Encoding::Ansi: break;
    }
    return m_bNonAsciiBytes ? u"the 8-bit code page Windows-1252 (its bytes are not valid UTF-8)" : WideString();
}

// Once data has been read or written the encoding stays: a different value raises, the same
// one is accepted. True when it may still change.
bool TQVTextFile::EncodingMayChange(bool p_bSameValue) const {
    if (!m_bDataReadOrWritten) return true;
    if (!p_bSameValue)
        throw EInOutError(u"Unable to change unicode setting after data has been read/written");
    return false;
}

void TQVTextFile::SetUtf8UnlessAscii(bool p_bValue) {
    if (!EncodingMayChange(p_bValue == m_bUtf8UnlessAscii)) return;
    m_bUtf8UnlessAscii = p_bValue;
    if (p_bValue) m_bFileIsUnicode = m_bFileIsUtf8 = false;
}

void TQVTextFile::SetUnicode(bool p_bValue) {
    if (!EncodingMayChange(p_bValue == m_bFileIsUnicode)) return;
    m_bFileIsUnicode = p_bValue;
    if (p_bValue) m_bFileIsUtf8 = m_bUtf8UnlessAscii = false;
    m_bUnicodeSet = true;
}

bool TQVTextFile::IsUnicodeFile(const WideString& p_sFileName) {
    TQVTextFile oFile;
    oFile.AssignFile(p_sFileName);
    oFile.Reset();
    const bool bResult = oFile.Unicode();
    oFile.Close();
    return bResult;
}

void TQVTextFileBuf::TakeBytes(std::unique_ptr<char[]> p_pBytes, size_t p_iSize) {
    m_pBytes = std::move(p_pBytes);
    m_bInMemory = true;
    char* p = m_pBytes.get();
    setg(p, p, p + p_iSize);
    m_pKept = p;
}

// Whole pages that end some way before the read position, so that a putback or a look back
// of a few bytes still finds them.
void TQVTextFileBuf::GiveBackReadBytesNow() {
    static const auto s_iPage = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    constexpr std::ptrdiff_t c_iMargin = std::ptrdiff_t(64) << 10;
    const auto iFrom = (reinterpret_cast<std::uintptr_t>(m_pKept) + s_iPage - 1) & ~(s_iPage - 1);
    const auto iTo = reinterpret_cast<std::uintptr_t>(gptr() - c_iMargin) & ~(s_iPage - 1);
    if (iTo <= iFrom)
        return;
    // The pages read as zeros if touched again; nothing reads there any more.
    if (madvise(reinterpret_cast<void*>(iFrom), iTo - iFrom, MADV_DONTNEED) == 0)
        m_pKept = reinterpret_cast<char*>(iTo);
}

TQVTextFileBuf::int_type TQVTextFileBuf::underflow() {
    if (!m_bInMemory) return std::filebuf::underflow();
    return gptr() < egptr() ? traits_type::to_int_type(*gptr()) : traits_type::eof();
}

TQVTextFileBuf::int_type TQVTextFileBuf::uflow() {
    if (!m_bInMemory) return std::filebuf::uflow();
    if (gptr() >= egptr()) return traits_type::eof();
    const int_type c = traits_type::to_int_type(*gptr());
    setg(eback(), gptr() + 1, egptr());
    return c;
}

TQVTextFileBuf::int_type TQVTextFileBuf::pbackfail(int_type p_c) {
    if (!m_bInMemory) return std::filebuf::pbackfail(p_c);
    if (gptr() <= m_pKept) return traits_type::eof();
    setg(eback(), gptr() - 1, egptr());
    return traits_type::not_eof(p_c);
}

std::streamsize TQVTextFileBuf::xsgetn(char* p_pTo, std::streamsize p_iCount) {
    if (!m_bInMemory) return std::filebuf::xsgetn(p_pTo, p_iCount);
    const std::streamsize n = std::min<std::streamsize>(p_iCount, egptr() - gptr());
    if (n <= 0) return 0;
    std::memcpy(p_pTo, gptr(), static_cast<size_t>(n));
    setg(eback(), gptr() + n, egptr());
    return n;
}

std::streamsize TQVTextFileBuf::showmanyc() {
    if (!m_bInMemory) return std::filebuf::showmanyc();
    return gptr() < egptr() ? egptr() - gptr() : -1;
}

TQVTextFileBuf::pos_type TQVTextFileBuf::seekoff(off_type p_iOffset, std::ios::seekdir p_kDir,
                                                 std::ios::openmode p_kMode) {
    if (!m_bInMemory) return std::filebuf::seekoff(p_iOffset, p_kDir, p_kMode);
    const off_type iBase = p_kDir == std::ios::beg ? 0 : p_kDir == std::ios::cur ? gptr() - eback()
                                                                                 : egptr() - eback();
    return seekpos(pos_type(iBase + p_iOffset), p_kMode);
}

TQVTextFileBuf::pos_type TQVTextFileBuf::seekpos(pos_type p_iPos, std::ios::openmode p_kMode) {
    if (!m_bInMemory) return std::filebuf::seekpos(p_iPos, p_kMode);
    const off_type i = off_type(p_iPos);
    if (i < m_pKept - eback() || i > egptr() - eback()) return pos_type(off_type(-1));
    setg(eback(), eback() + i, egptr());
    return p_iPos;
}

// A regular file is read into memory in one go, and refused when it changed meanwhile (its
// size or modification time after the read differ from before it, or fewer or more bytes
// came than it held): another process rewriting it would otherwise give a script of which
// a part is missing, read without a word. False when the name is not a regular file.
bool TQVTextFile::ReadWholeRegularFile(TQVTextFileBuf& p_oBuf) {
    const std::string sName = LocalName(m_sFileName);
    const int iFd = ::open(sName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (iFd < 0) return false;  // the stream's opening says why
    struct stat oBefore {};
    if (::fstat(iFd, &oBefore) != 0 || !S_ISREG(oBefore.st_mode)) {
        ::close(iFd);
        return false;
    }
    // One byte more than the file holds tells a file that grew; files of /proc tell no size
    // and are read to their end. Half-way, the tests may act on the file.
    const size_t iSize = static_cast<size_t>(oBefore.st_size);
    const size_t iHalf = iSize / 2;
    // Not cleared first: the file's bytes are read into it, and only they are read from it.
    size_t iCapacity = iSize > 0 ? iSize + 1 : size_t(64 * 1024);
    auto pBytes = std::make_unique_for_overwrite<char[]>(iCapacity);
    size_t iDone = 0;
    int iError = 0;
    bool bPaused = iHalf == 0;
    for (;;) {
        if (iDone == iCapacity) {
            auto pLarger = std::make_unique_for_overwrite<char[]>(iCapacity * 2);
            std::memcpy(pLarger.get(), pBytes.get(), iDone);
            pBytes = std::move(pLarger);
            iCapacity *= 2;
        }
        const size_t iWant = bPaused ? iCapacity - iDone : iHalf - iDone;
        const ssize_t n = ::read(iFd, pBytes.get() + iDone, iWant);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            iError = errno;
            break;
        }
        iDone += static_cast<size_t>(n);
        if (!bPaused && (iDone >= iHalf || n == 0)) {
            bPaused = true;
            PauseForTest("SCRIPT_READ", sName);
        } else if (n == 0) {
            break;
        }
    }
    struct stat oAfter {};
    const bool bAfter = ::fstat(iFd, &oAfter) == 0;
    ::close(iFd);
    if (iError != 0)
        throw EInOutError(u"Cannot read file \"" + m_sFileName + u"\". " + SystemMessage(iError));
    const bool bChanged = !bAfter || oAfter.st_size != oBefore.st_size ||
                          oAfter.st_mtim.tv_sec != oBefore.st_mtim.tv_sec ||
                          oAfter.st_mtim.tv_nsec != oBefore.st_mtim.tv_nsec ||
                          (oBefore.st_size > 0 && iDone != static_cast<size_t>(oBefore.st_size));
    if (bChanged)
        throw EInOutError(u"Cannot read file \"" + m_sFileName +
                          u"\". The file changed while it was read (another program wrote to it)");
    p_oBuf.TakeBytes(std::move(pBytes), iDone);
    return true;
}

void TQVTextFile::Reset() {
    Close();
    TQVCustomLineReaderWriter::Reset();
    auto oBuf = std::make_unique<TQVTextFileBuf>();
    errno = 0;
    bool bRead = false;
    try {
        bRead = ReadWholeRegularFile(*oBuf);
    } catch (...) {
        TQVCustomLineReaderWriter::Close();
        throw;
    }
    if (!bRead && !oBuf->open(LocalName(m_sFileName), std::ios::in | std::ios::binary)) {
        const int iError = errno;
        TQVCustomLineReaderWriter::Close();
        throw EInOutError(u"Cannot open file \"" + m_sFileName + u"\". " + SystemMessage(iError));
    }
    std::error_code oError;
    if (std::filesystem::is_directory(LocalName(m_sFileName), oError)) {
        TQVCustomLineReaderWriter::Close();
        throw EInOutError(u"Cannot open file \"" + m_sFileName + u"\". " + SystemMessage(EISDIR));
    }
    m_oText = std::move(oBuf);
    // A mark decides the encoding; a Unicode value set before is ignored.
    const int b1 = m_oText->sgetc();
    if (b1 == 0xFF || b1 == 0xFE || b1 == 0xEF) {
        char aMark[3] = {};
        std::streamsize n = m_oText->sgetn(aMark, b1 == 0xEF ? 3 : 2);
        const auto* u = reinterpret_cast<const unsigned char*>(aMark);
        if (b1 == 0xFF && n == 2 && u[1] == 0xFE) {
            m_bFileIsUnicode = true;
        } else if (b1 == 0xFE && n == 2 && u[1] == 0xFF) {
            m_bFileIsUnicode = m_bBigEndian = true;
        } else if (b1 == 0xEF && n == 3 && u[1] == 0xBB && u[2] == 0xBF) {
            m_bFileIsUtf8 = true;
        } else {
            m_oText->pubseekpos(0, std::ios::in);
        }
    }
    m_bHasMark = m_bFileIsUnicode || m_bFileIsUtf8;
    if (!m_bHasMark)
        LookAtWholeFile();
}

namespace {

// Follows UTF-8 byte by byte (the well-formed sequences of the Unicode standard: no overlong
// forms, no surrogates, nothing above U+10FFFF), across the blocks a file is read in.
class TUtf8Check {
public:
    // False once the bytes seen are not UTF-8.
    bool Valid() const { return m_bValid; }
    bool Complete() const { return m_bValid && m_iNeed == 0; }
    void Take(const unsigned char* p_pBytes, size_t p_iCount) {
        for (size_t i = 0; i < p_iCount && m_bValid; ++i) {
            // Between sequences, eight ASCII bytes at a time: most of a script is ASCII.
            if (m_iNeed == 0)
                while (i + 8 <= p_iCount && (Load8(p_pBytes + i) & 0x8080808080808080ULL) == 0) i += 8;
            if (i >= p_iCount) break;
            const unsigned char b = p_pBytes[i];
            if (m_iNeed > 0) {
                if (b < m_cLow || b > m_cHigh) {
                    m_bValid = false;
                    return;
                }
                --m_iNeed;
                m_cLow = 0x80;
                m_cHigh = 0xBF;
                continue;
            }
            if (b < 0x80) continue;
            if (b >= 0xC2 && b <= 0xDF)
                Expect(1, 0x80, 0xBF);
            else if (b == 0xE0)
                Expect(2, 0xA0, 0xBF);
            else if (b == 0xED)
                Expect(2, 0x80, 0x9F);
            else if (b >= 0xE1 && b <= 0xEF)
                Expect(2, 0x80, 0xBF);
            else if (b == 0xF0)
                Expect(3, 0x90, 0xBF);
            else if (b >= 0xF1 && b <= 0xF3)
                Expect(3, 0x80, 0xBF);
            else if (b == 0xF4)
                Expect(3, 0x80, 0x8F);
            else
                m_bValid = false;
        }
    }

private:
    static uint64_t Load8(const unsigned char* p_p) {
        uint64_t i = 0;
        std::memcpy(&i, p_p, sizeof(i));
        return i;
    }
    void Expect(int p_iNeed, unsigned char p_cLow, unsigned char p_cHigh) {
        m_iNeed = p_iNeed;
        m_cLow = p_cLow;
        m_cHigh = p_cHigh;
    }
    bool m_bValid = true;
    int m_iNeed = 0;
    unsigned char m_cLow = 0x80, m_cHigh = 0xBF;
};

// Sixteen bytes at a time: every byte of a script is looked at here before its first line.
bool AllAscii(const unsigned char* p_pBytes, size_t p_iCount) {
    size_t i = 0;
#if defined(__SSE2__)
    __m128i oOr = _mm_setzero_si128();
    for (; i + 64 <= p_iCount; i += 64) {
        const auto* p = reinterpret_cast<const __m128i*>(p_pBytes + i);
        oOr = _mm_or_si128(oOr, _mm_or_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                                             _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3))));
    }
    for (; i + 16 <= p_iCount; i += 16)
        oOr = _mm_or_si128(oOr, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_pBytes + i)));
    if (_mm_movemask_epi8(oOr) != 0)
        return false;
#endif
    unsigned char cOr = 0;
    for (; i < p_iCount; ++i) cOr |= p_pBytes[i];
    return cOr < 0x80;
}

}  // namespace

// A file without a mark is read through once before its first line: UTF-8 when its bytes are
// valid UTF-8 and not all ASCII, else 8-bit; NUL bytes are noted. Only a regular file, which
// can be read again from its start; a pipe or a device is taken as 8-bit text unseen.
void TQVTextFile::LookAtWholeFile() {
    std::error_code oError;
    const std::filesystem::path oName = LocalName(m_sFileName);
    if (!std::filesystem::is_regular_file(oName, oError))
        return;
    constexpr size_t kBlock = 1 << 16, kSmallest = 1 << 12;
    TUtf8Check oCheck;
    // Each block as it comes: NUL bytes, bytes outside ASCII, and whether they are UTF-8.
    auto LookAt = [&](const unsigned char* p_pBlock, size_t p_iCount) {
        if (!m_bNulBytes && std::memchr(p_pBlock, 0, p_iCount) != nullptr) m_bNulBytes = true;
        if (!m_bNonAsciiBytes && !AllAscii(p_pBlock, p_iCount)) m_bNonAsciiBytes = true;
        if (m_bNonAsciiBytes && oCheck.Valid()) oCheck.Take(p_pBlock, p_iCount);
        return !m_bNulBytes || oCheck.Valid();
    };
    if (m_oText->InMemory()) {
        // The file is in memory already: looked at where it lies, block by block.
        const auto* p = reinterpret_cast<const unsigned char*>(m_oText->ReadAhead());
        const auto* pEnd = reinterpret_cast<const unsigned char*>(m_oText->ReadAheadEnd());
        while (p < pEnd) {
            const size_t iCount = std::min(kBlock, static_cast<size_t>(pEnd - p));
            if (!LookAt(p, iCount)) break;
            p += iCount;
        }
    } else {
        // A small file gets a block of its own size, and the block is not cleared first: it
        // holds only what is read into it.
        const std::uintmax_t iSize = std::filesystem::file_size(oName, oError);
        const size_t iBlock = oError ? kBlock : static_cast<size_t>(std::clamp<std::uintmax_t>(iSize, kSmallest, kBlock));
        const std::unique_ptr<char[]> pBlock(new char[iBlock]);
        for (;;) {
            const std::streamsize n = m_oText->sgetn(pBlock.get(), static_cast<std::streamsize>(iBlock));
            if (n <= 0 || !LookAt(reinterpret_cast<const unsigned char*>(pBlock.get()), static_cast<size_t>(n))) break;
        }
    }
    m_oText->pubseekpos(0, std::ios::in);
    m_bFileIsUtf8 = m_bNonAsciiBytes && oCheck.Complete();
}

void TQVTextFile::OpenForWriting(std::ios::openmode p_kMode) {
    auto oBuf = std::make_unique<TQVTextFileBuf>();
    errno = 0;
    if (!oBuf->open(LocalName(m_sFileName), p_kMode | std::ios::out | std::ios::binary)) {
        const int iError = errno;
        TQVCustomLineReaderWriter::Close();
        throw EInOutError(u"Cannot create file \"" + m_sFileName + u"\". " + SystemMessage(iError));
    }
    m_oText = std::move(oBuf);
}

void TQVTextFile::Rewrite() {
    Close();
    TQVCustomLineReaderWriter::Rewrite();
    auto oFile = std::make_unique<TQVNewFile>();
    try {
        oFile->Open(m_sFileName);
    } catch (const EInOutError&) {
        TQVCustomLineReaderWriter::Close();
        throw;
    }
    m_oNewFile = std::move(oFile);
}

void TQVTextFile::Append() {
    Close();
    TQVCustomLineReaderWriter::Append();
    const std::string sName = LocalName(m_sFileName);
    std::error_code oError;
    const bool bExists = std::filesystem::exists(sName, oError);
    bool bHasData = false;
    if (bExists) {
        // The existing encoding goes on; a UTF-8 file with its mark stays UTF-8 (appending
        // 8-bit text to it would corrupt it).
        TQVTextFile oProbe;
        oProbe.AssignFile(m_sFileName);
        oProbe.Reset();
        const Encoding kEncoding = oProbe.FileEncoding();
        oProbe.Close();
        m_bFileIsUnicode = kEncoding == Encoding::Utf16LE || kEncoding == Encoding::Utf16BE;
        m_bBigEndian = kEncoding == Encoding::Utf16BE;
        m_bFileIsUtf8 = kEncoding == Encoding::Utf8;
        bHasData = std::filesystem::file_size(sName, oError) > 0;
    }
    OpenForWriting(std::ios::app);
    m_bDataReadOrWritten = bHasData;
}

void TQVTextFile::Close() {
    const bool bWasWriting = m_bWriteable;
    if (!m_sAsciiHeld.empty() && bWasWriting) {
        const std::string sHeld = std::move(m_sAsciiHeld);
        m_sAsciiHeld.clear();
        PutBytes(sHeld);
    }
    m_sAsciiHeld.clear();
    TQVCustomLineReaderWriter::Close();
    if (m_oNewFile) {
        std::unique_ptr<TQVNewFile> oFile = std::move(m_oNewFile);
        oFile->Commit();
        return;
    }
    if (!m_oText) return;
    // Buffered data reaches the disk only here; a failure must not pass for a written file.
    errno = 0;
    const bool bClosed = m_oText->close() != nullptr;
    const int iError = errno;
    m_oText.reset();
    if (bWasWriting && !bClosed)
        throw EInOutError(u"Unable to write to file \"" + m_sFileName + u"\"" +
                          (iError != 0 ? u". " + SystemMessage(iError) : WideString()));
}

void TQVTextFile::CheckReadable() const {
    if (!m_bFileOpened || !m_bReadable || !m_oText)
        throw EInOutError(u"Unable to read from file - file not opened for read access");
}

void TQVTextFile::CheckWriteable() const {
    if (!m_bFileOpened || !m_bWriteable || (!m_oText && !m_oNewFile))
        throw EInOutError(u"Unable to write to file - file not opened for write access");
}

void TQVTextFile::PutBytes(const std::string& p_sBytes) {
    if (p_sBytes.empty()) return;
    if (m_oNewFile) {
        try {
            m_oNewFile->Write(p_sBytes);
        } catch (const EInOutError&) {
            // the new file is gone; the object is closed
            m_oNewFile.reset();
            TQVCustomLineReaderWriter::Close();
            throw;
        }
        return;
    }
    if (m_oText->sputn(p_sBytes.data(), static_cast<std::streamsize>(p_sBytes.size())) !=
        static_cast<std::streamsize>(p_sBytes.size()))
        throw EInOutError(u"Unable to write to file \"" + m_sFileName + u"\"");
}

void TQVTextFile::WriteMarkIfFirst() {
    if (!m_bDataReadOrWritten) {
        if (m_bFileIsUnicode)
            PutBytes(m_bBigEndian ? "\xFE\xFF" : "\xFF\xFE");
        else if (m_bFileIsUtf8)
            PutBytes("\xEF\xBB\xBF");
    }
    m_bDataReadOrWritten = true;
}

namespace {

std::string Utf16Bytes(const WideString& p_wsValue, bool p_bBigEndian) {
    std::string sBytes;
    sBytes.reserve(p_wsValue.size() * 2);
    for (char16_t c : p_wsValue) {
        const char cLow = static_cast<char>(c & 0xFF), cHigh = static_cast<char>(c >> 8);
        sBytes.push_back(p_bBigEndian ? cHigh : cLow);
        sBytes.push_back(p_bBigEndian ? cLow : cHigh);
    }
    return sBytes;
}

}  // namespace

void TQVTextFile::WriteWideText(const WideString& p_wsValue) {
    CheckWriteable();
    if (m_bUtf8UnlessAscii && !m_bFileIsUtf8) {
        m_bDataReadOrWritten = true;
        if (IsAsciiText(p_wsValue)) {
            m_sAsciiHeld.append(p_wsValue.begin(), p_wsValue.end());
            return;
        }
        // The first character outside ASCII: what was held goes out behind the mark.
        m_bFileIsUtf8 = true;
        PutBytes("\xEF\xBB\xBF" + m_sAsciiHeld);
        m_sAsciiHeld.clear();
        PutBytes(WideToUtf8(p_wsValue));
        return;
    }
    WriteMarkIfFirst();
    PutText(p_wsValue);
}

void TQVTextFile::PutText(const WideString& p_wsValue) {
    if (p_wsValue.empty()) return;
    if (m_bFileIsUnicode) {
        PutBytes(Utf16Bytes(p_wsValue, m_bBigEndian));
    } else if (m_bFileIsUtf8) {
        PutBytes(WideToUtf8(p_wsValue));
    } else {
        bool bLost = false;
        PutBytes(WideToAnsi(p_wsValue, '?', &bLost));
        m_bCharactersLost = m_bCharactersLost || bLost;
    }
}

void TQVTextFile::WriteAnsiText(const std::string& p_sValue) {
    CheckWriteable();
    if (m_bUtf8UnlessAscii || m_bFileIsUnicode || m_bFileIsUtf8) {
        WriteWideText(AnsiToWide(p_sValue));
        return;
    }
    WriteMarkIfFirst();
    PutBytes(p_sValue);
}

bool TQVTextFile::ReadUnit(char16_t& p_cUnit) {
    if (m_iPushedUnit >= 0) {
        p_cUnit = static_cast<char16_t>(m_iPushedUnit);
        m_iPushedUnit = -1;
        return true;
    }
    if (m_bFileIsUnicode) {
        int lo = NextByte();
        if (lo == std::char_traits<char>::eof()) return false;
        int hi = NextByte();
        // An odd last byte stands alone as a unit with high byte 0.
        if (hi == std::char_traits<char>::eof())
            hi = 0;
        else if (m_bBigEndian)
            std::swap(lo, hi);
        p_cUnit = static_cast<char16_t>(lo | hi << 8);
        return true;
    }
    if (!m_bFileIsUtf8) {
        const int b = NextByte();
        if (b == std::char_traits<char>::eof()) return false;
        p_cUnit = AnsiUnit(static_cast<unsigned char>(b));
        return true;
    }
    if (m_cPendingLowSurrogate != 0) {
        p_cUnit = m_cPendingLowSurrogate;
        m_cPendingLowSurrogate = 0;
        return true;
    }
    const int b = NextByte();
    if (b == std::char_traits<char>::eof()) return false;
    int iFollow = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1
                             : (b & 0xF0) == 0xE0   ? 2
                             : (b & 0xF8) == 0xF0   ? 3
                                                    : -1;
    if (iFollow <= 0) {
        p_cUnit = iFollow == 0 ? static_cast<char16_t>(b) : u'\uFFFD';
        return true;
    }
    std::string sSequence(1, static_cast<char>(b));
    for (int i = 0; i < iFollow; ++i) {
        const int c = m_oText->sgetc();
        if (c == std::char_traits<char>::eof() || (c & 0xC0) != 0x80) break;  // keep the byte for the next unit
        sSequence.push_back(static_cast<char>(NextByte()));
    }
    const WideString wsUnits = Utf8ToWide(sSequence);
    p_cUnit = wsUnits.empty() ? u'\uFFFD' : wsUnits[0];
    if (wsUnits.size() > 1) m_cPendingLowSurrogate = wsUnits[1];
    return true;
}

void TQVTextFile::ReadLn(WideString& p_wsValue) {
    CheckReadable();
    p_wsValue.clear();
    m_oText->GiveBackReadBytes();
    m_bDataReadOrWritten = true;
    if (!m_bFileIsUnicode && !m_bFileIsUtf8) {
        ReadAnsiLn(p_wsValue);
        return;
    }
    for (;;) {
        bool bLf = false;
        if (TakeUnitRun(p_wsValue, bLf)) {
            if (bLf && EndLineAtLf(p_wsValue))
                return;
            continue;
        }
        char16_t cUnit = 0;
        if (!ReadUnit(cUnit))
            break;
        if (cUnit == u'\r' && m_bCountLfWithoutCrAsNewLine) {
            // CR LF, or a CR alone: either ends the line.
            char16_t cNext = 0;
            if (ReadUnit(cNext) && cNext != u'\n')
                m_iPushedUnit = cNext;
            ++m_iLineNumber;
            return;
        }
        p_wsValue += cUnit;
        if (cUnit > 255)
            NoteUnicodeChar(p_wsValue);
        if (cUnit == u'\n' && EndLineAtLf(p_wsValue))
            return;
    }
    m_bEOF = true;
}

// An LF was just appended: when it ends the line here (after a CR, or alone when a lone LF
// counts), the line break is taken off and true returned.
bool TQVTextFile::EndLineAtLf(WideString& p_wsValue) {
    const size_t n = p_wsValue.size();
    if (n >= 2 && p_wsValue[n - 2] == u'\r') {
        p_wsValue.erase(n - 2);
        ++m_iLineNumber;
        return true;
    }
    if (m_bCountLfWithoutCrAsNewLine) {
        p_wsValue.pop_back();
        ++m_iLineNumber;
        return true;
    }
    return false;
}

// A character above 255 was just appended to the line: counted, and reported with the line
// as far as that character.
void TQVTextFile::NoteUnicodeChar(const WideString& p_wsLine) {
    ++m_iUnicodeCharsFound;
    if (m_pOnUnicodeCharFound)
        m_pOnUnicodeCharFound(p_wsLine, m_iLineNumber, static_cast<int>(p_wsLine.size()));
}

// The units appended from p_iOld on hold characters above 255: they are appended again one at
// a time, so that each such character is reported with the line as far as that character.
void TQVTextFile::NoteUnicodeCharsFrom(WideString& p_wsValue, size_t p_iOld) {
    const WideString wsRun = p_wsValue.substr(p_iOld);
    p_wsValue.erase(p_iOld);
    for (const char16_t cUnit : wsRun) {
        p_wsValue += cUnit;
        if (cUnit > 255)
            NoteUnicodeChar(p_wsValue);
    }
}

// The units of the read-ahead up to and including the next LF, appended at once as the
// unit-by-unit loop would append them (characters above 255 reported the same way): whole
// UTF-16 units, or UTF-8 bytes below 0x80. False when none can be taken so (the read-ahead
// ends inside a unit, a UTF-8 sequence comes next, or the data is at its end).
namespace {

// How many of the p_iCount bytes from p_pBytes on are below 128 and neither LF nor CR:
// sixteen at a time where the processor offers it.
size_t AsciiRunBeforeLf(const unsigned char* p_pBytes, size_t p_iCount) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i oLf = _mm_set1_epi8('\n');
    const __m128i oCr = _mm_set1_epi8('\r');
    for (; i + 16 <= p_iCount; i += 16) {
        const __m128i oBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_pBytes + i));
        const __m128i oBreaks = _mm_or_si128(_mm_cmpeq_epi8(oBytes, oLf), _mm_cmpeq_epi8(oBytes, oCr));
        const int iStop = _mm_movemask_epi8(oBytes) | _mm_movemask_epi8(oBreaks);
        if (iStop != 0)
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(iStop)));
    }
#endif
    while (i < p_iCount && p_pBytes[i] < 0x80 && p_pBytes[i] != '\n' && p_pBytes[i] != '\r')
        ++i;
    return i;
}

}  // namespace

bool TQVTextFile::TakeUnitRun(WideString& p_wsValue, bool& p_bLf) {
    if ((m_bFileIsUtf8 && m_cPendingLowSurrogate != 0) || m_iPushedUnit >= 0)
        return false;
    if (!m_oText->Refill())
        return false;
    const auto* pStart = reinterpret_cast<const unsigned char*>(m_oText->ReadAhead());
    const auto* pEnd = reinterpret_cast<const unsigned char*>(m_oText->ReadAheadEnd());
    const size_t iOld = p_wsValue.size();
    if (m_bFileIsUtf8) {
        // The bytes below 128 before the line's LF, and the LF when it comes next.
        size_t iTaken = AsciiRunBeforeLf(pStart, static_cast<size_t>(pEnd - pStart));
        if (pStart + iTaken < pEnd && pStart[iTaken] == '\n') {
            ++iTaken;
            p_bLf = true;
        }
        if (iTaken == 0)
            return false;
        p_wsValue.append(iTaken, u'\0');
        WidenLatin1(pStart, iTaken, p_wsValue.data() + iOld);
        m_oText->Consume(static_cast<std::ptrdiff_t>(iTaken));
        return true;
    }
    const size_t iUnits = static_cast<size_t>(pEnd - pStart) / 2;
    if (iUnits == 0)
        return false;
    // The units up to and with the line's LF (or the end of the read-ahead), counted first so
    // that only they are added to the line.
    const size_t iLow = m_bBigEndian ? 1 : 0;
    auto UnitAt = [pStart, iLow](size_t p_i) {
        return static_cast<char16_t>(pStart[2 * p_i + iLow] | (pStart[2 * p_i + 1 - iLow] << 8));
    };
    // A CR is left to the unit-by-unit loop, which looks at the unit after it.
    size_t iCount = 0;
    char16_t cAbove = 0;
    while (iCount < iUnits) {
        const char16_t cUnit = UnitAt(iCount);
        if (cUnit == u'\r')
            break;
        ++iCount;
        cAbove |= cUnit & 0xFF00;
        if (cUnit == u'\n') {
            p_bLf = true;
            break;
        }
    }
    if (iCount == 0)
        return false;
    p_wsValue.append(iCount, u'\0');
    char16_t* pOut = p_wsValue.data() + iOld;
    for (size_t i = 0; i < iCount; ++i)
        pOut[i] = UnitAt(i);
    m_oText->Consume(static_cast<std::ptrdiff_t>(2 * iCount));
    if (cAbove != 0)
        NoteUnicodeCharsFrom(p_wsValue, iOld);
    return true;
}

// The 8-bit form of the loop above: the same line breaks, the same reports of characters
// above 255 (0x80 to 0x9F hold some) with the line read so far. The read-ahead bytes are
// taken up to and including the next line break at once, one table look-up per byte.
void TQVTextFile::ReadAnsiLn(WideString& p_wsValue) {
    const bool bAsciiSame = m_bAsciiUnitsSame;
    while (m_oText->Refill()) {
        const char* pStart = m_oText->ReadAhead();
        const char* pEnd = m_oText->ReadAheadEnd();
        // Most lines of a script: ASCII bytes and a CR LF, the whole line in the read-ahead.
        // One scan finds where the plain ASCII ends; when a CR LF stands there, the long way
        // below would give the same: each unit is its byte, no character above 255, and the
        // CR LF left out. Else the scan tells where to look for the first LF.
        const char* pLfFrom = pStart;
        if (bAsciiSame && m_bCountLfWithoutCrAsNewLine && p_wsValue.empty()) {
            const auto* pBytes = reinterpret_cast<const unsigned char*>(pStart);
            const size_t iAvailable = static_cast<size_t>(pEnd - pStart);
            const size_t iCount = AsciiRunBeforeLf(pBytes, iAvailable);
            if (iCount + 1 < iAvailable && pBytes[iCount] == '\r' && pBytes[iCount + 1] == '\n') {
                p_wsValue.resize(iCount);
                WidenLatin1(pBytes, iCount, p_wsValue.data());
                m_oText->Consume(static_cast<std::ptrdiff_t>(iCount + 2));
                ++m_iLineNumber;
                return;
            }
            pLfFrom = pStart + iCount;  // no LF before
        }
        const auto* pLf = static_cast<const char*>(std::memchr(pLfFrom, '\n', static_cast<size_t>(pEnd - pLfFrom)));
        // A CR before that LF that does not stand right before it ends the line alone (and so
        // does one at the end of the read-ahead, whose LF may come with the next bytes).
        if (m_bCountLfWithoutCrAsNewLine) {
            const char* pScanEnd = pLf != nullptr ? pLf : pEnd;
            const auto* pCr = static_cast<const char*>(std::memchr(pStart, '\r', static_cast<size_t>(pScanEnd - pStart)));
            if (pCr != nullptr && pCr + 1 != pLf) {
                AppendAnsiBytes(p_wsValue, pStart, static_cast<size_t>(pCr - pStart));
                m_oText->Consume(pCr + 1 - pStart);
                if (pCr + 1 == pEnd && m_oText->Refill() && m_oText->sgetc() == '\n')
                    m_oText->sbumpc();
                ++m_iLineNumber;
                return;
            }
        }
        const char* pStop = pLf != nullptr ? pLf + 1 : pEnd;
        // A line break whose units all lie in these bytes ends the line here: it is left out
        // at once instead of being taken off afterwards (the units are the bytes themselves).
        size_t iBreak = 0;
        if (pLf != nullptr && pLf > pStart && bAsciiSame) {
            if (pLf[-1] == '\r')
                iBreak = 2;
            else if (m_bCountLfWithoutCrAsNewLine)
                iBreak = 1;
        }
        AppendAnsiBytes(p_wsValue, pStart, static_cast<size_t>(pStop - pStart) - iBreak);
        m_oText->Consume(pStop - pStart);
        if (iBreak != 0) {
            ++m_iLineNumber;
            return;
        }
        if (pLf != nullptr && EndLineAtLf(p_wsValue))
            return;
    }
    m_bEOF = true;
}

// Most lines of a script are ASCII bytes and a CR LF, the whole line in the read-ahead: the
// units are the bytes themselves, the line break included, so they are taken in one step.
// Any other line is read by ReadLn and given its CR LF.
void TQVTextFile::ReadLnWithBreak(WideString& p_wsValue) {
    if (ReadAsciiLineWithBreak(p_wsValue, false) == 0)
        TQVCustomLineReaderWriter::ReadLnWithBreak(p_wsValue);
}

size_t TQVTextFile::ReadLnWithBreakInto(WideString& p_wsStore) {
    if (const size_t iUnits = ReadAsciiLineWithBreak(p_wsStore, true); iUnits != 0)
        return iUnits;
    TQVCustomLineReaderWriter::ReadLnWithBreak(p_wsStore);
    return p_wsStore.size();
}

// The step both take: such a line widened into p_wsValue, which is made the line's length
// or, with p_bKeepLonger, only grown to it; gives the line's units with its CR LF. 0, with
// nothing read, for any other line.
size_t TQVTextFile::ReadAsciiLineWithBreak(WideString& p_wsValue, bool p_bKeepLonger) {
    CheckReadable();
    m_oText->GiveBackReadBytes();
    m_bDataReadOrWritten = true;
    if (!m_bFileIsUnicode && !m_bFileIsUtf8 && m_bAsciiUnitsSame && m_bCountLfWithoutCrAsNewLine &&
        m_oText->Refill()) {
        const auto* pBytes = reinterpret_cast<const unsigned char*>(m_oText->ReadAhead());
        const auto iAvailable = static_cast<size_t>(m_oText->ReadAheadEnd() - m_oText->ReadAhead());
        const size_t iCount = AsciiRunBeforeLf(pBytes, iAvailable);
        if (iCount + 1 < iAvailable && pBytes[iCount] == '\r' && pBytes[iCount + 1] == '\n') {
            const size_t iUnits = iCount + 2;
            if (!p_bKeepLonger || p_wsValue.size() < iUnits)
                p_wsValue.resize(iUnits);
            WidenLatin1(pBytes, iUnits, p_wsValue.data());
            m_oText->Consume(static_cast<std::ptrdiff_t>(iUnits));
            ++m_iLineNumber;
            return iUnits;
        }
    }
    return 0;
}

namespace {

// The length of the longest start of the bytes that is whole lines of ASCII, each ending with
// CR LF and holding no other CR or LF; its lines are counted into p_iLines. Sixteen bytes at a
// time: a byte is an LF exactly where the byte before it is a CR.
size_t AsciiCrLfLines(const unsigned char* p_pBytes, size_t p_iCount, size_t& p_iLines) {
    size_t i = 0;
    size_t iLines = 0;
#if defined(__SSE2__)
    const __m128i oLf = _mm_set1_epi8('\n');
    const __m128i oCr = _mm_set1_epi8('\r');
    __m128i oBefore = _mm_setzero_si128();   // the sixteen bytes before, none at the start
    __m128i oLfCount = _mm_setzero_si128();  // LFs by byte lane, below 256 in each
    int iSteps = 0;
    auto AddLfCount = [&] {
        const __m128i oSums = _mm_sad_epu8(oLfCount, _mm_setzero_si128());
        iLines += static_cast<size_t>(_mm_cvtsi128_si64(oSums)) +
                  static_cast<size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(oSums, oSums)));
        oLfCount = _mm_setzero_si128();
        iSteps = 0;
    };
    for (; i + 16 <= p_iCount; i += 16) {
        const __m128i oBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_pBytes + i));
        const __m128i oPrevious = _mm_or_si128(_mm_slli_si128(oBytes, 1), _mm_srli_si128(oBefore, 15));
        const __m128i oIsLf = _mm_cmpeq_epi8(oBytes, oLf);
        const __m128i oBad = _mm_or_si128(oBytes, _mm_xor_si128(oIsLf, _mm_cmpeq_epi8(oPrevious, oCr)));
        if (_mm_movemask_epi8(oBad) != 0)
            break;
        oLfCount = _mm_sub_epi8(oLfCount, oIsLf);
        oBefore = oBytes;
        if (++iSteps == 255)
            AddLfCount();
    }
    AddLfCount();
    // A CR that ends the stretch has its LF looked at below.
    if (i != 0 && p_pBytes[i - 1] == '\r')
        --i;
#endif
    for (; i < p_iCount; ++i) {
        const unsigned char c = p_pBytes[i];
        if (c >= 0x80 || c == '\n')
            break;
        if (c == '\r') {
            if (i + 1 >= p_iCount || p_pBytes[i + 1] != '\n')
                break;
            ++i;
            ++iLines;
        }
    }
    // The good stretch ends with its last LF.
    while (i != 0 && p_pBytes[i - 1] != '\n')
        --i;
    p_iLines = iLines;
    return i;
}

}  // namespace

size_t TQVTextFile::ReadAsciiLinesWithBreakInto(char16_t* p_pOut, size_t p_iCapacity, size_t& p_iLines) {
    p_iLines = 0;
    CheckReadable();
    m_oText->GiveBackReadBytes();
    m_bDataReadOrWritten = true;
    if (!ReadsAsciiLinesAtOnce() || m_cPendingLowSurrogate != 0 || m_iPushedUnit >= 0 || !m_oText->Refill())
        return 0;
    const auto* pBytes = reinterpret_cast<const unsigned char*>(m_oText->ReadAhead());
    const auto iAvailable = static_cast<size_t>(m_oText->ReadAheadEnd() - m_oText->ReadAhead());
    const size_t iUnits = AsciiCrLfLines(pBytes, std::min(iAvailable, p_iCapacity), p_iLines);
    if (iUnits == 0)
        return 0;
    WidenLatin1(pBytes, iUnits, p_pOut);
    m_oText->Consume(static_cast<std::ptrdiff_t>(iUnits));
    m_iLineNumber += static_cast<int>(p_iLines);
    return iUnits;
}

// The units of p_iCount 8-bit bytes appended to the line, characters above 255 reported.
void TQVTextFile::AppendAnsiBytes(WideString& p_wsValue, const char* p_pBytes, size_t p_iCount) {
    const std::array<char16_t, 256>& aUnits = *m_pAnsiUnits;
    const size_t iOld = p_wsValue.size();
    p_wsValue.append(p_iCount, u'\0');
    char16_t* pOut = p_wsValue.data() + iOld;
    const auto* pBytes = reinterpret_cast<const unsigned char*>(p_pBytes);
    const size_t iAscii = m_bAsciiUnitsSame ? WidenAsciiPrefix(pBytes, p_iCount, pOut) : 0;
    char16_t cAbove = 0;
    for (size_t i = iAscii; i < p_iCount; ++i) {
        const char16_t cUnit = aUnits[pBytes[i]];
        pOut[i] = cUnit;
        cAbove |= cUnit & 0xFF00;
    }
    if (cAbove != 0)
        NoteUnicodeCharsFrom(p_wsValue, iOld);
}

void TQVTextFile::ReadLn(std::string& p_sValue) {
    WideString wsLine;
    ReadLn(wsLine);
    // Windows-1252 bytes round-trip exactly; other characters become "?".
    p_sValue = WideToAnsi(wsLine);
}

}  // namespace qv
