/*
 * Builds the host parameters from the parameterSpecs table and turns a parameter's real value into
 * the whole number the engine takes.
 */
#include "plugin/ParameterLayout.h"

#include <cstring>

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using Parameter = juce::AudioProcessorValueTreeState::Parameter;
    using Attributes = juce::AudioProcessorValueTreeStateParameterAttributes;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& spec : parameterSpecs)
    {
        const juce::NormalisableRange<float> range (spec.minimum, spec.maximum, spec.interval);

        // The text a host shows is the normalised value, as the plug-in has always reported it;
        // text typed into the host is read as a real value within the range.
        auto normalisedText = [range] (float value, int maximumLength) {
            // For example, time 50 in 10..500 gives (50 - 10) / 490 ≈ 0.0816, shown as "0.08". A
            // maximumLength of zero or less is treated as a limit of 1024 characters.
            return juce::String (range.convertTo0to1 (value), 2).substring (0, maximumLength > 0 ? maximumLength : 1024);
        };

        // Every parameter carries version hint 1.
        layout.add (std::make_unique<Parameter> (juce::ParameterID { spec.id, 1 },
                                                 spec.name,
                                                 range,
                                                 spec.defaultValue,
                                                 Attributes()
                                                     .withStringFromValueFunction (normalisedText)
                                                     .withAutomatable (false)
                                                     .withDiscrete (spec.discrete)));
    }

    return layout;
}

int wholeParameterValue (const char* id, double value) noexcept
{
    for (const auto& spec : parameterSpecs)
    {
        // The cast truncates toward zero: level -3.7 gives -3, time 600 is clipped to 500, and a
        // NaN time gives the default, 50.
        if (std::strcmp (spec.id, id) == 0)
            return (int) (std::isfinite (value) ? juce::jlimit ((double) spec.minimum, (double) spec.maximum, value)
                                                : (double) spec.defaultValue);
    }

    // An unknown id stops debug builds and gives 0 in release builds.
    jassertfalse;
    return 0;
}
