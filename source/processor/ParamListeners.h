#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>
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

/** Runs a function when a state property changes (synchronously, on the changing thread), and
    once with the current value when made. */
template <typename T>
class QorNA_ParamListener final : public ListenerBase,
                                  private juce::Value::Listener
{
public:
    using Value = std::remove_cv_t<std::remove_reference_t<T>>;

    QorNA_ParamListener (const juce::Value& source, std::function<void (T)> f)
        : function (std::move (f))
    {
        value.referTo (source);
        value.addListener (this);
        deliver();
    }

    ~QorNA_ParamListener() override { value.removeListener (this); }

private:
    void valueChanged (juce::Value&) override { deliver(); }

    void deliver()
    {
        if constexpr (std::is_same_v<Value, bool>)
        {
            function ((bool) value.getValue());
        }
        else
        {
            const auto v = (float) (double) value.getValue();
            if (std::isfinite (v))
                function (v);
        }
    }

    juce::Value value;
    std::function<void (T)> function;
};
