#pragma once

#include "tests/support/CommandLineTools.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <iostream>
#include <numeric>
#include <vector>

/** Rows of the graph's view menu in pixels: 18 per item, 1 per separator, inside a 2-pixel
    border. Submenus have the same rows and border. */
constexpr int menuBorder = 2;
constexpr int menuItemHeight = 18;
inline const std::vector<int> viewMenuRows { 18, 18, 18, 1, 18, 1, 18, 18, 18, 1, 18, 18, 18, 18, 1, 18, 1, 18 };

enum ViewMenuRow
{
    peakHoldRow,
    tiltRow,
    channelRow,
    noteNamesRow = 4,
    captureRow = 6,
    clearRow,
    weightingRow = 10,
    rangeRow,
    spectrogramRow,
    compareRow = 15,
    filtersRow = 17
};

/** The "Compare" submenu with one other track present: None, the track, Masking, Rename. */
inline const std::vector<int> compareMenuRows { 18, 1, 18, 1, 18, 18 };

enum CompareMenuRow
{
    compareNoneRow,
    compareFirstTrackRow = 2,
    compareMaskingRow = 4,
    compareRenameRow
};

/** Centre of a row, in pixels from the top of its menu window. */
inline int menuRowCentre (const std::vector<int>& rows, int row)
{
    return menuBorder + std::accumulate (rows.begin(), rows.begin() + row, 0) + rows[(size_t) row] / 2;
}

/**
    Drives a plug-in window's view menu with real pointer input (xdotool): a right-click on bare
    graph opens it, the pointer goes to a row, into its submenu and clicks an item. A lost click
    (now and then, under load) is clicked again. Message thread.
*/
class ViewMenuPointer
{
public:
    /** deliver runs the host's message loop for about the given milliseconds; screenshot takes
        a picture of the screen under a name and returns its file's path. */
    ViewMenuPointer (std::function<void (int)> deliverMessages, std::function<juce::String (const juce::String&)> takeScreenshot)
        : deliver (std::move (deliverMessages)), screenshot (std::move (takeScreenshot))
    {
    }

    /** Opens the view menu with a right-click at a screen point of bare graph and returns its
        window's place. The menu opens under the pointer, which then already opens its first
        submenu; the menu is the window as tall as its rows. */
    juce::Rectangle<int> open (juce::Point<int> graphPoint, const juce::String& shotName)
    {
        const auto menuHeight = 2 * menuBorder + std::accumulate (viewMenuRows.begin(), viewMenuRows.end(), 0);
        moveTo (graphPoint);
        deliver (150);
        xdotool ("click 3");
        juce::Rectangle<int> menu;
        EXPECT_TRUE (waitUntil ([&] {
            for (const auto& window : menus())
                if (const auto area = geometry (window); area.getHeight() == menuHeight)
                    menu = area;
            return ! menu.isEmpty();
        }, 5000)) << "a right-click on the graph opened no menu of " << menuHeight << " pixels";
        deliver (400);
        std::cout << "screenshot: " << screenshot (shotName) << "; menu at " << menu.toString() << std::endl;
        return menu;
    }

    /** Picks a row of the view menu, or the item in that row's submenu at subItem of subRows
        (submenus open level with their row). The screenshot shows the menu open at the pick. */
    void pick (juce::Point<int> graphPoint, int row, int subItem, const juce::String& shotName,
               const std::vector<int>& subRows = std::vector<int> (8, menuItemHeight))
    {
        const auto menu = open (graphPoint, shotName + "-open");
        ASSERT_FALSE (menu.isEmpty());
        // A second, small move after a pause: the menu holds the first row's highlight while the
        // pointer seems to head for that row's submenu.
        const auto rowY = menu.getY() + menuRowCentre (viewMenuRows, row);
        moveTo ({ menu.getCentreX(), rowY });
        deliver (300);
        moveTo ({ menu.getCentreX() - 5, rowY });
        deliver (300);

        // Where the pick is clicked: the row itself, or the item in the submenu.
        auto target = juce::Point<int> (menu.getCentreX() - 5, rowY);

        if (subItem >= 0)
        {
            const auto rowTop = rowY - viewMenuRows[(size_t) row] / 2 - menuBorder;
            juce::Rectangle<int> submenu;
            ASSERT_TRUE (waitUntil ([&] {
                for (const auto& window : menus())
                    if (const auto area = geometry (window); ! area.isEmpty() && area != menu && std::abs (area.getY() - rowTop) <= 4)
                        submenu = area;
                return ! submenu.isEmpty();
            }, 5000)) << "no submenu beside row " << row;

            // Along the row into the submenu first, then down to the item.
            moveTo ({ submenu.getX() + 10, rowY });
            deliver (200);
            target = { submenu.getCentreX(), submenu.getY() + menuRowCentre (subRows, subItem) };
            moveTo (target);
            deliver (400);
        }

        std::cout << "screenshot: " << screenshot (shotName) << std::endl;
        xdotool ("click 1");

        // Under load a click on a menu is now and then lost on the way, or the item under the
        // pointer loses its highlight (the menu stays open); the pointer is then moved over the
        // item again, a few pixels aside, and clicked once more.
        for (int retry = 1; retry <= 3 && ! waitUntil ([&] { return menus().isEmpty(); }, 2000); ++retry)
        {
            std::cout << "the menu stayed open after the click (see " << screenshot (shotName + "-unclicked-" + juce::String (retry))
                      << "); pointing at the item again and clicking" << std::endl;
            moveTo (target.translated (3 * retry, 0));
            deliver (300);
            moveTo (target.translated (3 * retry - 2, 0));
            deliver (300);
            xdotool ("click 1");
        }

        EXPECT_TRUE (waitUntil ([&] { return menus().isEmpty(); }, 5000))
            << "the menu stayed open: " << menus().joinIntoString (" ") << "; see " << screenshot (shotName + "-after");
    }

private:
    void moveTo (juce::Point<int> p) { xdotool ("mousemove " + juce::String (p.x) + " " + juce::String (p.y)); }

    juce::String xdotool (const juce::String& arguments)
    {
        return runXdotool (arguments, [this] { deliver (5); });
    }

    juce::StringArray menus()
    {
        return visibleWindows ("^menu$", [this] { deliver (5); });
    }

    juce::Rectangle<int> geometry (const juce::String& window)
    {
        return windowGeometry (window, [this] { deliver (5); });
    }

    bool waitUntil (const std::function<bool()>& predicate, int timeLimitMs)
    {
        return ::waitUntil (predicate, timeLimitMs, deliver);
    }

    std::function<void (int)> deliver;
    std::function<juce::String (const juce::String&)> screenshot;
};
