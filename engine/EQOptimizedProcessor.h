#pragma once

#include "engine/EQProcessor.h"
#include "engine/ChannelMode.h"
#include "engine/FilterKind.h"
#include "engine/WideIIRFilter.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

/**
    The analysis engine: owns the current band plan and the filter bank built for it, rebuilds
    both when the sample rate or the resolution changes, and serialises the audio thread and the
    message thread with one spin lock, which a rebuild takes only to swap the new pair in.

    Lock order wherever several are held: a reader's own lock (the window's graph lock), then the
    rebuild lock, then this engine lock, then the filter bank's lock.
*/
class EQOptimizedProcessor final : public EQProcessor
{
public:
    /** Reads the current averaging time in ms; the engine asks it whenever it rebuilds. */
    using AveragingTimeSource = std::function<float()>;

    /** @param averagingTime  where a rebuild reads the averaging time from
        @param initialPlan    holds only the starting resolution; prepare() builds the bands
        @param numChannels    the most input channels a block will be analysed with */
    EQOptimizedProcessor (AveragingTimeSource averagingTime, BandPlan initialPlan, int numChannels);
    ~EQOptimizedProcessor() override;

    /** Rebuilds plan and bank for a sample rate (message or host set-up thread; waits for a
        rebuild under way elsewhere, then builds without the engine lock and takes it only to
        swap the new plan and bank in, so readers never see a half-built plan). */
    void prepare (double sampleRate, int blockSize);

    /** Analyses one block (audio thread; takes the engine lock, allocates nothing).
        At most numChannels of the given channel pointers are read, and never more than
        numSuppliedChannels. A stereo block is analysed as the channel mode says; a mono
        block as it is. */
    void process (const float* const* channels, int numSamples, int numSuppliedChannels) noexcept;

    /** What a stereo block is analysed as, from the next block on: sum and mid the two channels
        averaged, left or right that channel alone, side (L - R) / 2. Any thread; no lock. */
    void setChannelMode (ChannelMode mode) noexcept;
    ChannelMode getChannelMode() const noexcept;

    /** Message or host thread, never the audio thread: waits for a rebuild under way, then
        sets the installed bank's averaging time (takes the rebuild lock, then the bank's). */
    void setAveragingTime (float ms) override;

    /** Message or host thread, never the audio thread: rebuilds as prepare() does. */
    void setResolution (int resolution) override;

    /** Switches to the other kind of band filters and rebuilds as prepare() does; the same kind
        changes nothing. Message or host thread, never the audio thread. */
    void setFilterKind (FilterKind kind);

    /** The kind of the installed bank (or the one requested before the first prepare). Any
        thread; takes the engine lock. */
    FilterKind getFilterKind() const;

    /** Any thread; takes the engine lock, then the bank's. */
    void getLevels (std::vector<float>& levels, std::vector<float>& changes) const override;
    int getResolution() const override;
    int getNumBands() const override;
    BandPlan getBandPlan() const override;
    void setLevelOffset (int dB) override;
    int getLevelOffset() const override;

    int getNumChannels() const noexcept { return numChannels; }

    /** Measurement intervals the installed bank has ended (0 before the first prepare; starts
        again at 0 with each new bank), so that a reader polling the levels can tell how many
        intervals passed since it last looked. Any thread; takes the engine lock, then the
        bank's. */
    juce::uint32 getIntervalCount() const;

    /** The installed bank, for tests and benchmarks; null before the first prepare. */
    FilterBank* getFilterBank() noexcept { return filterBank.get(); }

private:
    /** Builds plan and bank for the requested settings and swaps them in (holding rebuildLock). */
    void rebuild();

    /** Analyses (L - R) / 2 of a stereo block, through the side buffer in pieces of its size
        (audio thread, holding the engine lock). */
    void processSide (const float* left, const float* right, int numSamples) noexcept;

    // Serialises whole rebuilds and guards the requested settings below. A rebuild reads them
    // under it, builds the new plan and bank without the engine lock, and takes the engine lock
    // only to swap the pair in; the old pair is freed after the engine lock is released. So the
    // audio thread waits for a swap, never for a build. Racing rebuilders (a resolution from
    // the message thread, a rate from a host thread) run one after the other: each updates its
    // own request and builds from all of them, so whichever runs last installs the latest value
    // of every setting and no request is lost. setAveragingTime takes this lock too: the bank
    // it sets can then not be replaced meanwhile, and a rebuild that has already read the
    // averaging time finishes before the newer value is applied to the new bank. The level
    // offset stays outside all this: a swap replaces only plan and bank. Only the message and
    // host threads take this lock; the audio thread and the readers never do.
    std::mutex rebuildLock;
    double sampleRate = 0.0;
    int blockSize = 0;
    int resolution = 0;
    FilterKind filterKind = FilterKind::standard;

    /** The engine lock: a spin lock whose waiter spins for up to 50 µs before it falls back to
        the framework's wait, which yields the processor after a few tries and can lose it for a
        whole time slice although the holder is done within microseconds. */
    class EngineLock
    {
    public:
        void enter() const noexcept;
        void exit() const noexcept { lock.exit(); }
        using ScopedLockType = juce::GenericScopedLock<EngineLock>;

    private:
        juce::SpinLock lock;
    };

    // Held by the audio thread for a block, by readers for a copy and by a rebuild for the
    // swap. plan and filterBank change only under both locks, so either lock suffices to read
    // them.
    EngineLock lock;
    BandPlan plan;
    FilterKind installedKind = FilterKind::standard;
    std::unique_ptr<FilterBank> filterBank;
    std::vector<float> sideBuffer; // (L - R) / 2 of a stereo block; sized by rebuild()

    // Bounds of the side buffer: the host's stated block size, but never tiny nor huge.
    static constexpr int minSideBufferSize = 256;
    static constexpr int maxSideBufferSize = 8192;
    int levelOffset = 0;

    AveragingTimeSource averagingTimeSource;
    const int numChannels;
    std::atomic<int> numBands { 0 };
    std::atomic<ChannelMode> channelMode { ChannelMode::sum };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQOptimizedProcessor)
};
