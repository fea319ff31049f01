// The SQL-OLE and SQL-DMO drivers against stand-in automation objects, and the facade's
// detection, version and login logic across the libraries.
#include <gtest/gtest.h>

#include <map>

#include "QVDMO_Classes.h"
#include "QVTestSupport.h"

using namespace qv;

namespace {

// An automation object that records what was set and called, and answers from tables.
struct TFakeObject : IQVAutomationObject {
    // Keeps only the integer part of each value, so a text property shows up here by name but not
    // by its text. A set that MaybeFail rejects leaves no entry.
    std::vector<std::pair<WideString, long long>> m_aSets;
    std::vector<WideString> m_aCalls;
    std::map<WideString, Variant> m_oProperties;
    std::map<WideString, std::shared_ptr<IQVAutomationObject>> m_oObjects;  // by name
    std::vector<std::shared_ptr<IQVAutomationObject>> m_aItems;             // "Item" by 1-based index or name
    std::vector<WideString> m_aItemTexts;                                   // "Item" as a text, 0-based
    std::map<WideString, WideString> m_oFailures;                           // member -> EOleException text
    // Overwritten by both GetObject and Call, so it holds the arguments of the latest access of
    // either kind.
    std::vector<Variant> m_aLastArgs;

    // The name alone selects the failure: an entry for "Item" breaks reads, sets, object lookups
    // and calls of that member alike, until the entry is removed or replaced.
    void MaybeFail(const WideString& p_wsName) {
        if (auto it = m_oFailures.find(p_wsName); it != m_oFailures.end()) throw EOleException(it->second);
    }
    Variant GetProperty(const WideString& p_wsName) override {
        MaybeFail(p_wsName);
        // operator[] adds an empty Variant for a name that was never set up, so reading an unknown
        // property does not fail. An unknown object name in GetObject, by contrast, throws
        // std::out_of_range.
        return m_oProperties[p_wsName];
    }
    void SetProperty(const WideString& p_wsName, const Variant& p_vValue) override {
        MaybeFail(p_wsName);
        m_aSets.emplace_back(p_wsName, p_vValue.m_iInt);
    }
    std::shared_ptr<IQVAutomationObject> GetObject(const WideString& p_wsName, const std::vector<Variant>& p_aArgs) override {
        MaybeFail(p_wsName);
        m_aLastArgs = p_aArgs;
        if (p_wsName == u"Item") {
            // A text index is not looked up: whatever name is asked for, the first item comes
            // back. A numeric index counts from 1, so 1 gives m_aItems[0] and 0 or Count + 1
            // throws from at().
            if (p_aArgs.at(0).m_iVarType == varOleStr) return m_aItems.at(0);
            return m_aItems.at(static_cast<std::size_t>(p_aArgs.at(0).m_iInt - 1));
        }
        return m_oObjects.at(p_wsName);
    }
    Variant Call(const WideString& p_wsName, const std::vector<Variant>& p_aArgs, IQVAutomationObject*) override {
        MaybeFail(p_wsName);
        m_aCalls.push_back(p_wsName);
        m_aLastArgs = p_aArgs;
        // Unlike GetObject, the index here is used as it stands, so 0 gives the first text. Other
        // members return an empty Variant and are only recorded.
        if (p_wsName == u"Item") return Variant::Wide(m_aItemTexts.at(static_cast<std::size_t>(p_aArgs.at(0).m_iInt)));
        return Variant();
    }
    // Returns the first value recorded for the name, not the latest, and -1 if it was never set.
    // Clear m_aSets before reusing an object, or an older value hides the new one.
    long long SetValue(const WideString& p_wsName) const {
        for (const auto& [ws, i] : m_aSets)
            if (ws == p_wsName) return i;
        return -1;
    }
};

std::shared_ptr<TFakeObject> Named(const WideString& p_wsName) {
    auto p = std::make_shared<TFakeObject>();
    p->m_oProperties[u"Name"] = Variant::Wide(p_wsName);
    return p;
}

class Drivers : public ::testing::Test {
protected:
    void SetUp() override {
        SetDravikProgramPath(u"/nonexistent/dravik");  // no console program
        SetSQLAccessDebugLog([this](const WideString& p_ws) { m_aLog.push_back(p_ws); });
        m_pServer = std::make_shared<TFakeObject>();
        m_pServer->m_oProperties[u"VersionString"] = Variant::Wide(u"Microsoft SQL Server  2000 - 8.00.2039 (Intel X86)");
        m_pDatabases = std::make_shared<TFakeObject>();
        // Has to match the size of m_aItems: a driver walking 1 to Count would otherwise miss
        // entries or run into the at() range check.
        m_pDatabases->m_oProperties[u"Count"] = Variant::Integer(2);
        m_pSales = Named(u"Sales");
        m_pDatabases->m_aItems = {m_pSales, Named(u"pubs")};
        m_pServer->m_oObjects[u"Databases"] = m_pDatabases;
        m_pTransfer = std::make_shared<TFakeObject>();
        // The flags are read on each request, so a test can add or remove a library halfway
        // through. A null result plays the part of an unregistered library. The same server and
        // transfer objects are handed out every time, so their records build up across
        // connections.
        SetAutomationFactory([this](const WideString& p_wsProgId) -> std::shared_ptr<IQVAutomationObject> {
            if (!m_bDMO && p_wsProgId.rfind(u"SQLDMO.", 0) == 0) return nullptr;
            if (!m_b65 && p_wsProgId.rfind(u"SQLOLE.", 0) == 0) return nullptr;
            if (p_wsProgId.find(u"Transfer") != WideString::npos) return m_pTransfer;
            if (p_wsProgId.find(u"SQLServer") != WideString::npos) return m_pServer;
            return nullptr;
        });
        ResetSQLDMO();
    }
    void TearDown() override {
        SetAutomationFactory(nullptr);
        SetDravikProgramPath(WideString());
        SetSQLAccessDebugLog(nullptr);
        ResetSQLDMO();
    }
    // Compares whole log lines, so an expected text has to match the entry exactly, not just occur
    // in it.
    bool Logged(const WideString& p_ws) const { return std::find(m_aLog.begin(), m_aLog.end(), p_ws) != m_aLog.end(); }

    bool m_bDMO = true;
    bool m_b65 = false;
    std::shared_ptr<TFakeObject> m_pServer, m_pDatabases, m_pSales, m_pTransfer;
    std::vector<WideString> m_aLog;
};

TEST_F(Drivers, SQLDMOOnlyMachine) {
    SQLUtilInitSQLLibrary();
    // Both versions come from the SQLDMO program IDs. 6.5 is missing because m_b65 is false and
    // the factory refuses SQLOLE names.
    EXPECT_EQ(SQLDMO().SQLVersions().ToString(), u"sv2000;sv70");
    ASSERT_NE(SQLDMO().CurrentLibrary(), nullptr);
    EXPECT_EQ(WideString(SQLDMO().CurrentLibrary()->ClassName()), u"TQVSQLDMOUtil2000");
    EXPECT_TRUE(Logged(u"SQLClientVersionsInstalled - SQL Lib isn't registered"));

    // The database list through the 2000 driver: items by index with an empty owner.
    std::vector<WideString> aDatabases;
    SQLUtilGetDatabaseList(ServerLogin(u"SRV", u"sa", u"pw"), aDatabases);
    EXPECT_EQ(aDatabases, (std::vector<WideString>{u"Sales", u"pubs"}));
    // No separate detection call was made: connecting for the list has already recorded the
    // version, taken from the 8.00 in the server's VersionString.
    EXPECT_EQ(SQLDMO().TargetDBSQLVersion(), TMSSQLVersion(sv2000));
    EXPECT_EQ(m_pServer->SetValue(u"LoginTimeout"), 30);
    // A user name was given, so Windows authentication must be switched off explicitly. A property
    // left untouched would read -1 here, not 0.
    EXPECT_EQ(m_pServer->SetValue(u"LoginSecure"), 0);

    // A rejected login is a definite answer, so the check returns false. The direct version query
    // turns the same server text into ESQLUtilLoginFailed, with the password replaced by
    // "(removed)".
    m_pServer->m_oFailures[u"Connect"] = u"Login failed for user 'sa'.";
    EXPECT_FALSE(SQLUtilCheckSQLLogin(ServerLogin(u"SRV", u"sa", u"pw")));
    try {
        SQLDMO().DetermineTargetSQLDBVersion(ServerLogin(u"SRV", u"sa", u"pw"));
        FAIL();
    } catch (const ESQLUtilLoginFailed& e) {
        EXPECT_EQ(e.Message(),
                  u"Login failed - Server=\"SRV\", Login=\"sa\", Password=\"(removed)\". SQL Error=\"Login "
                  u"failed for user 'sa'.\"");
    }
    // Replaces the earlier failure text for Connect. The server now cannot be reached, which says
    // nothing about the login, so the check below has to throw instead of returning false.
    m_pServer->m_oFailures[u"Connect"] = u"[DBNETLIB]SQL Server does not exist or access denied.";
    EXPECT_THROW(SQLDMO().DetermineTargetSQLDBVersion(ServerLogin(u"SRV", u"sa", u"pw")), ESQLUtilServerNotFound);
    // No library could decide: the message says what the last one met, which the fixed text
    // alone ("Either SQL Server is unavailable or ...") left the user to guess.
    try {
        SQLUtilCheckSQLLogin(ServerLogin(u"SRV", u"sa", u"pw"));
        FAIL() << "no library could decide";
    } catch (const ESQLUtilError& e) {
        // rfind with position 0 matches only at the start, so this tests the prefix without
        // pinning the whole message.
        EXPECT_EQ(e.Message().rfind(u"Unable to verify SQL login information.  Either SQL Server", 0), 0u);
        EXPECT_NE(e.Message().find(u"\r\n\r\n[DBNETLIB]SQL Server does not exist or access denied."), WideString::npos)
            << WideToUtf8(e.Message());
    }
}

TEST_F(Drivers, TransferFlags) {
    struct Case {
        bool m_b65;
        TScriptGenObjectSet m_kObjects;
        bool m_bUnicode;
        long long m_iScriptType;
        long long m_iScript2Type;  // -1: not set
        // Expected for both IncludeDependencies and CopyAllObjects.
        long long m_iAllObjects;
    };
    const TScriptGenObjectSet kAll{sgoDefaults, sgoFunctions, sgoProcs, sgoRules, sgoTables,
                                   sgoTriggers, sgoUDTs, sgoViews, sgoExtendedProps};
    // Row two lacks functions and extended properties yet still counts as all objects, with the
    // same ScriptType as row one; the difference shows in Script2Type, 2 against 4 + 0x400000. Row
    // three asks for tables and views only: ScriptType loses 0x10 (0x520DD to 0x520CD) and the
    // all-objects flag drops to 0. The 6.5 value lies above 0x7FFFFFFF, so passing it as a signed
    // 32-bit number would turn it negative and fail the comparison.
    const Case aCases[] = {
        {false, kAll, true, 0x520DD, 4 + 0x400000, 1},
        {false, TScriptGenObjectSet{sgoDefaults, sgoProcs, sgoRules, sgoTables, sgoTriggers, sgoUDTs, sgoViews}, false,
         0x520DD, 2, 1},
        {false, TScriptGenObjectSet{sgoTables, sgoViews}, false, 0x520CD, 2, 0},
        {true, kAll, true, 0x800120DDLL, -1, 1},
    };
    for (const Case& c : aCases) {
        // All cases share one transfer object and SetValue finds the oldest entry, so values from
        // the previous case must go first.
        m_pTransfer->m_aSets.clear();
        std::unique_ptr<TQVSQLDMOUtilBase> pDriver;
        if (c.m_b65) {
            // Set before the driver is built, so that SQLOLE names are answered whenever it asks
            // for its objects.
            m_b65 = true;
            pDriver = std::make_unique<TQVSQLDMOUtil65>();
        } else {
            pDriver = std::make_unique<TQVSQLDMOUtil2000>();
        }
        pDriver->ScriptSQLDatabase(ServerLogin(u"SRV", u"sa", u"pw"), u"Sales", u"/tmp/out.sql", c.m_bUnicode, c.m_kObjects, true, false, {});
        EXPECT_EQ(m_pTransfer->SetValue(u"ScriptType"), c.m_iScriptType);
        EXPECT_EQ(m_pTransfer->SetValue(u"Script2Type"), c.m_iScript2Type);
        EXPECT_EQ(m_pTransfer->SetValue(u"IncludeDependencies"), c.m_iAllObjects);
        EXPECT_EQ(m_pTransfer->SetValue(u"CopyAllObjects"), c.m_iAllObjects);
        EXPECT_EQ(m_pTransfer->SetValue(u"CopySchema"), 1);
        // The 6.5 driver must not touch this property at all, hence -1. For the 2000 driver the
        // bool becomes 1 in the first row and 0 in the next two.
        EXPECT_EQ(m_pTransfer->SetValue(u"CopyAllFunctions"), c.m_b65 ? -1 : c.m_kObjects.Contains(sgoFunctions));
        // Stops the test here if nothing was called, since back() on an empty vector is undefined.
        ASSERT_FALSE(m_pSales->m_aCalls.empty());
        EXPECT_EQ(m_pSales->m_aCalls.back(), u"ScriptTransfer");
        EXPECT_EQ(m_pSales->m_aLastArgs.at(0).m_iInt, 2);
        EXPECT_EQ(m_pSales->m_aLastArgs.at(1).m_wsText, u"/tmp/out.sql");
    }
    // A 7.0 server seen through the 2000 library: functions cannot be asked for, the script is still written.
    m_pTransfer->m_oFailures[u"CopyAllFunctions"] = u"Property not supported";
    TQVSQLDMOUtil2000 oDriver;
    // Drops the calls left by the loop, so a ScriptTransfer found below can only come from this
    // run.
    m_pSales->m_aCalls.clear();
    oDriver.ScriptSQLDatabase(ServerLogin(u"SRV", u"sa", u"pw"), u"Sales", u"/tmp/out.sql", false, TScriptGenObjectSet{sgoFunctions}, true, false, {});
    EXPECT_TRUE(Logged(
        u"Setting Transfer.CopyAllFunctions failed, most likely SQL 7.0 server accessed with SQL 2000 DMO "
        u"library: \"Property not supported\""));
    EXPECT_EQ(m_pSales->m_aCalls.back(), u"ScriptTransfer");

    // A database the server does not have.
    m_pDatabases->m_oFailures[u"Item"] = u"[SQL-DMO]'x' was not found in the Databases collection.";
    TQVSQLDMOUtil70 o70;
    try {
        o70.ScriptSQLDatabase(ServerLogin(u"SRV", u"sa", u"pw"), u"x", u"/tmp/out.sql", false, TScriptGenObjectSet{sgoTables}, true, false, {});
        FAIL();
    } catch (const ESQLUtilDatabaseNotFound& e) {
        EXPECT_EQ(e.Message(), u"Unable to find database \"x\" on server \"SRV\".");
    }
}

TEST_F(Drivers, VersionTexts) {
    TQVSQLDMOUtil2000 oDriver;
    // The last two texts fall through to the console program, which SetUp made unavailable, giving
    // "(no SMO)". The 15.7 in the final one must not be taken for a recent Microsoft version.
    const std::pair<const char16_t*, TMSSQLVersion> aCases[] = {
        {u"Microsoft SQL Server  2000 - 8.00.2039", sv2000},
        {u"Microsoft SQL Server 2005 - 9.00.1399.06", sv2005OrNewer},
        {u"Microsoft SQL Server  7.00 - 7.00.623", sv70},
        {u"Microsoft SQL Server  6.50 - 6.50.201", sv65},
        {u"Microsoft SQL Server", TMSSQLVersion(u"(no SMO)")},  // no console program to ask
        {u"Adaptive Server Enterprise/15.7", TMSSQLVersion(u"(no SMO)")},
    };
    for (const auto& [wsText, kVersion] : aCases) EXPECT_EQ(oDriver.VersionTextToSQLVersion(wsText), kVersion) << WideToUtf8(wsText);
}

TEST_F(Drivers, CompatibilityAndForcing) {
    // Forced before initialisation, which then reports sv70 alone; the same machine without
    // forcing gives "sv2000;sv70".
    SQLUtilSetForceSQLVersion(sv70);
    SQLUtilInitSQLLibrary();
    EXPECT_EQ(SQLDMO().SQLVersions().ToString(), u"sv70");
    const TMSSQLVersions kCompatible = SQLDMO().GetCompatibleVersions(SQLDMO().SQLVersions());
    EXPECT_TRUE(kCompatible.Contains(sv2005OrNewer)) << "7.0 libraries take a 2005 server";

    ResetSQLDMO();
    // With m_b65 already false, the factory now returns null for every request.
    m_bDMO = false;
    SQLUtilSetForceSMOOnly(true);
    SQLUtilInitSQLLibrary();
    EXPECT_EQ(SQLDMO().SQLVersions().ToString(), u"sv2005") << "nothing probed";

    // No library at all.
    ResetSQLDMO();
    std::vector<WideString> aList;
    EXPECT_FALSE(SQLUtilSQLClientInstalled());
    try {
        SQLUtilGetSQLServerList(aList);
        FAIL();
    } catch (const ESQLUtilError& e) {
        EXPECT_EQ(e.Message().rfind(u"Unable to obtain list of SQL servers.  This error", 0), 0u);
    }
    EXPECT_THROW(SQLUtilCheckSQLLogin(ServerLogin(u"SRV", u"sa", u"pw")), ESQLUtilError);
    // Starts as a real version, so svUnknown at the end proves that the call wrote to it.
    TMSSQLVersion kVersion = sv70;
    bool bAsked = false;
    try {
        SQLUtilScriptSQLDatabase(ServerLogin(u"SRV", u"sa", u"pw"), u"Sales", u"/tmp/x.sql", true, TScriptGenObjectSet{sgoTables},
                                 kVersion, [&bAsked](const WideString&, const WideString&) {
                                     // Records that the caller was consulted before the call gave
                                     // up. Returning false leads to the exception checked below.
                                     bAsked = true;
                                     return false;
                                 },
                                 false, {});
        FAIL();
    } catch (const ESQLUtilError& e) {
        EXPECT_EQ(e.Message(),
                  u"Unable to script SQL database because SQL client software not installed.\r\n[Version "
                  u"detected: \"Unknown\"; Versions supported: \"\"])");
    }
    EXPECT_TRUE(bAsked);
    EXPECT_EQ(kVersion, TMSSQLVersion(svUnknown));
    // m_aLog spans the whole test, resets included. No entry may contain the password, even on the
    // failing paths.
    for (const WideString& ws : m_aLog) EXPECT_EQ(ws.find(u"pw"), WideString::npos) << WideToUtf8(ws);
}

TEST_F(Drivers, ServerListsAndOptionLetters) {
    // Makes the 6.5 library available, so the unchanged list is due to the platform and not to a
    // missing library.
    m_b65 = true;
    TQVSQLDMOUtil65 o65;
    o65.SetOSDetectUtil(std::make_unique<TQVOSDetectUtil>(TQVOSDetectUtil::PlatformWin9x, 4, 10, 0, u""));
    // Filled beforehand to show that the call neither clears the list nor appends to it.
    std::vector<WideString> aList{u"kept"};
    o65.GetSQLServerList(aList);
    EXPECT_EQ(aList, std::vector<WideString>{u"kept"}) << "Windows 9x lists nothing";

    const TScriptGenObjectSet kAll{sgoDefaults, sgoFunctions, sgoProcs, sgoRules, sgoTables,
                                   sgoTriggers, sgoUDTs, sgoViews, sgoExtendedProps};
    // Nine object kinds give nine letters, DFSRTIXVE, followed by Q. Q also appears for the empty
    // set, so it does not depend on the objects chosen, while O appears only where the second
    // argument is true.
    EXPECT_EQ(TQVSQLDMOUtil2005::ScriptOptionLetters(kAll, false), u"DFSRTIXVEQ");
    EXPECT_EQ(TQVSQLDMOUtil2005::ScriptOptionLetters(TScriptGenObjectSet{}, true), u"QO");
}

}  // namespace
