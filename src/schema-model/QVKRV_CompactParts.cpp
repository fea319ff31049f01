// The shared text block: header, then the characters at one or two bytes each.
#include "QVKRV_CompactParts.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qv {

WideString TQVSharedText::Get() const
{
    if (m_pBlock == nullptr)
        return {};
    WideString wsText(m_pBlock->m_iLength, u'\0');
    const void* pChars = m_pBlock + 1;
    if (m_pBlock->m_bWide) {
        std::memcpy(wsText.data(), pChars, m_pBlock->m_iLength * sizeof(char16_t));
    } else {
        const auto* pBytes = static_cast<const unsigned char*>(pChars);
        std::copy(pBytes, pBytes + m_pBlock->m_iLength, wsText.data());
    }
    return wsText;
}

void TQVSharedText::Set(WideStringView p_wsText)
{
    Release();
    if (p_wsText.empty())
        return;
    const bool bWide = std::any_of(p_wsText.begin(), p_wsText.end(), [](char16_t c) { return c > 0xFF; });
    const std::size_t iCharBytes = bWide ? sizeof(char16_t) : 1;
    void* pMemory = ::operator new(sizeof(TBlock) + p_wsText.size() * iCharBytes);
    auto* pBlock = new (pMemory) TBlock{{1}, bWide, p_wsText.size()};
    void* pChars = pBlock + 1;
    if (bWide)
        std::memcpy(pChars, p_wsText.data(), p_wsText.size() * sizeof(char16_t));
    else
        std::copy(p_wsText.begin(), p_wsText.end(), static_cast<unsigned char*>(pChars));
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
