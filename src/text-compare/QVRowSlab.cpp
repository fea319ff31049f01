// The row slots and the huge-page advice.
#include "QVRowSlab.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <new>

namespace qv {

namespace {

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

constexpr std::uintptr_t kPageBytes = 4096;
constexpr std::uintptr_t kHugePageBytes = std::uintptr_t{2} << 20;

}  // namespace

void AdviseLargeBuffer(const void* p_pStart, std::size_t p_iBytes) {
    const auto iFrom = reinterpret_cast<std::uintptr_t>(p_pStart);
    const std::uintptr_t iTo = iFrom + p_iBytes;
    const std::uintptr_t iHugeFrom = (iFrom + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const std::uintptr_t iHugeTo = iTo & ~(kHugePageBytes - 1);
    if (iHugeTo > iHugeFrom) madvise(reinterpret_cast<void*>(iHugeFrom), iHugeTo - iHugeFrom, MADV_HUGEPAGE);
    // One call maps every page of the buffer: a fault per page costs far more, above all
    // in a virtual machine. A system without the call maps the pages as they are touched.
    const std::uintptr_t iPageFrom = (iFrom + kPageBytes - 1) & ~(kPageBytes - 1);
    const std::uintptr_t iPageTo = iTo & ~(kPageBytes - 1);
    if (iPageTo > iPageFrom) madvise(reinterpret_cast<void*>(iPageFrom), iPageTo - iPageFrom, MADV_POPULATE_WRITE);
}

namespace {

constexpr std::size_t kRegionBytes = std::size_t{2} << 20;

// Always: m_iUsers is the number of slots handed out and not yet freed, plus one while a
// thread carves from the region. The slots follow the header.
struct TQVRowRegion {
    std::atomic<long> m_iUsers{1};
    char* m_pNext = nullptr;
    char* m_pPrepared = nullptr;  // the pages below are mapped
    char* m_pEnd = nullptr;
};
constexpr std::size_t kHeaderBytes = 64;
constexpr std::size_t kPrepareStepBytes = 64 << 10;
static_assert(sizeof(TQVRowRegion) <= kHeaderBytes, "the region header fits before the first slot");

// Regions alive in the process: a comparison that already fills one gets huge pages for
// the next, a small one keeps to the pages it touches.
std::atomic<long> g_iLiveRegions{0};

[[maybe_unused]] TQVRowRegion* NewRegion() {  // unused where rows are heap blocks (sanitizers)
    // A region is aligned to its size, so a slot finds its region by clearing the low bits.
    void* p = mmap(nullptr, 2 * kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const auto iBase = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t iAligned = (iBase + kRegionBytes - 1) & ~(kRegionBytes - 1);
    if (iAligned > iBase) munmap(p, iAligned - iBase);
    const std::uintptr_t iTail = iAligned + kRegionBytes;
    if (iBase + 2 * kRegionBytes > iTail) munmap(reinterpret_cast<void*>(iTail), iBase + 2 * kRegionBytes - iTail);
    char* pRegion = reinterpret_cast<char*>(iAligned);
    const bool bLarge = g_iLiveRegions.fetch_add(1, std::memory_order_relaxed) > 0;
    if (bLarge) AdviseLargeBuffer(pRegion, kRegionBytes);
    auto* pHeader = new (pRegion) TQVRowRegion;
    pHeader->m_pNext = pRegion + kHeaderBytes;
    pHeader->m_pEnd = pRegion + kRegionBytes;
    pHeader->m_pPrepared = bLarge ? pHeader->m_pEnd : pRegion + kPageBytes;
    return pHeader;
}

void ReleaseRegion(TQVRowRegion* p_pRegion) noexcept {
    if (p_pRegion->m_iUsers.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    p_pRegion->~TQVRowRegion();
    munmap(p_pRegion, kRegionBytes);
    g_iLiveRegions.fetch_sub(1, std::memory_order_relaxed);
}

// The region this thread carves from; given up when the thread ends.
struct TQVCurrentRegion {
    TQVRowRegion* m_pRegion = nullptr;
    ~TQVCurrentRegion() {
        if (m_pRegion) ReleaseRegion(m_pRegion);
    }
};
thread_local TQVCurrentRegion t_oCurrent;

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer every row is a heap block of its own, so that it sees a row
// used after it was freed.
void* AllocateRowSlot() { return ::operator new(kRowSlotBytes); }
void FreeRowSlot(void* p_pSlot) noexcept { ::operator delete(p_pSlot); }
#else
void* AllocateRowSlot() {
    TQVRowRegion*& pRegion = t_oCurrent.m_pRegion;
    if (pRegion && pRegion->m_iUsers.load(std::memory_order_acquire) == 1)
        pRegion->m_pNext = reinterpret_cast<char*>(pRegion) + kHeaderBytes;  // every slot came back
    if (!pRegion || pRegion->m_pNext + kRowSlotBytes > pRegion->m_pEnd) {
        TQVRowRegion* pNew = NewRegion();
        if (pRegion) ReleaseRegion(pRegion);
        pRegion = pNew;
    }
    if (pRegion->m_pNext + kRowSlotBytes > pRegion->m_pPrepared) {
        // The first region of a thread is mapped a step at a time, as rows come.
        AdviseLargeBuffer(pRegion->m_pPrepared, kPrepareStepBytes);
        pRegion->m_pPrepared += kPrepareStepBytes;
    }
    pRegion->m_iUsers.fetch_add(1, std::memory_order_relaxed);
    void* p = pRegion->m_pNext;
    pRegion->m_pNext += kRowSlotBytes;
    return p;
}

void FreeRowSlot(void* p_pSlot) noexcept {
    const auto iRegion = reinterpret_cast<std::uintptr_t>(p_pSlot) & ~(kRegionBytes - 1);
    ReleaseRegion(reinterpret_cast<TQVRowRegion*>(iRegion));
}
#endif

}  // namespace qv
