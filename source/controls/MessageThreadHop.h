#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

/** Hands a value from whatever thread has it to a function on the message thread: at once when
    called there, else posted; values posted before the message thread gets to them collapse
    into the latest. Destroying the hop drops a value still on its way. Create and destroy it on
    the message thread.
*/
template <typename Value>
class MessageThreadHop : private juce::AsyncUpdater
{
public:
    /** apply runs on the message thread. */
    explicit MessageThreadHop (std::function<void (Value)> applyOnMessageThread)
        : apply (std::move (applyOnMessageThread))
    {
    }

    ~MessageThreadHop() override { cancelPendingUpdate(); }

    /** Any thread. */
    void deliver (Value value)
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            apply (value);
            return;
        }

        posted = value;
        triggerAsyncUpdate();
    }

private:
    void handleAsyncUpdate() override { apply (posted.load()); }

    std::function<void (Value)> apply;
    std::atomic<Value> posted {};

    JUCE_DECLARE_NON_COPYABLE (MessageThreadHop)
};
