/*
 * Runs the panel's transitions as a frame counter driven by the display's vertical blank.
 * setGraphShown records the wanted state, and startTransition resets the counters, locks the
 * controls and attaches the blank. advanceFrame then hands each blank to the closing or opening
 * sequence, whose last frame writes exact end values and calls finishTransition. That unlocks the
 * controls and starts the reverse transition if the wanted state differs from the one reached.
 * Widths and alpha move by shrinking steps, and the layout is given the animated width instead of
 * the window's.
 */
#include "editor/GraphPanelAnimator.h"

#include "controls/GuiScale.h"
#include "editor/VORLUND_LOGO.h"
#include "graph/GraphGrid.h"
#include "graph/GraphHandles.h"
#include "graph/GraphRepresentation.h"

#include <cmath>
#include <initializer_list>

namespace
{
    void showIfHidden (juce::Component& c)
    {
        if (! c.isVisible())
            c.setVisible (true);
    }

    /** The three handles (hidden ones leave their knobs' hover alone), the grid and the numbers. */
    void showHandles (GraphHandles& handles, bool show)
    {
        handles.handlesShown = show;

        for (auto* handle : std::initializer_list<QorHandle*> { &handles.ratioLines, &handles.kneeHandle, &handles.thresholdHandle })
        {
            handle->setVisible (show);
            handle->graphHidden = ! show;
        }

        handles.grid->shown = show;
        handles.numbers->shown = show;
    }
}

GraphPanelAnimator::GraphPanelAnimator (EditorInterface& e) : editor (e)
{
    // Made here, on the message thread: a request from another thread only copies it.
    juce::WeakReference<GraphPanelAnimator> { this };
}

GraphPanelAnimator::~GraphPanelAnimator()
{
    verticalBlank.reset();
}

void GraphPanelAnimator::setGraphShown (bool shouldShow, bool animate)
{
    // A host restoring the state calls in from its own thread; components are touched only here.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync ([self = juce::WeakReference<GraphPanelAnimator> (this), shouldShow, animate]
                                         {
            if (auto* animator = self.get())
                animator->setGraphShown (shouldShow, animate); });
        return;
    }

    if (! animate)
    {
        // Recorded before the test for a running transition, so that finishTransition still sees
        // the request while the frames in progress keep their own widths and fade.
        requestedShown = shouldShow;

        if (running)
            return;

        shown = shouldShow;
        closing = shouldShow ? 0 : 1;
        panelBaseWidth = shouldShow ? openPanelWidth : openPanelWidth - totalWidthChange;
        editorBaseWidth = shouldShow ? openEditorWidth : openEditorWidth - totalWidthChange;
        fadeExponent = shouldShow ? 1.0f : 0.0f;
        rescaleWidths (getGuiScale().scale);
        return;
    }

    // Tested before requestedShown is written, so the ignored call leaves nothing behind that a
    // later finishTransition would act on.
    if (swallowNext)
    {
        swallowNext = false;
        return;
    }

    requestedShown = shouldShow;

    // Dropped while a transition runs (its end turns toward requestedShown), and nothing to do
    // for the state already reached: either way the corner and the layout stay as they are.
    if (running || shouldShow == shown.load())
        return;

    scale = getGuiScale().scale;
    startTransition (shouldShow);
}

void GraphPanelAnimator::rescaleWidths (float s)
{
    // During a transition the base widths keep their starting values until the end values are
    // reached, so a call in between would throw the animated widths back to the start.
    panelWidth = panelBaseWidth * s;
    editorWidth = editorBaseWidth * s;
}

void GraphPanelAnimator::startTransition (bool opening)
{
    editor.getResizeCorner().setVisible (false);
    editor.setAnimating (true);

    frame = 0;
    widthStep = 0;
    fadeStep = 0;
    idleFrames = 0;
    editor.getGraphHandles().thresholdHandle.dotVisible = opening;
    closing = opening ? 0 : 1;

    if (! opening)
    {
        editor.getLogo().placementMode = 0;
        editor.positionLogo();
    }

    editor.getShowGraphButton().setEnabled (false);
    attachVerticalBlank();
}

void GraphPanelAnimator::advanceFrame()
{
    // Blanks can still arrive between detachVerticalBlank and the posted reset of the attachment;
    // they must not count as frames.
    if (! running)
        return;

    if (closing == 1)
        advanceClosing();
    else
        advanceOpening();
}

void GraphPanelAnimator::advanceClosing()
{
    ++frame;

    if (frame < closeFadeEnd)
    {
        fadeStepOf (false);
    }
    else if (frame == closeFadeEnd)
    {
        fadeExponent = 0.0f;

        if (editor.getZoomSelector().isVisible())
            hidePanel();
    }
    else if (frame <= closeFadeEnd + pause)
    {
        // A pause between the fade and the narrowing.
    }
    else if (frame < endFrame)
    {
        // A ratio of 0 lifts the constrainer's fixed ratio while the layout is between its two
        // widths; the last frame sets 636 / 446, about 1.43.
        setAspectRatio (0.0);
        const float step = nextWidthStepPixels();
        editorWidth -= step;
        panelWidth = panelWidth.load() - step;
        layOut();
    }
    else
    {
        // The twenty steps add up to about 309.9 of the 310 design units, so the end widths are
        // set outright: 320 - 310 = 10 for the panel and 946 - 310 = 636 for the window.
        panelBaseWidth = openPanelWidth - totalWidthChange;
        panelWidth = panelBaseWidth * scale;
        editorBaseWidth = openEditorWidth - totalWidthChange;
        editorWidth = editorBaseWidth * scale;

        auto& window = editor.getEditorComponent();
        window.setBounds (window.getX(), window.getY(), (int) editorWidth, (int) (designHeight * scale));
        // The editor's resized skips the layout while animating is set, so the new bounds need
        // this explicit call.
        layOut();
        shown = false;
        setAspectRatio (juce::jmax (0.0f, editorWidth / (designHeight * scale)));
        finishTransition();
    }
}

void GraphPanelAnimator::advanceOpening()
{
    ++idleFrames;

    if (idleFrames == 1)
    {
        // The window takes its open size at once; the layout grows into it.
        setAspectRatio (0.0);
        auto& window = editor.getEditorComponent();
        window.setBounds (window.getX(), window.getY(), (int) (openEditorWidth * scale), (int) (designHeight * scale));
        setAspectRatio (openEditorWidth / designHeight);
    }

    if (idleFrames < openIdleFrames)
        return;

    ++frame;

    if (frame < openGrowthEnd)
    {
        const float step = nextWidthStepPixels();
        editorWidth += step;
        panelWidth = panelWidth.load() + step;
        layOut();
    }
    else if (frame <= openGrowthEnd + pause)
    {
        // Frames 21 to 24 each run this block with the same end values, and showPanel changes only
        // what is still hidden or off its value. After an animated close the panel's alpha is
        // still 0 here, so it becomes visible only with the fade that starts on frame 25.
        panelWidth = openPanelWidth * scale;
        panelBaseWidth = openPanelWidth;
        editorWidth = openEditorWidth * scale;
        editorBaseWidth = openEditorWidth;
        showPanel();
        editor.layoutComponents (editorWidth, designHeight * scale);
        setAspectRatio (juce::jmax (0.0f, editorWidth / (designHeight * scale)));
        editor.getEditorComponent().repaint();
        editor.getGraphHandles().curveView->dirty = true;
    }
    else if (frame < endFrame)
    {
        fadeStepOf (true);
    }
    else
    {
        editor.getLogo().placementMode = 1;
        editor.positionLogo();
        // Six fade steps bring the exponent from 0 to about 0.93, an alpha of about 0.84; the rest
        // is made up here.
        fadeExponent = 1.0f;
        applyAlpha (1.0f);
        editor.getEditorComponent().repaint();
        shown = true;
        showIfHidden (editor.getLevelHistory());
        finishTransition();
    }
}

void GraphPanelAnimator::finishTransition()
{
    editor.setAnimating (false);
    detachVerticalBlank();
    editor.getResizeCorner().setVisible (true);

    if (editor.getOnOffButton().getToggleState())
        editor.getLevelMetersOffFlag() = false;

    editor.getZoomReadout().setVisible (closing == 1);
    editor.getShowGraphButton().setEnabled (true);

    // A request dropped while the panel moved: turn toward it now.
    if (requestedShown != shown.load())
    {
        // startTransition sets running again before the posted reset is handled, so the attachment
        // is kept. Requests that cancelled each other out during the transition do not get here.
        scale = getGuiScale().scale;
        startTransition (requestedShown);
    }
}

//==============================================================================
void GraphPanelAnimator::fadeStepOf (bool fadingIn)
{
    // The divisor grows by 1.243 per step, so the six fade frames move the exponent by 0.25 at
    // first and about 0.084 at last, all above the cutoff of 1 / 14.753.
    const float step = 1.0f / (std::pow (fadeBase, (float) fadeStep++) * fadeDivisor);
    float alpha;

    if (step < 1.0f / fadeCutoff)
    {
        alpha = fadingIn ? 1.0f : 0.0f;
    }
    else
    {
        fadeExponent += fadingIn ? step : -step;
        // 10^0.954243 is 9, so this is 10^e / 9 - 1 / 9: an exponent of 1 gives 1, 0 gives 0, and
        // the first closing step, to 0.75, already gives about 0.51. The clamp below catches what
        // the rounded constants overshoot.
        alpha = std::pow (10.0f, fadeExponent - 0.954243f) - 0.111111f;
        alpha = fadingIn ? juce::jmin (1.0f, alpha) : juce::jmax (0.0f, alpha);
    }

    applyAlpha (alpha);
}

float GraphPanelAnimator::nextWidthStepPixels()
{
    // Each step is the one before divided by 1.332: at scale 1 the first is 310 / 4 = 77.5 pixels,
    // the second 310 / 5.328 = 58.2. The cap keeps a step from falling below about 0.25 pixels.
    const float growth = widthDivisor * std::pow (widthBase, (float) widthStep++);
    return totalWidthChange / juce::jmin (widthCap, growth) * scale;
}

void GraphPanelAnimator::applyAlpha (float alpha)
{
    auto& handles = editor.getGraphHandles();
    editor.getZoomSelector().setAlpha (alpha);
    editor.getLevelHistory().setAlpha (alpha);
    handles.curveView->setAlpha (alpha);
    handles.setGraphAlpha (alpha);
}

void GraphPanelAnimator::hidePanel()
{
    auto& handles = editor.getGraphHandles();
    applyAlpha (0.0f);
    editor.getZoomSelector().setVisible (false);
    editor.getLevelHistory().setVisible (false);
    handles.curveView->setVisible (false);
    showHandles (handles, false);
}

void GraphPanelAnimator::showPanel()
{
    auto& handles = editor.getGraphHandles();
    auto& zoomSwitch = editor.getZoomSwitch();
    const auto zoomFloor = (double) editor.getZoomFloor();

    if (zoomSwitch.getValue() != zoomFloor)
        zoomSwitch.setValue (zoomFloor, juce::dontSendNotification);

    showIfHidden (editor.getZoomSelector());
    showIfHidden (editor.getLevelHistory());
    showIfHidden (*handles.curveView);

    if (! handles.handlesShown)
        showHandles (handles, true);
}

void GraphPanelAnimator::setAspectRatio (double ratio)
{
    if (auto* constrainer = editor.getEditorConstrainer())
        constrainer->setFixedAspectRatio (ratio);
}

void GraphPanelAnimator::layOut()
{
    editor.layoutComponents (editorWidth, designHeight * scale);
    editor.getEditorComponent().repaint();
}

//==============================================================================
void GraphPanelAnimator::attachVerticalBlank()
{
    running = true;

    // One that is still waiting to go is taken over.
    if (verticalBlank == nullptr)
        verticalBlank = std::make_unique<juce::VBlankAttachment> (&editor.getEditorComponent(), [this]
                                                                  { advanceFrame(); });
}

void GraphPanelAnimator::detachVerticalBlank()
{
    running = false;

    // This runs inside the attachment's own callback, so the attachment goes once that returned;
    // a transition started in between keeps it.
    juce::MessageManager::callAsync ([self = juce::WeakReference<GraphPanelAnimator> (this)]
                                     {
        // The weak reference covers an animator deleted before the message is handled, the test of
        // running a transition started since.
        if (auto* animator = self.get(); animator != nullptr && ! animator->running)
            animator->verticalBlank.reset(); });
}
