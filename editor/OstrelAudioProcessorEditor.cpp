#include "editor/OstrelAudioProcessorEditor.h"

#include "editor/OpenGLSupport.h"
#include "style/Palette.h"

namespace
{
/** Largest width and height of the Standalone application's window, in pixels. */
constexpr int maximumSize = 16384;
} // namespace

OstrelAudioProcessorEditor::OstrelAudioProcessorEditor (OstrelAudioProcessor& ownerProcessor)
    : AudioProcessorEditor (ownerProcessor),
      processor (ownerProcessor),
      spectrumGraph (ownerProcessor.getEngine(), ownerProcessor.getEngine()->getNumBands()),
      uiLayer (ownerProcessor)
{
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    // The native context is created when the editor is first shown, so the pixel format set
    // here is in place by then. No renderer of our own: the context draws the component tree.
    // Where the display offers no OpenGL, the editor paints in software.
    if (OpenGLSupport::isAvailable())
    {
        openGLContext.attachTo (*getTopLevelComponent());

        juce::OpenGLPixelFormat pixelFormat (8, 8, 16, 0);
        pixelFormat.multisamplingLevel = 4;
        openGLContext.setPixelFormat (pixelFormat);
        openGLContext.setMultisamplingEnabled (true);
        openGLContext.setContinuousRepainting (false);
    }

    addAndMakeVisible (spectrumGraph);
    addAndMakeVisible (uiLayer);
    spectrumGraph.toBack();

    setResizable (true, true);
    setSize (960, 360);

    // The Standalone application's window stops shrinking where the controls would no longer
    // fit; a host sizes the plug-in's window as it always has.
    if (ownerProcessor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        setResizeLimits (minimumWidth, minimumHeight, maximumSize, maximumSize);

    // The overlay covers the graph, so the graph listens to it and everything inside it, draws
    // its views around the overlay's controls and makes room for the title.
    spectrumGraph.listenToOverlay (uiLayer);
    spectrumGraph.setOverlayAreas (
        [this] {
            auto area = uiLayer.getControlsArea();
            area.offsetAll (uiLayer.getPosition() - spectrumGraph.getPosition());
            return area;
        },
        [this] { return uiLayer.getTitleArea() + (uiLayer.getPosition() - spectrumGraph.getPosition()); });

    // The views live in the processor (saved with the project); the graph shows them and its
    // menu changes them there.
    spectrumGraph.showViewsOf (ownerProcessor);
}

OstrelAudioProcessorEditor::~OstrelAudioProcessorEditor()
{
    openGLContext.detach();
}

void OstrelAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (Palette::background));
}

void OstrelAudioProcessorEditor::resized()
{
    spectrumGraph.setBounds (margin, margin, getWidth() - 2 * margin, getHeight() - 2 * margin);
    uiLayer.setBounds (getLocalBounds());
}

namespace
{
const OstrelAudioProcessorEditor* findEditorOf (juce::Component& component, const juce::String& name)
{
    if (const auto* editor = dynamic_cast<const OstrelAudioProcessorEditor*> (&component))
        if (const auto* owner = dynamic_cast<const OstrelAudioProcessor*> (editor->getAudioProcessor()))
            if (owner->getCompareSource()->getName() == name)
                return editor;

    for (auto* child : component.getChildren())
        if (const auto* found = findEditorOf (*child, name))
            return found;

    return nullptr;
}

juce::String probeText (const juce::String& viewerName, double frequency, bool& found)
{
    auto& desktop = juce::Desktop::getInstance();
    const OstrelAudioProcessorEditor* editor = nullptr;

    for (int i = 0; i < desktop.getNumComponents() && editor == nullptr; ++i)
        editor = findEditorOf (*desktop.getComponent (i), viewerName);

    found = editor != nullptr;
    const auto* selection = found ? editor->getSpectrumGraph().getCompareSelection() : nullptr;

    if (selection == nullptr)
        return {};

    juce::String text;

    for (const auto& entry : selection->menuEntries())
        text << "menu " << (entry.ticked ? 1 : 0) << " " << (entry.present ? 1 : 0) << " " << entry.name << "\n";

    const auto& views = editor->getSpectrumGraph().getViewSettings();
    const auto ownCurve = editor->getSpectrumGraph().captureReference();
    const auto ownStep = ownCurve.stepAt (frequency);
    text << "own " << (ownStep < 0 ? juce::String ("nan") : juce::String (ownCurve.levelsDb[(size_t) ownStep], 3)) << "\n";

    for (const auto& track : selection->getTracks())
    {
        const auto dB = GraphScene::drawnLevelAt (track.curve, frequency, views);
        text << "shown " << track.name << " " << (std::isnan (dB) ? juce::String ("nan") : juce::String (dB, 3)) << "\n";
    }

    return text;
}
} // namespace

int ostrelCompareProbe (const char* viewerName, double frequency, char* answer, int answerSize)
{
    auto found = false;
    juce::String text;
    const auto name = juce::String::fromUTF8 (viewerName);

    struct Request
    {
        juce::String name, text;
        double frequency;
        bool found = false;
    } request { name, {}, frequency };

    juce::MessageManager::getInstance()->callFunctionOnMessageThread (
        [] (void* data) -> void* {
            auto& r = *static_cast<Request*> (data);
            r.text = probeText (r.name, r.frequency, r.found);
            return nullptr;
        },
        &request);

    found = request.found;
    text = request.text;

    if (! found)
        return -1;

    if (answer != nullptr && answerSize > 0)
        text.copyToUTF8 (answer, (size_t) answerSize);

    return (int) text.getNumBytesAsUTF8();
}
