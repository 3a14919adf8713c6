#include "engine/Class1FilterBank.h"
#include "engine/EQOptimizedProcessor.h"
#include "engine/LevelScaling.h"
#include "plugin/OstrelAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <utility>

namespace
{
struct EngineFixture
{
    std::atomic<float> averagingMs { 50.0f };
    std::function<void()> duringRebuild; ///< runs where a rebuild reads the averaging time
    EQOptimizedProcessor engine;

    explicit EngineFixture (int resolution, int channels = 2)
        : engine ([this] {
              if (duringRebuild != nullptr)
                  std::exchange (duringRebuild, nullptr)();
              return averagingMs.load();
          },
                  planWith (resolution), channels)
    {
    }

    static BandPlan planWith (int resolution)
    {
        BandPlan plan;
        plan.resolution = resolution;
        return plan;
    }

    /** Feeds a sine of the given frequency in blocks on every channel. */
    void feedTone (double frequency, double rate, int blocks, int blockSize, int channels = 2)
    {
        std::vector<float> block ((size_t) blockSize);
        std::vector<const float*> pointers ((size_t) channels, block.data());

        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
                block[(size_t) i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (b * blockSize + i) / rate);

            engine.process (pointers.data(), blockSize, channels);
        }
    }

    std::vector<float> levels()
    {
        std::vector<float> l ((size_t) engine.getNumBands()), c ((size_t) engine.getNumBands());
        engine.getLevels (l, c);
        return l;
    }
};
} // namespace

TEST (Engine, ResolutionSwitchRebuildsThePlan)
{
    EngineFixture f (1);
    EXPECT_EQ (f.engine.getNumBands(), 0);
    EXPECT_EQ (f.engine.getFilterBank(), nullptr);
    f.engine.prepare (48000.0, 512);
    f.engine.setResolution (3);

    EXPECT_EQ (f.engine.getResolution(), 3);
    EXPECT_EQ (f.engine.getNumBands(), 135);
    const auto plan = f.engine.getBandPlan();
    ASSERT_EQ (plan.bands.size(), 135u);
    EXPECT_NEAR (plan.bands.front().frequency, 9.177, 0.0005);
    EXPECT_NEAR (plan.bands.back().frequency, 21096.2, 0.05);
    EXPECT_EQ (plan.sampleRate, 48000.0);
    EXPECT_EQ (f.engine.getFilterBank()->getCapacity(), 135);
}

TEST (Engine, FilterKindRebuildsTheBankAndTheStandardOneReadsAsBefore)
{
    // An engine switched to the class 1 bank and back reads a tone bit for bit as one that never
    // switched; the class 1 bank has the same plan, and asking for the kind in use rebuilds nothing.
    EngineFixture switched (1), never (1);
    switched.engine.prepare (48000.0, 480);
    never.engine.prepare (48000.0, 480);
    EXPECT_EQ (switched.engine.getFilterKind(), FilterKind::standard);

    switched.feedTone (1000.0, 48000.0, 5, 480);
    switched.engine.setFilterKind (FilterKind::class1);
    EXPECT_EQ (switched.engine.getFilterKind(), FilterKind::class1);
    auto* class1 = dynamic_cast<Class1FilterBank*> (switched.engine.getFilterBank());
    ASSERT_NE (class1, nullptr);
    EXPECT_EQ (class1->getBandPlan().bands.size(), 33u);
    EXPECT_EQ (switched.levels(), std::vector<float> (33, 0.0f)) << "a new bank starts from zero";

    switched.engine.setFilterKind (FilterKind::class1);
    EXPECT_EQ (switched.engine.getFilterBank(), class1);

    switched.feedTone (880.0, 48000.0, 20, 480);
    const auto class1Levels = switched.levels();
    EXPECT_NEAR (class1Levels[16 + 3], 0.707f, 0.01f) << "a tone at a band's centre reads its RMS";

    switched.engine.setFilterKind (FilterKind::standard);
    ASSERT_NE (dynamic_cast<WideIIRFilter*> (switched.engine.getFilterBank()), nullptr);
    switched.feedTone (1000.0, 48000.0, 20, 480);
    never.feedTone (1000.0, 48000.0, 20, 480);
    EXPECT_EQ (switched.levels(), never.levels());
    EXPECT_NE (switched.levels(), class1Levels);
}

TEST (Engine, LevelOffsetSurvivesRebuilds)
{
    EngineFixture f (1);
    f.engine.setLevelOffset (-12);
    f.engine.prepare (44100.0, 512);
    f.engine.setResolution (7);
    f.engine.prepare (96000.0, 64);
    EXPECT_EQ (f.engine.getLevelOffset(), -12);
}

TEST (Engine, RebuildStartsFromZeroWithTheAveragingTimeOfTheParameter)
{
    EngineFixture f (0);
    f.engine.prepare (44100.0, 441);
    f.feedTone (880.0, 44100.0, 20, 441);
    EXPECT_GT (f.levels()[6], 0.6f);

    // The direct setting is replaced by the source's 10 ms at the rebuild: one interval of a
    // steady tone then already reads its full level, where 200 ms would read a twentieth.
    f.engine.setAveragingTime (200.0f);
    f.averagingMs = 10.0f;
    f.engine.setResolution (0);
    EXPECT_EQ (f.levels(), std::vector<float> (11, 0.0f));
    f.feedTone (880.0, 44100.0, 1, 441);
    EXPECT_NEAR (f.levels()[6], 0.707f, 0.05f);
}

TEST (Engine, RequestsMadeDuringARebuildAreNotLost)
{
    // While a prepare builds its plan and bank, another thread asks for a new resolution and
    // a new averaging time; once both threads are done, the engine holds all three requests.
    EngineFixture f (3);
    f.averagingMs = 10.0f;
    f.engine.prepare (44100.0, 441);

    std::thread other;
    f.duringRebuild = [&] {
        other = std::thread ([&] {
            f.engine.setResolution (0);
            f.engine.setAveragingTime (200.0f);
        });

        // Gives the other thread time to arrive before this rebuild installs its result.
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    };

    f.engine.prepare (48000.0, 480);
    other.join();

    const auto plan = f.engine.getBandPlan();
    EXPECT_EQ (plan.resolution, 0);
    EXPECT_EQ (plan.sampleRate, 48000.0);
    EXPECT_EQ (f.engine.getNumBands(), 11);
    ASSERT_NE (f.engine.getFilterBank(), nullptr);
    EXPECT_EQ (f.engine.getFilterBank()->getCapacity(), 11);
    EXPECT_EQ (f.engine.getFilterBank()->getBandPlan().sampleRate, 48000.0);

    // One interval of a steady tone reads about a twentieth of its level with 200 ms, nearly
    // all of it with the source's 10 ms.
    f.feedTone (880.0, 48000.0, 1, 480);
    EXPECT_GT (f.levels()[6], 0.01f);
    EXPECT_LT (f.levels()[6], 0.1f);
}

TEST (Engine, PlansBelow44kReachReadersSizedToThePlan)
{
    EngineFixture f (1);
    f.engine.prepare (32000.0, 512);
    EXPECT_EQ (f.engine.getNumBands(), 31);
    EXPECT_EQ (f.engine.getFilterBank()->getCapacity(), 33);
    f.feedTone (440.0, 32000.0, 40, 512);
    const auto levels = f.levels();
    EXPECT_EQ (std::max_element (levels.begin(), levels.end()) - levels.begin(), 15);
}

TEST (Engine, ReadsNoMoreChannelsThanSupplied)
{
    // A stereo engine fed one channel pointer (the host's mono layout) measures that channel.
    EngineFixture f (0, 2);
    f.engine.prepare (44100.0, 441);
    f.feedTone (880.0, 44100.0, 20, 441, 1);
    EXPECT_NEAR (f.levels()[6], 0.707f, 0.02f);

    // A mono engine given two channels reads only the first.
    EngineFixture mono (0, 1);
    mono.engine.prepare (44100.0, 441);
    std::vector<float> tone (441), silence (441, 0.0f);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 880.0 * (double) i / 44100.0);
    const float* pointers[] = { tone.data(), silence.data() };
    for (int b = 0; b < 20; ++b)
        mono.engine.process (pointers, 441, 2);
    EXPECT_NEAR (mono.levels()[6], 0.707f, 0.02f);
}

namespace
{
/** Samples of a sine of amplitude 1. */
std::vector<float> sineSamples (double frequency, double rate, int length, float amplitude = 1.0f)
{
    std::vector<float> samples ((size_t) length);

    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) i / rate);

    return samples;
}

/** The levels of a 1/1-octave engine at 44.1 kHz prepared for 64-sample blocks, fed the
    channels in blocks of blockSize samples, each in pieces of at most pieceSize (0: whole), in a
    mode. */
std::vector<float> levelsAfter (const std::vector<const std::vector<float>*>& channels, int blockSize,
                                ChannelMode mode = ChannelMode::sum, int pieceSize = 0)
{
    pieceSize = pieceSize > 0 ? pieceSize : blockSize;
    EngineFixture f (0, 2);
    f.engine.prepare (44100.0, 64);
    f.engine.setChannelMode (mode);
    const auto length = (int) channels.front()->size();

    for (int block = 0; block < length; block += blockSize)
    {
        const auto blockEnd = std::min (length, block + blockSize);

        for (int offset = block; offset < blockEnd; offset += pieceSize)
        {
            std::vector<const float*> pointers;

            for (const auto* channel : channels)
                pointers.push_back (channel->data() + offset);

            f.engine.process (pointers.data(), std::min (pieceSize, blockEnd - offset), (int) pointers.size());
        }
    }

    return f.levels();
}
} // namespace

TEST (Engine, ChannelModeChoosesWhatAStereoBlockIsAnalysed)
{
    // Different content on the two channels, in 1000-sample blocks. Each mode must measure
    // exactly what the engine measures of the signal the mode stands for: L+R and Mid today's
    // stereo analysis; Left, Right and Side that signal fed as a mono block. Side passes through
    // a 256-sample buffer (an engine prepared for 64-sample blocks), so its reference is fed in
    // the same pieces.
    constexpr double rate = 44100.0;
    constexpr int length = 44100, block = 1000, sidePiece = 256;
    const auto left = sineSamples (880.0, rate, length);
    auto right = sineSamples (3520.0, rate, length, 0.5f);
    const auto quarterTone = sineSamples (880.0, rate, length, 0.25f);
    std::vector<float> side ((size_t) length);

    for (size_t i = 0; i < right.size(); ++i)
    {
        right[i] += quarterTone[i];
        side[i] = (left[i] - right[i]) * 0.5f;
    }

    const auto stereo = levelsAfter ({ &left, &right }, block);

    struct Case
    {
        ChannelMode mode;
        std::vector<float> expected;
    };
    const Case cases[] = {
        { ChannelMode::sum, stereo },
        { ChannelMode::mid, stereo },
        { ChannelMode::left, levelsAfter ({ &left }, block) },
        { ChannelMode::right, levelsAfter ({ &right }, block) },
        { ChannelMode::side, levelsAfter ({ &side }, block, ChannelMode::sum, sidePiece) },
    };

    for (const auto& c : cases)
    {
        const auto measured = levelsAfter ({ &left, &right }, block, c.mode);
        EXPECT_EQ (measured, c.expected) << "mode " << (int) c.mode;

        // A mono block is analysed as it is, whatever the mode.
        EXPECT_EQ (levelsAfter ({ &left }, block, c.mode), levelsAfter ({ &left }, block)) << "mode " << (int) c.mode;
    }

    // The references differ from each other, so each equality above picks out one mode.
    for (size_t i = 1; i < std::size (cases); ++i)
        for (size_t j = i + 1; j < std::size (cases); ++j)
            EXPECT_NE (cases[i].expected, cases[j].expected) << (int) cases[i].mode << " " << (int) cases[j].mode;
}

TEST (Engine, LeftOfALeftOnlyToneIsSixDecibelsAboveTheSumAndSideOfEqualChannelsIsSilent)
{
    const auto tone = sineSamples (880.0, 44100.0, 22050);
    const std::vector<float> silence (tone.size(), 0.0f);

    const auto sum = levelsAfter ({ &tone, &silence }, 512);
    const auto leftOnly = levelsAfter ({ &tone, &silence }, 512, ChannelMode::left);
    const auto weight = LevelScaling::bandWeight (0);
    EXPECT_NEAR (LevelScaling::levelToDb (leftOnly[6], weight) - LevelScaling::levelToDb (sum[6], weight), 6.0206f, 0.0001f);
    EXPECT_NEAR (leftOnly[6], 0.707f, 0.01f);

    for (const auto level : levelsAfter ({ &tone, &tone }, 512, ChannelMode::side))
        EXPECT_EQ (level, 0.0f);

    for (const auto level : levelsAfter ({ &tone, &silence }, 512, ChannelMode::right))
        EXPECT_EQ (level, 0.0f);
}

TEST (Engine, OutOfRangeResolutionsAndRatesStaySafe)
{
    EngineFixture f (1);
    const float silence[64] = {};
    const float* pointers[] = { silence, silence };

    for (int res : { -1, 8, 1000, std::numeric_limits<int>::min() })
    {
        f.engine.prepare (48000.0, 64);
        f.engine.setResolution (res);
        f.engine.process (pointers, 64, 2);
        std::vector<float> l (11), c (11);
        f.engine.getLevels (l, c);
        EXPECT_EQ (f.engine.getResolution(), res);
    }

    f.engine.setResolution (7);

    for (double rate : { 0.0, 440.0, 600.0, 879.0, 880.0 })
    {
        f.engine.prepare (rate, 64);
        f.engine.process (pointers, 64, 2);
        EXPECT_LE (f.engine.getNumBands(), 2169);
    }
}

TEST (EngineWiring, RestoreReappliesTimeResAndLevel)
{
    struct Case
    {
        const char* xml;
        int res;
        int level;
    };
    const Case cases[] = {
        { R"(<OstrelSettings><PARAM id="res" value="5"/><PARAM id="level" value="-2.7"/></OstrelSettings>)", 5, -2 },
        { R"(<OstrelSettings><PARAM id="res" value="0"/><PARAM id="level" value="2.7"/></OstrelSettings>)", 0, 2 },
        { R"(<OstrelSettings><PARAM id="res" value="7"/></OstrelSettings>)", 7, 0 },
    };

    for (const auto& c : cases)
    {
        OstrelAudioProcessor p;
        p.prepareToPlay (44100.0, 512);
        juce::MemoryBlock blob;
        {
            juce::MemoryOutputStream out (blob, false);
            const juce::String text (c.xml);
            out.writeInt (0x21324356);
            out.writeInt ((int) text.getNumBytesAsUTF8());
            out << text;
            out.writeByte (0);
        }
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (p.getEngine()->getResolution(), c.res) << c.xml;
        EXPECT_EQ (p.getEngine()->getLevelOffset(), c.level) << c.xml;
    }

    // A host's change reaches the engine at once; a rejected blob leaves it there.
    OstrelAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    auto* res = p.parameters.getParameter ("res");
    res->setValueNotifyingHost (res->convertTo0to1 (6.0f));
    EXPECT_EQ (p.getEngine()->getResolution(), 6);
    p.setStateInformation (nullptr, 0);
    EXPECT_EQ (p.getEngine()->getResolution(), 6);
    EXPECT_EQ (p.getEngine()->getNumBands(), 1085);
}

TEST (EngineConcurrency, AudioAndMessageThreadsTogether)
{
    // One thread feeds audio while others set resolution, time and level as a host would,
    // prepare, save and restore state and read levels, and this (the message) thread applies the
    // settings to the engine and changes the analysed channel and the filter kind. Run under
    // ThreadSanitizer in CI.
    OstrelAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (1);

        while (! stop)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);

            p.processBlock (buffer, midi);
            ++blocks;
        }
    });

    std::thread settings ([&] {
        for (int i = 0; ! stop; ++i)
        {
            for (const auto& [id, value] : { std::pair { "res", (float) (i % 8) },
                                             std::pair { "time", (float) (10 + (i * 37) % 490) },
                                             std::pair { "level", (float) -(i % 30) } })
            {
                auto* parameter = p.parameters.getParameter (id);
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
            }
        }
    });

    std::thread host ([&] {
        juce::MemoryBlock blob;
        for (int i = 0; ! stop; ++i)
        {
            if (i % 2 == 0)
                p.prepareToPlay (i % 4 == 0 ? 44100.0 : 96000.0, 256);

            p.getStateInformation (blob);
            p.setStateInformation (blob.getData(), (int) blob.getSize());
        }
    });

    std::thread reader ([&] {
        std::vector<float> levels, changes;
        while (! stop)
        {
            const auto n = (size_t) p.getEngine()->getNumBands();
            levels.resize (n);
            changes.resize (n);
            p.getEngine()->getLevels (levels, changes);
            const auto plan = p.getEngine()->getBandPlan();
            EXPECT_LE (plan.bands.size(), 2169u);
            (void) p.getEngine()->getLevelOffset();
        }
    });

    for (auto [end, i] = std::pair { std::chrono::steady_clock::now() + std::chrono::seconds (3), 0 };
         std::chrono::steady_clock::now() < end; ++i)
    {
        p.applyAnalysisSettings();
        ViewSettings views { 0.0f, 0.0f, (ChannelMode) (i % 5), false };
        views.filters = (i / 50) % 2 == 0 ? FilterKind::standard : FilterKind::class1;
        p.setViewSettings (views);
    }

    stop = true;

    for (auto* t : { &audio, &settings, &host, &reader })
        t->join();

    EXPECT_GT (blocks.load(), 0);
}
