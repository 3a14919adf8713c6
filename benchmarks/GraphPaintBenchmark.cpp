#include "editor/SpectrumGraphComponent.h"
#include "plugin/OstrelAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
/** A pointer resting over the graph at that place: the read-out is drawn in every frame, as
    while a user inspects the graph. */
void pointAt (SpectrumGraphComponent& graph, juce::Point<float> pointer)
{
    const auto now = juce::Time::getCurrentTime();
    graph.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pointer, {},
                                       juce::MouseInputSource::defaultPressure,
                                       juce::MouseInputSource::defaultOrientation,
                                       juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                       juce::MouseInputSource::defaultTiltY, &graph, &graph, now, pointer, now, 0,
                                       false));
}

/** An engine at 48 kHz that has analysed a second of a two-tone signal, so every band has a
    level and a change to draw. */
std::shared_ptr<EQOptimizedProcessor> makeAnalysedEngine (int resolution)
{
    BandPlan plan;
    plan.resolution = resolution;
    auto engine = std::make_shared<EQOptimizedProcessor> ([] { return 50.0f; }, plan, 1);
    engine->prepare (48000.0, 480);

    std::vector<float> block (480);
    const float* channels[] = { block.data() };
    double phase = 0.0;

    for (int n = 0; n < 100; ++n)
    {
        for (size_t i = 0; i < block.size(); ++i, phase += 1.0)
            block[i] = 0.4f * (float) std::sin (phase * juce::MathConstants<double>::twoPi * 440.0 / 48000.0)
                       + 0.1f * (float) std::sin (phase * juce::MathConstants<double>::twoPi * 3150.0 / 48000.0);

        engine->process (channels, (int) block.size(), 1);
    }

    return engine;
}

/** paint() of a 952 x 352 graph (the graph's size in a 960 x 360 window) into a software
    image, one iteration per frame. The first argument is the resolution index 0..7; the second,
    when 1, turns every view on: infinite peak hold with a peak per band, +3 dB/oct tilt, note
    names in the read-out and a reference of the finest resolution's 2169 values. */
void graphPaint (benchmark::State& state)
{
    const auto engine = makeAnalysedEngine ((int) state.range (0));
    OstrelAudioProcessor home;
    SpectrumGraphComponent graph (engine, engine->getNumBands());
    graph.setBounds (0, 0, 952, 352);
    graph.showViewsOf (home);

    if (state.range (1) != 0)
    {
        const auto finest = makeAnalysedEngine (BandPlan::maxResolution);
        SpectrumGraphComponent finestGraph (finest, finest->getNumBands());
        finestGraph.timerCallback();
        home.setReferenceCurve (finestGraph.captureReference());

        ViewSettings views;
        views.peakHoldSeconds = ViewSettings::holdForever;
        views.tiltDbPerOctave = 3.0f;
        views.noteNames = true;
        home.setViewSettings (views);
    }

    graph.timerCallback();

    // A pointer over the graph adds the read-out to every frame, as while a user inspects it.
    pointAt (graph, { 476.0f, 176.0f });

    juce::Image image (juce::Image::RGB, 952, 352, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        graph.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (476, 300));
    }

    state.counters["bands"] = (double) engine->getNumBands();
    state.counters["fps"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

/** paint() of a graph showing the spectrogram over the whole window at 1/192 octave, with one
    new row per frame: between frames (not timed) the engine analyses one 10 ms interval of a
    tone gliding up and the graph's timer takes its levels. The argument picks the graph's size:
    0: 960 x 360, 1: 1920 x 1080, 2: 3840 x 2160. */
void graphSpectrogramPaint (benchmark::State& state)
{
    static constexpr int sizes[][2] = { { 960, 360 }, { 1920, 1080 }, { 3840, 2160 } };
    const auto width = sizes[state.range (0)][0], height = sizes[state.range (0)][1];

    const auto engine = makeAnalysedEngine (BandPlan::maxResolution);
    OstrelAudioProcessor home;
    SpectrumGraphComponent graph (engine, engine->getNumBands());
    graph.setBounds (0, 0, width, height);
    graph.showViewsOf (home);

    // The graph's clock moves on with the audio, an interval a frame.
    auto now = 0.0;
    graph.setClock ([&now] { return now; });

    ViewSettings views;
    views.spectrogram = ViewSettings::Spectrogram::fullWindow;
    home.setViewSettings (views);
    graph.timerCallback();

    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    std::vector<float> block (480);
    const float* channels[] = { block.data() };
    double phase = 0.0, frequency = 100.0;

    const auto nextInterval = [&] {
        for (auto& sample : block)
        {
            sample = 0.4f * (float) std::sin (phase);
            phase += juce::MathConstants<double>::twoPi * frequency / 48000.0;
        }

        frequency = frequency > 15000.0 ? 100.0 : frequency * 1.01;
        engine->process (channels, (int) block.size(), 1);
        now += 0.01;
        graph.timerCallback();
    };

    // The first frame draws the whole picture; the frames measured draw only their new rows.
    {
        nextInterval();
        juce::Graphics g (image);
        graph.paint (g);
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        nextInterval();
        state.ResumeTiming();

        juce::Graphics g (image);
        graph.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (width / 2, 1));
    }

    state.counters["bands"] = (double) engine->getNumBands();
    state.counters["rows"] = (double) graph.getSpectrogramView().getHistory().getRowsAdded();
}

/** The finest resolution's levels of a two-tone signal, shifted by offsetDb: what one compared
    instance publishes. */
SpectrumCurve finestSpectrum (float offsetDb)
{
    static const auto captured = [] {
        const auto finest = makeAnalysedEngine (BandPlan::maxResolution);
        SpectrumGraphComponent finestGraph (finest, finest->getNumBands());
        finestGraph.timerCallback();
        return finestGraph.captureReference();
    }();

    auto curve = captured;

    for (auto& level : curve.levelsDb)
        level += offsetDb;

    return curve;
}

/** paint() of a graph at the finest resolution comparing with eight other instances, each
    publishing the finest resolution's 2169 values, with the read-out. The first argument picks
    the size: 0 for 952 x 352 (a 960 x 360 window), 1 for 1912 x 1072 (1920 x 1080); the second,
    when 1, adds the masking lanes. */
void comparePaint (benchmark::State& state)
{
    const auto width = state.range (0) == 0 ? 952 : 1912;
    const auto height = state.range (0) == 0 ? 352 : 1072;
    const auto engine = makeAnalysedEngine (BandPlan::maxResolution);

    juce::SharedResourcePointer<CompareRegistry> registry;
    OstrelAudioProcessor home; // this graph's own track
    std::vector<std::shared_ptr<CompareSource>> sources;
    ViewSettings views;
    views.compareMasking = state.range (1) != 0;

    for (int k = 0; k < ViewLimits::maxComparedTracks; ++k)
    {
        sources.push_back (registry->add());
        sources.back()->setName ("Track " + juce::String (k + 1));
        views.compareSources.push_back (sources.back()->getName().toStdString());
        const auto curve = finestSpectrum (-2.0f * (float) k);
        sources.back()->publish (curve.frequencies.data(), curve.levelsDb.data(), (int) curve.levelsDb.size());
    }

    registry->noteChanged();
    SpectrumGraphComponent graph (engine, engine->getNumBands());
    graph.setBounds (0, 0, width, height);
    graph.showViewsOf (home);
    home.setViewSettings (views);
    graph.timerCallback();

    pointAt (graph, { (float) width / 2.0f, (float) height / 2.0f });

    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        graph.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (width / 2, height - 50));
    }

    state.counters["shown"] = (double) (graph.getCompareSelection() != nullptr ? graph.getCompareSelection()->getTracks().size() : 0);

    for (const auto& s : sources)
        registry->remove (s);
}

/** One publication of the finest resolution's 2169 values by an instance that is shown, and one
    read of it by a window: the message-thread cost per instance every 20 ms. */
void comparePublishAndRead (benchmark::State& state)
{
    CompareSource source (1);
    const auto curve = finestSpectrum (0.0f);
    SpectrumCurve copy;
    juce::uint32 sequence = 0;

    for (auto _ : state)
    {
        source.publish (curve.frequencies.data(), curve.levelsDb.data(), (int) curve.levelsDb.size());
        benchmark::DoNotOptimize (source.read (copy, sequence));
    }
}
} // namespace

BENCHMARK (graphPaint)->ArgsProduct ({ benchmark::CreateDenseRange (0, 7, 1), { 0, 1 } })->ArgNames ({ "res", "views" })->Unit (benchmark::kMicrosecond);
BENCHMARK (comparePaint)->ArgsProduct ({ { 0, 1 }, { 0, 1 } })->ArgNames ({ "size", "masking" })->Unit (benchmark::kMicrosecond);
BENCHMARK (comparePublishAndRead)->Unit (benchmark::kMicrosecond);
BENCHMARK (graphSpectrogramPaint)->DenseRange (0, 2, 1)->ArgName ("size")->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
