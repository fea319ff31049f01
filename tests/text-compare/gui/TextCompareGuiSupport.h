// Texts for the text comparison window's tests and screenshots.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

#include "QVText.h"

namespace qv::test {

// The lines of one procedure of a script, from its CREATE line up to the line before "GO".
inline WideString ProcedureText(const std::string& p_sScript, const std::string& p_sName) {
    std::ifstream oIn(p_sScript, std::ios::binary);
    std::string sLine, sText;
    bool bIn = false;
    while (std::getline(oIn, sLine)) {
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        if (!bIn && sLine.find("CREATE PROCEDURE") == 0 && sLine.find(p_sName) != std::string::npos)
            bIn = true;
        else if (bIn && sLine == "GO")
            break;
        if (bIn) sText += sLine + "\n";
    }
    return Utf8ToWide(sText);
}

// A routine of n numbered statements; the block of statements p_iFrom .. p_iFrom + p_iLength
// - 1 moved p_iBy statements further down when p_bMoved.
inline WideString StatementsText(int p_iCount, bool p_bMoved, int p_iFrom, int p_iLength, int p_iBy) {
    std::vector<std::string> a;
    for (int i = 0; i < p_iCount; ++i)
        a.push_back("    UPDATE dbo.Stock SET Level = Level - " + std::to_string(i) + " WHERE ItemID = " +
                    std::to_string(100 + i));
    if (p_bMoved) {
        std::vector<std::string> aBlock(a.begin() + p_iFrom, a.begin() + p_iFrom + p_iLength);
        a.erase(a.begin() + p_iFrom, a.begin() + p_iFrom + p_iLength);
        a.insert(a.begin() + p_iFrom + p_iBy, aBlock.begin(), aBlock.end());
    }
    std::string s = "CREATE PROCEDURE [dbo].[usp_Restock]\nAS\nBEGIN\n";
    for (const std::string& l : a) s += l + "\n";
    s += "END\n";
    return Utf8ToWide(s);
}

}  // namespace qv::test
