// A span of text read where its holder keeps it, at one byte a character (each byte the
// character of that value, as in Latin-1) or as UTF-16 units: the holder's choice, the same
// characters either way. A view: valid while the holder keeps the text unchanged.
#pragma once
#include <cstddef>
#include <cstring>

#include "QVText.h"

namespace qv {

// Two words, as a WideStringView: a list of spans for a whole script costs no more than a
// list of views.
class TQVTextSpan {
public:
    constexpr TQVTextSpan() = default;
    // Implicit, so that any UTF-16 text stands where spans are taken.
    constexpr TQVTextSpan(WideStringView p_ws) noexcept : m_p(p_ws.data()), m_iSizeAndWidth(p_ws.size() | c_iWide) {}
    constexpr TQVTextSpan(const char16_t* p_ws) noexcept : TQVTextSpan(WideStringView(p_ws)) {}
    TQVTextSpan(const WideString& p_ws) noexcept : TQVTextSpan(WideStringView(p_ws)) {}
    // p_iCount characters of one byte each.
    static TQVTextSpan OfBytes(const unsigned char* p_pBytes, std::size_t p_iCount) noexcept {
        TQVTextSpan o;
        o.m_p = p_pBytes;
        o.m_iSizeAndWidth = p_iCount;
        return o;
    }

    std::size_t size() const noexcept { return m_iSizeAndWidth & ~c_iWide; }
    bool empty() const noexcept { return size() == 0; }
    // Where the characters lie: the same for two spans of one holder's text.
    const void* data() const noexcept { return m_p; }
    // Held as UTF-16 units (Units), else one byte a character (Bytes).
    bool Wide() const noexcept { return (m_iSizeAndWidth & c_iWide) != 0; }
    WideStringView Units() const noexcept {
        return Wide() ? WideStringView(static_cast<const char16_t*>(m_p), size()) : WideStringView();
    }
    const unsigned char* Bytes() const noexcept { return Wide() ? nullptr : static_cast<const unsigned char*>(m_p); }

    char16_t operator[](std::size_t p_i) const noexcept {
        return Wide() ? static_cast<const char16_t*>(m_p)[p_i] : static_cast<const unsigned char*>(m_p)[p_i];
    }
    bool Contains(char16_t p_c) const noexcept {
        if (Wide()) return Units().find(p_c) != WideStringView::npos;
        return p_c < 256 && !empty() && std::memchr(m_p, p_c, size()) != nullptr;
    }
    // text += the span's characters.
    void AppendTo(WideString& p_wsText) const {
        if (Wide()) {
            p_wsText += Units();
            return;
        }
        const std::size_t iOld = p_wsText.size();
        p_wsText.resize(iOld + size());
        if (!empty()) WidenLatin1(Bytes(), size(), p_wsText.data() + iOld);
    }
    WideString ToWide() const {
        WideString ws;
        AppendTo(ws);
        return ws;
    }
    // The characters as UTF-16 units: in place when held so, else widened into the start of
    // p_wsScratch (which grows to fit and may hold more). The view is valid while the holder
    // keeps the text and p_wsScratch is unchanged.
    WideStringView AsUnits(WideString& p_wsScratch) const {
        if (Wide()) return Units();
        const std::size_t n = size();
        if (p_wsScratch.size() < n) p_wsScratch.resize(n);
        if (n > 0) WidenLatin1(Bytes(), n, p_wsScratch.data());
        return WideStringView(p_wsScratch.data(), n);
    }

    friend bool operator==(const TQVTextSpan& p_oA, WideStringView p_wsB) noexcept {
        if (p_oA.size() != p_wsB.size()) return false;
        if (p_oA.Wide()) return p_oA.Units() == p_wsB;
        const unsigned char* pBytes = p_oA.Bytes();
        for (std::size_t i = 0; i < p_wsB.size(); ++i)
            if (pBytes[i] != p_wsB[i]) return false;
        return true;
    }

private:
    // The top bit of the size says the units are UTF-16: no text comes near that length.
    static constexpr std::size_t c_iWide = ~(~std::size_t(0) >> 1);

    const void* m_p = nullptr;
    std::size_t m_iSizeAndWidth = c_iWide;
};

}  // namespace qv
