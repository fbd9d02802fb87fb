#include "graph/KneeHandle.h"
#include "graph/RatioHandleLines.h"

// The construction the graph container relies on; the lines' and the marker's geometry,
// drawing and mouse handling come with the handles themselves.
RatioHandleLines::RatioHandleLines (TransferCurve& c, float& ratioAngle, const std::atomic<float>& zoomFloor, bool& wheelFlag)
    : QorHandle (zoomFloor), curve (&c), angle (&ratioAngle), wheeling (&wheelFlag)
{
    label.addListener (this);
}

void RatioHandleLines::updateFromCurve()
{
    updateValueLabel();
}

KneeHandle::KneeHandle (TransferCurve& c, float& ratioAngle, const std::atomic<float>& zoomFloor)
    : QorHandle (zoomFloor), curve (&c), angle (&ratioAngle)
{
    label.addListener (this);
}

void KneeHandle::updateFromCurve()
{
    updateValueLabel();
}
