// TQVCommandLineParser: matches the program's arguments against options registered
// beforehand. An argument beginning with "-" is an option; one beginning with "/" is an
// option only when the rest is a registered option name, otherwise it is a plain parameter
// (an absolute path). Each option takes a fixed number of following arguments.
#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "QVText.h"

namespace qv {

// One registered option and the parameters found for it.
class TQVCommandLineOption {
public:
    TQVCommandLineOption(WideString p_sOptionString, WideString p_sOptionKey,
                         int p_iParamCount, bool p_bCaseInsensitive)
        : m_sOptionKey(std::move(p_sOptionKey)),
          m_sOptionString(std::move(p_sOptionString)),
          m_iParamCount(p_iParamCount),
          m_bCaseInsensitive(p_bCaseInsensitive) {}

    const WideString& OptionKey() const { return m_sOptionKey; }
    const WideString& OptionString() const { return m_sOptionString; }
    int ParamCount() const { return m_iParamCount; }
    // Parameters of every occurrence, in order.
    const std::vector<WideString>& ParamList() const { return m_oParamList; }
    std::vector<WideString>& ParamList() { return m_oParamList; }
    bool CaseInsensitive() const { return m_bCaseInsensitive; }

private:
    WideString m_sOptionKey;
    WideString m_sOptionString;
    int m_iParamCount;
    std::vector<WideString> m_oParamList;
    bool m_bCaseInsensitive;
};

// Owns the registered options; the found-options list only refers to them.
class TQVCommandLineParser {
public:
    // The arguments are the process's own (argument 0 is the program path).
    TQVCommandLineParser();
    TQVCommandLineParser(const TQVCommandLineParser&) = delete;
    TQVCommandLineParser& operator=(const TQVCommandLineParser&) = delete;

    // Replaces the arguments to parse; p_oArguments[0] is the program path.
    void SetArguments(std::vector<WideString> p_oArguments) { m_oArguments = std::move(p_oArguments); }

    void AddValidOption(const WideString& p_sOptionString, const WideString& p_sOptionKey,
                        int p_iParamCount, bool p_bCaseInsensitive);
    // The first registered option whose trimmed name matches the trimmed text (after
    // upper-casing a to z when it ignores case); null when none does.
    TQVCommandLineOption* GetValidOption(const WideString& p_sOptionString) const;
    bool IsValidOption(const WideString& p_sOptionString) const {
        return GetValidOption(p_sOptionString) != nullptr;
    }

    // Parses arguments 1 .. n. The plain parameters and found options of an earlier parse
    // are kept; the invalid count starts again from 0.
    void ParseCommandLine();

    // The found option with that key (ignoring case), the first when given several times.
    TQVCommandLineOption* GetOption(const WideString& p_sOptionKey) const;
    bool HasOption(const WideString& p_sOptionKey) const { return GetOption(p_sOptionKey) != nullptr; }

    // Every argument from the program path on, joined with single blanks, not re-quoted.
    WideString GetFullCommandLineText() const;

    int InvalidOptionCount() const { return m_iInvalidOptionCount; }
    const std::vector<WideString>& Params() const { return m_oParams; }
    // For each option found: its key and the option.
    const std::vector<std::pair<WideString, TQVCommandLineOption*>>& Options() const {
        return m_oOptions;
    }

private:
    int m_iInvalidOptionCount = 0;
    std::vector<WideString> m_oParams;
    std::vector<std::pair<WideString, TQVCommandLineOption*>> m_oOptions;
    std::vector<std::unique_ptr<TQVCommandLineOption>> m_oValidOptions;
    std::vector<WideString> m_oArguments;
};

}  // namespace qv
