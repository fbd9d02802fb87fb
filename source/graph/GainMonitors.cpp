/*
 * Draws the meter strip and drives it from the display's vertical blank. Each blank goes through
 * handleVBlank, which paces it, to consumePendingFrames, which takes one frame per channel from
 * the meter feed, moves the bar models, refreshes the readouts and asks for a repaint.
 * setMeterBounds has to run before painting makes sense, because it gives the models their
 * geometry and sets the bar widths and the rest position. The processor sees the strip through an
 * atomic pointer and a flag, set in the constructor and cleared in the destructor.
 */
#include "graph/GainMonitors.h"

#include "controls/GuiScale.h"
#include "controls/GuiSeams.h"
#include "controls/MainPanelToggleLooks.h"
#include "processor/Constants.h"
#include "processor/PluginProcessor.h"

#include <algorithm>

// Both channels of a column are built on the same readout's held value, so a stereo pair shares
// one peak number.
GainMonitors::GainMonitors (QorWrenAudioProcessor& p)
    : processor (&p),
      inputModels { { p.graphZoomFloor, inputReadout.heldValue }, { p.graphZoomFloor, inputReadout.heldValue } },
      outputModels { { p.graphZoomFloor, outputReadout.heldValue }, { p.graphZoomFloor, outputReadout.heldValue } },
      gainReductionModels { { p.graphZoomFloor, gainReductionReadout.heldValue },
                            { p.graphZoomFloor, gainReductionReadout.heldValue } },
      sourceToggle (new SideChainButton_LAF()),
      channelCount (&p.mainChannelCount),
      inputRuler (&p.graphZoomFloor, &p.graphGridStep, p.mainChannelCount),
      outputRuler (&p.graphZoomFloor, &p.graphGridStep, p.mainChannelCount),
      gainReductionRuler (&p.graphZoomFloor, &p.graphGridStep, p.mainChannelCount),
      lastConsumeTime (GuiSeams::millisecondCounterHiRes()),
      feed (p.meterFeed)
{
    // The parent is then not painted behind the strip, so paint has to fill the whole area itself.
    setOpaque (true);

    for (auto* ruler : { &gainReductionRuler, &inputRuler, &outputRuler })
    {
        ruler->setInterceptsMouseClicks (false, true);
        addAndMakeVisible (ruler);
    }

    // The pointer is stored before the flag, both with release order: a thread that acquires the
    // flag as true also sees the pointer.
    p.levelMeters.store (this, std::memory_order_release);
    p.levelMetersEnabled.store (true, std::memory_order_release);
}

GainMonitors::~GainMonitors()
{
    // The engine feeds only the FIFOs it owns, never this component; clearing the flag first
    // stops the feed before the readers go.
    processor->levelMetersEnabled.store (false, std::memory_order_release);
    // The exchange compares with the stored juce::Component pointer and clears it only if it is
    // still this strip. If another strip has registered meanwhile, its entry stays.
    auto* self = static_cast<juce::Component*> (this);
    processor->levelMeters.compare_exchange_strong (self, nullptr, std::memory_order_acq_rel);
    // The callback captures this, so it is detached before the members it uses are destroyed.
    vblank = {};
}

int GainMonitors::shownChannels() const noexcept
{
    // The clamp keeps each per-channel loop inside the two-element model arrays, whatever count
    // the processor holds.
    return std::clamp (channelCount->load(), 0, MeterFeed::meterChannels);
}

// Models and rulers are placed in the strip's own coordinates, the toggle and captions in the
// editor's, hence the added x. Gain reduction sits at the left edge, input in the middle and
// output at the right: with width 130, scale 1 and groups 30 wide they start at 0, 50 and 100.
// Call it again after a channel count change, since paint follows the new count at once while the
// column widths are set only here.
void GainMonitors::setMeterBounds (const float& x, const float& y, const float& width, const float& height)
{
    const float s = getGuiScale().scale;
    guiScale = s;

    // One column of 30 or two of 15 scaled pixels, so a group is 30 wide either way. A count of 0
    // is laid out like mono, though shownChannels then draws nothing.
    const int n = channelCount->load() < 2 ? 1 : 2;
    const float b = n == 1 ? s * 30.0f : s * 15.0f;
    const float groupWidth = (float) n * b;

    barThickness = trackThickness = b - s;
    gradientScale = 6.0f * s;
    // handleVBlank compares the bar ends with this y, half a scaled pixel above the bottom: 299.5
    // for height 300 at scale 1.
    restLimit = height - s / 2.0f;

    const float inputX = (width - groupWidth) / 2.0f;
    const float outputX = width - groupWidth;

    for (int i = 0; i < n; ++i)
    {
        const float column = (float) i * b;
        gainReductionModels[i].setGeometry (column, 0.0f, b, height, s);
        inputModels[i].setGeometry (inputX + column, 0.0f, b, height, s);
        outputModels[i].setGeometry (outputX + column, 0.0f, b, height, s);
    }

    auto& toggleLook = *sourceToggle.look;
    toggleLook.roundTopLeft = toggleLook.roundTopRight = toggleLook.roundBottomRight = toggleLook.roundBottomLeft = true;
    // The toggle shares the input column's x and width, but its y is fixed at 405 scaled pixels
    // and ignores y and height.
    sourceToggle.setBoundsScaled (x + inputX, 405.0f * s, groupWidth, 16.0f * s, s, false);

    setBounds ((int) x, (int) (y + 20.0f * s - s / 2.0f), (int) width, (int) height);

    // Each ruler starts one scaled pixel down and takes that pixel off its height, so it ends
    // level with the strip.
    gainReductionRuler.setBoundsScaled (0.0f, s, groupWidth, height);
    inputRuler.setBoundsScaled (inputX, s, groupWidth, height);
    outputRuler.setBoundsScaled (outputX, s, groupWidth, height);

    for (auto* readout : { &inputReadout, &outputReadout, &gainReductionReadout })
        readout->setFont (futuraMediumFont().withHeight (10.0f * s));

    const auto placeCaption = [&] (juce::Label& caption, float cx)
    {
        caption.setFont (futuraMediumFont().withHeight (11.0f * s));
        caption.setBounds ((int) cx, (int) (y - 14.0f * s), (int) groupWidth, (int) (14.0f * s));
    };

    placeCaption (inputCaption, x + inputX);
    placeCaption (outputCaption, x + outputX);
    placeCaption (gainReductionCaption, x);
}

void GainMonitors::initLabels()
{
    for (auto* readout : { &gainReductionReadout, &inputReadout, &outputReadout })
    {
        readout->setJustificationType (juce::Justification::centred);
        readout->setColour (juce::Label::textColourId, lightColour);
    }

    // These texts stand until a model first reports a changed peak; the gain reduction starts as
    // "0.0".
    gainReductionReadout.setText (juce::String (0.0f, 1), juce::dontSendNotification);
    inputReadout.setText ("-INF", juce::dontSendNotification);
    outputReadout.setText ("-INF", juce::dontSendNotification);

    for (const auto& [caption, text] : { std::pair { &inputCaption, "IN" }, { &outputCaption, "OUT" }, { &gainReductionCaption, "GR" } })
    {
        caption->setText (text, juce::dontSendNotification);
        caption->setColour (juce::Label::textColourId, captionColour);
        caption->setJustificationType (juce::Justification::centred);
    }
}

namespace
{
    /** The area juce::Graphics::drawLine covers for a vertical line with butt ends: filled as a
        rectangle, it takes a fraction of the path's rasterising time (the meters draw twelve of
        them on every display frame). */
    juce::Rectangle<float> verticalLineArea (const juce::Line<float>& line, float thickness) noexcept
    {
        // The line's x is the middle of the bar, and min and abs accept either direction: a line
        // at x 15 from y 300 up to 120, 14 thick, gives x 8 to 22, y 120 and height 180.
        return juce::Rectangle<float> (line.getStartX() - thickness / 2.0f, std::min (line.getStartY(), line.getEndY()),
                                       thickness, std::abs (line.getEndY() - line.getStartY()));
    }
}

void GainMonitors::paint (juce::Graphics& g)
{
    g.fillAll (darkColour);

    // Read once, so tracks and bars of one paint agree even if the count changes meanwhile.
    const int channels = shownChannels();

    // The translucent black of the tracks lands only on the background, so it is drawn as the
    // opaque colour it makes there: the renderer then writes pixels instead of blending them.
    g.setColour (darkColour.overlaidWith (juce::Colour (0x1a000000)));

    for (int c = 0; c < channels; ++c)
    {
        g.fillRect (verticalLineArea (inputModels[c].track, trackThickness));
        g.fillRect (verticalLineArea (outputModels[c].track, trackThickness));
    }

    for (int c = 0; c < channels; ++c)
        g.fillRect (verticalLineArea (gainReductionModels[c].track, trackThickness));

    // The editor sets the gradient after building the meters; a gradient of fewer than two
    // colours cannot fill anything (the renderer would read colours that are not there).
    if (levelGradient.getNumColours() >= 2)
    {
        // One gradient in strip coordinates serves all level bars, so a colour belongs to a height
        // in the strip and not to a bar's length.
        g.setGradientFill (levelGradient);

        for (int c = 0; c < channels; ++c)
        {
            g.fillRect (verticalLineArea (inputModels[c], barThickness));
            g.fillRect (verticalLineArea (outputModels[c], barThickness));
        }
    }

    g.setColour (accentColour);

    for (int c = 0; c < channels; ++c)
        g.fillRect (verticalLineArea (gainReductionModels[c], barThickness));
}

void GainMonitors::visibilityChanged()
{
    if (! isVisible())
    {
        vblank = {};
        return;
    }

    for (int c = 0; c < shownChannels(); ++c)
    {
        inputModels[c].reset();
        outputModels[c].reset();
        gainReductionModels[c].reset();
    }

    // Moves only the reader's own counts: the producer's memory is never touched from here.
    feed.resetMeterReaders();

    // When called while already visible, the existing attachment is kept and only the bars and
    // readers start again.
    if (vblank.isEmpty())
        vblank = juce::VBlankAttachment (this, [this]
                                         { handleVBlank (GuiSeams::millisecondCounterHiRes()); });
}

// Blanks that come too early leave lastConsumeTime alone, so their time adds up: at 120 Hz the
// first blank, 8.3 ms on, is skipped and the second, at 16.7 ms, is accepted.
void GainMonitors::handleVBlank (double nowMs)
{
    const double elapsed = nowMs - lastConsumeTime;

    if (! (elapsed > MeterFramePacer::minimumGapMs))
        return;

    // Moved on even while idle, so that switching the plug-in back on does not hand the whole idle
    // time to the bars as one jump.
    lastConsumeTime = nowMs;

    if (idle)
    {
        if (pluginOff.load())
            return;

        idle = false;
    }

    // Runs before the rest check, which therefore judges the bars as just updated.
    consumePendingFrames (elapsed / MeterFramePacer::frameMs);

    if (pluginOff.load())
    {
        const int channels = shownChannels();
        bool resting = true;

        // Input and output bars alone decide, and one still above the limit keeps the meters
        // running. The negated comparison counts a NaN end as resting, so it cannot block idling.
        for (int c = 0; c < channels; ++c)
            resting = resting && ! (inputModels[c].lastBarEnd < restLimit) && ! (outputModels[c].lastBarEnd < restLimit);

        idle = resting;
    }
}

void GainMonitors::consumePendingFrames (const double& frames)
{
    // Whole frames only; below one, neither the feed nor the bars are touched.
    const int due = framePacer.consumePendingFrames (frames);

    if (due < 1)
        return;

    const auto shownFrames = (float) frames;

    const auto refresh = [] (GR_MonitorGraph& model, auto show)
    {
        // The flag is cleared as it is handled, so a readout's text is rebuilt only when its peak
        // has moved.
        if (model.peakChanged)
        {
            model.peakChanged = false;
            show();
        }
    };

    for (int c = 0; c < shownChannels(); ++c)
    {
        const auto frame = feed.takeMeterFrame (c, due);

        inputModels[c].update (frame.input, shownFrames);
        refresh (inputModels[c], [this]
                 { inputReadout.showLevel(); });

        outputModels[c].update (frame.output, shownFrames);
        refresh (outputModels[c], [this]
                 { outputReadout.showLevel(); });

        gainReductionModels[c].update (frame.gain, shownFrames);
        refresh (gainReductionModels[c], [this]
                 { gainReductionReadout.showGainReduction(); });
    }

    repaint();
}
