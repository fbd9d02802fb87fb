#pragma once

#include <cstddef>

/** Counts heap allocations (every form of global operator new) made on the calling thread while
    a scope is open. The test binary replaces the global operators, so the count covers JUCE and
    the standard library as well as our own code.

    @code
    AllocationCounter::Scope scope;
    engine.processBlock (buffer, key, sideChain);
    EXPECT_EQ (scope.count(), 0);
    @endcode
*/
namespace AllocationCounter
{
    class Scope
    {
    public:
        Scope() noexcept;
        ~Scope();

        /** Allocations on this thread since the scope opened. */
        std::size_t count() const noexcept;

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        std::size_t startCount;
        bool wasCounting;
    };
}
