#pragma once

#include <juce_core/juce_core.h>

/**
    The plug-in's colours, each named once, as ARGB values. The look-and-feel's colour scheme,
    the editor, the graph, the controls and the offline renderer read them from here, so the
    window, the widgets and a rendered picture cannot drift apart.

    Constants only: any thread may read them.
*/
namespace Palette
{
/** Near-black window background: around the graph, behind its bars and in rendered images. */
inline constexpr juce::uint32 background = 0xff080808;

/** White: text, ticks, outlines, icons, the slider's filled part and highlighted menu items. */
inline constexpr juce::uint32 foreground = 0xffffffff;

/** Black: text drawn over a foreground fill (the slider's value, a highlighted menu item). */
inline constexpr juce::uint32 textOnForeground = 0xff000000;

/** Translucent black under popup menus and the graph's pointer read-out. */
inline constexpr juce::uint32 overlay = 0xaa000000;

/** The held peaks' lines over the bars. */
inline constexpr juce::uint32 peakHold = foreground;

/** The reference outline behind the bars: a light grey that the brightest bars still cover. */
inline constexpr juce::uint32 reference = 0xffa0a0a0;

/** The anchors of the render tool's spectrogram colours, lowest level first, evenly spaced along
    the map: dark violet to yellow, luma (0.2126 R + 0.7152 G + 0.0722 B) rising by about 33 from
    one to the next, so that brighter always means louder. */
inline constexpr juce::uint32 spectrogramAnchors[] = { 0xff280a3c, 0xff3c2882, 0xff285aa0, 0xff1e8791,
                                                      0xff3caf6e, 0xff96cd3c, 0xfffae628 };

/** Fully transparent: widget backgrounds and outlines, so the window shows through. */
inline constexpr juce::uint32 transparent = 0x00000000;

/** The region a Shift-drag on the graph selects for the zoom, laid over everything drawn. */
inline constexpr juce::uint32 zoomSelection = 0x30ffffff;
}
