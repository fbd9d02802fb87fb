#pragma once

#include "graph/QorHandle.h"

#include <atomic>

struct TransferCurve;

/** The ratio handle: the line from the threshold point along the curve above the knee, which the
    user turns to set the ratio. The graph container lays it out over the box and re-places it
    whenever the threshold or the ratio changed. Message thread. */
class RatioHandleLines : public QorHandle
{
public:
    /** curve: the graph's curve; ratioAngle: the angle shared with the knee handle; wheeling: the
        container's flag of a running wheel gesture. All must outlive the handle. */
    RatioHandleLines (TransferCurve& curve, float& ratioAngle, const std::atomic<float>& zoomFloor, bool& wheeling);

    /** Re-places the lines from the graph's curve. Message thread. */
    void updateFromCurve() override;

    TransferCurve* curve;
    float* angle;
    bool* wheeling;
    /** Distance of the line's start from the threshold point: 7.5 s after layout. */
    float offset = 7.5f;
};
