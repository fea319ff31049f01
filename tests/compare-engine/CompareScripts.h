// Loads T-SQL scripts with the statement parser and compares the two sides the way the shell
// pairs them: each CREATE with the other side's CREATE of the same kind and name.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "QVTestSettings.h"
#include "QVKRV_Classes.h"
#include "QVKRV_CompareTypes.h"
#include "QVKRV_DBObjects_Names.h"
#include "CurrentSettings.h"
#include "QVKRV_DBParserFactory.h"
#include "QVKRV_SQLScripter.h"
#include "QVWideStringList.h"

namespace qv::test {

struct LoadedSide {
    TSQLScripter m_oScripter{sv2005OrNewer};
    std::unique_ptr<TDBStructure> m_oStructure = std::make_unique<TDBStructure>();
    std::vector<WideString> m_oMessages;
};

inline std::unique_ptr<LoadedSide> LoadScript(const std::string& p_sFile) {
    InstallDBSQLParserFactory();
    auto oSide = std::make_unique<LoadedSide>();
    oSide->m_oStructure->SetSQLScripter(&oSide->m_oScripter);
    // The test stands where the program's shell does: the settings are those of the options now.
    oSide->m_oStructure->SetCompareOptions(test::Settings());
    LoadedSide* pSide = oSide.get();
    oSide->m_oStructure->LoadSQL(
        Utf8ToWide(p_sFile), {}, {},
        [pSide](const std::vector<TQVParseMessage>& p_aMessages, const WideString&) {
            for (const TQVParseMessage& oMessage : p_aMessages) pSide->m_oMessages.push_back(ParseMessageLine(oMessage));
        },
        false);
    return oSide;
}

// One compared object: its node and its sub-item nodes.
struct ComparedObject {
    std::unique_ptr<TTreeViewCompareResultData> m_oNode;
    TCompareResultList m_oSubItems;
    bool m_bError = false;
    WideString m_wsError;
};

// The partner of p_oOp on the other side: a CREATE of the same kind naming the same object.
inline TScriptOperation* FindPartner(const TDBStructure& p_oOther, const TScriptOperation& p_oOp) {
    for (const auto& o : p_oOther.Operations()) {
        if (o->OperationType() != p_oOp.OperationType() || o->OperationTargetType() != p_oOp.OperationTargetType())
            continue;
        TNameCompareResult r = CompareObjectNames(o->SQLObjectName(), p_oOp.SQLObjectName());
        if (r == ncrEquivalent || r == ncrCaseDiffers || r == ncrExact) return o.get();
    }
    return nullptr;
}

// Every CREATE of the source compared with its partner (or alone).
inline std::vector<ComparedObject> CompareSides(const TDBStructure& p_oSource, const TDBStructure& p_oTarget) {
    std::vector<ComparedObject> oResult;
    TSourceTargetName oNames = NamesOfCurrentOptions();
    for (const auto& o : p_oSource.Operations()) {
        if (o->OperationType() != soCreate) continue;
        ComparedObject c;
        c.m_oNode = std::make_unique<TTreeViewCompareResultData>();
        TScriptOperation* pPartner = FindPartner(p_oTarget, *o);
        c.m_oNode->SetItem1(o.get());
        c.m_oNode->SetItem2(pPartner);
        c.m_oNode->SetNodeLevel(nlObject);
        c.m_oNode->SetOperationType(o->OperationType());
        o->CompareWide(pPartner, false, c.m_oSubItems, *c.m_oNode, oNames, c.m_bError, c.m_wsError);
        oResult.push_back(std::move(c));
    }
    return oResult;
}

inline const ComparedObject* FindCompared(const std::vector<ComparedObject>& p_oList, const WideString& p_wsName) {
    for (const auto& c : p_oList)
        if (SameText(c.m_oNode->ItemNameAsWideString(), p_wsName)) return &c;
    return nullptr;
}

}  // namespace qv::test
