// The formatting routine with typed arguments.
#include "QVFormat.h"

#include <cstdio>
#include <vector>

namespace qv {

namespace {

// Expands a printf-like format over a list of typed arguments. FormatWide walks the format once,
// reads the flags, width and precision of each directive, takes the next argument, converts it by
// its stored kind and lets Pad bring it to width. Because the kind is checked against the
// directive, a mismatch, a missing argument or a malformed directive raises EConvertError with the
// whole format in its message.
[[noreturn]] void FormatError(WideStringView p_wsFormat) {
    throw EConvertError(u"Format \"" + WideString(p_wsFormat) + u"\" invalid or incompatible with argument");
}

WideString Pad(WideString p_wsText, int p_iWidth, bool p_bLeftAlign, char16_t p_cFill) {
    // The size is cast to int so that the comparison is signed. A text as wide as the field or
    // wider is never cut.
    if (p_iWidth <= static_cast<int>(p_wsText.size())) return p_wsText;
    WideString wsFill(p_iWidth - p_wsText.size(), p_cFill);
    // Left alignment pads with blanks even when zeros were asked for, as zeros behind a number
    // would change its value.
    if (p_bLeftAlign) return p_wsText + WideString(wsFill.size(), u' ');
    // Zero fill goes behind a sign.
    if (p_cFill == u'0' && !p_wsText.empty() && p_wsText[0] == u'-') return u"-" + wsFill + p_wsText.substr(1);
    return wsFill + p_wsText;
}

// A number through the C formatter with a fixed "." as decimal separator: the C locale of
// this process is never changed from "C".
WideString FormatNumber(const char* p_sSpec, double p_dValue) {
    char aBuffer[512];
    int n = std::snprintf(aBuffer, sizeof aBuffer, p_sSpec, p_dValue);
    if (n < 0) return WideString();
    // snprintf returns the full length without the closing null, so a result of exactly 512
    // characters is already too long. The second pass then has n + 1 bytes.
    if (n >= static_cast<int>(sizeof aBuffer)) {
        std::vector<char> oBig(n + 1);
        std::snprintf(oBig.data(), oBig.size(), p_sSpec, p_dValue);
        return AsciiToWide(std::string_view(oBig.data(), n));
    }
    return AsciiToWide(std::string_view(aBuffer, n));
}

WideString ToHex(unsigned long long p_iValue, bool p_bUpper) {
    const char* sDigits = p_bUpper ? "0123456789ABCDEF" : "0123456789abcdef";
    WideString ws;
    // The body runs at least once, so zero gives "0". Digits come lowest first and are put in
    // front: 47 yields "F", then "2F".
    do {
        ws.insert(ws.begin(), static_cast<char16_t>(sDigits[p_iValue & 15]));
        p_iValue >>= 4;
    } while (p_iValue != 0);
    return ws;
}

}  // namespace

WideString FormatWide(WideStringView p_wsFormat, std::initializer_list<FormatArg> p_aArgs) {
    WideString wsResult;
    const FormatArg* pArg = p_aArgs.begin();
    const size_t n = p_wsFormat.size();
    for (size_t i = 0; i < n; ++i) {
        char16_t c = p_wsFormat[i];
        if (c != u'%') {
            wsResult += c;
            continue;
        }
        // A "%" that ends the format is an error.
        if (++i >= n) FormatError(p_wsFormat);
        // "%%" uses up no argument.
        if (p_wsFormat[i] == u'%') {
            wsResult += u'%';
            continue;
        }
        bool bLeft = false;
        char16_t cFill = u' ';
        // A leading zero is always a flag, so "%05d" means fill with zeros to width 5, and -42
        // becomes "-0042".
        for (; i < n && (p_wsFormat[i] == u'-' || p_wsFormat[i] == u'0'); ++i) {
            if (p_wsFormat[i] == u'-')
                bLeft = true;
            else
                cFill = u'0';
        }
        int iWidth = 0;
        for (; i < n && p_wsFormat[i] >= u'0' && p_wsFormat[i] <= u'9'; ++i) iWidth = iWidth * 10 + (p_wsFormat[i] - u'0');
        // -1 means no precision was given. A "." without digits means 0, so "%.f" shows no
        // decimals.
        int iPrecision = -1;
        if (i < n && p_wsFormat[i] == u'.') {
            iPrecision = 0;
            for (++i; i < n && p_wsFormat[i] >= u'0' && p_wsFormat[i] <= u'9'; ++i)
                iPrecision = iPrecision * 10 + (p_wsFormat[i] - u'0');
        }
        // Checked before the argument is read, so the list is never read past its end. Widths up
        // to 4096 and precisions up to 100 pass.
        if (i >= n || pArg == p_aArgs.end() || iWidth > 4096 || iPrecision > 100) FormatError(p_wsFormat);
        const FormatArg& oArg = *pArg++;
        WideString wsPiece;
        switch (p_wsFormat[i]) {
            case u's':
                if (oArg.GetKind() != FormatArg::Kind::Text) FormatError(p_wsFormat);
                wsPiece = WideString(oArg.Text());
                // For text the precision is a maximum length in UTF-16 units: "%.3s" of "abcdef"
                // gives "abc".
                if (iPrecision >= 0 && static_cast<int>(wsPiece.size()) > iPrecision) wsPiece.resize(iPrecision);
                cFill = u' ';
                break;
            case u'd':
            case u'u':
                // The argument's kind selects the conversion, so "d" and "u" behave alike.
                if (oArg.GetKind() == FormatArg::Kind::Int)
                    wsPiece = IntToWide(oArg.Int());
                else if (oArg.GetKind() == FormatArg::Kind::UInt)
                    wsPiece = UIntToWide(oArg.UInt());
                else
                    FormatError(p_wsFormat);
                break;
            case u'x':
            case u'X':
                // A negative value shows its two's complement bits: -1 with "%X" gives sixteen F
                // digits.
                if (oArg.GetKind() == FormatArg::Kind::Int)
                    wsPiece = ToHex(static_cast<unsigned long long>(oArg.Int()), p_wsFormat[i] == u'X');
                else if (oArg.GetKind() == FormatArg::Kind::UInt)
                    wsPiece = ToHex(oArg.UInt(), p_wsFormat[i] == u'X');
                else
                    FormatError(p_wsFormat);
                break;
            case u'f':
            case u'g': {
                double dValue = 0;
                if (oArg.GetKind() == FormatArg::Kind::Float)
                    dValue = oArg.Float();
                else if (oArg.GetKind() == FormatArg::Kind::Int)
                    dValue = static_cast<double>(oArg.Int());
                else if (oArg.GetKind() == FormatArg::Kind::UInt)
                    dValue = static_cast<double>(oArg.UInt());
                else
                    FormatError(p_wsFormat);
                // Without a precision, "f" gets 2 decimals and "g" gets 15 significant digits. The
                // width stays out of this specification because Pad applies it afterwards.
                std::string sSpec = "%." + std::to_string(iPrecision < 0 ? (p_wsFormat[i] == u'f' ? 2 : 15) : iPrecision) +
                                    (p_wsFormat[i] == u'f' ? "f" : "g");
                wsPiece = FormatNumber(sSpec.c_str(), dValue);
                break;
            }
            default:
                FormatError(p_wsFormat);
        }
        wsResult += Pad(std::move(wsPiece), iWidth, bLeft, cFill);
    }
    // Arguments left over when the format ends are ignored.
    return wsResult;
}

}  // namespace qv
