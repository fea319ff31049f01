/*
 * Exercises the two forms of ConvertWorkingDefault, which turns the text typed as a column's
 * default into a Variant ready for SQL, or throws EConvertError. One form knows only the column
 * type; the other takes a TQVSQLField and also checks the text against its size, precision, scale
 * or type name. Every test but the closing single checks runs through a table of cases in a loop.
 * A refusal is compared by its whole message, so a change of wording in the converter has to be
 * made in these tables too.
 */
#include "QVKRV_WorkingDefaults.h"

#include <gtest/gtest.h>

#include "QVVariantTestSupport.h"

using namespace qv;

namespace {

// Uses the form that gets the type alone, so no length or precision takes part. Text and dates
// come back as wide text with the SQL quotes already inside the value, while integer, bigint and
// money come back as numbers.
TEST(ConvertWorkingDefault, TypedLiterals) {
    struct Case {
        TQVSQLVarType m_kType;
        const char16_t* m_wsText;
        Variant m_vExpected;
        const char* m_sWhy;
    };
    // The digits typed for a year decide how it is read: 1/1/1 gives 2001, but 0001/01/01 stays in
    // year 1. A date without a time gets 00:00:00. By type alone dbftVarBinary is quoted like
    // text; with a field, as in the last test, it must be 0x and hexadecimal digits. 9000000000 is
    // above 2147483647, so its expected value is built as varInt64.
    const Case aCases[] = {
        {dbftVarchar, u"abc", Variant::Wide(u"'abc'"), "text between quotes"},
        {dbftChar, u"O'Brien", Variant::Wide(u"'O''Brien'"), "quote doubled"},
        {dbftUnicodeVarChar, u"it's", Variant::Wide(u"N'it''s'"), "unicode literal, quote doubled"},
        {dbftVarBinary, u"x'y", Variant::Wide(u"'x''y'"), "other types between quotes"},
        {dbftUnknownOrUDDT, u"getdate()", Variant::Wide(u"getdate()"), "user type keeps the text"},
        {dbftInteger, u" 42 ", Variant::Integer(42), "integer"},
        {dbftBigInt, u"9000000000", Variant::Integer(9000000000LL, varInt64), "64-bit integer"},
        {dbftMoney, u"1.5", Variant::Float(1.5), "number"},
        {dbftDateTime, u"1/1/1", Variant::Wide(u"'20010101 00:00:00'"), "a short year lies near today"},
        {dbftDateTime2, u"0001/01/01", Variant::Wide(u"'00010101 00:00:00'"), "a four-digit year is taken as it is"},
        {dbftSmallDateTime, u"2024/02/29 13:05", Variant::Wide(u"'20240229 13:05:00'"), "date with time"},
    };
    for (const auto& c : aCases) EXPECT_EQ(ConvertWorkingDefault(c.m_kType, c.m_wsText), c.m_vExpected) << c.m_sWhy;
}

// A number or date that cannot be read must throw instead of passing into the script as text. The
// message puts the text between quotes exactly as typed, without doubling, which is why the DROP
// TABLE case starts with two quotes: the message's own and the one typed.
TEST(ConvertWorkingDefault, InvalidTextsAreRefused) {
    struct Case {
        TQVSQLVarType m_kType;
        const char16_t* m_wsText;
        const char16_t* m_wsMessage;
    };
    // 3000000000 is all digits but exceeds the 32-bit maximum 2147483647, while dbftBigInt takes
    // an even larger number in the test above. 1e lacks the digits of its exponent. 2023 is no
    // leap year, so its 29 February is refused where that of 2024 is accepted.
    const Case aCases[] = {
        {dbftInteger, u"abc", u"'abc' is not a valid integer value"},
        {dbftInteger, u"', 0); DROP TABLE t --", u"'', 0); DROP TABLE t --' is not a valid integer value"},
        {dbftInteger, u"3000000000", u"'3000000000' is not a valid integer value"},
        {dbftFloat, u"1e", u"'1e' is not a valid floating point value"},
        {dbftDecimal, u"", u"'' is not a valid floating point value"},
        {dbftDateTime, u"2023/02/29", u"'2023/02/29' is not a valid date and time"},
    };
    for (const auto& c : aCases) {
        try {
            ConvertWorkingDefault(c.m_kType, c.m_wsText);
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << WideToUtf8(c.m_wsText);
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), c.m_wsMessage);
        }
    }
}

// A value the column cannot hold used to reach the INSERT of the rebuilt table, where the
// server refused it (an overflow) and the whole change with it.
TEST(ConvertWorkingDefault, ValuesAreCheckedAgainstTheColumn) {
    struct Case {
        TQVSQLVarType m_kType;
        // Each type reads only what it needs: the size for character types, precision and scale
        // for decimal and numeric. The other cases leave these at 0.
        int m_iSize, m_iPrecision, m_iScale;
        const char16_t* m_wsText;
        const char16_t* m_wsRefused;  // nullptr: accepted
        const char* m_sWhy;
    };
    // For decimal(5,2) the whole part may have 5 - 2 = 3 digits: 123.45 fits and 1234.5 has one
    // too many. 0012.500 counts as 12.5, but 1.234 needs a third decimal and is refused, not
    // rounded. For varchar(10), ten characters pass and eleven do not.
    const Case aCases[] = {
        {dbftTinyInt, 0, 0, 0, u"255", nullptr, "tinyint's largest value"},
        {dbftTinyInt, 0, 0, 0, u"300", u"'300' is not a valid tinyint value (0 to 255)", "tinyint overflows"},
        {dbftTinyInt, 0, 0, 0, u"-1", u"'-1' is not a valid tinyint value (0 to 255)", "tinyint has no sign"},
        {dbftSmallInt, 0, 0, 0, u"-32769", u"'-32769' is not a valid smallint value (-32768 to 32767)", "smallint"},
        {dbftBit, 0, 0, 0, u"2", u"'2' is not a valid bit value (0 to 1)", "bit"},
        {dbftDecimal, 0, 5, 2, u"123.45", nullptr, "fits decimal(5,2)"},
        {dbftDecimal, 0, 5, 2, u"0012.500", nullptr, "leading and trailing zeros take no place"},
        {dbftDecimal, 0, 5, 2, u"1234.5",
         u"'1234.5' is not a valid decimal(5,2) value (at most 3 digits before the point and 2 after it)",
         "too many whole digits"},
        {dbftNumeric, 0, 5, 2, u"1.234",
         u"'1.234' is not a valid numeric(5,2) value (at most 3 digits before the point and 2 after it)",
         "too many decimals"},
        {dbftSmallMoney, 0, 0, 0, u"300000", u"'300000' is not a valid smallmoney value (-214748.3648 to 214748.3647)",
         "smallmoney"},
        {dbftVarchar, 10, 0, 0, u"0123456789", nullptr, "exactly the length"},
        {dbftVarchar, 10, 0, 0, u"0123456789A", u"'0123456789A' is not a valid varchar(10) value (at most 10 characters)",
         "longer than the column"},
        {dbftUnicodeChar, 2, 0, 0, u"abc", u"'abc' is not a valid nchar(2) value (at most 2 characters)", "nchar"},
        {dbftDateTime, 0, 0, 0, u"1700/01/01", u"'1700/01/01' is not a valid datetime value (1753/01/01 to 9999/12/31)",
         "before datetime's first day"},
        {dbftSmallDateTime, 0, 0, 0, u"2079/06/07",
         u"'2079/06/07' is not a valid smalldatetime value (1900/01/01 to 2079/06/06)", "after smalldatetime's last"},
        {dbftDateTime2, 0, 0, 0, u"0001/01/01", nullptr, "datetime2 starts at year 1"},
    };
    for (const auto& c : aCases) {
        // A new field for each case keeps the size or precision of one case out of the next.
        TQVSQLField oField;
        oField.SetFieldType(c.m_kType);
        oField.SetSize(c.m_iSize);
        oField.SetPrecision(c.m_iPrecision);
        oField.SetScale(c.m_iScale);
        try {
            ConvertWorkingDefault(oField, c.m_wsText);
            // Runs only if the conversion returned, so a case that names a message fails here.
            EXPECT_EQ(c.m_wsRefused, nullptr) << c.m_sWhy;
        } catch (const EConvertError& e) {
            // Fatal on purpose: for a case expected to pass, the next line would compare the
            // message with a null pointer.
            ASSERT_NE(c.m_wsRefused, nullptr) << c.m_sWhy << ": " << WideToUtf8(e.Message());
            EXPECT_EQ(e.Message(), c.m_wsRefused) << c.m_sWhy;
        }
    }
    // The loop checks only whether a value is accepted, so the literal that a sized text column
    // gets is compared here.
    TQVSQLField oText;
    oText.SetFieldType(dbftVarchar);
    oText.SetSize(10);
    EXPECT_EQ(ConvertWorkingDefault(oText, u"it's"), Variant::Wide(u"'it''s'")) << "the length counts as typed";
}

// A date column's value went into the copy as typed: notadate reached the server, and
// 2024-01-31 unquoted was integer arithmetic (1992) that the rebuild could not store. The
// date and time types, uniqueidentifier, binary and bit are now read by their type and
// written as the literals the server reads whatever its language and date format.
TEST(ConvertWorkingDefault, DateTimeGuidAndBinaryValuesAreCheckedAndWrittenAsLiterals) {
    struct Case {
        TQVSQLVarType m_kType;
        const char16_t* m_wsTypeName;  // of a type the type list does not know, else nullptr
        int m_iSize;
        const char16_t* m_wsText;
        // Exactly one of this and m_wsRefused is set in each case; the loop tells by the null one
        // which outcome to expect.
        const char16_t* m_wsLiteral;  // nullptr: refused with m_wsRefused
        const char16_t* m_wsRefused;
    };
    // Dates are written without separators, as '20240131', except for datetimeoffset, which keeps
    // dashes and a T, turns Z into +00:00 and fills in missing seconds. datetime takes three
    // decimals of a second and refuses a fourth, while datetime2 keeps seven. A varbinary(2) holds
    // 2 bytes, so 4 hexadecimal digits: 0x0aFF fits and 0x0aFF1 does not. Binary literals stay
    // unquoted with their letters as typed, and a uniqueidentifier loses its braces.
    const Case aCases[] = {
        {dbftUnknownOrUDDT, u"date", 0, u"2024-01-31", u"'20240131'", nullptr},
        {dbftUnknownOrUDDT, u"DATE", 0, u"20240131", u"'20240131'", nullptr},
        {dbftUnknownOrUDDT, u"date", 0, u"notadate", nullptr,
         u"'notadate' is not a valid date value (year/month/day, 0001/01/01 to 9999/12/31)"},
        {dbftUnknownOrUDDT, u"date", 0, u"2024-01-31 10:00", nullptr,
         u"'2024-01-31 10:00' is not a valid date value (year/month/day, 0001/01/01 to 9999/12/31)"},
        {dbftUnknownOrUDDT, u"datetimeoffset", 7, u"2024-01-31 10:20:30.5 +05:30", u"'2024-01-31T10:20:30.5+05:30'",
         nullptr},
        {dbftUnknownOrUDDT, u"datetimeoffset", 7, u"2024-01-31T10:20Z", u"'2024-01-31T10:20:00+00:00'", nullptr},
        {dbftUnknownOrUDDT, u"datetimeoffset", 7, u"2024-01-31 10:20 +15:00", nullptr,
         u"'2024-01-31 10:20 +15:00' is not a valid datetimeoffset value (year/month/day and a time "
         u"hours:minutes[:seconds[.fraction]], and an offset -14:00 to +14:00)"},
        {dbftTime, nullptr, 0, u"23:59:59.9999999", u"'23:59:59.9999999'", nullptr},
        {dbftTime, nullptr, 0, u"24:00", nullptr,
         u"'24:00' is not a valid time value (hours:minutes[:seconds[.fraction]], 00:00:00 to 23:59:59.9999999)"},
        {dbftDateTime2, nullptr, 0, u"2024-01-31T08:15:00.1234567", u"'20240131 08:15:00.1234567'", nullptr},
        {dbftDateTime2, nullptr, 0, u"2024/13/01", nullptr,
         u"'2024/13/01' is not a valid datetime2 value (year/month/day and a time hours:minutes[:seconds[.fraction]])"},
        {dbftDateTime, nullptr, 0, u"2024-01-31 08:15:00.123", u"'20240131 08:15:00.123'", nullptr},
        {dbftDateTime, nullptr, 0, u"2024-01-31 08:15:00.1234", nullptr,
         u"'2024-01-31 08:15:00.1234' is not a valid datetime value (year/month/day and a time, 1753/01/01 to "
         u"9999/12/31)"},
        {dbftUniqueIdentifier, nullptr, 0, u"{6F9619FF-8B86-D011-B42D-00C04FC964FF}",
         u"'6F9619FF-8B86-D011-B42D-00C04FC964FF'", nullptr},
        {dbftUniqueIdentifier, nullptr, 0, u"6F9619FF-8B86-D011-B42D-00C04FC964F'", nullptr,
         u"'6F9619FF-8B86-D011-B42D-00C04FC964F'' is not a valid uniqueidentifier value (32 hexadecimal digits as "
         u"xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx)"},
        {dbftVarBinary, nullptr, 2, u"0x0aFF", u"0x0aFF", nullptr},
        {dbftVarBinary, nullptr, 2, u"0x0aFF1", nullptr,
         u"'0x0aFF1' is not a valid varbinary(2) value (0x and at most 4 hexadecimal digits)"},
        {dbftBinary, nullptr, 4, u"'abc'", nullptr,
         u"''abc'' is not a valid binary(4) value (0x and at most 8 hexadecimal digits)"},
        {dbftImage, nullptr, 0, u"0x", u"0x", nullptr},
    };
    for (const auto& c : aCases) {
        TQVSQLField oField;
        oField.SetFieldType(c.m_kType);
        // date and datetimeoffset arrive as dbftUnknownOrUDDT and are told apart by name alone;
        // DATE is read like date.
        if (c.m_wsTypeName != nullptr) oField.SetFieldTypeWideString(u"", c.m_wsTypeName);
        oField.SetSize(c.m_iSize);
        try {
            const Variant v = ConvertWorkingDefault(oField, c.m_wsText);
            // Stops before a null literal is made into a Variant, and shows what was wrongly
            // accepted.
            ASSERT_NE(c.m_wsLiteral, nullptr) << WideToUtf8(c.m_wsText) << " gave " << WideToUtf8(v.m_wsText);
            EXPECT_EQ(v, Variant::Wide(c.m_wsLiteral)) << WideToUtf8(c.m_wsText);
        } catch (const EConvertError& e) {
            ASSERT_EQ(c.m_wsLiteral, nullptr) << WideToUtf8(c.m_wsText) << ": " << WideToUtf8(e.Message());
            EXPECT_EQ(e.Message(), c.m_wsRefused);
        }
    }
    // bit takes the words too; a user type keeps its text.
    TQVSQLField oBit;
    oBit.SetFieldType(dbftBit);
    EXPECT_EQ(ConvertWorkingDefault(oBit, u"True"), Variant::Integer(1));
    EXPECT_EQ(ConvertWorkingDefault(oBit, u"false"), Variant::Integer(0));
    // The type is again named date, but under dbo it is a user's own type, so x comes back
    // unquoted and is not checked as a date.
    TQVSQLField oUserType;
    oUserType.SetFieldType(dbftUnknownOrUDDT);
    oUserType.SetFieldTypeWideString(u"dbo", u"date");
    EXPECT_EQ(ConvertWorkingDefault(oUserType, u"x"), Variant::Wide(u"x"));
}

}  // namespace
