// The formatting routine behind AppendFormat and the message texts built from "%s"/"%d"
// formats. Arguments are typed values, never read from the format text, so a format that does
// not fit its arguments raises instead of reading memory it was not given.
// Directives: %[-][0][width][.precision]type with type s, d, u, x, X, f, g, and %% for "%".
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include "QVException.h"
#include "QVText.h"

namespace qv {

// One argument of FormatWide: a text, a signed or unsigned integer, or a floating value.
class FormatArg {
public:
    enum class Kind { Text,
                      Int,
                      UInt,
                      Float };

    FormatArg(WideStringView p_wsValue) : m_kKind(Kind::Text), m_wsText(p_wsValue) {}
    FormatArg(const WideString& p_wsValue) : m_kKind(Kind::Text), m_wsText(p_wsValue) {}
    FormatArg(const char16_t* p_wsValue) : m_kKind(Kind::Text), m_wsText(p_wsValue) {}
    FormatArg(int p_iValue) : m_kKind(Kind::Int), m_iInt(p_iValue) {}
    FormatArg(long p_iValue) : m_kKind(Kind::Int), m_iInt(p_iValue) {}
    FormatArg(long long p_iValue) : m_kKind(Kind::Int), m_iInt(p_iValue) {}
    FormatArg(unsigned p_iValue) : m_kKind(Kind::UInt), m_uInt(p_iValue) {}
    FormatArg(unsigned long p_iValue) : m_kKind(Kind::UInt), m_uInt(p_iValue) {}
    FormatArg(unsigned long long p_iValue) : m_kKind(Kind::UInt), m_uInt(p_iValue) {}
    FormatArg(double p_dValue) : m_kKind(Kind::Float), m_dFloat(p_dValue) {}

    Kind GetKind() const { return m_kKind; }
    WideStringView Text() const { return m_wsText; }
    long long Int() const { return m_iInt; }
    unsigned long long UInt() const { return m_uInt; }
    double Float() const { return m_dFloat; }

private:
    Kind m_kKind;
    WideStringView m_wsText;
    long long m_iInt = 0;
    unsigned long long m_uInt = 0;
    double m_dFloat = 0.0;
};

// Formats the arguments into the format text. A directive without an argument, an argument
// of the wrong kind for its directive, or an unknown directive raises EConvertError
// "Format "%s" invalid or incompatible with argument" with the format.
WideString FormatWide(WideStringView p_wsFormat, std::initializer_list<FormatArg> p_aArgs);

}  // namespace qv
