/*
 * Keeps argument texts in one list and names in a second, where the object attached to a name
 * holds a position in the first. A read by number goes straight to the value list; a read by name
 * goes through that object. The names list carries the objects as plain pointers, so Clear, which
 * the destructor also runs, deletes them before emptying it.
 */
#include "QVKRV_SQLParams.h"

#include "QVWideStd.h"

namespace qv {

TQVSQLParams::TQVSQLParams()
    : m_oValues(std::make_unique<TQVStringList>()), m_oNames(std::make_unique<TQVStringList>()) {}

TQVSQLParams::~TQVSQLParams() { Clear(); }

void TQVSQLParams::AddValue(const WideString& p_wsValue) { m_oValues->Add(p_wsValue); }

void TQVSQLParams::AddNamedValue(const WideString& p_wsName, const WideString& p_wsValue) {
    // Checked before either list is touched, so a duplicate name leaves both as they were.
    if (m_oNames->IndexOf(p_wsName) >= 0)
        throw EQVSQLParamsError(u"A value is already associated with the name \"" + WideToSafeString(p_wsName) +
                                u"\"");
    m_oValues->Add(p_wsValue);
    // The value is already stored, so its position is the count less one: after two plain values,
    // a named one gets 2.
    auto oRef = std::make_unique<TQVSQLParamValueRef>(ValueCount() - 1);
    m_oNames->AddObject(p_wsName, oRef.get());
    oRef.release();  // owned through the names list; freed by Clear
}

void TQVSQLParams::FreeValueRefs() {
    for (int i = 0; i < m_oNames->Count(); ++i) {
        delete static_cast<TQVSQLParamValueRef*>(m_oNames->Objects(i));
        // Leaves no pointer to a deleted object in the list.
        m_oNames->SetObject(i, nullptr);
    }
}

void TQVSQLParams::Clear() {
    FreeValueRefs();
    m_oNames->Clear();
    m_oValues->Clear();
}

bool TQVSQLParams::NameExists(const WideString& p_wsName) {
    m_oNames->SetCaseSensitive(m_bCaseSensitive);
    return m_oNames->IndexOf(p_wsName) >= 0;
}

WideString TQVSQLParams::GetName(int32_t p_iIdx) const { return m_oNames->WideStrings(p_iIdx); }

WideString TQVSQLParams::GetValue(const TQVSQLParamValueIndex& p_oIdx) {
    switch (p_oIdx.DataType) {
        case dtInteger:
            return m_oValues->WideStrings(p_oIdx.IntValue);
        case dtWideString: {
            m_oNames->SetCaseSensitive(m_bCaseSensitive);
            const int iName = m_oNames->IndexOf(p_oIdx.StringValue);
            if (iName < 0)
                throw EQVSQLParamsError(u"Invalid name index: \"" + p_oIdx.StringValue + u"\"");
            const auto* oRef = static_cast<const TQVSQLParamValueRef*>(m_oNames->Objects(iName));
            return m_oValues->WideStrings(oRef->ValueIndex());
        }
    }
    throw EQVSQLParamsError(u"Unexpected data type for value index");
}

}  // namespace qv
