// Data types, columns, tables and views, and the texts that print column defaults.
#include "QVKRV_DBObjects_Tables.h"

#include <algorithm>

#include "QVKRV_DBObjects_Lists.h"
#include "QVSQLScripter.h"
#include "QVSQLUtil_Names.h"
#include "QVStd.h"

namespace qv {

using dbobjects_lists::ItemAt;

namespace {

// Pairs one keyword, spelled in upper case, with the type it stands for. Two keywords may share a
// type, as INTEGER and INT do, so the table cannot be read backwards to get one name per type.
struct TVarTypeKeyword {
    const char16_t* m_wsKeyword;
    TQVSQLVarType m_kType;
};

// The type keywords a script may write, in the order they are looked up.
constexpr TVarTypeKeyword g_aVarTypeKeywords[] = {
    {u"VARCHAR", dbftVarchar},
    {u"CHAR", dbftChar},
    {u"TEXT", dbftText},
    {u"NVARCHAR", dbftUnicodeVarChar},
    {u"NCHAR", dbftUnicodeChar},
    {u"NTEXT", dbftUnicodeText},
    {u"SMALLMONEY", dbftSmallMoney},
    {u"MONEY", dbftMoney},
    {u"REAL", dbftReal},
    {u"FLOAT", dbftFloat},
    {u"NUMERIC", dbftNumeric},
    {u"BIT", dbftBit},
    {u"TINYINT", dbftTinyInt},
    {u"SMALLINT", dbftSmallInt},
    {u"INTEGER", dbftInteger},
    {u"INT", dbftInteger},
    {u"DATETIME", dbftDateTime},
    {u"SMALLDATETIME", dbftSmallDateTime},
    {u"BINARY", dbftBinary},
    {u"VARBINARY", dbftVarBinary},
    {u"IMAGE", dbftImage},
    {u"DECIMAL", dbftDecimal},
    {u"CURSOR VARYING", dbftCursorVarying},
    {u"UNIQUEIDENTIFIER", dbftUniqueIdentifier},
    {u"TIMESTAMP", dbftTimeStamp},
    {u"TABLE", dbftTable},
    {u"BIGINT", dbftBigInt},
    {u"XML", dbftXml},
    {u"TIME", dbftTime},
    {u"DATETIME2", dbftDateTime2},
};

// Evaluated at compile time, so the bucket array in StringToSQLVarType follows the table by
// itself. With the present entries the longest keyword is UNIQUEIDENTIFIER, which gives 16.
constexpr size_t LongestTypeKeyword() {
    size_t iLongest = 0;
    for (const TVarTypeKeyword& l_oEntry : g_aVarTypeKeywords)
        iLongest = std::max(iLongest, std::char_traits<char16_t>::length(l_oEntry.m_wsKeyword));
    return iLongest;
}
constexpr size_t c_iLongestTypeKeyword = LongestTypeKeyword();

// The types whose printed form carries a length or MAX in parentheses. AppendFieldTypeSizePartWide
// relies on this set; GetSizeDescrip lists the same six types in its own switch, so a new sized
// type has to be added in both places.
bool IsSizedType(TQVSQLVarType p_kType) {
    return p_kType == dbftVarchar || p_kType == dbftChar || p_kType == dbftUnicodeVarChar ||
           p_kType == dbftUnicodeChar || p_kType == dbftBinary || p_kType == dbftVarBinary;
}

// An object may have no name yet, so a null Name() gives an empty text instead of being
// dereferenced. AddDefaultConstraint uses this while it builds an error message.
WideString ObjectPartOf(const TQVSQLBaseObject& p_oObject) {
    return p_oObject.Name() ? p_oObject.Name()->ObjectNameAsWideString() : WideString();
}

}  // namespace

// ---- printing ------------------------------------------------------------------------------

WideString SQLVarTypeToDisplayString(TQVSQLVarType p_kVarType) {
    // Makes an owned copy for callers that need a WideString; those that only read or append can
    // take the view and save the allocation.
    return WideString(SQLVarTypeDisplayNameView(p_kVarType));
}

// The view refers to a string literal, so it stays valid for the whole run and the caller frees
// nothing. These names are for display and for script text; dbftInlineTable has one with a remark
// in it, which is no type keyword.
WideStringView SQLVarTypeDisplayNameView(TQVSQLVarType p_kVarType) {
    switch (p_kVarType) {
        case dbftUnknownOrUDDT: return u"Unknown or UDDT";
        case dbftVarchar: return u"VarChar";
        case dbftChar: return u"Char";
        case dbftText: return u"Text";
        case dbftUnicodeVarChar: return u"NVarChar";
        case dbftUnicodeChar: return u"NChar";
        case dbftUnicodeText: return u"NText";
        case dbftSmallMoney: return u"SmallMoney";
        case dbftMoney: return u"Money";
        case dbftReal: return u"Real";
        case dbftFloat: return u"Float";
        case dbftNumeric: return u"Numeric";
        case dbftDecimal: return u"Decimal";
        case dbftBit: return u"Bit";
        case dbftTinyInt: return u"TinyInt";
        case dbftSmallInt: return u"SmallInt";
        case dbftInteger: return u"Integer";
        case dbftBigInt: return u"BigInt";
        case dbftDateTime2: return u"DateTime2";
        case dbftDateTime: return u"DateTime";
        case dbftSmallDateTime: return u"SmallDateTime";
        case dbftBinary: return u"Binary";
        case dbftVarBinary: return u"VarBinary";
        case dbftImage: return u"Image";
        case dbftCursorVarying: return u"Cursor Varying";
        case dbftUniqueIdentifier: return u"UniqueIdentifier";
        case dbftTimeStamp: return u"Timestamp";
        case dbftTable: return u"Table";
        case dbftInlineTable: return u"Table (Inline)";
        case dbftXml: return u"Xml";
        case dbftTime: return u"Time";
    }
    // Reached only when the argument holds a number that is none of the enumerators above, for
    // instance after a cast from an integer.
    return u"?";
}

WideString SQLVarTypeToCatalogName(TQVSQLVarType p_kVarType) {
    return WideString(SQLVarTypeCatalogNameView(p_kVarType));
}

// Lower-case names, as in SQL Server's system catalog, which is why dbftInteger gives int here but
// Integer in the display names. An empty view means that the type has no single catalog name, so
// callers must test for that.
WideStringView SQLVarTypeCatalogNameView(TQVSQLVarType p_kVarType) {
    switch (p_kVarType) {
        case dbftVarchar: return u"varchar";
        case dbftChar: return u"char";
        case dbftText: return u"text";
        case dbftUnicodeVarChar: return u"nvarchar";
        case dbftUnicodeChar: return u"nchar";
        case dbftUnicodeText: return u"ntext";
        case dbftSmallMoney: return u"smallmoney";
        case dbftMoney: return u"money";
        case dbftReal: return u"real";
        case dbftFloat: return u"float";
        case dbftNumeric: return u"numeric";
        case dbftDecimal: return u"decimal";
        case dbftBit: return u"bit";
        case dbftTinyInt: return u"tinyint";
        case dbftSmallInt: return u"smallint";
        case dbftInteger: return u"int";
        case dbftBigInt: return u"bigint";
        case dbftDateTime2: return u"datetime2";
        case dbftDateTime: return u"datetime";
        case dbftSmallDateTime: return u"smalldatetime";
        case dbftBinary: return u"binary";
        case dbftVarBinary: return u"varbinary";
        case dbftImage: return u"image";
        case dbftUniqueIdentifier: return u"uniqueidentifier";
        case dbftTimeStamp: return u"timestamp";
        case dbftXml: return u"xml";
        case dbftTime: return u"time";
        // These four are listed by name, without a default label, so that a compiler which checks
        // switches over enumerations can still report a newly added type.
        case dbftUnknownOrUDDT:
        case dbftCursorVarying:
        case dbftTable:
        case dbftInlineTable: return WideStringView();
    }
    return WideStringView();
}

// Finds a built-in type from its keyword, whatever the case of the letters. A written owner rules
// out a built-in type at once, so dbo with INT gives dbftUnknownOrUDDT. The keyword must come
// without surrounding blanks, and CURSOR VARYING needs exactly one blank between its words,
// because lengths have to agree. An empty keyword lands in the empty bucket 0 and is unknown too.
TQVSQLVarType StringToSQLVarType(WideStringView p_wsOwner, WideStringView p_wsKeyword) {
    if (!p_wsOwner.empty())
        return dbftUnknownOrUDDT;
    // Every column and parameter looks its type up: only the keywords of the word's length
    // are compared, folded once here, in table order.
    struct TByLength {
        // Slot n holds the keywords of n characters. The extra slot makes the longest length
        // itself a valid position: a longest keyword of 16 needs slots 0 to 16.
        std::vector<std::pair<WideString, TQVSQLVarType>> m_aWords[c_iLongestTypeKeyword + 1];
    };
    // Filled on the first call and only read afterwards. C++ guarantees that a local static is
    // initialised once even when several threads arrive together, so no lock is needed here.
    static const TByLength s_oIndex = [] {
        TByLength oIndex;
        for (const TVarTypeKeyword& l_oEntry : g_aVarTypeKeywords) {
            WideString wsFolded = FoldCase(l_oEntry.m_wsKeyword);
            // The length is still intact when it picks the slot: std::move is only a cast, and the
            // text is moved out later, inside emplace_back.
            oIndex.m_aWords[wsFolded.size()].emplace_back(std::move(wsFolded), l_oEntry.m_kType);
        }
        return oIndex;
    }();
    const size_t iLength = p_wsKeyword.size();
    // This test must stand before the lookup below, which uses the length as an array position
    // without checking it again.
    if (iLength > c_iLongestTypeKeyword)
        return dbftUnknownOrUDDT;
    // For the word Int, of length 3, only BIT, INT and XML are candidates. BIT fails at its first
    // letter and INT matches in full, so XML is not looked at.
    for (const auto& [wsFolded, kType] : s_oIndex.m_aWords[iLength]) {
        size_t i = 0;
        for (; i < iLength; ++i) {
            const char16_t c = p_wsKeyword[i];
            // Plain letters are folded by adding 32, so V (86) becomes v (118), and only
            // characters from 0x80 up pay for a call. The result has to agree with what FoldCase
            // did to the table's words, which means lower case for A to Z.
            const char16_t cFolded =
                c >= 0x80 ? FoldCaseChar(c) : (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32)
                                                                       : c;
            if (cFolded != wsFolded[i])
                break;
        }
        // The inner loop leaves early at the first difference, so i reaches the full length only
        // when every character agreed.
        if (i == iLength)
            return kType;
    }
    return dbftUnknownOrUDDT;
}

WideString NullTypeToString(TQVSQLNullType p_kNullType) { return WideString(NullTypeText(p_kNullType)); }

// No stated nullability gives an empty text, which is different from an explicit NULL; a caller
// that joins clauses must handle the empty case, or it leaves a stray blank.
WideStringView NullTypeText(TQVSQLNullType p_kNullType) {
    switch (p_kNullType) {
        case dbntNone: return WideStringView();
        case dbntNotNull: return u"NOT NULL";
        case dbntNull: return u"NULL";
    }
    return u"?";
}

WideString VariantToQuotedText(const Variant& p_vValue) {
    return u'\'' + VariantToStr(p_vValue) + u'\'';
}

// Chooses between a quoted literal and raw SQL text. Dates are quoted through the scripter; a text
// that starts with a quote is unwrapped and quoted again by the scripter; the rest is returned
// unchanged, so 0, getdate() and N'abc' print as they stand. The scripter is dereferenced in the
// first two cases and must not be null there.
WideString DefaultValueToSQLText(TSQLScripterBase* p_oSQLScripter, const Variant& p_vValue) {
    const WideString l_wsText = VariantToStr(p_vValue);
    if (p_vValue.VarType() == varDate)
        return p_oSQLScripter->QuotedValueTextWide(l_wsText, false);
    const bool l_bIsText = p_vValue.VarType() == varOleStr || p_vValue.VarType() == varString;
    // The empty test has to come before front(), which is undefined on an empty string. The kind
    // is tested as well, so only a variant that holds text can be taken for a quoted literal.
    if (l_bIsText && !l_wsText.empty() && l_wsText.front() == u'\'') {
        // 'abc' prints as the scripter's literal of abc; a lone quote has no inner text.
        const WideString l_wsInner = l_wsText.size() >= 2 ? l_wsText.substr(1, l_wsText.size() - 2) : WideString();
        return p_oSQLScripter->QuotedValueTextWide(l_wsInner, false);
    }
    return l_wsText;
}

// Texts of up to 30 characters pass unchanged. From 31 on, the first 28 are kept and two dots
// added, so the result is never longer than 30: a text of 31 characters becomes 28 + 2 = 30.
WideString AbbreviateTextForMessage(const WideString& p_wsText) {
    if (p_wsText.size() >= 31)
        return p_wsText.substr(0, 28) + u"..";
    return p_wsText;
}

// ---- TQVSQLType ----------------------------------------------------------------------------

void TQVSQLType::CopyTypeFields(const TQVSQLType& p_oSource) {
    // Holds the part of a copy that belongs to this class; the name comes from the base class's
    // Assign. A member added to the type must be added here as well, or Assign silently leaves the
    // old value in place.
    m_bMaxSize = p_oSource.m_bMaxSize;
    m_iSize = p_oSource.m_iSize;
    m_iScale = p_oSource.m_iScale;
    m_iPrecision = p_oSource.m_iPrecision;
    m_iIndex = p_oSource.m_iIndex;
    m_kFieldType = p_oSource.m_kFieldType;
    m_kXmlFieldType = p_oSource.m_kXmlFieldType;
    m_oTexts = p_oSource.m_oTexts;
}

// Accepts a source of another class: then only the base part is taken over and the type members
// keep their values. The self test spares a pointless copy onto itself.
void TQVSQLType::Assign(const TQVSQLObjectWithProperties* p_oObj) {
    if (p_oObj == this)
        return;
    TQVSQLSimpleNamedObject::Assign(p_oObj);
    if (const auto* l_oType = dynamic_cast<const TQVSQLType*>(p_oObj))
        CopyTypeFields(*l_oType);
}

// The position m_iIndex takes part, so the same type at two positions is unequal. The stored type
// texts are compared with ==, so int and INT differ even when the kind agrees. The type's owner,
// the object's own name and m_kXmlFieldType are not compared. A null argument is unequal, not an
// error.
bool TQVSQLType::Equals(const TQVSQLType* p_oType) const {
    return p_oType != nullptr && m_iSize == p_oType->m_iSize && m_bMaxSize == p_oType->m_bMaxSize &&
           m_iScale == p_oType->m_iScale && m_iPrecision == p_oType->m_iPrecision &&
           m_iIndex == p_oType->m_iIndex && m_kFieldType == p_oType->m_kFieldType &&
           StoredFieldTypeWideString() == p_oType->StoredFieldTypeWideString();
}

// The text stored from the source wins over the name derived from the kind: dbftInteger with the
// stored text int gives int, and without a stored text it gives Integer.
WideString TQVSQLType::FieldTypeWideString() const {
    if (!StoredFieldTypeWideString().empty())
        return StoredFieldTypeWideString();
    return SQLVarTypeToDisplayString(m_kFieldType);
}

// Sets the texts only. The kind in m_kFieldType is left as it is, so a caller that changes the
// type must set the kind separately, or printing, which goes by the kind, will disagree with
// FieldTypeWideString.
void TQVSQLType::SetFieldTypeWideString(const WideString& p_wsOwner, const WideString& p_wsValue) {
    m_oTexts.Change([&](TTypeTexts& p_oTexts) {
        p_oTexts.m_oOwner.Set(p_wsOwner);
        p_oTexts.m_oType.Set(p_wsValue);
    });
}

// Splits the type into owner, name and size, overwriting whatever the three outputs held. For a
// known kind the display name is used and the owner dropped, even when other texts are stored; for
// an unknown one the stored texts are all there is. Quoting is left to the caller,
// GetFieldTypeTextWide.
void TQVSQLType::GetFieldTypeTextPartsWide(WideString& p_wsOwnerPart, WideString& p_wsTypePart,
                                           WideString& p_wsSizePart) const {
    // The cast looks from the base class into a derived one, so a computed column is caught even
    // when the caller holds it as a plain type. It has an expression in place of a declared type,
    // so asking for these parts is treated as a programming error.
    if (const auto* l_oField = dynamic_cast<const TQVSQLField*>(this); l_oField && l_oField->Computed())
        throw EQVInternalError(u"GetFieldTypeTextParts called for computed column");
    // The size part is built by appending, so it must be emptied first, or a reused string would
    // carry the previous column's size.
    p_wsSizePart.clear();
    if (m_kFieldType == dbftUnknownOrUDDT) {
        p_wsOwnerPart = FieldTypeOwnerWideString();
        p_wsTypePart = StoredFieldTypeWideString();
    } else {
        p_wsOwnerPart.clear();
        p_wsTypePart = SQLVarTypeDisplayNameView(m_kFieldType);
    }
    AppendFieldTypeSizePartWide(p_wsSizePart);
}

// Only appends and may add nothing, so it can write straight onto a longer text. A varchar of size
// 50 adds (50), a decimal with precision 10 and scale 2 adds (10,2), and an integer adds nothing.
void TQVSQLType::AppendFieldTypeSizePartWide(WideString& p_wsOut) const {
    auto Number = [&p_wsOut](int p_i) { p_wsOut += IntToWide(p_i); };
    auto Precision = [&] {
        p_wsOut += u'(';
        Number(m_iPrecision);
        p_wsOut += u',';
        Number(m_iScale);
        p_wsOut += u')';
    };
    auto Size = [&] {
        p_wsOut += u'(';
        Number(m_iSize);
        p_wsOut += u')';
    };
    if (m_kFieldType == dbftUnknownOrUDDT) {
        // A system type the enumeration does not know (datetimeoffset(7), a later version's
        // type) keeps the arguments the script gave it; a user type never has any.
        if (!FieldTypeOwnerWideString().empty())
            return;
        // The order decides which argument wins: MAX first, then a precision, and a plain size
        // last. The branch for datetimeoffset stands before the general size test because that
        // test needs a size above 0 and would lose a valid (0).
        if (m_bMaxSize)
            p_wsOut += u"(MAX)";
        else if (m_iPrecision > 0)
            Precision();
        else if (SameText(StoredFieldTypeWideString(), u"datetimeoffset")) {
            // Its fractional-second digits, 0 included; 7 is the type written alone.
            if (m_iSize >= 0 && m_iSize < 7)
                Size();
        } else if (m_iSize > 0)
            Size();
        return;
    }
    // A sized type prints its parentheses whatever the number is, and a numeric or decimal prints
    // its scale even when that is 0, as in (18,0). This differs from the unknown types above,
    // where a size of 0 mostly means that none was given.
    if (IsSizedType(m_kFieldType)) {
        if (m_bMaxSize)
            p_wsOut += u"(MAX)";
        else
            Size();
    } else if (m_kFieldType == dbftNumeric || m_kFieldType == dbftDecimal)
        Precision();
    else if ((m_kFieldType == dbftDateTime2 || m_kFieldType == dbftTime) && m_iSize >= 0 && m_iSize < 7)
        // Fractional-second digits, 0 included; 7 is the type written without them.
        Size();
}

// With a scripter, owner and name are quoted by its rules; without one, they are joined plainly,
// as in dbo.Phone. The size is added after the quoting, since parentheses inside a quoted name
// would become part of the name. For a computed column the exception from
// GetFieldTypeTextPartsWide passes through.
WideString TQVSQLType::GetFieldTypeTextWide(TSQLScripterBase* p_oSQLScripter) const {
    WideString l_wsOwner, l_wsType, l_wsSize;
    GetFieldTypeTextPartsWide(l_wsOwner, l_wsType, l_wsSize);
    if (p_oSQLScripter != nullptr)
        return p_oSQLScripter->QuotedOwnedObjectNameWide(l_wsOwner, l_wsType) + l_wsSize;
    if (l_wsOwner.empty())
        return l_wsType + l_wsSize;
    return l_wsOwner + u'.' + l_wsType + l_wsSize;
}

// A description for people, not for scripts: it has no parentheses, and types without a size get a
// phrase where AppendFieldTypeSizePartWide adds nothing.
WideString TQVSQLType::GetSizeDescrip() const {
    switch (m_kFieldType) {
        case dbftVarchar:
        case dbftChar:
        case dbftUnicodeVarChar:
        case dbftUnicodeChar:
        case dbftBinary:
        case dbftVarBinary:
            return m_bMaxSize ? WideString(u"MAX") : IntToWide(m_iSize);
        case dbftNumeric:
        case dbftDecimal:
            // A scale of 0 is left out here: precision 10 with scale 2 gives 10,2, while precision
            // 10 with scale 0 gives just 10.
            if (m_iScale != 0)
                return IntToWide(m_iPrecision) + u',' + IntToWide(m_iScale);
            return IntToWide(m_iPrecision);
        case dbftUnknownOrUDDT:
        case dbftText:
        case dbftUnicodeText:
        case dbftSmallMoney:
        case dbftMoney:
        case dbftReal:
        case dbftFloat:
        case dbftBit:
        case dbftTinyInt:
        case dbftSmallInt:
        case dbftInteger:
        case dbftBigInt:
        case dbftDateTime2:
        case dbftDateTime:
        case dbftSmallDateTime:
        case dbftImage:
        case dbftCursorVarying:
        case dbftUniqueIdentifier:
        case dbftTimeStamp:
        case dbftTable:
        case dbftInlineTable:
            return u"system specified";
        case dbftXml:
        case dbftTime:
            return u"<unknown type>";
    }
    return u"<unknown type>";
}

// Maps the three national character types to their plain partners and returns other types
// unchanged, so it can be applied to any type, and applying it twice changes nothing more.
TQVSQLVarType TQVSQLType::UnicodeToEquivalentType(TQVSQLVarType p_oVarType) {
    if (p_oVarType == dbftUnicodeVarChar)
        return dbftVarchar;
    if (p_oVarType == dbftUnicodeChar)
        return dbftChar;
    if (p_oVarType == dbftUnicodeText)
        return dbftText;
    return p_oVarType;
}

// Both sides are mapped first, so the order of the arguments does not matter: nvarchar and varchar
// are equivalent, varchar and char are not. Lengths are not looked at.
bool TQVSQLType::IsUnicodeTypeEquivalent(TQVSQLVarType p_kVarType1, TQVSQLVarType p_kVarType2) {
    return UnicodeToEquivalentType(p_kVarType1) == UnicodeToEquivalentType(p_kVarType2);
}

// This and the range tests below depend on the order of the enumerators in TQVSQLVarType. A new
// type has to be placed inside its group, because one inserted elsewhere would change the answers
// without any compile error. This test has no lower bound, so whatever sorts before
// dbftUnicodeText counts as well.
bool TQVSQLType::IsCharFieldType(TQVSQLVarType p_kFieldType) { return p_kFieldType <= dbftUnicodeText; }
bool TQVSQLType::IsNaturalNumFieldType(TQVSQLVarType p_kFieldType) {
    return p_kFieldType >= dbftBit && p_kFieldType <= dbftBigInt;
}
// The money types and the exact numerics count here too, since the range runs from dbftSmallMoney
// to dbftDecimal; the test means numbers with a fraction rather than binary floating point alone.
bool TQVSQLType::IsFloatingPointFieldType(TQVSQLVarType p_kFieldType) {
    return p_kFieldType >= dbftSmallMoney && p_kFieldType <= dbftDecimal;
}
bool TQVSQLType::IsDateTimeFieldType(TQVSQLVarType p_kFieldType) {
    return p_kFieldType >= dbftDateTime2 && p_kFieldType <= dbftSmallDateTime;
}
bool TQVSQLType::IsBlobFieldType(TQVSQLVarType p_kFieldType) {
    return p_kFieldType >= dbftBinary && p_kFieldType <= dbftImage;
}

// ---- TQVSQLField ---------------------------------------------------------------------------

TQVSQLField::TQVSQLField(const TQVSQLField& p_oSource) : TQVSQLType(p_oSource) {
    // The initialiser list has already copied the type part, so only the column's own members
    // remain. Assign uses the same helper, which keeps both ways of copying in step.
    CopyFieldFields(p_oSource);
}

TQVSQLField::TOther::TOther(const TOther& p_oOther)
    : m_oWorkingDefaultValue(p_oOther.m_oWorkingDefaultValue ? std::make_unique<Variant>(*p_oOther.m_oWorkingDefaultValue)
                                                             : nullptr),
      m_oCollateType(p_oOther.m_oCollateType),
      m_wsClauses(p_oOther.m_wsClauses),
      m_oIdentitySeed(p_oOther.m_oIdentitySeed),
      m_oIdentityIncrement(p_oOther.m_oIdentityIncrement) {
    // The definition is held by a unique_ptr, so it has to be cloned: two columns must not own one
    // object. A column without a definition stays without one.
    if (p_oOther.m_oComputedFieldDefn) {
        m_oComputedFieldDefn = std::make_unique<TQVComputedColumnDefn>();
        m_oComputedFieldDefn->Assign(p_oOther.m_oComputedFieldDefn.get());
    }
}

// Each member that belongs to a column and not to its type must appear here, since both the copy
// constructor and Assign depend on this list.
void TQVSQLField::CopyFieldFields(const TQVSQLField& p_oSource) {
    m_bIdentity = p_oSource.m_bIdentity;
    m_bRowGuidCol = p_oSource.m_bRowGuidCol;
    m_bKey = p_oSource.m_bKey;
    m_kNullType = p_oSource.m_kNullType;
    m_bUnnamedDefault = p_oSource.m_bUnnamedDefault;
    m_bComputed = p_oSource.m_bComputed;
    m_kComputedValuePersisted = p_oSource.m_kComputedValuePersisted;
    m_bNotForReplication = p_oSource.m_bNotForReplication;
    m_bFileStream = p_oSource.m_bFileStream;
    m_bPrimaryKey = p_oSource.m_bPrimaryKey;
    m_oDefault = p_oSource.m_oDefault;
    m_oOther = p_oSource.m_oOther;
}

// When the source is a plain type and not a column, only the type is replaced; the identity, key,
// null and default settings of this column stay as they were.
void TQVSQLField::Assign(const TQVSQLObjectWithProperties* p_oObj) {
    if (p_oObj == this)
        return;
    TQVSQLType::Assign(p_oObj);
    if (const auto* l_oField = dynamic_cast<const TQVSQLField*>(p_oObj))
        CopyFieldFields(*l_oField);
}

// An unchanged text returns early, so no definition is created merely to store what an absent one
// already reports. This sets the expression only and does not touch m_bComputed.
void TQVSQLField::SetComputedTextAsWideString(const WideString& p_wsText) {
    if (p_wsText == ComputedFieldDefn().ColumnDefText())
        return;
    m_oOther.Change([&](TOther& p_oOther) {
        if (!p_oOther.m_oComputedFieldDefn)
            p_oOther.m_oComputedFieldDefn = std::make_unique<TQVComputedColumnDefn>();
        p_oOther.m_oComputedFieldDefn->SetColumnDefText(p_wsText);
    });
}

// Searches the upper-cased clauses, so the script's letter case does not matter, but the two words
// must be separated by exactly one blank.
bool TQVSQLField::GeneratedAlways() const {
    WideString l_wsClauses = UpperCase(ColumnClausesText());
    return l_wsClauses.find(u"GENERATED ALWAYS") != WideString::npos;
}

// Never fails: a column without a definition yields one shared, empty object. The reference may
// point into this column's own data, so it should not be kept across a change to the column.
const TQVComputedColumnDefn& TQVSQLField::ComputedFieldDefn() const {
    static const TQVComputedColumnDefn s_oNone;
    const auto& pDefn = m_oOther.Get().m_oComputedFieldDefn;
    return pDefn ? *pDefn : s_oNone;
}

// A column without a working default reads as varNull, so a caller cannot tell it from one whose
// working default was set to a null variant.
const Variant& TQVSQLField::WorkingDefaultValue() const {
    static const Variant s_vNone = Variant::OfKind(varNull);
    const auto& pValue = m_oOther.Get().m_oWorkingDefaultValue;
    return pValue ? *pValue : s_vNone;
}

// An existing Variant is overwritten in place and a new one allocated only the first time, so
// columns that never get a working default carry just an empty pointer.
void TQVSQLField::SetWorkingDefaultValue(const Variant& p_v) {
    m_oOther.Change([&](TOther& p_oOther) {
        if (p_oOther.m_oWorkingDefaultValue)
            *p_oOther.m_oWorkingDefaultValue = p_v;
        else
            p_oOther.m_oWorkingDefaultValue = std::make_unique<Variant>(p_v);
    });
}

WideString TQVSQLField::GetTypeDescripAsWideString() const {
    return FieldTypeWideString();
}

bool TQVSQLField::NameEqualsWide(const WideString& p_wsFieldName) const {
    return SameText(m_wsName, p_wsFieldName);
}

// ---- TQVSQLTableType -----------------------------------------------------------------------

TQVSQLTableType::TQVSQLTableType() : m_oTable(std::make_unique<TQVSQLTable>()) {
    // The kind is fixed here and a table object exists from the start, which is why the copy
    // constructor and Equals dereference m_oTable without testing it.
    m_kFieldType = dbftTable;
}

TQVSQLTableType::TQVSQLTableType(const TQVSQLTableType& p_oSource)
    : TQVSQLType(p_oSource), m_oTable(p_oSource.m_oTable->CopyCreate()) {
}

TQVSQLTableType::~TQVSQLTableType() = default;

// Two table types are equal when their tables are; the size, precision and index that the base
// class compares play no part. A null argument or another kind of type makes the cast fail and
// gives false.
bool TQVSQLTableType::Equals(const TQVSQLType* p_oType) const {
    const auto* l_oOther = dynamic_cast<const TQVSQLTableType*>(p_oType);
    return l_oOther != nullptr && m_oTable->Equals(l_oOther->m_oTable.get());
}

// ---- TQVSQLTableViewBase -------------------------------------------------------------------

TQVSQLTableViewBase::TQVSQLTableViewBase(const TQVSQLTableViewBase& p_oSource) : TQVSQLBaseObject(p_oSource) {
    AddConstraintCopies(p_oSource);
}

TQVSQLTableViewBase::~TQVSQLTableViewBase() = default;

void TQVSQLTableViewBase::AddConstraintCopies(const TQVSQLTableViewBase& p_oSource) {
    // Each constraint is cloned, so the two objects own separate lists and changing one leaves the
    // other alone. The order of the source is kept.
    for (const auto& l_oConstraint : p_oSource.m_oConstraints)
        m_oConstraints.push_back(l_oConstraint->CopyCreate());
}

// Sends tables and views on to the overload that also copies constraints. A null pointer or an
// object of another class fails the cast and takes the plain base copy.
void TQVSQLTableViewBase::Assign(const TQVSQLObjectWithProperties* p_oObj) {
    if (const auto* l_oTableOrView = dynamic_cast<const TQVSQLTableViewBase*>(p_oObj)) {
        Assign(l_oTableOrView);
        return;
    }
    TQVSQLBaseObject::Assign(p_oObj);
}

void TQVSQLTableViewBase::Assign(const TQVSQLTableViewBase* p_oTableOrView) {
    if (p_oTableOrView == this)
        return;
    TQVSQLBaseObject::Assign(static_cast<const TQVSQLObjectWithProperties*>(p_oTableOrView));
    if (p_oTableOrView != nullptr)
        AddConstraintCopies(*p_oTableOrView);
}

// Takes ownership in every case, so after a refusal the caller's constraint is gone and a null
// result is the only sign. On success the returned pointer is borrowed; it survives growth of the
// list, because the vector moves the owning pointers and not the constraints.
TQVSQLConstraint* TQVSQLTableViewBase::AddConstraint(std::unique_ptr<TQVSQLConstraint> p_oConstraint) {
    if (!p_oConstraint)
        return nullptr;
    if (m_oConstraintNames.Find(m_oConstraints, p_oConstraint->NameAsWideString()) != nullptr)
        return nullptr;  // refused: p_oConstraint is freed here, the list is unchanged
    m_oConstraints.push_back(std::move(p_oConstraint));
    return m_oConstraints.back().get();
}

TQVSQLConstraint* TQVSQLTableViewBase::GetConstraint(int p_iIndex) const {
    return ItemAt(m_oConstraints, p_iIndex);
}

// Compares with ==, so the name must match exactly, while RemoveConstraint uses SameText. The two
// tests are not interchangeable when names are written differently.
TQVSQLConstraint* TQVSQLTableViewBase::GetConstraintByNameWide(const WideString& p_wsName) const {
    for (const auto& l_oConstraint : m_oConstraints)
        if (l_oConstraint->NameAsWideString() == p_wsName)
            return l_oConstraint.get();
    return nullptr;
}

// Removes the first match and does nothing when there is none, unlike RemoveField, which throws.
void TQVSQLTableViewBase::RemoveConstraint(const WideString& p_wsConstraintName) {
    auto l_it = std::find_if(m_oConstraints.begin(), m_oConstraints.end(), [&](const auto& l_oConstraint) {
        return SameText(l_oConstraint->NameAsWideString(), p_wsConstraintName);
    });
    if (l_it != m_oConstraints.end()) {
        m_oConstraints.erase(l_it);
        // Erasing shifts the later constraints, so the name index built over the old list must be
        // dropped before the next Find.
        m_oConstraintNames.Clear();
    }
}

// ---- TQVSQLTable ---------------------------------------------------------------------------

TQVSQLTable::TQVSQLTable(const TQVSQLTable& p_oSource)
    : TQVSQLTableViewBase(p_oSource),
      m_oDevice(p_oSource.m_oDevice),
      m_oParts(p_oSource.m_oParts),
      m_iLastFieldIndex(p_oSource.m_iLastFieldIndex) {
    // The columns are cloned in order. The last used index came across in the initialiser list, so
    // a column added to the copy continues the numbering of the original.
    m_oFields.reserve(p_oSource.m_oFields.size());
    for (const auto& l_oField : p_oSource.m_oFields)
        m_oFields.push_back(l_oField->CopyCreate());
}

TQVSQLTable::TParts::TParts(const TParts& p_oOther)
    : m_wsTextImageDevice(p_oOther.m_wsTextImageDevice),
      m_wsFileStreamDevice(p_oOther.m_wsFileStreamDevice),
      m_wsPartitionColumn(p_oOther.m_wsPartitionColumn),
      m_wsTableOptions(p_oOther.m_wsTableOptions),
      m_wsPeriod(p_oOther.m_wsPeriod),
      m_wsUnreadClause(p_oOther.m_wsUnreadClause),
      m_aStatements(p_oOther.m_aStatements) {
    // Empty entries are kept as null instead of being skipped, so an index has the same position
    // in the copy as in the source.
    m_oIndexes.reserve(p_oOther.m_oIndexes.size());
    for (const auto& l_oIndex : p_oOther.m_oIndexes)
        m_oIndexes.push_back(l_oIndex ? l_oIndex->CopyCreate() : nullptr);
}

TQVSQLTable::~TQVSQLTable() = default;

// The shared part is copied first, through the base class. If the source turns out to be a view,
// the work ends there and this table's columns, indexes and storage texts stay untouched.
void TQVSQLTable::Assign(const TQVSQLTableViewBase* p_oTableOrView) {
    if (p_oTableOrView == this)
        return;
    TQVSQLTableViewBase::Assign(p_oTableOrView);
    const auto* l_oTable = dynamic_cast<const TQVSQLTable*>(p_oTableOrView);
    if (l_oTable == nullptr)
        return;
    for (const auto& l_oField : l_oTable->m_oFields)
        m_oFields.push_back(l_oField->CopyCreate());
    const TParts& l_oSourceParts = l_oTable->m_oParts.Get();
    // The test avoids calling Edit when the source has no indexes to bring over. They are cloned
    // one by one because a unique_ptr cannot be copied, whereas the texts further down are plain
    // assignments.
    if (!l_oSourceParts.m_oIndexes.empty()) {
        TQVSQLIndexList& l_oIndexes = m_oParts.Edit().m_oIndexes;
        for (const auto& l_oIndex : l_oSourceParts.m_oIndexes)
            l_oIndexes.push_back(l_oIndex ? l_oIndex->CopyCreate() : nullptr);
    }
    m_oDevice = l_oTable->m_oDevice;
    m_oParts.Change([&](TParts& p_oParts) {
        p_oParts.m_wsTextImageDevice = l_oSourceParts.m_wsTextImageDevice;
        p_oParts.m_wsFileStreamDevice = l_oSourceParts.m_wsFileStreamDevice;
        p_oParts.m_wsPartitionColumn = l_oSourceParts.m_wsPartitionColumn;
        p_oParts.m_aStatements = l_oSourceParts.m_aStatements;
        p_oParts.m_wsTableOptions = l_oSourceParts.m_wsTableOptions;
        p_oParts.m_wsPeriod = l_oSourceParts.m_wsPeriod;
        p_oParts.m_wsUnreadClause = l_oSourceParts.m_wsUnreadClause;
    });
    m_iLastFieldIndex = l_oTable->m_iLastFieldIndex;
}

// The member pointer selects which text to set, for example &TParts::m_wsPeriod, so one body
// serves any WideString member of TParts.
void TQVSQLTable::SetPart(WideString TParts::*p_pText, const WideString& p_ws) {
    m_oParts.ChangeTo(p_ws, [&](TParts& p_oParts) { p_oParts.*p_pText = p_ws; });
}

bool TQVSQLTable::MemoryOptimized() const {
    // The options text has single blanks: "MEMORY_OPTIMIZED = ON".
    WideString l_wsOptions = UpperCase(TableOptions());
    // Removing the blanks lets one search find the option with or without them around the equals
    // sign. Only the blank itself is removed, not tabs or line breaks.
    std::erase(l_wsOptions, u' ');
    return l_wsOptions.find(u"MEMORY_OPTIMIZED=ON") != WideString::npos;
}

namespace {

// The options text split at its top-level commas: "LEDGER = ON", "SYSTEM_VERSIONING = ON
// (HISTORY_TABLE = [dbo].[H])"; each part without the blanks around it.
std::vector<WideString> TopLevelOptions(const WideString& p_wsOptions) {
    std::vector<WideString> l_aParts;
    WideString l_wsPart;
    int l_iDepth = 0;
    // Holds the character that will close the quoted stretch now being read, or 0 outside one.
    // While it is set, commas and parentheses are ordinary text. A doubled ' or \" needs no
    // special case: the first closes the stretch and the second opens it again at once.
    char16_t l_cQuote = 0;
    for (char16_t c : p_wsOptions) {
        if (l_cQuote != 0) {
            if (c == l_cQuote)
                l_cQuote = 0;
        } else if (c == u'\'' || c == u'[' || c == u'"') {
            l_cQuote = c == u'[' ? u']' : c;
        } else if (c == u'(') {
            ++l_iDepth;
        } else if (c == u')') {
            --l_iDepth;
        } else if (c == u',' && l_iDepth == 0) {
            // Only a comma outside quotes and parentheses gets here, and continue keeps it out of
            // the next part. In LEDGER = ON, SYSTEM_VERSIONING = ON (HISTORY_TABLE = [dbo].[H],
            // DATA_CONSISTENCY_CHECK = ON) the first comma splits, while the second is at depth 1
            // and stays, which leaves two parts.
            l_aParts.push_back(TrimWide(l_wsPart));
            l_wsPart.clear();
            continue;
        }
        l_wsPart += c;
    }
    // The last option has no comma after it and is added here. The test for blankness means that
    // empty options give an empty list and a trailing comma adds no empty part.
    if (!TrimWide(l_wsPart).empty())
        l_aParts.push_back(TrimWide(l_wsPart));
    return l_aParts;
}

// Tests the start of the option only, so a parenthesised list may follow ON. Letter case and
// blanks are ignored; a value of OFF does not match.
bool IsSystemVersioningOn(const WideString& p_wsOption) {
    WideString l_wsWords = UpperCase(p_wsOption);
    std::erase(l_wsWords, u' ');
    return l_wsWords.rfind(u"SYSTEM_VERSIONING=ON", 0) == 0;
}

}  // namespace

// Returns the first matching option as it was written, with its parenthesised list, or an empty
// text when versioning is not on.
WideString TQVSQLTable::SystemVersioningOption() const {
    for (const WideString& l_wsOption : TopLevelOptions(TableOptions()))
        if (IsSystemVersioningOn(l_wsOption))
            return l_wsOption;
    return WideString();
}

// The counterpart of SystemVersioningOption: it uses the same splitting and the same test, so an
// option is either returned there or kept here. LEDGER = ON, SYSTEM_VERSIONING = ON becomes LEDGER
// = ON. The parts are joined again with a comma and one blank, so the original spacing around
// commas is not kept.
WideString TQVSQLTable::TableOptionsWithoutSystemVersioning() const {
    WideString l_wsResult;
    for (const WideString& l_wsOption : TopLevelOptions(TableOptions())) {
        if (IsSystemVersioningOn(l_wsOption))
            continue;
        l_wsResult += (l_wsResult.empty() ? u"" : u", ") + l_wsOption;
    }
    return l_wsResult;
}

WideString TQVSQLTable::HistoryTableObjectPart() const {
    // SYSTEM_VERSIONING = ON (HISTORY_TABLE = [dbo].[H], DATA_CONSISTENCY_CHECK = ON): the
    // last part of the name, without its brackets or quotes.
    const WideString l_wsOption = SystemVersioningOption();
    // The position is found in the upper-cased copy but used in the original text, which keeps the
    // table name's own letter case. This holds only while UpperCase leaves the length unchanged.
    const std::size_t l_iAt = UpperCase(l_wsOption).find(u"HISTORY_TABLE");
    if (l_iAt == WideString::npos)
        return WideString();
    std::size_t i = l_wsOption.find(u'=', l_iAt);
    if (i == WideString::npos)
        return WideString();
    WideString l_wsPart;
    char16_t l_cQuote = 0;
    for (++i; i < l_wsOption.size(); ++i) {
        const char16_t c = l_wsOption[i];
        if (l_cQuote != 0) {
            // Inside quotes a doubled closing character stands for one literal character. For
            // [a]]b] the first ] is followed by another, so it is added to the name and the step
            // below skips its twin; the last ] stands alone and closes, giving a]b. Dots, commas
            // and blanks in here belong to the name.
            if (c == l_cQuote && !(i + 1 < l_wsOption.size() && l_wsOption[i + 1] == l_cQuote))
                l_cQuote = 0;
            else
                l_wsPart += c;
            if (c == l_cQuote && i + 1 < l_wsOption.size() && l_wsOption[i + 1] == l_cQuote)
                ++i;
            continue;
        }
        if (c == u'[' || c == u'"') {
            l_cQuote = c == u'[' ? u']' : c;
        } else if (c == u'.') {
            // A dot outside quotes ends a qualifier, so what was gathered is thrown away: for
            // [dbo].[H] the text dbo is dropped and H remains.
            l_wsPart.clear();
        } else if (c == u',' || c == u')') {
            break;
        } else if (c != u' ') {
            l_wsPart += c;
        }
    }
    return l_wsPart;
}

// Takes ownership and numbers the column one above the last used index, replacing any index it
// had. The null test comes first, so a refused call uses up no number. Names are not checked for
// duplicates here.
TQVSQLField* TQVSQLTable::AddField(std::unique_ptr<TQVSQLField> p_oField) {
    if (!p_oField)
        return nullptr;
    ++m_iLastFieldIndex;
    p_oField->SetIndex(m_iLastFieldIndex);
    return dbobjects_lists::Append(m_oFields, std::move(p_oField));
}

void TQVSQLTable::RemoveField(const WideString& p_wsFieldName) {
    auto l_it = std::find_if(m_oFields.begin(), m_oFields.end(),
                             [&](const auto& l_oField) { return l_oField->NameEqualsWide(p_wsFieldName); });
    if (l_it == m_oFields.end())
        throw EQVInternalError(u"Unable to remove field from table structure because field name not found in table");
    // Later columns move down by one to keep the numbering without a gap: with indexes 1, 2 and 3,
    // removing the second gives the third index 2. The loop also passes over the column being
    // removed, which has no effect since it is erased next.
    for (auto l_itAfter = l_it; l_itAfter != m_oFields.end(); ++l_itAfter)
        (*l_itAfter)->SetIndex((*l_itAfter)->Index() - 1);
    m_oFields.erase(l_it);
    // The name index was built over the list before the erase, so it must be cleared, or
    // GetFieldByNameWide could use outdated positions.
    m_oFieldNames.Clear();
}

TQVSQLField* TQVSQLTable::GetField(int p_iIndex) const {
    return ItemAt(m_oFields, p_iIndex);
}

TQVSQLField* TQVSQLTable::GetFieldByNameWide(const WideString& p_wsFieldName) const {
    // NameEqualsWide is SameText on the name, which the index compares too.
    return m_oFieldNames.Find(m_oFields, p_wsFieldName);
}

void TQVSQLTable::TrimLists() {
    dbobjects_lists::GiveBackSpareRoom(m_oFields);
    dbobjects_lists::GiveBackSpareRoom(m_oConstraints);
}

// A null index is stored as given, and copying a table keeps it as null, so code that walks the
// indexes through GetIndex has to expect one.
void TQVSQLTable::AddIndex(std::unique_ptr<TQVSQLIndex> p_oIndex) {
    m_oParts.Edit().m_oIndexes.push_back(std::move(p_oIndex));
}

TQVSQLIndex* TQVSQLTable::GetIndex(int p_iIndex) const {
    return ItemAt(m_oParts.Get().m_oIndexes, p_iIndex);
}

// Folds a separate default constraint into the column it names, so the default then belongs to the
// column. The constraint is only read and stays with the caller. The column must have been added
// before this call; otherwise it throws, as it does for a null pointer or another constraint type.
void TQVSQLTable::AddDefaultConstraint(const TQVSQLConstraint* p_oConstraint) {
    if (p_oConstraint == nullptr || p_oConstraint->ConstraintType() != dbctDefault)
        throw EQVInternalError(u"Unable to add default constraint to table structure because it was the wrong type");
    TQVSQLField* l_oField = GetFieldByNameWide(p_oConstraint->DefaultFieldNameAsWideString());
    if (l_oField == nullptr)
        throw EQVInternalError(u"Unable to find field \"" + p_oConstraint->DefaultFieldNameAsWideString() +
                               u"\" in table \"" + ObjectPartOf(*this) + u"\"");
    l_oField->SetDefaultNameAsWideString(p_oConstraint->NameAsWideString());
    // The value is stored as the constraint's text and is not converted to the column's type.
    l_oField->SetDefaultValue(Variant::Wide(p_oConstraint->DefaultFieldValueAsWideString()));
    l_oField->SetUnnamedDefault(false);
}

// Appends to the caller's list without clearing it, so the calls of several tables can be gathered
// in one list. Ordinary columns are skipped, since only a computed one has an expression that can
// call functions.
void TQVSQLTable::GetFunctionDeps(TQVStringList& p_oFunctionList) const {
    for (const auto& l_oField : m_oFields) {
        if (!l_oField->Computed())
            continue;
        const TQVStringList& l_oCalls = l_oField->ComputedFieldDefn().FunctionCalls();
        for (int l_i = 0; l_i < l_oCalls.Count(); ++l_i)
            p_oFunctionList.Add(l_oCalls.GetWideString(l_i));
    }
}

// Compares columns only; the table's name, constraints, indexes and options have no influence.
// Columns are paired by name and not by place in the list.
bool TQVSQLTable::Equals(const TQVSQLTable* p_oTable) const {
    if (p_oTable == nullptr)
        return false;
    // Both directions: a column that only one of the two tables has makes them differ.
    for (const auto& l_oTheirs : p_oTable->m_oFields) {
        const TQVSQLField* l_oMine = GetFieldByNameWide(l_oTheirs->NameAsWideString());
        if (l_oMine == nullptr || !l_oTheirs->Equals(l_oMine))
            return false;
    }
    // Presence is enough in this second pass, because every column of the other table has already
    // been compared in full above.
    for (const auto& l_oMine : m_oFields)
        if (p_oTable->GetFieldByNameWide(l_oMine->NameAsWideString()) == nullptr)
            return false;
    return true;
}

// ---- TQVSQLAliasedTableRef -----------------------------------------------------------------

TQVSQLAliasedTableRef::TQVSQLAliasedTableRef() = default;
TQVSQLAliasedTableRef::~TQVSQLAliasedTableRef() = default;

// A null source changes nothing, so this cannot be used to clear a reference.
void TQVSQLAliasedTableRef::Assign(const TQVSQLAliasedTableRef* p_oAliasedTableRef) {
    if (p_oAliasedTableRef == nullptr || p_oAliasedTableRef == this)
        return;
    m_oAlias = p_oAliasedTableRef->m_oAlias;
    m_oTableObjectName.Assign(&p_oAliasedTableRef->m_oTableObjectName);
}

bool TQVSQLAliasedTableRef::MatchesCTEName(const WideString& p_wsName) const {
    return SameText(m_oTableObjectName.AsFullObjectNameWide(true), p_wsName);
}

// ---- TQVSQLView ----------------------------------------------------------------------------

TQVSQLView::TQVSQLView() = default;

TQVSQLView::TQVSQLView(const TQVSQLView& p_oSource)
    : TQVSQLTableViewBase(p_oSource),
      TQVModuleTexts(p_oSource),
      m_bWithCheckOption(p_oSource.m_bWithCheckOption),
      m_iWithOptions(p_oSource.m_iWithOptions),
      m_oHintType(p_oSource.m_oHintType) {
    // The references are cloned straight into the list and not passed through AddAliasedTableRef,
    // so the copy holds exactly what the source holds, without the test against the common table
    // expression.
    for (const auto& l_oRef : p_oSource.m_oAliasedTableRefs) {
        auto l_oCopy = std::make_unique<TQVSQLAliasedTableRef>();
        l_oCopy->Assign(l_oRef.get());
        m_oAliasedTableRefs.push_back(std::move(l_oCopy));
    }
    if (p_oSource.m_oCTE)
        EditCTE().Assign(p_oSource.m_oCTE.get());
}

TQVSQLView::~TQVSQLView() = default;

void TQVSQLView::Assign(const TQVSQLTableViewBase* p_oTableOrView) {
    if (p_oTableOrView == this)
        return;
    // The base class copies the part that tables and views share. When the source is a table, the
    // cast below fails and the view's own members keep their values.
    TQVSQLTableViewBase::Assign(p_oTableOrView);
    const auto* l_oView = dynamic_cast<const TQVSQLView*>(p_oTableOrView);
    if (l_oView == nullptr)
        return;
    m_oHintType = l_oView->m_oHintType;
    TQVModuleTexts::operator=(*l_oView);
    m_bWithCheckOption = l_oView->m_bWithCheckOption;
    m_iWithOptions = l_oView->m_iWithOptions;
    for (const auto& l_oRef : l_oView->m_oAliasedTableRefs) {
        auto l_oCopy = std::make_unique<TQVSQLAliasedTableRef>();
        l_oCopy->Assign(l_oRef.get());
        m_oAliasedTableRefs.push_back(std::move(l_oCopy));
    }
    // When the source has no common table expression, the old one must be dropped, or this view
    // would keep an expression that is not in the view it was assigned from.
    if (l_oView->m_oCTE)
        EditCTE().Assign(l_oView->m_oCTE.get());
    else
        m_oCTE.reset();
}

// For reading: a view without an expression yields a shared empty one, and nothing is allocated.
const TQVSQLCTE& TQVSQLView::CTE() const {
    static const TQVSQLCTE s_oNone;
    return m_oCTE ? *m_oCTE : s_oNone;
}

// For writing: creates the expression on first use. Code that only looks should call CTE(),
// because this call leaves an object behind even if nothing is then set.
TQVSQLCTE& TQVSQLView::EditCTE() {
    if (!m_oCTE)
        m_oCTE = std::make_unique<TQVSQLCTE>();
    return *m_oCTE;
}

// Takes ownership and returns null when the reference is null or names the view's own common table
// expression; a refused reference is freed. The expression's name must be set before references
// are added, since those already in the list are not tested again.
TQVSQLAliasedTableRef* TQVSQLView::AddAliasedTableRef(std::unique_ptr<TQVSQLAliasedTableRef> p_oAliasedTableRef) {
    if (!p_oAliasedTableRef)
        return nullptr;
    // The view's own common table expression is not a table it reads.
    if (m_oCTE && !m_oCTE->Name().empty() && p_oAliasedTableRef->MatchesCTEName(m_oCTE->Name()))
        return nullptr;
    m_oAliasedTableRefs.push_back(std::move(p_oAliasedTableRef));
    return m_oAliasedTableRefs.back().get();
}

TQVSQLAliasedTableRef* TQVSQLView::GetAliasedTableRef(int p_iIndex) const {
    return ItemAt(m_oAliasedTableRefs, p_iIndex);
}

// The test for an empty list is needed because all_of is true for an empty range, which would
// count a view without references as reading only system tables. Only the object part of each name
// is tested, so the owner does not matter.
bool TQVSQLView::RefsOnlySysTables() const {
    if (m_oAliasedTableRefs.empty())
        return false;
    return std::all_of(m_oAliasedTableRefs.begin(), m_oAliasedTableRefs.end(), [](const auto& l_oRef) {
        return IsDtPropertiesName(l_oRef->TableObjectName()->ObjectNameAsWideString());
    });
}

}  // namespace qv
