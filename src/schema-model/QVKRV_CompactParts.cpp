// The shared text block: header, then the characters at one or two bytes each.
#include "QVKRV_CompactParts.h"

#include <cstring>
#include <new>

namespace qv {

WideString TQVSharedText::Get() const
{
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

void TQVSharedText::Set(WideStringView p_wsText)
{
    Release();
    if (p_wsText.empty())
        return;
    // Most texts fit in one byte per character: copied so at once, and again at two bytes
    // when a character does not fit.
    const std::size_t n = p_wsText.size();
    void* pMemory = ::operator new(sizeof(TBlock) + n);
    auto* pBlock = new (pMemory) TBlock{{1}, false, n};
    if (!NarrowToLatin1(p_wsText.data(), n, reinterpret_cast<unsigned char*>(pBlock + 1))) {
        pBlock->~TBlock();
        ::operator delete(pMemory);
        pMemory = ::operator new(sizeof(TBlock) + n * sizeof(char16_t));
        pBlock = new (pMemory) TBlock{{1}, true, n};
        std::memcpy(static_cast<void*>(pBlock + 1), p_wsText.data(), n * sizeof(char16_t));
    }
    m_pBlock = pBlock;
}

void TQVSharedText::Append(WideStringView p_wsText)
{
    WideString wsText = Get();
    wsText += p_wsText;
    Set(wsText);
}

void TQVSharedText::Release() noexcept
{
    TBlock* pBlock = m_pBlock;
    m_pBlock = nullptr;
    if (pBlock == nullptr || pBlock->m_iHolders.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    pBlock->~TBlock();
    ::operator delete(pBlock);
}

}  // namespace qv
