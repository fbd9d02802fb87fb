// Contact sheet of the toggle buttons as the editor places them: each button through its scaled
// bounds, with its caption above it (12s high text in a box 6s wider on each side, 20s above the
// button), off and on, and dimmed as while the plug-in is off.
#include "SnapshotRegistry.h"

#include "controls/MainPanelToggleLooks.h"
#include "controls/ToggleButtons.h"
#include "processor/Constants.h"

#include <memory>
#include <vector>

namespace
{
    // One button of a cell, in unscaled units so the same row serves whatever scale makeCells is
    // given. It carries a factory rather than a look, because Group writes the corner flags and
    // the active flag into the look and so wants a fresh one per button.
    struct Placed
    {
        std::function<QorTooggleButton_LAF*()> makeLook;
        juce::String text, caption;
        float x, y, w, h; // at GUI scale 1, inside the cell
        // Clockwise: top left, top right, bottom right, bottom left. In the stereo side-chain cell
        // the left button rounds only its left corners and the right one only its right corners,
        // so the two read as a pair.
        bool corners[4] { true, true, true, true };
        juce::Rectangle<float> captionArea {}; // at GUI scale 1; empty: the caption rule
    };

    // A group of buttons placed in one cell, their captions with them.
    struct Group : juce::Component
    {
        Group (const std::vector<Placed>& placed, float s, bool on, bool active)
        {
            for (const auto& p : placed)
            {
                // Held by pointer so that growth of the vector moves only the pointers. The child
                // components already added, and the reference taken here, keep their addresses.
                auto& button = *buttons.emplace_back (std::make_unique<QorToggle_Button> (p.makeLook()));
                auto& look = *button.look;
                look.roundTopLeft = p.corners[0];
                look.roundTopRight = p.corners[1];
                look.roundBottomRight = p.corners[2];
                look.roundBottomLeft = p.corners[3];
                look.active = active;
                button.setButtonText (p.text);
                button.setToggleState (on, juce::dontSendNotification);
                addAndMakeVisible (button);

                const auto x = p.x * s, y = p.y * s, w = p.w * s, h = p.h * s;
                button.setBoundsScaled (x, y, w, h, s, false);

                if (p.caption.isNotEmpty())
                {
                    button.caption.setText (p.caption, juce::dontSendNotification);
                    button.caption.setFont (futuraMediumFont().withHeight (12.0f * s));
                    button.caption.setColour (juce::Label::textColourId, active ? lightColour : greyColour);
                    button.caption.setJustificationType (juce::Justification::centred);
                    button.caption.setBorderSize ({});
                    // For the long caption at scale 1, a button at x 8, y 21 and width 30 gets a
                    // box at x 2, y 1, 42 wide and 14 high, which ends 6 above the button. At
                    // scale 1.5 the box is 3, 1.5, 63, 21, and the casts below cut its y to 1.
                    const auto area = p.captionArea.isEmpty() ? juce::Rectangle<float> (x - 6.0f * s, y - 20.0f * s, w + 12.0f * s, 14.0f * s)
                                                              : p.captionArea * s;
                    // The caption is a member of the button but a child of the group, so its
                    // bounds are in the cell's coordinates and not relative to the button.
                    button.caption.setBounds ((int) area.getX(), (int) area.getY(), (int) area.getWidth(), (int) area.getHeight());
                    addAndMakeVisible (button.caption);
                }
            }
        }

        // Members are destroyed before the Component base, so the buttons and their captions leave
        // their parent while it still exists.
        std::vector<std::unique_ptr<QorToggle_Button>> buttons;
    };

    // Returns a factory that builds a new Look whenever it is called, so filling the entries table
    // builds no looks.
    template <typename Look>
    std::function<QorTooggleButton_LAF*()> make()
    {
        return []
        { return new Look(); };
    }

    struct Entry
    {
        juce::String name;
        int width, height; // the cell at GUI scale 1
        std::vector<Placed> placed;
    };

    std::vector<SnapshotCell> makeCells (float s)
    {
        // The side-chain caption spans both buttons in stereo and follows the rule in mono.
        const std::vector<Entry> entries {
            { "side chain, audition (stereo)", 96, 40, { { make<SideChainButton_LAF>(), {}, "SIDE CHAIN", 1.0f, 22.0f, 47.0f, 16.0f, { true, false, false, true }, { 1.0f, 5.0f, 94.0f, 14.0f } }, { make<AuditionButton_LAF>(), {}, {}, 49.0f, 22.0f, 46.0f, 16.0f, { false, true, true, false } } } },
            { "side chain, audition (mono)", 72, 77, { { make<SideChainButton_LAF>(), {}, "SIDE CHAIN", 6.0f, 22.0f, 60.0f, 20.0f, { true, true, false, false } }, { make<AuditionButton_LAF>(), {}, {}, 6.0f, 43.0f, 60.0f, 34.0f, { false, false, true, true } } } },
            { "channel type, link", 62, 34, { { make<QorTooggleButton_LAF>(), "MID/SIDE", {}, 1.0f, 1.0f, 60.0f, 16.0f, { false, false, false, false } }, { make<ChannelLinkButton_LAF>(), {}, {}, 1.0f, 18.0f, 60.0f, 16.0f, { false, false, false, false } } } },
            { "auto release", 16, 16, { { make<QorTooggleButton_LAF>(), "A", {}, 1.0f, 1.0f, 14.0f, 14.0f } } },
            { "feedback", 32, 18, { { make<FeedbackButton_LAF>(), {}, {}, 1.0f, 1.0f, 30.0f, 16.0f } } },
            { "input target", 32, 18, { { make<SideChainButton_LAF>(), {}, {}, 1.0f, 1.0f, 30.0f, 16.0f } } },
            { "on/off", 38, 38, { { make<BYPASS_Button_LAF>(), "BYPASS", {}, 1.0f, 1.0f, 36.0f, 36.0f } } },
            { "long caption: ellipsis", 46, 38, { { make<QorTooggleButton_LAF>(), "A long button text", "A CAPTION TOO LONG", 8.0f, 21.0f, 30.0f, 16.0f } } },
        };

        std::vector<SnapshotCell> cells;

        for (const auto& entry : entries)
        {
            // Only the first item names std::tuple; it fixes the element type that the other two
            // braces convert to. The plug-in-off state is shown just with the button on, so eight
            // entries give 24 cells.
            for (auto [on, active, state] : { std::tuple { false, true, "off" }, { true, true, "on" }, { true, false, "on, plug-in off" } })
            {
                // The constructor applies the state, so a new group is built for each one instead
                // of changing a shared group between cells.
                auto group = std::make_shared<Group> (entry.placed, s, on, active);
                cells.push_back (componentCell (entry.name + ", " + state, group,
                                                (int) ((float) entry.width * s), (int) ((float) entry.height * s)));
            }
        }

        return cells;
    }

    // Runs during static initialisation. It hands over the function and not finished cells, so the
    // scale is chosen by whoever calls makeCells.
    const SnapshotFamilyRegistrar registrar { { "ToggleButtons", makeCells } };
}
