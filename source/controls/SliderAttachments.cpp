/*
 * Two bindings keep a slider equal to a stored value: one goes through a
 * juce::ParameterAttachment, the other through a juce::Value. A slider move runs
 * sliderValueChanged, which writes the store; a change of the store runs the other way into
 * slider.setValue. Whichever direction starts raises ignoreCallbacks, so the echo it causes
 * returns at once instead of looping. Both constructors give the slider its range before its first
 * value, since the slider limits a value to the range it has at that moment.
 */
#include "controls/SliderAttachments.h"

#include <cmath>

QorSliderParameterAttachment::QorSliderParameterAttachment (juce::RangedAudioParameter& parameter, juce::Slider& s,
                                                            juce::UndoManager* undoManager)
    : slider (s),
      attachment (
          parameter, [this] (float f)
          { setValue (f); },
          undoManager)
{
    // The slider keeps both text functions, and they hold the parameter by reference, so the
    // parameter must exist whenever the slider converts text.
    slider.valueFromTextFunction = [&parameter] (const juce::String& text)
    {
        return (double) parameter.convertFrom0to1 (parameter.getValueForText (text));
    };
    slider.textFromValueFunction = [&parameter] (double v)
    {
        return parameter.getText (parameter.convertTo0to1 ((float) v), 0);
    };
    // The default is stored as a proportion and the slider wants real units: in a linear range of
    // -60 to 0, a default of 0.5 becomes -30.
    slider.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()));

    // The slider's range follows the parameter's mapping, over whatever start and end the slider
    // range has when it converts.
    const auto parameterRange = parameter.getNormalisableRange();
    // Works on a copy captured by value, so the functions below need neither the parameter nor
    // this object. Conversion functions the parameter's range may carry are kept; only the ends
    // change.
    const auto withEnds = [parameterRange] (double start, double end)
    {
        auto r = parameterRange;
        r.start = (float) start;
        r.end = (float) end;
        return r;
    };

    juce::NormalisableRange<double> sliderRange {
        (double) parameterRange.start, (double) parameterRange.end,
        [withEnds] (double start, double end, double proportion)
        { return (double) withEnds (start, end).convertFrom0to1 ((float) proportion); },
        [withEnds] (double start, double end, double v)
        { return (double) withEnds (start, end).convertTo0to1 ((float) v); },
        [withEnds] (double start, double end, double v)
        { return (double) withEnds (start, end).snapToLegalValue ((float) v); }
    };
    // With conversion functions present the range ignores interval and skew when converting and
    // snapping; they are copied for code that reads them directly, such as the slider choosing its
    // number of decimals.
    sliderRange.interval = parameterRange.interval;
    sliderRange.skew = parameterRange.skew;
    sliderRange.symmetricSkew = parameterRange.symmetricSkew;
    slider.setNormalisableRange (sliderRange);

    // Comes before addListener, so the first value is shown without a call to sliderValueChanged.
    attachment.sendInitialUpdate();
    slider.valueChanged();
    slider.addListener (this);
}

QorSliderParameterAttachment::~QorSliderParameterAttachment()
{
    slider.removeListener (this);
}

void QorSliderParameterAttachment::setValue (float newValue)
{
    if (ignoreCallbacks)
        return;

    // The notification must be synchronous: listeners then run while the flag is still up. A later
    // one would find it down and write the value back to the parameter.
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    slider.setValue (newValue, juce::sendNotificationSync);
}

void QorSliderParameterAttachment::sliderValueChanged (juce::Slider*)
{
    if (ignoreCallbacks)
        return;

    const auto v = (float) slider.getValue();
    if (! std::isfinite (v))
        return;

    // Held while writing, so the parameter's echo leaves the slider at the value it was moved to.
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    // Opens no gesture of its own; sliderDragStarted and sliderDragEnded have to enclose it.
    attachment.setValueAsPartOfGesture (v);
}

void QorSliderParameterAttachment::sliderDragStarted (juce::Slider*)
{
    attachment.beginGesture();
}

void QorSliderParameterAttachment::sliderDragEnded (juce::Slider*)
{
    attachment.endGesture();
}

//==============================================================================
NA_QorSliderParameterAttachment::NA_QorSliderParameterAttachment (juce::Value& v, juce::Slider& s,
                                                                  juce::NormalisableRange<double> r, double midPoint,
                                                                  juce::UndoManager* um,
                                                                  std::function<float (float)> toSlider,
                                                                  std::function<float (float)> toValue)
    : slider (s),
      undoManager (um),
      range (std::move (r)),
      valueToSlider (std::move (toSlider)),
      sliderToValue (std::move (toValue))
{
    // The skew comes from a logarithm of midPoint's place in the range, which has no usable result
    // at either end. For 0 to 100 with midPoint 25 it is log 0.5 / log 0.25 = 0.5. Otherwise the
    // range keeps the skew it came with.
    if (range.start < midPoint && midPoint < range.end)
    {
        range.symmetricSkew = false;
        range.setSkewForCentre (midPoint);
    }

    slider.setNormalisableRange (range);
    slider.valueChanged();
    slider.addListener (this);

    // Makes the member share v's source, so writes reach the property itself. Listening starts
    // afterwards because referTo notifies listeners already registered.
    value.referTo (v);
    value.addListener (this);

    // The slider is already being listened to, so a notification here would write the value back:
    // a stored 120 in a range to 100 shows as 100 but stays 120.
    if (const auto shown = storedToSlider ((float) value.getValue()))
        slider.setValue (*shown, juce::dontSendNotification);
}

NA_QorSliderParameterAttachment::~NA_QorSliderParameterAttachment()
{
    value.removeListener (this);
    slider.removeListener (this);
}

std::optional<float> NA_QorSliderParameterAttachment::storedToSlider (float stored) const
{
    // The finite test follows the mapping, so it also catches a finite stored value that the
    // mapping turns into an infinity.
    const auto shown = valueToSlider != nullptr ? valueToSlider (stored) : stored;

    // A crafted state or preset can hold "nan" or "inf"; the slider keeps its value then.
    if (! std::isfinite (shown))
        return std::nullopt;

    return shown;
}

void NA_QorSliderParameterAttachment::valueChanged (juce::Value&)
{
    // A host restoring its state changes the property on its own thread: the slider, its text box
    // and its listeners are touched only on the message thread.
    toMessageThread.deliver ((float) value.getValue());
}

void NA_QorSliderParameterAttachment::showStoredValue (float stored)
{
    if (ignoreCallbacks)
        return;

    const auto shown = storedToSlider (stored);
    if (! shown)
        return;

    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    slider.setValue (*shown, juce::sendNotificationSync);
    // setValue skips its notifications when the value is unchanged; this call runs the slider's
    // own hook in that case too.
    slider.valueChanged();
}

void NA_QorSliderParameterAttachment::sliderValueChanged (juce::Slider*)
{
    if (ignoreCallbacks)
        return;

    auto stored = (float) slider.getValue();
    if (sliderToValue != nullptr)
        stored = sliderToValue (stored);

    if (! std::isfinite (stored))
        return;

    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    // The Value notifies synchronously, so valueChanged runs inside this assignment and the flag
    // must already be up.
    value = (double) stored;
}

void NA_QorSliderParameterAttachment::sliderDragStarted (juce::Slider*)
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
}

//==============================================================================
NA_QorSliderAttachment::NA_QorSliderAttachment (juce::Value& value, juce::Slider& slider,
                                                juce::NormalisableRange<double> range, double midPoint,
                                                juce::UndoManager* um,
                                                std::function<float (float)> valueToSlider,
                                                std::function<float (float)> sliderToValue)
    : undoManager (um),
      attachment (std::make_unique<NA_QorSliderParameterAttachment> (value, slider, std::move (range), midPoint, um,
                                                                     std::move (valueToSlider),
                                                                     std::move (sliderToValue)))
{
}
