#include "SnapshotRegistry.h"

#include "graph/GraphTestSupport.h"

#include <limits>

namespace
{
    // The editor's grid step for a zoom floor.
    float gridStepFor (float z)
    {
        if (z < -90.0f) return 12.0f;
        if (z < -40.0f) return 6.0f;
        if (z < -16.0f) return 3.0f;
        if (z < -10.0f) return 2.0f;
        return 1.0f;
    }

    // The curve view under the graph container, as the graph section stacks them.
    struct GraphCell : juce::Component
    {
        GraphCell (float s, float zoomFloor, float ratio, float knee, float thresholdDb)
            : rig (s, zoomFloor, thresholdDb)
        {
            GraphTest::setCurve (rig.graphCurve, thresholdDb, ratio, knee);
            rig.step = gridStepFor (zoomFloor);
            addAndMakeVisible (rig.view);
            addAndMakeVisible (rig.handles);
            rig.layOut (s);
            rig.view.stroke.setStrokeThickness (3.0f * s);
            rig.view.dirty = true;
        }

        GraphTest::GraphRig rig;
    };

    // The marker over a strip standing in for the input meter's scale.
    struct MarkerCell : juce::Component
    {
        explicit MarkerCell (std::vector<std::pair<float, bool>> markers)
        {
            for (auto& [dB, lit] : markers)
            {
                auto& m = *thumbs.emplace_back (std::make_unique<ThresholdMonitorThumb> (control, zoom));
                m.lit = lit;
                m.span = 301.0f;
                m.top = 1.0f;
                m.setBounds (10 + 40 * (int) (thumbs.size() - 1), 9, 30, 303);
                m.setThresholdDb (dB);
                addAndMakeVisible (m);
            }
        }

        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colour (0xff3a3a38));
            for (auto& m : thumbs)
                g.fillRect (m->getX(), 10, m->getWidth(), 301);
        }

        GraphTest::TestSlider control { -60.0, 0.0, 0.01, -12.0 };
        std::atomic<float> zoom { -24.0f };
        std::vector<std::unique_ptr<ThresholdMonitorThumb>> thumbs;
    };

    std::vector<SnapshotCell> makeCells (float s)
    {
        struct Setting
        {
            const char* caption;
            float zoom, ratio, knee, threshold;
        };

        const Setting settings[] {
            { "zoom -90, ratio 4", -90.0f, 4.0f, 0.0f, -30.0f },
            { "zoom -48, ratio 4", -48.0f, 4.0f, 0.0f, -20.0f },
            { "zoom -24, ratio 4", -24.0f, 4.0f, 0.0f, -12.0f },
            { "zoom -6, ratio 4", -6.0f, 4.0f, 0.0f, -3.0f },
            { "ratio 1", -24.0f, 1.0f, 0.0f, -12.0f },
            { "ratio inf", -24.0f, 10000.0f, 0.0f, -12.0f },
            { "ratio -1", -24.0f, -1.0f, 0.0f, -16.0f },
            { "ratio 4, soft knee", -24.0f, 4.0f, 1.0f, -12.0f },
            { "ratio inf, soft knee", -48.0f, 10000.0f, 1.92f, -24.0f },
            { "threshold below floor", -24.0f, 4.0f, 0.0f, -23.0f },
        };

        std::vector<SnapshotCell> cells;
        const int side = (int) (430.0f * s), height = (int) (390.0f * s);

        for (const auto& c : settings)
            cells.push_back (componentCell (c.caption, std::make_shared<GraphCell> (s, c.zoom, c.ratio, c.knee, c.threshold), side, height));

        cells.push_back (componentCell ("marker 0, -12, -24, off", std::make_shared<MarkerCell> (std::vector<std::pair<float, bool>> {
                                            { 0.0f, true }, { -12.0f, true }, { -24.0f, true }, { -12.0f, false } }),
                                        180, 320));
        return cells;
    }

    const SnapshotFamilyRegistrar registrar { { "TransferCurveGraph", makeCells } };
}
