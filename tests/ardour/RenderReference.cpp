#include <juce_audio_formats/juce_audio_formats.h>

#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

/*  The in-process side of the Ardour acceptance test.

      make-input <rate> <lead-in> <length> <left.wav> <right.wav> <timeline.wav>
          Writes the known input: the take's two mono files, and the stereo timeline the track
          plays (lead-in silence, then the input).
      render <timeline.wav> <output.wav> <block size> [index=value ...]
          Runs the timeline through the processor in blocks of the host's size, with the
          parameters set by normalised value, as a host sets them.
      compare <host.wav> <reference.wav> <timeline.wav>
          Compares the host's render with the reference sample by sample.

    Exit code 0 on success, 1 when a check fails, 2 on bad use, 3 when the host's render carries
    the stray values of its own export (see strayFrames): that render is to be made again.
*/
namespace
{
    int fail (const juce::String& text)
    {
        std::fprintf (stderr, "FAIL: %s\n", text.toRawUTF8());
        return 1;
    }

    juce::File fileFromArgument (const char* path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    struct Audio
    {
        juce::AudioBuffer<float> samples;
        double rate = 0.0;
    };

    bool readWav (const juce::File& file, Audio& audio)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        if (reader == nullptr)
            return false;

        audio.rate = reader->sampleRate;
        audio.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        return reader->read (&audio.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    }

    bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double rate)
    {
        file.deleteFile();
        auto stream = file.createOutputStream();
        if (stream == nullptr)
            return false;

        // 32 bits are written as IEEE float: the files carry the samples exactly.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), rate, (unsigned int) samples.getNumChannels(), 32, {}, 0));
        if (writer == nullptr)
            return false;

        stream.release();
        return writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    }

    //==============================================================================
    /** Quiet, loud, medium and noisy stretches (times in seconds, so that every rate sees the same
        music), different on the two channels. */
    juce::AudioBuffer<float> knownInput (double rate, int length)
    {
        juce::AudioBuffer<float> input (2, length);
        juce::Random random (20240611);
        const double twoPi = juce::MathConstants<double>::twoPi;

        for (int i = 0; i < length; ++i)
        {
            const double t = i / rate;
            const double level = t < 0.2 ? 0.01 : t < 0.6 ? 0.6
                                              : t < 0.9   ? 0.05
                                                          : 0.3 * (0.6 + 0.4 * std::sin (twoPi * 3.0 * t));
            const double noiseL = random.nextDouble() - 0.5;
            const double noiseR = random.nextDouble() - 0.5;
            input.setSample (0, i, (float) (level * (0.9 * std::sin (twoPi * 220.0 * t) + 0.2 * noiseL)));
            input.setSample (1, i, (float) (level * (0.9 * std::sin (twoPi * 330.0 * t + 1.0) + 0.2 * noiseR)));
        }

        return input;
    }

    int makeInput (int argc, char** argv)
    {
        if (argc != 8)
            return 2;

        const double rate = std::atof (argv[2]);
        const int lead = std::atoi (argv[3]);
        const int length = std::atoi (argv[4]);
        if (rate < 8000.0 || lead < 0 || length <= 0)
            return 2;

        const auto input = knownInput (rate, length);
        juce::AudioBuffer<float> left (1, length), right (1, length), timeline (2, lead + length);
        left.copyFrom (0, 0, input, 0, 0, length);
        right.copyFrom (0, 0, input, 1, 0, length);
        timeline.clear();
        timeline.copyFrom (0, lead, input, 0, 0, length);
        timeline.copyFrom (1, lead, input, 1, 0, length);

        if (! writeWav (fileFromArgument (argv[5]), left, rate) || ! writeWav (fileFromArgument (argv[6]), right, rate)
            || ! writeWav (fileFromArgument (argv[7]), timeline, rate))
            return fail ("could not write the input files");
        return 0;
    }

    //==============================================================================
    int render (int argc, char** argv)
    {
        if (argc < 5)
            return 2;

        Audio timeline;
        if (! readWav (fileFromArgument (argv[2]), timeline) || timeline.samples.getNumChannels() != 2)
            return fail (juce::String ("could not read a stereo file from ") + juce::String (argv[2]));

        const int blockSize = std::atoi (argv[4]);
        if (blockSize <= 0)
            return 2;

        QorWrenAudioProcessor processor;
        auto& parameters = processor.getParameters();

        for (int a = 5; a < argc; ++a)
        {
            const auto setting = juce::String (argv[a]);
            const int index = setting.upToFirstOccurrenceOf ("=", false, false).getIntValue();
            const float value = setting.fromFirstOccurrenceOf ("=", false, false).getFloatValue();
            if (! setting.containsChar ('=') || index < 0 || index >= parameters.size() || value < 0.0f || value > 1.0f)
                return fail ("bad setting " + setting);
            parameters[index]->setValueNotifyingHost (value);
        }

        // As the VST3 wrapper prepares for a host's offline render.
        const double rate = timeline.rate;
        processor.setNonRealtime (true);
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);

        const int length = timeline.samples.getNumSamples();
        juce::AudioBuffer<float> output (2, length);
        juce::AudioBuffer<float> block (juce::jmax (2, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;

        {
            // The wrapper runs every block with denormals flushed.
            const juce::ScopedNoDenormals noDenormals;

            // Full blocks, as the host runs them; the last one is padded with silence.
            for (int start = 0; start < length; start += blockSize)
            {
                const int n = juce::jmin (blockSize, length - start);
                block.clear();
                for (int c = 0; c < 2; ++c)
                    block.copyFrom (c, 0, timeline.samples, c, start, n);

                processor.processBlock (block, midi);
                midi.clear();

                for (int c = 0; c < 2; ++c)
                    output.copyFrom (c, start, block, c, 0, n);
            }
        }

        processor.releaseResources();

        if (! writeWav (fileFromArgument (argv[3]), output, rate))
            return fail (juce::String ("could not write ") + juce::String (argv[3]));
        return 0;
    }

    //==============================================================================
    bool allFinite (const juce::AudioBuffer<float>& b, juce::String& where)
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                if (! std::isfinite (b.getSample (c, i)))
                {
                    where = "channel " + juce::String (c) + ", sample " + juce::String (i);
                    return false;
                }
        return true;
    }

    struct Difference
    {
        double largest = 0.0;
        int channel = 0, sample = 0;
    };

    Difference largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        Difference d;
        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
            {
                const double x = std::abs ((double) a.getSample (c, i) - (double) b.getSample (c, i));
                if (x > d.largest)
                    d = { x, c, i };
            }
        return d;
    }

    juce::String decibels (double x)
    {
        return x > 0.0 ? juce::String (20.0 * std::log10 (x), 1) + " dBFS" : juce::String ("-inf dBFS");
    }

    bool frameDiffers (const juce::AudioBuffer<float>& host, const juce::AudioBuffer<float>& reference, int i)
    {
        for (int c = 0; c < host.getNumChannels(); ++c)
        {
            const float h = host.getSample (c, i);
            if (! std::isfinite (h) || std::abs ((double) h - (double) reference.getSample (c, i)) > 1.0e-5)
                return true;
        }
        return false;
    }

    struct StrayFrames
    {
        int count = 0, period = 0;
    };

    /** Debian's ardour7-export (7.3) now and then writes one stray value into the first frame of
        every other cycle, at an even period, while its export channels' ring buffers corrupt the
        heap; the same corruption shows with no plug-in in the session. A fault of the plug-in
        changes runs of frames, not single frames spaced exactly alike, so only that pattern is
        put down to the host. */
    StrayFrames strayFrames (const juce::AudioBuffer<float>& host, const juce::AudioBuffer<float>& reference)
    {
        std::vector<int> frames;
        const int length = host.getNumSamples();
        for (int i = 0; i < length; ++i)
            if (frameDiffers (host, reference, i))
                frames.push_back (i);

        if (frames.size() < 2)
            return {};

        const int period = frames[1] - frames[0];
        for (size_t k = 0; k < frames.size(); ++k)
        {
            const int i = frames[k];
            if (period < 2 || (k > 0 && i - frames[k - 1] != period)
                || (i > 0 && frameDiffers (host, reference, i - 1)) || (i + 1 < length && frameDiffers (host, reference, i + 1)))
                return {};
        }
        return { (int) frames.size(), period };
    }

    int compare (int argc, char** argv)
    {
        if (argc != 5)
            return 2;

        Audio host, reference, timeline;
        if (! readWav (fileFromArgument (argv[2]), host))
            return fail (juce::String ("could not read the host's render ") + juce::String (argv[2]));
        if (! readWav (fileFromArgument (argv[3]), reference))
            return fail (juce::String ("could not read the reference render ") + juce::String (argv[3]));
        if (! readWav (fileFromArgument (argv[4]), timeline))
            return fail (juce::String ("could not read the input ") + juce::String (argv[4]));

        if (host.rate != reference.rate)
            return fail ("the host rendered at " + juce::String (host.rate) + " Hz, expected " + juce::String (reference.rate));
        if (host.samples.getNumChannels() != 2)
            return fail ("the host rendered " + juce::String (host.samples.getNumChannels()) + " channels, expected 2");
        if (host.samples.getNumSamples() != reference.samples.getNumSamples())
            return fail ("the host rendered " + juce::String (host.samples.getNumSamples()) + " samples, expected "
                         + juce::String (reference.samples.getNumSamples()));

        if (const auto strays = strayFrames (host.samples, reference.samples); strays.count > 0)
        {
            std::printf ("the host's export wrote %d stray frames, one every %d frames, and matches elsewhere\n",
                         strays.count, strays.period);
            std::fflush (stdout);
            return 3;
        }

        juce::String where;
        if (! allFinite (host.samples, where))
            return fail ("the host's render holds a sample that is not finite (" + where + ")");
        if (! allFinite (reference.samples, where))
            return fail ("the reference render holds a sample that is not finite (" + where + ")");

        // Guards against a host that silently left the plug-in out: then both would be the input.
        const auto changed = largestDifference (host.samples, timeline.samples);
        if (changed.largest < 1.0e-3)
            return fail ("the host's render differs from its input by at most " + decibels (changed.largest)
                         + ": the plug-in did not process it");

        const auto d = largestDifference (host.samples, reference.samples);
        const auto summary = d.largest > 0.0 ? "largest difference " + decibels (d.largest) + " (channel " + juce::String (d.channel)
                                                   + ", sample " + juce::String (d.sample) + ")"
                                             : juce::String ("bit-identical");
        std::printf ("%s over %d samples; the plug-in changed its input by up to %s\n", summary.toRawUTF8(),
                     host.samples.getNumSamples(), decibels (changed.largest).toRawUTF8());
        std::fflush (stdout);

        if (d.largest > 1.0e-5)
            return fail ("the host's render differs from the reference by " + decibels (d.largest)
                         + " (host " + juce::String (host.samples.getSample (d.channel, d.sample), 9)
                         + ", reference " + juce::String (reference.samples.getSample (d.channel, d.sample), 9) + ")");
        return 0;
    }
}

int main (int argc, char** argv)
{
    const juce::String command (argc > 1 ? argv[1] : "");
    int result = 2;

    {
        juce::ScopedJuceInitialiser_GUI juce;

        if (command == "make-input")
            result = makeInput (argc, argv);
        else if (command == "render")
            result = render (argc, argv);
        else if (command == "compare")
            result = compare (argc, argv);
    }

    if (result == 2)
        std::fprintf (stderr, "usage: qorWrenRenderReference make-input <rate> <lead-in> <length> <left.wav> <right.wav> <timeline.wav>\n"
                              "       qorWrenRenderReference render <timeline.wav> <output.wav> <block size> [index=value ...]\n"
                              "       qorWrenRenderReference compare <host.wav> <reference.wav> <timeline.wav>\n");
    return result;
}
