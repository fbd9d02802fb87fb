/*
 * Replaces the global allocation operators with versions built on malloc and posix_memalign that
 * add to a per-thread total while counting is switched on. The throwing forms go through two
 * helpers, one plain and one aligned, and the nothrow forms wrap the same helpers. A Scope
 * switches counting on for its thread and reports how far the total has moved since it opened.
 * Scopes may nest, provided they close in reverse order on the thread that opened them.
 */
#include "support/AllocationCounter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace
{
    // Plain thread-locals of trivial type: reading them never allocates.
    thread_local bool counting = false;
    // Never reset; scopes work with differences, so an inner scope cannot disturb an outer one.
    thread_local std::size_t allocations = 0;

    void noteAllocation() noexcept
    {
        if (counting)
            ++allocations;
    }

    void* allocate (std::size_t size)
    {
        noteAllocation();

        // malloc may return null for a size of 0, which would look like a failure here, while
        // operator new has to return a non-null pointer. Hence the 1.
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        noteAllocation();

        void* p = nullptr;
        // posix_memalign wants a power of two that is a multiple of the pointer size. With 8-byte
        // pointers an alignment of 4 is raised to 8, and 64 stays 64.
        const auto align = std::max ((std::size_t) alignment, sizeof (void*));

        if (posix_memalign (&p, align, size == 0 ? 1 : size) == 0)
            return p;

        throw std::bad_alloc();
    }
} // namespace

AllocationCounter::Scope::Scope() noexcept
    : startCount (allocations), wasCounting (counting)
{
    counting = true;
}

// Restores the earlier setting instead of clearing it, so an outer scope goes on counting. If the
// outer opens at 10 and the inner at 12, one more allocation makes their counts 3 and 1.
AllocationCounter::Scope::~Scope()
{
    counting = wasCounting;
}

std::size_t AllocationCounter::Scope::count() const noexcept
{
    return allocations - startCount;
}

//==============================================================================
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }

// Catching here turns the helper's bad_alloc into the null result that nothrow callers test for;
// an exception leaving a noexcept function would end the program.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

// Memory from malloc and from posix_memalign is released alike by free, so the forms below can
// ignore size and alignment. Frees leave the total as it is.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
