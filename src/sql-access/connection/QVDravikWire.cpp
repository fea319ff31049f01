#include "QVDravikWire.h"

namespace qv {

WideString DecodeResultLine(const WideString& p_wsText) {
    WideString ws;
    ws.reserve(p_wsText.size());
    for (std::size_t i = 0; i < p_wsText.size(); ++i) {
        if (p_wsText[i] == u'\\' && i + 1 < p_wsText.size()) {
            const char16_t c = p_wsText[i + 1];
            if (c == u'\\' || c == u'r' || c == u'n') {
                ws += c == u'r' ? u'\r' : c == u'n' ? u'\n' : u'\\';
                ++i;
                continue;
            }
        }
        ws += p_wsText[i];
    }
    return ws;
}

WideString EncodeResultLine(const WideString& p_wsText) {
    WideString ws;
    for (char16_t c : p_wsText) {
        if (c == u'\\') ws += u"\\\\";
        else if (c == u'\r') ws += u"\\r";
        else if (c == u'\n') ws += u"\\n";
        else ws += c;
    }
    return ws;
}

}  // namespace qv
