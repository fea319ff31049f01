// The full script of each sample against an empty script (every object created) and of an
// empty script against the sample (every object dropped), read batch by batch as the server
// runs it: every EXEC( takes only literals and variables joined by "+", no object is created
// while it exists (twice, or without its drop), and a history table stands before its
// temporal table (made first, dropped after). So is the script of each category alone. The
// figures of each run are printed.
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "AppShellTestSupport.h"
#include "QVKRV_CompareDriver.h"
#include "QVKRV_NodeTransform.h"
#include "QVScriptChecks.h"
#include "ScriptWalkSupport.h"

namespace qv::test {
namespace {

// The objects a side holds, as "KIND KEY" (tables and views share one name space with the
// modules; types, schemas and collections have their own).
std::set<std::string> ObjectsOf(const TDBStructure& p_oDB) {
    // Each key must be spelt exactly as Faults spells it from the script text, since the two are
    // matched as plain strings. The kind in front keeps a type and a table of one name apart.
    std::set<std::string> o;
    for (const auto& x : p_oDB.Tables()) o.insert("OBJECT " + KeyOf(x->Name()));
    for (const auto& x : p_oDB.Views()) o.insert("OBJECT " + KeyOf(x->Name()));
    for (const auto& x : p_oDB.Functions()) o.insert("OBJECT " + KeyOf(x->Name()));
    for (const auto& x : p_oDB.StoredProcs()) o.insert("OBJECT " + KeyOf(x->Name()));
    for (const auto& x : p_oDB.Triggers()) o.insert("OBJECT " + KeyOf(x->Name()));
    for (const auto& x : p_oDB.UDDTs()) o.insert("TYPE " + KeyOf(x->Name()));
    for (const auto& x : p_oDB.XmlSchemaCollections()) o.insert("XML SCHEMA COLLECTION " + KeyOf(x->Name()));
    // A schema goes in under its bare name in capitals, the form Faults has to get from KeyOfText
    // with false as its second argument.
    for (const auto& x : p_oDB.Schemas()) o.insert("SCHEMA " + Upper(WideToUtf8(x->Name()->ObjectNameAsWideString())));
    // Sequences and synonyms, kept as written, under their captions.
    for (int i = 0; i < p_oDB.GetUnsupportedCount(); ++i) {
        // The caption's prefix gives the kind and the rest is the name: "Sequence: dbo.S" is
        // entered as "OBJECT " and the key of "dbo.S". Unsupported objects with other captions are
        // left out.
        const std::string sCaption = WideToUtf8(p_oDB.GetUnsupported(i)->NameAsWideString());
        for (const char* sKind : {"Sequence: ", "Synonym: "})
            if (sCaption.rfind(sKind, 0) == 0) o.insert("OBJECT " + KeyOfText(sCaption.substr(std::strlen(sKind))));
    }
    return o;
}

// Faults adds to the first four counts and HistoryFaults to m_iTemporal, so one object gathers the
// figures of a whole run.
struct TFigures {
    std::size_t m_iBatches = 0, m_iExecs = 0, m_iCreates = 0, m_iDrops = 0, m_iTemporal = 0;
};

// The faults of a script run against a database that holds p_oExisting, one line each.
std::string Faults(const std::string& p_sScript, std::set<std::string>& p_oExisting, TFigures& p_oFigures,
                   std::map<std::string, std::size_t>& p_oCreatedAt, std::map<std::string, std::size_t>& p_oDroppedAt) {
    // Replays the script on p_oExisting, which on return holds what would stand after the run. The
    // two maps get the index of the batch that first created or dropped each key, which
    // HistoryFaults later compares. Only the statement at the head of a batch is looked at.
    std::string sFaults;
    for (const std::string& s : ExecArgumentFaults(p_sScript)) sFaults += "  EXEC with an expression: " + s + "\n";
    // Needs the opening parenthesis, so EXEC('...') counts and EXEC sp_rename does not. It runs
    // over the raw text, comments and literals included.
    static const std::regex c_oExec(R"re(\bEXEC(UTE)?\s*\()re", std::regex::icase);
    p_oFigures.m_iExecs += static_cast<std::size_t>(
        std::distance(std::sregex_iterator(p_sScript.begin(), p_sScript.end(), c_oExec), std::sregex_iterator()));
    // Passes over blanks and comments at the head of the batch, then takes the verb, the kind and
    // the name with at most one schema part before it. Block comments use [\s\S] because a dot
    // does not match a line end in this grammar.
    static const std::regex c_oStatement(
        R"re(^\s*(?:--[^\n]*\n\s*|/\*[\s\S]*?\*/\s*)*(CREATE|DROP)\s+(?:OR\s+ALTER\s+)?(TABLE|VIEW|FUNCTION|PROCEDURE|PROC|TRIGGER|TYPE|XML\s+SCHEMA\s+COLLECTION|SCHEMA|SEQUENCE|SYNONYM|DEFAULT|RULE)\s+((?:(?:\[[^\]]*\]|"[^"]*"|\w+)\s*\.\s*)?(?:\[[^\]]*\]|"[^"]*"|\w+)))re",
        std::regex::icase);
    // CREATE SCHEMA must be alone in its batch, so a script can wrap it in sp_executesql, where
    // the pattern above does not see it. A doubled bracket belongs to the name, as in [a]]b].
    static const std::regex c_oSchemaExec(R"re(^\s*EXEC\s+sys\.sp_executesql\s+N'CREATE SCHEMA (\[(?:[^\]]|\]\])*\]))re",
                                          std::regex::icase);
    static const std::regex c_oAddType(R"re(^\s*EXEC\s+sp_(addtype|droptype)\s+N?'([^']*)')re", std::regex::icase);
    // Unlike the other patterns this one minds case and expects exactly this wording; a rename
    // written otherwise falls through and leaves the replay unchanged.
    static const std::regex c_oRename(
        R"re(^IF @@TRANCOUNT > 0 EXECUTE sp_rename N?'([^']*)', N?'([^']*)')re");
    const std::vector<std::string> aBatches = Batches(p_sScript);
    p_oFigures.m_iBatches += aBatches.size();
    for (std::size_t i = 0; i < aBatches.size(); ++i) {
        const std::string& sBatch = aBatches[i];
        std::smatch m;
        std::string sVerb, sKey;
        if (std::regex_search(sBatch, m, c_oStatement)) {
            sVerb = Upper(m[1].str());
            std::string sKind = Upper(m[2].str());
            // Runs of white space become one blank, so that XML SCHEMA COLLECTION broken over
            // lines still gives the key ObjectsOf uses.
            sKind = std::regex_replace(sKind, std::regex(R"(\s+)"), " ");
            // Must be read before the kinds are folded below; it decides whether the name is keyed
            // as a bare schema name or as an object's name.
            const bool bSchema = sKind == "SCHEMA";
            if (sKind == "TABLE" || sKind == "VIEW" || sKind == "FUNCTION" || sKind == "PROCEDURE" || sKind == "PROC" ||
                sKind == "TRIGGER" || sKind == "SEQUENCE" || sKind == "SYNONYM" || sKind == "DEFAULT" || sKind == "RULE")
                sKind = "OBJECT";
            sKey = sKind + " " + KeyOfText(m[3].str(), !bSchema);
        } else if (std::regex_search(sBatch, m, c_oSchemaExec)) {
            sVerb = "CREATE";
            sKey = "SCHEMA " + KeyOfText(m[1].str(), false);
        } else if (std::regex_search(sBatch, m, c_oAddType)) {
            sVerb = Upper(m[1].str()) == "ADDTYPE" ? "CREATE" : "DROP";
            sKey = "TYPE " + KeyOfText(m[2].str());
        } else if (std::regex_search(sBatch, m, c_oRename)) {
            const std::string sOld = "OBJECT " + KeyOfText(m[1].str());
            // The second argument of sp_rename is a bare name, so the schema comes from the first:
            // with a key DBO.TMP_T and the new name T the result is OBJECT DBO.T. In a key without
            // a dot, npos + 1 wraps to 0 and the prefix is empty.
            std::string sNew = KeyOfText(m[1].str());
            sNew = "OBJECT " + sNew.substr(0, sNew.find('.') + 1) + Upper(m[2].str());
            if (p_oExisting.count(sNew))
                sFaults += "  renamed onto an object that exists: " + sNew + "\n";
            p_oExisting.erase(sOld);
            p_oExisting.insert(sNew);
            // The rename counts as the creation of the new name for the order checks, unless that
            // name was created earlier, as emplace keeps the first index. It is not added to
            // m_iCreates.
            p_oCreatedAt.emplace(sNew, i);
            continue;
        } else {
            // A batch of another sort, such as an ALTER or a SET, changes nothing in the replay.
            continue;
        }
        if (sVerb == "CREATE") {
            ++p_oFigures.m_iCreates;
            // insert reports false when the key is already there: if the target holds dbo.T, a
            // CREATE TABLE dbo.T with no drop before it is a fault. CREATE OR ALTER is held to the
            // same rule.
            if (!p_oExisting.insert(sKey).second)
                sFaults += "  created while it exists (twice, or without its drop): " + sKey + "\n";
            p_oCreatedAt.emplace(sKey, i);
        } else {
            ++p_oFigures.m_iDrops;
            // Dropping an object that is not in the set is no fault here; erase then does nothing,
            // but the drop is still counted and its batch recorded.
            p_oExisting.erase(sKey);
            p_oDroppedAt.emplace(sKey, i);
        }
    }
    return sFaults;
}

// History tables: made before their temporal table (p_bCreate), dropped after it.
std::string HistoryFaults(const TDBStructure& p_oSide, bool p_bCreate, const std::map<std::string, std::size_t>& p_oCreatedAt,
                          const std::map<std::string, std::size_t>& p_oDroppedAt, TFigures* p_pFigures) {
    // Works only from the batch indexes Faults recorded, so it must run after it on the same maps.
    // p_pFigures may be null when the temporal tables are not to be counted.
    std::string sFaults;
    for (const auto& oTable : p_oSide.Tables()) {
        const std::string sHistory = WideToUtf8(oTable->HistoryTableObjectPart());
        if (oTable->SystemVersioningOption().empty() || sHistory.empty()) continue;
        if (p_pFigures) ++p_pFigures->m_iTemporal;
        const std::string sKey = "OBJECT " + KeyOf(oTable->Name());
        std::string sHistoryKey;
        // The history table is sought by object name alone, without regard to case or schema. If
        // the side has none, the key stays empty, is not found in the map, and the pair is passed
        // over.
        for (const auto& oOther : p_oSide.Tables())
            if (Upper(WideToUtf8(oOther->Name()->ObjectNameAsWideString())) == Upper(sHistory))
                sHistoryKey = "OBJECT " + KeyOf(oOther->Name());
        const auto& oAt = p_bCreate ? p_oCreatedAt : p_oDroppedAt;
        const auto itTable = oAt.find(sKey), itHistory = oAt.find(sHistoryKey);
        if (itTable == oAt.end() || itHistory == oAt.end()) continue;
        // With the history table in batch 5 and its temporal table in batch 3, creation is a fault
        // (5 > 3) and dropping is in order. Equal indexes pass.
        if (p_bCreate ? itHistory->second > itTable->second : itHistory->second < itTable->second)
            sFaults += "  history table " + sHistoryKey + (p_bCreate ? " made after " : " dropped before ") + sKey + "\n";
    }
    return sFaults;
}

class ChangeScriptStatementsCorpus : public FullScriptBatchTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The driver ends with this call, while the returned comparison is kept for its two databases
    // and, later, for the scripts of the categories.
    TQVComparison Generate(const std::string& p_sSource, const std::string& p_sTarget) {
        TQVCompareDriver oDriver;
        return RunRequest(oDriver, Utf8ToWide(p_sSource), Utf8ToWide(p_sTarget), true,
                          Utf8ToWide(m_oDir.file("report.txt")), Utf8ToWide(m_oDir.file("errors.txt")), u"", true, m_oRun);
    }
};

// One comparison per direction serves both the full script and the category scripts. Faults are
// gathered as text and compared with "", so a failure prints them all at once.
TEST_P(ChangeScriptStatementsCorpus, EveryStatementIsOneTheServerRuns) {
    QV_REQUIRE_CORPUS();
    const std::string sSample = CorpusFile(GetParam());
    WriteBytes(m_oDir.file("empty.sql"), "");
    for (const bool bCreate : {true, false}) {
        SCOPED_TRACE(bCreate ? "against an empty script" : "an empty script against the sample");
        // The script turns the second side into the first: with the sample as source everything is
        // created, with the sample as target everything is dropped.
        TQVComparison oComparison =
            bCreate ? Generate(sSample, m_oDir.file("empty.sql")) : Generate(m_oDir.file("empty.sql"), sSample);
        const std::string sScript = ScriptText(m_oDir.file("out.sql"));
        // An empty script would yield no faults when creating and so pass unnoticed; the error
        // file is shown as the likely reason.
        ASSERT_FALSE(sScript.empty()) << ReadBytes(m_oDir.file("errors.txt"));
        TFigures oFigures;
        std::map<std::string, std::size_t> oCreatedAt, oDroppedAt;
        std::set<std::string> oStanding = ObjectsOf(oComparison.TargetDB());
        std::string sFaults = Faults(sScript, oStanding, oFigures, oCreatedAt, oDroppedAt);
        // Against an empty source nothing of the sample stays but what the head names.
        if (!bCreate)
            for (const std::string& sKey : oStanding) {
                // "OBJECT DBO.T" is cut at its last blank and then after the dot, leaving T, which
                // is sought in the head up to the first blank line. The last blank is used because
                // a kind may hold blanks itself; a name with blanks is thus sought by its last
                // word.
                const std::string sName = sKey.substr(sKey.rfind(' ') + 1);
                if (Upper(sScript.substr(0, sScript.find("\r\n\r\n"))).find(sName.substr(sName.find('.') + 1)) ==
                    std::string::npos)
                    sFaults += "  left standing: " + sKey + "\n";
            }
        // The side that holds the sample is the one whose tables are created or dropped, so its
        // temporal tables are the ones to check.
        sFaults += HistoryFaults(bCreate ? oComparison.SourceDB() : oComparison.TargetDB(), bCreate, oCreatedAt,
                                 oDroppedAt, &oFigures);
        std::cout << GetParam() << (bCreate ? " created: " : " dropped: ") << oFigures.m_iBatches << " batches, "
                  << oFigures.m_iExecs << " EXEC(, " << oFigures.m_iCreates << " creations, " << oFigures.m_iDrops
                  << " drops, " << oFigures.m_iTemporal << " temporal tables\n";
        EXPECT_EQ(sFaults, "") << GetParam();
        // The script of each category alone, from the same comparison.
        for (const char16_t* wsCategory : {u"TABLES", u"VIEWS", u"STORED PROCS", u"FUNCTIONS", u"TRIGGERS", u"UDTS",
                                           u"DEFAULTS", u"RULES", u"SCHEMAS", u"XML SCHEMA COLLS"}) {
            SCOPED_TRACE(WideToUtf8(wsCategory));
            TQVTransformRequest oRequest;
            oRequest.m_wsPath = u"\\FULL SCRIPT\\" + WideString(wsCategory);
            oRequest.m_wsGenerateFile = Utf8ToWide(m_oDir.file("category.sql"));
            oRequest.m_oApply.m_bBatchMode = true;
            oRequest.m_bDisableWarnings = true;  // an empty source drops the sample's tables with their rows
            TQVChangeScriptFiles oFiles;
            oFiles.m_bBatchMode = true;
            oFiles.StartComparison();
            std::vector<WideString> aErrors;
            // Without this, a category that writes no file would be judged by the script of the
            // category before it.
            std::filesystem::remove(m_oDir.file("category.sql"));
            TransformNodeByPath(oComparison.Tree(), oComparison.ScriptContext(oComparison.Names()), oRequest,
                                oComparison.TargetDB().SQLScripter(), oFiles, aErrors);
            // A sample need not have every category; a missing one is told by the first error and
            // skipped.
            if (!aErrors.empty() && WideToUtf8(aErrors.front()).find("no node") != std::string::npos) continue;
            // The drops are named (the warning and a line per table), and nothing else is said.
            for (const WideString& ws : aErrors) {
                const std::string s = WideToUtf8(ws);
                const bool bDropNote = ws == c_wsDropWarning || (s.rfind("Table ", 0) == 0 &&
                                                                 s.find(" is dropped with its rows") != std::string::npos);
                // Drop notes are expected only when the source is empty; when creating, any
                // message fails. ADD_FAILURE lets the loop go on, so every unexpected message is
                // shown.
                if (bCreate || !bDropNote) ADD_FAILURE() << s;
            }
            const std::string sCategory = ScriptText(m_oDir.file("category.sql"));
            TFigures oCategoryFigures;
            std::map<std::string, std::size_t> oCategoryCreatedAt, oCategoryDroppedAt;
            // Starts afresh from the target, as the full script's replay has changed oStanding.
            // What is left standing is not checked here, since one category leaves the others'
            // objects in place.
            std::set<std::string> oCategoryStanding = ObjectsOf(oComparison.TargetDB());
            std::string sCategoryFaults =
                Faults(sCategory, oCategoryStanding, oCategoryFigures, oCategoryCreatedAt, oCategoryDroppedAt);
            // Null, because the full script's run has already counted the temporal tables.
            sCategoryFaults += HistoryFaults(bCreate ? oComparison.SourceDB() : oComparison.TargetDB(), bCreate,
                                             oCategoryCreatedAt, oCategoryDroppedAt, nullptr);
            std::cout << "  " << WideToUtf8(wsCategory) << ": " << oCategoryFigures.m_iBatches << " batches, "
                      << oCategoryFigures.m_iExecs << " EXEC(, " << oCategoryFigures.m_iCreates << " creations, "
                      << oCategoryFigures.m_iDrops << " drops\n";
            EXPECT_EQ(sCategoryFaults, "") << GetParam();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, ChangeScriptStatementsCorpus,
                         ::testing::Values("instpubs.sql", "instnwnd.sql", "instawdb.sql", "Chinook_SqlServer.sql",
                                           "AllSqlObjects.sql"),
                         [](const auto& p_oInfo) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the extension is cut: "instpubs.sql" becomes instpubs.
                             const std::string s = p_oInfo.param;
                             return s.substr(0, s.find('.'));
                         });

}  // namespace
}  // namespace qv::test
