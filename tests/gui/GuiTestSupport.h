#pragma once

/*  Helpers for testing controls, looks and the editor without a display.

    Painting. paintComponent (c, pixelScale) paints c and its children into a transparent ARGB
    image of c's size times pixelScale; paintImage (w, h, pixelScale, draw) runs any drawing call
    (a look's draw function, a Path fill) on a Graphics already scaled by pixelScale. Read pixels
    with the image's getPixelAt, or with expectPixelNear, which allows a small difference per
    channel; savePng (image, file) writes one out to look at. Choose points away from anti-aliased edges and never compare whole images or glyphs.
    The editor's own scale is a different thing: set it with ScopedGuiScale, which restores the
    previous value when it goes.

    Message loop. pumpMessageLoop() delivers every message posted before the call (async updates,
    callAsync, AsyncUpdater), so a test can check their effect straight after it.
    pumpMessageLoopUntil (condition) keeps dispatching until the condition holds (or gives up
    after a bound and returns false); use it for work that posts further messages.

    Mouse. makeMouseEvent (component, spec) builds a juce::MouseEvent on the main mouse source for
    the given component: position, modifiers, event time (milliseconds since 1970), number of
    clicks, was-dragged, and the press position and time. Call the handler with it directly:
        GuiTest::MouseEventSpec press;
        press.position = { 10.0f, 20.0f };
        press.timeMillis = clock.get();
        slider.mouseDown (GuiTest::makeMouseEvent (slider, press));
    (the shorthand makeMouseEvent (slider, x, y, modifiers, timeMillis) covers the usual case).
    Headless, isMouseOver and isMouseButtonDown always answer no: hover logic reads the pointer
    seam below instead.

    Pointer and clock. Controls read the pointer's screen position and the time through
    source/controls/GuiSeams.h (GuiSeams::getPointerScreenPosition, currentTimeMillis for
    double clicks, millisecondCounterHiRes for vertical-blank timing), never juce::Desktop or
    juce::Time directly. ScopedPointerPosition, ScopedWallClock and ScopedHiResClock set them for
    the lifetime of the object (moveTo, set, advance) and restore the system's sources after.
    A control made under ScopedWallClock clock (t) records t at construction, so a first press
    with event time t + 401 or later is not a double click.

    Tests that need a real window, the clipboard or popup menus have names ending in
    "UnderDisplay"; the plain run skips them when there is no display, and ctest runs them again
    under xvfb-run -a (see tests/CMakeLists.txt). Start such a test with
    QORWREN_SKIP_WITHOUT_DISPLAY().

    Snapshot sheets. tests/snapshots/ holds one file per family of looks. To add a family, add a
    file there with a function (float guiScale) -> std::vector<SnapshotCell> and register it:
        const SnapshotFamilyRegistrar registrar { { "KnobLooks", makeCells } };
    The function runs with the GuiScale already set to 0.5, 1 and 2 in turn; each cell has a
    caption (name the state: "on", "off, dimmed", "pressed"), a size in pixels and a draw
    function, or use componentCell (caption, component, width, height) to paint a component.
    Nothing else needs editing. scripts/snapshots.sh [family ...] builds the tool and writes one
    PNG per family under build/snapshots/; open them and look at every cell.
*/

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace GuiTest
{
    /** Delivers every message that was posted before the call. Returns false when they did not
        arrive within a few seconds (a stuck loop). Message thread. */
    bool pumpMessageLoop();

    /** Dispatches messages until condition() holds; false when it still does not after
        maxMilliseconds. Message thread. */
    bool pumpMessageLoopUntil (const std::function<bool()>& condition, int maxMilliseconds = 5000);

    /** The fields of a synthetic mouse event. */
    struct MouseEventSpec
    {
        juce::Point<float> position; // in the component's coordinates
        juce::ModifierKeys modifiers; // keys and buttons held
        juce::int64 timeMillis = 0; // event time, milliseconds since 1970
        int numberOfClicks = 1;
        bool wasDragged = false;
        std::optional<juce::Point<float>> downPosition; // press position; the position by default
        std::optional<juce::int64> downTimeMillis; // press time; the event time by default
    };

    /** A mouse event on component (as both event and originating component). */
    juce::MouseEvent makeMouseEvent (juce::Component& component, const MouseEventSpec& spec);

    /** Shorthand: an event at (x, y) with the given modifiers and time. */
    juce::MouseEvent makeMouseEvent (juce::Component& component, float x, float y,
                                     juce::ModifierKeys modifiers = {}, juce::int64 timeMillis = 0);

    /** Paints component and its children into a transparent ARGB image of its size times pixelScale. */
    juce::Image paintComponent (juce::Component& component, float pixelScale = 1.0f);

    /** Runs draw on a Graphics for a width x height area (in drawing units) scaled by pixelScale,
        on an ARGB image cleared to background. */
    juce::Image paintImage (int width, int height, float pixelScale,
                            const std::function<void (juce::Graphics&)>& draw,
                            juce::Colour background = juce::Colours::transparentBlack);

    /** Writes image as a PNG file (replacing it), e.g. to look at what a failing test painted. */
    bool savePng (const juce::Image& image, const juce::File& file);

    /** Expects the pixel at (x, y) to match expected within tolerance per channel (ARGB, unpremultiplied). */
    void expectPixelNear (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 2);

    /** True when the pixel at (x, y) is fully transparent. */
    bool isTransparentAt (const juce::Image& image, int x, int y);

    /** True when an X display is there (a real one or xvfb-run's). */
    bool hasDisplay();

    /** True when there is a display, which is then made ready for windows (see
        QORWREN_SKIP_WITHOUT_DISPLAY). */
    bool prepareDisplay();

    /** Sets the process's GuiScale for its lifetime and restores the previous one after. */
    class ScopedGuiScale
    {
    public:
        explicit ScopedGuiScale (float scale);
        ~ScopedGuiScale();

    private:
        float previousScale, previousGap;
        JUCE_DECLARE_NON_COPYABLE (ScopedGuiScale)
    };

    /** Makes the controls see the pointer at a screen position (changeable) for its lifetime. */
    class ScopedPointerPosition
    {
    public:
        explicit ScopedPointerPosition (juce::Point<int> initial = {});
        ~ScopedPointerPosition();

        void moveTo (juce::Point<int> screenPosition) { position = screenPosition; }

    private:
        juce::Point<int> position;
        JUCE_DECLARE_NON_COPYABLE (ScopedPointerPosition)
    };

    /** Makes the controls' wall clock read a settable time (milliseconds since 1970) for its lifetime. */
    class ScopedWallClock
    {
    public:
        explicit ScopedWallClock (juce::int64 initialMillis = 1'000'000'000'000);
        ~ScopedWallClock();

        void set (juce::int64 millis) { now = millis; }
        void advance (juce::int64 millis) { now += millis; }
        juce::int64 get() const { return now; }

    private:
        juce::int64 now;
        JUCE_DECLARE_NON_COPYABLE (ScopedWallClock)
    };

    /** Makes the controls' high-resolution millisecond counter read a settable value for its lifetime. */
    class ScopedHiResClock
    {
    public:
        explicit ScopedHiResClock (double initialMillis = 1000.0);
        ~ScopedHiResClock();

        void set (double millis) { now = millis; }
        void advance (double millis) { now += millis; }

    private:
        double now;
        JUCE_DECLARE_NON_COPYABLE (ScopedHiResClock)
    };
}

/** Skips the current test when there is no display; ctest runs these tests under xvfb-run -a. */
#define QORWREN_SKIP_WITHOUT_DISPLAY()                       \
 do                                                          \
 {                                                           \
  if (! GuiTest::prepareDisplay())                           \
   GTEST_SKIP() << "needs a display: run under xvfb-run -a"; \
 } while (false)
