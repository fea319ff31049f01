#include "QVKRV_WorkingDefaultsGrid.h"

#include "QVException.h"
#include "QVKRV_DBObjects_Names.h"
#include "QVKRV_SQLScripter.h"
#include "QVWideStd.h"

namespace qv {

void TQVWorkingDefaults::AddField(TQVSQLTable* p_pTable, TQVSQLField* p_pField, TSQLScripter* p_pScripter) {
    // The grid shows the type as a person writes it: "VarChar(5)", not the quoted "[VarChar](5)"
    // of a script (the automatic defaults go by these words).
    WideString wsType;
    for (char16_t c : p_pField->GetFieldTypeTextWide(p_pScripter))
        if (c != u'[' && c != u']') wsType += c;
    AddField(p_pTable->Name()->ObjectNameAsWideString(), *p_pField, TrimWide(wsType));
}

TModalResult TQVWorkingDefaults::ShowModal() {
    // An OK that leaves the window open (a value was refused) has stored the other values
    // already; Cancel gives every column back what it held before, so that nothing typed
    // before it is used out of sight.
    std::vector<Variant> aBefore;
    aBefore.reserve(m_aRows.size());
    for (const TRow& oRow : m_aRows) aBefore.push_back(oRow.m_pField->WorkingDefaultValue());
    while (true) {
        const TModalResult kResult = m_pShowWindow ? m_pShowWindow(*this) : mrCancel;
        if (kResult != mrOk) {
            for (std::size_t i = 0; i < m_aRows.size(); ++i) m_aRows[i].m_pField->SetWorkingDefaultValue(aBefore[i]);
            return kResult;
        }
        if (ConvertAndStore()) return mrOk;
    }
}

TQVWorkingDefaults& WorkingDefaultsDialog() {
    static TQVWorkingDefaults s_oDialog;
    return s_oDialog;
}

void TQVWorkingDefaults::AddField(const WideString& p_wsTableName, TQVSQLField& p_oField,
                                  const WideString& p_wsTypeText) {
    m_aRows.push_back({&p_oField, p_wsTableName, p_oField.NameAsWideString(), p_wsTypeText, {}});
}

bool TQVWorkingDefaults::ConvertAndStore() {
    WideString wsErrors;
    for (TRow& oRow : m_aRows) {
        try {
            oRow.m_pField->SetWorkingDefaultValue(ConvertWorkingDefault(*oRow.m_pField, oRow.m_wsValue));
        } catch (const Exception& e) {
            wsErrors += e.Message() + u"\r\n";
        }
    }
    if (wsErrors.empty()) return true;
    if (m_pShowMessage) m_pShowMessage(u"Some defaults were invalid:\r\n\r\n" + wsErrors);
    return false;
}

void TQVWorkingDefaults::SupplyAutoDefaults() {
    for (TRow& oRow : m_aRows) {
        if (std::optional<WideString> wsValue = AutoWorkingDefaultText(oRow.m_wsType)) {
            oRow.m_wsValue = std::move(*wsValue);
        } else {
            if (m_pShowMessage)
                m_pShowMessage(u"Type not handled by autodefaults option: " + EscapeWideChars(oRow.m_wsType));
            oRow.m_wsValue = u"1";
        }
    }
    ConvertAndStore();
}

}  // namespace qv
