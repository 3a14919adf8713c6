#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/**
    Opens the audio file that ostrel-render analyses, with the framework's readers for WAV,
    AIFF, FLAC and Ogg Vorbis, and refuses what cannot be analysed with one sentence that says
    why: no such file, a folder, an empty file, a format no reader takes, a header that declares
    no channels, no samples, or a sample rate too low for any analysis band.
*/
class AudioFileInput
{
public:
    /** The lowest sample rate at which the analyser has bands: the anchor band at 440 Hz must
        lie below the Nyquist frequency. */
    static constexpr double minSampleRate = 880.0;

    /** Returns a reader for the file, or null with error set to a sentence that starts with the
        file's path. Any thread. */
    static std::unique_ptr<juce::AudioFormatReader> open (const juce::File& file, juce::String& error);

    /** The channel count a WAV (RIFF, RIFX or RF64) or AIFF header declares, read from the
        header alone; -1 if the file is neither or its header is cut short. Used to explain
        files that no reader accepts. */
    static int declaredChannelCount (const juce::File& file);
};
