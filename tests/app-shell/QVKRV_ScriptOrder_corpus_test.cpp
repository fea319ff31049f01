// The full script of each sample against an empty script (every object created) and of an
// empty script against the sample (every object dropped), walked batch by batch as the
// server runs it: no object is created before an object it references, none dropped after
// an object that references it. The references are those the reader recorded (a view's
// tables and functions, a DML trigger's table, a table's computed-column functions and
// foreign keys) and the two-part names of objects that a module's text holds, found here by
// a scan of our own.
#include <map>
#include <regex>
#include <set>

#include "AppShellTestSupport.h"
#include "QVKRV_CompareDriver.h"

namespace qv::test {
namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Unquote(const std::string& p_s) {
    if (p_s.size() >= 2 && ((p_s.front() == '[' && p_s.back() == ']') || (p_s.front() == '"' && p_s.back() == '"')))
        return p_s.substr(1, p_s.size() - 2);
    return p_s;
}

// "SCHEMA.NAME" of a written name of one or two parts.
std::string KeyOfText(const std::string& p_sName) {
    static const std::regex c_oParts(R"re((\[[^\]]*\]|"[^"]*"|[^.\s\[\]"]+))re");
    std::vector<std::string> aParts;
    for (auto it = std::sregex_iterator(p_sName.begin(), p_sName.end(), c_oParts); it != std::sregex_iterator(); ++it)
        aParts.push_back(Unquote(it->str()));
    if (aParts.empty()) return std::string();
    return Upper((aParts.size() >= 2 ? aParts[aParts.size() - 2] : std::string("dbo")) + "." + aParts.back());
}

std::string KeyOf(const TQVSQLObjectName* p_pName) {
    if (!p_pName) return std::string();
    const std::string sOwner = WideToUtf8(p_pName->OwnerNameAsWideString());
    return Upper((sOwner.empty() ? std::string("dbo") : sOwner) + "." + WideToUtf8(p_pName->ObjectNameAsWideString()));
}

// The batches of a change script.
std::vector<std::string> Batches(const std::string& p_sScript) {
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

struct TWalk {
    std::map<std::string, std::size_t> m_oCreated, m_oDropped;      // key -> first batch
    std::map<std::string, std::size_t> m_oKeyAdded, m_oKeyDropped;  // "TABLE|KEY" -> batch
};

TWalk Walk(const std::vector<std::string>& p_aBatches) {
    static const std::regex c_oStatement(
        R"re(^\s*(CREATE|DROP)\s+(?:OR\s+ALTER\s+)?(TABLE|VIEW|FUNCTION|PROCEDURE|PROC|TRIGGER)\s+((?:(?:\[[^\]]*\]|"[^"]*"|\w+)\s*\.\s*)?(?:\[[^\]]*\]|"[^"]*"|\w+)))re",
        std::regex::icase);
    static const std::regex c_oKey(
        R"re(^\s*ALTER\s+TABLE\s+(\S+)\s+(ADD|DROP)\s+CONSTRAINT\s+(\[[^\]]*\]|\w+))re", std::regex::icase);
    // The drop of a foreign key the script left unnamed, looked up by its referenced table.
    static const std::regex c_oLookedUp(R"re(EXEC\(N'ALTER TABLE (\S+) DROP CONSTRAINT ' \+ @qv_constraint\))re");
    static const std::regex c_oReferenced(R"re((?:referenced_object_id|rkeyid) = object_id\(N'([^']*)'\))re");
    TWalk o;
    for (std::size_t i = 0; i < p_aBatches.size(); ++i) {
        std::smatch m, r;
        if (std::regex_search(p_aBatches[i], m, c_oLookedUp) && std::regex_search(p_aBatches[i], r, c_oReferenced)) {
            o.m_oKeyDropped.emplace(KeyOfText(m[1].str()) + "|->" + KeyOfText(r[1].str()), i);
        } else if (std::regex_search(p_aBatches[i], m, c_oStatement)) {
            auto& oInto = Upper(m[1].str()) == "CREATE" ? o.m_oCreated : o.m_oDropped;
            oInto.emplace(KeyOfText(m[3].str()), i);
        } else if (std::regex_search(p_aBatches[i], m, c_oKey)) {
            auto& oInto = Upper(m[2].str()) == "ADD" ? o.m_oKeyAdded : o.m_oKeyDropped;
            oInto.emplace(KeyOfText(m[1].str()) + "|" + Upper(Unquote(m[3].str())), i);
        }
    }
    return o;
}

// The references of the sample's objects: key -> keys.
std::map<std::string, std::set<std::string>> References(const TDBStructure& p_oDB) {
    std::set<std::string> oKnown;
    for (const auto& o : p_oDB.Tables()) oKnown.insert(KeyOf(o->Name()));
    for (const auto& o : p_oDB.Views()) oKnown.insert(KeyOf(o->Name()));
    for (const auto& o : p_oDB.Functions()) oKnown.insert(KeyOf(o->Name()));
    std::map<std::string, std::set<std::string>> oRefs;
    static const std::regex c_oTwoPart(R"re((\[[^\]]*\]|\w+)\s*\.\s*(\[[^\]]*\]|\w+))re");
    auto Scan = [&](const std::string& p_sKey, const WideString& p_wsText) {
        const std::string sText = WideToUtf8(p_wsText);
        for (auto it = std::sregex_iterator(sText.begin(), sText.end(), c_oTwoPart); it != std::sregex_iterator(); ++it) {
            const std::string sKey = KeyOfText(it->str());
            if (sKey != p_sKey && oKnown.count(sKey)) oRefs[p_sKey].insert(sKey);
        }
    };
    for (const auto& oView : p_oDB.Views()) {
        const std::string sKey = KeyOf(oView->Name());
        for (int i = 0; i < oView->GetAliasedTableRefCount(); ++i) {
            const std::string sRef = KeyOf(oView->GetAliasedTableRef(i)->TableObjectName());
            if (oKnown.count(sRef)) oRefs[sKey].insert(sRef);
        }
        Scan(sKey, oView->VerbatimTextAsWideString());
    }
    for (const auto& oFunction : p_oDB.Functions()) Scan(KeyOf(oFunction->Name()), oFunction->VerbatimTextAsWideString());
    for (const auto& oTrigger : p_oDB.Triggers()) {
        const std::string sKey = KeyOf(oTrigger->Name());
        if (oTrigger->TableName() && oKnown.count(KeyOf(oTrigger->TableName())))
            oRefs[sKey].insert(KeyOf(oTrigger->TableName()));
        Scan(sKey, oTrigger->VerbatimTextAsWideString());
    }
    for (const auto& oTable : p_oDB.Tables()) {
        TQVStringList oCalls;
        oTable->GetFunctionDeps(oCalls);
        for (int i = 0; i < oCalls.Count(); ++i) {
            const std::string sRef = KeyOfText(WideToUtf8(oCalls.WideStrings(i)));
            if (oKnown.count(sRef)) oRefs[KeyOf(oTable->Name())].insert(sRef);
        }
    }
    return oRefs;
}

// References the samples make to objects they define further down (a trigger or function
// calling a function created after it): the server takes them in a procedure's or
// trigger's body, and the sample itself runs in that order.
const std::set<std::string> c_oForwardInTheSample = {};

class ScriptOrderCorpus : public FullScriptBatchTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The comparison whose full script is in out.sql.
    TQVComparison Generate(const std::string& p_sSource, const std::string& p_sTarget) {
        TQVCompareDriver oDriver;
        TQVComparison oComparison =
            RunRequest(oDriver, Utf8ToWide(p_sSource), Utf8ToWide(p_sTarget), true, Utf8ToWide(m_oDir.file("report.txt")),
                       Utf8ToWide(m_oDir.file("errors.txt")), u"", true, m_oRun);
        EXPECT_EQ(oComparison.Outcome().m_kResult, crSuccess) << ReadBytes(m_oDir.file("errors.txt"));
        return oComparison;
    }
};

TEST_P(ScriptOrderCorpus, NothingCreatedBeforeWhatItNeedsNorDroppedAfterWhatStoodOnIt) {
    QV_REQUIRE_CORPUS();
    const std::string sSample = CorpusFile(GetParam());
    WriteBytes(m_oDir.file("empty.sql"), "");
    std::string sUnexpected, sForward;
    auto Note = [&](const std::string& p_sPair, const std::string& p_sWhat) {
        if (c_oForwardInTheSample.count(Upper(GetParam()) + ": " + p_sPair))
            sForward += "  " + p_sPair + "\n";
        else
            sUnexpected += "  " + p_sWhat + ": " + p_sPair + "\n";
    };

    // Everything created.
    {
        const TQVComparison oComparison = Generate(sSample, m_oDir.file("empty.sql"));
        const TWalk oWalk = Walk(Batches(ScriptText(m_oDir.file("out.sql"))));
        EXPECT_FALSE(oWalk.m_oCreated.empty());
        for (const auto& [sKey, aRefs] : References(oComparison.SourceDB())) {
            const auto itObject = oWalk.m_oCreated.find(sKey);
            if (itObject == oWalk.m_oCreated.end()) continue;
            for (const std::string& sRef : aRefs) {
                const auto itRef = oWalk.m_oCreated.find(sRef);
                if (itRef != oWalk.m_oCreated.end() && itRef->second > itObject->second)
                    Note(sKey + " -> " + sRef, "created before what it references");
            }
        }
        // A foreign key is added after the table it references is created.
        for (const auto& oTable : oComparison.SourceDB().Tables())
            for (const auto& oKey : oTable->Constraints()) {
                if (oKey->ConstraintType() != dbctForeignKey) continue;
                const auto itAdded = oWalk.m_oKeyAdded.find(KeyOf(oTable->Name()) + "|" +
                                                            Upper(WideToUtf8(oKey->NameAsWideString())));
                const auto itRef = oWalk.m_oCreated.find(KeyOf(oKey->GetReferenceObjectName()));
                if (itAdded != oWalk.m_oKeyAdded.end() && itRef != oWalk.m_oCreated.end() &&
                    itRef->second > itAdded->second)
                    Note(KeyOf(oTable->Name()) + " -> " + KeyOf(oKey->GetReferenceObjectName()),
                         "key added before the table it references");
            }
    }
    // Everything dropped.
    {
        const TQVComparison oComparison = Generate(m_oDir.file("empty.sql"), sSample);
        const TWalk oWalk = Walk(Batches(ScriptText(m_oDir.file("out.sql"))));
        EXPECT_FALSE(oWalk.m_oDropped.empty());
        for (const auto& [sKey, aRefs] : References(oComparison.TargetDB())) {
            const auto itObject = oWalk.m_oDropped.find(sKey);
            if (itObject == oWalk.m_oDropped.end()) continue;
            for (const std::string& sRef : aRefs) {
                const auto itRef = oWalk.m_oDropped.find(sRef);
                if (itRef != oWalk.m_oDropped.end() && itRef->second < itObject->second)
                    Note(sKey + " -> " + sRef, "dropped after what it references");
            }
        }
        // A table is dropped only once no key of another table references it.
        for (const auto& oTable : oComparison.TargetDB().Tables())
            for (const auto& oKey : oTable->Constraints()) {
                if (oKey->ConstraintType() != dbctForeignKey) continue;
                const std::string sHolder = KeyOf(oTable->Name()), sRef = KeyOf(oKey->GetReferenceObjectName());
                if (sHolder == sRef) continue;
                std::size_t iGone = std::string::npos;
                if (const auto it = oWalk.m_oDropped.find(sHolder); it != oWalk.m_oDropped.end()) iGone = it->second;
                if (const auto it = oWalk.m_oKeyDropped.find(
                        sHolder + "|" + (oKey->Unnamed() ? "->" + sRef : Upper(WideToUtf8(oKey->NameAsWideString()))));
                    it != oWalk.m_oKeyDropped.end())
                    iGone = std::min(iGone, it->second);
                const auto itRef = oWalk.m_oDropped.find(sRef);
                if (itRef != oWalk.m_oDropped.end() && iGone != std::string::npos && iGone > itRef->second)
                    Note(sHolder + " -> " + sRef, "table dropped while a key references it");
            }
    }
    EXPECT_EQ(sUnexpected, "") << GetParam();
    if (!sForward.empty()) std::cout << "Forward references of the sample itself:\n"
                                     << sForward;
}

INSTANTIATE_TEST_SUITE_P(Samples, ScriptOrderCorpus,
                         ::testing::Values("instpubs.sql", "instnwnd.sql", "instawdb.sql", "Chinook_SqlServer.sql",
                                           "AllSqlObjects.sql"),
                         [](const auto& p_oInfo) {
                             const std::string s = p_oInfo.param;
                             return s.substr(0, s.find('.'));
                         });

}  // namespace
}  // namespace qv::test
