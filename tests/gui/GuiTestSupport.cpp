/*
 * Stands in for the user, the screen and the clock in GUI tests. Messages are dispatched in short
 * slices until a condition holds, painting goes through one function into an image in memory, and
 * mouse events are built from a plain set of fields. The scoped objects change process-wide state,
 * the GuiScale and the sources in GuiSeams, when constructed and put it back when destroyed. Those
 * sources read a member of the scoped object, so it must stay alive while controls use them.
 */
#include "GuiTestSupport.h"

#include "controls/GuiScale.h"
#include "controls/GuiSeams.h"

#include <cstdlib>

#if JUCE_LINUX
# include <dlfcn.h>
#endif

namespace GuiTest
{
    bool pumpMessageLoop()
    {
        // Messages are delivered in the order they were posted: once this marker has run,
        // everything posted before it has too.
        auto delivered = std::make_shared<bool> (false);
        // The flag is shared, not captured by reference: after a timeout this function has
        // returned while the marker may still be queued, and it would then write to a dead local.
        juce::MessageManager::callAsync ([delivered]
                                         { *delivered = true; });
        return pumpMessageLoopUntil ([delivered]
                                     { return *delivered; });
    }

    bool pumpMessageLoopUntil (const std::function<bool()>& condition, int maxMilliseconds)
    {
        auto* messageManager = juce::MessageManager::getInstance();
        const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) maxMilliseconds;

        // The condition is tested before the first dispatch, so one that already holds returns
        // true without running a message. The time limit is only looked at between slices of about
        // 1 ms, so a callback that blocks can overrun it.
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > giveUpAt)
                return false;

            messageManager->runDispatchLoopUntil (1);
        }

        return true;
    }

    juce::MouseEvent makeMouseEvent (juce::Component& component, const MouseEventSpec& spec)
    {
        const auto eventTime = juce::Time (spec.timeMillis);
        // Without a press time the event counts as its own press: timeMillis 5000 alone gives 5000
        // for both times. The press position falls back in the same way.
        const auto downTime = juce::Time (spec.downTimeMillis.value_or (spec.timeMillis));

        return { juce::Desktop::getInstance().getMainMouseSource(),
                 spec.position,
                 spec.modifiers,
                 juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY,
                 &component,
                 &component,
                 eventTime,
                 spec.downPosition.value_or (spec.position),
                 downTime,
                 spec.numberOfClicks,
                 spec.wasDragged };
    }

    juce::MouseEvent makeMouseEvent (juce::Component& component, float x, float y,
                                     juce::ModifierKeys modifiers, juce::int64 timeMillis)
    {
        MouseEventSpec spec;
        spec.position = { x, y };
        spec.modifiers = modifiers;
        spec.timeMillis = timeMillis;
        return makeMouseEvent (component, spec);
    }

    juce::Image paintComponent (juce::Component& component, float pixelScale)
    {
        // The true makes JUCE ignore the component's own alpha, so one faded with setAlpha is
        // painted at full strength here.
        return paintImage (component.getWidth(), component.getHeight(), pixelScale,
                           [&component] (juce::Graphics& g)
                           { component.paintEntireComponent (g, true); });
    }

    juce::Image paintImage (int width, int height, float pixelScale,
                            const std::function<void (juce::Graphics&)>& draw, juce::Colour background)
    {
        // At least one pixel each way, since an image without width or height is not valid: a 0 x
        // 10 area at scale 0.5 gives 1 x 5.
        const auto pixelWidth = juce::jmax (1, juce::roundToInt ((float) width * pixelScale));
        const auto pixelHeight = juce::jmax (1, juce::roundToInt ((float) height * pixelScale));
        juce::Image image (juce::Image::ARGB, pixelWidth, pixelHeight, true, juce::SoftwareImageType());

        juce::Graphics g (image);
        g.fillAll (background);
        g.addTransform (juce::AffineTransform::scale (pixelScale));
        draw (g);
        return image;
    }

    bool savePng (const juce::Image& image, const juce::File& file)
    {
        // FileOutputStream appends to a file that exists, so the old contents would stay in front
        // of the new PNG.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        return out.openedOk() && png.writeImageToStream (image, out);
    }

    void expectPixelNear (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
    {
        const auto actual = image.getPixelAt (x, y);
        const auto near = [tolerance] (int a, int b)
        { return std::abs (a - b) <= tolerance; };

        EXPECT_TRUE (near (actual.getAlpha(), expected.getAlpha())
                     && near (actual.getRed(), expected.getRed())
                     && near (actual.getGreen(), expected.getGreen())
                     && near (actual.getBlue(), expected.getBlue()))
            << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true)
            << ", expected " << expected.toDisplayString (true);
    }

    bool isTransparentAt (const juce::Image& image, int x, int y)
    {
        // getPixelAt answers transparent black outside the image, so a coordinate beyond its edge
        // gives true as well.
        return image.getPixelAt (x, y).getAlpha() == 0;
    }

    bool hasDisplay()
    {
        const auto* display = std::getenv ("DISPLAY");
        return display != nullptr && *display != 0;
    }

    bool prepareDisplay()
    {
        if (! hasDisplay())
            return false;

#if JUCE_LINUX
        // JUCE installs its forgiving X error handler only inside a JUCEApplication. A bare
        // virtual display has no window manager, so some window-manager atoms JUCE asks about are
        // missing, and Xlib's default handler would end the process on the first such request.
        static const bool installed = []
        {
            using ErrorHandler = int (*) (void*, void*);
            using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

            // The library is looked up at run time. The static runs this once per process, and the
            // handler stays in place afterwards.
            if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
                if (auto* setHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
                    setHandler ([] (void*, void*)
                                { return 0; });

            return true;
        }();
        juce::ignoreUnused (installed);
#endif

        return true;
    }

    ScopedGuiScale::ScopedGuiScale (float scale)
        : previousScale (getGuiScale().scale), previousGap (getGuiScale().gap)
    {
        getGuiScale().scale = scale;
    }

    ScopedGuiScale::~ScopedGuiScale()
    {
        // The constructor changes only the scale, but the gap is put back too, in case a test
        // altered it inside the scope.
        getGuiScale().scale = previousScale;
        getGuiScale().gap = previousGap;
    }

    ScopedPointerPosition::ScopedPointerPosition (juce::Point<int> initial) : position (initial)
    {
        // The source captures this, so moveTo takes effect without setting it again, and the
        // object must keep its address.
        GuiSeams::setPointerScreenPositionSource ([this]
                                                  { return position; });
    }

    ScopedPointerPosition::~ScopedPointerPosition()
    {
        // An empty function goes back, not an earlier source, so two objects of this kind must not
        // be nested: the end of the inner one would end the outer one's effect. The clocks below
        // work the same way.
        GuiSeams::setPointerScreenPositionSource ({});
    }

    ScopedWallClock::ScopedWallClock (juce::int64 initialMillis) : now (initialMillis)
    {
        GuiSeams::setWallClock ([this]
                                { return now; });
    }

    ScopedWallClock::~ScopedWallClock()
    {
        GuiSeams::setWallClock ({});
    }

    ScopedHiResClock::ScopedHiResClock (double initialMillis) : now (initialMillis)
    {
        // Independent of ScopedWallClock: advancing one leaves the other where it was, so a test
        // that needs both must move both.
        GuiSeams::setHiResClock ([this]
                                 { return now; });
    }

    ScopedHiResClock::~ScopedHiResClock()
    {
        GuiSeams::setHiResClock ({});
    }
}
