/*
 * Tests how the switch looks lay out and draw themselves, by painting a switch into an image and
 * sampling single pixels, or by reading the look's hit areas and rendered images. Geometry, value,
 * active and pluginOn are set first and take effect in the next paint, so a check of the layout
 * needs a paint before it. The segment looks keep images of their segments and render them again
 * for a changed scale; the balance look lays its shapes out again for each geometry it is given.
 * The switches are not bound to parameters, so the fixtures set their ranges by hand.
 */
#include "SwitchTestSupport.h"

#include "controls/SegmentSwitchLooks.h"
#include "controls/SwitchChannelSlider_LAF.h"
#include "controls/SwitchKinds.h"
#include "processor/Constants.h"

using namespace SwitchTest;

namespace
{
    // A selected segment. The threshold leaves a wide gap to looksGrey, so a pixel between the
    // two, such as a blended edge, counts as neither.
    bool looksLight (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y).getRed() > 0xe0;
    }

    // An unselected segment. The upper limit keeps light pixels out and the lower one keeps out
    // dark or empty ones.
    bool looksGrey (const juce::Image& image, int x, int y)
    {
        const auto red = image.getPixelAt (x, y).getRed();
        return red > 0x60 && red < 0xa8;
    }

    // Unbound switches with their parameters' ranges, laid out at scale 1: the filter type 90
    // wide (segments of 29 x 16 at 0, 30 and 60), the follower 60 wide (at 0 and 30).
    struct SegmentLookFixture : ::testing::Test
    {
        SegmentLookFixture()
        {
            // The two switches are different classes, so the list needs both pointers cast to the
            // common base.
            for (auto* s : { static_cast<SwitchSlider*> (&filterType), static_cast<SwitchSlider*> (&follower) })
                configure (*s);

            filterType.setRange (0.0, 2.0, 1.0);
            follower.setRange (0.0, 1.0, 1.0);
            filterType.setSwitchBounds (0.0f, 0.0f, 90.0f, 16.0f);
            follower.setSwitchBounds (0.0f, 0.0f, 60.0f, 16.0f);
        }

        // The cast is unchecked and relies on the filter-type switch making this look itself; the
        // follower below is handed its look in the fixture.
        SwitchFilterType_LAF& filterLook() { return static_cast<SwitchFilterType_LAF&> (*filterType.look); }
        SwitchFollower_LAF& followerLook() { return static_cast<SwitchFollower_LAF&> (*follower.look); }

        GuiTest::ScopedGuiScale guiScale { 1.0f };
        SwitchFilterType filterType { nullptr };
        SwitchFollower follower { new SwitchFollower_LAF() };
    };

    // Sample points above the icons, one per segment.
    constexpr int sampleY = 3;
    // Each x is the middle of a segment 29 wide: 0 + 14, 30 + 14 and 60 + 14.
    constexpr int filterSamples[] { 14, 44, 74 };
    constexpr int followerSamples[] { 14, 44 };
}

//==============================================================================
TEST_F (SegmentLookFixture, TheHitAreasAreLaidOutByTheFirstPaint)
{
    // The geometry has been set in the fixture, but nothing has been painted yet.
    EXPECT_TRUE (filterLook().leftArea.hitArea.isEmpty());

    GuiTest::paintComponent (filterType);
    EXPECT_EQ (filterLook().leftArea.hitArea, juce::Rectangle<int> (0, 0, 29, 16));
    EXPECT_EQ (filterLook().middleArea.hitArea, juce::Rectangle<int> (30, 0, 29, 16));
    EXPECT_EQ (filterLook().rightArea.hitArea, juce::Rectangle<int> (60, 0, 29, 16));
    EXPECT_EQ (filterLook().partShape.hitArea.getWidth(), 29);
    // The images have twice the segment's size in each direction: 29 x 16 becomes 58 x 32.
    EXPECT_EQ (filterLook().onMiddle.getBounds(), juce::Rectangle<int> (0, 0, 58, 32));

    GuiTest::paintComponent (follower);
    EXPECT_EQ (followerLook().leftArea.hitArea, juce::Rectangle<int> (0, 0, 29, 16));
    // With two positions there is no middle segment, and the right one takes the place at x 30.
    EXPECT_TRUE (followerLook().middleArea.hitArea.isEmpty());
    EXPECT_EQ (followerLook().rightArea.hitArea, juce::Rectangle<int> (30, 0, 29, 16));
    EXPECT_EQ (followerLook().offRight.getBounds(), juce::Rectangle<int> (0, 0, 58, 32));
}

TEST (SegmentLooks, BeforeAnyGeometryTheSegmentsAre30By20)
{
    GuiTest::ScopedGuiScale guiScale (1.0f);
    SwitchFollower follower (new SwitchFollower_LAF());
    configure (follower);
    follower.setBounds (0, 0, 62, 20);
    GuiTest::paintComponent (follower);

    auto& look = static_cast<SwitchFollower_LAF&> (*follower.look);
    // No setSwitchBounds was called, so the look falls back on its own segment size and doubles it
    // for the images.
    EXPECT_EQ (look.onLeft.getBounds(), juce::Rectangle<int> (0, 0, 60, 40));
    // One pixel separates the segments, so the right one starts at 31; two segments with their
    // gaps fill the width of 62.
    EXPECT_EQ (look.rightArea.hitArea, juce::Rectangle<int> (31, 0, 30, 20));
}

TEST_F (SegmentLookFixture, TheFilterTypeShowsItsTypeSelectedOnlyWhileTheFilterIsOn)
{
    for (auto isActive : { false, true })
    {
        for (int type = 0; type <= 2; ++type)
        {
            SCOPED_TRACE ((isActive ? "filter on, type " : "filter off, type ") + juce::String (type));
            // While active is false, the chosen segment must be as grey as the others.
            filterLook().active = isActive;
            filterType.setValue (type, juce::dontSendNotification);
            const auto image = GuiTest::paintComponent (filterType);

            for (int segment = 0; segment <= 2; ++segment)
            {
                if (isActive && segment == type)
                    EXPECT_TRUE (looksLight (image, filterSamples[segment], sampleY)) << "segment " << segment;
                else
                    EXPECT_TRUE (looksGrey (image, filterSamples[segment], sampleY)) << "segment " << segment;
            }
        }
    }
}

TEST_F (SegmentLookFixture, AFilterTypeBetweenTheEndsSelectsTheMiddleSegment)
{
    // With a range of 0 to 4, the value 3 is nearer to the top but is neither end. The left and
    // right segments stand for the exact minimum and maximum, and anything between them selects
    // the middle.
    filterType.setRange (0.0, 4.0, 1.0);
    filterType.setValue (3.0, juce::dontSendNotification);
    filterLook().active = true;
    const auto image = GuiTest::paintComponent (filterType);

    EXPECT_TRUE (looksGrey (image, filterSamples[0], sampleY));
    EXPECT_TRUE (looksLight (image, filterSamples[1], sampleY));
    EXPECT_TRUE (looksGrey (image, filterSamples[2], sampleY));
}

TEST_F (SegmentLookFixture, TheFollowerLightsTheSegmentOfItsPosition)
{
    for (int position = 0; position <= 1; ++position)
    {
        SCOPED_TRACE ("position " + juce::String (position));
        follower.setValue (position, juce::dontSendNotification);
        const auto image = GuiTest::paintComponent (follower);
        // Comparing with the condition checks both directions: the chosen segment is light and the
        // other is not.
        EXPECT_EQ (looksLight (image, followerSamples[0], sampleY), position == 0);
        EXPECT_EQ (looksLight (image, followerSamples[1], sampleY), position == 1);
        EXPECT_EQ (looksGrey (image, followerSamples[0], sampleY), position == 1);
    }
}

TEST_F (SegmentLookFixture, WithThePluginOffEverySegmentIsDrawnAtHalfOpacity)
{
    filterLook().active = true;
    // Half of 255 is 127.5, so alpha comes out near 128. The tolerance of 1 below allows for
    // rounding in the drawing.
    filterLook().pluginOn = false;
    followerLook().pluginOn = false;
    const auto filterImage = GuiTest::paintComponent (filterType);
    const auto followerImage = GuiTest::paintComponent (follower);

    for (auto x : filterSamples)
        EXPECT_NEAR (filterImage.getPixelAt (x, sampleY).getAlpha(), 128, 1);
    for (auto x : followerSamples)
        EXPECT_NEAR (followerImage.getPixelAt (x, sampleY).getAlpha(), 128, 1);

    filterLook().pluginOn = true;
    // Full opacity returns with the next paint and without new geometry, so the flag is applied
    // while drawing and does not need new images.
    EXPECT_EQ (GuiTest::paintComponent (filterType).getPixelAt (filterSamples[1], sampleY).getAlpha(), 255);
}

TEST (SwitchLooks, APressedPartIsDrawnAt085AndEverythingAtHalfWhileThePluginIsOff)
{
    struct Case
    {
        bool pressed, pluginOn;
        float opacity;
        juce::uint8 markerAlpha;
    };
    // The two factors multiply: pressed with the plugin off is 0.85 * 0.5 = 0.425, and 0.425 * 255
    // = 108.4 gives alpha 108.
    const Case cases[] { { false, true, 1.0f, 255 }, { true, true, 0.85f, 217 }, { false, false, 0.5f, 128 }, { true, false, 0.425f, 108 } };

    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (SwitchSlider_LAF::partOpacity (c.pressed, c.pluginOn), c.opacity);
        EXPECT_EQ (accentColour.withAlpha (SwitchSlider_LAF::partOpacity (c.pressed, c.pluginOn)).getAlpha(), c.markerAlpha);
    }
}

TEST_F (SegmentLookFixture, AScaleChangeRendersAnewAfterUpdateScaleOrNewGeometryAndNotBefore)
{
    GuiTest::paintComponent (filterType);
    EXPECT_FLOAT_EQ (filterLook().renderScale, 1.0f);

    GuiTest::ScopedGuiScale doubled (2.0f);
    // A paint alone does not notice the new scale; the look goes on with the images it has.
    GuiTest::paintComponent (filterType);
    EXPECT_FLOAT_EQ (filterLook().renderScale, 1.0f);

    // The editor's scaled bounds pass the new scale on; the last geometry renders at it.
    filterType.setBoundsScaled (0.0f, 0.0f, 89.0f, 16.0f);
    GuiTest::paintComponent (filterType);
    EXPECT_FLOAT_EQ (filterLook().renderScale, 2.0f);
    // The geometry is still 90 wide, so the segment stays 29 and its image 58. The image size
    // follows the geometry, not the scale.
    EXPECT_EQ (filterLook().onLeft.getWidth(), 58);

    // New geometry at the same scale keeps the images; at a new scale it renders them.
    filterType.setSwitchBounds (0.0f, 0.0f, 180.0f, 32.0f);
    GuiTest::paintComponent (filterType);
    // A segment of this geometry is 180 / 3 - 1 = 59 wide and would need an image of 118. The old
    // image of 58 is kept because the scale has not changed.
    EXPECT_EQ (filterLook().onLeft.getWidth(), 58);

    // The follower's look has not been given scale 2 before, so here the new geometry brings the
    // new scale with it.
    follower.setSwitchBounds (0.0f, 0.0f, 120.0f, 32.0f);
    GuiTest::paintComponent (follower);
    EXPECT_FLOAT_EQ (followerLook().renderScale, 2.0f);
    // 120 / 2 - 1 = 59 wide and 32 high, doubled.
    EXPECT_EQ (followerLook().onLeft.getBounds(), juce::Rectangle<int> (0, 0, 118, 64));
}

TEST (SegmentLooks, NoImageIsMadeForASegmentOfHalfAPixelOrLess)
{
    GuiTest::ScopedGuiScale guiScale (1.0f);

    struct Case
    {
        float width;
        bool hasImages;
    };
    // A segment is width / 2 - 1 wide: -1, 0, 0.5 and 1 for the four cases. Exactly 0.5 still gets
    // no image.
    const Case cases[] { { 0.0f, false }, { 2.0f, false }, { 3.0f, false }, { 4.0f, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("width " + juce::String (c.width));
        SwitchFollower follower (new SwitchFollower_LAF());
        SwitchFilterType filterType (nullptr);
        configure (follower);
        configure (filterType);
        follower.setSwitchBounds (0.0f, 0.0f, c.width, 16.0f);
        // Three segments in 1.5 times the width give the same segment size, 1.5 * width / 3 - 1,
        // so both switches share the expected result.
        filterType.setSwitchBounds (0.0f, 0.0f, 1.5f * c.width, 16.0f);
        GuiTest::paintComponent (follower);
        GuiTest::paintComponent (filterType);

        auto& followerLook = static_cast<SwitchFollower_LAF&> (*follower.look);
        auto& filterLook = static_cast<SwitchFilterType_LAF&> (*filterType.look);
        EXPECT_EQ (followerLook.onLeft.isValid(), c.hasImages);
        EXPECT_EQ (followerLook.offRight.isValid(), c.hasImages);
        EXPECT_EQ (filterLook.onMiddle.isValid(), c.hasImages);
        // At width 0 the calculation gives -1, which must not reach the hit area as a negative
        // width.
        EXPECT_GE (filterLook.rightArea.hitArea.getWidth(), 0);
    }
}

//==============================================================================
namespace
{
    // The balance switch 60 x 16 at scale 1: the marker is 3.75 wide and its centre travels
    // from 2 to 58.
    struct ChannelLookFixture : ::testing::Test
    {
        ChannelLookFixture()
        {
            configure (channel);
            channel.setRange (-96.0, 96.0, 0.01);
            channel.setSwitchBounds (0.0f, 0.0f, 60.0f, 16.0f);
        }

        SwitchChannelSlider_LAF& look() { return static_cast<SwitchChannelSlider_LAF&> (*channel.look); }

        juce::Image paintAt (double balance)
        {
            channel.setValue (balance, juce::dontSendNotification);
            return GuiTest::paintComponent (channel);
        }

        GuiTest::ScopedGuiScale guiScale { 1.0f };
        SwitchChannelSlider channel { nullptr };
    };

    const juce::Colour track { 0xff181818 };
}

TEST_F (ChannelLookFixture, TheMarkerRunsFromOneEndOfTheTrackToTheOther)
{
    // Half a marker, 1.875, rounded to 2, is kept free at each end, which leaves 56 of the 60
    // pixels for the centre's travel.
    EXPECT_EQ (look().getSliderLayout (channel).sliderBounds, juce::Rectangle<int> (2, 0, 56, 16));

    struct Case
    {
        double balance;
        int markerX, trackX;
    };
    // At balance 0 the centre is at 2 + 56 / 2 = 30, so the marker covers 28.125 to 31.875 and
    // fills the pixels 29 and 30. The track samples at 2 and 33 lie on either side of it. At the
    // ends the marker fills 1 and 2 or 57 and 58.
    const Case cases[] { { -96.0, 1, 10 }, { -96.0, 2, 5 }, { 0.0, 29, 2 }, { 0.0, 30, 33 }, { 96.0, 57, 50 }, { 96.0, 58, 55 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("balance " + juce::String (c.balance) + " at x " + juce::String (c.markerX));
        const auto image = paintAt (c.balance);
        GuiTest::expectPixelNear (image, c.markerX, 8, accentColour);
        GuiTest::expectPixelNear (image, c.trackX, 8, track);
    }

    EXPECT_FLOAT_EQ (look().partWidth, 3.75f);
    // The hit area is in whole pixels, so 3.75 is cut to 3, while partWidth keeps the fraction for
    // drawing.
    EXPECT_EQ (look().partShape.hitArea.getWidth(), 3);

    // The track has square corners.
    GuiTest::expectPixelNear (paintAt (0.0), 0, 0, track);
    GuiTest::expectPixelNear (paintAt (0.0), 59, 15, track);
}

TEST_F (ChannelLookFixture, WithThePluginOffTrackAndMarkerAreHalfTransparent)
{
    look().pluginOn = false;
    const auto image = paintAt (0.0);

    EXPECT_NEAR (image.getPixelAt (10, 8).getAlpha(), 128, 1);
    // The marker at alpha 128 over the track at 128.
    const auto marker = image.getPixelAt (30, 8);
    // Drawing alpha 128 over 128 gives 128 + 128 * (1 - 128 / 255), about 192.
    EXPECT_NEAR (marker.getAlpha(), 192, 2);
    // About two thirds of the blended colour come from the marker, so it still looks clearly like
    // the accent colour on the dark track.
    EXPECT_GT (marker.getRed(), 0xa0);
    EXPECT_LT (marker.getGreen(), 0x80);
}

TEST_F (ChannelLookFixture, EveryGeometryLaysTheShapesOutAgain)
{
    GuiTest::paintComponent (channel);
    // Painting uses up the request, so the flag is clear until the next geometry arrives.
    EXPECT_FALSE (look().redraw);
    channel.setSwitchBounds (0.0f, 0.0f, 60.0f, 16.0f);
    // The geometry is the same as before, yet the request is made: the look does not compare it
    // with the last one.
    EXPECT_TRUE (look().redraw);

    channel.setSwitchBounds (0.0f, 0.0f, 120.0f, 16.0f);
    paintAt (96.0);
    // The marker is a sixteenth of the width: 120 / 16 = 7.5, as 60 / 16 was 3.75.
    EXPECT_FLOAT_EQ (look().partWidth, 7.5f);
    EXPECT_EQ (look().trackShape.hitArea, juce::Rectangle<int> (0, 0, 120, 16));
}
