#pragma once

#include "engine/EQOptimizedProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The object the host talks to: a pass-through with stereo (or mono) "Input" and "Output"
    buses that feeds every block to the analysis engine and keeps five parameters.
*/
class OstrelAudioProcessor final : public juce::AudioProcessor
{
public:
    OstrelAudioProcessor();
    ~OstrelAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;

    /** The analysis engine, shared with an open editor's display; never null. */
    std::shared_ptr<EQOptimizedProcessor> engine;

private:
    void applyParametersToEngine();

    std::vector<float*> channelPointers;

public:
    /** Declared last so that it is destroyed first. */
    juce::AudioProcessorValueTreeState parameters;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelAudioProcessor)
};
