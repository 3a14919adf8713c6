#pragma once

// Shared body of the band-kernel variants. Each variant's source file includes it with its own
// vector width and compiler target flags; it deliberately uses no library headers, so that no
// inline function compiled for a wide instruction set can be shared with other code.

#include "engine/BandKernel.h"

// The anonymous namespace gives every including file its own copies: code compiled for a
// wide instruction set must never be picked by the linker for another file.
namespace bandkernels
{
namespace
{
namespace detail
{
/** The array-size type, spelt without a library header. */
using Size = decltype (sizeof 0);

template <typename V, typename T>
inline V load (const T* p) noexcept
{
    V v;
    __builtin_memcpy (&v, p, sizeof (V));
    return v;
}

template <typename V, typename T>
inline void store (T* p, V v) noexcept
{
    __builtin_memcpy (p, &v, sizeof (V));
}

/** The element type of a vector type (float or double). */
template <typename V>
using ElementOf = decltype (V {}[0] * 1);

/** Where loadGroups puts one array's values: U registers, filled from U groups of W values. */
template <typename V>
struct GroupLoad
{
    V* registers;
    const ElementOf<V>* values;
};

/** Loads U groups of W consecutive values from band `first` on, group u from band first + u W,
    into the registers of every array named. */
template <typename V, int W, int U, Size Count>
inline void loadGroups (int first, const GroupLoad<V> (&loads)[Count]) noexcept
{
    for (const auto& l : loads)
        for (int u = 0; u < U; ++u)
            l.registers[u] = load<V> (l.values + (first + u * W));
}

/** Runs U groups of W bands starting at band `first` over the whole block, with C channels. */
template <typename V, int W, int U, int C>
inline void runGroups (const BandKernelArgs& a, int first) noexcept
{
    constexpr auto groups = (Size) U, channels = (Size) C;
    V b0[groups], b1[groups], b2[groups], a1[groups], a2[groups], acc[groups], s1[channels][groups], s2[channels][groups];

    loadGroups<V, W, U> (first, { { b0, a.b0 }, { b1, a.b1 }, { b2, a.b2 }, { a1, a.a1 }, { a2, a.a2 }, { acc, a.sumSquares } });

    for (int c = 0; c < C; ++c)
        loadGroups<V, W, U> (first, { { s1[c], a.z1[c] }, { s2[c], a.z2[c] } });

    const float scale = a.channelScale;

    for (int p = 0; p < a.numSamples; ++p)
    {
        V mix[groups];

        for (int u = 0; u < U; ++u)
            mix[u] = V {} + 0.0f;

        for (int c = 0; c < C; ++c)
        {
            const float x = a.channels[c][p];

            for (int u = 0; u < U; ++u)
            {
                const V y = b0[u] * x + s1[c][u];
                s1[c][u] = (b1[u] * x - a1[u] * y) + s2[c][u];
                s2[c][u] = b2[u] * x - a2[u] * y;
                mix[u] += y * scale;
            }
        }

        for (int u = 0; u < U; ++u)
            acc[u] += mix[u] * mix[u];
    }

    for (int u = 0; u < U; ++u)
    {
        const int k = first + u * W;
        store (a.sumSquares + k, acc[u]);

        for (int c = 0; c < C; ++c)
        {
            store (a.z1[c] + k, s1[c][u]);
            store (a.z2[c] + k, s2[c][u]);
        }
    }
}

/** One sample in the band-pass form, on negated states v and w; returns the output. The input
    is one sample for every band (a channel) or one per band (the previous section's output). */
template <typename V, typename X>
inline V bandPassStep (V b0, V a1, V a2, V& v, V& w, X x) noexcept
{
    const V t = b0 * x;
    const V y = t - v;
    v = w + a1 * y;
    w = t + a2 * y;
    return y;
}

/** The registers of U groups of W bands in the band-pass form: coefficients, the sum of squares
    (held at four times its value for stereo, where the channel sum is not halved) and the
    negated states of C channels; loaded from the bank's arrays and handed back to them. */
template <typename V, int W, int U, int C>
struct BandPassGroups
{
    static_assert (C == 1 || C == 2, "the band-pass form needs a channel scale of 1 or 1/2");
    static constexpr float sumScale = C == 2 ? 4.0f : 1.0f;
    V b0[(Size) U], a1[(Size) U], a2[(Size) U], acc[(Size) U], v[(Size) C][(Size) U], w[(Size) C][(Size) U];

    BandPassGroups (const BandKernelArgs& a, int first) noexcept
    {
        for (int u = 0; u < U; ++u)
        {
            const int k = first + u * W;
            b0[u] = load<V> (a.b0 + k);
            a1[u] = load<V> (a.a1 + k);
            a2[u] = load<V> (a.a2 + k);
            acc[u] = load<V> (a.sumSquares + k) * sumScale;

            for (int c = 0; c < C; ++c)
            {
                v[c][u] = -load<V> (a.z1[c] + k);
                w[c][u] = -load<V> (a.z2[c] + k);
            }
        }
    }

    void storeTo (const BandKernelArgs& a, int first) const noexcept
    {
        for (int u = 0; u < U; ++u)
        {
            const int k = first + u * W;
            store (a.sumSquares + k, acc[u] * (1.0f / sumScale));

            for (int c = 0; c < C; ++c)
            {
                store (a.z1[c] + k, -v[c][u]);
                store (a.z2[c] + k, -w[c][u]);
            }
        }
    }

    /** One sample of channel c in group u; returns the output. */
    V step (int c, int u, float x) noexcept { return bandPassStep (b0[u], a1[u], a2[u], v[c][u], w[c][u], x); }
};

/** The band-pass form of runGroups (see BandKernel.h): states held negated, the channel sum
    squared, and for stereo the sum of squares held at four times its value. */
template <typename V, int W, int U, int C>
inline void runBandPassGroups (const BandKernelArgs& a, int first) noexcept
{
    BandPassGroups<V, W, U, C> g (a, first);

    for (int p = 0; p < a.numSamples; ++p)
    {
        V sum[(Size) U];

        for (int c = 0; c < C; ++c)
        {
            const float x = a.channels[c][p];

            for (int u = 0; u < U; ++u)
            {
                const V y = g.step (c, u, x);
                sum[u] = c == 0 ? y : sum[u] + y;
            }
        }

        for (int u = 0; u < U; ++u)
            g.acc[u] += sum[u] * sum[u];
    }

    g.storeTo (a, first);
}

/** Stereo band-pass form of runBandPassGroups, one channel at a time: per sub-block, the left
    channel's recursion stores its outputs in a small buffer, the right channel's recursion adds
    its own to them, and a last sweep accumulates the squared sums. Every value goes through the
    same operations as in runBandPassGroups, so the results are the same bits. With only one
    channel's states live in each sweep, sixteen registers hold the recursions of six groups
    instead of two groups of both channels, which hides more of each recursion's latency. The
    eight additions per stereo group-sample bound it at four cycles on a core with two add
    pipes. */
template <typename V, int W, int U>
inline void runStereoBandPassGroupsByChannel (const BandKernelArgs& a, int first) noexcept
{
    constexpr int subBlock = 64;
    BandPassGroups<V, W, U, 2> g (a, first);
    float mix[(Size) (subBlock * U * W)];

    for (int start = 0; start < a.numSamples; start += subBlock)
    {
        const int length = a.numSamples - start < subBlock ? a.numSamples - start : subBlock;
        const float* const xLeft = a.channels[0] + start;
        const float* const xRight = a.channels[1] + start;

        for (int p = 0; p < length; ++p)
            for (int u = 0; u < U; ++u)
                store (mix + (p * U + u) * W, g.step (0, u, xLeft[p]));

        for (int p = 0; p < length; ++p)
        {
            for (int u = 0; u < U; ++u)
            {
                float* const m = mix + (p * U + u) * W;
                store (m, load<V> (m) + g.step (1, u, xRight[p]));
            }
        }

        for (int p = 0; p < length; ++p)
        {
            for (int u = 0; u < U; ++u)
            {
                const V sum = load<V> (mix + (p * U + u) * W);
                g.acc[u] += sum * sum;
            }
        }
    }

    g.storeTo (a, first);
}

/** Bands [first, last) one at a time, for any channel count, states kept in memory. */
inline void runScalar (const BandKernelArgs& a, int first, int last) noexcept
{
    for (int k = first; k < last; ++k)
    {
        float acc = a.sumSquares[k];

        for (int p = 0; p < a.numSamples; ++p)
        {
            float mix = 0.0f;

            for (int c = 0; c < a.numChannels; ++c)
            {
                const float x = a.channels[c][p];
                const float y = a.b0[k] * x + a.z1[c][k];
                a.z1[c][k] = (a.b1[k] * x - a.a1[k] * y) + a.z2[c][k];
                a.z2[c][k] = a.b2[k] * x - a.a2[k] * y;
                mix += y * a.channelScale;
            }

            acc += mix * mix;
        }

        a.sumSquares[k] = acc;
    }
}

/** The arithmetic a run of groups uses: the general form, the band-pass form with both channels
    per sample, or the stereo band-pass form one channel at a time. */
enum class Form
{
    general,
    bandPass,
    bandPassByChannel
};

/** Runs every whole group of W bands from band k on, U groups side by side while that many
    remain and then as many as are left, so that no group runs alone while others wait; returns
    the first band that does not fill a group. */
template <typename V, int W, int U, int C, Form F>
inline int runWholeGroups (const BandKernelArgs& a, int k) noexcept
{
    for (; k + W * U <= a.numBands; k += W * U)
    {
        if constexpr (F == Form::bandPassByChannel)
            runStereoBandPassGroupsByChannel<V, W, U> (a, k);
        else if constexpr (F == Form::bandPass)
            runBandPassGroups<V, W, U, C> (a, k);
        else
            runGroups<V, W, U, C> (a, k);
    }

    if constexpr (U > 1)
        return runWholeGroups<V, W, U - 1, C, F> (a, k);
    else
        return k;
}

template <typename V, int W, int U, int C, Form F>
inline void runChannels (const BandKernelArgs& a) noexcept
{
    runScalar (a, runWholeGroups<V, W, U, C, F> (a, a.firstBand), a.numBands);
}

/** Vector paths for the usual mono and stereo blocks, in the band-pass form where the
    coefficients and the channel scale allow it; the scalar path for anything else. U groups run
    side by side; the stereo band-pass form runs StereoBandPassU groups side by side in the form
    StereoForm (one channel at a time where sixteen registers cannot hold both channels' states
    for enough groups to hide the recursion's latency). */
template <typename V, int W, int U, int StereoBandPassU, Form StereoForm>
inline void process (const BandKernelArgs& a) noexcept
{
    const bool stereoBandPass = a.bandPass && a.numChannels == 2 && a.channelScale == 0.5f;
    const bool monoBandPass = a.bandPass && a.numChannels == 1 && a.channelScale == 1.0f;

    if (stereoBandPass)
        runChannels<V, W, StereoBandPassU, 2, StereoForm> (a);
    else if (monoBandPass)
        runChannels<V, W, U, 1, Form::bandPass> (a);
    else if (a.numChannels == 1)
        runChannels<V, W, U, 1, Form::general> (a);
    else if (a.numChannels == 2)
        runChannels<V, W, U, 2, Form::general> (a);
    else
        runScalar (a, a.firstBand, a.numBands);
}

/** U groups of W double-precision bands from band `first` over the whole input (see
    PreciseBandKernelArgs). */
template <typename V, int W, int U>
inline void runPreciseGroups (const PreciseBandKernelArgs& a, int first) noexcept
{
    constexpr auto groups = (Size) U;
    V b0[groups], a1[groups], a2[groups], v[groups], w[groups], acc[groups];

    loadGroups<V, W, U> (first, { { b0, a.b0 }, { a1, a.a1 }, { a2, a.a2 }, { v, a.v }, { w, a.w }, { acc, a.sumSquares } });

    for (int p = 0; p < a.numSamples; ++p)
    {
        const double x = a.input[p];

        for (int u = 0; u < U; ++u)
        {
            const V t = b0[u] * x;
            const V y = t - v[u];
            v[u] = w[u] + a1[u] * y;
            w[u] = t + a2[u] * y;
            acc[u] += y * y;
        }
    }

    for (int u = 0; u < U; ++u)
    {
        const int k = first + u * W;
        store (a.v + k, v[u]);
        store (a.w + k, w[u]);
        store (a.sumSquares + k, acc[u]);
    }
}

/** Double-precision bands from `first` to the end one at a time: the plain loop. */
inline void runPreciseScalar (const PreciseBandKernelArgs& a, int first) noexcept
{
    for (int k = first; k < a.numBands; ++k)
    {
        const double b0 = a.b0[k], a1 = a.a1[k], a2 = a.a2[k];
        double v = a.v[k], w = a.w[k], acc = a.sumSquares[k];

        for (int p = 0; p < a.numSamples; ++p)
        {
            const double t = b0 * a.input[p];
            const double y = t - v;
            v = w + a1 * y;
            w = t + a2 * y;
            acc += y * y;
        }

        a.v[k] = v;
        a.w[k] = w;
        a.sumSquares[k] = acc;
    }
}

/** Every whole group of W double-precision bands, U side by side while that many remain and then
    as many as are left; the remaining bands in the plain loop. */
template <typename V, int W, int U>
inline void processPrecise (const PreciseBandKernelArgs& a, int first = 0) noexcept
{
    for (; first + W * U <= a.numBands; first += W * U)
        runPreciseGroups<V, W, U> (a, first);

    if constexpr (U > 1)
        processPrecise<V, W, U - 1> (a, first);
    else
        runPreciseScalar (a, first);
}
/** U groups of W bands of a cascade of S sections from band `first` over the whole input (see
    CascadeKernelArgs), as a wavefront: in step p section j takes sample p - j, which section
    j - 1 finished in the step before, so that the S U recursions of a step are independent of
    each other and overlap in the processor. Each section's output waits for the next section in
    a buffer of one stretch of samples; every band still goes through exactly the operations of
    the plain loop, sample by sample and section by section. */
template <typename V, int W, int U, int S>
inline void runCascadeGroups (const CascadeArgs<ElementOf<V>>& a, int first) noexcept
{
    constexpr int subBlock = 64;
    constexpr auto groups = (Size) U, sections = (Size) S;
    V acc[groups], v[sections][groups], w[sections][groups];
    ElementOf<V> stretch[(Size) (subBlock * U * W)];
    loadGroups<V, W, U> (first, { { acc, a.sumSquares } });

    for (int j = 0; j < S; ++j)
        loadGroups<V, W, U> (first + j * a.stride, { { v[j], a.v }, { w[j], a.w } });

    for (int start = 0; start < a.numSamples; start += subBlock)
    {
        const int length = a.numSamples - start < subBlock ? a.numSamples - start : subBlock;

        // Section j on sample q, its input the previous section's output in the stretch.
        const auto step = [&] (int j, int q) {
#pragma GCC unroll 8
            for (int u = 0; u < U; ++u)
            {
                const int k = first + j * a.stride + u * W;
                auto* const slot = stretch + (q * U + u) * W;
                const V b0 = load<V> (a.b0 + k), a1 = load<V> (a.a1 + k), a2 = load<V> (a.a2 + k);
                const V y = j == 0 ? bandPassStep (b0, a1, a2, v[j][u], w[j][u], a.input[start + q])
                                   : bandPassStep (b0, a1, a2, v[j][u], w[j][u], load<V> (slot));

                if (j + 1 < S)
                    store (slot, y);
                else
                    acc[u] += y * y;
            }
        };

        // The wave's head and tail, where some sections have no sample, and its body, where all do.
        for (int p = 0; p < length + S - 1; ++p)
        {
            if (p >= S - 1 && p < length)
            {
                for (; p < length; ++p)
                {
#pragma GCC unroll 8
                    for (int j = S - 1; j >= 0; --j)
                        step (j, p - j);
                }

                if (p >= length + S - 1)
                    break;
            }

#pragma GCC unroll 8
            for (int j = S - 1; j >= 0; --j)
                if (p - j >= 0 && p - j < length)
                    step (j, p - j);
        }
    }

    for (int j = 0; j < S; ++j)
    {
        for (int u = 0; u < U; ++u)
        {
            store (a.v + (first + j * a.stride + u * W), v[j][u]);
            store (a.w + (first + j * a.stride + u * W), w[j][u]);
        }
    }

    for (int u = 0; u < U; ++u)
        store (a.sumSquares + (first + u * W), acc[u]);
}

/** Every group of W bands of a cascade of S sections, U side by side while that many remain and
    then as many as are left (the band count is a multiple of every variant's width). */
template <typename V, int W, int U, int S>
inline void processCascadeOf (const CascadeArgs<ElementOf<V>>& a, int first = 0) noexcept
{
    for (; first + W * U <= a.numBands; first += W * U)
        runCascadeGroups<V, W, U, S> (a, first);

    if constexpr (U > 1)
        processCascadeOf<V, W, U - 1, S> (a, first);
}

/** The cascade for the bank's section counts: 3 or 4; any other count runs the plain loop. */
template <typename V, int W, int U>
inline void processCascade (const CascadeArgs<ElementOf<V>>& a) noexcept;

/** The cascade one band at a time: the plain loop. */
template <typename T>
inline void runCascadeScalar (const CascadeArgs<T>& a) noexcept
{
    for (int k = 0; k < a.numBands; ++k)
    {
        T acc = a.sumSquares[k];

        for (int p = 0; p < a.numSamples; ++p)
        {
            T y = a.input[p];

            for (int j = 0; j < a.numSections; ++j)
            {
                const int i = j * a.stride + k;
                const T t = a.b0[i] * y;
                y = t - a.v[i];
                a.v[i] = a.w[i] + a.a1[i] * y;
                a.w[i] = t + a.a2[i] * y;
            }

            acc += y * y;
        }

        a.sumSquares[k] = acc;
    }
}
template <typename V, int W, int U>
inline void processCascade (const CascadeArgs<ElementOf<V>>& a) noexcept
{
    if (a.numSections == 3)
        processCascadeOf<V, W, U, 3> (a);
    else if (a.numSections == 4)
        processCascadeOf<V, W, U, 4> (a);
    else
        runCascadeScalar (a);
}
} // namespace detail
} // namespace
} // namespace bandkernels
