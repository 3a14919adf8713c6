#include "plugin/OstrelAudioProcessor.h"

#include "editor/OstrelAudioProcessorEditor.h"
#include "plugin/ParameterLayout.h"
#include "plugin/StateBlob.h"

OstrelAudioProcessor::OstrelAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, parameterTreeType, createParameterLayout())
{
    // Room for the largest accepted layout, so the audio thread never allocates for it.
    channelPointers.reserve (2);

    // Saved states list the parameters in creation order; the framework would otherwise create
    // the tree's children in its own order.
    juce::ValueTree initialState (parameterTreeType);

    for (const auto& spec : parameterSpecs)
        initialState.appendChild ({ "PARAM", { { "id", spec.id }, { "value", spec.defaultValue } } }, nullptr);

    parameters.replaceState (initialState);

    BandPlan initialPlan;
    initialPlan.resolution = (int) parameters.getRawParameterValue (ParameterIDs::res)->load();

    auto* averagingTime = parameters.getRawParameterValue (ParameterIDs::time);
    engine = std::make_shared<EQOptimizedProcessor> ([averagingTime] { return averagingTime->load(); },
                                                     std::move (initialPlan),
                                                     getTotalNumInputChannels());
}

OstrelAudioProcessor::~OstrelAudioProcessor() = default;

const juce::String OstrelAudioProcessor::getName() const
{
    return "Ostrel";
}

void OstrelAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine->prepare (sampleRate, maximumExpectedSamplesPerBlock);
}

void OstrelAudioProcessor::releaseResources() {}

void OstrelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto numInputs = getTotalNumInputChannels();
    const auto numOutputs = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();

    for (auto channel = numInputs; channel < numOutputs; ++channel)
        buffer.clear (channel, 0, numSamples);

    // One pointer per input channel the buffer really holds; the engine reads them in place.
    const auto numChannels = std::min (numInputs, buffer.getNumChannels());

    if ((int) channelPointers.size() != numChannels)
        channelPointers.resize ((size_t) numChannels);

    for (int channel = 0; channel < numChannels; ++channel)
        channelPointers[(size_t) channel] = buffer.getWritePointer (channel);

    engine->process (channelPointers.data(), numSamples, numChannels);
}

bool OstrelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

double OstrelAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool OstrelAudioProcessor::acceptsMidi() const { return false; }
bool OstrelAudioProcessor::producesMidi() const { return false; }

int OstrelAudioProcessor::getNumPrograms() { return 1; }
int OstrelAudioProcessor::getCurrentProgram() { return 0; }
void OstrelAudioProcessor::setCurrentProgram (int) {}
const juce::String OstrelAudioProcessor::getProgramName (int) { return {}; }
void OstrelAudioProcessor::changeProgramName (int, const juce::String&) {}

void OstrelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();

    if (const auto xml = state.createXml())
        StateBlob::write (*xml, destData);
}

void OstrelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (const auto xml = StateBlob::read (data, sizeInBytes))
    {
        if (xml->getTagName().equalsIgnoreCase (parameterTreeType))
        {
            xml->setTagName (parameterTreeType);

            // A value that is not a plain, finite number falls back to the parameter's default, as
            // a missing one does; the parameters limit everything else to their ranges.
            for (auto* child : xml->getChildIterator())
                if (child->hasAttribute ("value"))
                    if (const auto text = child->getStringAttribute ("value");
                        ! StateBlob::isPlainNumber (text) || ! std::isfinite (text.getDoubleValue()))
                        child->removeAttribute ("value");

            parameters.replaceState (juce::ValueTree::fromXml (*xml));
        }
    }

    applyParametersToEngine();
}

void OstrelAudioProcessor::applyParametersToEngine()
{
    engine->setAveragingTime (parameters.getRawParameterValue (ParameterIDs::time)->load());
    engine->setResolution ((int) parameters.getRawParameterValue (ParameterIDs::res)->load());
    engine->setLevelOffset ((int) parameters.getRawParameterValue (ParameterIDs::level)->load());
}

bool OstrelAudioProcessor::hasEditor() const
{
    return true;
}

juce::AudioProcessorEditor* OstrelAudioProcessor::createEditor()
{
    return new OstrelAudioProcessorEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OstrelAudioProcessor();
}
