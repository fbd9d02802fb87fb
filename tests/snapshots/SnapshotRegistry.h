#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** One picture on a contact sheet: a look or a component in one state at one GUI scale. */
struct SnapshotCell
{
    juce::String caption; // what the cell shows, e.g. "on, pressed"
    int width = 0, height = 0; // in pixels at the GUI scale of the row
    std::function<void (juce::Graphics&)> draw; // draws into (0, 0, width, height)
};

/** A family of looks, drawn on one sheet: a row of cells per GUI scale. */
struct SnapshotFamily
{
    juce::String name; // the sheet's file name, without ".png"

    /** Makes the row's cells; called with the process's GuiScale set to guiScale. */
    std::function<std::vector<SnapshotCell> (float guiScale)> makeCells;

    juce::Colour background { 0xff2b2b2a }; // behind the cells (the editor's panel)
};

/** Every family the snapshot tool knows, in the order the registrars ran. */
std::vector<SnapshotFamily>& snapshotFamilies();

/** Registers a family at static initialisation: one per family file, e.g.
        static const SnapshotFamilyRegistrar registrar { { "RoundedShapes", makeCells } };
*/
struct SnapshotFamilyRegistrar
{
    explicit SnapshotFamilyRegistrar (SnapshotFamily family);
};

/** A cell that paints component (with its children) after giving it the cell's size.
    The component is kept alive by the cell. */
SnapshotCell componentCell (juce::String caption, std::shared_ptr<juce::Component> component,
                            int width, int height);
