// A text that never changes once made, held by many at once: one counted copy in memory and
// one pointer per holder, for structures with a text on each of hundreds of thousands of
// entries (the nodes of a comparison tree and their records).
#pragma once
#include <atomic>
#include <cstdint>
#include <utility>

#include "QVText.h"

namespace qv {

// An empty handle holds no copy; copies of a handle share the text. The text cannot be
// changed through a handle: a holder that needs another text takes another handle.
class TQVTextHandle {
public:
    TQVTextHandle() = default;
    explicit TQVTextHandle(WideString p_wsText) : m_pShared(p_wsText.empty() ? nullptr : new TShared{std::move(p_wsText)}) {}
    TQVTextHandle(const TQVTextHandle& p_oOther) noexcept : m_pShared(p_oOther.m_pShared) { Retain(); }
    TQVTextHandle(TQVTextHandle&& p_oOther) noexcept : m_pShared(std::exchange(p_oOther.m_pShared, nullptr)) {}
    TQVTextHandle& operator=(TQVTextHandle p_oOther) noexcept {
        std::swap(m_pShared, p_oOther.m_pShared);
        return *this;
    }
    ~TQVTextHandle() { Release(); }

    const WideString& Get() const { return m_pShared != nullptr ? m_pShared->m_wsText : Empty(); }
    bool IsEmpty() const { return m_pShared == nullptr; }

private:
    struct TShared {
        WideString m_wsText;
        std::atomic<std::uint32_t> m_iHolders{1};
    };
    static const WideString& Empty() {
        static const WideString s_wsEmpty;
        return s_wsEmpty;
    }
    void Retain() const noexcept {
        if (m_pShared != nullptr) m_pShared->m_iHolders.fetch_add(1, std::memory_order_relaxed);
    }
    void Release() noexcept {
        if (m_pShared != nullptr && m_pShared->m_iHolders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete m_pShared;
    }

    TShared* m_pShared = nullptr;
};

}  // namespace qv
