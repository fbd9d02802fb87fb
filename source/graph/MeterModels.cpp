#include "graph/MeterModels.h"

#include <algorithm>
#include <cmath>

float meterPeakDb (float level) noexcept
{
    return std::round (20.0f * std::log10 (std::max (level, meterSilenceLevel)) * 100.0f) / 100.0f;
}

//==============================================================================
GR_MonitorGraph::GR_MonitorGraph (const std::atomic<float>& r, std::atomic<float>& peak)
    : range (&r), peakStore (&peak)
{
    position = levelToPosition (1.1f);
    heldLevel = 1.1f;
}

float GR_MonitorGraph::levelToPosition (const float& level) const noexcept
{
    if (! (level > meterFootLevel))
        return 0.0f;

    const float r = range->load (std::memory_order_relaxed);
    return (r - 20.0f * std::log10 (level)) / r;
}

float GR_MonitorGraph::barEnd (float anchor, float direction, float p) const noexcept
{
    // A bar never reaches back past its anchor: the component would clip it only at its edge,
    // half a pixel further, and leave a sliver under a bar at rest. Two track lengths beyond the
    // far end look the same as any further, and keep an infinite level or a zero range finite.
    const float shown = std::isnan (p) ? 0.0f : std::clamp (p, 0.0f, 2.0f);
    return anchor + direction * shown * usableHeight;
}

float GR_MonitorGraph::finiteLevel (float value, float whenNaN) noexcept
{
    if (std::isnan (value))
        return whenNaN;

    return std::min (value, meterCeilingLevel);
}

void GR_MonitorGraph::layOutColumn (float x, float width, float height, float thickness) noexcept
{
    usableHeight = height - thickness;
    top = thickness / 2.0f;
    bottom = thickness / 2.0f + usableHeight;
    xCentre = x + thickness / 2.0f + (width - thickness) / 2.0f;
}

void GR_MonitorGraph::reset()
{
    lastBarEnd = top;
}

void GR_MonitorGraph::update (const float& value, const float&)
{
    const float gain = finiteLevel (value, 1.0f);
    const float d = meterPeakDb (gain);

    if (peakStore->load() > d)
    {
        peakStore->exchange (d);
        peakChanged = true;
    }

    position = levelToPosition (gain);
    // The bar hangs from the top: its length is what the gain takes off full scale.
    setEnd (xCentre, barEnd (top, 1.0f, 1.0f - position));
    lastBarEnd = getEndY();
    heldLevel = 1.1f;
}

void GR_MonitorGraph::setGeometry (const float& x, const float&, const float& width, const float& height,
                                   const float& thickness)
{
    layOutColumn (x, width, height, thickness);

    setStart (xCentre, top);
    setEnd (xCentre, barEnd (top, 1.0f, 1.0f - position));
    track = { xCentre, top, xCentre, bottom };
    lastBarEnd = getEndY();
}

//==============================================================================
MonitorGraph::MonitorGraph (const std::atomic<float>& r, std::atomic<float>& peak)
    : GR_MonitorGraph (r, peak)
{
    position = 0.0f;
    heldLevel = 0.0f;
}

float MonitorGraph::decayStepForMeterSpeed (float v) noexcept
{
    return std::pow (10.0f, ((v * 99.0f / 100.0f + 1.0f) / 100.0f - 1.0f) * 2.25f) * 100.0f * 0.204f / 100.0f + 0.0018313f;
}

void MonitorGraph::reset()
{
    lastBarEnd = bottom;
}

void MonitorGraph::update (const float& value, const float& frames)
{
    const float level = finiteLevel (value, 0.0f);
    heldLevel = std::max (level, heldLevel);

    if (! (heldLevel > meterSilenceLevel))
    {
        setEnd (xCentre, bottom);
        heldLevel = 0.0f;
        return;
    }

    // The readout shows the frame's own peak, not the decaying held level: a quiet signal must
    // not read louder than it was, and silence after a click must keep the reset text.
    if (level > meterSilenceLevel)
    {
        const float d = meterPeakDb (level);

        if (peakStore->load() < d)
        {
            peakStore->exchange (d);
            peakChanged = true;
        }
    }

    const float p = levelToPosition (heldLevel);
    position = p;
    setEnd (xCentre, barEnd (bottom, -1.0f, p));
    lastBarEnd = getEndY();

    const float r = range->load (std::memory_order_relaxed);
    heldLevel = std::pow (10.0f, (1.0f - (p - decayStep * frames)) * r / 20.0f);

    // Only a range of 0 (or NaN) gets here: the next frame starts the bar afresh.
    if (! std::isfinite (heldLevel))
        heldLevel = 0.0f;
}

void MonitorGraph::setGeometry (const float& x, const float&, const float& width, const float& height,
                                const float& thickness)
{
    layOutColumn (x, width, height, thickness);

    setStart (xCentre, bottom);
    setEnd (xCentre, barEnd (bottom, -1.0f, position));
    track = { xCentre, bottom, xCentre, top };
    lastBarEnd = getEndY();
}
