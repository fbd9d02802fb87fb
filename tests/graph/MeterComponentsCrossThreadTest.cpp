#include <gtest/gtest.h>

#include "controls/GuiScale.h"
#include "graph/GainMonitors.h"
#include "graph/QorAudioVisualiser.h"
#include "gui/GuiTestSupport.h"
#include "support/ProcessorFixture.h"

#include <atomic>
#include <cmath>
#include <thread>

// The editor opens and closes while the host plays: the meters and the history are made, fed,
// consumed and destroyed on the message thread while the audio thread pushes into the engine's
// meter feed. Run under ThreadSanitizer and AddressSanitizer.
TEST (MeterComponentsCrossThread, MetersAndHistoryComeAndGoWhileTheAudioThreadProcesses)
{
    ProcessorFixture fixture (ProcessorFixture::Setup { 2, ProcessorFixture::SideChain::disabled, 48000.0, 128 });
    auto& processor = *fixture.processor;
    processor.graphGridStep = 3.0f;
    fixture.setParameter ("THRESHOLD_ID", -30.0f);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
                       {
        auto buffer = fixture.makeBuffer (128);
        double phase = 0.0;

        while (! stop.load())
        {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, 0.5f * (float) std::sin (phase + 0.0013 * i));

            phase += 0.0013 * buffer.getNumSamples();
            fixture.process (buffer);
            blocks.fetch_add (1);
        } });

    GuiTest::ScopedHiResClock clock (1000.0);
    GuiTest::ScopedGuiScale scale (1.0f);
    double now = 1000.0;

    for (int round = 0; round < 200; ++round)
    {
        clock.set (now);
        auto meters = std::make_unique<GainMonitors> (processor);
        auto history = std::make_unique<QorAudioVisualiser> (processor);

        meters->setMeterBounds (822.0f, 78.0f, 100.0f, 301.0f);
        history->setBounds (0, 0, 60, 60);
        history->resized();
        meters->setVisible (true);
        history->setVisible (true);

        // Let the audio thread close a few frames between the display frames.
        for (int frame = 0; frame < 4; ++frame)
        {
            const int target = blocks.load() + 7;
            while (blocks.load() < target)
                std::this_thread::yield();

            now += 17.0;
            meters->handleVBlank (now);
            history->handleVBlank (now);
        }

        if (round % 3 == 1)
            history->setVisible (false);
        if (round % 20 == 0)
        {
            GuiTest::paintComponent (*meters);
            GuiTest::paintComponent (*history);
        }

        if (round % 2 == 0)
            meters.reset();
        history.reset();
        meters.reset();

        EXPECT_EQ (processor.levelMeters.load(), nullptr);
        EXPECT_FALSE (processor.levelMetersEnabled.load());
    }

    stop = true;
    audio.join();
    EXPECT_GT (blocks.load(), 200 * 28);
}
