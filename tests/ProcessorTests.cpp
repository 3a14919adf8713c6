/*
 * Exercises OstrelAudioProcessor as a host would: its fixed answers, the bus layouts it accepts,
 * bit-exact pass-through, an engine rebuilt from parameters at each prepareToPlay, analysis under
 * mono and output-less layouts, and the compare path from one instance's engine to a
 * CompareSelection. The helpers call processBlock directly: noise gives seeded random blocks,
 * play440 a phase-continuous sine in one channel, and bitIdentical compares buffers byte for byte.
 * The compare tests pump the message thread with runMessages so instance timers can publish. The
 * last one races reader threads, a writer thread and instances coming and going against one shared
 * registry.
 */
#include "plugin/OstrelAudioProcessor.h"

#include "display/CompareSelection.h"
#include "display/GraphScene.h"
#include "engine/LevelScaling.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <random>
#include <thread>

namespace
{
// Seeded per call, so the same arguments always give the same samples.
juce::AudioBuffer<float> noise (int channels, int samples, unsigned seed)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, dist (rng));

    return buffer;
}

/** Plays a full-scale 440 Hz sine into one channel of the processor (the others silent) for
    the given number of blocks of the buffer's size, at the given rate. */
void play440 (OstrelAudioProcessor& p, int numChannels, int channel, int blockSize, double sampleRate, int blocks)
{
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    double phase = 0.0;

    for (int block = 0; block < blocks; ++block)
    {
        // Cleared each block, so every channel but the chosen one stays silent.
        buffer.clear();

        // phase carries over from block to block, so the sine runs on without a jump at block
        // edges; it grows by 2π·440/rate per sample, about 0.0627 at 44100 Hz.
        for (int i = 0; i < blockSize; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 440.0 / sampleRate)
            buffer.setSample (channel, i, (float) std::sin (phase));

        p.processBlock (buffer, midi);
    }
}

bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    // memcmp compares bytes, which differs from float ==: -0 and 0 count as different, while two
    // NaNs with the same bytes count as equal.
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}
} // namespace

TEST (Processor, AnswersTheFrameworkQuestions)
{
    OstrelAudioProcessor p;
    EXPECT_EQ (p.getName(), "Ostrel");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    // Any program index other than 0 is ignored; the current program stays 0.
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);

    // One program, named so that hosts and validators list it as a preset; there is no other.
    EXPECT_EQ (p.getProgramName (0), "Default");

    // Indices outside the single program, on either side, name nothing.
    for (int index : { -1, 1, 99 })
        EXPECT_TRUE (p.getProgramName (index).isEmpty());

    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (p.hasEditor());
}

TEST (Processor, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::disabled(), Set::stereo(), false },
    };

    OstrelAudioProcessor p;

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        // The message names both sets, so a failure shows which layout went wrong.
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (Processor, PassesAudioThroughBitForBit)
{
    for (int channels : { 2, 1 })
    {
        OstrelAudioProcessor p;
        const auto set = channels == 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (p.setBusesLayout (layout));
        p.prepareToPlay (44100.0, 512);

        juce::MidiBuffer midi;

        // Block sizes include 1, an empty block and 300, none of which match the 512 given to
        // prepareToPlay.
        for (int block : { 512, 1, 0, 300 })
        {
            // The seed differs with block size and channel count, so no two blocks carry the same
            // noise.
            auto buffer = noise (channels, block, (unsigned) (block + channels));
            // A copy taken before processing, because processBlock works on the buffer in place.
            const auto original = buffer;
            p.processBlock (buffer, midi);
            EXPECT_TRUE (bitIdentical (buffer, original)) << channels << " channels, block " << block;
        }
    }
}

TEST (Processor, EngineStartsAtTheResParameterAndFollowsPrepare)
{
    OstrelAudioProcessor p;
    p.prepareToPlay (44100.0, 1024);
    // Before any parameter is set, the engine is at resolution 1, with 33 bands at 44100 Hz.
    EXPECT_EQ (p.getEngine()->getResolution(), 1);
    EXPECT_EQ (p.getEngine()->getNumBands(), 33);

    for (const auto& [id, value] : { std::pair { "res", 4.0f }, std::pair { "level", -12.0f } })
    {
        auto* parameter = p.parameters.getParameter (id);
        // setValueNotifyingHost takes a normalised value, so the plain value goes through the
        // parameter's own range first.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // The new resolution and level offset reach the engine here; the checks below read them only
    // after this second prepare.
    p.prepareToPlay (32000.0, 256);
    EXPECT_EQ (p.getEngine()->getResolution(), 4);
    EXPECT_EQ (p.getEngine()->getLevelOffset(), -12);
    EXPECT_EQ (p.getEngine()->getNumBands(), 249);
    EXPECT_DOUBLE_EQ (p.getEngine()->getBandPlan().sampleRate, 32000.0);
}

TEST (Processor, ToneReachesTheEngineUnderTheMonoLayout)
{
    // The engine was built for stereo; under the mono layout it must read only one channel.
    OstrelAudioProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (p.setBusesLayout (layout));
    p.prepareToPlay (44100.0, 512);
    ASSERT_EQ (p.getEngine()->getResolution(), 1);

    play440 (p, 1, 0, 512, 44100.0, 60);

    std::vector<float> levels (33), changes (33);
    p.getEngine()->getLevels (levels, changes);
    const auto loudest = std::max_element (levels.begin(), levels.end()) - levels.begin();
    // With 33 bands, the middle index is 16.
    EXPECT_EQ (loudest, 16) << "the 440 Hz band is the anchor in the middle";
    // 0.7071 is 1/√2, the RMS of a full-scale sine, so the single mono channel reaches the engine
    // unscaled.
    EXPECT_NEAR (levels[16], 0.7071f, 0.01f);
}

TEST (Processor, WithoutOutputItHasNoOutputBusAndStillAnalyses)
{
    // Built with Output::none, the processor has an input bus but no output bus.
    OstrelAudioProcessor p (OstrelAudioProcessor::Output::none);
    EXPECT_EQ (p.getBusCount (true), 1);
    EXPECT_EQ (p.getBusCount (false), 0);
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 0);

    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in;
        std::optional<Set> out; ///< no output bus when empty
        bool accepted;
    };
    const Case cases[] = {
        { Set::stereo(), std::nullopt, true },
        { Set::mono(), std::nullopt, true },
        { Set::stereo(), Set::stereo(), false },
        { Set::mono(), Set::mono(), false },
        { Set::quadraphonic(), std::nullopt, false },
        { Set::disabled(), std::nullopt, false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);

        // An empty out leaves the layout without an output bus; in this table every case that adds
        // one is refused.
        if (c.out.has_value())
            layout.outputBuses.add (*c.out);

        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << (c.out.has_value() ? c.out->getDescription() : "no bus");
    }

    // Both input channels reach the engine, which analyses their mean: a full-scale 440 Hz tone on
    // the right channel alone reads half its RMS in the anchor band.
    p.prepareToPlay (48000.0, 480);
    ASSERT_EQ (p.getEngine()->getResolution(), 1);
    // Channel 1 of 2 carries the tone; channel 0 stays silent.
    play440 (p, 2, 1, 480, 48000.0, 100);

    std::vector<float> levels ((size_t) p.getEngine()->getNumBands()), changes (levels.size());
    p.getEngine()->getLevels (levels, changes);
    // Integer division picks the middle band; for example, 33 bands give index 16.
    const auto anchor = (size_t) (levels.size() / 2);
    EXPECT_EQ ((size_t) (std::max_element (levels.begin(), levels.end()) - levels.begin()), anchor);
    // The mean of a full-scale sine and silence has half the amplitude: 0.7071 / 2 = 0.3536.
    EXPECT_NEAR (levels[anchor], 0.3536f, 0.01f);
}

//==============================================================================
TEST (ProcessorCompare, PublishesOnlyWhileShownWhatItsEngineHoldsUnderTheHostsTrackName)
{
    OstrelAudioProcessor a, b;
    a.prepareToPlay (48000.0, 512);
    // 200 blocks of 512 at 48 kHz feed about 2.1 s of tone into a, whose engine then holds its
    // levels.
    play440 (a, 2, 0, 512, 48000.0, 200);

    juce::AudioProcessor::TrackProperties track;
    track.name = "Lead";
    track.colour = juce::Colours::orange;
    // The host's track name and colour become the compare source's name and colour.
    a.updateTrackProperties (track);
    EXPECT_EQ (a.getCompareSource()->getName(), "Lead");
    EXPECT_EQ (a.getCompareSource()->getColour(), juce::Colours::orange);

    // A name the user gives goes before the host's, and gives it back when cleared.
    ViewSettings renamed;
    renamed.instanceName = "Solo";
    a.setViewSettings (renamed);
    EXPECT_EQ (a.getCompareSource()->getName(), "Solo");
    a.updateTrackProperties (track);
    EXPECT_EQ (a.getCompareSource()->getName(), "Solo");
    // Default ViewSettings carry an empty instanceName, which hands the name back to the host's
    // track name.
    a.setViewSettings ({});
    EXPECT_EQ (a.getCompareSource()->getName(), "Lead");

    // Nobody shows A yet: nothing is published.
    runMessages (100);
    SpectrumCurve curve;
    juce::uint32 sequence = 0;
    // read fails while no view has chosen a's track, even after the message loop has run.
    EXPECT_FALSE (a.getCompareSource()->read (curve, sequence));

    CompareSelection view (b.getCompareSource());
    // Choices go by name: "Lead" picks a's source from the registry.
    view.setChoices ({ "Lead" });
    ASSERT_EQ (view.getTracks().size(), 1u);
    // Lets a's timer publish now that a is shown, so update() finds a curve.
    runMessages (100);
    ASSERT_TRUE (view.update());

    // The 440 Hz band as A's own graph shows it.
    std::vector<float> levels ((size_t) a.getEngine()->getNumBands()), changes (levels.size());
    a.getEngine()->getLevels (levels, changes);
    const auto plan = a.getEngine()->getBandPlan();
    // Picks the band nearest 440 Hz by absolute difference in Hz.
    const auto band = (size_t) (std::min_element (plan.bands.begin(), plan.bands.end(),
                                                  [] (const Band& x, const Band& y) { return std::abs (x.frequency - 440.0) < std::abs (y.frequency - 440.0); })
                                - plan.bands.begin());
    // Converts a's own level to dB with the weight for its resolution, as a's graph would show it.
    const auto own = LevelScaling::levelToDb (levels[band], LevelScaling::bandWeight (a.getEngine()->getResolution()));
    EXPECT_GT (own, -10.0f);
    // drawnLevelAt, with default settings, reads the published curve at that band's frequency; it
    // must match a's own reading to within 0.1 dB.
    EXPECT_NEAR (GraphScene::drawnLevelAt (view.getTracks()[0].curve, plan.bands[band].frequency, {}), own, 0.1f);
    EXPECT_EQ (view.getTracks()[0].curve.frequencies.size(), plan.bands.size());
}

TEST (ProcessorCompare, PublishingAndReadingWhileInstancesComeAndGo)
{
    // Readers on threads of their own follow the registry while instances come and go on the
    // message thread and a plain source publishes from a thread of its own; every copy a reader
    // takes must be whole: the source publishes all its levels at one value.
    juce::SharedResourcePointer<CompareRegistry> registry;
    // A source tied to no processor, added straight to the shared registry and named so that the
    // readers' choices find it.
    auto signature = registry->add();
    signature->setName ("Signature");
    registry->noteChanged();

    std::atomic<bool> stop { false };
    std::atomic<int> tornCopies { 0 }, wholeCopies { 0 };

    std::thread writer ([&] {
        // Sized to maxValues, so every count published below (at most 263) fits.
        std::vector<double> frequencies (SpectrumCurve::maxValues);
        std::vector<float> levels (frequencies.size());

        for (size_t i = 0; i < frequencies.size(); ++i)
            frequencies[i] = 20.0 + (double) i;

        for (int n = 0; ! stop.load(); ++n)
        {
            // Each round sets every level to one value, n % 100, so a copy holding two different
            // values was torn between two publishes.
            std::fill (levels.begin(), levels.end(), (float) (n % 100));
            // The count runs from 64 to 263, so the readers also take copies of changing length.
            signature->publish (frequencies.data(), levels.data(), 64 + n % 200);
        }
    });

    std::vector<std::thread> readers;

    for (int r = 0; r < 2; ++r)
    {
        readers.emplace_back ([&] {
            // A view with no source of its own, following the registry alone.
            CompareSelection view (nullptr);
            // Names that instances made below may take, besides the plain source.
            view.setChoices ({ "Signature", "Ostrel 2", "Ostrel 3", "Ostrel 4" });

            while (! stop.load())
            {
                view.update();
                (void) view.menuEntries();

                for (const auto& track : view.getTracks())
                {
                    if (track.name != "Signature")
                        continue;

                    const auto& curve = track.curve;

                    if (curve.levelsDb.empty())
                        continue;

                    // Compares each value with the first; any difference counts the copy as torn.
                    const auto whole = std::all_of (curve.levelsDb.begin(), curve.levelsDb.end(),
                                                    [&] (float x) { return x == curve.levelsDb[0]; });
                    (whole ? wholeCopies : tornCopies).fetch_add (1);
                }
            }
        });
    }

    // Instances made, shown (their timers publish), renamed and destroyed on the message thread.
    for (int i = 0; i < 30; ++i)
    {
        auto a = std::make_unique<OstrelAudioProcessor>();
        auto b = std::make_unique<OstrelAudioProcessor>();
        a->prepareToPlay (48000.0, 512);
        play440 (*a, 2, 0, 512, 48000.0, 4);
        runMessages (30);
        juce::AudioProcessor::TrackProperties track;
        // In every other round b takes the track name "Ostrel 4", otherwise an empty name, so that
        // choice appears and disappears for the readers.
        track.name = i % 2 == 0 ? "Ostrel 4" : "";
        b->updateTrackProperties (track);
        runMessages (20);
        // a is destroyed while readers may be following what its timer published.
        a.reset();
        runMessages (5);
    }

    // Stops the writer and readers before they are joined, so every thread has ended before the
    // counts are read.
    stop.store (true);
    writer.join();

    for (auto& reader : readers)
        reader.join();

    // The plain source leaves the shared registry before the checks, so later tests start without
    // it.
    registry->remove (signature);
    EXPECT_EQ (tornCopies.load(), 0);
    // At least one whole copy shows that the readers actually reached the plain source.
    EXPECT_GT (wholeCopies.load(), 0);
}
