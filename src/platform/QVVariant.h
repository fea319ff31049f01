// A tagged value with the kinds of the COM VARIANT type, plus the two text kinds of the
// system's own: an 8-bit string (kind 256, Windows-1252 bytes) and a UTF-16 string (kind 258).
// Only the kind and one payload are kept; arrays and references carry no payload here.
#pragma once
#include <cstdint>
#include <string>

#include "QVText.h"

namespace qv {

// Kind numbers, as the published VARIANT type numbers them.
enum : std::uint16_t {
    varEmpty = 0x0000,
    varNull = 0x0001,
    varSmallint = 0x0002,
    varInteger = 0x0003,
    varSingle = 0x0004,
    varDouble = 0x0005,
    varCurrency = 0x0006,
    varDate = 0x0007,
    varOleStr = 0x0008,
    varDispatch = 0x0009,
    varError = 0x000A,
    varBoolean = 0x000B,
    varVariant = 0x000C,
    varUnknown = 0x000D,
    varDecimal = 0x000E,
    varShortInt = 0x0010,
    varByte = 0x0011,
    varWord = 0x0012,
    varLongWord = 0x0013,
    varInt64 = 0x0014,
    varUInt64 = 0x0015,
    varString = 0x0100,   // 8-bit string
    varUString = 0x0102,  // UTF-16 string
    varTypeMask = 0x0FFF,
    varArray = 0x2000,
    varByRef = 0x4000,
};

// Numbers live in m_iInt (integer kinds, Boolean as 0/1, error codes) or m_dFloat (single,
// double, currency, date as days since 1899-12-30); texts in m_wsText (kinds 8 and 258) or
// m_sText (kind 256).
struct Variant {
    std::uint16_t m_iVarType = varEmpty;
    long long m_iInt = 0;
    double m_dFloat = 0.0;
    WideString m_wsText;
    std::string m_sText;

    std::uint16_t VarType() const { return m_iVarType; }

    static Variant OfKind(std::uint16_t p_iVarType) {
        Variant v;
        v.m_iVarType = p_iVarType;
        return v;
    }
    static Variant Integer(long long p_iValue, std::uint16_t p_iVarType = varInteger) {
        Variant v = OfKind(p_iVarType);
        v.m_iInt = p_iValue;
        return v;
    }
    static Variant Float(double p_dValue, std::uint16_t p_iVarType = varDouble) {
        Variant v = OfKind(p_iVarType);
        v.m_dFloat = p_dValue;
        return v;
    }
    static Variant Boolean(bool p_bValue) { return Integer(p_bValue ? 1 : 0, varBoolean); }
    // Wide text; p_iVarType is varOleStr or varUString.
    static Variant Wide(WideString p_wsValue, std::uint16_t p_iVarType = varOleStr) {
        Variant v = OfKind(p_iVarType);
        v.m_wsText = std::move(p_wsValue);
        return v;
    }
    static Variant Ansi(std::string p_sValue) {
        Variant v = OfKind(varString);
        v.m_sText = std::move(p_sValue);
        return v;
    }

    // The text of a text kind (8-bit text converted from Windows-1252); empty otherwise.
    WideString TextAsWide() const {
        if (m_iVarType == varString) return AnsiToWide(m_sText);
        return m_wsText;
    }
};

}  // namespace qv
