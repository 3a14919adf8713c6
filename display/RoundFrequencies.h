#pragma once

#include <vector>

/**
    The round frequencies that label a zoomed axis: the densest set of 1-2-5 steps whose
    neighbours, within the visible range, lie far enough apart for their texts.

    The sets, sparsest first: the decades (10, 100, 1000 Hz ...); 1, 2 and 5 of each decade
    (20, 50, 100, 200, 500 Hz, 1, 2, 5 kHz ...); then steps of 1, 0.5, 0.2, 0.1, 0.05, 0.02 and
    0.01 times each decade (30, 40 ... 90, 100, 200 ...; 100, 150, 200 ...; ...). Only sets whose
    values in the range are whole hertz are taken, so a label never needs a fraction. Pure; any
    thread.
*/
class RoundFrequencies
{
public:
    /** Fills values (cleared first) with the frequencies from low to high (both included) of
        the densest set whose neighbours in that range lie at least minOctaves apart. When not
        even the decades do, the decades that do, from low up. Nothing for a range that is not
        positive, finite and ordered or for a minOctaves that is not a positive number. */
    static void between (double low, double high, double minOctaves, std::vector<double>& values);
};
