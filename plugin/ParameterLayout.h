#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in's five parameters, declared once: IDs, names, ranges, steps and defaults. */
struct ParameterSpec
{
    const char* id;
    const char* name;
    float minimum;
    float maximum;
    float interval; ///< 0 = continuous
    float defaultValue;
    bool discrete;
};

namespace ParameterIDs
{
inline constexpr const char* time = "time";
inline constexpr const char* res = "res";
inline constexpr const char* level = "level";
inline constexpr const char* showSettings = "showsettings";
inline constexpr const char* showLogo = "showlogo";
}

/** In creation order, which is also the order hosts list them in. */
// clang-format off
inline constexpr ParameterSpec parameterSpecs[] = {
    { ParameterIDs::time,         "Time",          10.0f,  500.0f, 0.0f, 50.0f, false },
    { ParameterIDs::res,          "Res",            0.0f,    7.0f, 1.0f,  1.0f, true  },
    { ParameterIDs::level,        "Level",        -30.0f,   10.0f, 0.0f,  0.0f, false },
    { ParameterIDs::showSettings, "Show Settings",  0.0f,    1.0f, 1.0f,  1.0f, false },
    { ParameterIDs::showLogo,     "Show Logo",      0.0f,    1.0f, 1.0f,  1.0f, false },
};
// clang-format on

/** The type of the parameter tree's root, which saved states carry as their XML root name. */
inline constexpr const char* parameterTreeType = "OstrelSettings";

/** The whole number a parameter's real value stands for, as the engine takes it: the value limited
    to the parameter's range and truncated; the default when the value is not finite, so a NaN or
    infinity never reaches a float-to-int conversion. id must be one of ParameterIDs. Any thread. */
int wholeParameterValue (const char* id, double value) noexcept;

/** Builds the parameters of parameterSpecs: linear ranges, no unit label, not automatable.
    Hosts are offered the normalised value with two decimals as text. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
