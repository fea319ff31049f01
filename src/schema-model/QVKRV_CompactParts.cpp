// The shared text block: header, then the characters at one or two bytes each.
#include "QVKRV_CompactParts.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace qv {

WideString TQVSharedText::Get() const {
    if (m_pBlock == nullptr)
        return {};
    WideString wsText(m_pBlock->m_iLength, u'\0');
    const void* pChars = m_pBlock + 1;
    if (m_pBlock->m_bWide)
        std::memcpy(wsText.data(), pChars, m_pBlock->m_iLength * sizeof(char16_t));
    else
        WidenLatin1(static_cast<const unsigned char*>(pChars), m_pBlock->m_iLength, wsText.data());
    return wsText;
}

void TQVRepeatedText::SetText(WideStringView p_wsText) {
    // The last texts made on this thread, the newest first: the two sides are read at once,
    // and counts that both threads changed would pass between their processors.
    constexpr std::size_t c_iKept = 4;
    static thread_local TQVTextHandle s_aoLast[c_iKept];
    for (std::size_t i = 0; i < c_iKept; ++i) {
        const WideString& wsKept = s_aoLast[i].Get();
        if (wsKept.size() == p_wsText.size() &&
            std::memcmp(wsKept.data(), p_wsText.data(), p_wsText.size() * sizeof(char16_t)) == 0) {
            m_oText = s_aoLast[i];
            return;
        }
    }
    TQVTextHandle oText{WideString(p_wsText)};
    std::move_backward(s_aoLast, s_aoLast + c_iKept - 1, s_aoLast + c_iKept);
    s_aoLast[0] = oText;
    m_oText = std::move(oText);
}

// The old block is given back only once the text is copied: the text may lie in it.
void TQVSharedText::Set(WideStringView p_wsText) {
    if (p_wsText.empty()) {
        Release();
        return;
    }
    // Most texts fit in one byte per character: copied so at once, and again at two bytes
    // when a character does not fit.
    const std::size_t n = p_wsText.size();
    void* pMemory = ::operator new(sizeof(TBlock) + n);
    auto* pBlock = new (pMemory) TBlock{{1}, false, false, n};
    if (!NarrowToLatin1(p_wsText.data(), n, reinterpret_cast<unsigned char*>(pBlock + 1))) {
        pBlock->~TBlock();
        ::operator delete(pMemory);
        pMemory = ::operator new(sizeof(TBlock) + n * sizeof(char16_t));
        pBlock = new (pMemory) TBlock{{1}, true, false, n};
        std::memcpy(static_cast<void*>(pBlock + 1), p_wsText.data(), n * sizeof(char16_t));
    }
    Release();
    m_pBlock = pBlock;
}

// The old block is given back only once the text is copied: the text may lie in it.
void TQVSharedText::SetWide(WideStringView p_wsText) {
    TBlock* pBlock = nullptr;
    if (const std::size_t n = p_wsText.size(); n > 0) {
        void* pMemory = ::operator new(sizeof(TBlock) + n * sizeof(char16_t));
        pBlock = new (pMemory) TBlock{{1}, true, false, n};
        std::memcpy(static_cast<void*>(pBlock + 1), p_wsText.data(), n * sizeof(char16_t));
    }
    Release();
    m_pBlock = pBlock;
}

namespace {

// The characters a grown block has room for: its length rounded up to a power of two. The
// room of a block only grows with its length, so it never comes out smaller than before.
std::size_t RoomFor(std::size_t p_iLength) {
    return std::bit_ceil(std::max<std::size_t>(p_iLength, 64));
}

bool FitsOneByte(WideStringView p_wsText) {
    for (char16_t c : p_wsText)
        if (c > 255)
            return false;
    return true;
}

}  // namespace

void TQVSharedText::Append(WideStringView p_wsText) {
    if (p_wsText.empty())
        return;
    const std::size_t iOld = m_pBlock != nullptr ? m_pBlock->m_iLength : 0;
    const std::size_t iNew = iOld + p_wsText.size();
    const bool bWide = (m_pBlock != nullptr && m_pBlock->m_bWide) || !FitsOneByte(p_wsText);
    // In place: the only holder of a grown block of the right width with room left.
    if (m_pBlock != nullptr && m_pBlock->m_bRoom && m_pBlock->m_bWide == bWide &&
        m_pBlock->m_iHolders.load(std::memory_order_acquire) == 1 && iNew <= RoomFor(iOld)) {
        void* pEnd = reinterpret_cast<unsigned char*>(m_pBlock + 1) + iOld * (bWide ? sizeof(char16_t) : 1);
        if (bWide)
            std::memcpy(pEnd, p_wsText.data(), p_wsText.size() * sizeof(char16_t));
        else
            NarrowToLatin1(p_wsText.data(), p_wsText.size(), static_cast<unsigned char*>(pEnd));
        m_pBlock->m_iLength = iNew;
        return;
    }
    // A new block with room, the old text first.
    const std::size_t iRoom = RoomFor(iNew);
    void* pMemory = ::operator new(sizeof(TBlock) + iRoom * (bWide ? sizeof(char16_t) : 1));
    auto* pBlock = new (pMemory) TBlock{{1}, bWide, true, iNew};
    if (bWide) {
        auto* pChars = reinterpret_cast<char16_t*>(pBlock + 1);
        if (iOld > 0) {
            if (m_pBlock->m_bWide)
                std::memcpy(pChars, m_pBlock + 1, iOld * sizeof(char16_t));
            else
                WidenLatin1(reinterpret_cast<const unsigned char*>(m_pBlock + 1), iOld, pChars);
        }
        std::memcpy(pChars + iOld, p_wsText.data(), p_wsText.size() * sizeof(char16_t));
    } else {
        auto* pChars = reinterpret_cast<unsigned char*>(pBlock + 1);
        if (iOld > 0)
            std::memcpy(pChars, m_pBlock + 1, iOld);
        NarrowToLatin1(p_wsText.data(), p_wsText.size(), pChars + iOld);
    }
    Release();
    m_pBlock = pBlock;
}

void TQVSharedText::Free(TBlock* p_pBlock) noexcept {
    const std::size_t iChars = p_pBlock->m_bRoom ? RoomFor(p_pBlock->m_iLength) : p_pBlock->m_iLength;
    const std::size_t iBytes = sizeof(TBlock) + iChars * (p_pBlock->m_bWide ? sizeof(char16_t) : 1);
    p_pBlock->~TBlock();
    ::operator delete(p_pBlock, iBytes);
}

}  // namespace qv
