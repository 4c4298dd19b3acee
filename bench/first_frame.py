#!/usr/bin/env python3
"""Time from process start to the game's first presented frame, in a window under Xvfb.

Starts its own Xvfb on a free display (1600x900x24, as the window tests do), then runs the
game N times from a folder one level below the repository root (so "../Resources" is the
bundled Resources/, as with ./run.sh), each with PLATFORM_STARTUP_TRACE=1. The game then logs
"startup: <phase> at <monotonic us>" lines on the system's monotonic clock, ending with
"first frame presented"; subtracting the moment this script spawned the process gives the
time to the first frame, exec and dynamic loading included. Each run ends by itself after a
few frames (PLATFORM_SCREENSHOT at frame --frames), so the profile is saved as in any run.

All runs share one writable folder (PLATFORM_WRITABLE_PATH), after one warm-up run that
creates the profile: the figures are those of a player's ordinary start, with warm file
caches. --fresh-profile gives every run an empty folder instead (a first start).

--floor also times tools/first_frame_floor.c (built here with cc and sdl2-config): SDL's
video, a full-screen GL window and context like the game's, one clear and one swap. That is
what the first frame costs on this machine before the game does anything of its own. Like the
game, it makes the full-screen window without SDL's request when no window manager announces
itself; --floor-sdl-request also times it asking SDL for full screen anyway (which then waits
100 ms for a window manager's answer: the floor as the game paid it before it stopped asking).

Usage:  bench/first_frame.py [--exe PROGRAM]... [--runs 10] [--phases] [--floor] [--floor-sdl-request]
Several --exe (say a build before and after a change) and --floor take turns run by run, so a
busy machine weighs on all of them alike. Prints each program's runs, then median and p90 in
milliseconds; --phases adds the median and p90 time of each logged phase since the spawn (and of
the first scene's wait for the sound device). Each round starts with the next program in turn.
"""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MARK = re.compile(r"startup: (.+?) at (\d+) us")


def start_xvfb():
    read_end, write_end = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x900x24", "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while True:
        c = os.read(read_end, 1)
        if not c or c == b"\n":
            break
        number += c
    os.close(read_end)
    if not number:
        proc.kill()
        sys.exit("first_frame: Xvfb did not open a display")
    return proc, ":" + number.decode()


def percentile(values, fraction):
    ordered = sorted(values)
    # Nearest rank: with 10 runs p90 is the 9th.
    rank = max(1, -(-len(ordered) * fraction // 1))
    return ordered[int(rank) - 1]


def run_once(command, display, writable, frames, workdir, timeout):
    env = dict(os.environ)
    env.update({
        "DISPLAY": display,
        "PLATFORM_STARTUP_TRACE": "1",
        "PLATFORM_WRITABLE_PATH": writable,
        "PLATFORM_SCREENSHOT": os.path.join(writable, "last-frame.png"),
        "PLATFORM_SCREENSHOT_FRAME": str(frames),
        "PLATFORM_MESSAGEBOX": "log",
    })
    env.pop("PLATFORM_BACKEND", None)
    env.pop("SDL_VIDEODRIVER", None)
    spawned = time.monotonic_ns() // 1000
    proc = subprocess.Popen(command, cwd=workdir, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True)
    try:
        out, _ = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.send_signal(signal.SIGTERM)
        out, _ = proc.communicate()
    phases = []
    for line in out.splitlines():
        m = MARK.search(line)
        if m:
            phases.append((m.group(1), (int(m.group(2)) - spawned) / 1000.0))
    first = [ms for name, ms in phases if name == "first frame presented"]
    if not first:
        sys.stderr.write(out)
        sys.exit("first_frame: the game presented no frame (exit %s)" % proc.returncode)
    return first[0], phases


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--exe", action="append",
                        help="program to time (default build-rel/towerdefence); given more than once, "
                             "their runs alternate, so that they share the machine's load")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--frames", type=int, default=3, help="frame at which each run ends")
    parser.add_argument("--fresh-profile", action="store_true")
    parser.add_argument("--phases", action="store_true")
    parser.add_argument("--floor", action="store_true", help="also time the bare SDL window")
    parser.add_argument("--floor-sdl-request", action="store_true",
                        help="also time the bare SDL window made full screen by SDL's request")
    parser.add_argument("--timeout", type=float, default=30.0)
    args = parser.parse_args()
    scratch = tempfile.mkdtemp(prefix="first_frame.")
    floors = args.floor or args.floor_sdl_request
    exes = [[os.path.abspath(e)] for e in (args.exe or ([] if floors else
                                                        [os.path.join(ROOT, "build-rel", "towerdefence")]))]
    if floors:
        floor = os.path.join(scratch, "first_frame_floor")
        flags = subprocess.run(["sdl2-config", "--cflags", "--libs"], check=True, capture_output=True,
                               text=True).stdout.split()
        subprocess.run(["cc", "-O2", os.path.join(ROOT, "tools", "first_frame_floor.c"), "-o", floor] + flags +
                       ["-lGL", "-lX11"], check=True)
        if args.floor:
            exes.append([floor])
        if args.floor_sdl_request:
            exes.append([floor, "sdl-request"])
    for exe in exes:
        if not os.access(exe[0], os.X_OK):
            sys.exit("first_frame: no program at %s (build the towerdefence target)" % exe[0])

    xvfb, display = start_xvfb()
    # The game runs one level below the root, where "../Resources" is the bundled folder.
    workdir = os.path.join(ROOT, "run")
    os.makedirs(workdir, exist_ok=True)
    try:
        shared = [os.path.join(scratch, "profile%d" % i) for i in range(len(exes))]
        for i, exe in enumerate(exes):
            os.makedirs(shared[i])
            if not args.fresh_profile:
                run_once(exe, display, shared[i], args.frames, workdir, args.timeout)   # warm-up
        times = [[] for _ in exes]
        all_phases = [[] for _ in exes]
        for n in range(args.runs):
            # Each round starts with the next program: the place in a round shows in the times
            # (tens of ms on a busy machine), so every program takes every place alike.
            for k in range(len(exes)):
                i = (n + k) % len(exes)
                exe = exes[i]
                writable = shared[i]
                if args.fresh_profile:
                    writable = os.path.join(scratch, "run%d-%d" % (i, n))
                    os.makedirs(writable)
                ms, phases = run_once(exe, display, writable, args.frames, workdir, args.timeout)
                times[i].append(ms)
                all_phases[i].append(phases)
        for i, exe in enumerate(exes):
            print(" ".join(exe))
            print("  runs: " + " ".join("%.1f" % t for t in times[i]))
            print("  first frame: median %.1f ms, p90 %.1f ms (%d runs)" %
                  (statistics.median(times[i]), percentile(times[i], 0.9), len(times[i])))
            if args.phases:
                names = []
                for phases in all_phases[i]:
                    names += [name for name, _ in phases if name not in names]
                by_name = {name: [ms for phases in all_phases[i] for n, ms in phases if n == name] for name in names}
                for name in sorted(names, key=lambda n: statistics.median(by_name[n])):
                    values = by_name[name]
                    print("    %-28s median %7.1f ms, p90 %7.1f ms (%d runs)" %
                          (name, statistics.median(values), percentile(values, 0.9), len(values)))
                # How long the first scene waited for the sound device search, in runs that did.
                waits = []
                for phases in all_phases[i]:
                    marks = dict(phases)
                    if "sound device wanted" in marks and "sound device probed" in marks:
                        waits.append(marks["sound device probed"] - marks["sound device wanted"])
                if waits:
                    print("    %-28s median %7.1f ms, p90 %7.1f ms, max %.1f ms (%d runs)" %
                          ("wait for the sound device", statistics.median(waits), percentile(waits, 0.9),
                           max(waits), len(waits)))
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
