// What a change script does to an object both sides hold, read from the text it writes: a
// changed module is altered (its permissions and a view's INSTEAD OF triggers stay), under the
// settings the source created it with; property-only differences give only the property
// calls; where ALTER cannot make the change the drop and the creation are one transaction; a
// trigger keeps its state and order, a constraint its NOCHECK, a time type its precision, a
// rebuilt table its identity's current value, its rows' periods and the session's settings.
#include <gtest/gtest.h>

#include <regex>

#include "CompareScripts.h"
#include "QVKRV_TransformObjects.h"
#include "QVKRV_TransformTable.h"
#include "TransformTableScripts.h"
#include "QVTestSettings.h"

namespace qv {
namespace {

// Both loaded sides and the result of comparing them, kept in one object so that the structures
// stay alive while ModuleScript and TableScript read from them. Members are destroyed in reverse
// order, so m_oCompared goes before the two sides it was made from; keep it declared last.
struct TCompared {
    std::unique_ptr<test::LoadedSide> m_oSource, m_oTarget;
    std::vector<test::ComparedObject> m_oCompared;
};

// The reader's messages, but for the warning a constraint switched off gives (the scripts
// here switch them off on purpose).
std::vector<WideString> Unexpected(const test::LoadedSide& p_oSide) {
    std::vector<WideString> a;
    // Only a part of the message is matched, so the text around it may differ. A message without
    // this part is kept and makes Compare report a failure.
    for (const WideString& ws : p_oSide.m_oMessages)
        if (ws.find(u"Disabled constraint(s) encountered") == WideString::npos) a.push_back(ws);
    return a;
}

// Loads both scripts, fails the running test on an unexpected reader message, and compares the two
// structures. A failure here does not stop the caller, which still gets the comparison and goes on
// to its own checks.
TCompared Compare(const std::string& p_sSource, const std::string& p_sTarget) {
    TCompared o;
    o.m_oSource = test::LoadSql(p_sSource);
    o.m_oTarget = test::LoadSql(p_sTarget);
    for (const auto* pSide : {o.m_oSource.get(), o.m_oTarget.get()}) {
        const std::vector<WideString> a = Unexpected(*pSide);
        // The streamed part is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(a.empty()) << WideToUtf8(a.front());
    }
    // The source goes in first. ModuleScript relies on this order when it takes item 1 of a node
    // as the source and item 2 as the target.
    o.m_oCompared = test::CompareSides(*o.m_oSource->m_oStructure, *o.m_oTarget->m_oStructure);
    return o;
}

// Joins the statements with GO lines, as a script file would hold them. The expected texts in
// Cases spell out these \r\n breaks around GO, so a change to either argument here makes many of
// them fail.
std::string Render(const TQVSQLStatements& p_oSQL) { return WideToUtf8(p_oSQL.AsWideString(u"\r\nGO\r\n", u"\r\n")); }

// A null operation gives a null object, so a side without the object can be passed on as null
// instead of being dereferenced.
const TQVSQLBaseObject* ObjectOf(const TScriptOperation* p_pOperation) {
    return p_pOperation ? p_pOperation->GetScriptedObjectRef() : nullptr;
}

// The script of a compared module as its node writes it (p_bPhases false), or as the whole
// script takes it, its drop phase then its creation phase (p_bPhases true).
std::string ModuleScript(const TCompared& p_oCompared, const char16_t* p_wsName, bool p_bPhases,
                         TItemEqualStatus* p_pStatus = nullptr) {
    const test::ComparedObject* pCompared = test::FindCompared(p_oCompared.m_oCompared, p_wsName);
    // The ASSERT macros need a function that returns void, so this one records the failure with
    // EXPECT and leaves by the return below. The caller then searches an empty script, and its
    // expected texts are reported as not found too.
    EXPECT_NE(pCompared, nullptr) << WideToUtf8(p_wsName);
    if (!pCompared) return std::string();
    const TQVSQLBaseObject* pSource = ObjectOf(pCompared->m_oNode->Item1Operation());
    const TQVSQLBaseObject* pTarget = ObjectOf(pCompared->m_oNode->Item2Operation());
    // The status found by the comparison is handed to each of the transform calls below, so the
    // script is tested together with the comparison's own verdict rather than with one set by the
    // test.
    const TItemEqualStatus kStatus = pCompared->m_oNode->CompareStatus();
    if (p_pStatus) *p_pStatus = kStatus;
    TSQLScripter oScripter(sv2005OrNewer);
    const TSourceTargetName oNames;
    bool bDrop = false;
    TQVSQLStatements oSQL, oDrops, oAlters;
    // The kind of module is taken from the source object, or from the target's when the source has
    // none. If both are null, or the object is of a kind not listed below, no branch is taken and
    // the script stays empty.
    const TQVSQLBaseObject* pAny = pSource ? pSource : pTarget;
    // Procedures and views have one way to be scripted here, so p_bPhases makes no difference to
    // them. Only the function and trigger branches look at it.
    if (dynamic_cast<const TQVSQLStoredProc*>(pAny)) {
        GetStoredProcTransformSQL(pSource, pTarget, &oScripter, bDrop, oNames, oSQL, kStatus);
    } else if (dynamic_cast<const TQVSQLView*>(pAny)) {
        GetViewTransformSQL(pSource, pTarget, &oScripter, bDrop, oNames, oSQL, kStatus);
    } else if (dynamic_cast<const TQVSQLFunction*>(pAny)) {
        if (!p_bPhases) {
            GetFunctionFullTransformSQL(pSource, pTarget, &oScripter, bDrop, oNames, oSQL, kStatus);
        } else {
            // Each phase is collected on its own and then put in order: the drops go in front of
            // the creations, the alterations behind them. For the function that turns from scalar
            // to table-valued this gives the DROP FUNCTION before the CREATE FUNCTION, with the
            // transaction opened ahead of both, which is the order its expected texts hold.
            GetFunctionDropSQL(pSource, pTarget, &oScripter, bDrop, oNames, oDrops, kStatus);
            GetFunctionCreateSQL(pSource, pTarget, &oScripter, bDrop, oNames, oSQL, kStatus);
            GetFunctionAlterSQL(pSource, pTarget, &oScripter, bDrop, oNames, oAlters, kStatus);
            oSQL.AddStatementsFirst(oDrops);
            oSQL.AddStatements(oAlters);
        }
    } else if (dynamic_cast<const TQVSQLTrigger*>(pAny)) {
        if (!p_bPhases) {
            GetTriggerFullTransformSQL(pSource, pTarget, &oScripter, bDrop, oNames, oSQL, kStatus);
        } else {
            // Triggers have no alter call of their own here. The case with a changed trigger body
            // still expects ALTER TRIGGER and no DROP TRIGGER with p_bPhases true, so the ALTER
            // has to come out of these two calls.
            GetTriggerDropSQL(pSource, pTarget, &oScripter, bDrop, oNames, oDrops, kStatus);
            GetTriggerCreateSQL(pSource, pTarget, &oScripter, bDrop, oNames, oSQL, kStatus);
            oSQL.AddStatementsFirst(oDrops);
        }
    }
    return Render(oSQL);
}

std::string TableScript(const TCompared& p_oCompared, const char16_t* p_wsName, bool* p_pRebuilt = nullptr) {
    TSQLScripter oScripter(sv2005OrNewer);
    bool bRebuilt = false, bConvert = false;
    TQVSQLStatements oSQL;
    // The two tables are looked up by name in the loaded structures and not through the compared
    // nodes, so the comparison's status plays no part in a table's script. Both sides must hold
    // the table under the same name.
    GetSingleTableTransformSQL(p_oCompared.m_oSource->m_oStructure->GetTableByNameWide(p_wsName),
                               p_oCompared.m_oTarget->m_oStructure->GetTableByNameWide(p_wsName), &oScripter, bRebuilt,
                               TSourceTargetName(), nullptr, bConvert, oSQL, false);
    if (p_pRebuilt) *p_pRebuilt = bRebuilt;
    return Render(oSQL);
}

// One item: the two scripts, the object, what its script holds and what it does not.
struct TCase {
    // Goes into the failure trace, so it should tell which rule of the script was broken.
    const char* m_sItem;
    std::string m_sSource, m_sTarget;
    const char16_t* m_wsObject;
    // m_bTable selects TableScript instead of ModuleScript. m_bPhases is passed on to ModuleScript
    // alone, so it has no effect in a row for a table.
    bool m_bTable, m_bPhases;
    // Each text of m_aHas must occur somewhere in the script, but their order among themselves is
    // not checked. Steps that must follow one another therefore have to stand in one string, as
    // the drop and the add of the NOCHECK constraint do. An empty m_aHasNot forbids nothing.
    std::vector<std::string> m_aHas, m_aHasNot;
};

// The batch many rows start from. Where a NOCHECK row needs a rebuild, its target declares the
// same table with b NOT NULL instead of NULL; the other rows use this text on both sides, so the
// table itself gives no difference.
const char* const c_sTable = "CREATE TABLE dbo.t (a int NOT NULL, b int NULL)\nGO\n";
// Holds four %s marks: the value, the level 1 type, the object's name, and whatever follows the
// name. Property fills them by text replacement, not by printf.
const char* const c_sProperty =
    "EXEC sys.sp_addextendedproperty @name = N'MS_Description', @value = N'%s', @level0type = N'SCHEMA', "
    "@level0name = N'dbo', @level1type = N'%s', @level1name = N'%s'%s\nGO\n";

std::string Property(const char* p_sValue, const char* p_sKind, const char* p_sObject, const char* p_sMore = "") {
    std::string s = c_sProperty;
    // Each pass replaces the first mark still left, so the list must follow the order of the
    // marks. With x, PROCEDURE and p the call gets @value = N'x', @level1type = N'PROCEDURE' and
    // @level1name = N'p'; the last mark becomes the level 2 arguments, or nothing by default. An
    // argument must not contain %s itself, since the next pass would fill that one.
    for (const char* p : {p_sValue, p_sKind, p_sObject, p_sMore}) s.replace(s.find("%s"), 2, p);
    return s;
}

// The table and the trigger are separate batches because CREATE TRIGGER must be the first
// statement of its batch. The closing GO lets a row append DISABLE TRIGGER or sp_settriggerorder
// directly. The trigger fires on INSERT, so the order calls have to name INSERT as their statement
// type.
std::string Trigger(const char* p_sBody) {
    return std::string(c_sTable) + "CREATE TRIGGER dbo.tr ON dbo.t AFTER INSERT AS " + p_sBody + "\nGO\n";
}

// The argument continues the line right after [varchar], so it must start with the length and may
// go on with more columns. "(20) NULL, [Extra] [int] NULL" gives a Name of 20 characters and a
// further column Extra, which is how the target gets the column that is to be dropped.
std::string Temporal(const char* p_sNameType) {
    return std::string("CREATE TABLE [dbo].[T] ([Id] [int] IDENTITY(1,1) NOT NULL, [Name] [varchar]") + p_sNameType +
           ",\n"
           " [S] [datetime2](7) GENERATED ALWAYS AS ROW START NOT NULL,\n"
           " [E] [datetime2](7) GENERATED ALWAYS AS ROW END NOT NULL,\n"
           " CONSTRAINT [PK_T] PRIMARY KEY CLUSTERED ([Id] ASC), PERIOD FOR SYSTEM_TIME ([S], [E]))\n"
           " WITH (SYSTEM_VERSIONING = ON (HISTORY_TABLE = [dbo].[H]))\nGO\n";
}

// The rows are filled by position: item, source, target, object, m_bTable, m_bPhases, texts to
// find, texts to miss. The inputs break lines with \n while the expected texts use the \r\n of the
// written script.
const std::vector<TCase>& Cases() {
    // Several rows expect IF @@TRANCOUNT > 0 in front of a step. Batches after GO run even when an
    // earlier one failed; with XACT_ABORT ON a run-time error rolls the transaction back, the
    // count falls to 0 and the guarded steps do nothing. CREATE FUNCTION must stand alone in its
    // batch, so under such a guard it is expected inside EXEC(N'...').
    static const std::vector<TCase> c_aCases = {
        {"a procedure whose text changed is altered",
         "CREATE PROCEDURE dbo.p AS SELECT 2\nGO\n",
         "CREATE PROCEDURE dbo.p AS SELECT 1\nGO\n",
         u"p",
         false,
         false,
         {"SET ANSI_NULLS ON\r\nSET QUOTED_IDENTIFIER ON\r\nGO\r\nALTER PROCEDURE dbo.p AS SELECT 2\r\nGO"},
         {"DROP PROCEDURE", "CREATE PROCEDURE"}},
        {"a view whose text changed is altered (its INSTEAD OF triggers stay)",
         std::string(c_sTable) + "CREATE VIEW dbo.v AS SELECT a FROM dbo.t\nGO\n",
         std::string(c_sTable) + "CREATE VIEW dbo.v AS SELECT a, b FROM dbo.t\nGO\n",
         u"v",
         false,
         false,
         {"ALTER VIEW dbo.v AS SELECT a FROM dbo.t"},
         {"DROP VIEW", "CREATE VIEW"}},
        {"a function whose body changed is altered where the creations stand",
         "CREATE FUNCTION dbo.f() RETURNS int AS BEGIN RETURN 2 END\nGO\n",
         "CREATE FUNCTION dbo.f() RETURNS int AS BEGIN RETURN 1 END\nGO\n",
         u"f",
         false,
         true,
         {"ALTER FUNCTION dbo.f() RETURNS int AS BEGIN RETURN 2 END"},
         {"DROP FUNCTION", "CREATE FUNCTION"}},
        {"a function whose kind changes is dropped and created in one transaction, its permissions kept",
         "CREATE FUNCTION dbo.f() RETURNS TABLE AS RETURN (SELECT 1 AS c)\nGO\n",
         "CREATE FUNCTION dbo.f() RETURNS int AS BEGIN RETURN 1 END\nGO\n",
         u"f",
         false,
         true,
         {"SET XACT_ABORT ON\r\nBEGIN TRANSACTION\r\nBEGIN\r\n  DELETE FROM #qv_permissions WHERE qv_object = "
          "N'[DBO].[F]'\r\n",
          "\r\nEND\r\nDROP FUNCTION [dbo].[f]\r\nGO\r\n"
          "SET ANSI_NULLS ON\r\nSET QUOTED_IDENTIFIER ON\r\nIF @@TRANCOUNT > 0 EXEC(N'CREATE FUNCTION dbo.f() RETURNS "
          "TABLE AS RETURN (SELECT 1 AS c)')\r\nGO\r\nIF @@TRANCOUNT > 0 BEGIN\r\n  DECLARE @qv_permission",
          "\r\nEND\r\nGO\r\nIF @@TRANCOUNT > 0 COMMIT TRANSACTION\r\nSET XACT_ABORT OFF"},
         {"ALTER FUNCTION"}},
        {"a trigger whose body changed is altered", Trigger("SELECT 2"), Trigger("SELECT 1"), u"tr", false, true, {"ALTER TRIGGER dbo.tr ON dbo.t AFTER INSERT AS SELECT 2"}, {"DROP TRIGGER", "CREATE TRIGGER"}},
        {"the stub-and-ALTER form of the source gives the ALTER",
         "IF OBJECT_ID('dbo.p') IS NULL EXEC ('CREATE PROCEDURE dbo.p AS RETURN 0;')\nGO\n"
         "ALTER PROCEDURE dbo.p AS SELECT 2\nGO\n",
         "CREATE PROCEDURE dbo.p AS SELECT 1\nGO\n",
         u"p",
         false,
         false,
         {"ALTER PROCEDURE dbo.p AS SELECT 2"},
         {"DROP PROCEDURE", "CREATE PROCEDURE"}},
        {"the source's text is kept, comments before its CREATE included",
         "/* the orders of a day */\nCREATE PROCEDURE dbo.p AS SELECT 2\nGO\n",
         "CREATE PROCEDURE dbo.p AS SELECT 1\nGO\n",
         u"p",
         false,
         false,
         {"ALTER PROCEDURE dbo.p AS SELECT 2"},
         {"DROP PROCEDURE", "CREATE PROCEDURE"}},
        {"a module created under QUOTED_IDENTIFIER OFF is altered so, and the settings come back",
         "SET QUOTED_IDENTIFIER OFF\nGO\nCREATE PROCEDURE dbo.p AS SELECT 1\nGO\n",
         "SET QUOTED_IDENTIFIER ON\nGO\nCREATE PROCEDURE dbo.p AS SELECT 1\nGO\n",
         u"p",
         false,
         false,
         {"SET ANSI_NULLS ON\r\nSET QUOTED_IDENTIFIER OFF\r\nGO\r\nALTER PROCEDURE dbo.p AS SELECT 1\r\nGO\r\n"
          "SET ANSI_NULLS ON\r\nSET QUOTED_IDENTIFIER ON\r\nGO"},
         {"DROP PROCEDURE"}},
        {"a parameter's property alone gives the property call alone",
         "CREATE PROCEDURE dbo.p @a int AS SELECT @a\nGO\n" + Property("x", "PROCEDURE", "p", ", @level2type = N'PARAMETER', @level2name = N'@a'"),
         "CREATE PROCEDURE dbo.p @a int AS SELECT @a\nGO\n",
         u"p",
         false,
         false,
         {"sp_addextendedproperty"},
         {"ALTER PROCEDURE", "DROP PROCEDURE", "CREATE PROCEDURE"}},
        {"a trigger's property alone gives the property call alone, in the phases of the whole script",
         Trigger("SELECT 1") + Property("new", "TABLE", "t", ", @level2type = N'TRIGGER', @level2name = N'tr'"),
         Trigger("SELECT 1") + Property("old", "TABLE", "t", ", @level2type = N'TRIGGER', @level2name = N'tr'"),
         u"tr",
         false,
         true,
         {"sp_updateextendedproperty"},
         {"TRIGGER dbo.tr", "DROP TRIGGER"}},
        {"a disabled trigger is disabled, its text left as it is",
         Trigger("SELECT 1") + "DISABLE TRIGGER dbo.tr ON dbo.t\nGO\n",
         Trigger("SELECT 1"),
         u"tr",
         false,
         false,
         {"DISABLE TRIGGER [dbo].[tr] ON [dbo].[t]"},
         {"ALTER TRIGGER", "DROP TRIGGER"}},
        {"a trigger's order is set",
         Trigger("SELECT 1") +
             "EXEC sp_settriggerorder @triggername = N'dbo.tr', @order = N'First', @stmttype = N'INSERT'\nGO\n",
         Trigger("SELECT 1"),
         u"tr",
         false,
         false,
         {"EXEC sp_settriggerorder @triggername = N'[dbo].[tr]', @order = N'First', @stmttype = N'INSERT'"},
         {"ALTER TRIGGER", "DROP TRIGGER"}},
        {"an altered trigger gets its order again (ALTER TRIGGER resets it)",
         Trigger("SELECT 2") +
             "EXEC sp_settriggerorder @triggername = N'dbo.tr', @order = N'Last', @stmttype = N'INSERT'\nGO\n",
         Trigger("SELECT 1") +
             "EXEC sp_settriggerorder @triggername = N'dbo.tr', @order = N'Last', @stmttype = N'INSERT'\nGO\n",
         u"tr",
         false,
         false,
         {"ALTER TRIGGER dbo.tr ON dbo.t AFTER INSERT AS SELECT 2\r\nGO\r\n"
          "EXEC sp_settriggerorder @triggername = N'[dbo].[tr]', @order = N'Last', @stmttype = N'INSERT'"},
         {"DROP TRIGGER"}},
        {"time(0) is written as time(0)", "CREATE TABLE dbo.t (a int NOT NULL, d time(0) NULL)\nGO\n", "CREATE TABLE dbo.t (a int NOT NULL, d time NULL)\nGO\n", u"t", true, false, {"[time] (0)"}, {}},
        {"datetime2(0) is written as datetime2(0)", "CREATE TABLE dbo.t (a int NOT NULL, d datetime2(0) NULL)\nGO\n", "CREATE TABLE dbo.t (a int NOT NULL, d datetime2(7) NULL)\nGO\n", u"t", true, false, {"[datetime2] (0)"}, {}},
        {"a constraint added WITH NOCHECK is added again WITH NOCHECK, drop and add in one transaction",
         std::string(c_sTable) + "ALTER TABLE dbo.t WITH NOCHECK ADD CONSTRAINT ck CHECK (a > 0)\nGO\n",
         std::string(c_sTable) + "ALTER TABLE dbo.t WITH CHECK ADD CONSTRAINT ck CHECK (a > 1)\nGO\n",
         u"t",
         true,
         false,
         {"SET XACT_ABORT ON\r\nBEGIN TRANSACTION\r\nGO\r\nIF @@TRANCOUNT > 0\r\nBEGIN\r\n"
          "ALTER TABLE [dbo].[t] DROP CONSTRAINT [ck]\r\nEND\r\nGO\r\nIF @@TRANCOUNT > 0\r\nBEGIN\r\n"
          "ALTER TABLE [dbo].[t] WITH NOCHECK ADD CONSTRAINT [ck] CHECK (a > 0)\r\nEND\r\nGO\r\n"
          "IF @@TRANCOUNT > 0 COMMIT TRANSACTION\r\nSET XACT_ABORT OFF"},
         {}},
        {"an unnamed CHECK added WITH NOCHECK is added so after a rebuild's copy, not inside its CREATE TABLE",
         std::string(c_sTable) + "ALTER TABLE dbo.t WITH NOCHECK ADD CHECK (a > 0)\nGO\n",
         "CREATE TABLE dbo.t (a int NOT NULL, b int NOT NULL)\nGO\nALTER TABLE dbo.t WITH NOCHECK ADD CHECK (a > 0)\nGO\n",
         u"t",
         true,
         false,
         {"INSERT INTO", "ALTER TABLE [dbo].[t] WITH NOCHECK ADD CHECK (a > 0)"},
         {"  CHECK (a > 0)"}},
        {"a constraint switched off is added and switched off again in a rebuild",
         std::string(c_sTable) + "ALTER TABLE dbo.t ADD CONSTRAINT ck CHECK (a > 0)\nGO\n"
                                 "ALTER TABLE dbo.t NOCHECK CONSTRAINT ck\nGO\n",
         "CREATE TABLE dbo.t (a int NOT NULL, b int NOT NULL)\nGO\nALTER TABLE dbo.t ADD CONSTRAINT ck CHECK (a > 0)\n"
         "GO\nALTER TABLE dbo.t NOCHECK CONSTRAINT ck\nGO\n",
         u"t",
         true,
         false,
         {"IF @@TRANCOUNT > 0 ALTER TABLE [dbo].[t] WITH NOCHECK ADD CONSTRAINT [ck] CHECK (a > 0)",
          "IF @@TRANCOUNT > 0 ALTER TABLE [dbo].[t] NOCHECK CONSTRAINT [ck]"},
         {}},
        {"a constraint switched off only in the source is switched off where it stands",
         std::string(c_sTable) + "ALTER TABLE dbo.t ADD CONSTRAINT ck CHECK (a > 0)\nGO\n"
                                 "ALTER TABLE dbo.t NOCHECK CONSTRAINT ck\nGO\n",
         std::string(c_sTable) + "ALTER TABLE dbo.t ADD CONSTRAINT ck CHECK (a > 0)\nGO\n",
         u"t",
         true,
         false,
         {"ALTER TABLE [dbo].[t] NOCHECK CONSTRAINT [ck]"},
         {"DROP CONSTRAINT", "ADD CONSTRAINT"}},
        {"a trusted constraint switched off only in the target is switched on and checked",
         std::string(c_sTable) + "ALTER TABLE dbo.t ADD CONSTRAINT ck CHECK (a > 0)\nGO\n",
         std::string(c_sTable) + "ALTER TABLE dbo.t ADD CONSTRAINT ck CHECK (a > 0)\nGO\n"
                                 "ALTER TABLE dbo.t NOCHECK CONSTRAINT ck\nGO\n",
         u"t",
         true,
         false,
         {"ALTER TABLE [dbo].[t] WITH CHECK CHECK CONSTRAINT [ck]"},
         {"DROP CONSTRAINT", "ADD CONSTRAINT"}},
        {"a rebuilt IDENTITY table carries the identity's current value, in the transaction",
         "CREATE TABLE dbo.t (a int IDENTITY(1,1) NOT NULL, b varchar(10) NULL)\nGO\n",
         "CREATE TABLE dbo.t (a int IDENTITY(1,1) NOT NULL, b varchar(20) NULL)\nGO\n",
         u"t",
         true,
         false,
         {"SELECT @qv_identity = CONVERT(numeric(38, 0), last_value) FROM sys.identity_columns WHERE object_id = "
          "object_id(N'[dbo].[t]')",
          "DBCC CHECKIDENT (N'[dbo].[qvtmp_t]', RESEED, @qv_identity) WITH NO_INFOMSGS"},
         {}},
        {"a rebuilt system-versioned table copies its rows' periods",
         // (a column dropped: the table is rebuilt, never changed in place)
         Temporal("(10) NULL"),
         Temporal("(20) NULL, [Extra] [int] NULL"),
         u"T",
         true,
         false,
         {"ALTER TABLE [dbo].[qvtmp_T] DROP PERIOD FOR SYSTEM_TIME",
          "INSERT INTO [dbo].[qvtmp_T] ([Id],[Name],[S],[E]) SELECT [Id],",
          "IF @@TRANCOUNT > 0 ALTER TABLE [dbo].[qvtmp_T] ADD PERIOD FOR SYSTEM_TIME ([S], [E])"},
         {}},
        {"a rebuild gives back the session's settings as it found them",
         "CREATE TABLE dbo.t (a int NOT NULL, b varchar(10) NULL)\nGO\n",
         "CREATE TABLE dbo.t (a int NOT NULL, b varchar(20) NULL)\nGO\n",
         u"t",
         true,
         false,
         {"INSERT INTO #qv_session (qv_options, qv_isolation) SELECT @@OPTIONS, transaction_isolation_level FROM "
          "sys.dm_exec_sessions WHERE session_id = @@SPID",
          "IF @@TRANCOUNT > 0 COMMIT TRANSACTION\r\nIF EXISTS (SELECT * FROM #qv_session WHERE qv_options & 16384 <> 0) "
          "SET XACT_ABORT ON ELSE SET XACT_ABORT OFF"},
         {"\nSET TRANSACTION ISOLATION LEVEL READ COMMITTED", "\nSET XACT_ABORT OFF"}},
    };
    return c_aCases;
}

TEST(KeptSettings, WrittenText) {
    // Both tests begin with reset settings, so their results do not depend on the order in which
    // tests run.
    test::ResetSettings();
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.m_sItem);
        const TCompared oCompared = Compare(c.m_sSource, c.m_sTarget);
        // Only ModuleScript fills this in. In a row for a table the trace below shows just this
        // initial value.
        TItemEqualStatus kStatus = iesEqual;
        const std::string sScript = c.m_bTable ? TableScript(oCompared, c.m_wsObject)
                                               : ModuleScript(oCompared, c.m_wsObject, c.m_bPhases, &kStatus);
        SCOPED_TRACE("status " + WideToUtf8(ItemEqualStatusToCode(kStatus)));
        std::string sShown = sScript;
        // Makes carriage returns visible in the failure message, where a missing one would
        // otherwise be hard to spot. The search resumes at i + 2 because one character became two:
        // in GO\r\n the return at index 2 turns into a backslash and an r, and the next search
        // starts at index 4. The line feeds stay, so the message keeps its lines. Only this copy
        // is changed; the checks search sScript.
        for (std::size_t i = sShown.find('\r'); i != std::string::npos; i = sShown.find('\r', i + 2)) sShown.replace(i, 1, "\\r");
        for (const std::string& s : c.m_aHas) EXPECT_NE(sScript.find(s), std::string::npos) << s << "\n---\n"
                                                                                            << sShown;
        // Some of these texts depend on their exact blanks and breaks. "  CHECK (a > 0)" with two
        // blanks finds a check written as a line of CREATE TABLE, but not the one after ADD, which
        // has a single blank before it. "\nSET XACT_ABORT OFF" finds the statement only at the
        // start of a line, so the restoring line that ends in ELSE SET XACT_ABORT OFF is allowed.
        for (const std::string& s : c.m_aHasNot)
            EXPECT_EQ(sScript.find(s), std::string::npos) << s << "\n---\n"
                                                          << sScript;
    }
}

// The comparison sees what the scripts keep: settings, state, order and precision 0.
TEST(KeptSettings, Compared) {
    test::ResetSettings();
    struct TCompareCase {
        const char* m_sItem;
        std::string m_sSource, m_sTarget;
        const char16_t* m_wsObject;
        // Whether the object's own status must be iesEqual; any other status counts as different.
        bool m_bEqual;
        // A text that must occur in the comparison's lines, or null where only the status is
        // checked, as in the rows on time precision.
        const char* m_sLine;
    };
    // SQL Server takes a time type without a precision as precision 7, so time equals time(7) and
    // datetime2 equals datetime2(7). A written 0 is a precision of its own and must not be taken
    // for a missing one, so time(0) differs from time. In the QUOTED_IDENTIFIER row the target has
    // no SET at all and is still reported as ON, which fixes the setting assumed for a script that
    // does not name it.
    const std::vector<TCompareCase> aCases = {
        {"QUOTED_IDENTIFIER", "SET QUOTED_IDENTIFIER OFF\nGO\nCREATE VIEW dbo.v AS SELECT 1 AS c\nGO\n",
         "CREATE VIEW dbo.v AS SELECT 1 AS c\nGO\n", u"v", false,
         "QUOTED_IDENTIFIER is OFF in source script and ON in target script"},
        {"ANSI_NULLS", "SET ANSI_NULLS OFF\nGO\nCREATE FUNCTION dbo.f() RETURNS int AS BEGIN RETURN 1 END\nGO\n",
         "SET ANSI_NULLS ON\nGO\nCREATE FUNCTION dbo.f() RETURNS int AS BEGIN RETURN 1 END\nGO\n", u"f", false,
         "ANSI_NULLS is OFF in source script and ON in target script"},
        {"disabled trigger", Trigger("SELECT 1") + "DISABLE TRIGGER tr ON dbo.t\nGO\n", Trigger("SELECT 1"), u"tr",
         false, "Trigger is disabled in source script and enabled in target script"},
        {"trigger order",
         Trigger("SELECT 1") + "EXEC sp_settriggerorder N'dbo.tr', N'First', N'INSERT'\nGO\n", Trigger("SELECT 1"),
         u"tr", false, "Trigger order is \"First on INSERT\" in source script and \"none\" in target script"},
        {"constraints switched off",
         std::string(c_sTable) + "ALTER TABLE dbo.t ADD CONSTRAINT fk FOREIGN KEY (a) REFERENCES dbo.t (a)\nGO\n"
                                 "ALTER TABLE dbo.t NOCHECK CONSTRAINT ALL\nGO\n",
         std::string(c_sTable) + "ALTER TABLE dbo.t ADD CONSTRAINT fk FOREIGN KEY (a) REFERENCES dbo.t (a)\nGO\n", u"t",
         false, "Constraint is disabled in source script and enabled in target script"},
        {"time(0) against time", "CREATE TABLE dbo.t (d time(0) NULL)\nGO\n", "CREATE TABLE dbo.t (d time NULL)\nGO\n",
         u"t", false, nullptr},
        {"datetimeoffset(0) against datetimeoffset", "CREATE TABLE dbo.t (d datetimeoffset(0) NULL)\nGO\n",
         "CREATE TABLE dbo.t (d datetimeoffset NULL)\nGO\n", u"t", false, nullptr},
        {"datetime2 against datetime2(7)", "CREATE TABLE dbo.t (d datetime2 NULL)\nGO\n",
         "CREATE TABLE dbo.t (d datetime2(7) NULL)\nGO\n", u"t", true, nullptr},
        {"time against time(7)", "CREATE TABLE dbo.t (d time NULL)\nGO\n", "CREATE TABLE dbo.t (d time(7) NULL)\nGO\n",
         u"t", true, nullptr},
    };
    for (const TCompareCase& c : aCases) {
        SCOPED_TRACE(c.m_sItem);
        const TCompared oCompared = Compare(c.m_sSource, c.m_sTarget);
        const test::ComparedObject* p = test::FindCompared(oCompared.m_oCompared, c.m_wsObject);
        // An ASSERT, since p is dereferenced below. It leaves the whole test, so the rows after a
        // missing object are not run.
        ASSERT_NE(p, nullptr);
        // The object's lines and those of its columns and constraints.
        std::string sLines = WideToUtf8(p->m_oNode->CompareResultTextAsWideString());
        // The line about a disabled constraint may stand on the constraint's own node and not on
        // the table's, so both levels are joined before the search.
        for (const auto& pItem : p->m_oSubItems) sLines += "\n" + WideToUtf8(pItem->CompareResultTextAsWideString());
        // The status is read from the object's node alone, so a difference in a column or a
        // constraint has to reach its table's status for the row to pass.
        EXPECT_EQ(p->m_oNode->CompareStatus() == iesEqual, c.m_bEqual) << sLines;
        if (c.m_sLine) {
            EXPECT_NE(sLines.find(c.m_sLine), std::string::npos) << sLines;
        }
    }
}

}  // namespace
}  // namespace qv
