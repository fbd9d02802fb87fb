// Contact sheets of the settings panel, the logo and the graph panel while it closes.
#include "SnapshotRegistry.h"

#include "controls/GuiScale.h"
#include "editor/EditorStandIn.h"
#include "editor/GraphPanelAnimator.h"
#include "editor/QorSettingsPanel.h"
#include "editor/VORLUND_LOGO.h"
#include "processor/Constants.h"

#include <cmath>

namespace
{
    //==============================================================================
    /** The panel as the editor binds it, over the top bar's colour. */
    struct PanelCell : juce::Component
    {
        PanelCell (double speed, bool pluginOn)
        {
            // The range is set before the value because a slider clamps a new value to the range
            // it has at that moment; with the order swapped, 40 and 100 would be cut to the
            // default maximum.
            auto& s = panel.speedSwitch;
            s.setSliderStyle (juce::Slider::LinearHorizontal);
            s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            s.setRange (0.0, 100.0, 1.0);
            s.setValue (speed, juce::dontSendNotification);
            s.descLabel.setText ("Monitor speed", juce::dontSendNotification);
            s.minLabel.setText ("Slow", juce::dontSendNotification);
            s.maxLabel.setText ("Fast", juce::dontSendNotification);
            s.look->pluginOn = pluginOn;
            addAndMakeVisible (panel);
        }

        void resized() override
        {
            // The scale comes from the shared GUI scale, while panelCells sizes the cell from its
            // own argument, so the two have to agree. At scale 1 the panel takes 150 x 50 at (10,
            // 10) inside a 170 x 70 cell, which leaves a margin of 10 on each side.
            const float s = getGuiScale().scale;
            panel.setBounds ((int) (10.0f * s), (int) (10.0f * s), (int) (150.0f * s), (int) (50.0f * s));
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff252524)); }

        // Declared before the panel because the panel's initialiser takes its address; members are
        // destroyed in reverse order, so the button also outlives the panel.
        juce::ToggleButton settingsButton;
        QorSettingsPanel panel { &settingsButton };
    };

    std::vector<SnapshotCell> panelCells (float s)
    {
        const int w = (int) (170.0f * s), h = (int) (70.0f * s);
        return {
            componentCell ("speed 40", std::make_shared<PanelCell> (40.0, true), w, h),
            componentCell ("speed 0", std::make_shared<PanelCell> (0.0, true), w, h),
            componentCell ("speed 100", std::make_shared<PanelCell> (100.0, true), w, h),
            componentCell ("speed 40, plug-in off", std::make_shared<PanelCell> (40.0, false), w, h),
        };
    }

    //==============================================================================
    std::vector<SnapshotCell> logoCells (float s)
    {
        std::vector<SnapshotCell> cells;

        for (int mode : { 1, 0 })
        {
            auto logo = std::make_shared<VORLUND_LOGO>();
            logo->placementMode = mode;
            // The cell's proportions follow the mode: at s = 1, mode 1 gets 87 x 25 and mode 0
            // gets 50 x 50. Both products are truncated, so s = 1.5 gives 130 x 37 for mode 1.
            const int w = (int) ((mode == 1 ? 87.0f : 50.0f) * s), h = (int) ((mode == 1 ? 25.0f : 50.0f) * s);
            cells.push_back (componentCell (mode == 1 ? "wide (graph open)" : "square (graph closed)", logo, w, h));
        }

        return cells;
    }

    //==============================================================================
    /** A piece of the panel that has no look of its own here: a translucent box and its name. */
    struct Placeholder : juce::Component
    {
        explicit Placeholder (juce::String n) : name (std::move (n)) {}

        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colour (0x33ffffd2));
            g.fillRect (getLocalBounds());
            g.setColour (lightColour);
            g.setFont (futuraMediumFont().withHeight (12.0f * getGuiScale().scale));
            g.drawText (name, getLocalBounds(), juce::Justification::centred);
        }

        juce::String name;
    };

    /** The editor's graph and right sections as its layout places them for a layout width,
        around the stand-in's real curve view and handles. */
    struct ClosingEditor : EditorTest::EditorStandIn
    {
        explicit ClosingEditor (float s) : EditorStandIn (s)
        {
            graph.view.stroke.setStrokeThickness (3.0f * s);

            // Children added later are drawn on top, so the history box lies behind the curve view
            // and the handles lie above it.
            for (auto* c : std::initializer_list<juce::Component*> { &levelHistoryBox, &graph.view, &graph.handles,
                                                                     &zoomSelectorBox, &meters, &readout })
                window.addAndMakeVisible (c);

            readout.setVisible (false);
            // Called while animator is still null, so this first layout uses the fallback panel
            // width of 320 s. A virtual call in a constructor reaches the class under
            // construction, which here is the override below.
            layoutComponents (946.0f * s, 446.0f * s);
        }

        juce::Component& getLevelHistory() override { return levelHistoryBox; }
        juce::Component& getZoomSelector() override { return zoomSelectorBox; }
        juce::Component& getZoomReadout() override { return readout; }

        void layoutComponents (float width, float height) override
        {
            EditorStandIn::layoutComponents (width, height);
            const float s = getGuiScale().scale;
            const float panel = animator != nullptr ? animator->panelWidth.load() : 320.0f * s;
            // At s = 1 this is a square of 300 at (510, 98). It is rounded to the nearest pixel,
            // whereas the boxes further down are mostly truncated.
            const auto box = juce::Rectangle<float> (465.0f * s + 45.0f * s, 50.0f * s + 48.0f * s, 300.0f * s, 300.0f * s).toNearestInt();

            layoutWidth = width;
            // Taking 100 s off each side leaves the middle third of the graph, so at s = 1 the
            // history box is 100 x 100.
            levelHistoryBox.setBounds (box.reduced ((int) (100.0f * s)));
            graph.view.side = 300.0f * s;
            graph.view.setBounds (box);
            // Marks the curve for rebuilding, since its side and bounds have just been written.
            graph.view.dirty = true;
            graph.handles.setGraphBounds (465.0f * s, 53.0f * s, panel, s);

            // At s = 1, a = 31 * 6 + 50 = 236. The selector then starts at 510 + (300 - 236) / 2 =
            // 542 and is 236 + 16 + 20 = 272 wide, so only the part of width a is centred under
            // the graph and the rest extends to the right.
            const float a = (std::nearbyint (30.0f * s) + 1.0f) * 6.0f + std::nearbyint (50.0f * s);
            zoomSelectorBox.setBounds ((int) (465.0f * s + 45.0f * s + (300.0f * s - a) / 2.0f), (int) (405.0f * s),
                                       (int) (a + std::nearbyint (16.0f * s) + std::nearbyint (20.0f * s)), (int) std::nearbyint (16.0f * s));

            // With the panel at its full 320 and s = 1 this is 832, so the meters span 832 to 932
            // of a layout 946 wide. Each pixel the panel loses moves them one pixel to the left.
            const float right = panel + 465.0f * s + 47.0f * s;
            meters.setBounds ((int) right, (int) (78.0f * s), (int) (100.0f * s), (int) (301.0f * s));
            readout.setBounds ((int) right, (int) (401.0f * s), (int) (30.0f * s), (int) (24.0f * s));
        }

        // Not owned. It stays null during construction and is set by ClosingFrame afterwards, so
        // layoutComponents has to check it.
        GraphPanelAnimator* animator = nullptr;
        // The width of the latest layout, kept so that closingCells can draw the line where that
        // layout ends.
        float layoutWidth = 0.0f;
        Placeholder levelHistoryBox { "history" }, zoomSelectorBox { "zoom" }, meters { "meters" }, readout { "z" };
    };

    /** The editor advanced to a frame of a closing; the cell shows the window from the graph
        section rightwards, with a line where the layout's width ends. */
    struct ClosingFrame
    {
        // Attaches the animator first, so that layouts made from here on read its panel width,
        // then scales its widths, shows the graph and asks for it to be hidden. The loop then
        // steps by hand, so the result depends on the frame count and not on a timer. With frames
        // = 0 it does not run, and the cell shows the state right after the request to close.
        ClosingFrame (float s, int frames) : editor (s)
        {
            editor.animator = &animator;
            animator.rescaleWidths (s);
            animator.setGraphShown (true, true);
            animator.setGraphShown (false, true);

            for (int i = 0; i < frames; ++i)
                animator.advanceFrame();
        }

        // The editor comes first because the animator is constructed from it. The editor in turn
        // points at the animator member, so a frame must stay at one address; closingCells creates
        // it in place with make_shared.
        ClosingEditor editor;
        GraphPanelAnimator animator { editor };
    };

    std::vector<SnapshotCell> closingCells (float s)
    {
        std::vector<SnapshotCell> cells;
        // At s = 1 the picture starts at 440, 25 pixels before the graph section at 465.
        const float left = 440.0f * s;

        for (int frames : { 0, 3, 7, 20, 31 })
        {
            auto frame = std::make_shared<ClosingFrame> (s, frames);
            auto& window = frame->editor.window;
            const int width = window.getWidth() - (int) left;
            const juce::String caption = frames == 0 ? juce::String ("open") : "frame " + juce::String (frames);

            // The lambda holds the shared pointer by value, which keeps the editor and its
            // animator alive until the cell is drawn. It must not capture the local window
            // reference, which is gone by then as a name in this scope, so it goes through frame
            // again.
            cells.push_back ({ caption, width, window.getHeight(), [frame, left] (juce::Graphics& g)
                               {
                                   auto& editor = frame->editor;
                                   // Shifts the whole window left so that x = left lands on the
                                   // cell's edge; everything below can then use window
                                   // coordinates.
                                   g.addTransform (juce::AffineTransform::translation (-left, 0.0f));
                                   g.setColour (darkColour);
                                   g.fillRect (editor.window.getLocalBounds());
                                   editor.window.paintEntireComponent (g, true);
                                   g.setColour (accentColour);
                                   // The last column inside the layout: for a layout width of 946
                                   // the line is at 945.
                                   g.drawVerticalLine ((int) editor.layoutWidth - 1, 0.0f, (float) editor.window.getHeight());
                               } });
        }

        return cells;
    }

    const SnapshotFamilyRegistrar panelRegistrar { { "SettingsPanel", panelCells } };
    const SnapshotFamilyRegistrar logoRegistrar { { "Logo", logoCells } };
    const SnapshotFamilyRegistrar closingRegistrar { { "GraphPanelClosing", closingCells } };
}
