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

    // The overlay covers the graph, so the graph listens to it and everything inside it, and
    // draws its views around the overlay's controls.
    spectrumGraph.listenToOverlay (uiLayer);
    spectrumGraph.setControlsArea ([this] {
        auto area = uiLayer.getControlsArea();
        area.offsetAll (uiLayer.getPosition() - spectrumGraph.getPosition());
        return area;
    });

    // The views live in the processor (saved with the project); the graph shows them and its
    // menu changes them there, and every change, from here or a restored state, comes back.
    showProcessorViews();
    spectrumGraph.onViewSettingsChanged = [this] (const ViewSettings& settings) { processor.setViewSettings (settings); };
    spectrumGraph.onReferenceCurveChanged = [this] (const ReferenceCurve& curve) { processor.setReferenceCurve (curve); };
    processor.viewChanges.addChangeListener (this);
}

OstrelAudioProcessorEditor::~OstrelAudioProcessorEditor()
{
    processor.viewChanges.removeChangeListener (this);
    openGLContext.detach();
}

void OstrelAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showProcessorViews();
}

void OstrelAudioProcessorEditor::showProcessorViews()
{
    spectrumGraph.setViewSettings (processor.getViewSettings());
    spectrumGraph.setReferenceCurve (processor.getReferenceCurve());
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
