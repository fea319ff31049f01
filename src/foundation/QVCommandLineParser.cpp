// Command-line parsing against registered options.
#include "QVCommandLineParser.h"
#include "QVFileNames.h"

#include <fstream>
#include <iterator>
#include <string>

namespace qv {

namespace {

// Equality after upper-casing the letters a to z only.
bool SameAsciiUpper(WideStringView p_sA, WideStringView p_sB) {
    // Upper-casing maps one unit to one unit, so texts of different length cannot match; equal
    // length also keeps the index valid for both.
    if (p_sA.size() != p_sB.size()) return false;
    auto fUpper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    for (std::size_t i = 0; i < p_sA.size(); ++i)
        if (fUpper(p_sA[i]) != fUpper(p_sB[i])) return false;
    return true;
}

// The arguments of this process as the kernel holds them: NUL-separated bytes, file names
// among them, so they keep every byte.
std::vector<WideString> ProcessArguments() {
    std::ifstream oFile("/proc/self/cmdline", std::ios::binary);
    std::string sAll((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
    std::vector<WideString> o;
    std::size_t iStart = 0;
    // Stepping past each NUL keeps empty arguments in place: a, NUL, NUL, b, NUL gives "a", "" and
    // "b". The final NUL ends the loop and adds no extra empty argument.
    while (iStart < sAll.size()) {
        std::size_t iEnd = sAll.find('\0', iStart);
        // The last argument may lack its NUL; it then runs to the end of the data.
        if (iEnd == std::string::npos) iEnd = sAll.size();
        o.push_back(FileNameToWide(sAll.substr(iStart, iEnd - iStart)));
        iStart = iEnd + 1;
    }
    return o;
}

}  // namespace

TQVCommandLineParser::TQVCommandLineParser() : m_oArguments(ProcessArguments()) {}

void TQVCommandLineParser::AddValidOption(const WideString& p_sOptionString,
                                          const WideString& p_sOptionKey, int p_iParamCount,
                                          bool p_bCaseInsensitive) {
    // Held through unique_ptr so that the raw pointers in m_oOptions stay valid when this vector
    // grows. A name registered twice is kept twice, and GetValidOption returns the earlier one.
    m_oValidOptions.push_back(std::make_unique<TQVCommandLineOption>(
        p_sOptionString, p_sOptionKey, p_iParamCount, p_bCaseInsensitive));
}

TQVCommandLineOption* TQVCommandLineParser::GetValidOption(const WideString& p_sOptionString) const {
    const WideString sWanted = TrimWide(p_sOptionString);
    for (const auto& pOption : m_oValidOptions) {
        const WideString sName = TrimWide(pOption->OptionString());
        if (pOption->CaseInsensitive() ? SameAsciiUpper(sName, sWanted) : sName == sWanted)
            return pOption.get();
    }
    return nullptr;
}

void TQVCommandLineParser::ParseCommandLine() {
    m_iInvalidOptionCount = 0;
    TQVCommandLineOption* pPending = nullptr;  // the option still owed parameters
    int iOwed = 0;
    for (std::size_t i = 1; i < m_oArguments.size(); ++i) {
        const WideString& sArg = m_oArguments[i];
        // Owed parameters are taken before any look at the first character, so "-5", "/tmp" or an
        // empty argument can be a parameter. If the arguments run out first, ParamList ends up
        // shorter than ParamCount.
        if (iOwed > 0) {
            pPending->ParamList().push_back(sArg);
            --iOwed;
            continue;
        }
        if (sArg.empty()) continue;
        const bool bDash = sArg[0] == u'-';
        if (bDash || sArg[0] == u'/') {
            TQVCommandLineOption* pOption = GetValidOption(sArg.substr(1));
            if (pOption != nullptr) {
                // A repeated option adds another entry with the same pointer. With one parameter
                // each, "-f a -f b" gives two entries sharing one ParamList of a, b.
                m_oOptions.emplace_back(pOption->OptionKey(), pOption);
                pPending = pOption;
                iOwed = pOption->ParamCount();
                continue;
            }
            // An unknown dash argument is only counted and does not reach m_oParams; whatever
            // follows it is judged on its own, as no parameters are owed.
            if (bDash) {
                ++m_iInvalidOptionCount;
                continue;
            }
            // "/" and no registered name after it: an absolute path.
        }
        m_oParams.push_back(sArg);
    }
}

TQVCommandLineOption* TQVCommandLineParser::GetOption(const WideString& p_sOptionKey) const {
    for (const auto& [sKey, pOption] : m_oOptions)
        if (SameText(sKey, p_sOptionKey)) return pOption;
    return nullptr;
}

WideString TQVCommandLineParser::GetFullCommandLineText() const {
    WideString s;
    for (std::size_t i = 0; i < m_oArguments.size(); ++i) {
        if (i > 0) s += u' ';
        s += m_oArguments[i];
    }
    return s;
}

}  // namespace qv
