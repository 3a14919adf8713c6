#pragma once

#include "display/SpectrumCurve.h"
#include "display/ViewSettings.h"

#include <juce_core/juce_core.h>

#include <memory>

/**
    The view settings and the reference curve in the saved state: one element after the
    parameters, written only when something differs from the defaults, so a state without views
    is exactly what it was before they existed. Attributes at their default are left out:

        <VIEW hold="3" tilt="1.5" channel="4" notes="1" weighting="A" range="50"
              refres="1" reffreqs="24.803 31.25 ..." reflevels="-42.5 -40.25 ..."/>

    The tracks compared with follow as one child each, in order, with the masking lanes as an
    attribute of the element, both only when set:

        <VIEW comparemask="1" name="Lead"><COMPARE name="Bass"/><COMPARE name="Ostrel 2"/></VIEW>

    name is the name the user gave this instance for comparing (left out while it has none);
    filters="class1" names the class 1 band filters (the standard ones are the default and left
    out).

    hold is in seconds (-1: until reset); channel is ChannelMode's number; weighting is the
    name of a FrequencyWeighting mode ("A" or "C"; Z, the default, is left out); range is the
    graph's dB under the level offset (one of LevelAxis::ranges; 70, the default, is left
    out); the reference is its resolution, its band frequencies and its levels in dB, as space-separated numbers. The
    frequencies are stored rather than derived from the resolution: which bands a plan holds
    depends on the sample rate it was captured at, and the stored ones keep a reference where it
    was captured whatever later versions do to the plan. Numbers are written in the shortest form
    that reads back exactly, so a saved state restores to equal values.

    Reading is strict, like the parameters': a value that is not a plain, finite number (for
    the weighting: not exactly "A", "C" or "Z"; for the range: not exactly one of the
    ranges' numbers) gives the default, numbers are held to their limits, and a reference with
    any fault is dropped whole while the rest is kept. A name (the instance's or a compared one)
    that is empty, longer than ViewLimits::maxTrackNameLength, starts or ends with white space (Unicode's,
    see CompareName) or repeats
    an earlier one is skipped, and names past ViewLimits::maxComparedTracks are ignored. Attributes and
    child elements this version does not know are neither read nor lost (see unknownParts()).
    Any thread.
*/
struct ViewStateXml
{
    static constexpr const char* tagName = "VIEW";

    static constexpr float holdForeverValue = -1.0f; ///< hold="-1": held until reset

    /** The element for these views, followed by the attributes and child elements of unknown
        (see unknownParts()); null when both are at their defaults and there is no unknown. */
    static std::unique_ptr<juce::XmlElement> write (const ViewSettings& settings, const SpectrumCurve& reference,
                                                    const juce::XmlElement* unknown = nullptr);

    /** The attributes and child elements of a view element that this version neither reads nor
        writes (a later version's), in their order, in an element of the same name; null when it
        has none. They are saved again as they were. */
    static std::unique_ptr<juce::XmlElement> unknownParts (const juce::XmlElement& element);

    /** The views an element holds; a null element gives the defaults and no reference. */
    static void read (const juce::XmlElement* element, ViewSettings& settings, SpectrumCurve& reference);

    /** True when a reference may be kept and drawn: a resolution index 0..7, 1 to
        SpectrumCurve::maxValues levels, one finite frequency per level, above 0 Hz and
        ascending, and every level within floorDb .. ViewLimits::maxReferenceDb. */
    static bool isValidReference (const SpectrumCurve& reference) noexcept;
};
