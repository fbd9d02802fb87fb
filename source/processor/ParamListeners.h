#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <type_traits>

/** Common base so the processor can own listeners of every value type in one list. */
class ListenerBase
{
public:
    virtual ~ListenerBase() = default;
};

/** Runs a function when an automatable parameter changes, and once with the current value when
    made. The function runs on whichever thread sets the parameter (host automation, message
    thread, sometimes the audio thread): it must not lock or allocate. */
template <typename T>
class QorParamListener final : public ListenerBase,
                               private juce::AudioProcessorParameter::Listener
{
public:
    using Value = std::remove_cv_t<std::remove_reference_t<T>>;

    QorParamListener (juce::RangedAudioParameter& p, std::function<void (T)> f)
        : parameter (p), function (std::move (f))
    {
        parameter.addListener (this);
        deliver (parameter.getValue());
    }

    ~QorParamListener() override { parameter.removeListener (this); }

private:
    void parameterValueChanged (int, float newValue) override { deliver (newValue); }
    void parameterGestureChanged (int, bool) override {}

    void deliver (float normalised)
    {
        const float v = parameter.convertFrom0to1 (normalised);

        // A non-finite host value passes the framework's clamps; never let it reach the engine.
        if (! std::isfinite (v))
            return;

        if constexpr (std::is_same_v<Value, bool>)
            function (v != 0.0f);
        else if constexpr (std::is_same_v<Value, int>)
            function ((int) v);
        else
            function (v);
    }

    juce::RangedAudioParameter& parameter;
    std::function<void (T)> function;
};

/** Where a state-property listener runs its function. */
enum class StateListenerRoute
{
    /** On the thread that changes the property, synchronously (the engine's listeners). */
    callingThread,
    /** On the message thread: a change made there runs at once, a change made on another thread
        (a host restoring the state) is posted there with the value it set (the editor's
        listeners, which touch components). */
    messageThread
};

/** Runs a function when a state property changes, and once with the current value when made
    (on the constructing thread). `route` says on which thread a change runs the function. */
template <typename T>
class QorNA_ParamListener final : public ListenerBase,
                                  private juce::Value::Listener
{
public:
    using Value = std::remove_cv_t<std::remove_reference_t<T>>;

    QorNA_ParamListener (const juce::Value& source, std::function<void (T)> f,
                         StateListenerRoute route = StateListenerRoute::callingThread)
        : function (std::move (f))
    {
        if (route == StateListenerRoute::messageThread)
            poster = std::make_unique<Poster> (*this);

        value.referTo (source);
        value.addListener (this);
        deliver (read());
    }

    /** Message thread for the message-thread route (a posted change is dropped). */
    ~QorNA_ParamListener() override { value.removeListener (this); }

    /** Runs a change posted from another thread now, if one waits. Message thread. */
    void deliverPendingChange()
    {
        if (poster != nullptr)
            poster->handleUpdateNowIfNeeded();
    }

private:
    /** Carries the newest value set on another thread to the message thread. */
    class Poster final : public juce::AsyncUpdater
    {
    public:
        explicit Poster (QorNA_ParamListener& l) : listener (l) {}
        ~Poster() override { cancelPendingUpdate(); }

        void post (Value v)
        {
            pending.store (v);
            triggerAsyncUpdate();
        }

        void handleAsyncUpdate() override { listener.deliver (pending.load()); }

    private:
        QorNA_ParamListener& listener;
        std::atomic<Value> pending {};
    };

    void valueChanged (juce::Value&) override
    {
        const auto v = read();

        if (poster != nullptr && ! juce::MessageManager::existsAndIsCurrentThread())
            poster->post (v);
        else
            deliver (v);
    }

    Value read() const
    {
        if constexpr (std::is_same_v<Value, bool>)
            return (bool) value.getValue();
        else
            return (float) (double) value.getValue();
    }

    void deliver (Value v)
    {
        if constexpr (std::is_same_v<Value, bool>)
            function (v);
        else if (std::isfinite (v))
            function (v);
    }

    juce::Value value;
    std::function<void (T)> function;
    std::unique_ptr<Poster> poster;
};
