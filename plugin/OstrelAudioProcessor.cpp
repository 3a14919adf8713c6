#include "plugin/OstrelAudioProcessor.h"

#include "editor/OstrelAudioProcessorEditor.h"
#include "plugin/ParameterLayout.h"
#include "plugin/StateBlob.h"
#include "plugin/ViewStateXml.h"

#include "engine/LevelScaling.h"

namespace
{
/** The parameters the engine follows. */
constexpr const char* analysisParameterIDs[] = { ParameterIDs::time, ParameterIDs::res, ParameterIDs::level };

/** The saved element that holds one parameter's value. */
constexpr const char* parameterElementType = "PARAM";

/** The parameter tree in the form states are saved in: one PARAM per parameter, in creation
    order, with its id and value. */
template <typename ValueOf>
juce::ValueTree makeParameterTree (ValueOf&& valueOf)
{
    juce::ValueTree tree (parameterTreeType);

    for (const auto& spec : parameterSpecs)
        tree.appendChild ({ parameterElementType, { { "id", spec.id }, { "value", valueOf (spec) } } }, nullptr);

    return tree;
}

/** The parameter a saved element sets: only a PARAM with a parameter's id sets one. */
const ParameterSpec* parameterSetBy (const juce::XmlElement& element)
{
    if (element.getTagName() != parameterElementType)
        return nullptr;

    const auto id = element.getStringAttribute ("id");

    for (const auto& spec : parameterSpecs)
        if (id == spec.id)
            return &spec;

    return nullptr;
}

bool isViewElement (const juce::XmlElement& element)
{
    return element.getTagName().equalsIgnoreCase (ViewStateXml::tagName);
}

/** An element this version neither reads nor writes, such as one a later version saved. */
bool isUnknownElement (const juce::XmlElement& element)
{
    return ! element.isTextElement() && parameterSetBy (element) == nullptr && ! isViewElement (element);
}

/** Writes the blob of the parameters, the views and, after them, the unknown elements, each in
    their order. Written again, characters outside ASCII become references and numbers may take
    a longer form, so the text can grow: where it would outgrow what a restore accepts, the
    unknown elements are left out, then the view element's unknown parts, rather than the whole
    state becoming unreadable. */
void writeState (const juce::XmlElement& parameters, const ViewSettings& views, const SpectrumCurve& reference,
                 const juce::XmlElement* unknownViewParts, const juce::XmlElement* unknownElements, juce::MemoryBlock& dest)
{
    const auto fits = [&dest] { return dest.getSize() - 9 <= (size_t) StateBlob::maxXmlBytes; };

    const auto write = [&] (const juce::XmlElement* viewParts, const juce::XmlElement* elements) {
        // Built from the end, since adding a child at the end of a long list walks the whole list.
        juce::XmlElement whole (elements != nullptr ? *elements : juce::XmlElement (parameters.getTagName()));

        if (auto viewElement = ViewStateXml::write (views, reference, viewParts))
            whole.prependChildElement (viewElement.release());

        for (auto i = parameters.getNumChildElements(); --i >= 0;)
            whole.prependChildElement (new juce::XmlElement (*parameters.getChildElement (i)));

        StateBlob::write (whole, dest);
    };

    write (unknownViewParts, unknownElements);

    if (! fits() && unknownElements != nullptr)
        write (unknownViewParts, nullptr);

    if (! fits() && unknownViewParts != nullptr)
        write (nullptr, nullptr);
}
} // namespace

juce::AudioProcessor::BusesProperties OstrelAudioProcessor::makeBuses (Output output)
{
    const auto input = BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true);

    if (output == Output::none)
        return input;

    return input.withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

OstrelAudioProcessor::OstrelAudioProcessor (Output outputKind)
    : AudioProcessor (makeBuses (outputKind)),
      output (outputKind),
      parameters (*this, nullptr, parameterTreeType, createParameterLayout())
{
    // Room for the largest accepted layout, so the audio thread never allocates for it.
    channelPointers.reserve (2);

    // Saved states list the parameters in creation order; the framework would otherwise create
    // the tree's children in its own order.
    parameters.replaceState (makeParameterTree ([] (const ParameterSpec& spec) { return spec.defaultValue; }));

    BandPlan initialPlan;
    initialPlan.resolution = wholeParameterValue (ParameterIDs::res, parameters.getRawParameterValue (ParameterIDs::res)->load());

    auto* averagingTime = parameters.getRawParameterValue (ParameterIDs::time);
    engine = std::make_shared<EQOptimizedProcessor> ([averagingTime] { return averagingTime->load(); },
                                                     std::move (initialPlan),
                                                     getTotalNumInputChannels());

    for (const auto* id : analysisParameterIDs)
        parameters.addParameterListener (id, this);

    compareSource = compareRegistry->add();
    startTimer (settingsPollMs);
}

OstrelAudioProcessor::~OstrelAudioProcessor()
{
    stopTimer();
    compareRegistry->remove (compareSource);

    for (const auto* id : analysisParameterIDs)
        parameters.removeParameterListener (id, this);
}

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
    const auto input = layouts.getMainInputChannelSet();

    if (input != juce::AudioChannelSet::mono() && input != juce::AudioChannelSet::stereo())
        return false;

    // A pass-through's output matches its input; without an output bus there is none.
    const auto expectedOutput = output == Output::passThrough ? input : juce::AudioChannelSet::disabled();
    return layouts.getMainOutputChannelSet() == expectedOutput;
}

double OstrelAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool OstrelAudioProcessor::acceptsMidi() const { return false; }
bool OstrelAudioProcessor::producesMidi() const { return false; }

int OstrelAudioProcessor::getNumPrograms() { return 1; }
int OstrelAudioProcessor::getCurrentProgram() { return 0; }
void OstrelAudioProcessor::setCurrentProgram (int) {}
const juce::String OstrelAudioProcessor::getProgramName (int index) { return index == 0 ? "Default" : juce::String(); }
void OstrelAudioProcessor::changeProgramName (int, const juce::String&) {}

void OstrelAudioProcessor::setViewSettings (const ViewSettings& newSettings)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (newSettings == viewSettings)
        return;

    viewSettings = newSettings;
    engine->setChannelMode (viewSettings.channel);
    engine->setFilterKind (viewSettings.filters);
    applyInstanceName();

    {
        const std::lock_guard<std::mutex> sl (savedViewsLock);
        savedViewSettings = viewSettings;
    }

    ++viewsRevision;
    viewChanges.sendChangeMessage();
    tellHostTheStateChanged();
}

void OstrelAudioProcessor::setReferenceCurve (SpectrumCurve newCurve)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (newCurve == referenceCurve)
        return;

    referenceCurve = std::move (newCurve);

    {
        const std::lock_guard<std::mutex> sl (savedViewsLock);
        savedReferenceCurve = referenceCurve;
    }

    ++viewsRevision;
    viewChanges.sendChangeMessage();
    tellHostTheStateChanged();
}

void OstrelAudioProcessor::tellHostTheStateChanged()
{
    // The views are no parameters, so without this a host would not know that its project
    // changed: the VST3 wrapper marks the project dirty through the host's handler, the LV2
    // wrapper sends the state-changed notification from its next run.
    updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

void OstrelAudioProcessor::applyRestoredViews()
{
    JUCE_ASSERT_MESSAGE_THREAD

    viewsRestored.store (false);

    {
        const std::lock_guard<std::mutex> sl (savedViewsLock);
        viewSettings = savedViewSettings;
        referenceCurve = savedReferenceCurve;
    }

    engine->setChannelMode (viewSettings.channel);
    engine->setFilterKind (viewSettings.filters);
    applyInstanceName();
    ++viewsRevision;
    viewChanges.sendChangeMessage();
}

void OstrelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();

    if (const auto xml = state.createXml())
    {
        ViewSettings views;
        SpectrumCurve reference;
        std::shared_ptr<const juce::XmlElement> unknownViewParts, unknownElements;

        {
            const std::lock_guard<std::mutex> sl (savedViewsLock);
            views = savedViewSettings;
            reference = savedReferenceCurve;
            unknownViewParts = savedUnknownViewParts;
            unknownElements = savedUnknownElements;
        }

        // The views after the parameters, and only when one is not at its default or the view
        // element held parts this version does not know.
        writeState (*xml, views, reference, unknownViewParts.get(), unknownElements.get(), destData);
    }
}

std::unique_ptr<juce::XmlElement> OstrelAudioProcessor::readState (const void* data, int sizeInBytes)
{
    auto xml = StateBlob::read (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameterTreeType))
        return nullptr;

    return xml;
}

void OstrelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (const auto xml = readState (data, sizeInBytes))
    {
        // The tree is rebuilt rather than converted, so nothing but one number per parameter
        // reaches the parameters and the next save is in the usual form again. The last PARAM
        // with a parameter's id counts; a missing value, or one that is not a plain, finite
        // number, gives the default; the parameter limits and steps the rest.
        parameters.replaceState (makeParameterTree ([this, &xml] (const ParameterSpec& spec) {
            auto value = spec.defaultValue;

            for (const auto* child : xml->getChildIterator())
            {
                if (parameterSetBy (*child) != &spec)
                    continue;

                const auto text = child->getStringAttribute ("value");
                const auto number = StateBlob::isPlainNumber (text) ? text.getDoubleValue() : std::numeric_limits<double>::quiet_NaN();
                value = std::isfinite (number) ? (float) juce::jlimit ((double) spec.minimum, (double) spec.maximum, number)
                                               : spec.defaultValue;
            }

            const auto* parameter = parameters.getParameter (spec.id);
            return parameter->convertFrom0to1 (parameter->convertTo0to1 (value));
        }));

        // The views: as for a parameter, the last element counts; without one, the defaults.
        // Any other element is kept as it is, to be saved again after the known ones.
        const juce::XmlElement* views = nullptr;
        std::vector<const juce::XmlElement*> unknown;

        for (const auto* child : xml->getChildIterator())
        {
            if (isViewElement (*child))
                views = child;
            else if (isUnknownElement (*child))
                unknown.push_back (child);
        }

        std::shared_ptr<juce::XmlElement> restoredUnknown;

        if (! unknown.empty())
        {
            // A root of the saved type, so that a save can copy it whole and put the known
            // elements in front; filled from the end, as prepending is the quick way.
            restoredUnknown = std::make_shared<juce::XmlElement> (parameterTreeType);

            for (auto it = unknown.rbegin(); it != unknown.rend(); ++it)
                restoredUnknown->prependChildElement (new juce::XmlElement (**it));
        }

        ViewSettings restoredViews;
        SpectrumCurve restoredReference;
        ViewStateXml::read (views, restoredViews, restoredReference);
        std::shared_ptr<const juce::XmlElement> restoredViewParts;

        if (views != nullptr)
            restoredViewParts = ViewStateXml::unknownParts (*views);

        {
            const std::lock_guard<std::mutex> sl (savedViewsLock);
            savedViewSettings = restoredViews;
            savedReferenceCurve = std::move (restoredReference);
            savedUnknownViewParts = std::move (restoredViewParts);
            savedUnknownElements = std::move (restoredUnknown);
        }

        viewsRestored.store (true);
    }

    // A restore always ends with a rebuild, even when the resolution stays.
    rebuildPending.store (true);
    settingsPending.store (true);

    if (juce::MessageManager::existsAndIsCurrentThread())
        applyPendingChanges();
}

void OstrelAudioProcessor::applyAnalysisSettings()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // Cleared before the values are read: a change arriving meanwhile marks it again and is
    // applied by the next poll at the latest.
    settingsPending.store (false);
    const auto alwaysRebuild = rebuildPending.exchange (false);

    auto valueOf = [this] (const char* id) { return parameters.getRawParameterValue (id)->load(); };
    const auto resolution = wholeParameterValue (ParameterIDs::res, valueOf (ParameterIDs::res));

    // A rebuild reads the averaging time from the parameter itself; setting it first keeps the
    // current bank in step too when there is no rebuild.
    engine->setAveragingTime (valueOf (ParameterIDs::time));

    if (alwaysRebuild || engine->getResolution() != resolution)
        engine->setResolution (resolution);

    engine->setLevelOffset (wholeParameterValue (ParameterIDs::level, valueOf (ParameterIDs::level)));
}

void OstrelAudioProcessor::parameterChanged (const juce::String&, float)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        applyAnalysisSettings();
    else
        settingsPending.store (true);
}

void OstrelAudioProcessor::timerCallback()
{
    applyPendingChanges();
    publishCompareLevels();
}

void OstrelAudioProcessor::publishCompareLevels()
{
    if (! compareSource->isViewed())
        return;

    // The frequencies change only with the plan; the engine leaves arrays of another size as
    // they are, so a plan changing meanwhile publishes the last values once more.
    const auto numBands = engine->getNumBands();
    const auto resolution = engine->getResolution();

    if (numBands != publishedBands || resolution != publishedResolution)
    {
        const auto plan = engine->getBandPlan();
        const auto count = std::min ((size_t) std::max (0, numBands), plan.bands.size());
        publishFrequencies.resize (count);

        for (size_t i = 0; i < count; ++i)
            publishFrequencies[i] = plan.bands[i].frequency;

        publishLevels.assign ((size_t) std::max (0, numBands), 0.0f);
        publishChanges.assign (publishLevels.size(), 0.0f);
        publishDb.resize (count);
        publishedBands = numBands;
        publishedResolution = resolution;
    }

    engine->getLevels (publishLevels, publishChanges);
    const auto weight = LevelScaling::bandWeight (publishedResolution);

    for (size_t i = 0; i < publishDb.size(); ++i)
        publishDb[i] = LevelScaling::levelToDb (publishLevels[i], weight);

    compareSource->publish (publishFrequencies.data(), publishDb.data(), (int) publishDb.size());
}

void OstrelAudioProcessor::updateTrackProperties (const TrackProperties& properties)
{
    hostTrackName = properties.name;
    applyInstanceName();

    if (compareSource->setColour (properties.colour))
        compareRegistry->noteChanged();
}

void OstrelAudioProcessor::applyInstanceName()
{
    const auto& own = viewSettings.instanceName;

    if (compareSource->setName (own.empty() ? hostTrackName : juce::String::fromUTF8 (own.c_str())))
        compareRegistry->noteChanged();
}

void OstrelAudioProcessor::applyPendingChanges()
{
    if (settingsPending.load())
        applyAnalysisSettings();

    if (viewsRestored.load())
        applyRestoredViews();
}

bool OstrelAudioProcessor::hasEditor() const
{
    return true;
}

juce::AudioProcessorEditor* OstrelAudioProcessor::createEditor()
{
    applyPendingChanges();

    return new OstrelAudioProcessorEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The Standalone application has no host to hand its output to: it listens only.
    const auto isStandalone = juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_Standalone;
    return new OstrelAudioProcessor (isStandalone ? OstrelAudioProcessor::Output::none : OstrelAudioProcessor::Output::passThrough);
}
