#pragma once

#include <juce_core/juce_core.h>

/**
    The colours the graph draws with, each named once, as ARGB values: the window around it, the
    controls' look-and-feel and the offline renderer take the shared ones from here (through
    style/Palette.h), so the window, the widgets and a rendered picture cannot drift apart.
    Constants only: any thread may read them.
*/
namespace GraphColours
{
/** Near-black ground: around the graph, behind its bars and in rendered images. */
inline constexpr juce::uint32 background = 0xff080808;

/** White: texts, ticks and scale marks. */
inline constexpr juce::uint32 foreground = 0xffffffff;

/** Translucent black under the pointer read-out and the legends (and popup menus). */
inline constexpr juce::uint32 overlay = 0xaa000000;

/** The held peaks' lines over the bars. */
inline constexpr juce::uint32 peakHold = foreground;

/** The reference outline over the bars: a light grey, apart from every compared track's hue. */
inline constexpr juce::uint32 reference = 0xffa0a0a0;

/** The dark edge around an outline drawn over the bars, so that its coloured line stands out on
    bright and dark bars alike. */
inline constexpr juce::uint32 outlineEdge = 0xff000000;

/** The anchors of the spectrogram colours, lowest level first, evenly spaced along the map: dark
    violet to yellow, luma (0.2126 R + 0.7152 G + 0.0722 B) rising by about 33 from one to the
    next, so that brighter always means louder. The lowest is apart from the ground, so a quiet
    stretch never reads as one without audio. */
inline constexpr juce::uint32 spectrogramAnchors[] = { 0xff280a3c, 0xff3c2882, 0xff285aa0, 0xff1e8791,
                                                      0xff3caf6e, 0xff96cd3c, 0xfffae628 };

/** The region a Shift-drag on the graph selects for the zoom, laid over everything drawn. */
inline constexpr juce::uint32 zoomSelection = 0x30ffffff;
} // namespace GraphColours
