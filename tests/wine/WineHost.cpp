// A small VST3 host for the Windows build of the plug-in, run under Wine. It drives the DLL
// through the bare VST3 interfaces the way a DAW does: module entry, factory, component and
// controller, buses, parameters, processing, state, editor view and module exit. Written against
// the VST3 SDK interfaces only (no framework), so it sees exactly what a Windows host sees.
//
//   usage: WineHost.exe <path of Ostrel.vst3 DLL> [--editor <image path prefix>]
//
// With --editor it also opens the editor view and writes <prefix>-screen.bmp (the window as the
// screen shows it) and <prefix>-opengl.bmp (what the editor rendered into its OpenGL window).
//
// Prints one PASS/FAIL line per check and a closing "N passed, N failed" line; exits non-zero
// on any failure.

#define INIT_CLASS_IID

#include <windows.h>
#include <objbase.h>
#include <GL/gl.h>

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/vstspeaker.h"

// The FUID implementation behind the interface IDs above (part of the interface sources).
#include "pluginterfaces/base/funknown.cpp"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{
//==============================================================================
int passed = 0, failed = 0;

/** Records and prints one check. Returns the condition, so a caller can stop early. */
bool check (bool ok, const char* format, ...)
{
    // Formats into a fixed 512-byte buffer, so a longer message is cut to 511 characters; the
    // flush after printing keeps each PASS or FAIL line in order in the log even when a later call
    // into the plug-in ends the process.
    char text[512];
    va_list args;
    va_start (args, format);
    std::vsnprintf (text, sizeof (text), format, args);
    va_end (args);
    std::printf ("%s: %s\n", ok ? "PASS" : "FAIL", text);
    std::fflush (stdout);
    // The conditional picks the counter itself, so exactly one of the two totals grows; main
    // prints both at the end and returns non-zero when any check has failed.
    ++(ok ? passed : failed);
    return ok;
}

/** UTF-16 text (Windows and VST3 strings: char16 is wchar_t here) as UTF-8. */
std::string toUtf8 (const wchar_t* text)
{
    // The buffer starts zeroed and the conversion is given one byte less than its size, so the
    // last byte is never written and the result always ends in a zero.
    char buffer[1024] = {};
    WideCharToMultiByte (CP_UTF8, 0, text, -1, buffer, (int) sizeof (buffer) - 1, nullptr, nullptr);
    return buffer;
}

/** A class ID in the usual COM text form, as Windows itself formats a GUID (without braces). */
std::string classIdText (const TUID id)
{
    // A TUID is 16 raw bytes, which on Windows are laid out as a COM GUID, so the bytes copy
    // straight into a GUID and StringFromGUID2 can format them; checkFactory compares this text
    // with its expected class IDs.
    GUID guid;
    std::memcpy (&guid, id, sizeof (guid));
    wchar_t text[64] = {};
    StringFromGUID2 (guid, text, 64);
    const auto s = toUtf8 (text);
    // Drops the first and last character, the braces StringFromGUID2 puts around the ID; a text of
    // two characters or fewer, as when the conversion produced nothing, is returned unchanged.
    return s.size() > 2 ? s.substr (1, s.size() - 2) : s;
}

//==============================================================================
/** Host-side objects live for the whole run; reference counts are kept but never free them. */
template <class Interface>
struct HostObject : public Interface
{
    // Answers only for FUnknown and the one interface the object wraps; any other ID clears obj
    // and returns kNoInterface, as the COM rules expect of a failed query.
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, Interface::iid))
        {
            // A successful query hands the caller a reference of its own, which it later releases,
            // so the count goes up here.
            addRef();
            *obj = static_cast<Interface*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    // Counts go up and down but reaching zero deletes nothing: these objects are plain locals,
    // freed when their scope ends, not by release().
    uint32 PLUGIN_API addRef() override { return (uint32) ++refCount; }
    uint32 PLUGIN_API release() override { return (uint32) --refCount; }

    // Starts at 1, standing for the creator's own reference.
    int refCount = 1;
};

/** The host application object handed to initialize(). */
struct HostApplication : public HostObject<Vst::IHostApplication>
{
    // The literal is copied whole, terminating zero included; it is far shorter than the 128
    // characters a String128 holds.
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const wchar_t text[] = L"Ostrel Wine host";
        std::memcpy (name, text, sizeof (text));
        return kResultOk;
    }

    // The host makes no objects for the plug-in (messages, attribute lists); every request gets a
    // null pointer and kResultFalse.
    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }
};

/** Takes the controller's edits and restart requests; counts them. */
struct ComponentHandler : public HostObject<Vst::IComponentHandler>
{
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    // Edits are counted but never judged; main prints the count after every test has run.
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override
    {
        ++edits;
        return kResultOk;
    }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent (int32) override
    {
        // Restart requests are counted the same way and printed beside the edits.
        ++restarts;
        return kResultOk;
    }

    int edits = 0, restarts = 0;
};

/** A growable in-memory stream, as hosts use for saving and restoring states. */
struct MemoryStream : public HostObject<IBStream>
{
    // Copies whatever is left after the position, at most numBytes: with 10 bytes stored, position
    // 8 and 4 asked for, n is 2 and the position ends at 10; at or past the end n is zero or
    // below, nothing is copied, zero bytes are reported and the call still returns kResultOk.
    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto n = (int32) std::min<int64> (numBytes, (int64) data.size() - position);
        if (n > 0)
            std::memcpy (buffer, data.data() + position, (size_t) n);
        position += std::max (n, 0);
        if (numBytesRead != nullptr)
            *numBytesRead = std::max (n, 0);
        return kResultOk;
    }

    // Writes at the position and grows the buffer to fit; after a seek past the end the gap is
    // filled with zero bytes, since resizing a char vector zero-fills the new part.
    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return kInvalidArgument;
        if ((size_t) (position + numBytes) > data.size())
            data.resize ((size_t) (position + numBytes));
        std::memcpy (data.data() + position, buffer, (size_t) numBytes);
        position += numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        // Set counts from 0, current from the position, and any other mode from the end; only a
        // resulting position below zero is refused, so a seek past the end is allowed and later
        // reads give zero bytes.
        const int64 base = mode == kIBSeekSet ? 0 : (mode == kIBSeekCur ? position : (int64) data.size());
        if (base + pos < 0)
            return kInvalidArgument;
        position = base + pos;
        if (result != nullptr)
            *result = position;
        return kResultOk;
    }

    // Expects a non-null pointer; unlike read, write and seek, there is no null test here.
    tresult PLUGIN_API tell (int64* pos) override
    {
        *pos = position;
        return kResultOk;
    }

    // The stored bytes; the state tests compare these vectors byte for byte between saves.
    std::vector<char> data;
    int64 position = 0;
};

/** One parameter's changes within a block. */
struct ParamQueue : public HostObject<Vst::IParamValueQueue>
{
    // Holds a single point: one new normalised value for one parameter at one sample offset within
    // the block.
    ParamQueue (Vst::ParamID paramId, int32 offset, Vst::ParamValue v) : id (paramId), sampleOffset (offset), value (v) {}

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return 1; }

    // Only index 0 exists; any other index is answered with kResultFalse and leaves offset and
    // value untouched.
    tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& v) override
    {
        if (index != 0)
            return kResultFalse;
        offset = sampleOffset;
        v = value;
        return kResultOk;
    }

    // The host's queues are read-only to the plug-in, so adding a point always fails.
    tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }

    Vst::ParamID id;
    int32 sampleOffset;
    Vst::ParamValue value;
};

/** The parameter changes the host sends with one block. */
struct ParamChanges : public HostObject<Vst::IParameterChanges>
{
    int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        // An index out of range gives null; a valid index points into the vector, which stays put
        // because queues are only added before the block is handed to process().
        return index >= 0 && index < (int32) queues.size() ? &queues[(size_t) index] : nullptr;
    }

    // The host supplies no output changes, so the plug-in cannot add any.
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

    std::vector<ParamQueue> queues;
};

//==============================================================================
constexpr Vst::ParamID timeId = 3560141, resId = 112800, levelId = 102865796,
                       showSettingsId = 518015520, showLogoId = 1809373736, bypassId = 1652125811;

// Null for a null source or a failed query; on success the caller owns one new reference and must
// release it, as Instance::destroy does for each interface obtained this way.
template <class Interface, class Source>
Interface* queryFrom (Source* source)
{
    void* obj = nullptr;
    if (source == nullptr || source->queryInterface (Interface::iid, &obj) != kResultOk)
        return nullptr;
    return static_cast<Interface*> (obj);
}

/** One plug-in instance: component, its processor interface and the connected controller. */
struct Instance
{
    // All pointers stay null until create() fills them one by one, and destroy() releases only
    // those that are set, so an instance that failed halfway can still be destroyed.
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;

    /** Creates and connects both halves as a host does; false (with a failed check) on any error. */
    bool create (IPluginFactory* factory, const TUID componentId, FUnknown* host, Vst::IComponentHandler* handler)
    {
        // Each creation step is a check of its own and the first failure returns false, leaving
        // the steps already done for destroy() to undo.
        void* obj = nullptr;
        if (! check (factory->createInstance (componentId, Vst::IComponent::iid, &obj) == kResultOk && obj != nullptr,
                     "the factory creates the audio processor component"))
            return false;

        component = static_cast<Vst::IComponent*> (obj);

        if (! check (component->initialize (host) == kResultOk, "the component initialises"))
            return false;

        // A second reference to the same object as the component, kept and released separately.
        processor = queryFrom<Vst::IAudioProcessor> (component);
        if (! check (processor != nullptr, "the component is an audio processor"))
            return false;

        // The component names its controller's class and the host creates that class from the same
        // factory, as a host does for a component with a separate controller.
        TUID controllerId;
        if (! check (component->getControllerClassId (controllerId) == kResultOk, "the component names its controller class"))
            return false;

        obj = nullptr;
        if (! check (factory->createInstance (controllerId, Vst::IEditController::iid, &obj) == kResultOk && obj != nullptr,
                     "the factory creates the edit controller"))
            return false;

        controller = static_cast<Vst::IEditController*> (obj);

        if (! check (controller->initialize (host) == kResultOk, "the controller initialises"))
            return false;

        // The handler is set before the halves connect, so anything the controller sends to the
        // host from then on reaches ComponentHandler's counters.
        controller->setComponentHandler (handler);

        // Each half needs the other's connection point, and both directions are connected, since
        // each half sends messages through its own point.
        componentPoint = queryFrom<Vst::IConnectionPoint> (component);
        controllerPoint = queryFrom<Vst::IConnectionPoint> (controller);
        // The && chain stops at the first failure, so when the first connect fails the second is
        // not tried; every failure here is reported as this one failed check.
        return check (componentPoint != nullptr && controllerPoint != nullptr
                          && componentPoint->connect (controllerPoint) == kResultOk
                          && controllerPoint->connect (componentPoint) == kResultOk,
                      "component and controller connect");
    }

    /** Disconnects, terminates and releases everything, in the order hosts use. */
    void destroy()
    {
        // Both directions are disconnected before any reference goes, the reverse of create().
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        // Releases the references that queryFrom handed out for the connection points.
        if (componentPoint != nullptr) componentPoint->release();
        if (controllerPoint != nullptr) controllerPoint->release();

        if (controller != nullptr)
        {
            // The controller loses its host handler before it terminates, so no host pointer is
            // left in it, then terminates and is released before the component.
            controller->setComponentHandler (nullptr);
            controller->terminate();
            controller->release();
        }

        // The processor reference from queryFrom goes before the component's own, which is
        // terminated and released last.
        if (processor != nullptr) processor->release();

        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }

        *this = {};
    }
};

//==============================================================================
/** The DLL's version resource as Windows reads it. */
void checkVersionResource (const char* path)
{
    // The command-line path arrives as UTF-8 and the version functions take wide text; the buffer
    // holds at most MAX_PATH characters.
    wchar_t widePath[MAX_PATH];
    MultiByteToWideChar (CP_UTF8, 0, path, -1, widePath, MAX_PATH);

    DWORD handle = 0;
    // A size of zero means Windows found no version resource in the file, and the rest of the
    // checks are skipped.
    const DWORD size = GetFileVersionInfoSizeW (widePath, &handle);
    if (! check (size > 0, "the DLL has a version resource"))
        return;

    std::vector<char> info (size);
    if (! check (GetFileVersionInfoW (widePath, 0, size, info.data()) != 0, "the version resource can be read"))
        return;

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root query "\\" yields the fixed version block; its signature field is compared with the
    // constant Windows always puts there, to tell a real block from stray bytes.
    if (check (VerQueryValueW (info.data(), L"\\", (void**) &fixed, &length) && fixed != nullptr
                   && fixed->dwSignature == 0xFEEF04BD,
               "the version resource has fixed version information"))
    {
        // MAKELONG takes the low word first: the most significant DWORD holds major in its high
        // word and minor in its low one, the least significant holds patch high and 0 low; version
        // 1.2.3 gives 0x00010002 and 0x00030000.
        const DWORD expectedMS = MAKELONG (OSTREL_EXPECTED_VERSION_MINOR, OSTREL_EXPECTED_VERSION_MAJOR);
        const DWORD expectedLS = MAKELONG (0, OSTREL_EXPECTED_VERSION_PATCH);
        // A mismatch prints the four numbers as found, high and low word of each DWORD, beside the
        // expected text.
        check (fixed->dwFileVersionMS == expectedMS && fixed->dwFileVersionLS == expectedLS,
               "fixed file version is %s.0 (is %u.%u.%u.%u)", OSTREL_EXPECTED_VERSION, HIWORD (fixed->dwFileVersionMS),
               LOWORD (fixed->dwFileVersionMS), HIWORD (fixed->dwFileVersionLS), LOWORD (fixed->dwFileVersionLS));
        check (fixed->dwProductVersionMS == expectedMS && fixed->dwProductVersionLS == expectedLS,
               "fixed product version is %s.0 (is %u.%u.%u.%u)", OSTREL_EXPECTED_VERSION, HIWORD (fixed->dwProductVersionMS),
               LOWORD (fixed->dwProductVersionMS), HIWORD (fixed->dwProductVersionLS), LOWORD (fixed->dwProductVersionLS));
        check (fixed->dwFileType == VFT_DLL, "the file type is a DLL");
    }

    // The translation entry is a list of language and code-page word pairs; a length of exactly
    // two words means one pair, and only then are its values checked.
    WORD* translation = nullptr;
    if (check (VerQueryValueW (info.data(), L"\\VarFileInfo\\Translation", (void**) &translation, &length)
                   && length == 2 * sizeof (WORD),
               "the version resource has one translation"))
        check (translation[0] == 0x0409 && translation[1] == 1252,
               "the translation is US English, code page 1252 (is 0x%04X, %u)", translation[0], translation[1]);

    // clang-format off
    const struct { const wchar_t* key; const char* expected; } strings[] = {
        { L"CompanyName", "Varnhold" },   { L"FileDescription", "Ostrel" }, { L"FileVersion", OSTREL_EXPECTED_VERSION },
        { L"ProductName", "Ostrel" },     { L"ProductVersion", OSTREL_EXPECTED_VERSION },
    };
    // clang-format on

    for (const auto& s : strings)
    {
        // The string table's key is the language 0409 followed by code page 04E4, which is 1252 in
        // hexadecimal, the same pair the translation check expects.
        const std::wstring key = std::wstring (L"\\StringFileInfo\\040904E4\\") + s.key;
        wchar_t* value = nullptr;
        // A key that cannot be found becomes the text "(missing)", so the check fails with a
        // readable message rather than comparing a null pointer.
        const bool found = VerQueryValueW (info.data(), key.c_str(), (void**) &value, &length) && value != nullptr;
        const auto text = found ? toUtf8 (value) : std::string ("(missing)");
        check (text == s.expected, "version string %s is \"%s\" (is \"%s\")", toUtf8 (s.key).c_str(), s.expected, text.c_str());
    }
}

/** Factory information and the two classes; returns false if the classes cannot be used. */
bool checkFactory (IPluginFactory* factory, TUID componentId)
{
    PFactoryInfo info;
    check (factory->getFactoryInfo (&info) == kResultOk, "the factory reports its information");
    check (std::strcmp (info.vendor, "Varnhold") == 0, "factory vendor is \"Varnhold\" (is \"%s\")", info.vendor);
    // The expected value 16 is compared as a whole number; the message prints the value found for
    // comparison.
    check (info.flags == 16, "factory flags are 16 (is %d)", info.flags);
    check (std::strlen (info.url) > 0 && std::strlen (info.email) > 0, "factory web address and e-mail are set (%s, %s)",
           info.url, info.email);

    // Exactly two classes are required; otherwise false is returned before any class is read, and
    // main runs no instance tests.
    if (! check (factory->countClasses() == 2, "the factory has two classes (has %d)", factory->countClasses()))
        return false;

    // The second factory interface gives PClassInfo2, with sub-categories, vendor, version and SDK
    // version; its reference is released before returning.
    auto* factory2 = queryFrom<IPluginFactory2> (factory);
    if (! check (factory2 != nullptr, "the factory has the second factory interface"))
        return false;

    // Rows in class-index order: class 0 must be the component and class 1 its controller.
    const struct
    {
        const char* category;
        const char* id;
    } expected[] = {
        { "Audio Module Class", "5653544F-7374-6C6F-7374-72656C000000" },
        { "Component Controller Class", "5653454F-7374-6C6F-7374-72656C000000" },
    };

    bool usable = true;

    for (int32 i = 0; i < 2; ++i)
    {
        PClassInfo2 ci;
        // A class whose information cannot be read makes the factory unusable, yet the loop goes
        // on so the other class is still reported.
        if (! check (factory2->getClassInfo2 (i, &ci) == kResultOk, "class %d reports its information", i))
        {
            usable = false;
            continue;
        }

        const auto id = classIdText (ci.cid);
        std::printf ("class %d: \"%s\" \"%s\" id %s, sub-categories \"%s\", vendor \"%s\", version \"%s\", SDK \"%s\", cardinality 0x%X, flags %u\n",
                     i, ci.category, ci.name, id.c_str(), ci.subCategories, ci.vendor, ci.version, ci.sdkVersion,
                     (unsigned) ci.cardinality, (unsigned) ci.classFlags);
        // check() comes first in each && so it runs and prints even when usable is already false;
        // only category and ID decide usability, while name, sub-categories, vendor, version and
        // cardinality are just reported.
        usable = check (std::strcmp (ci.category, expected[i].category) == 0, "class %d category is \"%s\"", i, expected[i].category) && usable;
        usable = check (id == expected[i].id, "class %d ID is %s (is %s)", i, expected[i].id, id.c_str()) && usable;
        check (std::strcmp (ci.name, "Ostrel") == 0, "class %d name is \"Ostrel\"", i);
        check (std::strcmp (ci.subCategories, "Analyzer") == 0, "class %d sub-categories are \"Analyzer\"", i);
        check (std::strcmp (ci.vendor, "Varnhold") == 0, "class %d vendor is \"Varnhold\"", i);
        check (std::strcmp (ci.version, OSTREL_EXPECTED_VERSION) == 0, "class %d version is \"%s\"", i, OSTREL_EXPECTED_VERSION);
        check (ci.cardinality == PClassInfo::kManyInstances && ci.classFlags == 0, "class %d allows many instances, flags 0", i);

        // Class 0's ID is copied out as the component ID; every Instance::create later in main
        // uses it.
        if (i == 0)
            std::memcpy (componentId, ci.cid, sizeof (TUID));
    }

    factory2->release();
    return usable;
}

/** Buses and host-visible parameters of a freshly created instance. */
void checkBusesAndParameters (Instance& in)
{
    // Exactly one audio bus each way and no event buses; each half is a check of its own.
    check (in.component->getBusCount (Vst::kAudio, Vst::kInput) == 1 && in.component->getBusCount (Vst::kAudio, Vst::kOutput) == 1,
           "one audio input and one audio output bus");
    check (in.component->getBusCount (Vst::kEvent, Vst::kInput) == 0 && in.component->getBusCount (Vst::kEvent, Vst::kOutput) == 0,
           "no event buses");

    for (auto dir : { Vst::kInput, Vst::kOutput })
    {
        Vst::BusInfo bus;
        const char* expected = dir == Vst::kInput ? "Input" : "Output";
        // The bus's name, channel count, type and default-active flag are only checked once its
        // information could be read.
        if (check (in.component->getBusInfo (Vst::kAudio, dir, 0, bus) == kResultOk, "%s bus information", expected))
            check (toUtf8 (bus.name) == expected && bus.channelCount == 2 && bus.busType == Vst::kMain
                       && (bus.flags & Vst::BusInfo::kDefaultActive) != 0,
                   "bus \"%s\": main, stereo, active by default (is \"%s\", %d channels)", expected,
                   toUtf8 (bus.name).c_str(), bus.channelCount);
    }

    // Expected parameters in the controller's list order: parameter i is compared with row i, so a
    // reordered list fails just as a changed one does.
    const struct
    {
        Vst::ParamID id;
        const char* title;
        int32 steps;
        double defaultValue;
        int32 flags;
    } expected[] = {
        { timeId, "Time", 0, 40.0 / 490.0, 0 },
        { resId, "Res", 7, 1.0 / 7.0, 0 },
        { levelId, "Level", 0, 0.75, 0 },
        { showSettingsId, "Show Settings", 0, 1.0, 0 },
        { showLogoId, "Show Logo", 0, 1.0, 0 },
        { bypassId, "Bypass", 1, 0.0, Vst::ParameterInfo::kCanAutomate | Vst::ParameterInfo::kIsBypass },
    };

    const auto count = in.controller->getParameterCount();
    // Stops unless there are exactly six, which also keeps expected[i] in range in the loop below.
    if (! check (count == 6, "the controller lists six parameters (lists %d)", count))
        return;

    for (int32 i = 0; i < count; ++i)
    {
        Vst::ParameterInfo p;
        in.controller->getParameterInfo (i, p);
        const auto& e = expected[i];
        // Every parameter's actual information is printed before the check, so a failure shows
        // what the controller reported.
        std::printf ("parameter %d: id %u \"%s\" steps %d default %.6f flags 0x%X\n", i, (unsigned) p.id,
                     toUtf8 (p.title).c_str(), p.stepCount, p.defaultNormalizedValue, (unsigned) p.flags);
        // Defaults are compared in normalised units within 1e-6; for example Time's default 40 /
        // 490 is about 0.0816 and Res's 1 / 7 about 0.1429.
        check (p.id == e.id && toUtf8 (p.title) == e.title && p.stepCount == e.steps
                   && std::abs (p.defaultNormalizedValue - e.defaultValue) < 1e-6 && p.flags == e.flags,
               "parameter %d is %u \"%s\", %d steps, default %.4f, flags 0x%X", i, (unsigned) e.id, e.title, e.steps,
               e.defaultValue, (unsigned) e.flags);
    }
}

//==============================================================================
/** Fills a block with noise, silence, full-scale values and denormals: a pass-through must keep every bit. */
void fillTestSignal (std::vector<float>& block, uint32_t& seed)
{
    for (size_t i = 0; i < block.size(); ++i)
    {
        // A linear congruential step modulo 2^32, as unsigned arithmetic wraps; the seed is passed
        // by reference so each call continues the sequence and successive channels and blocks get
        // different noise.
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the seed, divided by 2^23, lie in [0, 2); minus 1 they lie in [-1,
        // 1): a shifted value of 8388608 gives exactly 0.
        float v = (float) (seed >> 8) / 8388608.0f - 1.0f;

        // Positions with given remainders modulo 97 get special values instead: sample 3, 100, 197
        // and so on is a denormal, sample 7, 104 and so on is exactly 1.
        switch (i % 97)
        {
            case 3: v = 1.0e-40f; break; // denormal
            case 5: v = -0.0f; break;
            case 7: v = 1.0f; break;
            case 11: v = -1.0f; break;
            default: break;
        }

        block[i] = v;
    }
}

/** Runs blocks of several sizes through the processor (separate and in-place buffers, bypass on
    for some blocks, one parameter change sent along) and compares output to input bit for bit. */
bool processBlocks (Instance& in, int numChannels, Vst::ParamValue levelValue, Vst::ParamValue resValue)
{
    // Block sizes include a single sample and odd lengths, and never exceed the 512 samples
    // startProcessing sets up by default.
    const int blockSizes[] = { 512, 480, 1, 64, 511, 512, 256, 333, 512 };
    // The seed depends on the channel count, so the stereo and mono runs feed different noise.
    uint32_t seed = 12345u + (uint32_t) numChannels;
    bool identical = true;
    int block = 0;

    for (int size : blockSizes)
    {
        // Outputs start at 12345 in every sample, so any sample the plug-in does not write differs
        // from its input and fails the comparison.
        std::vector<std::vector<float>> inputs ((size_t) numChannels, std::vector<float> ((size_t) size));
        std::vector<std::vector<float>> outputs ((size_t) numChannels, std::vector<float> ((size_t) size, 12345.0f));

        for (auto& ch : inputs)
            fillTestSignal (ch, seed);

        // The comparison copy is taken before processing, because an in-place block overwrites the
        // inputs.
        const auto original = inputs;
        // Blocks 2, 5 and 8 run in place: their output pointers are the input buffers.
        const bool inPlace = block % 3 == 2;

        std::vector<float*> inPointers, outPointers;
        for (int c = 0; c < numChannels; ++c)
        {
            inPointers.push_back (inputs[(size_t) c].data());
            outPointers.push_back (inPlace ? inputs[(size_t) c].data() : outputs[(size_t) c].data());
        }

        Vst::AudioBusBuffers inBus, outBus;
        inBus.numChannels = outBus.numChannels = numChannels;
        inBus.channelBuffers32 = inPointers.data();
        outBus.channelBuffers32 = outPointers.data();

        // Block 0 sends level and res, which runArrangement checks later on a restored instance;
        // block 3 turns bypass on and block 5 off again, so blocks 3 and 4 run bypassed, every
        // change at sample offset 0.
        ParamChanges changes;
        if (block == 0)
        {
            changes.queues.emplace_back (levelId, 0, levelValue);
            changes.queues.emplace_back (resId, 0, resValue);
        }
        else if (block == 3 || block == 5)
        {
            changes.queues.emplace_back (bypassId, 0, block == 3 ? 1.0 : 0.0);
        }

        // Fields not set here (process context, events, output parameter changes) keep the
        // defaults ProcessData's constructor gives them.
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = size;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = &changes;

        // A refused block ends the run with one failed check and returns false, which makes the
        // caller's bit-for-bit check fail as well.
        if (in.processor->process (data) != kResultOk)
        {
            check (false, "process() accepts a block of %d samples", size);
            return false;
        }

        // Every channel of every block is compared, but only the first difference is printed; the
        // loop keeps going so the later parameter changes still reach the plug-in.
        for (int c = 0; c < numChannels; ++c)
            if (std::memcmp (outPointers[(size_t) c], original[(size_t) c].data(), (size_t) size * sizeof (float)) != 0)
            {
                if (identical)
                    std::printf ("block %d (%d samples, %s, channel %d): output differs from input\n", block, size,
                                 inPlace ? "in place" : "separate buffers", c);
                identical = false;
            }

        ++block;
    }

    return identical;
}

/** Sets an instance up for 48 kHz processing in the given arrangement and activates it. */
bool startProcessing (Instance& in, Vst::SpeakerArrangement arrangement, const char* name, int32 maxSamplesPerBlock = 512)
{
    // The same arrangement on input and output; only kResultTrue counts as accepted.
    Vst::SpeakerArrangement ins[] = { arrangement }, outs[] = { arrangement };
    if (! check (in.processor->setBusArrangements (ins, 1, outs, 1) == kResultTrue, "%s: the arrangement is accepted", name))
        return false;

    // ProcessSetup's fields in order: process mode, sample size, largest block in samples, sample
    // rate.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxSamplesPerBlock, 48000.0 };
    check (in.processor->canProcessSampleSize (Vst::kSample32) == kResultTrue, "%s: 32-bit samples are supported", name);

    if (! check (in.processor->setupProcessing (setup) == kResultOk, "%s: processing set up at 48 kHz, %d samples", name,
                 (int) maxSamplesPerBlock))
        return false;

    // Reading the arrangement back after setup shows whether the plug-in kept what it accepted.
    Vst::SpeakerArrangement actualIn = 0, actualOut = 0;
    in.processor->getBusArrangement (Vst::kInput, 0, actualIn);
    in.processor->getBusArrangement (Vst::kOutput, 0, actualOut);
    check (actualIn == arrangement && actualOut == arrangement, "%s: the buses report the arrangement", name);

    // Both activations are attempted and a failure is only reported; the component is still
    // activated after it.
    const bool busesOn = in.component->activateBus (Vst::kAudio, Vst::kInput, 0, true) == kResultOk
                         && in.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true) == kResultOk;
    check (busesOn, "%s: both audio buses activate", name);

    // Activation comes before processing starts, and the && skips setProcessing when activation
    // fails.
    return check (in.component->setActive (true) == kResultOk, "%s: the component activates", name)
           && check (in.processor->setProcessing (true) == kResultOk, "%s: processing starts", name);
}

/** Stops processing and deactivates the component. */
void stopProcessing (Instance& in)
{
    // The reverse of startProcessing: processing stops before the component is deactivated.
    in.processor->setProcessing (false);
    in.component->setActive (false);
}

/** The full audio and state round for one arrangement: process, save, restore into a second instance. */
void runArrangement (IPluginFactory* factory, const TUID componentId, FUnknown* host, Vst::IComponentHandler* handler,
                     Vst::SpeakerArrangement arrangement, int numChannels, const char* name,
                     Vst::ParamValue levelValue, Vst::ParamValue resValue)
{
    Instance a;
    // A failed create still gets destroy() to release whatever was made before the failure.
    if (! a.create (factory, componentId, host, handler))
    {
        a.destroy();
        return;
    }

    // The bus and parameter layout is checked once, on the stereo run only.
    if (numChannels == 2)
        checkBusesAndParameters (a);

    // A failure to start processing skips the audio but not the state round below.
    if (startProcessing (a, arrangement, name))
    {
        check (processBlocks (a, numChannels, levelValue, resValue),
               "%s: every output block equals its input bit for bit (separate and in-place buffers, bypass on and off)", name);
        stopProcessing (a);
    }

    // The state is saved after processing, so it should carry the level and res values sent with
    // block 0.
    MemoryStream saved;
    const auto saveResult = a.component->getState (&saved);
    check (saveResult == kResultOk && ! saved.data.empty(), "%s: the component saves its state (%d bytes)", name,
           (int) saved.data.size());

    // The saved bytes are searched as raw text for the opening tag of the settings tree.
    const std::string blob (saved.data.begin(), saved.data.end());
    check (blob.find ("<OstrelSettings") != std::string::npos, "%s: the saved state carries the settings tree", name);

    Instance b;
    if (b.create (factory, componentId, host, handler))
    {
        // The second instance gets the same arrangement before restoring, as a host would; the
        // result is not checked here.
        Vst::SpeakerArrangement ins[] = { arrangement }, outs[] = { arrangement };
        b.processor->setBusArrangements (ins, 1, outs, 1);

        // Every reader advances the shared position, so the stream is rewound before the component
        // reads it and again before the controller does.
        saved.position = 0;
        check (b.component->setState (&saved) == kResultOk, "%s: a second instance restores the state", name);
        // The framework's controller answers "not implemented" here (its SDK base class's answer)
        // after taking the values over, so only the values are checked.
        saved.position = 0;
        b.controller->setComponentState (&saved);

        const auto level = b.controller->getParamNormalized (levelId);
        const auto res = b.controller->getParamNormalized (resId);
        // The restored values must match those sent while processing, in normalised units: stereo
        // sends level 0.25 and res 3 / 7, about 0.4286.
        check (std::abs (level - levelValue) < 1e-6 && std::abs (res - resValue) < 1e-6,
               "%s: the restored instance has the values sent while processing (level %.4f, res %.4f; is %.4f, %.4f)",
               name, levelValue, resValue, level, res);

        // Saving again and comparing whole byte vectors shows the restore lost nothing and the
        // save comes out the same each time.
        MemoryStream again;
        b.component->getState (&again);
        check (again.data == saved.data, "%s: the restored instance saves the same bytes", name);

        // The restored instance also runs the full set of blocks, including its own level and res
        // changes and bypass on and off.
        if (startProcessing (b, arrangement, name))
        {
            check (processBlocks (b, numChannels, levelValue, resValue), "%s: the restored instance passes audio bit for bit", name);
            stopProcessing (b);
        }
    }

    // The second instance goes first, the reverse of creation; destroy() is harmless on an
    // instance whose create failed.
    b.destroy();
    a.destroy();
    std::printf ("%s: both instances torn down\n", name);
}

//==============================================================================
/** Component states whose length fields do not fit the state (VST 2 compatible container, its
    private-data trailer, a VST3 preset's chunk list): restoring one must change nothing. Then
    blocks longer than the host set up for, none at all included: the audio must pass unchanged. */
void runOddStatesAndLongBlocks (IPluginFactory* factory, const TUID componentId, FUnknown* host, Vst::IComponentHandler* handler)
{
    // A four-character tag and 36 filler characters, built in code rather than written out.
    const std::string presetHeader = std::string ("VST3") + std::string (36, '0');
    // Each state is built with an explicit length because the literals hold zero bytes, which
    // would otherwise end the string early.
    const struct
    {
        const char* name;
        std::string state;
    } cases[] = {
        // clang-format off
        { "VST 2 header whose length runs far past the state", std::string ("VstW\x7f\xff\xff\xf0\0\0\0\0\0\0\0\0", 16) },
        { "bank header shorter than a bank", std::string ("CcnK\0\0\0\x20" "FBCh", 12) },
        { "private-data trailer far larger than the state", std::string ("xxxx\0\0\xff\x7f\0\0\0\0" "JUCEPrivateData", 27) },
        { "preset chunk list far past the state", presetHeader + std::string ("\0\0\xff\x7f" "0000", 8) },
        // clang-format on
    };

    Instance in;
    if (in.create (factory, componentId, host, handler))
    {
        MemoryStream before;
        // The state before any odd state is the reference each case is compared with.
        in.component->getState (&before);

        for (const auto& c : cases)
        {
            MemoryStream odd;
            odd.data.assign (c.state.begin(), c.state.end());
            // Whether setState accepts or refuses the bytes is not judged; only the state saved
            // afterwards, which must equal the first, is.
            in.component->setState (&odd);
            MemoryStream after;
            in.component->getState (&after);
            check (after.data == before.data, "odd state (%s): the instance keeps its state", c.name);
        }
    }
    // Destroyed after the loop even when create failed, since destroy() copes with a partial
    // instance.
    in.destroy();

    // Each case names the largest block set up, the block actually sent and whether it runs in
    // place: 65536 samples after setting up for 16 is 4096 times the set-up size, and two cases
    // set up for no samples at all.
    const struct
    {
        int32 setUp;
        int samples;
        bool inPlace;
    } blocks[] = { { 16, 65536, false }, { 64, 16384, true }, { 0, 4, false }, { 0, 4, true } };

    for (const auto& b : blocks)
    {
        // A fresh instance for each case, so no case's state carries into the next.
        Instance longBlocks;
        if (longBlocks.create (factory, componentId, host, handler)
            && startProcessing (longBlocks, Vst::SpeakerArr::kStereo, "long block", b.setUp))
        {
            // Every case starts from the same seed; left and right continue one sequence, so the
            // two channels differ.
            uint32_t seed = 99u;
            std::vector<float> left ((size_t) b.samples), right ((size_t) b.samples);
            fillTestSignal (left, seed);
            fillTestSignal (right, seed);
            const auto originalLeft = left, originalRight = right;
            // Output buffers start at 12345 so unwritten samples show up as differences.
            std::vector<float> outLeft ((size_t) b.samples, 12345.0f), outRight ((size_t) b.samples, 12345.0f);

            float* inputs[] = { left.data(), right.data() };
            // In place, the output pointers are the input buffers themselves; the comparison below
            // then reads the processed inputs.
            float* outputs[] = { b.inPlace ? left.data() : outLeft.data(), b.inPlace ? right.data() : outRight.data() };
            Vst::AudioBusBuffers inBus, outBus;
            inBus.numChannels = outBus.numChannels = 2;
            inBus.channelBuffers32 = inputs;
            outBus.channelBuffers32 = outputs;
            Vst::ProcessData data;
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = b.samples;
            data.numInputs = data.numOutputs = 1;
            data.inputs = &inBus;
            data.outputs = &outBus;

            // No parameter changes accompany this block: inputParameterChanges stays at its
            // default.
            const bool processed = longBlocks.processor->process (data) == kResultOk;
            // Both channels must equal their copies taken before processing, and process() must
            // have returned kResultOk.
            const bool unchanged = std::memcmp (outputs[0], originalLeft.data(), left.size() * sizeof (float)) == 0
                                   && std::memcmp (outputs[1], originalRight.data(), right.size() * sizeof (float)) == 0;
            check (processed && unchanged, "a block of %d samples after setting up for %d passes unchanged (%s)", b.samples,
                   (int) b.setUp, b.inPlace ? "in place" : "separate buffers");
            stopProcessing (longBlocks);
        }
        longBlocks.destroy();
    }
}

//==============================================================================
/** Asks Wine's OpenGL for a context on a scratch window; prints the renderer or why it failed. */
std::string probeOpenGL()
{
    // A hidden popup of the predefined STATIC class, which needs no class registration; it only
    // exists to own a device context.
    HWND window = CreateWindowExW (0, L"STATIC", L"gl probe", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    HDC dc = GetDC (window);
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof (pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cAlphaBits = 8;
    pfd.cDepthBits = 16;

    // The text always names the first step that failed, and is replaced by the renderer text only
    // when a context becomes current.
    std::string result = "no pixel format";
    const int format = ChoosePixelFormat (dc, &pfd);

    if (format != 0 && SetPixelFormat (dc, format, &pfd))
    {
        result = "no context";
        // A context must be current before glGetString answers; either string may come back null,
        // shown as "?".
        if (HGLRC context = wglCreateContext (dc))
        {
            if (wglMakeCurrent (dc, context))
            {
                const auto* renderer = reinterpret_cast<const char*> (glGetString (GL_RENDERER));
                const auto* version = reinterpret_cast<const char*> (glGetString (GL_VERSION));
                result = std::string (renderer != nullptr ? renderer : "?") + ", OpenGL " + (version != nullptr ? version : "?");
                // The context is released from the thread before it is deleted.
                wglMakeCurrent (nullptr, nullptr);
            }
            wglDeleteContext (context);
        }
    }

    // The device context goes back before the window is destroyed.
    ReleaseDC (window, dc);
    DestroyWindow (window);
    return result;
}

/** Pumps the message loop for a while, as a host's UI thread does. */
void pumpMessages (DWORD milliseconds)
{
    // Each pass delivers every queued message, then sleeps 5 ms, until about the given
    // milliseconds have passed on the tick counter.
    const auto end = GetTickCount() + milliseconds;

    while (GetTickCount() < end)
    {
        MSG msg;
        while (PeekMessageW (&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&msg);
            DispatchMessageW (&msg);
        }
        Sleep (5);
    }
}

/** The host window's side of the editor view: follows the view's resize requests. */
struct PlugFrame : public HostObject<IPlugFrame>
{
    // Turns the client size the view asks for into the outer size of a window with the host
    // window's style, resizes the window in place and then tells the view its new size, returning
    // the view's own answer.
    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
    {
        ++resizes;
        RECT r { 0, 0, newSize->getWidth(), newSize->getHeight() };
        AdjustWindowRect (&r, WS_OVERLAPPEDWINDOW, FALSE);
        SetWindowPos (window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
        return view->onSize (newSize);
    }

    // The host window the view is attached to; runEditor sets it before handing the frame to the
    // view.
    HWND window = nullptr;
    int resizes = 0;
};

/** Windows inside the host window; the first one with a pixel format is the editor's OpenGL window. */
struct ChildWindows
{
    int count = 0;
    HWND openGLWindow = nullptr;

    // Callback for EnumChildWindows, which passes the ChildWindows object through LPARAM; every
    // window is counted and returning TRUE keeps the enumeration going.
    static BOOL CALLBACK visit (HWND child, LPARAM self)
    {
        auto& windows = *reinterpret_cast<ChildWindows*> (self);
        ++windows.count;

        if (windows.openGLWindow == nullptr)
        {
            HDC dc = GetDC (child);
            // A window only has a pixel format once one has been set on it for OpenGL, so the
            // first such child is taken as the editor's OpenGL window.
            if (GetPixelFormat (dc) != 0)
                windows.openGLWindow = child;
            ReleaseDC (child, dc);
        }

        return TRUE;
    }
};

/** A captured image: 32-bit pixels (0x00RRGGBB), top row first. */
struct Capture
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    // Written as a 32-bit uncompressed bitmap whose negative height marks rows stored top first,
    // matching the pixel order; 4-byte pixels need no row padding, and a file that cannot be
    // opened is skipped without a word.
    void saveBmp (const std::string& path) const
    {
        BITMAPINFOHEADER info = {};
        info.biSize = sizeof (info);
        info.biWidth = width;
        info.biHeight = -height;
        info.biPlanes = 1;
        info.biBitCount = 32;
        info.biCompression = BI_RGB;

        BITMAPFILEHEADER header = {};
        header.bfType = 0x4D42;
        header.bfOffBits = sizeof (BITMAPFILEHEADER) + sizeof (BITMAPINFOHEADER);
        // Headers plus 4 bytes a pixel: a 960 x 360 capture holds 1,382,400 pixel bytes after the
        // two headers.
        header.bfSize = header.bfOffBits + (DWORD) (pixels.size() * 4);

        if (FILE* f = std::fopen (path.c_str(), "wb"))
        {
            std::fwrite (&header, sizeof (header), 1, f);
            std::fwrite (&info, sizeof (info), 1, f);
            std::fwrite (pixels.data(), 4, pixels.size(), f);
            std::fclose (f);
        }
    }

    /** Share of the window background colour 0x080808 and of other colours (not black or white). */
    void describe (const char* what, double& background, double& other) const
    {
        size_t bg = 0, rest = 0;
        for (auto p : pixels)
        {
            // The top byte is masked off, so only the colour decides where a pixel is counted.
            const auto rgb = p & 0xFFFFFFu;
            // Pure black and pure white count towards neither share.
            if (rgb == 0x080808u)
                ++bg;
            else if (rgb != 0u && rgb != 0xFFFFFFu)
                ++rest;
        }

        // An empty capture divides by 1, giving shares of 0 rather than a division by zero.
        const double total = pixels.empty() ? 1.0 : (double) pixels.size();
        background = (double) bg / total;
        other = (double) rest / total;
        std::printf ("%s %d x %d: %.1f%% background 0x080808, %.1f%% other colours\n", what, width, height,
                     100.0 * background, 100.0 * other);
    }
};

/** What the screen shows of a window's client area (GDI copy from the screen). */
Capture captureScreen (HWND window)
{
    Capture c;
    RECT client;
    GetClientRect (window, &client);
    c.width = client.right;
    c.height = client.bottom;
    // BitBlt from the screen's device context takes screen coordinates, so the client area's
    // origin is converted first.
    POINT origin { 0, 0 };
    ClientToScreen (window, &origin);

    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = c.width;
    // A negative height makes the section top-down, so its rows arrive top first as Capture
    // expects.
    bmi.bmiHeader.biHeight = -c.height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;

    HDC screen = GetDC (nullptr);
    HDC memory = CreateCompatibleDC (screen);
    void* bits = nullptr;
    // A DIB section gives direct access to its bits, which are copied out below.
    HBITMAP bitmap = CreateDIBSection (screen, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* old = SelectObject (memory, bitmap);
    BitBlt (memory, 0, 0, c.width, c.height, screen, origin.x, origin.y, SRCCOPY);
    // GDI may batch drawing calls; flushing makes sure the copy has landed before the bits are
    // read.
    GdiFlush();

    c.pixels.resize ((size_t) c.width * (size_t) c.height);
    std::memcpy (c.pixels.data(), bits, c.pixels.size() * sizeof (uint32_t));

    // The original bitmap goes back into the memory context before the section is deleted.
    SelectObject (memory, old);
    DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (nullptr, screen);
    return c;
}

/** Reads one colour buffer of the current OpenGL drawable, top row first. */
Capture readBuffer (GLenum buffer, int width, int height)
{
    Capture c;
    c.width = width;
    c.height = height;
    std::vector<uint32_t> rows ((size_t) width * (size_t) height);
    glReadBuffer (buffer);
    // Pack alignment 4 means rows of 4-byte pixels need no padding, so the read fills exactly
    // width times height words.
    glPixelStorei (GL_PACK_ALIGNMENT, 4);
    // BGRA bytes read as little-endian 32-bit words give the same 0x00RRGGBB layout as the GDI
    // capture, so both go through describe() and saveBmp() alike.
    glReadPixels (0, 0, width, height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, rows.data());

    // OpenGL rows run bottom to top.
    c.pixels.resize (rows.size());
    // Result row y comes from read row height - 1 - y: for a height of 360, the top row 0 is taken
    // from row 359.
    for (int y = 0; y < height; ++y)
        std::memcpy (&c.pixels[(size_t) y * (size_t) width], &rows[(size_t) (height - 1 - y) * (size_t) width],
                     (size_t) width * sizeof (uint32_t));

    return c;
}

/** Number of pixels that are not black. */
size_t countLit (const Capture& c)
{
    size_t n = 0;
    for (auto p : c.pixels)
        n += (p & 0xFFFFFFu) != 0 ? 1 : 0;
    return n;
}

/** What the editor last rendered into its OpenGL window, read through a context of our own on the
    same window (a drawable's buffers are shared between contexts). The front buffer is what was
    presented; where the window system never received it (Wine's child windows here), Mesa's
    software rasteriser still holds the last frame in the back buffer, so the fuller one is kept. */
Capture readOpenGLWindow (HWND window, const char*& bufferName)
{
    Capture result;
    RECT client;
    GetClientRect (window, &client);
    HDC dc = GetDC (window);

    // A context of this program's own on the editor's window works because the window already
    // carries a pixel format.
    if (HGLRC context = wglCreateContext (dc))
    {
        if (wglMakeCurrent (dc, context))
        {
            const auto front = readBuffer (GL_FRONT, client.right, client.bottom);
            const auto back = readBuffer (GL_BACK, client.right, client.bottom);
            // A tie keeps the front buffer.
            const bool useBack = countLit (back) > countLit (front);
            result = useBack ? back : front;
            bufferName = useBack ? "back buffer" : "front buffer";
            wglMakeCurrent (nullptr, nullptr);
        }

        wglDeleteContext (context);
    }

    ReleaseDC (window, dc);
    return result;
}

/** Opens the editor in a Win32 window, feeds audio while it runs, captures it, closes it. */
void runEditor (IPluginFactory* factory, const TUID componentId, FUnknown* host, ComponentHandler* handler,
                const std::string& imagePrefix)
{
    // The probe only reports what OpenGL this Wine offers; nothing is checked on it.
    std::printf ("OpenGL under this Wine: %s\n", probeOpenGL().c_str());

    Instance in;
    // Creating and starting are both needed; when either fails, the instance is destroyed and the
    // editor test ends.
    if (! in.create (factory, componentId, host, handler) || ! startProcessing (in, Vst::SpeakerArr::kStereo, "editor"))
    {
        in.destroy();
        return;
    }

    // The view may come back null; every later step needs it, so its absence ends the test after
    // tearing the instance down.
    IPlugView* view = in.controller->createView (Vst::ViewType::kEditor);
    if (! check (view != nullptr, "the controller creates an editor view"))
    {
        stopProcessing (in);
        in.destroy();
        return;
    }

    check (view->isPlatformTypeSupported (kPlatformTypeHWND) == kResultTrue, "the view supports Win32 windows");
    ViewRect size;
    const auto sizeResult = view->getSize (&size);
    // The size reported here also sets the host window's size below.
    check (sizeResult == kResultOk && size.getWidth() == 960 && size.getHeight() == 360,
           "the view opens at 960 x 360 (reports %d x %d)", size.getWidth(), size.getHeight());
    check (view->canResize() == kResultTrue, "the view is resizable");

    // Grown by the frame and caption of the window style, so that the window's client area is
    // exactly the view's size.
    RECT r { 0, 0, size.getWidth(), size.getHeight() };
    AdjustWindowRect (&r, WS_OVERLAPPEDWINDOW, FALSE);
    // WS_CLIPCHILDREN keeps the host window's own painting out of the area of its child windows,
    // the editor's included.
    HWND window = CreateWindowExW (0, L"STATIC", L"Ostrel", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                                   r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleW (nullptr), nullptr);
    PlugFrame frame;
    frame.window = window;
    // The frame is handed over before attaching, so resize requests from the view can already
    // reach the host window.
    view->setFrame (&frame);

    const auto attachResult = view->attached (window, kPlatformTypeHWND);
    if (check (attachResult == kResultOk, "the view attaches to a Win32 window (result 0x%X)", (unsigned) attachResult))
    {
        // A host's UI thread keeps pumping messages while its audio thread delivers blocks; a
        // 1 kHz tone gives the graph something to show.
        const int block = 480;
        std::vector<float> left (block), right (block);
        float* channels[] = { left.data(), right.data() };
        // The phase grows by 2 pi times 1000 / 48000 each sample, 48 samples to a cycle: each
        // 480-sample block holds 10 cycles, and the 300 blocks last 3 seconds at 48 kHz.
        double phase = 0.0;

        for (int i = 0; i < 300; ++i)
        {
            for (int s = 0; s < block; ++s, phase += 2.0 * 3.14159265358979 * 1000.0 / 48000.0)
                left[(size_t) s] = right[(size_t) s] = (float) (0.5 * std::sin (phase));

            Vst::AudioBusBuffers bus;
            bus.numChannels = 2;
            bus.channelBuffers32 = channels;
            // The same bus serves as input and output, so each block runs in place; mode and
            // sample size keep their defaults, and the 10 ms pump between blocks matches the 10 ms
            // a block lasts at 48 kHz.
            Vst::ProcessData data;
            data.numSamples = block;
            data.numInputs = data.numOutputs = 1;
            data.inputs = data.outputs = &bus;
            in.processor->process (data);
            pumpMessages (10);
        }

        // The child windows are looked for only after the audio has run and messages have been
        // pumped for about 3 seconds.
        ChildWindows children;
        EnumChildWindows (window, ChildWindows::visit, (LPARAM) &children);
        check (children.count > 0, "the editor created its window inside the host window (%d child windows)", children.count);

        // What a user would see. The editor's OpenGL window is a child window, and Wine (8.0 here)
        // does not bring OpenGL drawn into child windows onto an Xvfb screen, so this capture may
        // stay dark: reported, not judged.
        double background = 0.0, other = 0.0;
        // The screen capture is saved and described whatever it holds; no check depends on it.
        const auto screen = captureScreen (window);
        screen.saveBmp (imagePrefix + "-screen.bmp");
        screen.describe ("editor on screen", background, other);

        // What the editor painted: its component tree, rendered into its OpenGL window.
        if (check (children.openGLWindow != nullptr, "the editor renders through an OpenGL window"))
        {
            const char* bufferName = "";
            const auto rendered = readOpenGLWindow (children.openGLWindow, bufferName);
            rendered.saveBmp (imagePrefix + "-opengl.bmp");
            std::printf ("read the editor's OpenGL %s\n", bufferName);
            rendered.describe ("editor's OpenGL window", background, other);
            // The rendered frame must be at least the view's size, more than a quarter background
            // colour and more than half a percent other colours.
            check (rendered.width >= 960 && rendered.height >= 360 && background > 0.25 && other > 0.005,
                   "the editor's components paint: background, graph and controls are in the rendered frame");
        }

        // removed() is only called after a successful attach.
        check (view->removed() == kResultOk, "the view detaches");
    }

    // The frame is cleared before the release, and release must report zero references left for
    // the check to pass.
    view->setFrame (nullptr);
    check (view->release() == 0, "the host's reference was the view's last");
    // The host window goes after the view, and the 200 ms pump delivers the messages its
    // destruction sends.
    DestroyWindow (window);
    pumpMessages (200);

    // Processing stops and the instance is torn down only after the view has gone.
    stopProcessing (in);
    in.destroy();
    std::printf ("editor: instance torn down\n");
}
} // namespace

//==============================================================================
int main (int argc, char** argv)
{
    // Exit code 2 marks wrong usage, apart from 1 for failed checks.
    if (argc < 2)
    {
        std::printf ("usage: %s <Ostrel.vst3 DLL> [--editor <image path prefix>]\n", argv[0]);
        return 2;
    }

    const char* path = argv[1];
    // The editor runs only when the second argument is exactly --editor and a prefix follows it;
    // other extra arguments are ignored.
    const char* imagePrefix = argc > 3 && std::strcmp (argv[2], "--editor") == 0 ? argv[3] : nullptr;

    // OLE is initialised once for the whole run and uninitialised only after the DLL is unloaded.
    OleInitialize (nullptr);
    // The version resource is read from the file before the DLL is loaded.
    checkVersionResource (path);

    HMODULE module = LoadLibraryA (path);
    // GetLastError is read only when loading failed, and the totals are printed before returning
    // early.
    if (! check (module != nullptr, "the DLL loads (error %lu)", module == nullptr ? GetLastError() : 0ul))
    {
        std::printf ("%d passed, %d failed\n", passed, failed);
        return 1;
    }

    using EntryFunction = bool (*)();
    // clang-format off
    using FactoryFunction = IPluginFactory* (PLUGIN_API*) ();
    // clang-format on
    auto initDll = reinterpret_cast<EntryFunction> (reinterpret_cast<void*> (GetProcAddress (module, "InitDll")));
    auto exitDll = reinterpret_cast<EntryFunction> (reinterpret_cast<void*> (GetProcAddress (module, "ExitDll")));
    auto getFactory = reinterpret_cast<FactoryFunction> (reinterpret_cast<void*> (GetProcAddress (module, "GetPluginFactory")));

    // InitDll is called only when all three exports were found, and ExitDll below only when
    // InitDll succeeded.
    if (check (initDll != nullptr && exitDll != nullptr && getFactory != nullptr, "GetPluginFactory, InitDll and ExitDll are exported")
        && check (initDll(), "InitDll succeeds"))
    {
        IPluginFactory* factory = getFactory();
        // Zeroed here and filled by checkFactory from class 0.
        TUID componentId = {};

        if (check (factory != nullptr, "GetPluginFactory returns the factory") && checkFactory (factory, componentId))
        {
            // A second call must return the same pointer; the extra reference it hands out is
            // released at once.
            IPluginFactory* again = getFactory();
            check (again == factory, "a second GetPluginFactory call returns the same factory");
            if (again != nullptr)
                again->release();

            // Host objects live in this scope, around every instance created below, and are passed
            // to each as host and handler.
            HostApplication host;
            ComponentHandler handler;

            // Stereo sends level 0.25 and res 3 / 7, mono 0.5 and 6 / 7, values on Res's grid of
            // seven steps, so each run's restore check has values of its own.
            runArrangement (factory, componentId, &host, &handler, Vst::SpeakerArr::kStereo, 2, "stereo", 0.25, 3.0 / 7.0);
            runArrangement (factory, componentId, &host, &handler, Vst::SpeakerArr::kMono, 1, "mono", 0.5, 6.0 / 7.0);

            runOddStatesAndLongBlocks (factory, componentId, &host, &handler);

            // Mixed layouts are not offered.
            Instance mixed;
            if (mixed.create (factory, componentId, &host, &handler))
            {
                // Anything other than kResultTrue counts as refused.
                Vst::SpeakerArrangement ins[] = { Vst::SpeakerArr::kStereo }, outs[] = { Vst::SpeakerArr::kMono };
                check (mixed.processor->setBusArrangements (ins, 1, outs, 1) != kResultTrue, "stereo in, mono out is refused");
            }
            mixed.destroy();

            if (imagePrefix != nullptr)
                runEditor (factory, componentId, &host, &handler, imagePrefix);

            // Edits and restart requests are printed for reference, not judged.
            std::printf ("host objects: %d component-handler edits, %d restart requests\n", handler.edits, handler.restarts);
        }

        // The factory reference is released before ExitDll.
        if (factory != nullptr)
            factory->release();

        check (exitDll(), "ExitDll succeeds");
    }

    // The DLL is unloaded whether or not the plug-in tests ran.
    check (FreeLibrary (module) != 0, "the DLL unloads");
    OleUninitialize();

    // The closing totals; the exit code is 0 only when no check failed.
    std::printf ("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
