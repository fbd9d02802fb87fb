#pragma once

#include "editor/EditorInterface.h"
#include "editor/VORLUND_LOGO.h"
#include "graph/GraphTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace EditorTest
{
    /** The editor as the resize corner and the graph-panel animation see it: a plain window
        component with a constrainer, the real graph components of the control aggregate (on plain
        curves), plain buttons, and a record of every layout, save and logo placement. Built
        with the graph panel open at GUI scale s, the window at (10, 20). */
    struct EditorStandIn : EditorInterface
    {
        /** Counts the window's resized calls (the real editor's resized does nothing while animating). */
        struct Window : juce::Component
        {
            void resized() override { ++resizes; }
            int resizes = 0;
        };

        /** Records the bounds a positioner is asked for. */
        struct RecordingPositioner : juce::Component::Positioner
        {
            explicit RecordingPositioner (juce::Component& c) : Positioner (c) {}
            void applyNewBounds (const juce::Rectangle<int>& b) override { asked.push_back (b); }
            std::vector<juce::Rectangle<int>> asked;
        };

        explicit EditorStandIn (float s = 1.0f) : graph (s, -24.0f)
        {
            window.setBounds (10, 20, (int) (946.0f * s), (int) (446.0f * s));
            window.resizes = 0;
            constrainer.setFixedAspectRatio (946.0 / 446.0);
            onOffButton.setToggleState (true, juce::dontSendNotification);
            zoomReadout.setVisible (false);

            for (auto* c : std::initializer_list<juce::Component*> { &corner, &showGraphButton, &logo, &levelHistory,
                                                                     &zoomSelector, &graph.view, &graph.handles })
                c->setVisible (true);
        }

        juce::Component& getEditorComponent() override { return window; }
        juce::ComponentBoundsConstrainer* getEditorConstrainer() override { return withConstrainer ? &constrainer : nullptr; }
        void saveGuiSettings() override { ++saves; }
        void layoutComponents (float width, float height) override { layouts.emplace_back (width, height); }
        void positionLogo() override { logoPositions.push_back (logo.placementMode); }
        void setAnimating (bool a) override { animating = a; }

        juce::Component& getResizeCorner() override { return corner; }
        juce::Button& getShowGraphButton() override { return showGraphButton; }
        juce::Button& getOnOffButton() override { return onOffButton; }
        VORLUND_LOGO& getLogo() override { return logo; }
        GraphHandles& getGraphHandles() override { return graph.handles; }
        juce::Component& getLevelHistory() override { return levelHistory; }
        juce::Component& getZoomSelector() override { return zoomSelector; }
        juce::Slider& getZoomSwitch() override { return zoomSwitch; }
        juce::Component& getZoomReadout() override { return zoomReadout; }
        std::atomic<bool>& getLevelMetersOffFlag() override { return metersOff; }
        float getZoomFloor() override { return graph.zoom.load(); }

        Window window;
        juce::ComponentBoundsConstrainer constrainer;
        bool withConstrainer = true;
        int saves = 0;
        std::vector<std::pair<float, float>> layouts;
        std::vector<int> logoPositions;
        bool animating = false;

        juce::Component corner;
        juce::ToggleButton showGraphButton, onOffButton;
        VORLUND_LOGO logo;
        GraphTest::GraphRig graph;
        juce::Component levelHistory;
        /** Plain components in place of the zoom selector, its switch and the range readout. */
        juce::Component zoomSelector;
        GraphTest::TestSlider zoomSwitch { -90.0, -6.0, 0.01, -24.0 };
        juce::TextButton zoomReadout;
        std::atomic<bool> metersOff { true };
    };
}
