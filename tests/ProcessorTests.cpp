#include "plugin/OstrelAudioProcessor.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace
{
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
        buffer.clear();

        for (int i = 0; i < blockSize; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 440.0 / sampleRate)
            buffer.setSample (channel, i, (float) std::sin (phase));

        p.processBlock (buffer, midi);
    }
}

bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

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
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);

    // One program, named so that hosts and validators list it as a preset; there is no other.
    EXPECT_EQ (p.getProgramName (0), "Default");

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

        for (int block : { 512, 1, 0, 300 })
        {
            auto buffer = noise (channels, block, (unsigned) (block + channels));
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
    EXPECT_EQ (p.getEngine()->getResolution(), 1);
    EXPECT_EQ (p.getEngine()->getNumBands(), 33);

    for (const auto& [id, value] : { std::pair { "res", 4.0f }, std::pair { "level", -12.0f } })
    {
        auto* parameter = p.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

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
    EXPECT_EQ (loudest, 16) << "the 440 Hz band is the anchor in the middle";
    EXPECT_NEAR (levels[16], 0.7071f, 0.01f);
}

TEST (Processor, WithoutOutputItHasNoOutputBusAndStillAnalyses)
{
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

        if (c.out.has_value())
            layout.outputBuses.add (*c.out);

        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << (c.out.has_value() ? c.out->getDescription() : "no bus");
    }

    // Both input channels reach the engine, which analyses their mean: a full-scale 440 Hz tone on
    // the right channel alone reads half its RMS in the anchor band.
    p.prepareToPlay (48000.0, 480);
    ASSERT_EQ (p.getEngine()->getResolution(), 1);
    play440 (p, 2, 1, 480, 48000.0, 100);

    std::vector<float> levels ((size_t) p.getEngine()->getNumBands()), changes (levels.size());
    p.getEngine()->getLevels (levels, changes);
    const auto anchor = (size_t) (levels.size() / 2);
    EXPECT_EQ ((size_t) (std::max_element (levels.begin(), levels.end()) - levels.begin()), anchor);
    EXPECT_NEAR (levels[anchor], 0.3536f, 0.01f);
}
