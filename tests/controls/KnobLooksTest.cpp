/*
 * Draws the rotary knob looks into off-screen images and checks the resulting pixels and the
 * layers the looks keep. Tests pair a look with a Knob and pass both to drawKnob, which calls the
 * look's drawing method directly with a pointer position from 0 to 1, so the slider's own value
 * plays no part. The layers belong to the look and not to the slider: a first draw renders them,
 * later draws reuse them, and setScale requests a new render that the next valid draw carries out.
 * A look has to be declared before its Knob so that it outlives the slider using it.
 */
#include "gui/GuiTestSupport.h"

#include "controls/GuiScale.h"
#include "controls/MasterSlider_LAF.h"
#include "controls/RotarySlider_LAF.h"

#include <cmath>

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // A plain framework slider with the knobs' rotary angles (1.2 pi to 2.8 pi) and a look.
    struct Knob
    {
        explicit Knob (juce::LookAndFeel& look, int size = 70)
        {
            slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            slider.setLookAndFeel (&look);
            slider.setSize (size, size);
        }

        // JUCE asserts when a LookAndFeel is destroyed while a component still refers to it, so
        // the slider is detached before it goes.
        ~Knob() { slider.setLookAndFeel (nullptr); }

        juce::Slider slider;
    };

    juce::Image drawKnob (juce::LookAndFeel& look, juce::Slider& slider, float pos)
    {
        const auto rotary = slider.getRotaryParameters();
        // A cast to a reference throws std::bad_cast if the look has no slider drawing methods, so
        // a wrong look stops the test instead of passing on an empty image.
        auto& methods = dynamic_cast<juce::Slider::LookAndFeelMethods&> (look);
        // The image has the slider's size at scale 1, so one pixel is one slider unit and the
        // tests can compute sample points from the knob's size alone.
        return GuiTest::paintImage (slider.getWidth(), slider.getHeight(), 1.0f, [&] (juce::Graphics& g)
                                    { methods.drawRotarySlider (g, 0, 0, slider.getWidth(), slider.getHeight(), pos,
                                                                rotary.startAngleRadians, rotary.endAngleRadians, slider); });
    }

    // The pixel at angle a (clockwise from 12 o'clock) and distance d from (c, c).
    juce::Point<int> pixelAt (float c, float d, float a)
    {
        // y grows downwards, hence the minus before the cosine. With c = 35, d = 16.2 and a = 1.2
        // pi this gives (25.48, 48.11), so pixel (25, 48), at the lower left.
        return { (int) std::floor (c + d * std::sin (a)), (int) std::floor (c - d * std::cos (a)) };
    }
}

TEST (KnobLooks, RenderTwiceTheKnobSizeOnceAndAgainOnlyAfterSetScale)
{
    GuiTest::ScopedGuiScale guiScale (1.0f);
    RotarySlider_LAF look;
    Knob knob (look);

    drawKnob (look, knob.slider, 0.5f);
    ASSERT_FALSE (look.redraw);
    EXPECT_EQ (look.getFixedLayer().getBounds(), juce::Rectangle<int> (140, 140));
    EXPECT_EQ (look.getDiscLayer().getBounds(), juce::Rectangle<int> (140, 140));
    EXPECT_EQ (look.getPointerLayer().getBounds(), juce::Rectangle<int> (140, 140));
    // The pointer's shadow is kept at the knob's own size of 70, while the other three layers have
    // 2 * 70 = 140.
    EXPECT_EQ (look.getPointerShadowLayer().getBounds(), juce::Rectangle<int> (70, 70));
    EXPECT_EQ (look.getFixedLayer().getFormat(), juce::Image::ARGB);

    const auto* firstPixels = look.getDiscLayer().getPixelData();

    // Neither a GUI-scale change alone nor a knob of another size sharing the look re-renders.
    getGuiScale().scale = 2.0f;
    Knob other (look, 90);
    drawKnob (look, knob.slider, 0.0f);
    drawKnob (look, other.slider, 1.0f);
    EXPECT_EQ (look.getDiscLayer().getPixelData(), firstPixels);
    EXPECT_EQ (look.getFixedLayer().getWidth(), 140);

    look.setScale (2.0f);
    // setScale only raises the request. The rendering waits for the next draw, which knows the
    // slider's size and clears the flag.
    EXPECT_TRUE (look.redraw);
    drawKnob (look, other.slider, 0.5f);
    EXPECT_FALSE (look.redraw);
    EXPECT_NE (look.getDiscLayer().getPixelData(), firstPixels);
    // The layer size follows the slider drawn after the request, 2 * 90 = 180, and is not
    // multiplied by the scale of 2 as well.
    EXPECT_EQ (look.getFixedLayer().getWidth(), 180);
    EXPECT_FLOAT_EQ (look.renderScale, 2.0f);
}

TEST (KnobLooks, RenderWithTheScaleTheirOwnerSetNotAnotherEditors)
{
    // Another editor of the process was sized last and left its scale in GuiScale.
    GuiTest::ScopedGuiScale otherEditor (2.0f);
    RotarySlider_LAF look;
    MasterSlider_LAF masterLook;
    Knob knob (look);
    Knob master (masterLook, 20);

    // Both looks are given 0.75 while the shared GUI scale stays at 2, so a look reading the
    // shared value would show 2 in renderScale.
    look.setScale (0.75f);
    masterLook.setScale (0.75f);
    drawKnob (look, knob.slider, 0.5f);
    drawKnob (masterLook, master.slider, 0.5f);

    EXPECT_FLOAT_EQ (look.renderScale, 0.75f);
    EXPECT_FLOAT_EQ (masterLook.renderScale, 0.75f);

    // Until its owner gives one, a look renders with the GUI scale.
    RatioSlider_LAF ratioLook;
    Knob ratio (ratioLook);
    drawKnob (ratioLook, ratio.slider, 0.5f);
    EXPECT_FLOAT_EQ (ratioLook.renderScale, 2.0f);
}

TEST (KnobLooks, AScaleOfZeroOrASliderOfNoSizeRendersNothingAndKeepsTheRequest)
{
    RotarySlider_LAF look;
    RatioSlider_LAF ratioLook;

    // The casts give the list one element type. The ratio look derives from the rotary one and has
    // to keep the same rules.
    for (auto* l : { static_cast<RotarySlider_LAF*> (&look), static_cast<RotarySlider_LAF*> (&ratioLook) })
    {
        Knob knob (*l);
        // NaN needs its own case because comparisons with it are false: a test for "scale <= 0"
        // alone would let it through. No valid draw has happened yet, so the layers must still be
        // null.
        for (auto bad : { 0.0f, -1.0f, std::nanf ("") })
        {
            l->setScale (bad);
            drawKnob (*l, knob.slider, 0.5f);
            EXPECT_TRUE (l->redraw);
            EXPECT_TRUE (l->getFixedLayer().isNull());
        }

        {
            // A GUI scale of 0 is never written, but would not reach the dashed strokes either.
            RotarySlider_LAF fresh;
            // This look never had setScale called, so it falls back to the GUI scale, here 0. The
            // surrounding block restores the old GUI scale before the next steps.
            GuiTest::ScopedGuiScale zero (0.0f);
            drawKnob (fresh, knob.slider, 0.5f);
            EXPECT_TRUE (fresh.redraw);
        }

        l->setScale (1.0f);
        knob.slider.setSize (0, 0);
        // The look is called directly with a width and height of 0 on a 10 x 10 image, because
        // drawKnob would size the image from the empty slider and leave no pixel to check.
        auto image = GuiTest::paintImage (10, 10, 1.0f, [&] (juce::Graphics& g)
                                          { l->drawRotarySlider (g, 0, 0, 0, 0, 0.5f, 1.2f * pi, 2.8f * pi, knob.slider); });
        EXPECT_TRUE (l->redraw);
        EXPECT_TRUE (GuiTest::isTransparentAt (image, 5, 5));

        knob.slider.setSize (70, 70);
        // No second setScale is needed: the request left pending by the empty draw is met as soon
        // as the slider has a size.
        drawKnob (*l, knob.slider, 0.5f);
        EXPECT_FALSE (l->redraw);
        EXPECT_EQ (l->getFixedLayer().getWidth(), 140);
    }
}

TEST (KnobLooks, DiscOpacityFollowsTheEnabledStateAndTheDimming)
{
    struct Case
    {
        bool enabled;
        float alpha;
        int expectedAlpha;
    };
    // The two factors multiply: disabled halves the opacity, so 255 * 0.5 gives about 128, and
    // with an alpha of 0.5 on top 255 * 0.25 gives about 64.
    const Case cases[] { { true, 1.0f, 255 }, { false, 1.0f, 128 }, { true, 0.5f, 128 }, { false, 0.5f, 64 } };

    RotarySlider_LAF look;
    Knob knob (look);
    const auto f = (70.0f - 16.0f) / 2.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("enabled ") + (c.enabled ? "yes" : "no") + ", alpha " + juce::String (c.alpha));
        knob.slider.setEnabled (c.enabled);
        // No setScale follows, so the dimming has to take effect on layers that are already
        // rendered.
        look.alpha = c.alpha;
        // Below the centre, on the disc only: away from the pointer at 12 o'clock and its shadow.
        const auto image = drawKnob (look, knob.slider, 0.5f);
        EXPECT_NEAR (image.getPixelAt (35, (int) (35.0f + 0.85f * f)).getAlpha(), c.expectedAlpha, 2);
    }
}

TEST (KnobLooks, PointerCapPointsToTheStartAtZeroAndToTheEndAtOne)
{
    RotarySlider_LAF look;
    Knob knob (look);
    const auto f = (70.0f - 16.0f) / 2.0f;
    const auto onStart = pixelAt (35.0f, 0.6f * f, 1.2f * pi);
    const auto onEnd = pixelAt (35.0f, 0.6f * f, 2.8f * pi);

    const auto atStart = drawKnob (look, knob.slider, 0.0f);
    GuiTest::expectPixelNear (atStart, onStart.x, onStart.y, juce::Colour (0xffffffd2), 12);
    const auto discThere = atStart.getPixelAt (onEnd.x, onEnd.y);
    // Without the cap the disc shows here, and its red clearly exceeds its green. The cap's colour
    // has equal red and green, so the two cannot be confused.
    EXPECT_GT (discThere.getRed(), discThere.getGreen() + 60);

    const auto atEnd = drawKnob (look, knob.slider, 1.0f);
    GuiTest::expectPixelNear (atEnd, onEnd.x, onEnd.y, juce::Colour (0xffffffd2), 12);
    const auto discAtStart = atEnd.getPixelAt (onStart.x, onStart.y);
    EXPECT_GT (discAtStart.getRed(), discAtStart.getGreen() + 60);

    // The track and its dots do not move with the value.
    EXPECT_EQ (atStart.getPixelAt (5, 35), atEnd.getPixelAt (5, 35));
}

TEST (KnobLooks, RatioTrackIsAccentThenAGapThenGreen)
{
    RatioSlider_LAF look;
    Knob knob (look);
    drawKnob (look, knob.slider, 0.5f);
    // The fixed layer is read instead of the finished image, so the disc and the pointer cannot
    // cover the sampled track.
    const auto& fixed = look.getFixedLayer();
    const auto r2 = 2.0f * ((70.0f - 16.0f) / 2.0f + 4.0f); // the arc's radius in the 2x image

    const auto green = fixed.getPixelAt (pixelAt (70.0f, r2, 2.7f * pi).x, pixelAt (70.0f, r2, 2.7f * pi).y);
    EXPECT_GT (green.getGreen(), green.getRed() + 80);
    EXPECT_GT (green.getGreen(), green.getBlue() + 80);

    const auto accentAt = pixelAt (70.0f, r2, 1.6f * pi);
    const auto accent = fixed.getPixelAt (accentAt.x, accentAt.y);
    EXPECT_GT (accent.getAlpha(), 0xc0);
    EXPECT_GT (accent.getRed(), accent.getGreen());
    EXPECT_GT (accent.getGreen(), accent.getBlue());

    // Only the faint shadows reach the gap between the two arcs.
    const auto gapAt = pixelAt (70.0f, r2, 2.5f * pi);
    EXPECT_LT (fixed.getPixelAt (gapAt.x, gapAt.y).getAlpha(), 0x40);
}

TEST (KnobLooks, RatioClickBandIsTheRingFromThreeOClockToTheEnd)
{
    RatioSlider_LAF look;
    Knob knob (look);
    drawKnob (look, knob.slider, 0.5f);
    const auto r = (70.0f - 16.0f) / 2.0f + 4.0f;
    const auto& band = look.getClickBand();

    auto point = [] (float d, float a)
    { return juce::Point<float> (35.0f + d * std::sin (a), 35.0f - d * std::cos (a)); };
    // The band is in slider units around (35, 35), not in those of the 2x layer. With r = 31,
    // distances 31 and 34 lie inside it and 25 does not; the angles 2.4 pi and 2.9 pi fall just
    // before and after its ends.
    EXPECT_TRUE (band.contains (point (r, 2.6f * pi), 1.0f));
    EXPECT_TRUE (band.contains (point (r + 3.0f, 2.75f * pi), 1.0f));
    EXPECT_FALSE (band.contains (point (r, 2.4f * pi), 1.0f));
    EXPECT_FALSE (band.contains (point (r - 6.0f, 2.6f * pi), 1.0f));
    EXPECT_FALSE (band.contains (point (r, 2.9f * pi), 1.0f));
}

TEST (KnobLooks, MasterKnobDrawsItsDotAndBarInThePointersDirection)
{
    MasterSlider_LAF look;
    Knob knob (look, 100);
    // r = 49 puts the dot's sample at row 15 and the bar's samples at columns 89 and 10. The grey
    // samples at rows 74 and 35 show that neither shape spreads over the body.
    const auto r = (100.0f - 2.0f) / 2.0f;
    const juce::Colour dark (0xff2b2b2a), grey (0xff878875);

    // At 12 o'clock the dot sits above the centre and the bar is horizontal.
    const auto image = drawKnob (look, knob.slider, 0.5f);
    GuiTest::expectPixelNear (image, 50, (int) (50.0f - 0.71f * r), dark);
    GuiTest::expectPixelNear (image, (int) (50.0f + 0.8f * r), 50, dark);
    GuiTest::expectPixelNear (image, (int) (50.0f - 0.8f * r), 50, dark);
    GuiTest::expectPixelNear (image, 50, (int) (50.0f + 0.5f * r), grey);
    GuiTest::expectPixelNear (image, 50, (int) (50.0f - 0.3f * r), grey);
}

TEST (KnobLooks, MasterKnobDimsLikeTheOtherKnobs)
{
    MasterSlider_LAF look;
    Knob knob (look, 100);

    look.alpha = 0.5f;
    // (50, 75) is plain body below the bar, so its alpha shows the look's dimming alone.
    EXPECT_NEAR (drawKnob (look, knob.slider, 0.5f).getPixelAt (50, 75).getAlpha(), 128, 2);
    knob.slider.setEnabled (false);
    EXPECT_NEAR (drawKnob (look, knob.slider, 0.5f).getPixelAt (50, 75).getAlpha(), 64, 2);
}
