// The full script of each sample against a copy of itself with one procedure, one view and
// one trigger changed (where the sample has them), and of instawdb.sql against a copy whose
// extended properties of procedures and triggers say something else, walked batch by batch:
// an object both sides hold is never dropped except where ALTER cannot make the change (and
// then inside one transaction), every module created or altered has its ANSI_NULLS and
// QUOTED_IDENTIFIER settings written in front of it, and property changes alone give only
// property calls. The figures of each walk are printed.
#include <iostream>
#include <map>
#include <regex>
#include <set>

#include "AppShellTestSupport.h"
#include "ScriptWalkSupport.h"
#include "QVKRV_CompareDriver.h"
#include "QVKRV_TransformObjects.h"

namespace qv::test {
namespace {

// The modules of a side, as keys.
std::set<std::string> Modules(const TDBStructure& p_oDB) {
    std::set<std::string> o;
    for (const auto& p : p_oDB.StoredProcs()) o.insert(KeyOf(p->Name()));
    for (const auto& p : p_oDB.Views()) o.insert(KeyOf(p->Name()));
    for (const auto& p : p_oDB.Functions()) o.insert(KeyOf(p->Name()));
    for (const auto& p : p_oDB.Triggers()) o.insert(KeyOf(p->Name()));
    return o;
}

struct TFigures {
    int m_iAltered = 0, m_iCreated = 0, m_iDroppedHeld = 0, m_iDroppedAtomic = 0, m_iWithoutSettings = 0;
    int m_iPropertyCalls = 0;
    std::string m_sFaults;
};

// Walks the full script: DROP of modules both sides hold, CREATE and ALTER of modules and
// the settings before each.
TFigures Walk(const std::string& p_sScript, const std::set<std::string>& p_oHeldByBoth) {
    static const std::regex c_oModule(
        R"re((?:^|\n)\s*(?:IF @@TRANCOUNT > 0 EXEC\(N')?(CREATE|ALTER|DROP)\s+(?:OR\s+ALTER\s+)?(VIEW|FUNCTION|PROCEDURE|PROC|TRIGGER)\s+((?:(?:\[[^\]]*\]|"[^"]*"|\w+)\s*\.\s*)?(?:\[[^\]]*\]|"[^"]*"|\w+)))re",
        std::regex::icase);
    TFigures o;
    const std::vector<std::string> aBatches = Batches(p_sScript);
    for (std::size_t i = 0; i < aBatches.size(); ++i) {
        const std::string& sBatch = aBatches[i];
        if (sBatch.find("extendedproperty") != std::string::npos) ++o.m_iPropertyCalls;
        std::smatch m;
        if (!std::regex_search(sBatch, m, c_oModule)) continue;
        const std::string sVerb = Upper(m[1].str()), sKey = KeyOfText(m[3].str());
        if (sVerb == "DROP") {
            if (!p_oHeldByBoth.count(sKey)) continue;
            // Where ALTER cannot make the change: inside the drop-and-create transaction, or
            // inside a rebuild's.
            const std::string sBefore = sBatch.substr(0, static_cast<std::size_t>(m.position(0)));
            if (sBefore.find("BEGIN TRANSACTION") != std::string::npos ||
                sBatch.find("IF @@TRANCOUNT > 0") != std::string::npos) {
                ++o.m_iDroppedAtomic;
                continue;
            }
            ++o.m_iDroppedHeld;
            o.m_sFaults += "  dropped though both sides hold it: " + sKey + "\n";
            continue;
        }
        (sVerb == "ALTER" ? o.m_iAltered : o.m_iCreated) += 1;
        const std::string sSettings = sBatch.substr(0, static_cast<std::size_t>(m.position(0))) +
                                      (i > 0 ? "\n" + aBatches[i - 1] : std::string());
        if (sSettings.find("SET ANSI_NULLS ") == std::string::npos ||
            sSettings.find("SET QUOTED_IDENTIFIER ") == std::string::npos) {
            ++o.m_iWithoutSettings;
            o.m_sFaults += "  " + sVerb + " without its settings before it: " + sKey + "\n";
        }
    }
    return o;
}

// The sample with its first procedure, view and trigger changed whose texts the file holds
// as the reader kept them; p_aChanged names them.
// Line breaks as CR LF, as the reader keeps the modules' texts.
std::string WithCrLf(const std::string& p_s) {
    std::string s;
    for (std::size_t i = 0; i < p_s.size(); ++i) {
        if (p_s[i] == '\n' && (i == 0 || p_s[i - 1] != '\r')) s += '\r';
        s += p_s[i];
    }
    return s;
}

std::string ChangedCopy(const std::string& p_sText, const TDBStructure& p_oDB, std::vector<std::string>& p_aChanged) {
    std::string s = WithCrLf(p_sText);
    auto Change = [&](const std::string& p_sKey, const std::string& p_sVerbatim, bool p_bView) {
        const std::string sVerbatim = WithCrLf(p_sVerbatim);
        const std::size_t iAt = s.find(sVerbatim);
        if (sVerbatim.empty() || iAt == std::string::npos) return false;
        std::string sNew = sVerbatim;
        if (p_bView) {
            // SELECT ALL is the SELECT the view had: a change in its text only.
            static const std::regex c_oSelect(R"re(\bSELECT\b(?!\s+(?:DISTINCT|ALL)\b))re", std::regex::icase);
            std::smatch m;
            if (!std::regex_search(sNew, m, c_oSelect)) return false;
            sNew.replace(static_cast<std::size_t>(m.position(0)), m.length(0), "SELECT ALL");
        } else {
            sNew += "\r\nRETURN";
        }
        s.replace(iAt, sVerbatim.size(), sNew);
        p_aChanged.push_back(p_sKey);
        return true;
    };
    for (const auto& p : p_oDB.StoredProcs())
        if (Change(KeyOf(p->Name()), WideToUtf8(p->VerbatimTextAsWideString()), false)) break;
    for (const auto& p : p_oDB.Views())
        if (Change(KeyOf(p->Name()), WideToUtf8(p->VerbatimTextAsWideString()), true)) break;
    for (const auto& p : p_oDB.Triggers())
        if (Change(KeyOf(p->Name()), WideToUtf8(p->VerbatimTextAsWideString()), false)) break;
    return s;
}

class ModuleChangesCorpus : public FullScriptBatchTest, public ::testing::WithParamInterface<const char*> {
protected:
    TQVComparison Generate(const std::string& p_sSource, const std::string& p_sTarget) {
        TQVCompareDriver oDriver;
        TQVComparison oComparison =
            RunRequest(oDriver, Utf8ToWide(p_sSource), Utf8ToWide(p_sTarget), true, Utf8ToWide(m_oDir.file("report.txt")),
                       Utf8ToWide(m_oDir.file("errors.txt")), u"", true, m_oRun);
        EXPECT_EQ(oComparison.Outcome().m_kResult, crSuccess) << ReadBytes(m_oDir.file("errors.txt"));
        return oComparison;
    }
    void Print(const char* p_sRun, const TFigures& p_o) {
        std::cout << GetParam() << " " << p_sRun << ": " << p_o.m_iAltered << " altered, " << p_o.m_iCreated
                  << " created, " << p_o.m_iDroppedAtomic << " dropped where ALTER cannot (in a transaction), "
                  << p_o.m_iDroppedHeld << " dropped though both hold them, " << p_o.m_iWithoutSettings
                  << " without their settings, " << p_o.m_iPropertyCalls << " property batches\n";
    }
};

TEST_P(ModuleChangesCorpus, ChangedModulesAreAlteredUnderTheirSettings) {
    QV_REQUIRE_CORPUS();
    const std::string sSample = CorpusFile(GetParam());
    // The sample read once, for the texts its modules keep.
    WriteBytes(m_oDir.file("empty.sql"), "");
    const TQVComparison oRead = Generate(sSample, m_oDir.file("empty.sql"));
    std::vector<std::string> aChanged;
    const std::string sCopy = ChangedCopy(ScriptText(sSample), oRead.SourceDB(), aChanged);
    if (aChanged.empty()) GTEST_SKIP() << GetParam() << " holds no procedure, view or trigger";
    WriteBytes(m_oDir.file("changed.sql"), "\xEF\xBB\xBF" + sCopy);

    const TQVComparison oComparison = Generate(m_oDir.file("changed.sql"), sSample);
    std::set<std::string> oBoth;
    const std::set<std::string> oTarget = Modules(oComparison.TargetDB());
    for (const std::string& sKey : Modules(oComparison.SourceDB()))
        if (oTarget.count(sKey)) oBoth.insert(sKey);
    const std::string sScript = ScriptText(m_oDir.file("out.sql"));
    const TFigures o = Walk(sScript, oBoth);
    Print("with one procedure, view and trigger changed", o);
    EXPECT_EQ(o.m_sFaults, "") << GetParam();
    // Each changed module is altered (or, where ALTER cannot, dropped and created as one).
    EXPECT_GE(o.m_iAltered + o.m_iDroppedAtomic, static_cast<int>(aChanged.size())) << sScript.substr(0, 4000);
    for (const std::string& sKey : aChanged) {
        static const std::regex c_oAlter(
            R"re(\bALTER\s+(VIEW|PROCEDURE|PROC|TRIGGER)\s+((?:(?:\[[^\]]*\]|"[^"]*"|\w+)\s*\.\s*)?(?:\[[^\]]*\]|"[^"]*"|\w+)))re",
            std::regex::icase);
        bool bFound = false;
        for (auto it = std::sregex_iterator(sScript.begin(), sScript.end(), c_oAlter); it != std::sregex_iterator(); ++it)
            bFound = bFound || KeyOfText((*it)[2].str()) == sKey;
        EXPECT_TRUE(bFound) << sKey << " is not altered";
    }
}

// A copy of instawdb.sql in which every procedure and every trigger on a table has a
// description the sample does not give it: the full script changes only the properties.
class ModuleChangesCorpusProperties : public FullScriptBatchTest {};

TEST_F(ModuleChangesCorpusProperties, PropertiesAloneGiveOnlyPropertyCalls) {
    QV_REQUIRE_CORPUS();
    const std::string sSample = CorpusFile("instawdb.sql");
    WriteBytes(m_oDir.file("empty.sql"), "");
    TQVCompareDriver oReader;
    const TQVComparison oRead =
        RunRequest(oReader, Utf8ToWide(sSample), Utf8ToWide(m_oDir.file("empty.sql")), true,
                   Utf8ToWide(m_oDir.file("report.txt")), Utf8ToWide(m_oDir.file("errors.txt")), u"", true, m_oRun);
    auto Literal = [](const TQVSQLObjectName* p_pName, bool p_bOwner) {
        std::string s = WideToUtf8(p_bOwner ? p_pName->OwnerNameAsWideString() : p_pName->ObjectNameAsWideString());
        if (p_bOwner && s.empty()) s = "dbo";
        std::string sQuoted;
        for (char c : s) sQuoted += c == '\'' ? std::string("''") : std::string(1, c);
        return "N'" + sQuoted + "'";
    };
    std::string sAdded;
    int iProcedures = 0, iTriggers = 0;
    for (const auto& p : oRead.SourceDB().StoredProcs()) {
        sAdded +=
            "EXEC sys.sp_addextendedproperty @name = N'MS_Description', @value = N'Changed', @level0type = "
            "N'SCHEMA', @level0name = " +
            Literal(p->Name(), true) +
            ", @level1type = N'PROCEDURE', "
            "@level1name = " +
            Literal(p->Name(), false) + "\r\nGO\r\n";
        ++iProcedures;
    }
    for (const auto& p : oRead.SourceDB().Triggers()) {
        if (!p->TableName() || !DDLTriggerScope(p.get()).empty()) continue;
        sAdded +=
            "EXEC sys.sp_addextendedproperty @name = N'MS_Description', @value = N'Changed', @level0type = "
            "N'SCHEMA', @level0name = " +
            Literal(p->TableName(), true) +
            ", @level1type = N'TABLE', "
            "@level1name = " +
            Literal(p->TableName(), false) + ", @level2type = N'TRIGGER', @level2name = " +
            Literal(p->Name(), false) + "\r\nGO\r\n";
        ++iTriggers;
    }
    ASSERT_GT(iProcedures + iTriggers, 0);
    const std::string sChanged = m_oDir.file("changed.sql");
    WriteBytes(sChanged, "\xEF\xBB\xBF" + ScriptText(sSample) + "\r\nGO\r\n" + sAdded);
    TQVCompareDriver oDriver;
    const TQVComparison oComparison =
        RunRequest(oDriver, Utf8ToWide(sChanged), Utf8ToWide(sSample), true, Utf8ToWide(m_oDir.file("report.txt")),
                   Utf8ToWide(m_oDir.file("errors.txt")), u"", true, m_oRun);
    ASSERT_EQ(oComparison.Outcome().m_kResult, crSuccess) << ReadBytes(m_oDir.file("errors.txt"));
    const std::string sScript = ScriptText(m_oDir.file("out.sql"));
    const TFigures o = Walk(sScript, Modules(oComparison.TargetDB()));
    std::cout << "instawdb.sql with a description added to its " << iProcedures << " procedures and " << iTriggers
              << " table triggers: " << o.m_iAltered << " altered, " << o.m_iCreated << " created, "
              << o.m_iDroppedHeld + o.m_iDroppedAtomic << " dropped, " << o.m_iPropertyCalls << " property batches\n";
    EXPECT_EQ(o.m_iAltered + o.m_iCreated + o.m_iDroppedHeld + o.m_iDroppedAtomic, 0) << sScript.substr(0, 4000);
    EXPECT_EQ(o.m_iPropertyCalls, iProcedures + iTriggers) << sScript.substr(0, 4000);
}

INSTANTIATE_TEST_SUITE_P(Samples, ModuleChangesCorpus,
                         ::testing::Values("instpubs.sql", "instnwnd.sql", "instawdb.sql", "Chinook_SqlServer.sql",
                                           "AllSqlObjects.sql"),
                         [](const auto& p_oInfo) {
                             const std::string s = p_oInfo.param;
                             return s.substr(0, s.find('.'));
                         });

}  // namespace
}  // namespace qv::test
