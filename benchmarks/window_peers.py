#!/usr/bin/env python3
"""CPU a playing analyser window costs, Ostrel's Standalone application beside two peer analysers
(x42's 30-band 1/3-octave meter and LSP's stereo spectrum analyser), all hearing the same music
over JACK. For each case: the whole process's CPU (all threads, Mesa's llvmpipe threads
included), the X server's CPU, its busiest threads, and the frames it shows per second, so that
CPU per frame can be given. Prints the figures; asserts nothing (a shared machine is too noisy
for timed tests).

Run under an X display with GLX, e.g.
    xvfb-run -a -s "-screen 0 1280x800x24 +extension GLX" \\
        benchmarks/window_peers.py build/test/Ostrel_artefacts/Release/Standalone/Ostrel

How it goes:
- A JACK server of its own (jackd, dummy driver) under a private name; every JACK client the
  script starts uses that name and none may start a server of its own.
- The music: a Standard MIDI File the script writes (bass, piano chords, drums on channel 10,
  a melody), played in real time by fluidsynth with the General MIDI soundfont as a JACK client,
  its two outputs connected to the analyser's inputs (both to a mono input) and nothing else.
  The idle case (Ostrel only) has the window open and nothing connected to its inputs.
- Each analyser as it starts with no settings of its own, but Ostrel at the resolution of the
  case (its settings file selects JACK and the saved analyser state) and LSP without its
  first-start "Update notification" window. The pointer is kept in the screen's corner.
- The analysers run one after the other, not all at once: each then has the machine (2 cores)
  alone, so no analyser's frame rate is held down by another's drawing, and the X server's CPU,
  which draws what every analyser shows, can be put down to the one analyser on screen. Each case
  starts its analyser afresh in a scratch home and the music from its first bar, so every
  analyser hears the same passage.
- Frames are counted twice: an LD_PRELOAD shim counts glXSwapBuffers calls (OpenGL
  applications), and a watcher counts updates of the screen through the X DAMAGE extension (any
  application, cairo on Xlib as well). The frame rate of a case is its swaps where it swaps,
  else its screen updates. Both counters are checked on glxgears, which reports its own frame
  count, before the analysers are measured.
"""

import argparse
import glob
import math
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

# window_cpu.py beside this script, without leaving byte code in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_cpu import (STATE_MAGIC, cpu_seconds, juce_base64, stop_process, thread_seconds,  # noqa: E402
                        x_server_pid)

RATE = 48000
SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
DEFAULT_APP = "build/test/Ostrel_artefacts/Release/Standalone/Ostrel"
MUSIC_CLIENT = "peers-music"

# Ostrel's "res" parameter: index into its resolutions, 1/1 octave first.
OSTREL_RESOLUTIONS = {1: "1/3 octave", 4: "1/24 octave", 7: "1/192 octave"}

# Counts glXSwapBuffers calls into a 64-bit counter in the file FRAME_COUNTER_FILE names, shared
# with this script through mmap. The swap found through glXGetProcAddress is counted as well.
FRAME_SHIM_C = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

typedef void (*SwapFn) (void*, unsigned long);
typedef void* (*ProcFn) (const unsigned char*);

static uint64_t unshared;
static uint64_t* counter = &unshared;

__attribute__ ((constructor)) static void openCounter (void)
{
    const char* path = getenv ("FRAME_COUNTER_FILE");
    if (path == NULL)
        return;
    int fd = open (path, O_RDWR | O_CREAT, 0644);
    if (fd < 0)
        return;
    if (ftruncate (fd, sizeof (uint64_t)) == 0)
    {
        void* shared = mmap (NULL, sizeof (uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (shared != MAP_FAILED)
            counter = shared;
    }
    close (fd);
}

/* The next definition of a GLX function: libGL's, also where the application opened it itself. */
static void* nextGlx (const char* name)
{
    void* f = dlsym (RTLD_NEXT, name);
    if (f == NULL)
    {
        void* gl = dlopen ("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
        if (gl != NULL)
            f = dlsym (gl, name);
    }
    return f;
}

void glXSwapBuffers (void* display, unsigned long drawable)
{
    static SwapFn next;
    if (next == NULL)
        next = (SwapFn) nextGlx ("glXSwapBuffers");
    next (display, drawable);
    __atomic_add_fetch (counter, 1, __ATOMIC_RELAXED);
}

static void* lookUp (const char* getter, const unsigned char* name)
{
    if (strcmp ((const char*) name, "glXSwapBuffers") == 0)
        return (void*) glXSwapBuffers;
    ProcFn next = (ProcFn) nextGlx (getter);
    return next != NULL ? next (name) : NULL;
}

void* glXGetProcAddress (const unsigned char* name) { return lookUp ("glXGetProcAddress", name); }
void* glXGetProcAddressARB (const unsigned char* name) { return lookUp ("glXGetProcAddressARB", name); }
"""

# Counts updates of the screen into two 64-bit counters in the file given as its argument: the root
# window's damage (drawing in any window on the screen) is reported once it is no longer empty and
# cleared at once, so each burst of drawing requests the X server handles in one go counts one
# (first counter). The second counts only reports more than 2 ms after the one before, so that a
# frame sent in several pieces in quick succession counts once.
DAMAGE_WATCH_C = r"""
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

static double now (void)
{
    struct timespec t;
    clock_gettime (CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;
    int fd = open (argv[1], O_RDWR | O_CREAT, 0644);
    if (fd < 0 || ftruncate (fd, 2 * sizeof (uint64_t)) != 0)
        return 1;
    uint64_t* counters = mmap (NULL, 2 * sizeof (uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (counters == MAP_FAILED)
        return 1;

    Display* display = XOpenDisplay (NULL);
    int eventBase, errorBase;
    if (display == NULL || ! XDamageQueryExtension (display, &eventBase, &errorBase))
    {
        fprintf (stderr, "no X display with the DAMAGE extension\n");
        return 1;
    }
    Damage damage = XDamageCreate (display, DefaultRootWindow (display), XDamageReportNonEmpty);
    double last = 0;

    for (;;)
    {
        XEvent event;
        XNextEvent (display, &event);
        if (event.type == eventBase + XDamageNotify)
        {
            XDamageSubtract (display, damage, None, None);
            const double t = now();
            __atomic_add_fetch (&counters[0], 1, __ATOMIC_RELAXED);
            if (t - last > 0.002)
                __atomic_add_fetch (&counters[1], 1, __ATOMIC_RELAXED);
            last = t;
        }
    }
}
"""


# --- The music ---------------------------------------------------------------------------------

def vlq(value: int) -> bytes:
    """A MIDI variable-length quantity."""
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def write_midi(path: str, seconds: float) -> float:
    """Writes a Standard MIDI File (format 0) of at least `seconds`: four bars of I-vi-IV-V in C
    at 120 beats a minute over and over, finger bass (channel 1), piano chords (2), an alto sax
    melody drawn from the scale with a fixed seed (3) and a rock beat on the drums (10).
    Returns its length in seconds."""
    ppq = 480
    bar = 4 * ppq
    bars = max(8, 4 * math.ceil(seconds / 2.0 / 4))  # 2 s a bar
    rng = random.Random(7)
    events = []  # (tick, order, bytes): note-offs (order 0) before note-ons (order 1) at a tick

    def note(channel: int, tick: int, length: int, key: int, velocity: int) -> None:
        events.append((tick, 1, bytes([0x90 | channel, key, velocity])))
        events.append((tick + length, 0, bytes([0x80 | channel, key, 0])))

    events.append((0, 0, bytes([0xFF, 0x51, 3]) + (500000).to_bytes(3, "big")))  # 120 beats a minute
    for channel, program in ((0, 33), (1, 0), (2, 65)):  # finger bass, grand piano, alto sax
        events.append((0, 0, bytes([0xC0 | channel, program])))
        events.append((0, 0, bytes([0xB0 | channel, 7, 100])))

    chords = [(48, (60, 64, 67)), (45, (57, 60, 64)), (41, (57, 60, 65)), (43, (55, 59, 62))]
    scale = [60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79]
    melody_at = 4
    for b in range(bars):
        start = b * bar
        root, chord = chords[b % 4]
        for beat in range(4):  # bass: root, octave, root, fifth
            key = (root, root + 12, root, root + 7)[beat]
            note(0, start + beat * ppq, ppq - 40, key, 100)
        for half in range(2):  # piano: the chord on beats one and three
            for key in chord:
                note(1, start + half * 2 * ppq, 2 * ppq - 60, key, 80)
        pos = 0
        while pos < bar:  # melody: eighths and quarters, a step or two from the last note
            length = rng.choice((ppq // 2, ppq // 2, ppq))
            melody_at = min(len(scale) - 1, max(0, melody_at + rng.choice((-2, -1, 1, 2))))
            note(2, start + pos, length - 30, scale[melody_at], 90)
            pos += length
        for eighth in range(8):  # drums: hi-hat on eighths, kick on one and three, snare on two and four
            at = start + eighth * ppq // 2
            note(9, at, 60, 42, 70)
            if eighth in (0, 4):
                note(9, at, 60, 36, 110)
            if eighth in (2, 6):
                note(9, at, 60, 38, 100)
        if b % 8 == 0:
            note(9, start, 60, 49, 90)

    events.sort(key=lambda e: (e[0], e[1]))
    track = bytearray()
    last = 0
    for tick, _, data in events:
        track += vlq(tick - last) + data
        last = tick
    track += vlq(bar) + bytes([0xFF, 0x2F, 0])  # a bar's silence, then the end of the track

    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, ppq))
        f.write(b"MTrk" + struct.pack(">I", len(track)) + track)
    return bars * 2.0


# --- Processes -----------------------------------------------------------------------------------

class Processes:
    """Every process the script starts, ended in the reverse order (the JACK server last), also on
    Ctrl-C or an error."""

    def __init__(self) -> None:
        self.running = []

    def start(self, args: list, log: str, env: dict | None = None, **kwargs) -> subprocess.Popen:
        with open(log, "ab") as out:
            # A session of its own: Ctrl-C reaches only this script, which ends them in order.
            proc = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                    start_new_session=True, **kwargs)
        self.running.append(proc)
        return proc

    def stop(self, proc: subprocess.Popen) -> None:
        stop_process(proc)
        if proc in self.running:
            self.running.remove(proc)

    def stop_all(self) -> None:
        for proc in reversed(list(self.running)):
            self.stop(proc)


def tail(path: str, lines: int = 8) -> str:
    try:
        with open(path, errors="replace") as f:
            return "".join(f.readlines()[-lines:])
    except OSError:
        return ""


def read_counter(path: str, index: int = 0) -> int:
    """The counter at `index` of a counter file the shim or the watcher writes (0 before it exists)."""
    try:
        with open(path, "rb") as f:
            data = f.read(8 * (index + 1))
    except OSError:
        return 0
    return struct.unpack_from("<Q", data, 8 * index)[0] if len(data) == 8 * (index + 1) else 0


def build_helpers(scratch: str) -> tuple:
    """Compiles the swap-counting shim and the damage watcher; either is None where it cannot be
    built (no gcc, no X development headers)."""
    built = []
    for name, source, args in (("frameshim.so", FRAME_SHIM_C, ["-shared", "-fPIC"]),
                               ("damagewatch", DAMAGE_WATCH_C, [])):
        src = os.path.join(scratch, name.split(".")[0] + ".c")
        out = os.path.join(scratch, name)
        with open(src, "w") as f:
            f.write(source)
        libs = ["-lXdamage", "-lXfixes", "-lX11"] if name == "damagewatch" else ["-ldl"]
        result = subprocess.run(["gcc", "-O2", *args, "-o", out, src, *libs], capture_output=True, text=True) \
            if shutil.which("gcc") else None
        if result is None or result.returncode != 0:
            print(f"cannot build {name}: " + (result.stderr.strip() if result else "no gcc") + "; its count is left out")
            out = None
        built.append(out)
    return tuple(built)


# --- JACK ----------------------------------------------------------------------------------------

def jack_ports() -> dict:
    """Every port of the server: name -> (is it an input, is it audio)."""
    result = subprocess.run(["jack_lsp", "-p", "-t"], capture_output=True, text=True, timeout=10)
    ports = {}
    name = None
    for line in result.stdout.splitlines():
        if not line.startswith(("\t", " ")):
            name = line.strip()
            ports[name] = [False, False]
        elif name is not None:
            text = line.strip()
            if text.startswith("properties:"):
                ports[name][0] = "input" in [flag.strip() for flag in text.split(":", 1)[1].split(",")]
            elif "audio" in text:
                ports[name][1] = True
    return {k: tuple(v) for k, v in ports.items()}


def jack_connections(port: str) -> list:
    result = subprocess.run(["jack_lsp", "-c", port], capture_output=True, text=True, timeout=10)
    return [line.strip() for line in result.stdout.splitlines()[1:] if line.startswith((" ", "\t"))]


def wait_for_ports(client_ports, what: str, proc: subprocess.Popen, log: str, timeout: float = 30.0) -> list:
    """Waits until `client_ports` (a function of the port table) gives a non-empty list."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if proc.poll() is not None:
            raise RuntimeError(f"{what} ended early (exit status {proc.returncode}):\n{tail(log)}")
        ports = client_ports(jack_ports())
        if ports:
            return ports
        time.sleep(0.3)
    raise RuntimeError(f"{what}: no JACK ports after {timeout:.0f} s:\n{tail(log)}")


def start_jack(procs: Processes, name: str, period: int, scratch: str) -> None:
    log = os.path.join(scratch, "jackd.log")
    server = procs.start(["jackd", "--no-realtime", "--name", name, "-d", "dummy", "-r", str(RATE), "-p", str(period)], log)
    deadline = time.monotonic() + 15
    while time.monotonic() < deadline:
        if server.poll() is not None:
            raise RuntimeError(f"jackd ended at once:\n{tail(log)}")
        if subprocess.run(["jack_lsp"], capture_output=True, timeout=10).returncode == 0:
            return
        time.sleep(0.3)
    raise RuntimeError(f"the JACK server did not come up:\n{tail(log)}")


# --- One case -------------------------------------------------------------------------------------

class Analyser:
    """One case: the command, a function that prepares its scratch home, whether it hears music."""

    def __init__(self, name: str, case: str, args: list, prepare_home=None, music: bool = True) -> None:
        self.name = name
        self.case = case
        self.args = args
        self.prepare_home = prepare_home
        self.music = music


def ostrel_home(res: int):
    """Writes the settings file: JACK as the audio device (the dummy driver's "system" client)
    and the saved analyser state with the given resolution."""
    xml = f'<OstrelSettings><PARAM id="res" value="{res}.0"/></OstrelSettings>'.encode()
    blob = struct.pack("<II", STATE_MAGIC, len(xml)) + xml + b"\0"

    def prepare(home: str) -> None:
        os.makedirs(os.path.join(home, ".config"), exist_ok=True)
        # No ALSA device, so nothing but JACK can be opened.
        with open(os.path.join(home, ".asoundrc"), "w") as f:
            f.write("pcm.!default { type hw card 99 }\n")
        with open(os.path.join(home, ".config", "Ostrel.settings"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n'
                    '  <VALUE name="audioSetup">\n'
                    '    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"'
                    f' audioDeviceRate="{RATE}"/>\n'
                    '  </VALUE>\n'
                    f'  <VALUE name="filterState" val="{juce_base64(blob)}"/>\n</PROPERTIES>\n')
    return prepare


def lsp_home(home: str) -> None:
    """LSP's global settings as it leaves them after a first start: with the version it last ran
    as, it shows no "Update notification" window; the interface in English."""
    version = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", "lsp-plugins-jack"],
                             capture_output=True, text=True).stdout.split("-")[0]
    os.makedirs(os.path.join(home, ".config", "lsp-plugins"))
    with open(os.path.join(home, ".config", "lsp-plugins", "lsp-plugins.cfg"), "w") as f:
        f.write(f'language = "us"\nlsp_plugins_version = "{version}"\n')


def window_size() -> str:
    """The largest visible window on the screen but the root window (only the analyser's are
    there)."""
    screen = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True).stdout.split()
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], capture_output=True, text=True)
    best = (0, "?")
    for wid in found.stdout.split():
        geometry = subprocess.run(["xdotool", "getwindowgeometry", wid], capture_output=True, text=True).stdout
        m = re.search(r"Geometry: (\d+)x(\d+)", geometry)
        if m and [m[1], m[2]] != screen and int(m[1]) * int(m[2]) > best[0]:
            best = (int(m[1]) * int(m[2]), f"{m[1]}x{m[2]}")
    return best[1]


def screenshot(path: str) -> None:
    """The whole screen as a PNG, to see what the analyser showed (ImageMagick's import)."""
    if shutil.which("import"):
        subprocess.run(["import", "-window", "root", "-silent", path], capture_output=True, timeout=30)
    else:
        print("    no screenshot: ImageMagick's import is not installed")


def park_pointer() -> None:
    """Moves the pointer across the screen's middle to its bottom-right corner, away from every
    window: no read-out or hover state is drawn there."""
    width, height = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True).stdout.split()
    for x, y in ((int(width) // 2, int(height) // 2), (int(width) - 1, int(height) - 1)):
        subprocess.run(["xdotool", "mousemove", str(x), str(y)], capture_output=True)
        time.sleep(0.2)


def measure(procs: Processes, analyser: Analyser, tools: dict, scratch: str, settle: float, seconds: float,
            shots: str | None) -> dict:
    tag = re.sub(r"[^a-z0-9]+", "-", f"{analyser.name} {analyser.case}".lower()).strip("-")
    home = os.path.join(scratch, "home-" + tag)
    os.makedirs(home)
    if analyser.prepare_home:
        analyser.prepare_home(home)
    swaps_file = os.path.join(scratch, tag + ".swaps")
    updates_file = os.path.join(scratch, tag + ".updates")
    log = os.path.join(scratch, tag + ".log")
    started = []

    try:
        watcher = None
        if tools["watch"]:
            watcher = procs.start([tools["watch"], updates_file], os.path.join(scratch, tag + ".watch.log"))
            started.append(watcher)

        env = dict(os.environ, HOME=home)
        if tools["shim"]:
            env.update(LD_PRELOAD=tools["shim"], FRAME_COUNTER_FILE=swaps_file)
        before = set(jack_ports())
        app = procs.start(analyser.args, log, env=env)
        started.append(app)

        # Its audio inputs: the input ports of the JACK client it brought.
        inputs = wait_for_ports(lambda ports: [p for p, (is_in, audio) in ports.items()
                                               if p not in before and is_in and audio],
                                analyser.name, app, log)
        time.sleep(1.0)  # a client may register its ports one by one
        inputs = [p for p, (is_in, audio) in jack_ports().items() if p not in before and is_in and audio]

        # Nothing but the music reaches them (a client may connect itself to the capture ports).
        for port in inputs:
            for source in jack_connections(port):
                subprocess.run(["jack_disconnect", source, port], capture_output=True, timeout=10)

        if analyser.music:
            music_log = os.path.join(scratch, tag + ".music.log")
            player = procs.start(["fluidsynth", "-a", "jack", "-i", "-n", "-q", "-g", "0.6", "-r", str(RATE),
                                  "-o", f"audio.jack.id={MUSIC_CLIENT}", "-o", "audio.jack.autoconnect=0",
                                  SOUNDFONT, tools["midi"]], music_log)
            started.append(player)
            outputs = wait_for_ports(lambda ports: [p for p, (is_in, audio) in ports.items()
                                                    if p.startswith(MUSIC_CLIENT + ":") and not is_in and audio],
                                     "fluidsynth", player, music_log)
            if len(outputs) < 2:
                time.sleep(1.0)
                outputs = [p for p, (is_in, audio) in jack_ports().items()
                           if p.startswith(MUSIC_CLIENT + ":") and not is_in and audio]
            # Left to the first input and right to the second; a mono input gets both.
            pairs = list(zip(outputs, inputs)) if len(inputs) >= 2 else [(out, inputs[0]) for out in outputs]
            for source, destination in pairs:
                subprocess.run(["jack_connect", source, destination], check=True, capture_output=True, timeout=10)

        # The pointer to the screen's corner once the window is up, through the window's middle, so
        # that the window sees it leave whatever the pointer's place was when it appeared: a
        # pointer over a window shows its read-out or hover state in every frame.
        park_pointer()
        time.sleep(settle)
        if app.poll() is not None:
            raise RuntimeError(f"{analyser.name} ended early (exit status {app.returncode}):\n{tail(log)}")

        server = x_server_pid()
        app_0, threads_0 = cpu_seconds(app.pid), thread_seconds(app.pid)
        server_0 = cpu_seconds(server) if server else 0.0
        swaps_0, updates_0, bursts_0 = (read_counter(swaps_file), read_counter(updates_file),
                                        read_counter(updates_file, 1))
        t_0 = time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - t_0
        app_1, threads_1 = cpu_seconds(app.pid), thread_seconds(app.pid)
        server_1 = cpu_seconds(server) if server else 0.0
        swaps_1, updates_1, bursts_1 = (read_counter(swaps_file), read_counter(updates_file),
                                        read_counter(updates_file, 1))

        if shots:
            screenshot(os.path.join(shots, tag + ".png"))

        busiest = sorted(((used - threads_0.get(tid, ("", 0.0))[1], name)
                          for tid, (name, used) in threads_1.items()), reverse=True)[:4]
        result = {
            "name": analyser.name, "case": analyser.case, "window": window_size(),
            "cpu": 100 * (app_1 - app_0) / elapsed,
            "x": 100 * (server_1 - server_0) / elapsed if server else None,
            "swaps": (swaps_1 - swaps_0) / elapsed if tools["shim"] else None,
            "updates": (updates_1 - updates_0) / elapsed if tools["watch"] else None,
            "bursts": (bursts_1 - bursts_0) / elapsed if tools["watch"] else None,
            "threads": ", ".join(f"{name} {100 * used / elapsed:.1f} %" for used, name in busiest),
            "elapsed": elapsed,
        }
        print(f"  {analyser.name}, {analyser.case}: {result['cpu']:.1f} % (X server "
              + (f"{result['x']:.1f} %" if server else "not found") + f") over {elapsed:.1f} s; "
              + (f"{result['swaps']:.1f} swaps/s, " if result["swaps"] is not None else "")
              + (f"{result['updates']:.1f} screen updates/s ({result['bursts']:.1f}/s 2 ms apart)"
                 if result["updates"] is not None else "")
              + f"\n    busiest threads: {result['threads']}", flush=True)
        return result
    finally:
        for proc in reversed(started):
            procs.stop(proc)


# --- The counters checked on glxgears ----------------------------------------------------------

def check_counters(procs: Processes, tools: dict, scratch: str) -> None:
    """glxgears prints how many frames it drew in each five seconds; the counters, read when each
    such line arrives, should have counted as many."""
    if not shutil.which("glxgears") or not (tools["shim"] or tools["watch"]):
        print("glxgears or both counters missing: the frame counters are not checked")
        return
    swaps_file = os.path.join(scratch, "glxgears.swaps")
    updates_file = os.path.join(scratch, "glxgears.updates")
    watcher = procs.start([tools["watch"], updates_file], os.path.join(scratch, "glxgears.watch.log")) \
        if tools["watch"] else None
    env = dict(os.environ, HOME=scratch)
    if tools["shim"]:
        env.update(LD_PRELOAD=tools["shim"], FRAME_COUNTER_FILE=swaps_file)
    gears = subprocess.Popen(["stdbuf", "-oL", "glxgears"], env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, start_new_session=True)
    procs.running.append(gears)
    readings = []  # (glxgears' own count, swaps, updates) at each of its lines

    def read_lines() -> None:
        for line in gears.stdout:
            m = re.match(r"\s*(\d+) frames in ([\d.]+) seconds", line)
            if m:
                readings.append((int(m[1]), float(m[2]), read_counter(swaps_file), read_counter(updates_file)))

    reader = threading.Thread(target=read_lines, daemon=True)
    reader.start()
    deadline = time.monotonic() + 20
    while len(readings) < 3 and time.monotonic() < deadline and gears.poll() is None:
        time.sleep(0.1)
    procs.stop(gears)
    if watcher:
        procs.stop(watcher)

    if len(readings) < 2:
        print("glxgears reported too few frame counts: the frame counters are not checked")
        return
    for (_, _, s0, u0), (own, span, s1, u1) in zip(readings, readings[1:]):
        print(f"  glxgears: {own} frames in {span:.1f} s by its own count; counted "
              + (f"{s1 - s0} swaps" if tools["shim"] else "no swaps (no shim)") + ", "
              + (f"{u1 - u0} screen updates" if tools["watch"] else "no screen updates (no watcher)"))


# --- The table -----------------------------------------------------------------------------------

def frame_rate(r: dict) -> tuple:
    """Frames per second and where they were counted: swaps for an OpenGL application, else
    screen updates."""
    if r["swaps"]:
        return r["swaps"], "swaps"
    if r["updates"]:
        return r["updates"], "updates"
    return (0.0, "-") if r["swaps"] is not None or r["updates"] is not None else (None, "-")


def per_frame(percent: float | None, fps: float | None) -> float | None:
    """CPU milliseconds per frame from percent of one core and frames per second."""
    if percent is None or not fps or fps < 0.5:
        return None
    return 10 * percent / fps


def fmt(value, spec: str) -> str:
    return format(value, spec) if value is not None else "-"


def print_table(results: list) -> None:
    print()
    print(f"{'analyser':<10} {'case':<22} {'window':>9} {'CPU %':>7} {'X %':>6} {'frames/s':>9} {'counted':>8}"
          f" {'ms/frame':>9} {'+X ms/fr':>9}")
    for r in results:
        fps, source = frame_rate(r)
        both = r["cpu"] + r["x"] if r["x"] is not None else None
        print(f"{r['name']:<10} {r['case']:<22} {r['window']:>9} {r['cpu']:>7.1f} {fmt(r['x'], '6.1f'):>6}"
              f" {fmt(fps, '9.1f'):>9} {source:>8} {fmt(per_frame(r['cpu'], fps), '9.2f'):>9}"
              f" {fmt(per_frame(both, fps), '9.2f'):>9}")
    print("CPU % and X %: the analyser's process (all its threads) and the X server, in % of one core;"
          "\nms/frame: the analyser's CPU per frame shown; +X ms/fr: with the X server's CPU added.")

    ostrel = [r for r in results if r["name"] == "Ostrel" and r["case"] != "idle"]
    peers = [r for r in results if r["name"] != "Ostrel"]
    if not ostrel or not peers:
        return
    print()
    print(f"{'Ostrel case':<22} {'against':<10} {'CPU':>7} {'+X CPU':>7} {'CPU/frame':>10} {'+X /frame':>10}")
    for o in ostrel:
        for p in peers:
            o_fps, p_fps = frame_rate(o)[0], frame_rate(p)[0]
            o_both = o["cpu"] + o["x"] if o["x"] is not None else None
            p_both = p["cpu"] + p["x"] if p["x"] is not None else None

            def ratio(a, b):
                return f"{a / b:.2f}" if a is not None and b else "-"
            print(f"{o['case']:<22} {p['name']:<10} {ratio(o['cpu'], p['cpu']):>7} {ratio(o_both, p_both):>7}"
                  f" {ratio(per_frame(o['cpu'], o_fps), per_frame(p['cpu'], p_fps)):>10}"
                  f" {ratio(per_frame(o_both, o_fps), per_frame(p_both, p_fps)):>10}")
    print("ratios Ostrel / peer: above 1, Ostrel costs more.")


# --- Main ----------------------------------------------------------------------------------------

def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("app", nargs="?", default=DEFAULT_APP, help=f"the Standalone application (default {DEFAULT_APP})")
    parser.add_argument("--seconds", type=float, default=20.0, help="measured time per case (default 20)")
    parser.add_argument("--settle", type=float, default=5.0,
                        help="time from the music's start (or the window's, when idle) to the measurement (default 5)")
    parser.add_argument("--period", type=int, default=1024, help="the JACK server's period in frames (default 1024); an analyser that draws whenever new "
                             "data has come draws at most once a period")
    parser.add_argument("--screenshots", metavar="DIR",
                        help="save a screenshot of each case, taken after its measured time, in DIR")
    parser.add_argument("--no-1-24", dest="with_1_24", action="store_false", help="leave out Ostrel at 1/24 octave")
    args = parser.parse_args()

    if not os.environ.get("DISPLAY"):
        sys.exit("needs an X display with GLX (run under xvfb-run)")
    if not os.access(args.app, os.X_OK):
        sys.exit(f"no application at {args.app}")
    for tool in ("jackd", "jack_lsp", "jack_connect", "jack_disconnect", "fluidsynth", "xdotool"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is not installed")
    if args.screenshots:
        os.makedirs(args.screenshots, exist_ok=True)
    if not os.path.exists(SOUNDFONT):
        sys.exit(f"no soundfont at {SOUNDFONT} (package fluid-soundfont-gm)")

    # Every JACK client started from here uses the private server, and none starts one itself.
    server_name = f"ostrel-peers-{os.getpid()}"
    os.environ["JACK_DEFAULT_SERVER"] = server_name
    os.environ["JACK_NO_START_SERVER"] = "1"

    # SIGTERM ends the run as Ctrl-C does, through the clean-up below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))

    scratch = tempfile.mkdtemp(prefix="ostrel-peers-")
    procs = Processes()
    try:
        shim, watch = build_helpers(scratch)
        tools = {"shim": shim, "watch": watch, "midi": os.path.join(scratch, "music.mid")}
        length = write_midi(tools["midi"], args.settle + args.seconds + 10)
        print(f"music: {length:.0f} s of MIDI (bass, piano, alto sax, drums) through fluidsynth and {SOUNDFONT}")

        print("frame counters on glxgears:")
        check_counters(procs, tools, scratch)

        start_jack(procs, server_name, args.period, scratch)
        print(f"JACK server '{server_name}': dummy driver, {RATE} Hz, {args.period} frames a period")

        park_pointer()

        app = os.path.abspath(args.app)
        analysers = [Analyser("Ostrel", "idle", [app], ostrel_home(1), music=False)]
        for res in (1, 4, 7):
            if res != 4 or args.with_1_24:
                analysers.append(Analyser("Ostrel", OSTREL_RESOLUTIONS[res], [app], ostrel_home(res)))
        peers = [("x42", "x42-meter", "1/3 octave, mono", ["x42-meter", "15"], None),
                 ("LSP", "lsp-plugins-spectrum-analyzer-x2", "defaults", ["lsp-plugins-spectrum-analyzer-x2"], lsp_home)]
        for name, program, case, command, prepare in peers:
            if shutil.which(program):
                analysers.append(Analyser(name, case, command, prepare))
            else:
                print(f"{name}: {program} is not installed, skipped")

        print(f"{args.app}: each case {args.settle:.0f} s settling, {args.seconds:.0f} s measured, one after the other")
        results = []
        for analyser in analysers:
            try:
                results.append(measure(procs, analyser, tools, scratch, args.settle, args.seconds, args.screenshots))
            except (RuntimeError, subprocess.SubprocessError, OSError) as e:
                print(f"  {analyser.name}, {analyser.case}: not measured: {e}")
        print_table(results)
    except KeyboardInterrupt:
        print("\ninterrupted")
        sys.exit(130)
    finally:
        procs.stop_all()
        shutil.rmtree(scratch, ignore_errors=True)
        # jackd leaves a semaphore file per client behind, named after its server.
        for leftover in glob.glob(f"/dev/shm/jack_sem.*_{glob.escape(server_name)}_*"):
            try:
                os.remove(leftover)
            except OSError:
                pass


if __name__ == "__main__":
    main()
