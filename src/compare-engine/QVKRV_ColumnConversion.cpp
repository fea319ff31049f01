// Column tests of the table rebuild's data copy.
#include "QVKRV_ColumnConversion.h"

#include "QVKRV_DBUtils.h"

namespace qv {

namespace {

enum TTypeCategory : int {
    tcCharacter = 0,
    tcNumeric = 1,
    tcLongText = 2,
    tcBinary = 3,
    tcDateTime = 4,
    tcOther = 5,
    tcUnknownOrUser = 6,
};

bool IsStringOrBinaryType(TQVSQLVarType p_kType) {
    return p_kType == dbftVarchar || p_kType == dbftChar || p_kType == dbftUnicodeVarChar ||
           p_kType == dbftUnicodeChar || p_kType == dbftBinary || p_kType == dbftVarBinary;
}

bool IsUnicodeType(TQVSQLVarType p_kType) {
    return p_kType == dbftUnicodeVarChar || p_kType == dbftUnicodeChar || p_kType == dbftUnicodeText;
}

bool IsNonUnicodeCharType(TQVSQLVarType p_kType) {
    return p_kType == dbftVarchar || p_kType == dbftChar || p_kType == dbftText;
}

// Decimal digits before the point an exact number type can hold; 0 for other types.
int IntegerDigits(const TQVSQLField& p_oField) {
    switch (p_oField.FieldType()) {
        case dbftBit: return 1;
        case dbftTinyInt: return 3;
        case dbftSmallInt: return 5;
        case dbftInteger: return 10;
        case dbftBigInt: return 19;
        case dbftSmallMoney: return 6;
        case dbftMoney: return 15;
        case dbftNumeric:
        case dbftDecimal: return p_oField.Precision() - p_oField.Scale();
        default: return 0;
    }
}

// Decimals an exact number type keeps.
int ScaleDigits(const TQVSQLField& p_oField) {
    switch (p_oField.FieldType()) {
        case dbftSmallMoney:
        case dbftMoney: return 4;
        case dbftNumeric:
        case dbftDecimal: return p_oField.Scale();
        default: return 0;
    }
}

bool IsExactNumberType(TQVSQLVarType p_kType) {
    return p_kType == dbftBit || p_kType == dbftTinyInt || p_kType == dbftSmallInt || p_kType == dbftInteger ||
           p_kType == dbftBigInt || p_kType == dbftSmallMoney || p_kType == dbftMoney || p_kType == dbftNumeric ||
           p_kType == dbftDecimal;
}

// Fractional-second digits of time and datetime2; a size of 0 stands for the default 7.
int FractionDigits(const TQVSQLField& p_oField) {
    return p_oField.Size() >= 0 && p_oField.Size() <= 7 ? p_oField.Size() : 7;
}

}  // namespace

bool IsColumnCopyable(const TQVSQLField* p_oField) {
    // The server fills a GENERATED ALWAYS column itself and takes no value for it.
    return p_oField->FieldType() != dbftTimeStamp && !p_oField->Computed() && !p_oField->GeneratedAlways();
}

bool CanConvertFieldType(TQVSQLVarType p_kNewType, TQVSQLVarType p_kOldType, const WideString& p_wsOldTypeText,
                         const WideString& p_wsNewTypeText) {
    // Two unknown or user types share one enumeration value; only their texts tell them apart.
    if (p_kNewType == dbftUnknownOrUDDT && p_kOldType == dbftUnknownOrUDDT)
        return p_wsOldTypeText == p_wsNewTypeText;
    if (p_kNewType == p_kOldType)
        return true;
    const int l_iNew = GetSQLVarTypeCategory(p_kNewType);
    const int l_iOld = GetSQLVarTypeCategory(p_kOldType);
    if (l_iNew == tcOther || l_iOld == tcOther) {
        // A uniqueidentifier converts to and from character types, nothing else in "other" does.
        return (p_kNewType == dbftUniqueIdentifier && l_iOld == tcCharacter) ||
               (p_kOldType == dbftUniqueIdentifier && l_iNew == tcCharacter);
    }
    if (l_iNew == l_iOld)
        return true;
    const auto l_bPair = [&](int p_iA, int p_iB) {
        return (l_iNew == p_iA && l_iOld == p_iB) || (l_iNew == p_iB && l_iOld == p_iA);
    };
    if (l_bPair(tcCharacter, tcNumeric))
        return true;
    if (l_iNew == tcDateTime || l_iOld == tcDateTime)
        return true;
    return l_bPair(tcCharacter, tcLongText);
}

bool IsLossyFieldConversion(const TQVSQLField* p_oNewField, const TQVSQLField* p_oOldField) {
    const TQVSQLVarType l_kNew = p_oNewField->FieldType();
    const TQVSQLVarType l_kOld = p_oOldField->FieldType();
    if (!CanConvertFieldType(l_kNew, l_kOld, p_oOldField->FieldTypeWideString(), p_oNewField->FieldTypeWideString()))
        return true;
    if (IsUnicodeType(l_kOld) && IsNonUnicodeCharType(l_kNew))
        return true;
    if (IsStringOrBinaryType(l_kNew)) {
        if (p_oNewField->MaxSize())
            return false;
        // A long text or image has no bound, a MAX column neither: any size may cut.
        if (l_kOld == dbftText || l_kOld == dbftUnicodeText || l_kOld == dbftImage || p_oOldField->MaxSize())
            return true;
        if (IsStringOrBinaryType(l_kOld))
            return p_oNewField->Size() < p_oOldField->Size();
        if (IsExactNumberType(l_kOld))
            return p_oNewField->Size() < IntegerDigits(*p_oOldField) + ScaleDigits(*p_oOldField) + 2;
        return false;
    }
    if (IsExactNumberType(l_kNew)) {
        if (l_kOld == dbftFloat || l_kOld == dbftReal)
            return true;
        if (IsExactNumberType(l_kOld))
            return IntegerDigits(*p_oNewField) < IntegerDigits(*p_oOldField) ||
                   ScaleDigits(*p_oNewField) < ScaleDigits(*p_oOldField);
        // Text to a number fails or rounds for values that do not fit.
        return GetSQLVarTypeCategory(l_kOld) != tcNumeric;
    }
    if (l_kNew == dbftReal)
        return l_kOld == dbftFloat || l_kOld == dbftInteger || l_kOld == dbftBigInt || l_kOld == dbftNumeric ||
               l_kOld == dbftDecimal || l_kOld == dbftMoney;
    if (l_kNew == dbftFloat)
        return l_kOld == dbftBigInt || l_kOld == dbftNumeric || l_kOld == dbftDecimal || l_kOld == dbftMoney;
    if ((l_kNew == dbftTime || l_kNew == dbftDateTime2) && l_kNew == l_kOld)
        return FractionDigits(*p_oNewField) < FractionDigits(*p_oOldField);
    if (l_kNew == dbftSmallDateTime)
        return l_kOld != dbftSmallDateTime;
    if (l_kNew == dbftDateTime)
        return l_kOld == dbftDateTime2 || l_kOld == dbftTime;
    return false;
}

}  // namespace qv
