/*
 * Draws transfer curves with their handles for many settings, and threshold markers over plain
 * strips. Both cell factories pass a table of settings to graphCells, which builds a GraphCell
 * around a test rig for each row; makeCells then appends a single MarkerCell. Lit handles are
 * produced by writing their alpha directly, so no mouse events are involved.
 */
#include "SnapshotRegistry.h"

#include "graph/GraphTestSupport.h"

#include <limits>

namespace
{
    // The editor's grid step for a zoom floor.
    float gridStepFor (float z)
    {
        // The comparisons are strict, so a floor on a limit falls into the finer step: -90 gives
        // 6, not 12. Of the other floors used below, -48 gives 6, -24 gives 3 and -6 gives 1.
        if (z < -90.0f)
            return 12.0f;
        if (z < -40.0f)
            return 6.0f;
        if (z < -16.0f)
            return 3.0f;
        if (z < -10.0f)
            return 2.0f;
        return 1.0f;
    }

    // Which handles are drawn lit, as hovering them or their controls lights them.
    enum Lit
    {
        // Powers of two, so that flags can be combined; allLit is 1 + 2 + 4.
        none = 0,
        ratioLit = 1,
        kneeLit = 2,
        thresholdLit = 4,
        allLit = 7
    };

    // The curve view under the graph container, as the graph section stacks them.
    struct GraphCell : juce::Component
    {
        GraphCell (float s, float zoomFloor, float ratio, float knee, float thresholdDb, int lit = none)
            : rig (s, zoomFloor, thresholdDb)
        {
            // setCurve takes the threshold before ratio and knee, while this constructor and the
            // Setting rows put it after them. All are floats, so a mix-up would compile.
            GraphTest::setCurve (rig.graphCurve, thresholdDb, ratio, knee);
            rig.step = gridStepFor (zoomFloor);
            addAndMakeVisible (rig.view);
            addAndMakeVisible (rig.handles);
            rig.layOut (s);
            rig.view.stroke.setStrokeThickness (3.0f * s);
            // Set last, once the curve, grid step, layout and stroke width are in place, so that
            // the view is marked for a rebuild from the final values.
            rig.view.dirty = true;

            auto& h = rig.handles;
            const std::pair<QorHandle*, int> handles[] { { &h.ratioLines, ratioLit }, { &h.kneeHandle, kneeLit }, { &h.thresholdHandle, thresholdLit } };
            // Copies each chosen handle's own hover alpha into its current alpha; the others keep
            // the alpha they were built with. With lit = 7 all three pass the test, with lit = 2
            // only the knee handle.
            for (auto [handle, flag] : handles)
                if ((lit & flag) != 0)
                    handle->alpha = handle->hoverAlpha;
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
                // A top of 1 inside a thumb placed at y = 9 is y = 10 in the cell, where paint()
                // starts its strip of the same height of 301. Change these numbers together, or
                // the markers drift off the strip.
                m.span = 301.0f;
                m.top = 1.0f;
                // The thumb is already in the vector here, hence size() - 1: the first goes to x =
                // 10, then 50, 90 and 130. The fourth ends at 160, within the cell's width of 180,
                // and a fifth would not fit.
                m.setBounds (10 + 40 * (int) (thumbs.size() - 1), 9, 30, 303);
                m.setThresholdDb (dB);
                addAndMakeVisible (m);
            }
        }

        // A component paints itself before its children, so the strips end up beneath the markers.
        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colour (0xff3a3a38));
            for (auto& m : thumbs)
                g.fillRect (m->getX(), 10, m->getWidth(), 301);
        }

        // The control and the zoom are passed to every thumb, so they are declared ahead of the
        // thumbs and outlive them.
        GraphTest::TestSlider control { -60.0, 0.0, 0.01, -12.0 };
        std::atomic<float> zoom { -24.0f };
        // Held by pointer because the parent keeps the address of each child, which must not
        // change when the vector grows.
        std::vector<std::unique_ptr<ThresholdMonitorThumb>> thumbs;
    };

    struct Setting
    {
        const char* caption;
        float zoom, ratio, knee, threshold;
        // Defaults to idle, so rows that light nothing can leave it out.
        int lit = none;
    };

    std::vector<SnapshotCell> graphCells (float s, std::initializer_list<Setting> settings)
    {
        std::vector<SnapshotCell> cells;
        const int side = (int) (430.0f * s), height = (int) (390.0f * s);

        for (const auto& c : settings)
            cells.push_back (componentCell (c.caption, std::make_shared<GraphCell> (s, c.zoom, c.ratio, c.knee, c.threshold, c.lit), side, height));

        return cells;
    }

    std::vector<SnapshotCell> makeCells (float s)
    {
        // Each row reads zoom floor, ratio, knee, threshold. A ratio of 10000 serves as infinity
        // in the captions.
        auto cells = graphCells (s, {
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
                                    });

        cells.push_back (componentCell ("marker 0, -12, -24, off", std::make_shared<MarkerCell> (std::vector<std::pair<float, bool>> { { 0.0f, true }, { -12.0f, true }, { -24.0f, true }, { -12.0f, false } }),
                                        180, 320));
        return cells;
    }

    // The handles idle, hovered one by one and all lit, over the curves they edit.
    std::vector<SnapshotCell> makeHandleCells (float s)
    {
        // The first four rows share one curve, so they differ only in which handle is lit. The
        // later rows light everything at extreme ratios and near the edges of the zoom range.
        return graphCells (s, {
                                  { "all idle", -24.0f, 4.0f, 0.0f, -12.0f },
                                  { "ratio line hovered", -24.0f, 4.0f, 0.0f, -12.0f, ratioLit },
                                  { "knee hovered", -24.0f, 4.0f, 0.0f, -12.0f, kneeLit },
                                  { "threshold hovered", -24.0f, 4.0f, 0.0f, -12.0f, thresholdLit },
                                  { "ratio 1, all lit", -24.0f, 1.0f, 0.0f, -12.0f, allLit },
                                  { "ratio inf, all lit", -24.0f, 10000.0f, 0.0f, -12.0f, allLit },
                                  { "ratio -1, all lit", -24.0f, -1.0f, 0.0f, -16.0f, allLit },
                                  { "ratio -0.1, all lit", -24.0f, -0.1f, 0.0f, -16.0f, allLit },
                                  { "zoom -90, threshold -50, lit", -90.0f, 2.0f, 1.0f, -50.0f, allLit },
                                  { "threshold near floor, lit", -24.0f, 4.0f, 0.0f, -22.0f, allLit },
                              });
    }

    const SnapshotFamilyRegistrar registrar { { "TransferCurveGraph", makeCells } };
    const SnapshotFamilyRegistrar handleRegistrar { { "GraphHandles", makeHandleCells } };
}
