/*
 * Plays a sine and then silence through a real processor and captures the meters and the level
 * history along the way. recordRun sets up a temporary home, a processor, a hand-driven time value
 * and both views, and its play lambda moves audio and display time forward together, block by
 * block. Each picture is taken into an image at once, because later playing changes the same
 * components. makeCells does this for two channels and then for one.
 */
#include "SnapshotRegistry.h"

#include "controls/GuiScale.h"
#include "gui/GuiTestSupport.h"
#include "graph/GainMonitors.h"
#include "graph/QorAudioVisualiser.h"
#include "processor/Constants.h"
#include "support/ProcessorFixture.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

// The meters and the level history as the editor shows them, fed through the real processor by a
// recorded compressor run: a steady sine above the threshold, then silence.

namespace
{
    /** The processor writes presets and options under the user's folder: it gets a fresh one. */
    struct ScopedTemporaryHome
    {
        // The environment belongs to the whole process, so anything that reads these variables
        // meanwhile sees the temporary folder. The destructor puts both back before it deletes the
        // folder.
        ScopedTemporaryHome()
        {
            home.createDirectory();
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedTemporaryHome()
        {
            restore ("HOME", previousHome);
            restore ("XDG_CONFIG_HOME", previousConfigHome);
            home.deleteRecursively();
        }

        static std::optional<std::string> read (const char* name)
        {
            // Copies the text at once, because the pointer from getenv may become invalid when the
            // variable is set again. An unset variable becomes nullopt, distinct from one set to
            // an empty text.
            const char* value = std::getenv (name);
            return value != nullptr ? std::optional<std::string> (value) : std::nullopt;
        }

        static void restore (const char* name, const std::optional<std::string>& value)
        {
            // A variable that did not exist before is removed again, not left behind as empty.
            if (value.has_value())
                setenv (name, value->c_str(), 1);
            else
                unsetenv (name);
        }

        // These initialisers run before the constructor body overwrites the variables, so they
        // hold the earlier values.
        const std::optional<std::string> previousHome = read ("HOME"), previousConfigHome = read ("XDG_CONFIG_HOME");
        juce::File home { juce::File::createTempFile ("qorWrenSnapshotHome") };
    };

    /** The meter strip with its readouts, captions and toggle, placed as the editor's right
        section places them (in a panel that starts at the section's top). */
    struct MeterStrip : public juce::Component
    {
        explicit MeterStrip (QorWrenAudioProcessor& processor) : meters (processor)
        {
            const float s = getGuiScale().scale;
            const float x = 0.0f, y = 0.0f, w = 100.0f * s, e = 30.0f * s;

            for (auto* child : std::initializer_list<juce::Component*> { &meters.gainReductionReadout, &meters.inputReadout,
                                                                         &meters.outputReadout, &meters, &meters.sourceToggle,
                                                                         &meters.inputCaption, &meters.outputCaption,
                                                                         &meters.gainReductionCaption })
                addAndMakeVisible (child);

            meters.setMeterBounds (x, y + 28.0f * s, w, 301.0f * s);
            meters.gainReductionReadout.setBounds ((int) x, (int) (y + 28.0f * s), (int) e, (int) (20.0f * s));
            // The three readouts sit left, centre and right: at s = 1, with w = 100 and e = 30,
            // they start at 0, 35 and 70.
            meters.inputReadout.setBounds ((int) (x + (w - e) / 2.0f), (int) (y + 28.0f * s), (int) e, (int) (20.0f * s));
            meters.outputReadout.setBounds ((int) (x + w - e), (int) (y + 28.0f * s), (int) e, (int) (20.0f * s));

            // The toggle sits at a fixed height of the editor, whose right section starts 50 s down.
            meters.sourceToggle.setTopLeftPosition (meters.sourceToggle.getX(), meters.sourceToggle.getY() - (int) (50.0f * s));

            const float k = meters.gradientScale;
            // The end point scales with the zoom floor: a floor of -24 gives -228 / -8 = 28.5
            // times k, a floor of -48 half that. The floor is a divisor and must not be 0.
            meters.levelGradient = juce::ColourGradient (accentColour, 0.0f, k, juce::Colour (0xbf559851), 0.0f,
                                                         -228.0f / (processor.graphZoomFloor.load() * 0.33333331f) * k, false);
            meters.levelGradient.addColour (0.5, juce::Colour (0xffffe700));
            meters.initLabels();

            setSize ((int) w, (int) (375.0f * s));
            setVisible (true);
        }

        GainMonitors meters;
    };

    juce::Image snapshotOf (juce::Component& component)
    {
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
        return image;
    }

    SnapshotCell imageCell (juce::String caption, juce::Image image)
    {
        // The lambda keeps its own Image handle, so the pixels stay available after the component
        // is gone.
        return { std::move (caption), image.getWidth(), image.getHeight(),
                 [image] (juce::Graphics& g)
                 { g.drawImageAt (image, 0, 0); } };
    }

    /** Records a run with `channels` main channels and returns the strip during the sine, the strip
        after a while of silence, and the history at the end. */
    std::vector<SnapshotCell> recordRun (int channels)
    {
        // Comes before the fixture so that the processor is created with the temporary home in
        // place and destroyed before the old one is restored.
        ScopedTemporaryHome home;
        const float s = getGuiScale().scale;

        ProcessorFixture fixture (ProcessorFixture::Setup { channels, ProcessorFixture::SideChain::disabled, 48000.0, 400 });
        auto& processor = *fixture.processor;
        processor.graphGridStep = 3.0f;
        fixture.setParameter (ParameterIDs::THRESHOLD_ID, -20.0f);

        // The display time in milliseconds, advanced by play. It is declared before the clock
        // built from it.
        double now = 1000.0;
        GuiTest::ScopedHiResClock clock (now);
        MeterStrip strip (processor);
        QorAudioVisualiser history (processor);
        history.setBounds (0, 0, (int) (300.0f * s), (int) (300.0f * s));
        history.resized();
        history.setVisible (true);

        auto buffer = fixture.makeBuffer (400);
        double phase = 0.0;

        const auto play = [&] (double seconds, float amplitude)
        {
            // At 48000 Hz, 400 samples are 1/120 s, so 2.4 s is 288 blocks, 0.3 s is 36 and 0.4 s
            // is 48.
            for (int block = 0; block < (int) (seconds * 120.0); ++block)
            {
                // Every sample is rewritten before each process call, so nothing left over from
                // the previous block is fed in again. Channels after the first get 0.6 of the
                // amplitude, which makes the stereo bars differ.
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample (c, i, amplitude * (c == 0 ? 1.0f : 0.6f) * (float) std::sin (phase + 2.0 * juce::MathConstants<double>::pi * 440.0 / 48000.0 * i));

                // Carries the sine on across blocks. A block holds 440 / 120, about 3.67 cycles,
                // so starting each one at phase 0 would put a jump at every boundary.
                phase += 2.0 * juce::MathConstants<double>::pi * 440.0 / 48000.0 * buffer.getNumSamples();
                fixture.process (buffer);

                // 400 samples at 48 per millisecond are about 8.33 ms, so each block is followed
                // by one display frame at the matching time.
                now += 400.0 / 48.0;
                strip.meters.handleVBlank (now);
                history.handleVBlank (now);
            }
        };

        const auto name = juce::String (channels == 1 ? "mono" : "stereo");
        std::vector<SnapshotCell> cells;

        // An amplitude of 0.5 is about -6 dBFS, well over the threshold of -20 set above.
        play (2.4, 0.5f);
        cells.push_back (imageCell (name + " meters, sine at -6 dBFS", snapshotOf (strip)));
        play (0.3, 0.0f);
        cells.push_back (imageCell (name + " meters, 0.3 s of silence", snapshotOf (strip)));
        play (0.4, 0.0f);
        // The silences add up, so the history is captured 0.7 s after the sine stopped.
        cells.push_back (imageCell (name + " history, sine then silence", snapshotOf (history)));
        return cells;
    }

    // The scale argument is ignored; recordRun and MeterStrip read the shared GUI scale, which
    // must already be set when this is called.
    std::vector<SnapshotCell> makeCells (float)
    {
        auto cells = recordRun (2);
        for (auto& cell : recordRun (1))
            cells.push_back (std::move (cell));
        return cells;
    }

    const SnapshotFamilyRegistrar registrar { { "Meters", makeCells } };
}
