/*
 * Shows a one-line notice over its parent while the device manager has no active input channel.
 * The constructor sets its visibility and starts listening for change messages, which recheck it;
 * the destructor stops listening. Adding it to a parent or resizing the parent places it on a
 * strip near the parent's bottom.
 */
#include "standalone/NoInputHint.h"

#include "style/Palette.h"

NoInputHint::NoInputHint (juce::AudioDeviceManager& devices)
    : deviceManager (devices)
{
    setInterceptsMouseClicks (false, false);
    setVisible (! hasOpenInput (deviceManager));
    // Visibility is set before listening starts, so it is right before the first change message
    // arrives.
    deviceManager.addChangeListener (this);
}

NoInputHint::~NoInputHint()
{
    deviceManager.removeChangeListener (this);
}

bool NoInputHint::hasOpenInput (juce::AudioDeviceManager& devices)
{
    const auto* device = devices.getCurrentAudioDevice();
    // A device open with no active input channel still counts as no input.
    return device != nullptr && ! device->getActiveInputChannels().isZero();
}

void NoInputHint::changeListenerCallback (juce::ChangeBroadcaster*)
{
    setVisible (! hasOpenInput (deviceManager));
}

void NoInputHint::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (Palette::foreground));
    g.setFont (fontHeight);
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1, minimumHorizontalScale);
}

void NoInputHint::parentHierarchyChanged()
{
    // Places it as soon as it gains a parent, without waiting for the parent to resize.
    parentSizeChanged();
}

void NoInputHint::parentSizeChanged()
{
    // Without a parent the bounds stay as they were.
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds()
                       .reduced (hintSideGap, 0)
                       .withTrimmedBottom (hintBottomGap)
                       .removeFromBottom (height));
}
