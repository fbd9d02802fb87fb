// Contact sheets of the toggle looks: every top-bar icon and main-panel toggle, off and on, at
// the sizes the editor's layout gives them.
#include "SnapshotRegistry.h"

#include "controls/MainPanelToggleLooks.h"
#include "controls/TopBarButtonLooks.h"

namespace
{
    /** A toggle button that owns its look. */
    struct LookedButton : juce::ToggleButton
    {
        // The look is read from the member, since newLook is null once moved from. setLookAndFeel
        // takes no ownership, which is why the button has to keep the look itself.
        explicit LookedButton (std::unique_ptr<QorTooggleButton_LAF> newLook) : look (std::move (newLook))
        {
            setLookAndFeel (look.get());
        }

        // The look member is destroyed before the Component base, so the button must let go of it
        // first. JUCE asserts when a look is deleted while a component still uses it.
        ~LookedButton() override { setLookAndFeel (nullptr); }

        std::unique_ptr<QorTooggleButton_LAF> look;
    };

    // An aggregate filled by position: a row gives the leading fields and leaves the rest at their
    // defaults. Reordering the fields would change the meaning of the rows in both tables below.
    struct Entry
    {
        juce::String caption;
        std::function<std::unique_ptr<QorTooggleButton_LAF>()> make;
        int width, height; // at GUI scale 1
        juce::String text = {};
        // Clockwise from the top left, the order in which cellsFor copies them into the look.
        bool roundedCorners[4] { true, true, true, true };
        juce::Button::ButtonState state = juce::Button::buttonNormal;
        // Two separate kinds of dimming: enabled goes to the JUCE button through setEnabled, while
        // active is a flag on the look and leaves the button itself enabled.
        bool enabled = true, active = true;
    };

    // Takes the entry by value and returns the changed copy, as do the three helpers below, so
    // calls can be nested. The inner call acts first: inactive (pressed (...)) on "feedback" gives
    // the caption "feedback pressed inactive", to which cellsFor adds ", off" or ", on".
    Entry pressed (Entry entry)
    {
        entry.caption << " pressed";
        entry.state = juce::Button::buttonDown;
        return entry;
    }
    Entry hovered (Entry entry)
    {
        entry.caption << " hovered";
        entry.state = juce::Button::buttonOver;
        return entry;
    }
    Entry disabled (Entry entry)
    {
        entry.caption << " disabled";
        entry.enabled = false;
        return entry;
    }
    Entry inactive (Entry entry)
    {
        entry.caption << " inactive";
        entry.active = false;
        return entry;
    }

    template <typename Look>
    std::function<std::unique_ptr<QorTooggleButton_LAF>()> make()
    {
        return []
        { return std::make_unique<Look>(); };
    }

    // Makes two cells per entry, off then on, so the 11 top-bar entries give 22 cells and the 16
    // main-panel entries 32.
    std::vector<SnapshotCell> cellsFor (const std::vector<Entry>& entries, float guiScale)
    {
        std::vector<SnapshotCell> cells;

        for (const auto& entry : entries)
        {
            for (bool on : { false, true })
            {
                // The flags below are written into the look, so each cell gets a button and look
                // of its own from the entry's factory.
                auto button = std::make_shared<LookedButton> (entry.make());
                auto& look = *button->look;
                look.roundTopLeft = entry.roundedCorners[0];
                look.roundTopRight = entry.roundedCorners[1];
                look.roundBottomRight = entry.roundedCorners[2];
                look.roundBottomLeft = entry.roundedCorners[3];
                look.active = entry.active;

                // The fraction is dropped before the size is used, so the look's scale and the
                // cell agree on whole pixels. An entry of 25 by 15 at scale 1.5 gives 37 by 22.
                const auto width = (int) ((float) entry.width * guiScale);
                const auto height = (int) ((float) entry.height * guiScale);
                look.setScale ((float) width, (float) height, guiScale);
                button->setButtonText (entry.text);
                button->setToggleState (on, juce::dontSendNotification);
                button->setEnabled (entry.enabled);
                // Forces hover or press without a mouse. It comes after setEnabled because JUCE
                // works out the state afresh from the mouse when a button's enablement changes,
                // which would undo a state forced earlier on a disabled entry.
                button->setState (entry.state);

                cells.push_back (componentCell (entry.caption + (on ? ", on" : ", off"), button, width, height));
            }
        }

        return cells;
    }

    const std::vector<Entry> topBar {
        { "undo", make<UndoButton_LAF>(), 20, 15 },
        { "redo", make<RedoButton_LAF>(), 20, 15 },
        { "A/B", make<AB_Button_LAF>(), 25, 15 },
        { "copy", make<CopyButton_LAF>(), 25, 15 },
        { "settings", make<SettingsButton_LAF>(), 27, 27 },
        { "help", make<HelpButton_LAF>(), 27, 27 },
        disabled ({ "undo", make<UndoButton_LAF>(), 20, 15 }),
        disabled ({ "redo", make<RedoButton_LAF>(), 20, 15 }),
        disabled ({ "copy", make<CopyButton_LAF>(), 25, 15 }),
        pressed ({ "undo", make<UndoButton_LAF>(), 20, 15 }),
        inactive ({ "help", make<HelpButton_LAF>(), 27, 27 }),
    };

    // An empty {} in the text position only serves to reach the corner flags after it. The side
    // chain and audition rows round opposite sides, like the two halves of one control.
    const std::vector<Entry> mainPanel {
        { "auto release", make<QorTooggleButton_LAF>(), 14, 14, "A" },
        { "channel type", make<QorTooggleButton_LAF>(), 60, 16, "MID/SIDE", { false, false, false, false } },
        { "long caption", make<QorTooggleButton_LAF>(), 30, 16, "A caption too long" },
        { "input target", make<SideChainButton_LAF>(), 30, 16, "SC" },
        { "feedback", make<FeedbackButton_LAF>(), 30, 16 },
        { "side chain", make<SideChainButton_LAF>(), 47, 16, {}, { true, false, false, true } },
        { "audition", make<AuditionButton_LAF>(), 46, 16, {}, { false, true, true, false } },
        { "link", make<ChannelLinkButton_LAF>(), 60, 16, {}, { false, false, false, false } },
        { "bypass", make<BYPASS_Button_LAF>(), 36, 36, "BYPASS" },
        inactive ({ "bypass", make<BYPASS_Button_LAF>(), 36, 36, "BYPASS" }),
        pressed ({ "feedback", make<FeedbackButton_LAF>(), 30, 16 }),
        inactive (pressed ({ "feedback", make<FeedbackButton_LAF>(), 30, 16 })),
        { "show graph (short)", make<ShowGraphButton_LAF>(), 10, 120 },
        hovered ({ "show graph", make<ShowGraphButton_LAF>(), 10, 120 }),
        pressed ({ "show graph", make<ShowGraphButton_LAF>(), 10, 120 }),
        { "filter (nothing)", make<FILTER_Button_LAF>(), 30, 16 },
    };

    // The lambda reads the table at namespace scope, so it needs no capture. Within one file such
    // objects are initialised from top to bottom, so the tables must stay above the registrars
    // that use them.
    const SnapshotFamilyRegistrar topBarSheet { { "TopBarButtonLooks", [] (float s)
                                                  { return cellsFor (topBar, s); } } };
    const SnapshotFamilyRegistrar mainPanelSheet { { "MainPanelToggleLooks", [] (float s)
                                                     { return cellsFor (mainPanel, s); } } };
}
