// Line reader and writer of text files. A byte-order mark decides the encoding: FF FE is
// UTF-16 little-endian, FE FF UTF-16 big-endian, EF BB BF UTF-8. A file without one is UTF-8
// when its bytes are valid UTF-8 and hold a character outside ASCII (scripts written on this
// platform carry no mark), and 8-bit Windows-1252 otherwise.
// TQVCustomLineReaderWriter holds the open/close state, the end-of-file flag and the count of
// characters above 255; TQVTextFile implements it on a file.
//
// Lines end with CR LF; a lone LF or a lone CR (old Mac files) ends a line too unless
// CountLfWithoutCrAsNewLine is switched off, and then such a character stays in the line.
#pragma once
#include <array>
#include <functional>
#include <fstream>
#include <memory>
#include <string>

#include "QVCommonExceptions.h"
#include "QVNewFile.h"
#include "QVText.h"

namespace qv {

// True when every character of the text is ASCII (below 128): its bytes are the same in
// UTF-8, Windows-1252 and every other 8-bit code page.
bool IsAsciiText(WideStringView p_wsText);

// Called for each character above 255 that is read: the line so far including the
// character, the number of the line being read (1 for the first after Reset) and the
// character's 1-based index in the line. An empty handler is not called.
using TQVUnicodeCharFoundEvent =
    std::function<void(const WideString& p_wsLine, int p_iLineNumber, int p_iCharIndex)>;

// State: closed -> open for reading (Reset) or writing (Rewrite, Append) -> closed (Close).
class TQVCustomLineReaderWriter {
public:
    TQVCustomLineReaderWriter();
    virtual ~TQVCustomLineReaderWriter() = default;
    TQVCustomLineReaderWriter(const TQVCustomLineReaderWriter&) = delete;
    TQVCustomLineReaderWriter& operator=(const TQVCustomLineReaderWriter&) = delete;

    bool CountLfWithoutCrAsNewLine() const { return m_bCountLfWithoutCrAsNewLine; }
    void SetCountLfWithoutCrAsNewLine(bool p_bValue) { m_bCountLfWithoutCrAsNewLine = p_bValue; }
    const TQVUnicodeCharFoundEvent& OnUnicodeCharFound() const { return m_pOnUnicodeCharFound; }
    void SetOnUnicodeCharFound(TQVUnicodeCharFoundEvent p_pHandler) { m_pOnUnicodeCharFound = std::move(p_pHandler); }

    virtual void Reset();
    virtual void Rewrite();
    virtual void Append();
    virtual void Write(const std::string& p_sValue) = 0;
    virtual void Write(const WideString& p_wsValue) = 0;
    void Write(const char16_t* p_wsValue) { Write(WideString(p_wsValue)); }
    virtual void WriteLn() { WriteLineBreak(); }
    virtual void WriteLn(const std::string& p_sValue);
    virtual void WriteLn(const WideString& p_wsValue);
    void WriteLn(const char16_t* p_wsValue) { WriteLn(WideString(p_wsValue)); }
    // The next line without its line break; at the end of the data Eof() becomes true and
    // the line read so far is returned.
    virtual void ReadLn(std::string& p_sValue) = 0;
    virtual void ReadLn(WideString& p_wsValue) = 0;
    // The next line as ReadLn reads it, followed by CR LF whatever line break (or none) it
    // had in the data.
    virtual void ReadLnWithBreak(WideString& p_wsValue);
    virtual void Close();
    // True once a read found no more data (and while writing).
    virtual bool Eof() const { return m_bEOF; }
    virtual bool ContainsUnicodeChars() const { return m_iUnicodeCharsFound > 0; }
    virtual void MarkRegionStart() { m_iUnicodeCharsAtMark = m_iUnicodeCharsFound; }
    // A character above 255 was read since the last MarkRegionStart.
    virtual bool IsUnicodeInRegion() const { return m_iUnicodeCharsAtMark != m_iUnicodeCharsFound; }

protected:
    virtual void ClearState();
    virtual void WriteWideText(const WideString& p_wsValue) = 0;
    virtual void WriteAnsiText(const std::string& p_sValue) = 0;
    virtual void WriteLineBreak() = 0;

    bool m_bEOF = false;
    bool m_bCountLfWithoutCrAsNewLine = true;
    bool m_bDataReadOrWritten = false;
    bool m_bFileOpened = false;
    bool m_bReadable = false;
    bool m_bWriteable = false;
    int m_iUnicodeCharsFound = 0;
    int m_iUnicodeCharsAtMark = 0;
    TQVUnicodeCharFoundEvent m_pOnUnicodeCharFound;
};

// The file buffer of a text file, with its read-ahead bytes open to the line reader, which
// scans them for a line break instead of taking one byte at a time.
// A regular file is read whole before its first line (TakeBytes), and the buffer then reads
// from those bytes only; a pipe or a device is read as a file stream.
class TQVTextFileBuf : public std::filebuf {
public:
    const char* ReadAhead() const { return gptr(); }
    const char* ReadAheadEnd() const { return egptr(); }
    // p_iCount bytes of the read-ahead are taken.
    void Consume(std::ptrdiff_t p_iCount) { setg(eback(), gptr() + p_iCount, egptr()); }
    // Refills an empty read-ahead; false at the end of the data.
    bool Refill() { return gptr() != egptr() || underflow() != traits_type::eof(); }
    // The buffer holds the first p_iSize bytes of p_pBytes from now on.
    void TakeBytes(std::unique_ptr<char[]> p_pBytes, size_t p_iSize);
    // The bytes were read whole into memory (TakeBytes): the read-ahead is the rest of them.
    bool InMemory() const { return m_bInMemory; }
    // Bytes held in memory that were read some megabytes ago go back to the system: a file
    // is read once from its start to its end, and what was read lives on in the lines made
    // of it, so a large script is not held twice. Reading again from before them (a seek, a
    // putback) is refused.
    void GiveBackReadBytes() {
        if (m_bInMemory && gptr() - m_pKept >= c_iGiveBackStep)
            GiveBackReadBytesNow();
    }

protected:
    int_type underflow() override;
    int_type uflow() override;
    int_type pbackfail(int_type p_c) override;
    std::streamsize xsgetn(char* p_pTo, std::streamsize p_iCount) override;
    std::streamsize showmanyc() override;
    pos_type seekoff(off_type p_iOffset, std::ios::seekdir p_kDir, std::ios::openmode p_kMode) override;
    pos_type seekpos(pos_type p_iPos, std::ios::openmode p_kMode) override;
    int sync() override { return m_bInMemory ? 0 : std::filebuf::sync(); }

private:
    static constexpr std::ptrdiff_t c_iGiveBackStep = std::ptrdiff_t(4) << 20;
    void GiveBackReadBytesNow();

    std::unique_ptr<char[]> m_pBytes;
    bool m_bInMemory = false;
    // The first byte held in memory that may still be read: those before it may be gone.
    char* m_pKept = nullptr;
};

class TQVTextFile final : public TQVCustomLineReaderWriter {
public:
    enum class Encoding { Ansi,
                          Utf16LE,
                          Utf8,
                          Utf16BE };

    TQVTextFile();
    ~TQVTextFile() override;

    // The file name for the next Reset, Rewrite or Append (UTF-16; UTF-8 on disk).
    void AssignFile(const WideString& p_sFileName) { m_sFileName = p_sFileName; }
    const WideString& FileName() const { return m_sFileName; }

    // True for a UTF-16 file. Settable before anything was read or written; afterwards a
    // different value raises EInOutError.
    bool Unicode() const { return m_bFileIsUnicode; }
    void SetUnicode(bool p_bValue);
    Encoding FileEncoding() const;
    // After Reset: the file began with a byte-order mark.
    bool HasByteOrderMark() const { return m_bHasMark; }
    // After Reset of a file without a mark: it holds a byte outside ASCII, or a NUL byte
    // (no text file does: binary data, or UTF-16 without its mark). Only a regular file is
    // looked at as a whole before it is read; anything else counts as ASCII text.
    bool HoldsNonAsciiBytes() const { return m_bNonAsciiBytes; }
    bool HoldsNulBytes() const { return m_bNulBytes; }
    // The encoding Reset took, in words for a message: "UTF-8 without a byte-order mark",
    // "Windows-1252 (the bytes are not valid UTF-8)" and so on; empty for a file of ASCII
    // bytes without a mark.
    WideString EncodingDescription() const;
    // Writing an 8-bit file: while every character written is ASCII the file stays plain
    // ASCII; the first one that is not makes the whole file UTF-8 with its mark, so no text
    // is written as 8-bit bytes without a mark. Set like Unicode, before the first write.
    void SetUtf8UnlessAscii(bool p_bValue);
    // A wide text written to an 8-bit file held characters Windows-1252 cannot hold; they
    // were written as "?". Cleared by every opening.
    bool CharactersLost() const { return m_bCharactersLost; }

    // True when the named file begins with FF FE; opening errors pass to the caller.
    static bool IsUnicodeFile(const WideString& p_sFileName);

    void Reset() override;
    // A new file: it takes its name at Close, so until then an earlier file of that name
    // stays as it was, and a file never closed (an error on the way) leaves nothing.
    void Rewrite() override;
    void Append() override;
    using TQVCustomLineReaderWriter::Write;
    using TQVCustomLineReaderWriter::WriteLn;
    void Write(const std::string& p_sValue) override { WriteAnsiText(p_sValue); }
    void Write(const WideString& p_wsValue) override { WriteWideText(p_wsValue); }
    void ReadLn(std::string& p_sValue) override;
    void ReadLn(WideString& p_wsValue) override;
    void ReadLnWithBreak(WideString& p_wsValue) override;
    // The next line as ReadLnWithBreak reads it, written at the front of p_wsStore; gives its
    // length. p_wsStore grows when the line is longer than it and otherwise keeps its size,
    // its units beyond the line left as they were.
    size_t ReadLnWithBreakInto(WideString& p_wsStore);
    // As many of the next lines as fit into p_iCapacity units, written to p_pOut one after
    // the other exactly as ReadLnWithBreak would give each, as long as each is ASCII ending
    // with CR LF in a file read 8-bit, where that is the line and its line break as they
    // stand (in UTF-8 as in an 8-bit code page); gives the units written (0 when the next
    // line is no such line, which is then left unread) and their lines in p_iLines.
    size_t ReadAsciiLinesWithBreakInto(char16_t* p_pOut, size_t p_iCapacity, size_t& p_iLines);
    // After Reset: ReadAsciiLinesWithBreakInto may read lines in this file (it is read as
    // UTF-8, or 8-bit with ASCII as itself, and a lone LF or CR ends a line); otherwise it
    // never does.
    bool ReadsAsciiLinesAtOnce() const {
        return !m_bFileIsUnicode && (m_bFileIsUtf8 || m_bAsciiUnitsSame) && m_bCountLfWithoutCrAsNewLine;
    }
    // After Rewrite, the file takes its name here; write errors raise EInOutError.
    void Close() override;

protected:
    void ClearState() override;
    void WriteWideText(const WideString& p_wsValue) override;
    void WriteAnsiText(const std::string& p_sValue) override;
    void WriteLineBreak() override { WriteAnsiText("\r\n"); }

private:
    bool EncodingMayChange(bool p_bSameValue) const;
    void CheckReadable() const;
    size_t ReadAsciiLineWithBreak(WideString& p_wsValue, bool p_bKeepLonger);
    void CheckWriteable() const;
    void OpenForWriting(std::ios::openmode p_kMode);
    void WriteMarkIfFirst();
    void PutBytes(const std::string& p_sBytes);
    // The next UTF-16 unit of the file; false at the end of the data.
    bool ReadUnit(char16_t& p_cUnit);
    void ReadAnsiLn(WideString& p_wsValue);
    void AppendAnsiBytes(WideString& p_wsValue, const char* p_pBytes, size_t p_iCount);
    void LookAtWholeFile();
    bool ReadWholeRegularFile(TQVTextFileBuf& p_oBuf);
    void PutText(const WideString& p_wsValue);
    bool TakeUnitRun(WideString& p_wsValue, bool& p_bLf);
    bool EndLineAtLf(WideString& p_wsValue);
    void NoteUnicodeChar(const WideString& p_wsLine);
    void NoteUnicodeCharsFrom(WideString& p_wsValue, size_t p_iOld);
    int NextByte() { return m_oText->sbumpc(); }

    std::unique_ptr<TQVTextFileBuf> m_oText;  // reading and appending
    std::unique_ptr<TQVNewFile> m_oNewFile;   // writing a new file
    WideString m_sFileName;
    bool m_bFileIsUnicode = false;
    bool m_bUnicodeSet = false;
    bool m_bFileIsUtf8 = false;
    bool m_bCharactersLost = false;
    bool m_bBigEndian = false;
    bool m_bHasMark = false;
    bool m_bNonAsciiBytes = false;
    bool m_bNulBytes = false;
    bool m_bUtf8UnlessAscii = false;
    std::string m_sAsciiHeld;  // ASCII written while the file may still become UTF-8
    int m_iLineNumber = 1;
    char16_t m_cPendingLowSurrogate = 0;  // second unit of a 4-byte UTF-8 sequence
    int m_iPushedUnit = -1;               // a unit read after a lone CR, read again first
    // The unit of each 8-bit byte, and whether the bytes below 128 are their own units.
    const std::array<char16_t, 256>* m_pAnsiUnits = nullptr;
    bool m_bAsciiUnitsSame = false;
};

}  // namespace qv
