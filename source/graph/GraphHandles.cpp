/*
 * Stacks the grid, the numbers, the mask and the three handles in one container and keeps them in
 * step. setGraphBounds hands each child its geometry and then places the handles from the curve;
 * updateHandle repeats that placing when a single control changes.
 */
#include "graph/GraphHandles.h"

#include "controls/MySlider.h"
#include "graph/GraphGrid.h"

GraphHandles::GraphHandles (TransferCurve& graphCurve, TransferCurve& dspCurve, GraphRepresentation& view,
                            ThresholdMonitorThumb& thresholdMarker, GraphWindow& gridLayer, GraphTextRuller& numberLayer,
                            MySlider& ratioControl, MySlider& kneeControl, MySlider& thresholdControl,
                            const std::atomic<float>& zoomFloor)
    : curve (&graphCurve),
      curveView (&view),
      grid (&gridLayer),
      numbers (&numberLayer),
      ratioLines (graphCurve, ratioAngle, zoomFloor, ratioWheeling),
      kneeHandle (graphCurve, ratioAngle, zoomFloor),
      thresholdHandle (graphCurve, dspCurve, view, thresholdMarker, zoomFloor)
{
    // The mask lies above the ratio lines, so it must let clicks through for them to be reached.
    mask.setInterceptsMouseClicks (false, true);

    // Bottom to top.
    for (auto* child : std::initializer_list<juce::Component*> { grid, &ratioLines, &mask, numbers, &kneeHandle, &thresholdHandle })
        addAndMakeVisible (child);

    ratioLines.control = &ratioControl;
    kneeHandle.control = &kneeControl;
    thresholdHandle.control = &thresholdControl;
    thresholdHandle.ratioLines = &ratioLines;
    thresholdHandle.kneeHandle = &kneeHandle;
}

// The layers start at 25 scaled pixels and have an inner margin of 20, which puts their box at the
// same 45 as the handles' margin. With the panel open, w is not used.
void GraphHandles::setGraphBounds (const float& x, const float& y, const float& w, const float& s)
{
    const float B = 300.0f * s, M = 45.0f * s;
    box = B;
    margin = M;
    farEdge = M + B;

    const auto layOutLayer = [s, B] (GraphGridLayer& layer, float width)
    {
        layer.scale = s;
        layer.margin = 20.0f * s;
        layer.side = B;
        layer.farEdge = 320.0f * s;
        layer.setBounds ((int) (25.0f * s), (int) (25.0f * s), (int) width, (int) (340.0f * s));
    };

    if (! grid->shown)
    {
        // Closed or animating: the handles, the mask and the hit area keep their geometry.
        const float t = 320.0f * s - w;
        grid->lineWidth = 0.15f * s;
        layOutLayer (*grid, 340.0f * s - t);
        layOutLayer (*numbers, 340.0f * s - t);
        setBounds ((int) x, (int) y, (int) (430.0f * s - t), (int) (390.0f * s));
        return;
    }

    const int area = (int) (390.0f * s);
    // Narrower than the container, so the rightmost 40 scaled pixels let events pass.
    hitArea = { 0, 0, area, area };

    ratioLines.scale = s;
    ratioLines.box = B;
    ratioLines.offset = 7.5f * s;
    ratioLines.updateFromCurve();
    ratioLines.setBounds ((int) M, (int) M, (int) B, (int) B);

    mask.setBounds (0, 0, area, area);

    kneeHandle.scale = s;
    kneeHandle.setBounds (0, 0, (int) (430.0f * s), area);

    auto& t = thresholdHandle;
    t.scale = s;
    t.size = 15.0f * s;
    t.half = 7.5f * s;
    t.margin = M;
    t.box = B;
    t.farEdge = M + B;
    t.bottom = 390.0f * s;
    t.setBounds (0, 0, (int) (430.0f * s), area);

    // Comes after the new scale and box are stored, since the handles are placed from them.
    updateHandle (0);

    grid->lineWidth = 0.15f * s;
    layOutLayer (*grid, 340.0f * s);
    layOutLayer (*numbers, 340.0f * s);
    setBounds ((int) x, (int) y, (int) (430.0f * s), area);
}

// The layers get a fade value instead of component alpha, because the numbers' right column must
// stay at full strength while the top row fades.
void GraphHandles::setGraphAlpha (const float& alpha)
{
    for (auto* handle : std::initializer_list<juce::Component*> { &ratioLines, &kneeHandle, &thresholdHandle })
        handle->setAlpha (alpha);

    grid->fade = alpha;
    numbers->fade = alpha;
}

void GraphHandles::updateHandle (int which)
{
    switch (which)
    {
        case 0:
            // Moving the threshold also re-places the ratio lines.
            thresholdHandle.updateFromCurve();
            thresholdHandle.updateVisibility();
            ratioLines.updateFromCurve();
            break;
        case 1: kneeHandle.updateValueLabel(); break;
        case 2: ratioLines.updateFromCurve(); break;
        default: return;
    }

    repaint();
}

bool GraphHandles::hitTest (int x, int y)
{
    // JUCE asks the container before its children, so outside this square no handle is reached
    // either.
    return hitArea.contains (x, y);
}

// Left empty on purpose: JUCE's default would pass the wheel on to the parent.
void GraphHandles::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}

void GraphHandles::mouseMagnify (const juce::MouseEvent&, float) {}
