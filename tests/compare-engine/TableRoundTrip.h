// The CREATE script of every table of one side, and the check that it reads back as the same
// tables: each table and each of its columns, constraints and indexes compares equal.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "QVKRV_TransformTable.h"
#include "TransformTableScripts.h"

namespace qv::test {

// The new-table script of every table, in script order, batches separated by GO.
inline std::string NewTablesScript(const LoadedSide& p_oSide) {
    WideString wsScript;
    for (const auto& o : p_oSide.m_oStructure->Operations()) {
        const auto* pTable = dynamic_cast<const TQVSQLTable*>(o->ScriptedObjectRef());
        if (o->OperationType() != soCreate || pTable == nullptr) continue;
        TQVSQLStatements oSQL;
        bool bDrop = false;
        bool bConvert = false;
        TSQLScripter oScripter(sv2005OrNewer);
        GetSingleTableTransformSQL(pTable, nullptr, &oScripter, bDrop, TSourceTargetName(), nullptr, bConvert, oSQL, false);
        wsScript += oSQL.AsWideString(u"\r\nGO\r\n", u"\r\n") + u"\r\nGO\r\n";
    }
    return WideToUtf8(wsScript);
}

// Every table of p_oSource against its partner in p_oBack; p_iTables counts the tables seen.
inline ::testing::AssertionResult TablesCompareEqual(const LoadedSide& p_oSource, const LoadedSide& p_oBack,
                                                     int& p_iTables) {
    p_iTables = 0;
    ::testing::AssertionResult oResult = ::testing::AssertionSuccess();
    bool bFailed = false;
    for (const auto& c : CompareSides(*p_oSource.m_oStructure, *p_oBack.m_oStructure)) {
        if (c.m_oNode->NodeType() != ntTable) continue;
        ++p_iTables;
        const std::string sName = WideToUtf8(c.m_oNode->ItemNameAsWideString());
        if (!c.m_oNode->HasItem2()) {
            if (!bFailed) oResult = ::testing::AssertionFailure();
            bFailed = true;
            oResult << sName << ": not read back\n";
            continue;
        }
        if (c.m_bError) {
            if (!bFailed) oResult = ::testing::AssertionFailure();
            bFailed = true;
            oResult << sName << ": " << WideToUtf8(c.m_wsError) << "\n";
        }
        for (const auto& n : c.m_oSubItems) {
            if (n->CompareStatus() == iesEqual) continue;
            if (!bFailed) oResult = ::testing::AssertionFailure();
            bFailed = true;
            oResult << sName << "." << WideToUtf8(n->ItemNameAsWideString()) << " ("
                    << WideToUtf8(ItemEqualStatusToCode(n->CompareStatus())) << "): "
                    << WideToUtf8(n->CompareResultTextAsWideString()) << "\n";
        }
        if (c.m_oNode->CompareStatus() != iesEqual && !bFailed) {
            oResult = ::testing::AssertionFailure();
            bFailed = true;
            oResult << sName << ": table status " << WideToUtf8(ItemEqualStatusToCode(c.m_oNode->CompareStatus())) << "\n";
        }
    }
    return oResult;
}

}  // namespace qv::test
