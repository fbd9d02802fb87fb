#include "graph/QorAudioVisualiser.h"

#include "controls/GuiScale.h"
#include "controls/GuiSeams.h"
#include "graph/MeterModels.h"
#include "processor/Constants.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
    /** Coordinates one level area or the gain line needs: a move, 203 lines and a close (3 + 609 + 1). */
    constexpr int reservedPathCoordinates = 808;

    /** More frames than this in one call leave the same picture as this many: after the FIFO's
        frames every further one is silence, and a full history of silence looks the same however
        much more of it came. */
    constexpr int maxFramesPerCall = MeterFeed::historyFrames + QorAudioVisualiser::historyLength;

    void append (std::array<float, QorAudioVisualiser::historyLength>& history, float value) noexcept
    {
        std::copy (history.begin() + 1, history.end(), history.begin());
        history.back() = value;
    }

    void addLevelArea (juce::Path& path, const std::array<float, QorAudioVisualiser::historyLength>& history)
    {
        // The area overhangs both sides by two points and closes below the bottom edge, so that
        // its outline shows only along the top.
        path.startNewSubPath (-2.0f, history.front());
        path.lineTo (0.0f, history.front());

        for (int k = 1; k < QorAudioVisualiser::historyLength; ++k)
            path.lineTo ((float) k, history[(size_t) k]);

        path.lineTo (202.0f, history.back());
        path.lineTo (202.0f, -0.2f);
        path.lineTo (-2.0f, -0.2f);
        path.closeSubPath();
    }
}

QorAudioVisualiser::QorAudioVisualiser (QorWrenAudioProcessor& p)
    : processor (&p), range (&p.graphZoomFloor), feed (p.meterFeed)
{
    setOpaque (true);

    for (auto* path : { &inputPath, &outputPath, &gainPath })
        path->preallocateSpace (reservedPathCoordinates);

    inputHistory.fill (0.0f);
    outputHistory.fill (0.0f);
    gainHistory.fill (1.0f);

    juce::Component* none = nullptr;
    p.levelHistory.compare_exchange_strong (none, this, std::memory_order_acq_rel);
}

QorAudioVisualiser::~QorAudioVisualiser()
{
    // The engine feeds only the FIFO it owns, never this component; clearing the flag first
    // stops the feed before the reader goes.
    processor->levelHistoryEnabled.store (false, std::memory_order_release);
    auto* self = static_cast<juce::Component*> (this);
    processor->levelHistory.compare_exchange_strong (self, nullptr, std::memory_order_acq_rel);
    vblank = {};
}

float QorAudioVisualiser::historyLevel (float value) noexcept
{
    if (! (value >= meterFootLevel))
        return 0.0f;

    return (-90.0f - 20.0f * std::log10 (std::min (value, meterCeilingLevel))) / -90.0f;
}

void QorAudioVisualiser::clearPicture()
{
    inputHistory.fill (0.0f);
    outputHistory.fill (0.0f);
    gainHistory.fill (1.0f);

    for (auto* path : { &inputPath, &outputPath, &gainPath })
        path->clear();
}

void QorAudioVisualiser::visibilityChanged()
{
    if (! isVisible())
    {
        vblank = {};
        processor->levelHistoryEnabled.store (false, std::memory_order_release);
        return;
    }

    if (! vblank.isEmpty())
        return;

    clearPicture();
    feed.resetHistoryReader();
    framePacer.restart (GuiSeams::millisecondCounterHiRes());
    vblank = juce::VBlankAttachment (this, [this]
                                     { handleVBlank (GuiSeams::millisecondCounterHiRes()); });

    processor->levelHistoryEnabled.store (true, std::memory_order_release);
}

void QorAudioVisualiser::resized()
{
    scale = getGuiScale().scale;

    const float r = range->load (std::memory_order_relaxed);

    // Only a floor below 0 dB spans a scale; any other value keeps the last transform.
    if (! (r < 0.0f) || ! std::isfinite (r))
        return;

    const float floorLevel = (-90.0f - r) / -90.0f;
    const float yScale = (float) getHeight() / (1.0f - floorLevel);

    pathTransform = juce::AffineTransform ((float) getWidth() / (float) historyLength, 0.0f, 0.0f,
                                           0.0f, -yScale, yScale);
}

void QorAudioVisualiser::paint (juce::Graphics& g)
{
    g.fillAll (darkColour);

    const auto stroke = [&g] (const juce::Path& path, juce::Colour colour, float thickness)
    {
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    };

    g.setColour (inputFillColour);
    g.fillPath (inputPath);
    stroke (inputPath, inputStrokeColour, 0.375f * scale);

    g.setColour (outputFillColour);
    g.fillPath (outputPath);
    stroke (outputPath, outputStrokeColour, 0.75f * scale);

    stroke (gainPath, gainLineColour, 1.5f * scale);
}

void QorAudioVisualiser::handleVBlank (double nowMs)
{
    takeFrames (framePacer.framesDueAt (nowMs));
}

void QorAudioVisualiser::consumePendingFrames (const double& frames)
{
    takeFrames (framePacer.consumePendingFrames (frames));
}

void QorAudioVisualiser::takeFrames (int due)
{
    if (due < 1)
        return;

    for (int i = std::min (due, maxFramesPerCall); i > 0; --i)
    {
        const auto frame = feed.takeHistoryFrame();

        append (inputHistory, frame.input > meterSilenceLevel ? historyLevel (frame.input) : 0.0f);
        append (outputHistory, frame.output > meterSilenceLevel ? historyLevel (frame.output) : 0.0f);
        append (gainHistory, frame.gain < 1.0f ? historyLevel (frame.gain) : 1.0f);
    }

    rebuildPaths();
    repaint();
}

void QorAudioVisualiser::rebuildPaths()
{
    inputPath.clear();
    addLevelArea (inputPath, inputHistory);
    outputPath.clear();
    addLevelArea (outputPath, outputHistory);

    inputPath.applyTransform (pathTransform);
    outputPath.applyTransform (pathTransform);

    gainPath.clear();
    gainPath.startNewSubPath (0.0f, gainHistory.front());

    for (int k = 1; k < historyLength; ++k)
        gainPath.lineTo ((float) k, gainHistory[(size_t) k]);

    gainPath.applyTransform (pathTransform);
}
