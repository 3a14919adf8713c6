// Loads the built VST3 bundle the way a DAW does, through the framework's VST3 hosting, and
// checks what a host sees: factory and classes, programs, parameters and their text, state, audio.

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <public.sdk/source/common/memorystream.h>

#include <gtest/gtest.h>

#include "HeapCallCounter.h"

#include <map>
#include <random>
#include <thread>

namespace
{
// Full path of the VST3 bundle under test. main sets it once from the first command-line argument
// before any test runs, and every loader in this file reads it; without an argument it stays
// empty.
juce::String bundlePath;

// Scans the bundle through the framework's VST3 format and instantiates the first type found at
// the given sample rate and block size. It returns null when the scan finds nothing, which callers
// assert on. An error text from creation is recorded as a failure without stopping the test.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double rate = 48000.0, int block = 512)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundlePath);

    if (types.isEmpty())
        return nullptr;

    juce::String error;
    // Only the first description is used; ScanShowsTheIdentity checks that the bundle holds
    // exactly one.
    auto instance = format.createInstanceFromDescription (*types[0], rate, block, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

/** A class ID in the usual text form of such IDs. Where the SDK lays IDs out in COM order
    (Windows) the first three fields are little-endian; elsewhere the bytes read in order. */
juce::String classIdText (const Steinberg::TUID cid)
{
    // The 16-byte ID is read as raw bytes. Bytes 0-3, 4-5 and 6-7 become the three leading fields,
    // and bytes 8-15 are printed one by one, so only the leading fields depend on the byte order.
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
    // Each field is padded to its fixed width (8, 4 and 4 digits), so leading zero bytes still
    // show.
    s << juce::String::toHexString ((int) first).paddedLeft ('0', 8) << "-"
      << juce::String::toHexString ((int) second).paddedLeft ('0', 4) << "-"
      << juce::String::toHexString ((int) third).paddedLeft ('0', 4) << "-";

    // Over the last eight bytes, a dash after the second one (i == 9) splits them into a 4-digit
    // group and a 12-digit group, giving the 8-4-4-4-12 form.
    for (int i = 8; i < 16; ++i)
    {
        s << juce::String::toHexString ((int) b[i]).paddedLeft ('0', 2);
        if (i == 9)
            s << "-";
    }

    // Upper case, so the text compares directly with the expected IDs in FactoryAndClassIds.
    return s.toUpperCase();
}

/** The bundle's binary opened directly, as a scanner or a validator does, with its factory. */
struct RawModule
{
    // If the library opens and ModuleEntry exists and accepts the native handle, the factory from
    // GetPluginFactory is kept. On any failure factory stays null, and every user checks that
    // first.
    RawModule()
    {
        // A fixed path inside the bundle, so this finds the binary only for the Linux x86-64
        // layout.
        const auto binary = juce::File (bundlePath).getChildFile ("Contents/x86_64-linux/Ostrel.so");

        if (! library.open (binary.getFullPathName()))
            return;

        // The exported symbols are cast to the plain function signatures the VST3 module entry
        // points have; a missing symbol gives null and the factory is not taken.
        auto entry = (bool (*) (void*)) library.getFunction ("ModuleEntry");
        // clang-format off
        auto getFactory = (Steinberg::IPluginFactory* (*) ()) library.getFunction ("GetPluginFactory");
        // clang-format on

        if (entry != nullptr && getFactory != nullptr && entry (library.getNativeHandle()))
            factory = Steinberg::owned (getFactory());
    }

    // ModuleExit runs only when a factory was obtained, which means ModuleEntry succeeded. It runs
    // after the factory reference is dropped, so the module no longer has a reference held by this
    // test when it exits.
    ~RawModule()
    {
        if (factory == nullptr)
            return;

        // The factory is released before ModuleExit, not by the member's destructor afterwards.
        factory = nullptr;

        if (auto exitProc = (bool (*)()) library.getFunction ("ModuleExit"))
            exitProc();
    }

    // Members are destroyed in reverse order, so the library object outlives the factory member.
    juce::DynamicLibrary library;
    // owned() takes over the reference GetPluginFactory hands out, so IPtr releases it exactly
    // once without adding its own.
    Steinberg::IPtr<Steinberg::IPluginFactory> factory;
};

/** The component and the edit controller of the plug-in, created from the factory, initialised
    and connected to each other the way a host does before it shows a generic editor. */
struct RawPlugin
{
    // Creates the component from class index 0 and the controller from index 1, the order
    // FactoryAndClassIds checks. Both are initialised with no host context, and their connection
    // points are connected both ways. Each step returns early on failure and leaves connected
    // false, which every user asserts before going on.
    RawPlugin()
    {
        if (module.factory == nullptr)
            return;

        Steinberg::PClassInfo componentInfo, controllerInfo;
        Steinberg::Vst::IComponent* newComponent = nullptr;
        Steinberg::Vst::IEditController* newController = nullptr;

        // The conditions short-circuit, so a failed class lookup or creation skips the calls after
        // it.
        if (module.factory->getClassInfo (0, &componentInfo) != Steinberg::kResultOk
            || module.factory->getClassInfo (1, &controllerInfo) != Steinberg::kResultOk
            || module.factory->createInstance (componentInfo.cid, Steinberg::Vst::IComponent::iid, (void**) &newComponent) != Steinberg::kResultOk
            || module.factory->createInstance (controllerInfo.cid, Steinberg::Vst::IEditController::iid, (void**) &newController) != Steinberg::kResultOk)
            return;

        // owned() takes over the references createInstance returned, so they are released when
        // these members go.
        component = Steinberg::owned (newComponent);
        controller = Steinberg::owned (newController);

        // nullptr is passed where a host would give its host context.
        if (component->initialize (nullptr) != Steinberg::kResultOk || controller->initialize (nullptr) != Steinberg::kResultOk)
            return;

        // The FUnknownPtr conversion queries each object for IConnectionPoint; the result is null
        // if the object does not offer it.
        componentPoint = Steinberg::FUnknownPtr<Steinberg::Vst::IConnectionPoint> (component);
        controllerPoint = Steinberg::FUnknownPtr<Steinberg::Vst::IConnectionPoint> (controller);
        // connected is true only when both objects offer a connection point and both directions
        // connect.
        connected = componentPoint != nullptr && controllerPoint != nullptr
                    && componentPoint->connect (controllerPoint) == Steinberg::kResultOk
                    && controllerPoint->connect (componentPoint) == Steinberg::kResultOk;
    }

    // Undoes the set-up in reverse. The connection is broken only if it was made, and then the
    // controller is terminated before the component.
    ~RawPlugin()
    {
        if (connected)
        {
            controllerPoint->disconnect (componentPoint);
            componentPoint->disconnect (controllerPoint);
        }

        if (controller != nullptr)
            controller->terminate();

        if (component != nullptr)
            component->terminate();
    }

    // Declared first, so it is built before the component and controller it creates and destroyed
    // after them.
    RawModule module;
    Steinberg::IPtr<Steinberg::Vst::IComponent> component;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> componentPoint, controllerPoint;
    bool connected = false;
};

// Reads the SDK's zero-terminated array of 16-bit characters as UTF-16.
juce::String fromString128 (const Steinberg::Vst::String128 text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

// Deterministic uniform noise in [-1, 1). One generator fills the channels in turn, so the same
// seed always gives the same buffer, and a copy taken beforehand is an exact reference.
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

// Compares bytes, not values, so a change from 0.0 to -0.0 counts as a difference. Channel and
// sample counts come from a, so b must have at least as many.
bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

// Null when the parameter is not one of the framework's hosted parameters; ParameterList asserts
// that before using the result.
juce::HostedAudioProcessorParameter* hosted (juce::AudioProcessorParameter* p)
{
    return dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
}
} // namespace

// The expected version is a compile-time definition given to the test build.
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
    EXPECT_EQ (d.version, OSTREL_EXPECTED_VERSION);
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

// Reads the factory directly, as a validator does, without the framework's hosting, to check the
// factory info and both class entries.
TEST (Host, FactoryAndClassIds)
{
    RawModule module;
    ASSERT_NE (module.factory, nullptr);
    auto* factory = module.factory.get();

    Steinberg::PFactoryInfo info;
    ASSERT_EQ (factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Varnhold");
    EXPECT_EQ (info.flags, 16);
    EXPECT_GT (std::strlen (info.url), 0u);
    EXPECT_GT (std::strlen (info.email), 0u);

    Steinberg::IPluginFactory2* factory2 = nullptr;
    // queryInterface adds a reference to factory2, which is released at the end of the test.
    ASSERT_EQ (factory->queryInterface (Steinberg::IPluginFactory2::iid, (void**) &factory2), Steinberg::kResultOk);
    ASSERT_EQ (factory->countClasses(), 2);

    struct Expected
    {
        const char* category;
        const char* id;
    };
    const Expected expected[] = {
        { "Audio Module Class", "5653544F-7374-6C6F-7374-72656C000000" },
        { "Component Controller Class", "5653454F-7374-6C6F-7374-72656C000000" },
    };

    // Two entries, in the order RawPlugin relies on: index 0 is the audio module and index 1 is
    // the controller.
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
        EXPECT_STREQ (ci.version, OSTREL_EXPECTED_VERSION);
        EXPECT_EQ (classIdText (ci.cid), expected[i].id);
        // Prints each class and the SDK version it reports to the test log.
        std::cout << "class " << i << ": " << ci.category << ", " << classIdText (ci.cid) << ", SDK " << ci.sdkVersion << std::endl;
    }

    // Releases the reference queryInterface added; the factory's own reference stays with
    // RawModule.
    factory2->release();
}

// The controller's unit info must expose one program list holding one program, and the root unit
// (index 0) must name that list.
TEST (Host, ControllerListsTheOneProgramByName)
{
    RawPlugin plugin;
    ASSERT_TRUE (plugin.connected);

    const Steinberg::FUnknownPtr<Steinberg::Vst::IUnitInfo> units (plugin.controller);
    ASSERT_NE (units, nullptr);
    ASSERT_EQ (units->getProgramListCount(), 1);

    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultTrue);
    EXPECT_EQ (fromString128 (list.name), "Factory Presets");
    EXPECT_EQ (list.programCount, 1);

    Steinberg::Vst::UnitInfo root {};
    ASSERT_EQ (units->getUnitInfo (0, root), Steinberg::kResultTrue);
    EXPECT_EQ (root.programListId, list.id);

    Steinberg::Vst::String128 name {};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultTrue);
    EXPECT_EQ (fromString128 (name), "Default");
}

// A host's generic editor shows each parameter's text for a normalised value and reads typed text
// back. The text shown is the normalised value with two decimals (a stepped parameter shows the
// step the value lands on); typed text is read as a real value within the range.
TEST (Host, ControllerConvertsParameterValuesAndText)
{
    RawPlugin plugin;
    ASSERT_TRUE (plugin.connected);

    // Parameter IDs keyed by title, so the tables below can name parameters.
    std::map<juce::String, Steinberg::Vst::ParamID> ids;

    for (Steinberg::int32 i = 0; i < plugin.controller->getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info {};
        ASSERT_EQ (plugin.controller->getParameterInfo (i, info), Steinberg::kResultOk);
        ids[fromString128 (info.title)] = info.id;
    }

    // Examples from the table: Res shows the step a value lands on. 3/7 gives "0.43", and 0.5
    // times 7 is 3.5, which lands on step 4 of 7 and gives "0.57". Show Logo at 0.3 lands on 0 and
    // shows "0.00".
    struct ToText
    {
        const char* name;
        double value;
        const char* text;
    };
    // clang-format off
    const ToText toText[] = {
        { "Time", 0.0, "0.00" }, { "Time", 0.5, "0.50" }, { "Time", 1.0, "1.00" }, { "Time", 0.123, "0.12" },
        { "Res", 3.0 / 7.0, "0.43" }, { "Res", 0.5, "0.57" }, { "Res", 1.0, "1.00" },
        { "Level", 0.75, "0.75" }, { "Level", 0.0, "0.00" },
        { "Show Settings", 0.0, "0.00" }, { "Show Settings", 1.0, "1.00" },
        { "Show Logo", 0.3, "0.00" }, { "Show Logo", 1.0, "1.00" },
        { "Bypass", 0.0, "Off" }, { "Bypass", 1.0, "On" },
    };
    // clang-format on

    for (const auto& c : toText)
    {
        // Asserting here stops the test before ids[c.name] below could insert a missing name with
        // ID 0.
        ASSERT_EQ (ids.count (c.name), 1u) << c.name;
        Steinberg::Vst::String128 text {};
        ASSERT_EQ (plugin.controller->getParamStringByValue (ids[c.name], c.value, text), Steinberg::kResultOk) << c.name;
        EXPECT_EQ (fromString128 (text), c.text) << c.name << " at " << c.value;
    }

    // Typed text is a real value mapped into the range. For Time, "250" gives (250 − 10) / 490,
    // "10" gives 0, and both "1000" and "0.50" fall outside and clamp to 1 and 0. For Res, "2.6"
    // lands on step 3, giving 3/7.
    struct FromText
    {
        const char* name;
        const char* text;
        double value;
    };
    // clang-format off
    const FromText fromText[] = {
        { "Time", "250", 240.0 / 490.0 }, { "Time", "10", 0.0 }, { "Time", "1000", 1.0 }, { "Time", "0.50", 0.0 },
        { "Res", "3", 3.0 / 7.0 }, { "Res", "2.6", 3.0 / 7.0 }, { "Res", "7", 1.0 },
        { "Level", "-10", 0.5 }, { "Level", "0", 0.75 }, { "Level", "-99", 0.0 },
        { "Show Settings", "0", 0.0 }, { "Show Settings", "1", 1.0 },
        { "Show Logo", "0", 0.0 }, { "Show Logo", "1", 1.0 },
        { "Bypass", "On", 1.0 }, { "Bypass", "Off", 0.0 },
    };
    // clang-format on

    for (const auto& c : fromText)
    {
        ASSERT_EQ (ids.count (c.name), 1u) << c.name;
        const juce::String typed (c.text);
        // Starts outside [0, 1], so a call that reports success without writing the value fails
        // the check below.
        Steinberg::Vst::ParamValue value = -1.0;
        ASSERT_EQ (plugin.controller->getParamValueByString (ids[c.name], (Steinberg::Vst::TChar*) typed.toUTF16().getAddress(), value),
                   Steinberg::kResultOk)
            << c.name;
        EXPECT_NEAR (value, c.value, 1e-6) << c.name << " from \"" << c.text << "\"";
    }
}

// The framework's view of the plug-in's parameters through its VST3 hosting.
TEST (Host, ParameterList)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto& params = plugin->getParameters();
    // Six parameters: the five checked in the loop, then bypass at index 5.
    ASSERT_EQ (params.size(), 6);

    struct Expected
    {
        const char* id;
        const char* name;
        float defaultValue;
        bool discrete;
    };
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
        // The hosted ID is the VST3 parameter ID as decimal text. Time's 3560141 is the ID the
        // heap-call test uses.
        EXPECT_EQ (hosted (p)->getParameterID(), expected[i].id);
        EXPECT_EQ (p->getName (100), expected[i].name);
        EXPECT_NEAR (p->getDefaultValue(), expected[i].defaultValue, 1e-6f);
        // None of the five is automatable; only bypass is.
        EXPECT_FALSE (p->isAutomatable()) << expected[i].name;
        EXPECT_EQ (p->isDiscrete(), expected[i].discrete) << expected[i].name;
    }

    // Eight values on Res, so the normalised steps are 1/7 apart, matching the 3/7 and 4/7 values
    // used elsewhere.
    EXPECT_EQ (params[1]->getNumSteps(), 8);

    // Bypass is last, and it is the same object the framework reports as the bypass parameter.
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
    // Normalised values. 4/7 lies exactly on a Res step, so stepping does not change it on the way
    // back.
    const float values[] = { 0.5f, 4.0f / 7.0f, 0.25f, 0.0f, 0.0f };

    for (int i = 0; i < 5; ++i)
        pa[i]->setValueNotifyingHost (values[i]);

    // The framework synchronises the parameter tree on the message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    // The framework's host container: XML stored as binary, with the component state in an
    // IComponent element as base64.
    juce::MemoryBlock state;
    a->getStateInformation (state);

    // The component state inside the host's container carries the VST 2 compatible framing.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    juce::MemoryBlock component;
    ASSERT_TRUE (component.fromBase64Encoding (xml->getChildElementAllSubText ("IComponent", {})));
    const auto* bytes = static_cast<const char*> (component.getData());
    // Makes sure there are enough bytes for the fixed-offset reads below to start inside the data.
    ASSERT_GT (component.getSize(), 200u);
    EXPECT_EQ (juce::String (bytes, 4), "VstW");
    // The big-endian field after "VstW" is a header length, and the bank starts 8 bytes past it.
    // For example, a field holding 8 puts "CcnK" at byte 16.
    const auto bank = (int) juce::ByteOrder::bigEndianInt (bytes + 4) + 8;
    EXPECT_EQ (juce::String (bytes + bank, 4), "CcnK");
    EXPECT_EQ (juce::String (bytes + bank + 8, 4), "FBCh");
    EXPECT_EQ (juce::String (bytes + bank + 16, 4), "Ostl");
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bytes + bank + 20), 0x010100u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + bank + 160), 0x21324356u);
    // Only 20 bytes are read, 168 bytes into the bank, where the plug-in's own data begins as XML
    // text.
    EXPECT_TRUE (juce::String::fromUTF8 (bytes + bank + 168, 20).startsWith ("<OstrelSettings>"));

    // A fresh instance, so the values can only come from the restored state.
    auto b = loadPlugin();
    ASSERT_NE (b, nullptr);
    b->setStateInformation (state.getData(), (int) state.getSize());
    // Gives the framework's message thread time to apply the state before the values are read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (b->getParameters()[i]->getValue(), values[i], 1e-5f) << i;
}

TEST (Host, AudioPassesBitExactAtSeveralRatesAndBlockSizes)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        // Prepared for 4096, the largest block fed below. Each block is seeded with its length, so
        // every block has different content.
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

        // Each rate gets a new instance, after the old one's resources are released.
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
    // The mono layout must be accepted before processing a single-channel buffer.
    ASSERT_TRUE (plugin->setBusesLayout (mono));

    juce::AudioProcessor::BusesLayout mixed;
    mixed.inputBuses.add (juce::AudioChannelSet::stereo());
    mixed.outputBuses.add (juce::AudioChannelSet::mono());
    // Stereo in with mono out must be refused.
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (mixed));

    // Prepared after the layout change, so processing uses the mono layout.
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

    // Index 2 is Level, whose default is 0.75; changing it on a must leave b at its default.
    a->getParameters()[2]->setValueNotifyingHost (0.1f);
    EXPECT_NEAR (a->getParameters()[2]->getValue(), 0.1f, 1e-6f);
    EXPECT_NEAR (b->getParameters()[2]->getValue(), 0.75f, 1e-6f);

    a->prepareToPlay (48000.0, 256);
    b->prepareToPlay (48000.0, 256);
    juce::MidiBuffer midi;
    // Different seeds, so one instance's output cannot match the other's input by chance.
    auto x = noise (2, 256, 1), y = noise (2, 256, 2);
    const auto xo = x, yo = y;
    a->processBlock (x, midi);
    b->processBlock (y, midi);
    EXPECT_TRUE (bitIdentical (x, xo));
    EXPECT_TRUE (bitIdentical (y, yo));
}

//==============================================================================
// The framework's VST3 layer compiled into the plug-in binary, driven through the bare VST3
// interfaces as a host drives it: heap calls on the audio thread, component states in the VST 2
// compatible container that do not fit their own length fields, and blocks longer than the host
// set up for.

namespace
{
/** Processing of a raw instance as a host sets it up: one arrangement on both buses, 48 kHz,
    32-bit samples; stopped again when it goes out of scope. */
struct RawProcessing
{
    // processor queries the component for IAudioProcessor and is null if it lacks it; start checks
    // for that. The RawPlugin must outlive this object, and each test declares it first.
    explicit RawProcessing (RawPlugin& p) : plugin (p), processor (p.component) {}

    // Stops processing and then deactivates, the reverse of start, only when every step of start
    // succeeded.
    ~RawProcessing()
    {
        if (started)
        {
            processor->setProcessing (false);
            plugin.component->setActive (false);
        }
    }

    // Runs the host's order: bus arrangements, processing setup, bus activation, activation, then
    // processing. The chain short-circuits, so the first failing step skips the rest and start
    // returns false.
    bool start (Steinberg::Vst::SpeakerArrangement arrangement, Steinberg::int32 maxSamplesPerBlock)
    {
        using namespace Steinberg;
        Vst::SpeakerArrangement ins[] = { arrangement }, outs[] = { arrangement };
        // In field order: real-time mode, 32-bit samples, the largest block the host promises, and
        // the sample rate.
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxSamplesPerBlock, 48000.0 };

        started = processor != nullptr && processor->setBusArrangements (ins, 1, outs, 1) == kResultTrue
                  && processor->setupProcessing (setup) == kResultOk
                  && plugin.component->activateBus (Vst::kAudio, Vst::kInput, 0, true) == kResultOk
                  && plugin.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true) == kResultOk
                  && plugin.component->setActive (true) == kResultOk && processor->setProcessing (true) == kResultOk;
        return started;
    }

    RawPlugin& plugin;
    Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> processor;
    bool started = false;
};

/** One block of noise as a host hands it over, in separate buffers or in place; everything it
    needs is allocated up front, so processing it makes no heap calls on the host's side. */
struct HostBlock
{
    // The noise is seeded by the block length. input starts as a copy of original, and output is
    // cleared so that a process call that writes nothing fails outputEqualsInput.
    HostBlock (int numChannels, int numSamples, bool inPlace = false)
        : original (noise (numChannels, numSamples, (unsigned) numSamples)), input (original), output (numChannels, numSamples)
    {
        output.clear();

        for (int c = 0; c < numChannels; ++c)
        {
            // Raw pointers into this object's own buffers; the vectors are not resized after this,
            // so data() stays valid for the bus structures.
            inputs.push_back (input.getWritePointer (c));
            // In place, each output pointer is the input channel itself, so the plug-in reads and
            // writes the same memory.
            outputs.push_back (inPlace ? input.getWritePointer (c) : output.getWritePointer (c));
        }

        inBus.numChannels = outBus.numChannels = numChannels;
        inBus.channelBuffers32 = inputs.data();
        outBus.channelBuffers32 = outputs.data();
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
    }

    // True only for kResultOk; other results count as failure.
    bool process (Steinberg::Vst::IAudioProcessor& processor) { return processor.process (data) == Steinberg::kResultOk; }

    // Checks what the output pointers hold, which in place is the input buffer, against the
    // untouched original, byte for byte.
    bool outputEqualsInput() const
    {
        for (size_t c = 0; c < outputs.size(); ++c)
            if (std::memcmp (outputs[c], original.getReadPointer ((int) c), sizeof (float) * (size_t) original.getNumSamples()) != 0)
                return false;

        return true;
    }

    // original is never handed to the plug-in, so it stays the reference even when processing in
    // place overwrites input.
    juce::AudioBuffer<float> original, input, output;
    std::vector<float*> inputs, outputs;
    Steinberg::Vst::AudioBusBuffers inBus {}, outBus {};
    Steinberg::Vst::ProcessData data;
};

/** The component's state as it saves it. */
juce::MemoryBlock componentState (Steinberg::Vst::IComponent& component)
{
    // The stream grows as the component writes.
    Steinberg::MemoryStream stream;
    // The result is not checked; a failed or empty save gives an empty block, which callers
    // compare or assert on.
    component.getState (&stream);
    return { stream.getData(), (size_t) stream.getSize() };
}

// A per-kind breakdown of a count for failure messages.
std::string describe (const HeapCallCounter::Counts& c)
{
    return std::to_string (c.operatorNew) + " operator new, " + std::to_string (c.operatorDelete) + " operator delete, "
           + std::to_string (c.allocations) + " malloc-family, " + std::to_string (c.frees) + " free";
}
} // namespace

TEST (HostFramework, AudioThreadMakesNoHeapCallsAfterTheFirstBlock)
{
    // Without the replacement allocator nothing can be counted, so the test is skipped rather than
    // passed.
    if (! HeapCallCounter::isAvailable())
        GTEST_SKIP() << "this build keeps the sanitizer's allocator";

    struct Case
    {
        const char* name;
        Steinberg::Vst::SpeakerArrangement arrangement;
        int channels;
    };

    // Mono and stereo each get a fresh instance and processing set-up.
    for (const auto& c : { Case { "mono", Steinberg::Vst::SpeakerArr::kMono, 1 }, Case { "stereo", Steinberg::Vst::SpeakerArr::kStereo, 2 } })
    {
        RawPlugin plugin;
        ASSERT_TRUE (plugin.connected);
        RawProcessing processing (plugin);
        ASSERT_TRUE (processing.start (c.arrangement, 512)) << c.name;
        HostBlock block (c.channels, 512);

        // The count reaches into the plug-in binary: the controller making a parameter's text
        // there (the Time parameter's) is seen. Then the blocks after the first, on the same thread.
        HeapCallCounter::Counts probe, counts;
        bool processed = true;

        // A thread of its own, so counting sees only its calls, not the main thread's or the test
        // framework's.
        std::thread audioThread ([&] {
            HeapCallCounter::reset();
            HeapCallCounter::countCallsOnThisThread (true);
            Steinberg::Vst::String128 text {};
            // 3560141 is Time's ID. A non-zero probe shows the counter sees calls made inside the
            // plug-in binary; without it, a zero count below would prove nothing.
            plugin.controller->getParamStringByValue (3560141, 0.5, text);
            HeapCallCounter::countCallsOnThisThread (false);
            probe = HeapCallCounter::get();

            // The first block runs uncounted, so work done once on the first block is not held
            // against the later ones.
            processed = block.process (*processing.processor);
            HeapCallCounter::reset();
            HeapCallCounter::countCallsOnThisThread (true);

            // The call comes before && processed, so all 100 blocks run even after a failure, and
            // processed stays false once any block fails.
            for (int i = 0; i < 100; ++i)
                processed = block.process (*processing.processor) && processed;

            HeapCallCounter::countCallsOnThisThread (false);
            counts = HeapCallCounter::get();
        });
        // The thread writes probe, counts and processed by reference; joining before the checks
        // makes their values final.
        audioThread.join();

        EXPECT_GT (probe.total(), 0) << c.name << ": heap calls inside the plug-in binary are not seen";
        EXPECT_TRUE (processed) << c.name;
        EXPECT_TRUE (block.outputEqualsInput()) << c.name;
        EXPECT_EQ (counts.total(), 0) << c.name << ", 100 blocks: " << describe (counts);
    }
}

TEST (HostFramework, ComponentStatesThatDoNotFitTheirLengthFieldsChangeNothing)
{
    using namespace std::string_literals;
    // Four characters and 36 fillers, 40 bytes in all; the preset cases append their data after
    // it.
    const auto presetHeader = "VST3"s + std::string (36, '0'); // a preset file up to its chunk list's offset

    struct Case
    {
        const char* name;
        std::string state;
    };
    // clang-format off
    const Case cases[] = {
        { "VST 2 header whose length runs far past the state", "VstW\x7f\xff\xff\xf0\0\0\0\0\0\0\0\0"s },
        { "bank header shorter than a bank", "CcnK\0\0\0\x20" "FBCh"s },
        { "private-data trailer a little larger than the state", "xxxx\x28\0\0\0\0\0\0\0" "JUCEPrivateData"s },
        { "private-data trailer far larger than the state", "xxxx\0\0\xff\x7f\0\0\0\0" "JUCEPrivateData"s },
        { "preset chunk list far past the state", presetHeader + "\0\0\xff\x7f" "0000"s },
        { "preset chunk that starts before the state",
          presetHeader + "\x30\0\0\0" "0000" "List\x01\0\0\0" "Comp\xf0\xff\xff\xff\xff\xff\xff\xff\x20\0\0\0\0\0\0\0"s },
    };
    // clang-format on

    RawPlugin plugin;
    ASSERT_TRUE (plugin.connected);
    // The state saved before any malformed input, which every case must leave unchanged.
    const auto before = componentState (*plugin.component);
    ASSERT_GT (before.getSize(), 0u);

    for (const auto& c : cases)
    {
        // A mutable copy, since the stream is built from a non-const pointer.
        auto state = c.state;
        Steinberg::MemoryStream stream (state.data(), (Steinberg::TSize) state.size());
        // The result is not checked; the effect is measured by saving the state again.
        plugin.component->setState (&stream);
        // Each case is compared with the original state, not with the previous case, so any partly
        // applied input shows.
        EXPECT_EQ (componentState (*plugin.component), before) << c.name;
    }

    // After all the cases, the instance must still start and pass a block unchanged.
    RawProcessing processing (plugin);
    ASSERT_TRUE (processing.start (Steinberg::Vst::SpeakerArr::kStereo, 512));
    HostBlock block (2, 512);
    EXPECT_TRUE (block.process (*processing.processor));
    EXPECT_TRUE (block.outputEqualsInput());
}

// Whatever length a host set up for (none at all included), every block it then delivers passes
// unchanged: a longer one in slices of the prepared length.
TEST (HostFramework, BlocksPassUnchangedWhateverTheHostSetUpFor)
{
    struct Case
    {
        Steinberg::int32 setUp;
        int delivered;
        bool inPlace;
    };

    // For example, 65536 samples after setting up for 16 means 4096 slices. 0 is no length at all,
    // and 0x7fffffff is the largest int32.
    for (const auto& c : { Case { 16, 65536, false }, Case { 64, 16384, true }, Case { 0, 4, false }, Case { 0, 4, true },
                           Case { 0, 3000, false }, Case { 1, 4, false }, Case { 0x7fffffff, 512, false } })
    {
        RawPlugin plugin;
        ASSERT_TRUE (plugin.connected);
        RawProcessing processing (plugin);
        // Every case, including a set-up length of 0, must start successfully.
        ASSERT_TRUE (processing.start (Steinberg::Vst::SpeakerArr::kStereo, c.setUp));

        // Several blocks, so that state kept between them shows too.
        for (int i = 0; i < 3; ++i)
        {
            // A new block each time but with the same seed, so all three carry the same samples
            // and only state kept between blocks differs.
            HostBlock block (2, c.delivered, c.inPlace);
            EXPECT_TRUE (block.process (*processing.processor)) << c.delivered << " samples after setting up for " << c.setUp;
            EXPECT_TRUE (block.outputEqualsInput()) << c.delivered << " samples after setting up for " << c.setUp
                                                    << (c.inPlace ? ", in place" : ", separate buffers") << ", block " << i;
        }
    }
}

// A host built on the framework's hosting code of this version passes the size of the track name's
// buffer in bytes where characters are meant, and so writes names of 128 characters or more past
// it. Names of every length leave the instance working.
TEST (HostFramework, TrackNamesOfAnyLengthLeaveTheInstanceWorking)
{
    // Lengths on both sides of 128 characters.
    for (const int length : { 127, 128, 256, 1000 })
    {
        auto plugin = loadPlugin (48000.0, 512);
        ASSERT_NE (plugin, nullptr);
        juce::AudioProcessor::TrackProperties track;
        track.name = juce::String::repeatedString ("n", length);
        track.colour = juce::Colours::orange;
        // The framework's hosting passes the name and colour on to the plug-in.
        plugin->updateTrackProperties (track);
        // Lets message-thread work from the update run before processing.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        plugin->prepareToPlay (48000.0, 512);
        juce::MidiBuffer midi;
        auto buffer = noise (2, 512, (unsigned) length);
        const auto original = buffer;
        plugin->processBlock (buffer, midi);
        EXPECT_TRUE (bitIdentical (buffer, original)) << length << " characters";

        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        // The instance must still save a state after the long name.
        EXPECT_GT (state.getSize(), 0u) << length << " characters";
    }
}

int main (int argc, char** argv)
{
    // InitGoogleTest removes the test framework's own flags from argv, so argv[1] is the bundle
    // path when one is given.
    testing::InitGoogleTest (&argc, argv);

    // The bundle to load: the first argument (test discovery runs without it).
    if (argc >= 2)
        bundlePath = juce::File (argv[1]).getFullPathName();

    // Sets up the framework, including its message manager, which runDispatchLoopUntil needs, for
    // as long as the tests run.
    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
