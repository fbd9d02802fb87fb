/*
 * Turns the registered families into PNG contact sheets, one each. Registrars fill the list during
 * static initialisation; main then picks families by name, has renderSheet lay out and paint each
 * one, and saves the result. renderSheet goes through the rows twice, first to make the cells and
 * learn the sheet's size, then to draw. It sets the GUI scale anew in both passes, because a look
 * may read it when measuring or when painting.
 */
#include "SnapshotRegistry.h"

#include "controls/GuiScale.h"
#include "gui/GuiTestSupport.h"
#include "processor/Constants.h"

#include <iostream>

std::vector<SnapshotFamily>& snapshotFamilies()
{
    // Created on first use, so a registrar in another source file can run before this file's own
    // statics are initialised.
    static std::vector<SnapshotFamily> families;
    return families;
}

SnapshotFamilyRegistrar::SnapshotFamilyRegistrar (SnapshotFamily family)
{
    snapshotFamilies().push_back (std::move (family));
}

SnapshotCell componentCell (juce::String caption, std::shared_ptr<juce::Component> component,
                            int width, int height)
{
    component->setSize (width, height);
    // The captured pointer keeps the component alive as long as the cell. Passing true ignores the
    // component's own alpha, but the alphas of its children still count, so a dimmed slider inside
    // a panel does show dimmed.
    return { std::move (caption), width, height,
             [component] (juce::Graphics& g)
             { component->paintEntireComponent (g, true); } };
}

namespace
{
    constexpr float guiScales[] { 0.5f, 1.0f, 2.0f };
    constexpr int margin = 12;
    constexpr int captionHeight = 36;
    constexpr int minColumnWidth = 170; // room for a caption of two lines
    constexpr int rowTitleWidth = 90;
    const auto captionColour = juce::Colour (0xffffffd2);

    struct Row
    {
        float guiScale;
        std::vector<SnapshotCell> cells;
        int height = 0;
    };

    // Lays the rows out left to right, one row per GUI scale, with a caption under each cell,
    // and renders them into one image.
    juce::Image renderSheet (const SnapshotFamily& family)
    {
        std::vector<Row> rows;
        int sheetWidth = 0;

        for (auto guiScale : guiScales)
        {
            GuiTest::ScopedGuiScale scoped (guiScale);
            Row row { guiScale, family.makeCells (guiScale) };
            int width = rowTitleWidth;

            for (auto& cell : row.cells)
            {
                // A narrow cell still takes a 170 px column. Nine cells 180 wide give a sheet of
                // 90 + 9 * 192 + 12 = 1830 px.
                width += juce::jmax (cell.width, minColumnWidth) + margin;
                row.height = juce::jmax (row.height, cell.height);
            }

            sheetWidth = juce::jmax (sheetWidth, width + margin);
            rows.push_back (std::move (row));
        }

        int sheetHeight = margin;
        for (auto& row : rows)
            sheetHeight += row.height + captionHeight + margin;

        juce::Image sheet (juce::Image::ARGB, juce::jmax (1, sheetWidth), juce::jmax (1, sheetHeight), true);
        juce::Graphics g (sheet);
        g.fillAll (family.background);

        int y = margin;
        for (auto& row : rows)
        {
            GuiTest::ScopedGuiScale scoped (row.guiScale);
            g.setColour (captionColour);
            g.setFont (helveticaFont().withHeight (14.0f));
            g.drawText ("scale " + juce::String (row.guiScale, 1), margin, y, rowTitleWidth - margin, 20,
                        juce::Justification::topLeft);

            int x = rowTitleWidth;
            for (auto& cell : row.cells)
            {
                {
                    juce::Graphics::ScopedSaveState state (g);
                    // Clipping comes before the origin moves, as x and y are sheet coordinates.
                    // Without the clip, a cell that calls fillAll would paint over the whole
                    // sheet.
                    g.reduceClipRegion (x, y, cell.width, cell.height);
                    g.setOrigin (x, y);
                    cell.draw (g);
                }

                // A thin frame shows the cell's bounds without covering its pixels.
                g.setColour (captionColour.withAlpha (0.25f));
                g.drawRect (x - 1, y - 1, cell.width + 2, cell.height + 2);

                g.setColour (captionColour);
                g.setFont (helveticaFont().withHeight (12.0f));
                // A minimum scale of 1.0 forbids squeezing the letters, so a caption too long for
                // two lines is cut short.
                g.drawFittedText (cell.caption, x, y + cell.height + 3, juce::jmax (cell.width, minColumnWidth),
                                  captionHeight - 6, juce::Justification::topLeft, 2, 1.0f);
                x += juce::jmax (cell.width, minColumnWidth) + margin;
            }

            y += row.height + captionHeight + margin;
        }

        return sheet;
    }
}

// Usage: qorWrenSnapshots [output folder] [family name ...]
int main (int argc, char** argv)
{
    // Has to exist before any component is made; the registrars run earlier but only store
    // functions.
    juce::ScopedJuceInitialiser_GUI juce;

    const auto outputFolder = juce::File::getCurrentWorkingDirectory()
                                  .getChildFile (argc > 1 ? argv[1] : "build/snapshots");
    juce::StringArray wanted;
    for (int i = 2; i < argc; ++i)
        wanted.add (argv[i]);

    if (! outputFolder.createDirectory())
    {
        std::cerr << "cannot create " << outputFolder.getFullPathName() << "\n";
        return 1;
    }

    int failures = 0;
    for (auto& family : snapshotFamilies())
    {
        // With no names given, every family is drawn. Names are matched with case, and one that
        // matches no family is passed over without an error.
        if (! wanted.isEmpty() && ! wanted.contains (family.name))
            continue;

        const auto file = outputFolder.getChildFile (family.name + ".png");

        if (GuiTest::savePng (renderSheet (family), file))
        {
            std::cout << file.getFullPathName() << "\n";
        }
        else
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            // One failed sheet does not stop the rest; it makes the exit code 1.
            ++failures;
        }
    }

    return failures == 0 ? 0 : 1;
}
