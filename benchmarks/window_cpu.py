#!/usr/bin/env python3
"""CPU the Standalone application's window costs: the application's threads (and the X server's)
over a measured time with the window open, (a) with no audio input at all and (b) with a stereo
signal at 1/192 octave. Prints the figures; asserts nothing (a shared machine is too noisy for
timed tests).

Run under an X display with GLX, e.g.
    xvfb-run -a -s "-screen 0 1280x800x24 +extension GLX" \\
        benchmarks/window_cpu.py build/test/Ostrel_artefacts/Release/Standalone/Ostrel

Each case runs in a scratch home: ALSA's default device is either a sound card that does not
exist (no input) or a pipe this script plays a signal into in real time, and for (b) the saved
analyser state selects 1/192 octave.
"""

import argparse
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time

RATE = 48000
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")

# The application's saved-state blob: magic, text length, one line of XML, a zero byte.
STATE_MAGIC = 0x21324356
STATE_XML = b'<OstrelSettings><PARAM id="res" value="7.0"/></OstrelSettings>'

# The framework's own base-64 form of a memory block in settings files: "<size>." and then
# 6-bit groups, least significant bit first, through this table.
JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64(data: bytes) -> str:
    bits = int.from_bytes(data, "little")
    groups = (len(data) * 8 + 5) // 6
    return f"{len(data)}." + "".join(JUCE_BASE64[(bits >> (6 * i)) & 63] for i in range(groups))


def state_blob() -> bytes:
    return struct.pack("<II", STATE_MAGIC, len(STATE_XML)) + STATE_XML + b"\0"


def write_home(home: str, signal_pipe: str | None) -> None:
    os.makedirs(os.path.join(home, ".config"), exist_ok=True)

    if signal_pipe is None:
        asound = "pcm.!default { type hw card 99 }\n"
    else:
        asound = (
            "pcm.signal {\n    type file\n    slave.pcm null\n    file \"/dev/null\"\n"
            f"    infile \"{signal_pipe}\"\n    format raw\n}}\n"
            "pcm.!default {\n    type plug\n    slave { pcm \"signal\"; format S16_LE; channels 2 }\n}\n"
        )
        with open(os.path.join(home, ".config", "Ostrel.settings"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n'
                    f'  <VALUE name="filterState" val="{juce_base64(state_blob())}"/>\n</PROPERTIES>\n')

    with open(os.path.join(home, ".asoundrc"), "w") as f:
        f.write(asound)


def play_signal(pipe: str, stop: threading.Event) -> None:
    """Stereo 16-bit at 48 kHz in 10 ms pieces, in real time: a chord of three tones over
    noise, the channels differing in their noise."""
    rng = random.Random(1)
    step = RATE // 100
    n = 0
    start = time.monotonic()

    try:
        with open(pipe, "wb") as out:
            while not stop.is_set():
                frames = bytearray()
                for i in range(n, n + step):
                    t = i / RATE
                    chord = 0.08 * (math.sin(2 * math.pi * 110 * t) + math.sin(2 * math.pi * 1108.73 * t)
                                    + math.sin(2 * math.pi * 5000 * t))
                    left = chord + rng.uniform(-0.05, 0.05)
                    right = chord + rng.uniform(-0.05, 0.05)
                    frames += struct.pack("<hh", int(left * 32767), int(right * 32767))
                out.write(frames)
                out.flush()
                n += step
                delay = start + n / RATE - time.monotonic()
                if delay > 0:
                    time.sleep(delay)
    except BrokenPipeError:
        pass  # the application has gone


def cpu_seconds(pid: int) -> float:
    """User and system time of a process, all its threads (ended ones included)."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def thread_seconds(pid: int) -> dict:
    result = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                text = f.read()
        except OSError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text.rsplit(")", 1)[1].split()
        result[tid] = (name, (int(fields[11]) + int(fields[12])) / CLOCK_TICKS)
    return result


def stop_process(proc: subprocess.Popen) -> None:
    """Ends a child process: asked to end first, killed when it has not after 10 s."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def x_server_pid() -> int | None:
    display = os.environ.get("DISPLAY", "")
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                args = f.read().split(b"\0")
        except OSError:
            continue
        if args and os.path.basename(args[0]).startswith(b"Xvfb") and display.encode() in args:
            return int(pid)
    return None


def measure(app: str, with_signal: bool, settle: float, seconds: float) -> None:
    home = tempfile.mkdtemp(prefix="ostrel-cpu-")
    stop = threading.Event()
    player = None

    try:
        pipe = None
        if with_signal:
            pipe = os.path.join(home, "signal.pipe")
            os.mkfifo(pipe)
            player = threading.Thread(target=play_signal, args=(pipe, stop), daemon=True)
            player.start()
        write_home(home, pipe)

        env = dict(os.environ, HOME=home)
        proc = subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(settle)
        if proc.poll() is not None:
            sys.exit(f"the application ended early (exit status {proc.returncode})")

        server = x_server_pid()
        app_before, threads_before = cpu_seconds(proc.pid), thread_seconds(proc.pid)
        server_before = cpu_seconds(server) if server else 0.0
        started = time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - started
        app_after, threads_after = cpu_seconds(proc.pid), thread_seconds(proc.pid)
        server_after = cpu_seconds(server) if server else 0.0

        label = "(b) stereo signal, 1/192 octave" if with_signal else "(a) no input"
        print(f"{label}: application {100 * (app_after - app_before) / elapsed:.1f} % of one core"
              + (f", X server {100 * (server_after - server_before) / elapsed:.1f} %" if server else "")
              + f" over {elapsed:.1f} s")

        busiest = sorted(((after - threads_before.get(tid, ("", 0.0))[1], name)
                          for tid, (name, after) in threads_after.items()), reverse=True)[:4]
        print("    busiest threads: " + ", ".join(f"{name} {100 * used / elapsed:.1f} %" for used, name in busiest))

        stop_process(proc)
    finally:
        stop.set()
        if player is not None:
            # A player still waiting for the pipe's reader is released by opening it once.
            try:
                fd = os.open(pipe, os.O_RDONLY | os.O_NONBLOCK)
                os.close(fd)
            except OSError:
                pass
            player.join(timeout=5)
        shutil.rmtree(home, ignore_errors=True)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("app", help="the Standalone application")
    parser.add_argument("--seconds", type=float, default=20.0, help="measured time per case (default 20)")
    parser.add_argument("--settle", type=float, default=5.0, help="time before measuring (default 5)")
    args = parser.parse_args()

    if not os.environ.get("DISPLAY"):
        sys.exit("needs an X display with GLX (run under xvfb-run)")

    for with_signal in (False, True):
        measure(args.app, with_signal, args.settle, args.seconds)


if __name__ == "__main__":
    main()
