// Loads the built VST3 bundle the way a DAW does, through the framework's VST3 hosting, and
// checks what a host sees: factory and classes, parameters, state, audio.

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/base/ipluginbase.h>

#include <gtest/gtest.h>

#include <random>

namespace
{
juce::String bundlePath;

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double rate = 48000.0, int block = 512)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundlePath);

    if (types.isEmpty())
        return nullptr;

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], rate, block, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

/** A class ID in the usual text form of such IDs. Where the SDK lays IDs out in COM order
    (Windows) the first three fields are little-endian; elsewhere the bytes read in order. */
juce::String classIdText (const Steinberg::TUID cid)
{
    const auto* b = reinterpret_cast<const juce::uint8*> (cid);
   #if COM_COMPATIBLE
    const auto first = juce::ByteOrder::littleEndianInt (b);
    const auto second = juce::ByteOrder::littleEndianShort (b + 4);
    const auto third = juce::ByteOrder::littleEndianShort (b + 6);
   #else
    const auto first = juce::ByteOrder::bigEndianInt (b);
    const auto second = juce::ByteOrder::bigEndianShort (b + 4);
    const auto third = juce::ByteOrder::bigEndianShort (b + 6);
   #endif
    juce::String s;
    s << juce::String::toHexString ((int) first).paddedLeft ('0', 8) << "-"
      << juce::String::toHexString ((int) second).paddedLeft ('0', 4) << "-"
      << juce::String::toHexString ((int) third).paddedLeft ('0', 4) << "-";

    for (int i = 8; i < 16; ++i)
    {
        s << juce::String::toHexString ((int) b[i]).paddedLeft ('0', 2);
        if (i == 9)
            s << "-";
    }

    return s.toUpperCase();
}

juce::AudioBuffer<float> noise (int channels, int samples, unsigned seed)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, dist (rng));

    return buffer;
}

bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

juce::HostedAudioProcessorParameter* hosted (juce::AudioProcessorParameter* p)
{
    return dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
}
} // namespace

TEST (Host, ScanShowsTheIdentity)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundlePath);
    ASSERT_EQ (types.size(), 1);

    const auto& d = *types[0];
    EXPECT_EQ (d.name, "Ostrel");
    EXPECT_EQ (d.manufacturerName, "Varnhold");
    EXPECT_EQ (d.category, "Analyzer");
    EXPECT_EQ (d.version, "1.1.0");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST (Host, FactoryAndClassIds)
{
    juce::DynamicLibrary library;
    const auto binary = juce::File (bundlePath).getChildFile ("Contents/x86_64-linux/Ostrel.so");
    ASSERT_TRUE (library.open (binary.getFullPathName()));

    using Entry = bool (*) (void*);
    using GetFactory = Steinberg::IPluginFactory* (*) ();
    auto entry = (Entry) library.getFunction ("ModuleEntry");
    auto getFactory = (GetFactory) library.getFunction ("GetPluginFactory");
    ASSERT_NE (entry, nullptr);
    ASSERT_NE (getFactory, nullptr);
    ASSERT_TRUE (entry (library.getNativeHandle()));

    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    Steinberg::PFactoryInfo info;
    ASSERT_EQ (factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Varnhold");
    EXPECT_EQ (info.flags, 16);
    EXPECT_GT (std::strlen (info.url), 0u);
    EXPECT_GT (std::strlen (info.email), 0u);

    Steinberg::IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ (factory->queryInterface (Steinberg::IPluginFactory2::iid, (void**) &factory2), Steinberg::kResultOk);
    ASSERT_EQ (factory->countClasses(), 2);

    struct Expected { const char* category; const char* id; };
    const Expected expected[] = {
        { "Audio Module Class", "5653544F-7374-6C6F-7374-72656C000000" },
        { "Component Controller Class", "5653454F-7374-6C6F-7374-72656C000000" },
    };

    for (int i = 0; i < 2; ++i)
    {
        Steinberg::PClassInfo2 ci;
        ASSERT_EQ (factory2->getClassInfo2 (i, &ci), Steinberg::kResultOk);
        EXPECT_STREQ (ci.category, expected[i].category);
        EXPECT_STREQ (ci.name, "Ostrel");
        EXPECT_EQ (ci.cardinality, 0x7FFFFFFF);
        EXPECT_EQ (ci.classFlags, 0u);
        EXPECT_STREQ (ci.subCategories, "Analyzer");
        EXPECT_STREQ (ci.vendor, "Varnhold");
        EXPECT_STREQ (ci.version, "1.1.0");
        EXPECT_EQ (classIdText (ci.cid), expected[i].id);
        std::cout << "class " << i << ": " << ci.category << ", " << classIdText (ci.cid) << ", SDK " << ci.sdkVersion << std::endl;
    }

    factory2->release();
    factory->release();

    if (auto exitProc = (bool (*)()) library.getFunction ("ModuleExit"))
        exitProc();
}

TEST (Host, ParameterList)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto& params = plugin->getParameters();
    ASSERT_EQ (params.size(), 6);

    struct Expected { const char* id; const char* name; float defaultValue; bool discrete; };
    const Expected expected[] = {
        { "3560141", "Time", 40.0f / 490.0f, false },
        { "112800", "Res", 1.0f / 7.0f, true },
        { "102865796", "Level", 0.75f, false },
        { "518015520", "Show Settings", 1.0f, false },
        { "1809373736", "Show Logo", 1.0f, false },
    };

    for (int i = 0; i < 5; ++i)
    {
        auto* p = params[i];
        ASSERT_NE (hosted (p), nullptr);
        EXPECT_EQ (hosted (p)->getParameterID(), expected[i].id);
        EXPECT_EQ (p->getName (100), expected[i].name);
        EXPECT_NEAR (p->getDefaultValue(), expected[i].defaultValue, 1e-6f);
        EXPECT_FALSE (p->isAutomatable()) << expected[i].name;
        EXPECT_EQ (p->isDiscrete(), expected[i].discrete) << expected[i].name;
    }

    EXPECT_EQ (params[1]->getNumSteps(), 8);

    auto* bypass = params[5];
    EXPECT_EQ (bypass, plugin->getBypassParameter());
    EXPECT_EQ (hosted (bypass)->getParameterID(), "1652125811");
    EXPECT_EQ (bypass->getName (100), "Bypass");
    EXPECT_TRUE (bypass->isAutomatable());
}

TEST (Host, StateRoundTripThroughTheHostContainer)
{
    auto a = loadPlugin();
    ASSERT_NE (a, nullptr);
    const auto& pa = a->getParameters();
    const float values[] = { 0.5f, 4.0f / 7.0f, 0.25f, 0.0f, 0.0f };

    for (int i = 0; i < 5; ++i)
        pa[i]->setValueNotifyingHost (values[i]);

    // The framework synchronises the parameter tree on the message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    juce::MemoryBlock state;
    a->getStateInformation (state);

    // The component state inside the host's container carries the VST 2 compatible framing.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    juce::MemoryBlock component;
    ASSERT_TRUE (component.fromBase64Encoding (xml->getChildElementAllSubText ("IComponent", {})));
    const auto* bytes = static_cast<const char*> (component.getData());
    ASSERT_GT (component.getSize(), 200u);
    EXPECT_EQ (juce::String (bytes, 4), "VstW");
    const auto bank = (int) juce::ByteOrder::bigEndianInt (bytes + 4) + 8;
    EXPECT_EQ (juce::String (bytes + bank, 4), "CcnK");
    EXPECT_EQ (juce::String (bytes + bank + 8, 4), "FBCh");
    EXPECT_EQ (juce::String (bytes + bank + 16, 4), "Ostl");
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bytes + bank + 20), 0x010100u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + bank + 160), 0x21324356u);
    EXPECT_TRUE (juce::String::fromUTF8 (bytes + bank + 168, 20).startsWith ("<OstrelSettings>"));

    auto b = loadPlugin();
    ASSERT_NE (b, nullptr);
    b->setStateInformation (state.getData(), (int) state.getSize());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (b->getParameters()[i]->getValue(), values[i], 1e-5f) << i;
}

TEST (Host, AudioPassesBitExactAtSeveralRatesAndBlockSizes)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto plugin = loadPlugin (rate, 4096);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (rate, 4096);
        juce::MidiBuffer midi;

        for (int block : { 512, 1, 64, 4096 })
        {
            auto buffer = noise (2, block, (unsigned) block);
            const auto original = buffer;
            plugin->processBlock (buffer, midi);
            EXPECT_TRUE (bitIdentical (buffer, original)) << rate << " Hz, block " << block;
        }

        plugin->releaseResources();
    }
}

TEST (Host, MonoLayoutPassesBitExact)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (plugin->setBusesLayout (mono));

    juce::AudioProcessor::BusesLayout mixed;
    mixed.inputBuses.add (juce::AudioChannelSet::stereo());
    mixed.outputBuses.add (juce::AudioChannelSet::mono());
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (mixed));

    plugin->prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;
    auto buffer = noise (1, 512, 7);
    const auto original = buffer;
    plugin->processBlock (buffer, midi);
    EXPECT_TRUE (bitIdentical (buffer, original));
}

TEST (Host, TwoInstancesAreIndependent)
{
    auto a = loadPlugin();
    auto b = loadPlugin();
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);

    a->getParameters()[2]->setValueNotifyingHost (0.1f);
    EXPECT_NEAR (a->getParameters()[2]->getValue(), 0.1f, 1e-6f);
    EXPECT_NEAR (b->getParameters()[2]->getValue(), 0.75f, 1e-6f);

    a->prepareToPlay (48000.0, 256);
    b->prepareToPlay (48000.0, 256);
    juce::MidiBuffer midi;
    auto x = noise (2, 256, 1), y = noise (2, 256, 2);
    const auto xo = x, yo = y;
    a->processBlock (x, midi);
    b->processBlock (y, midi);
    EXPECT_TRUE (bitIdentical (x, xo));
    EXPECT_TRUE (bitIdentical (y, yo));
}

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // The bundle to load: the first argument (test discovery runs without it).
    if (argc >= 2)
        bundlePath = juce::File (argv[1]).getFullPathName();

    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
