#include "QVKRV_ChangeScriptFiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "QVException.h"
#include "QVNewFile.h"

namespace qv {

namespace {

bool IsBlank(char16_t p_c) { return p_c == u' ' || p_c == u'\t'; }
bool IsLineEnd(char16_t p_c) { return p_c == u'\r' || p_c == u'\n'; }

// The end of the line that starts at p_iPos (the index of its CR or LF, or the length).
std::size_t LineEnd(const WideString& p_ws, std::size_t p_iPos) {
    while (p_iPos < p_ws.size() && !IsLineEnd(p_ws[p_iPos])) ++p_iPos;
    return p_iPos;
}

// The index after the line break at p_iPos (CR LF, CR or LF).
std::size_t SkipLineBreak(const WideString& p_ws, std::size_t p_iPos) {
    if (p_iPos < p_ws.size() && p_ws[p_iPos] == u'\r') ++p_iPos;
    if (p_iPos < p_ws.size() && p_ws[p_iPos] == u'\n') ++p_iPos;
    return p_iPos;
}

// A separator line: GO, optional count, optional comment, nothing else. The count is 1
// when none is given.
bool IsSeparatorLine(WideStringView p_wsLine, long long& p_iCount) {
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < p_wsLine.size() && IsBlank(p_wsLine[i])) ++i;
    };
    skipBlanks();
    if (p_wsLine.size() - i < 2 || UpperCaseChar(p_wsLine[i]) != u'G' || UpperCaseChar(p_wsLine[i + 1]) != u'O')
        return false;
    i += 2;
    if (i < p_wsLine.size() && !IsBlank(p_wsLine[i]) && p_wsLine[i] != u'-' && p_wsLine[i] != u'/') return false;
    skipBlanks();
    p_iCount = 1;
    std::size_t iDigits = i;
    while (i < p_wsLine.size() && p_wsLine[i] >= u'0' && p_wsLine[i] <= u'9') ++i;
    if (i > iDigits) {
        if (!TryWideToInt(p_wsLine.substr(iDigits, i - iDigits), p_iCount) || p_iCount < 1) return false;
        if (i < p_wsLine.size() && !IsBlank(p_wsLine[i]) && p_wsLine[i] != u'-' && p_wsLine[i] != u'/')
            return false;
    }
    skipBlanks();
    if (i == p_wsLine.size()) return true;
    if (p_wsLine.substr(i, 2) == u"--") return true;
    if (p_wsLine.substr(i, 2) == u"/*") {
        std::size_t iClose = p_wsLine.find(u"*/", i + 2);
        if (iClose == WideStringView::npos) return false;  // the comment goes on: a statement line
        i = iClose + 2;
        skipBlanks();
        return i == p_wsLine.size();
    }
    return false;
}

bool IsEmptyBatch(WideStringView p_ws) {
    for (char16_t c : p_ws)
        if (c > u' ') return false;
    return true;
}

enum TScanState { ssCode, ssBlockComment, ssString, ssQuotedName, ssBracketName };

// Moves over one line from p_iPos to p_iEnd, keeping track of comments, strings and quoted
// names that go on past the line.
void ScanLine(const WideString& p_ws, std::size_t p_iPos, std::size_t p_iEnd, TScanState& p_kState, int& p_iDepth) {
    for (std::size_t i = p_iPos; i < p_iEnd; ++i) {
        char16_t c = p_ws[i];
        char16_t n = i + 1 < p_iEnd ? p_ws[i + 1] : u'\0';
        switch (p_kState) {
            case ssCode:
                if (c == u'-' && n == u'-') return;  // the rest of the line is a comment
                if (c == u'/' && n == u'*') {
                    p_kState = ssBlockComment;
                    p_iDepth = 1;
                    ++i;
                } else if (c == u'\'') {
                    p_kState = ssString;
                } else if (c == u'"') {
                    p_kState = ssQuotedName;
                } else if (c == u'[') {
                    p_kState = ssBracketName;
                }
                break;
            case ssBlockComment:
                if (c == u'/' && n == u'*') {
                    ++p_iDepth;
                    ++i;
                } else if (c == u'*' && n == u'/') {
                    ++i;
                    if (--p_iDepth == 0) p_kState = ssCode;
                }
                break;
            // A doubled quote ends the text and starts it again at once: the same state.
            case ssString:
                if (c == u'\'') p_kState = ssCode;
                break;
            case ssQuotedName:
                if (c == u'"') p_kState = ssCode;
                break;
            case ssBracketName:
                if (c == u']') p_kState = ssCode;
                break;
        }
    }
}

std::filesystem::path ToPath(const WideString& p_ws) { return std::filesystem::path(WideToUtf8(p_ws)); }
WideString FromPath(const std::filesystem::path& p_o) { return Utf8ToWide(p_o.string()); }

std::string Utf16LEBytes(const WideString& p_ws) {
    std::string s;
    s.reserve(p_ws.size() * 2);
    for (char16_t c : p_ws) {
        s.push_back(static_cast<char>(c & 0xFF));
        s.push_back(static_cast<char>(c >> 8));
    }
    return s;
}

// What a change-script file holds so far: nothing when it is missing or not a plain file (a
// device is written, never read). A file that is there but cannot be read raises, so that
// rewriting it never drops what it held.
std::string ReadOldBytes(const WideString& p_wsFileName) {
    if (!IsPlainFile(p_wsFileName)) return {};
    std::ifstream f(ToPath(p_wsFileName), std::ios::binary);
    std::string s;
    if (f) s.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    if (!f && !f.eof()) throw EInOutError(u"Cannot open file \"" + p_wsFileName + u"\". Unable to read it");
    return s;
}

bool HasUtf16Mark(const std::string& p_s) {
    return p_s.size() >= 2 && static_cast<unsigned char>(p_s[0]) == 0xFF && static_cast<unsigned char>(p_s[1]) == 0xFE;
}

// Adds the text to a file that may already hold ANSI or UTF-16LE text, as a new file that
// replaces the old one when complete. When an ANSI file receives a character Windows-1252
// cannot hold, the whole file becomes UTF-16LE.
void AppendScriptText(const WideString& p_wsFileName, const WideString& p_wsText) {
    const std::string sOld = ReadOldBytes(p_wsFileName);
    if (HasUtf16Mark(sOld))
        WriteNewFile(p_wsFileName, sOld + Utf16LEBytes(p_wsText));
    else if (IsAnsiRepresentable(p_wsText))
        WriteNewFile(p_wsFileName, sOld + WideToAnsi(p_wsText));
    else
        WriteNewFile(p_wsFileName, EncodeScriptText(AnsiToWide(sOld) + p_wsText));
}

WideString TwoDigits(int p_i) { return p_i < 10 ? u"0" + IntToWide(p_i) : IntToWide(p_i); }

}  // namespace

std::vector<WideString> SplitScriptIntoBatches(const WideString& p_wsScript) {
    std::vector<WideString> aBatches;
    TScanState kState = ssCode;
    int iDepth = 0;
    std::size_t iBatchStart = 0;
    std::size_t iPos = 0;
    auto closeBatch = [&](std::size_t p_iEnd, long long p_iCount) {
        WideStringView ws(p_wsScript.data() + iBatchStart, p_iEnd - iBatchStart);
        if (ws.size() >= 2 && ws.substr(ws.size() - 2) == u"\r\n")
            ws.remove_suffix(2);
        else if (!ws.empty() && IsLineEnd(ws.back()))
            ws.remove_suffix(1);
        if (IsEmptyBatch(ws)) return;
        for (long long i = 0; i < p_iCount; ++i) aBatches.emplace_back(ws);
    };
    while (iPos < p_wsScript.size()) {
        std::size_t iEnd = LineEnd(p_wsScript, iPos);
        long long iCount = 1;
        if (kState == ssCode &&
            IsSeparatorLine(WideStringView(p_wsScript.data() + iPos, iEnd - iPos), iCount)) {
            closeBatch(iPos, iCount);
            iBatchStart = SkipLineBreak(p_wsScript, iEnd);
        } else {
            ScanLine(p_wsScript, iPos, iEnd, kState, iDepth);
        }
        if (iEnd >= p_wsScript.size()) break;
        iPos = SkipLineBreak(p_wsScript, iEnd);
    }
    if (iBatchStart < p_wsScript.size()) closeBatch(p_wsScript.size(), 1);
    return aBatches;
}

std::string EncodeScriptText(const WideString& p_wsText) {
    if (IsAnsiRepresentable(p_wsText)) return WideToAnsi(p_wsText);
    return std::string("\xFF\xFE", 2) + Utf16LEBytes(p_wsText);
}

WideString ChangeSectionComment(TQVChangeSection p_kSection) {
    switch (p_kSection) {
        case chsSucceeded:
            return u"\r\n/* Transform operation succeeded for  the following SQL statements */\r\n";
        case chsFailed:
            return u"\r\n/* TRANSFORM OPERATION FAILED FOR THE FOLLOWING SQL STATEMENTS */\r\n";
        case chsNotApplied:
            break;
    }
    return u"\r\n/* The following SQL was not applied to the target database */\r\n";
}

WideString TQVChangeScriptFiles::ChangeScriptFolder() const {
    if (m_bBatchMode && !m_wsAlterSQLFile.empty())
        return FromPath(std::filesystem::absolute(ToPath(m_wsAlterSQLFile)).parent_path());
    auto inputFolder = [&]() -> WideString {
        if (m_wsTargetScriptFile.empty()) return {};
        return FromPath(std::filesystem::absolute(ToPath(m_wsTargetScriptFile)).parent_path());
    };
    switch (m_kDestination) {
        case csdNoScript:
            return {};
        case csdInputFolder:
            return inputFolder();
        case csdSubfolder: {
            WideString ws = inputFolder();
            return ws.empty() ? ws : ws + u"/" + m_wsSubfolder;
        }
        case csdSpecificFolder:
            return m_wsSpecificFolder;
    }
    return {};
}

WideString TQVChangeScriptFiles::NumberedFileName(const WideString& p_wsFolder) {
    // Past 99 the number simply grows a digit; an existing file of this comparison is never
    // overwritten because the count only increases.
    ++m_iFileCount;
    return FromPath(ToPath(p_wsFolder) / ToPath(u"QVKV_OUT_" + TwoDigits(m_iFileCount) + u".SQL"));
}

WideString TQVChangeScriptFiles::WriteChangeScriptFile(const WideString& p_wsText) {
    // The name is worked out at each write from the settings in force now, so a destination
    // chosen after the comparison is the one written to.
    const WideString wsFolder = ChangeScriptFolder();
    const bool bUseAlterFile = m_bBatchMode && !m_wsAlterSQLFile.empty();
    if (m_bVirgin) {
        m_aStartedFiles.clear();
        m_iFileCount = 0;
        m_bVirgin = false;
    }
    if (wsFolder.empty()) return c_wsNoFile;
    std::error_code ec;
    std::filesystem::create_directories(ToPath(wsFolder), ec);
    const WideString wsText = p_wsText + u"\r\n";
    if (bUseAlterFile || m_bOutputToOneFile) {
        const WideString wsName = bUseAlterFile ? FromPath(std::filesystem::absolute(ToPath(m_wsAlterSQLFile)))
                                                : FromPath(ToPath(wsFolder) / "QVKV_OUT.SQL");
        m_wsFileInWrite = wsName;
        // The first change of a comparison to a file makes it new: its text is all it holds.
        if (std::find(m_aStartedFiles.begin(), m_aStartedFiles.end(), wsName) == m_aStartedFiles.end()) {
            WriteNewFile(wsName, EncodeScriptText(wsText));
            m_aStartedFiles.push_back(wsName);
        } else {
            AppendScriptText(wsName, wsText);
        }
        return wsName;
    }
    WideString wsName = NumberedFileName(wsFolder);
    m_wsFileInWrite = wsName;
    WriteNewFile(wsName, EncodeScriptText(wsText));
    return wsName;
}

WideString TQVChangeScriptFiles::AppendChangeScript(const WideString& p_wsText, TQVChangeSection p_kSection) {
    m_wsFileInWrite = u"<unassigned>";
    try {
        return WriteChangeScriptFile(ChangeSectionComment(p_kSection) + u"\r\n" + p_wsText);
    } catch (const EInOutError& e) {
        throw EInOutError(u"Unable to write change script to file \"" + m_wsFileInWrite +
                          u"\", the reason given was: \"" + e.Message() + u"\"");
    }
}

void WriteGenerateSQLFile(const WideString& p_wsFileName, const WideString& p_wsScript, bool p_bConvertWarning) {
    WideString wsText;
    if (p_bConvertWarning) wsText = u"/* " + WideString(c_wsConvertWarning) + u" */\r\n\r\n";
    wsText += p_wsScript + u"\r\n";
    WriteScriptTextFile(p_wsFileName, wsText);
}

void WriteScriptTextFile(const WideString& p_wsFileName, const WideString& p_wsText) {
    WriteNewFile(p_wsFileName, EncodeScriptText(p_wsText));
}

}  // namespace qv
