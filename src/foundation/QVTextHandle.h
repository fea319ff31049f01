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
// A handle may also refer to a text that another owner keeps (Kept): no copy and no count.
class TQVTextHandle {
public:
    TQVTextHandle() = default;
    explicit TQVTextHandle(WideString p_wsText)
        : m_iBits(p_wsText.empty() ? 0 : reinterpret_cast<std::uintptr_t>(new TShared{std::move(p_wsText)})) {}
    TQVTextHandle(const TQVTextHandle& p_oOther) noexcept : m_iBits(p_oOther.m_iBits) { Retain(); }
    TQVTextHandle(TQVTextHandle&& p_oOther) noexcept : m_iBits(std::exchange(p_oOther.m_iBits, 0)) {}
    TQVTextHandle& operator=(TQVTextHandle p_oOther) noexcept {
        std::swap(m_iBits, p_oOther.m_iBits);
        return *this;
    }
    ~TQVTextHandle() { Release(); }

    // A handle to a text its owner keeps as it is for longer than this handle and every copy
    // of it (a name in a compared structure, which outlives the result tree built from it).
    // An empty text gives an empty handle.
    static TQVTextHandle Kept(const WideString& p_wsText) {
        TQVTextHandle oHandle;
        if (!p_wsText.empty()) oHandle.m_iBits = reinterpret_cast<std::uintptr_t>(&p_wsText) | c_iKept;
        return oHandle;
    }
    // A text made for the call is kept by nobody.
    static TQVTextHandle Kept(const WideString&&) = delete;

    const WideString& Get() const {
        if (m_iBits == 0) return Empty();
        if (IsKept()) return *reinterpret_cast<const WideString*>(m_iBits & ~c_iKept);
        return Shared()->m_wsText;
    }
    bool IsEmpty() const { return m_iBits == 0; }
    // The handle refers to a text another owner keeps: it holds no copy of its own.
    bool IsKept() const { return (m_iBits & c_iKept) != 0; }

private:
    struct TShared {
        WideString m_wsText;
        std::atomic<std::uint32_t> m_iHolders{1};
    };
    // The lowest bit marks a kept text; a shared block and a text are both aligned wider.
    static constexpr std::uintptr_t c_iKept = 1;
    static_assert(alignof(TShared) > 1 && alignof(WideString) > 1, "the lowest bit marks a kept text");

    static const WideString& Empty() {
        static const WideString s_wsEmpty;
        return s_wsEmpty;
    }
    TShared* Shared() const { return reinterpret_cast<TShared*>(m_iBits); }
    void Retain() const noexcept {
        if (m_iBits != 0 && !IsKept()) Shared()->m_iHolders.fetch_add(1, std::memory_order_relaxed);
    }
    void Release() noexcept {
        if (m_iBits != 0 && !IsKept() && Shared()->m_iHolders.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete Shared();
    }

    // A TShared*, or a kept text's address with c_iKept set; 0 when empty.
    std::uintptr_t m_iBits = 0;
};

}  // namespace qv
