// Runs the statement parser over a piece of script text: either one reader called directly
// at the start of the text, or the whole script through ParseWholeScript. The messages are
// given back as their quoted texts, without kind and line part.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "QVTestSettings.h"
#include "QVKRV_Classes.h"
#include "QVKRV_DBConstraint.h"
#include "QVKRV_DBObjects.h"
#include "QVKRV_DBParser.h"
#include "QVKRV_ScriptOperation.h"
#include "QVTestSupport.h"
#include "QVText.h"
#include "QVWideStringList.h"

namespace qv::test {

inline std::vector<std::string> MessageTexts(const TDBSQLParser& p_oParser) {
    std::vector<std::string> oTexts;
    for (const TQVParseMessage& oMessage : p_oParser.Messages())
        oTexts.push_back(WideToUtf8(oMessage.m_wsText));
    return oTexts;
}

// The messages a table row expects: none for an empty text, else that one.
inline std::vector<std::string> OneOrNoMessage(const char* p_sMessage) {
    if (*p_sMessage == '\0')
        return {};
    return {p_sMessage};
}

// The texts one to a line, for a failure message.
inline std::string Joined(const std::vector<std::string>& p_oTexts) {
    std::string s;
    for (const std::string& t : p_oTexts)
        s += t + "\n";
    return s;
}

// A parser positioned at the start of the text, filling its own structure.
class ScriptReader {
public:
    explicit ScriptReader(const std::string& p_sText) {
        m_sPath = m_oDir.file("script.sql");
        WriteBytes(m_sPath, p_sText);
        m_oStructure = std::make_unique<TDBStructure>();
        m_oParser = std::make_unique<TDBSQLParser>();
        m_oParser->SetOptions(test::Settings());
        bool bUnicode = false;
        m_oParser->BeginParse(Utf8ToWide(m_sPath), TSetIntProc(), TSetIntProc(), bUnicode);
        m_oParser->SetDBStructure(m_oStructure.get());
    }
    ~ScriptReader() { m_oParser->EndParse(); }

    TDBSQLParser& Parser() { return *m_oParser; }
    TDBStructure& Structure() { return *m_oStructure; }
    std::vector<std::string> Messages() const { return MessageTexts(*m_oParser); }
    // The next token, as UTF-8, consumed.
    std::string NextToken() { return WideToUtf8(m_oParser->GetWideToken()); }

private:
    TempDir m_oDir;
    std::string m_sPath;
    std::unique_ptr<TDBStructure> m_oStructure;
    std::unique_ptr<TDBSQLParser> m_oParser;
};

// The whole script parsed as loading a compared side parses it.
struct ParsedScript {
    std::unique_ptr<TDBStructure> m_oStructure;
    std::vector<std::string> m_oMessages;  // the quoted texts
    std::vector<std::string> m_oLines;     // the whole message lines, kind and line number too

    TQVSQLTable* Table(const char* p_sName) const {
        return m_oStructure->GetTableByNameWide(Utf8ToWide(p_sName));
    }
    TQVSQLStoredProc* Proc(const char* p_sName) const {
        for (const auto& oProc : m_oStructure->StoredProcs())
            if (SameText(oProc->Name()->ObjectNameAsWideString(), Utf8ToWide(p_sName)))
                return oProc.get();
        return nullptr;
    }
    TQVSQLFunction* Function(const char* p_sName) const {
        for (const auto& oFunction : m_oStructure->Functions())
            if (SameText(oFunction->Name()->ObjectNameAsWideString(), Utf8ToWide(p_sName)))
                return oFunction.get();
        return nullptr;
    }
};

inline ParsedScript ParseScriptFile(const std::string& p_sPath, bool p_bFilterSystemTables = false) {
    ParsedScript oResult;
    oResult.m_oStructure = std::make_unique<TDBStructure>();
    TDBSQLParser oParser;
    oParser.SetOptions(test::Settings());
    bool bUnicode = false;
    oParser.BeginParse(Utf8ToWide(p_sPath), TSetIntProc(), TSetIntProc(), bUnicode);
    oParser.SetDBStructure(oResult.m_oStructure.get());
    oParser.ParseWholeScript(TSetIntProc(), TSetIntProc(), p_bFilterSystemTables);
    oParser.EndParse();
    oResult.m_oMessages = MessageTexts(oParser);
    for (const TQVParseMessage& oMessage : oParser.Messages())
        oResult.m_oLines.push_back(WideToUtf8(ParseMessageLine(oMessage)));
    return oResult;
}

inline ParsedScript ParseScript(const std::string& p_sText, bool p_bFilterSystemTables = false) {
    TempDir oDir;
    std::string sPath = oDir.file("script.sql");
    WriteBytes(sPath, p_sText);
    return ParseScriptFile(sPath, p_bFilterSystemTables);
}

inline std::string Utf8(const WideString& p_wsText) { return WideToUtf8(p_wsText); }

inline std::string VariantText(const Variant& p_vValue) {
    if (p_vValue.VarType() == varNull)
        return "<null>";
    return WideToUtf8(p_vValue.m_wsText);
}

}  // namespace qv::test
