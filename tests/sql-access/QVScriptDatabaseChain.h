// Scripting database "Sales" through the real chain and comparing the script in batch mode:
// the steps the tests of database scripting share.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QVKeyStore.h"
#include "QVProcess.h"
#include "SQLAccessTestSupport.h"

namespace qv::test {

class TScriptDatabaseChain : public SQLAccessChain {
protected:
    static constexpr const char16_t* c_wsOptionsKey = u"Software\\Quorvane\\Kestrova-2.3";

    // Scripts database "Sales" through the console program into p_sFile.
    void Script(const std::string& p_sFile, bool p_bUnicode = true) {
        TMSSQLVersion kVersion;
        SQLUtilScriptSQLDatabase(ServerLogin(Server(), u"sa", u"secret"), u"Sales", Utf8ToWide(p_sFile), p_bUnicode,
                                 TScriptGenObjectSet{sgoDefaults, sgoFunctions, sgoProcs, sgoRules, sgoTables, sgoTriggers,
                                                     sgoUDTs, sgoViews, sgoExtendedProps},
                                 kVersion, nullptr, false, {});
    }
    // One Boolean option of the comparison, as the batch run reads it.
    void SetOption(const char16_t* p_wsName, bool p_bValue) {
        TKeyStore oOptions;
        ASSERT_TRUE(oOptions.OpenKey(c_wsOptionsKey, true));
        oOptions.WriteBool(p_wsName, p_bValue);
        oOptions.CloseKey();
    }
    // A script file of the test's own.
    std::string Written(const std::string& p_sName, const std::string& p_sText) {
        const std::string sPath = m_oDir.file(p_sName);
        std::ofstream(sPath) << p_sText;
        return sPath;
    }
    // Each part stands in the scripted file.
    static void ExpectParts(const std::string& p_sFile, std::initializer_list<const char*> p_aParts) {
        const std::string sScript = ReadBytes(p_sFile);
        for (const char* sPart : p_aParts)
            EXPECT_NE(sScript.find(sPart), std::string::npos) << sPart << "\n--- in ---\n"
                                                              << sScript;
    }
    // Batch comparison of two sides; the report's text, or "(qvksva not built)".
    std::string CompareInBatch(const std::string& p_sSource, const std::string& p_sTarget) {
        const std::string sProgram = std::string(QV_BINARY_DIR) + "/apps/qvksva/qvksva";
        if (!std::filesystem::exists(sProgram)) return "(qvksva not built)";
        const std::string sReport = m_oDir.file("report.txt");
        std::string sOut;
        int iExit = -1;
        EXPECT_TRUE(RunAndCapture({sProgram, "-batch", p_sSource, p_sTarget, "-o", sReport, "-e", ErrorsFile()}, sOut,
                                  iExit, 60000));
        EXPECT_EQ(iExit, 0) << sOut << ReadBytes(ErrorsFile());
        return ReadBytes(sReport);
    }
    std::string ErrorsFile() { return m_oDir.file("errors.txt"); }
};

}  // namespace qv::test
