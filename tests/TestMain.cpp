#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The framework's message manager and GUI services exist for the whole test run.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
