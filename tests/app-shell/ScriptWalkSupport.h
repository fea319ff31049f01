// Reading a change script as the server runs it, for the corpus walks: its batches and the
// names of the objects its statements touch, as "SCHEMA.NAME" keys.
#pragma once
#include <regex>
#include <string>
#include <vector>

#include "QVKRV_DBObjects_Names.h"
#include "QVWideStd.h"

namespace qv::test {

inline std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

inline std::string Unquote(const std::string& p_s) {
    if (p_s.size() >= 2 && ((p_s.front() == '[' && p_s.back() == ']') || (p_s.front() == '"' && p_s.back() == '"')))
        return p_s.substr(1, p_s.size() - 2);
    return p_s;
}

// "SCHEMA.NAME" of a written name of one or two parts; "NAME" alone for what no schema owns
// (a schema's own name), p_bOwned false.
inline std::string KeyOfText(const std::string& p_sName, bool p_bOwned = true) {
    static const std::regex c_oParts(R"re((\[[^\]]*\]|"[^"]*"|[^.\s\[\]"]+))re");
    std::vector<std::string> aParts;
    for (auto it = std::sregex_iterator(p_sName.begin(), p_sName.end(), c_oParts); it != std::sregex_iterator(); ++it)
        aParts.push_back(Unquote(it->str()));
    if (aParts.empty()) return std::string();
    if (!p_bOwned) return Upper(aParts.back());
    return Upper((aParts.size() >= 2 ? aParts[aParts.size() - 2] : std::string("dbo")) + "." + aParts.back());
}

inline std::string KeyOf(const TQVSQLObjectName* p_pName) {
    if (!p_pName) return std::string();
    const std::string sOwner = WideToUtf8(p_pName->OwnerNameAsWideString());
    return Upper((sOwner.empty() ? std::string("dbo") : sOwner) + "." + WideToUtf8(p_pName->ObjectNameAsWideString()));
}

// The batches of a change script.
inline std::vector<std::string> Batches(const std::string& p_sScript) {
    std::vector<std::string> a;
    std::size_t iStart = 0;
    for (;;) {
        const std::size_t iEnd = p_sScript.find("\r\nGO\r\n", iStart);
        if (iEnd == std::string::npos) break;
        a.push_back(p_sScript.substr(iStart, iEnd - iStart));
        iStart = iEnd + 6;
    }
    return a;
}

}  // namespace qv::test
