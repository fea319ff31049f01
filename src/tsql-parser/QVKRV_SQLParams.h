// The argument values of one EXEC call of a system procedure: positional values by their
// place, named values (the name with its "@") by name and by place. Only texts are held;
// the container knows nothing of SQL. The procedure readers fill one per call and free it.
#pragma once
#include <cstdint>
#include <memory>

#include "QVCommonExceptions.h"
#include "QVText.h"
#include "QVWideStringList.h"

namespace qv {

// A refused add or read of TQVSQLParams.
class EQVSQLParamsError : public EQVException {
public:
    using EQVException::EQVException;
};

// The position in the value list that a name stands for.
class TQVSQLParamValueRef {
public:
    explicit TQVSQLParamValueRef(int32_t p_iValueIndex) : m_iValueIndex(p_iValueIndex) {}
    int32_t ValueIndex() const { return m_iValueIndex; }

private:
    int32_t m_iValueIndex;
};

enum TQVSQLParamValueIndexType { dtInteger = 0,
                                 dtWideString = 1 };

// How a value is asked for: by its position (an integer) or by its name (a text). The
// implicit conversions let a caller write GetValue(0) or GetValue(u"@rolename").
struct TQVSQLParamValueIndex {
    TQVSQLParamValueIndexType DataType = dtInteger;
    int32_t IntValue = 0;
    WideString StringValue;

    TQVSQLParamValueIndex(int p_iValue) : DataType(dtInteger), IntValue(p_iValue) {}
    TQVSQLParamValueIndex(const WideString& p_wsValue) : DataType(dtWideString), StringValue(p_wsValue) {}
    TQVSQLParamValueIndex(const char16_t* p_wsValue) : DataType(dtWideString), StringValue(p_wsValue) {}
    TQVSQLParamValueIndex(const std::string& p_sValue) : DataType(dtWideString), StringValue(AnsiToWide(p_sValue)) {}
};

// Always holds: every name refers to a valid position of the value list; no name occurs
// twice (by the comparison the names list has when the name is added); NameCount never
// exceeds ValueCount. A refused add or read changes nothing.
class TQVSQLParams {
public:
    TQVSQLParams();
    ~TQVSQLParams();
    TQVSQLParams(const TQVSQLParams&) = delete;
    TQVSQLParams& operator=(const TQVSQLParams&) = delete;

    bool CaseSensitive() const { return m_bCaseSensitive; }
    void SetCaseSensitive(bool p_bValue) { m_bCaseSensitive = p_bValue; }

    void AddValue(const WideString& p_wsValue);
    // EQVSQLParamsError when the name is already there. The names list searches in the mode
    // it already has: CaseSensitive reaches it only through NameExists and GetValue.
    void AddNamedValue(const WideString& p_wsName, const WideString& p_wsValue);
    void Clear();
    bool NameExists(const WideString& p_wsName);

    int32_t NameCount() const { return m_oNames->Count(); }
    int32_t ValueCount() const { return m_oValues->Count(); }
    // The Idx-th name in the order of adding; EQVIndexOutOfBounds outside 0 .. NameCount - 1.
    WideString GetName(int32_t p_iIdx) const;
    WideString Names(int32_t p_iIdx) const { return GetName(p_iIdx); }
    // By position (counting every value, named or not): EQVIndexOutOfBounds outside the list.
    // By name: EQVSQLParamsError "Invalid name index: ..." when the name is missing.
    WideString GetValue(const TQVSQLParamValueIndex& p_oIdx);
    WideString Values(const TQVSQLParamValueIndex& p_oIdx) { return GetValue(p_oIdx); }

private:
    void FreeValueRefs();

    bool m_bCaseSensitive = false;
    std::unique_ptr<TQVStringList> m_oValues;
    std::unique_ptr<TQVStringList> m_oNames;  // objects: owned TQVSQLParamValueRef
};

}  // namespace qv
