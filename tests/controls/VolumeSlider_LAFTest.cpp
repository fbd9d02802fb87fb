#include "gui/GuiTestSupport.h"

#include "controls/GuiScale.h"
#include "controls/SliderKinds.h"
#include "controls/VolumeSlider_LAF.h"

namespace
{
    const juce::Colour accent { 0xffff6528 };
    const juce::Colour track { 0xff181818 };

    // A fader as the editor makes it: -24..24 dB, vertical, laid out at the current GUI scale.
    struct Fader
    {
        Fader (VolumeSlider_LAF& look, float width, float height) : slider (&look)
        {
            slider.setSliderStyle (juce::Slider::LinearVertical);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            slider.setRange (-24.0, 24.0, 0.01);
            slider.setBoundsScaled (0.0f, 0.0f, width, height);
        }

        juce::Image paint (double value)
        {
            slider.setValue (value, juce::dontSendNotification);
            return GuiTest::paintComponent (slider);
        }

        LinearSlider slider;
    };

    float valueY (juce::Slider& slider, double value)
    {
        return (float) slider.getPositionOfValue (value);
    }

    // At GUI scale 1, a fader wide enough for lines of 6 pixels, whose middle column is free of
    // anti-aliasing; the editor's faders are 30 wide.
    struct FaderLook : ::testing::Test
    {
        FaderLook() { look.setScale (1.0f); }

        GuiTest::ScopedGuiScale guiScale { 1.0f };
        VolumeSlider_LAF look;
        Fader fader { look, 100.0f, 317.0f };
        const int mid = fader.slider.getHeight() / 2;
    };
}

TEST_F (FaderLook, ValueRangeIsInsetByHalfTheThumbAtEveryScale)
{
    struct Case
    {
        float scale;
        int thumb;
    };
    // 1.25 is the tie: round (12.5) is 12, so the thumb is 24, not 26.
    for (const auto c : { Case { 1.0f, 20 }, Case { 0.75f, 16 }, Case { 1.25f, 24 }, Case { 1.5f, 30 } })
    {
        SCOPED_TRACE (c.scale);
        GuiTest::ScopedGuiScale scaled (c.scale);
        look.setScale (c.scale);
        fader.slider.setBoundsScaled (0.0f, 0.0f, 30.0f * c.scale, 317.0f * c.scale);

        const auto w = fader.slider.getWidth();
        const auto h = fader.slider.getHeight();
        const auto layout = look.getSliderLayout (fader.slider);
        EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, c.thumb / 2, w, h - c.thumb));
        EXPECT_TRUE (layout.textBoxBounds.isEmpty());

        // The slider itself runs its value range over those bounds.
        EXPECT_FLOAT_EQ (valueY (fader.slider, 24.0), (float) c.thumb / 2.0f);
        EXPECT_FLOAT_EQ (valueY (fader.slider, -24.0), (float) (h - c.thumb / 2));

        fader.paint (0.0);
        EXPECT_EQ (look.thumbHeight, (float) c.thumb);
    }
}

TEST_F (FaderLook, LayoutAndThumbFollowTheOwnersScaleNotAnotherEditors)
{
    fader.slider.setBoundsScaled (0.0f, 0.0f, 30.0f, 317.0f);

    // A second editor of another size sets the process-wide scale before this one paints.
    getGuiScale().scale = 2.0f;
    EXPECT_EQ (look.getSliderLayout (fader.slider).sliderBounds, juce::Rectangle<int> (0, 10, 30, 297));
    fader.paint (0.0);
    EXPECT_EQ (look.thumbHeight, 20.0f);
    EXPECT_EQ (look.renderScale, 1.0f);
    EXPECT_EQ (look.getThumbImage().getBounds(), juce::Rectangle<int> (60, 60));
    EXPECT_EQ (look.getThumbBacking().getBounds(), juce::Rectangle<int> (60, 60));
}

TEST_F (FaderLook, RendersTheThumbOnceAndAgainOnlyAfterSetScale)
{
    fader.slider.setBoundsScaled (0.0f, 0.0f, 30.0f, 317.0f);

    fader.paint (0.0);
    ASSERT_FALSE (look.redraw);
    EXPECT_EQ (look.sliderWidth, 30.0f);
    const auto* firstPixels = look.getThumbImage().getPixelData();

    // A scale change that the editor has not passed on keeps the old thumb.
    getGuiScale().scale = 2.0f;
    fader.paint (12.0);
    EXPECT_EQ (look.getThumbImage().getPixelData(), firstPixels);

    look.setScale (2.0f);
    fader.slider.setBoundsScaled (0.0f, 0.0f, 60.0f, 634.0f);
    fader.paint (12.0);
    EXPECT_NE (look.getThumbImage().getPixelData(), firstPixels);
    EXPECT_EQ (look.thumbHeight, 40.0f);
    EXPECT_EQ (look.getThumbImage().getBounds(), juce::Rectangle<int> (120, 120));
}

TEST_F (FaderLook, BarRunsFromTheMiddleToTheThumbOverTheTrack)
{
    auto image = fader.paint (12.0);
    GuiTest::expectPixelNear (image, 50, mid - 20, accent, 3);
    GuiTest::expectPixelNear (image, 50, mid + 20, track, 3);
    // The track spans the travel and ends inside the component.
    GuiTest::expectPixelNear (image, 50, 12, track, 3);
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 50, 2));
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 40, mid));

    image = fader.paint (-12.0);
    GuiTest::expectPixelNear (image, 50, mid + 20, accent, 3);
    GuiTest::expectPixelNear (image, 50, mid - 20, track, 3);

    // In the middle of the range the bar has no length.
    image = fader.paint (0.0);
    GuiTest::expectPixelNear (image, 50, mid - 20, track, 3);
    GuiTest::expectPixelNear (image, 50, mid + 20, track, 3);
}

TEST_F (FaderLook, ThumbCarriesTheMarkerOnItsMiddleLine)
{
    const auto image = fader.paint (12.0);
    const auto y = (int) valueY (fader.slider, 12.0);
    const auto marker = image.getPixelAt (50, y);
    const auto body = image.getPixelAt (50, y - 5);

    EXPECT_GT (marker.getRed(), 200);
    EXPECT_LT (marker.getBlue(), 110);
    EXPECT_EQ (body.getAlpha(), 255);
    EXPECT_GT (body.getBlue(), 150);
    // The thumb covers the bar and the track at its position, and ends within its height.
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 40, y - 12));
    EXPECT_EQ (image.getPixelAt (40, y - 5).getAlpha(), 255);
}

TEST_F (FaderLook, DimmedFaderHalvesTheBarAndDarkensTheThumbWithoutShowingThrough)
{
    const auto y = (int) valueY (fader.slider, 12.0);

    const auto bodyOn = fader.paint (12.0).getPixelAt (50, y - 5);
    look.alpha = 0.5f;
    const auto image = fader.paint (12.0);

    // The bar over the opaque track: half accent, half track colour.
    GuiTest::expectPixelNear (image, 50, mid - 20, track.interpolatedWith (accent, 0.5f), 4);
    GuiTest::expectPixelNear (image, 50, mid + 20, track, 3);

    const auto body = image.getPixelAt (50, y - 5);
    EXPECT_EQ (body.getAlpha(), 255);
    EXPECT_LT (body.getGreen(), bodyOn.getGreen() - 60);
    EXPECT_LT (body.getBlue(), bodyOn.getBlue() - 40);
}

TEST_F (FaderLook, NothingIsRenderedForAFaderOfNoWidthOrAtAScaleOfZero)
{
    fader.slider.setBoundsScaled (0.0f, 0.0f, 0.0f, 317.0f);

    fader.paint (0.0);
    EXPECT_TRUE (look.redraw);
    EXPECT_TRUE (look.getThumbImage().isNull());

    fader.slider.setBoundsScaled (0.0f, 0.0f, 30.0f, 317.0f);
    look.setScale (0.0f);
    fader.paint (0.0);
    EXPECT_TRUE (look.redraw);
    EXPECT_EQ (look.getSliderLayout (fader.slider).sliderBounds, juce::Rectangle<int> (0, 10, 30, 297));

    look.setScale (1.0f);
    fader.paint (0.0);
    EXPECT_FALSE (look.redraw);
    EXPECT_FALSE (look.getThumbImage().isNull());
}

TEST_F (FaderLook, HeldFaderDrawsItsBarAtReducedOpacityUnderDisplay)
{
    QORWREN_SKIP_WITHOUT_DISPLAY();
    GuiTest::ScopedWallClock clock;
    fader.slider.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    fader.slider.setVisible (true);
    auto* peer = fader.slider.getPeer();
    ASSERT_NE (peer, nullptr);

    const auto mouse = [&] (juce::ModifierKeys buttons)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 20.0f, (float) mid + 40.0f },
                                buttons, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, clock.get());
    };

    mouse (juce::ModifierKeys::leftButtonModifier);
    ASSERT_TRUE (fader.slider.isMouseButtonDown());
    GuiTest::expectPixelNear (fader.paint (12.0), 50, mid - 20, track.interpolatedWith (accent, 0.85f), 4);

    // Held in a dimmed editor: 0.85 of the half.
    look.alpha = 0.5f;
    GuiTest::expectPixelNear (fader.paint (12.0), 50, mid - 20, track.interpolatedWith (accent, 0.425f), 4);

    clock.advance (100);
    mouse ({});
    look.alpha = 1.0f;
    GuiTest::expectPixelNear (fader.paint (12.0), 50, mid - 20, accent, 3);
    fader.slider.removeFromDesktop();
}

TEST (FaderLookUnscaled, RendersWithTheGuiScaleUntilItsOwnerGivesOne)
{
    // An editor that opens at its stored height lays out without a height change, so without setScale.
    GuiTest::ScopedGuiScale guiScale (1.5f);
    VolumeSlider_LAF look;
    Fader fader (look, 45.0f, 475.0f);

    EXPECT_EQ (look.getSliderLayout (fader.slider).sliderBounds, juce::Rectangle<int> (0, 15, 45, 445));
    fader.paint (0.0);
    EXPECT_EQ (look.renderScale, 1.5f);
    EXPECT_EQ (look.thumbHeight, 30.0f);
}
