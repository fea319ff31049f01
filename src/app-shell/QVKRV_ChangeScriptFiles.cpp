#include "QVKRV_ChangeScriptFiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "QVException.h"
#include "QVNewFile.h"
#include "QVFileNames.h"
#include "QVTextFile.h"
#include "QVWideStd.h"

namespace qv {

namespace {

std::filesystem::path ToPath(const WideString& p_ws) { return std::filesystem::path(WideToFileName(p_ws)); }
WideString FromPath(const std::filesystem::path& p_o) { return FileNameToWide(p_o.string()); }

void AppendUtf16LEBytes(std::string& p_s, WideStringView p_ws) {
    for (char16_t c : p_ws) {
        p_s.push_back(static_cast<char>(c & 0xFF));
        p_s.push_back(static_cast<char>(c >> 8));
    }
}

std::string Utf16LEBytes(const WideString& p_ws) {
    std::string s;
    s.reserve(p_ws.size() * 2);
    AppendUtf16LEBytes(s, p_ws);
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

bool HasMark(const std::string& p_s, std::string_view p_sMark) { return p_s.starts_with(p_sMark); }

constexpr std::string_view c_sUtf16Mark = "\xFF\xFE";
constexpr std::string_view c_sUtf8Mark = "\xEF\xBB\xBF";

// The text of a file without a mark, taken as the reader takes it: UTF-8 when its bytes are
// valid UTF-8, else Windows-1252.
WideString UnmarkedText(const std::string& p_s) {
    const WideString ws = Utf8ToWide(p_s);
    return WideToUtf8(ws) == p_s ? ws : AnsiToWide(p_s);
}

// Adds the text to a file that may already hold text, as a new file that replaces the old
// one when complete. A file with a mark goes on in its encoding; one without stays as it is
// while plain ASCII is added, and is written anew as EncodeScriptText writes when not.
void AppendScriptText(const WideString& p_wsFileName, const WideString& p_wsText) {
    const std::string sOld = ReadOldBytes(p_wsFileName);
    if (HasMark(sOld, c_sUtf16Mark))
        WriteNewFile(p_wsFileName, sOld + Utf16LEBytes(p_wsText));
    else if (HasMark(sOld, c_sUtf8Mark))
        WriteNewFile(p_wsFileName, sOld + WideToUtf8(p_wsText));
    else if (IsAsciiText(p_wsText))
        WriteNewFile(p_wsFileName, sOld + WideToUtf8(p_wsText));
    else
        WriteNewFile(p_wsFileName, EncodeScriptText(UnmarkedText(sOld) + p_wsText));
}

WideString TwoDigits(int p_i) { return p_i < 10 ? u"0" + IntToWide(p_i) : IntToWide(p_i); }

// A name inside a comment: "*/" would end the comment early.
WideString InComment(WideString p_ws) {
    for (std::size_t i = p_ws.find(u"*/"); i != WideString::npos; i = p_ws.find(u"*/", i + 2)) p_ws.insert(i + 1, u" ");
    return p_ws;
}

}  // namespace

std::string EncodeScriptText(const WideString& p_wsText) { return EncodeScriptPieces({TQVTextSpan(p_wsText)}); }

namespace {

// The bytes of the pieces joined, as EncodeScriptPieces gives them, handed to p_fOut a few
// dozen kilobytes at a time: p_fEach(f) calls f with each piece in order, and is called twice
// (the encoding is chosen from all pieces first). A piece kept at one byte a character is
// encoded from its bytes.
template <class TEach, class TOut>
void EncodePieces(const TEach& p_fEach, const TOut& p_fOut) {
    bool bAscii = true, bWide = false;
    p_fEach([&](const TQVTextSpan& o) {
        if (!bAscii) return;
        if (o.Wide()) {
            bAscii = IsAsciiText(o.Units());
            return;
        }
        unsigned char cOr = 0;
        for (std::size_t i = 0; i < o.size(); ++i) cOr |= o.Bytes()[i];
        bAscii = cOr < 0x80;
    });
    if (!bAscii) p_fEach([&](const TQVTextSpan& o) { bWide = bWide || (o.Wide() && ContainsWideChars(o.Units())); });
    constexpr std::size_t c_iChunk = 65536;
    std::string sChunk;
    auto FlushFull = [&]() {
        if (sChunk.size() >= c_iChunk) {
            p_fOut(std::string_view(sChunk));
            sChunk.clear();
        }
    };
    if (bWide) {
        sChunk += c_sUtf16Mark;
        p_fEach([&](const TQVTextSpan& o) {
            if (o.Wide()) {
                AppendUtf16LEBytes(sChunk, o.Units());
            } else {
                for (std::size_t i = 0; i < o.size(); ++i) {
                    sChunk.push_back(static_cast<char>(o.Bytes()[i]));
                    sChunk.push_back('\0');
                }
            }
            FlushFull();
        });
        p_fOut(std::string_view(sChunk));
        return;
    }
    // No character is above 255, so none is half of a surrogate pair: each is encoded on its
    // own, one byte below 128 and two from there, the bytes of the joined text's UTF-8.
    if (!bAscii) sChunk += c_sUtf8Mark;
    p_fEach([&](const TQVTextSpan& o) {
        if (bAscii && !o.Wide()) {
            sChunk.append(reinterpret_cast<const char*>(o.Bytes()), o.size());
        } else {
            for (std::size_t i = 0; i < o.size(); ++i) AppendUtf8(sChunk, o[i]);
        }
        FlushFull();
    });
    p_fOut(std::string_view(sChunk));
}

}  // namespace

std::string EncodeScriptPieces(const std::vector<TQVTextSpan>& p_aPieces) {
    std::size_t iChars = 0;
    for (const TQVTextSpan& o : p_aPieces) iChars += o.size();
    std::string sOut;
    sOut.reserve(c_sUtf8Mark.size() + iChars);
    EncodePieces([&](const auto& f) { std::for_each(p_aPieces.begin(), p_aPieces.end(), f); },
                 [&](std::string_view s) { sOut += s; });
    return sOut;
}

WideString ComparisonHeadingLine(const TQVScriptRef& p_oSource, const TQVScriptRef& p_oTarget, std::time_t p_tStarted) {
    auto side = [](const TQVScriptRef& p_oRef) -> WideString {
        if (p_oRef.IsDatabase())
            return u"database \"" + InComment(p_oRef.Database()) + u"\" on \"" + InComment(p_oRef.Server()) + u"\"";
        return u"\"" + InComment(p_oRef.Text()) + u"\"";
    };
    std::tm oTm{};
    localtime_r(&p_tStarted, &oTm);
    char sTime[32];
    std::strftime(sTime, sizeof sTime, "%Y-%m-%d %H:%M:%S", &oTm);
    return u"/* Comparison of " + side(p_oSource) + u" with " + side(p_oTarget) + u" started " + Utf8ToWide(sTime) +
           u" */\r\n";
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

WideString TQVChangeScriptFiles::NoDestinationReason() const {
    switch (m_kDestination) {
        case csdNoScript:
            break;
        case csdInputFolder:
        case csdSubfolder:
            return u"no change script is written (the target has no script file whose folder could hold it)";
        case csdSpecificFolder:
            return u"no change script is written (no folder is given for \"Script to specific folder\")";
    }
    return u"no change script is written (\"Don't produce change scripts\")";
}

WideString TQVChangeScriptFiles::NumberedFileName(const WideString& p_wsFolder) {
    // Past 99 the number simply grows a digit. A file that is there already (of this
    // comparison or an earlier one) is passed over, never overwritten.
    for (;;) {
        ++m_iFileCount;
        WideString wsName = FromPath(ToPath(p_wsFolder) / ToPath(u"QVKV_OUT_" + TwoDigits(m_iFileCount) + u".SQL"));
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(ToPath(wsName), ec))) return wsName;
    }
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
    if (bUseAlterFile) {
        // The batch run's own output: its first change makes the file new.
        const WideString wsName = FromPath(std::filesystem::absolute(ToPath(m_wsAlterSQLFile)));
        m_wsFileInWrite = wsName;
        if (std::find(m_aStartedFiles.begin(), m_aStartedFiles.end(), wsName) == m_aStartedFiles.end()) {
            WriteNewFile(wsName, EncodeScriptText(wsText));
            m_aStartedFiles.push_back(wsName);
        } else {
            AppendScriptText(wsName, wsText);
        }
        return wsName;
    }
    const WideString wsName = m_bOutputToOneFile ? FromPath(ToPath(wsFolder) / "QVKV_OUT.SQL") : NumberedFileName(wsFolder);
    m_wsFileInWrite = wsName;
    // Changes recorded by earlier comparisons stay: this comparison's first entry in the
    // file comes after its heading.
    const bool bFirstHere = std::find(m_aStartedFiles.begin(), m_aStartedFiles.end(), wsName) == m_aStartedFiles.end();
    AppendScriptText(wsName, bFirstHere && !m_wsHeadingLine.empty() ? u"\r\n" + m_wsHeadingLine + wsText : wsText);
    if (bFirstHere) m_aStartedFiles.push_back(wsName);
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
    WriteGenerateSQLFile(p_wsFileName, std::vector<TQVTextSpan>{p_wsScript}, p_bConvertWarning);
}

// Encoded into the file as it goes: the script's bytes are never held whole beside its text
// (a name written directly, such as a pipe, takes them all at once when the file is closed).
void WriteGenerateSQLFile(const WideString& p_wsFileName, const std::vector<TQVTextSpan>& p_aScript,
                          bool p_bConvertWarning) {
    const WideString wsWarning = u"/* " + WideString(c_wsConvertWarning) + u" */\r\n\r\n";
    auto Each = [&](const auto& f) {
        if (p_bConvertWarning) f(TQVTextSpan(wsWarning));
        std::for_each(p_aScript.begin(), p_aScript.end(), f);
        f(TQVTextSpan(u"\r\n"));
    };
    TQVNewFile oFile;
    oFile.Open(p_wsFileName);
    EncodePieces(Each, [&](std::string_view s) { oFile.Write(s); });
    oFile.Commit();
}

void WriteScriptTextFile(const WideString& p_wsFileName, const WideString& p_wsText) {
    WriteNewFile(p_wsFileName, EncodeScriptText(p_wsText));
}

TQVChangeScriptSettings ChangeScriptSettingsOf(const TAppOptions& p_oOptions, const TProjectOptions& p_oProject) {
    TQVChangeScriptSettings oResult;
    oResult.m_bDoNotPreserveData = p_oProject.DoNotPreserveDataOnTransform();
    oResult.m_bUpdateDatabase = p_oOptions.ChangeScriptUpdateDatabase();
    oResult.m_iCommandTimeout = p_oOptions.ADOCommandTimeout();
    oResult.m_kDestination = p_oOptions.ChangeScriptDestination();
    oResult.m_wsSubfolder = p_oOptions.ChangeScriptSubfolder();
    oResult.m_wsSpecificFolder = p_oOptions.ChangeScriptSpecificFolder();
    oResult.m_bOutputToOneFile = p_oOptions.ChangeScriptOutputToOneFile();
    return oResult;
}

}  // namespace qv
