#pragma once

#include "graph/QorHandle.h"

#include <atomic>

struct TransferCurve;

/** The knee handle: the marker above the threshold point that sets the knee. The threshold
    handle shows, hides and fades it with the threshold dot. Message thread. */
class KneeHandle : public QorHandle
{
public:
    /** curve: the graph's curve; ratioAngle: shared with the ratio lines. Both must outlive it. */
    KneeHandle (TransferCurve& curve, float& ratioAngle, const std::atomic<float>& zoomFloor);

    /** Re-places the marker from the graph's curve. Message thread. */
    void updateFromCurve() override;

    TransferCurve* curve;
    float* angle;
};
