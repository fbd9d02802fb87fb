#include <gtest/gtest.h>

#include "gui/GuiTestSupport.h"
#include "graph/GraphTestSupport.h"

#include "processor/Constants.h"

namespace
{
    // The marker as the right-hand layout places it beside a 301 px meter scale whose top is at
    // y = 48: the component starts 1 px above it and is 2 px taller.
    struct MarkerFixture
    {
        GraphTest::TestSlider control { -60.0, 0.0, 0.01, -12.0 };
        std::atomic<float> zoom { -24.0f };
        ThresholdMonitorThumb marker { control, zoom };

        MarkerFixture()
        {
            marker.span = 301.0f;
            marker.top = 1.0f;
            marker.setBounds (100, 47, 20, 303);
            marker.setThresholdDb (-12.0f);
        }

        juce::MouseEvent at (float y) { return GuiTest::makeMouseEvent (marker, 10.0f, y); }
    };
}

TEST (ThresholdMonitorThumb, BarCentreAndBandFollowTheThresholdOnTheMetersScale)
{
    MarkerFixture f;
    EXPECT_FLOAT_EQ (f.marker.centre, 151.5f);
    EXPECT_EQ (f.marker.hitBand, juce::Rectangle<float> (0.0f, 149.5f, 20.0f, 4.0f));
    EXPECT_EQ (f.marker.bar.getBounds(), juce::Rectangle<float> (0.5f, -1.5f, 19.0f, 3.0f));

    // The floor sits at the bottom of the scale; below it the bar leaves the bounds.
    f.marker.setThresholdDb (-24.0f);
    EXPECT_FLOAT_EQ (f.marker.centre, 302.0f);
    f.marker.setThresholdDb (-40.0f);
    EXPECT_GT (f.marker.centre - 1.5f, (float) f.marker.getHeight());

    // The bar's sizes are pixels at every GUI scale.
    GuiTest::ScopedGuiScale scale (2.0f);
    f.marker.setThresholdDb (0.0f);
    EXPECT_FLOAT_EQ (f.marker.centre, 1.0f);
    EXPECT_EQ (f.marker.bar.getBounds().getHeight(), 3.0f);

    // Nothing that is not finite becomes a position.
    f.marker.setThresholdDb (std::numeric_limits<float>::quiet_NaN());
    f.marker.setThresholdDb (-std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ (f.marker.centre, 1.0f);
    EXPECT_EQ (f.marker.threshold, 0.0f);
}

TEST (ThresholdMonitorThumb, HitZoneIsTheBandGrownBy3PixelsTenPixelsTall)
{
    MarkerFixture f;
    int hits = 0;

    for (int y = 0; y < 303; ++y)
        hits += f.marker.hitTest (10, y) ? 1 : 0;

    EXPECT_EQ (hits, 10);
    EXPECT_FALSE (f.marker.hitTest (10, 146));
    EXPECT_TRUE (f.marker.hitTest (10, 147));
    EXPECT_TRUE (f.marker.hitTest (10, 156));
    EXPECT_FALSE (f.marker.hitTest (10, 157));
    EXPECT_TRUE (f.marker.hitTest (0, 150));
    EXPECT_FALSE (f.marker.hitTest (20, 150));
    EXPECT_FALSE (f.marker.hitTest (-1, 150));
}

TEST (ThresholdMonitorThumb, DragSetsTheThresholdUnderTheGrabbedBarWithinItsRange)
{
    MarkerFixture f;
    f.marker.mouseDown (f.at (151.0f));
    EXPECT_FLOAT_EQ (f.marker.grabOffset, -1.5f);
    EXPECT_EQ (f.control.begun, 1);

    // 60 px down on a 301 px, 24 dB scale.
    f.marker.mouseDrag (f.at (211.0f));
    EXPECT_NEAR (f.control.getValue(), (1.5 + 211.0 - 1.5 - 1.0) * -24.0 / 301.0, 0.005);

    f.marker.mouseDrag (f.at (-500.0f));
    EXPECT_EQ (f.control.getValue(), 0.0);

    // Below the visible -24 dB scale the bar goes on down to -60 dB.
    f.marker.mouseDrag (f.at (700.0f));
    EXPECT_NEAR (f.control.getValue(), (1.5 + 700.0 - 1.5 - 1.0) * -24.0 / 301.0, 0.005);
    f.marker.mouseDrag (f.at (5000.0f));
    EXPECT_EQ (f.control.getValue(), -60.0);

    // The release closes the gesture the press opened.
    EXPECT_EQ (f.control.ended, 0);
    f.marker.mouseUp (f.at (5000.0f));
    EXPECT_EQ (f.control.begun, 1);
    EXPECT_EQ (f.control.ended, 1);
}

TEST (ThresholdMonitorThumb, PaintsTheAccentBarWithABlackOutlineDimmedWhileOff)
{
    MarkerFixture f;
    // Centre 151: the bar spans 149.5 to 152.5, its outline 149 to 150 and 152 to 153.
    f.marker.top = 0.5f;
    f.marker.setThresholdDb (-12.0f);

    auto image = GuiTest::paintComponent (f.marker);
    GuiTest::expectPixelNear (image, 10, 150, accentColour, 8);
    GuiTest::expectPixelNear (image, 10, 151, accentColour, 8);
    GuiTest::expectPixelNear (image, 10, 149, juce::Colours::black, 8);
    GuiTest::expectPixelNear (image, 10, 152, juce::Colours::black, 8);
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 10, 148));
    EXPECT_TRUE (GuiTest::isTransparentAt (image, 10, 153));

    f.marker.lit = false;
    image = GuiTest::paintComponent (f.marker);
    GuiTest::expectPixelNear (image, 10, 151, accentColour.withAlpha ((juce::uint8) 0x66), 8);
}
