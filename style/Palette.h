#pragma once

#include "display/GraphColours.h"

#include <juce_core/juce_core.h>

/**
    The plug-in's colours, each named once, as ARGB values. The look-and-feel's colour scheme,
    the editor, the controls and the offline renderer read them from here; those the graph draws
    with are the graph's own (GraphColours), so the window, the widgets and a rendered picture
    cannot drift apart.

    Constants only: any thread may read them.
*/
namespace Palette
{
/** Near-black window background: around the graph, behind its bars and in rendered images. */
inline constexpr juce::uint32 background = GraphColours::background;

/** White: text, ticks, outlines, icons, the slider's filled part and highlighted menu items. */
inline constexpr juce::uint32 foreground = GraphColours::foreground;

/** Black: text drawn over a foreground fill (the slider's value, a highlighted menu item). */
inline constexpr juce::uint32 textOnForeground = 0xff000000;

/** Translucent black under popup menus and the graph's pointer read-out. */
inline constexpr juce::uint32 overlay = GraphColours::overlay;

/** Fully transparent: widget backgrounds and outlines, so the window shows through. */
inline constexpr juce::uint32 transparent = 0x00000000;
}
