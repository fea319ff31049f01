// Checks of a change script's text as the server reads it.
#pragma once
#include <cctype>
#include <string>
#include <vector>

namespace qv::test {

// Every EXEC(...) / EXECUTE(...) of the script (outside string literals and comments) whose
// argument is anything but string literals and @variables joined by "+": EXECUTE takes no
// expression (a function call, a parenthesis), and the server refuses the batch. Each fault
// is the EXEC's text up to its closing parenthesis.
inline std::vector<std::string> ExecArgumentFaults(const std::string& p_sScript) {
    std::vector<std::string> aFaults;
    const std::size_t n = p_sScript.size();
    auto Word = [&](std::size_t i) { return i < n && (std::isalnum(static_cast<unsigned char>(p_sScript[i])) || p_sScript[i] == '_' || p_sScript[i] == '@' || p_sScript[i] == '#'); };
    auto SkipLiteral = [&](std::size_t i) {  // i at the opening quote; returns the index after it
        for (++i; i < n; ++i)
            if (p_sScript[i] == '\'') {
                if (i + 1 < n && p_sScript[i + 1] == '\'') {
                    ++i;
                    continue;
                }
                return i + 1;
            }
        return n;
    };
    auto SkipBlank = [&](std::size_t i) {
        while (i < n && std::isspace(static_cast<unsigned char>(p_sScript[i]))) ++i;
        return i;
    };
    std::size_t i = 0;
    while (i < n) {
        const char c = p_sScript[i];
        if (c == '\'') {
            i = SkipLiteral(i);
            continue;
        }
        if (c == '-' && i + 1 < n && p_sScript[i + 1] == '-') {
            while (i < n && p_sScript[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && p_sScript[i + 1] == '*') {
            const std::size_t e = p_sScript.find("*/", i + 2);
            i = e == std::string::npos ? n : e + 2;
            continue;
        }
        if (c == '[') {  // a delimited name, "]]" inside it
            std::size_t e = i + 1;
            while (e < n && !(p_sScript[e] == ']' && !(e + 1 < n && p_sScript[e + 1] == ']'))) e += p_sScript[e] == ']' ? 2 : 1;
            i = e + 1;
            continue;
        }
        if (!Word(i) || (i > 0 && Word(i - 1))) {
            ++i;
            continue;
        }
        std::size_t e = i;
        while (Word(e)) ++e;
        std::string sWord = p_sScript.substr(i, e - i);
        for (char& ch : sWord) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        const std::size_t iOpen = SkipBlank(e);
        if ((sWord != "EXEC" && sWord != "EXECUTE") || iOpen >= n || p_sScript[iOpen] != '(') {
            i = e;
            continue;
        }
        // The argument: term ("+" term)* ")".
        std::size_t j = iOpen + 1;
        bool bGood = true;
        for (;;) {
            j = SkipBlank(j);
            if (j < n && (p_sScript[j] == 'N' || p_sScript[j] == 'n') && j + 1 < n && p_sScript[j + 1] == '\'') ++j;
            if (j < n && p_sScript[j] == '\'') {
                j = SkipLiteral(j);
            } else if (j < n && p_sScript[j] == '@') {
                ++j;
                while (Word(j)) ++j;
            } else {
                bGood = false;
                break;
            }
            j = SkipBlank(j);
            if (j < n && p_sScript[j] == '+') {
                ++j;
                continue;
            }
            bGood = j < n && p_sScript[j] == ')';
            break;
        }
        if (!bGood) {
            std::size_t iEnd = p_sScript.find(')', j);
            aFaults.push_back(p_sScript.substr(i, (iEnd == std::string::npos ? n : iEnd + 1) - i));
        }
        i = j;
    }
    return aFaults;
}

}  // namespace qv::test
