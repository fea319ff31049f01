// Memory for the engine's large, short-lived arrays and for its result rows. A comparison
// of large files makes hundreds of thousands of rows that live and die together; carving
// them from 2 MB regions instead of one heap block each saves the heap's bookkeeping and,
// where the system gives huge pages, most of the page faults.
#pragma once
#include <cstddef>
#include <new>
#include <vector>

namespace qv {

// Prepares a large buffer about to be filled: huge pages for the whole 2 MB pages inside it,
// and every page mapped at once. Only for buffers that will be filled: it costs memory for
// all of the range.
void AdviseLargeBuffer(const void* p_pStart, std::size_t p_iBytes);

// The allocator of the engine's large working arrays: a block of 256 KB or more is prepared
// by AdviseLargeBuffer. Reserve what will be filled, not more.
template <class T>
struct TQVLargeBufferAllocator {
    using value_type = T;
    TQVLargeBufferAllocator() = default;
    template <class U>
    TQVLargeBufferAllocator(const TQVLargeBufferAllocator<U>&) {}
    T* allocate(std::size_t p_iCount) {
        T* p = static_cast<T*>(::operator new(p_iCount * sizeof(T)));
        if (p_iCount * sizeof(T) >= (std::size_t{256} << 10)) AdviseLargeBuffer(p, p_iCount * sizeof(T));
        return p;
    }
    void deallocate(T* p_p, std::size_t p_iCount) noexcept { ::operator delete(p_p, p_iCount * sizeof(T)); }
    template <class U>
    bool operator==(const TQVLargeBufferAllocator<U>&) const {
        return true;
    }
};
template <class T>
using TQVLargeVector = std::vector<T, TQVLargeBufferAllocator<T>>;

// Slots of kRowSlotBytes from per-thread regions. A region goes back to the system when its
// last slot is freed (from any thread) and no thread carves from it any more; while its
// thread still carves from it and it holds no slot, it starts over from its beginning.
constexpr std::size_t kRowSlotBytes = 64;
void* AllocateRowSlot();
void FreeRowSlot(void* p_pSlot) noexcept;

}  // namespace qv
