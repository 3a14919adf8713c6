#pragma once

#include "display/CompareRegistry.h"
#include "display/SpectrumCurve.h"
#include "display/ViewSettings.h"
#include "engine/EQOptimizedProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <mutex>

/**
    The object the host talks to: a pass-through with stereo (or mono) "Input" and "Output"
    buses that feeds every block to the analysis engine and keeps five parameters. The
    Standalone application makes it with an "Input" bus only: it analyses what it hears and
    plays nothing, so no feedback loop can form through it.

    The road of an analysis setting ("time", "res", "level") to the engine is always the same:
    whoever changes it, the settings panel through its attachments, a host, a restored state or
    the offline analyser, changes the parameter, and applyAnalysisSettings() alone hands the
    parameters to the engine, on the message thread.
    - A change made on the message thread (the panel, a host's edit controller) is applied at
      once, inside the parameter's callback.
    - A change made on any other thread, the audio thread included, only sets an atomic flag;
      a timer on the message thread finds it within settingsPollMs and applies it. The callback
      then takes no lock of ours and allocates nothing.
    - setStateInformation() applies the restored values the same way (at once on the message
      thread, else by the timer) and always rebuilds the engine; other changes rebuild it only
      when "res" differs from the engine's resolution, since a rebuild starts the levels from
      zero.
    - createEditor() applies anything still waiting, so a new window opens on an engine that
      matches its controls.
    The engine's analysis setters are reached only through this route. The two views that
    change what is measured, the channel and the filter kind, reach the engine from
    setViewSettings() and a restored state's views, also on the message thread; everybody else
    reads the engine through getEngine().
*/
class OstrelAudioProcessor final : public juce::AudioProcessor,
                                   private juce::AudioProcessorValueTreeState::Listener,
                                   private juce::Timer
{
public:
    /** What becomes of the input once it has been analysed. */
    enum class Output
    {
        passThrough, ///< "Output" bus, a bit-exact copy of the input (the plug-in formats)
        none         ///< no output bus at all (the Standalone application)
    };

    /** Message thread. */
    explicit OstrelAudioProcessor (Output output = Output::passThrough);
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

    /** Writes the parameters, the views and whatever a restored state held that this version
        does not know (a later version's elements, and attributes and child elements of its view
        element), after the known ones. */
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The settings element a state blob holds when setStateInformation() would restore it; null
        when it would leave the settings as they are (not a blob, refused text, another root).
        Any thread. */
    static std::unique_ptr<juce::XmlElement> readState (const void* data, int sizeInBytes);

    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;

    /** The analysis engine, for reading its levels and band plan (an open editor's display keeps
        it while it exists); never null. Any thread. */
    std::shared_ptr<const EQOptimizedProcessor> getEngine() const noexcept { return engine; }

    /** Hands "time", "res" and "level" to the engine: the averaging time, the resolution (a
        rebuild, only when it differs from the engine's or after a restore) and the whole-dB
        level offset. The one way the engine's settings change. Message thread. */
    void applyAnalysisSettings();

    /** The view settings (peak hold, tilt, weighting, channel, note names, range, zoom,
        spectrogram, compared tracks, the track's name): not host parameters, saved with the
        state. The processor is their one home: windows read them here and their menus and
        gestures write them here. Message thread. */
    ViewSettings getViewSettings() const { return viewSettings; }

    /** Stores the view settings, hands the channel and the filter kind to the engine (another
        kind rebuilds its bank, as a resolution change does) and tells viewChanges and, when they
        changed, the host (see tellHostTheStateChanged()). For a change the user makes; a restore
        does not come this way. Message thread, never the audio thread. */
    void setViewSettings (const ViewSettings& newSettings);

    /** Moves whenever the view settings or the reference change (by a control or a restored
        state), so that a window can tell it has to read them again. Message thread. */
    juce::uint32 getViewsRevision() const noexcept { return viewsRevision; }

    /** The captured reference curve; empty when there is none. Message thread. */
    const SpectrumCurve& getReferenceCurve() const noexcept { return referenceCurve; }

    /** Stores (or, with an empty curve, clears) the reference and tells viewChanges and, when it
        changed, the host, as setViewSettings() does. Message thread. */
    void setReferenceCurve (SpectrumCurve newCurve);

    /** This instance as the other instances of the module see it when they compare tracks
        (its name, colour and, while one of them shows it, its levels). Never null. Any thread. */
    std::shared_ptr<CompareSource> getCompareSource() const noexcept { return compareSource; }

    /** The host's track name and colour become this instance's name and colour for comparing;
        an empty name or a transparent colour leaves the default, and a name the user gave it
        (ViewSettings::instanceName) goes before the host's. Message thread. */
    void updateTrackProperties (const TrackProperties& properties) override;

    /** Sends a change message (message thread) whenever the view settings or the reference
        change by a control, and after every restored state. */
    juce::ChangeBroadcaster viewChanges;

    /** How often the message thread looks for settings changed on another thread, in ms. */
    static constexpr int settingsPollMs = 20;

private:
    /** The buses of each kind of output. */
    static BusesProperties makeBuses (Output output);

    /** Any thread, the audio thread included: applies the change at once on the message thread,
        elsewhere only marks it for timerCallback(). */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Message thread: applies settings marked by parameterChanged() and views restored on
        another thread. */
    void timerCallback() override;

    /** Message thread: applies whatever is still waiting, settings marked on another thread and
        views a restore left in the saved copy. */
    void applyPendingChanges();

    /** Message thread: takes the views a restore left in the saved copy, hands the channel to
        the engine and tells viewChanges (not the host: the state is the one it handed over). */
    void applyRestoredViews();

    /** Message thread: tells the host once that the state it saves changed without any
        parameter changing (the framework's non-parameter state notification), so that it
        counts its project as changed. Called once per change the user makes to the views or the
        reference. */
    void tellHostTheStateChanged();

    /** Message thread, every settingsPollMs: while another instance shows this one, copies the
        engine's levels (in dB, with the band frequencies) into the compare source. Otherwise
        nothing. The audio thread's work is the same either way. */
    void publishCompareLevels();

    /** Message thread: names the compare source: the user's name, else the host's track name,
        else the default. */
    void applyInstanceName();

    const Output output;
    std::shared_ptr<EQOptimizedProcessor> engine;
    std::atomic<bool> settingsPending { false }, rebuildPending { false };
    std::vector<float*> channelPointers;
    ViewSettings viewSettings;
    SpectrumCurve referenceCurve;
    juce::uint32 viewsRevision = 0;

    // The views as the next save writes them. A save or a restore may come on a host thread, so
    // they keep their own copy under this lock: the setters (message thread) update it, a restore
    // replaces it and marks viewsRestored, and the message thread then takes it over.
    // The lock also guards what the last restored state held that this version does not know,
    // which only a restore replaces: the unknown attributes and children of its view element (in
    // an element of the view's name) and its unknown elements (the children of a root element);
    // each null when there were none.
    std::mutex savedViewsLock;
    ViewSettings savedViewSettings;
    SpectrumCurve savedReferenceCurve;
    std::shared_ptr<const juce::XmlElement> savedUnknownViewParts, savedUnknownElements;
    std::atomic<bool> viewsRestored { false };

    // Comparing tracks: the module's registry, this instance's entry in it, and the message
    // thread's arrays for publishing (sized when the band count changes).
    juce::SharedResourcePointer<CompareRegistry> compareRegistry;
    std::shared_ptr<CompareSource> compareSource;
    juce::String hostTrackName;
    int publishedBands = -1;
    int publishedResolution = -1;
    std::vector<double> publishFrequencies;
    std::vector<float> publishLevels, publishChanges, publishDb;

public:
    /** Declared last so that it is destroyed first. */
    juce::AudioProcessorValueTreeState parameters;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelAudioProcessor)
};
