#!/usr/bin/env python3
"""Every game, the hub and the Studio left open: resident memory over a long play.

Runs the real `vorn` on each screen a player leaves open (the table SCREENS below), each in a
folder of its own with an X server of its own, and reads the "[memory] frame=N rss_kib=K
peak_kib=P" lines a development run prints every Nth frame (`test.memory-every=N`). A screen
passes when the run ended on its own after every frame, each probe of the screen said what the
row expects, and its resident memory grew no more than the bound after the warm-up:

  tools/longplay.py                      the long form: 20,000 frames a screen; the most it holds
                                         over the last 2,000 frames is at most 2 MiB above the most
                                         over frames 2,000 to 3,999 (a screen whose memory swings
                                         with its own cycle is read at the top of the swing)
  tools/longplay.py --short              the tests' form: six spans of 100 frames after frame 400
                                         (200 for the kitchen, 1,000 for Ferrant); the median
                                         span's growth times six is at most 384 KiB, so a steady
                                         1 KB a frame fails and a one-off step of warm-up (a
                                         program variant linked, a first rescue) does not
  tools/longplay.py --screen nivo-title  one screen (a name or a glob; repeat for more)
  tools/longplay.py --shown              a real window on the X server, paced at 60 frames a second
  tools/longplay.py --list               the screens' names (with --short, those the tests run)

Hidden runs are not paced; `--jobs` runs that many screens at once (at most 4). Each prints one
row of a Markdown table: screen, frames, peak, at the warm-up frame, at the last, growth (MiB).
"""
import argparse
import fnmatch
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# A tour: steps of the engine's scripted input ("test.input"). The screen is then left alone;
# every run gets a long last wait, so its frame limit ends it.
# name: (game, options, steps, what each probe must contain)
SCREENS = [
    # The kitchen: its screens as the fixtures open them, with their animations playing.
    ("tamsek-title", "tamsek", ["--ui-screen", "title-live"], "", ""),
    ("tamsek-settings", "tamsek", ["--ui-screen", "settings-live"], "", ""),
    ("tamsek-planner", "tamsek", ["--ui-screen", "lobby-live"], "", ""),
    ("tamsek-trophies", "tamsek", ["--ui-screen", "trophies-live"], "", ""),
    ("tamsek-play", "tamsek", ["--ui-screen", "play-live"], "", ""),
    ("tamsek-pause", "tamsek", ["--ui-screen", "pause-live"], "", ""),
    ("tamsek-results", "tamsek", ["--ui-screen", "results-live"], "", ""),
    # The winter game: the title camp, its menus, a run left alone, its pause and its ends.
    ("nivo-title", "nivo", [], "wait 30;probe", "screen=title"),
    ("nivo-hearth", "nivo", ["--game-arg", "nivo.screen=hearth"], "wait 30;probe", "screen=hearth"),
    ("nivo-chapters", "nivo", ["--game-arg", "nivo.screen=chapters"], "wait 30;probe", "screen=chapters"),
    ("nivo-trophies", "nivo", ["--game-arg", "nivo.screen=trophies"], "wait 30;probe", "screen=trophies"),
    ("nivo-board", "nivo", ["--game-arg", "nivo.screen=board"], "wait 30;probe", "screen=board"),
    ("nivo-settings", "nivo", ["--game-arg", "nivo.screen=settings"], "wait 30;probe", "screen=settings"),
    ("nivo-play", "nivo", ["--game-arg", "nivo.screen=chapter"], "", ""),
    # The bot plays Pine Hollow; its verdict at the end is not this table's.
    ("nivo-autoplay", "nivo", ["--game-arg", "nivo.autoplay=1", "@any-verdict", "@screenshot"], "", ""),
    ("nivo-pause", "nivo", ["--game-arg", "nivo.screen=chapter"], "wait 60;key Escape;wait 30;probe", "mode="),
    ("nivo-rescue", "nivo", ["--game-arg", "nivo.screen=rescue"], "", ""),
    ("nivo-win", "nivo", ["--game-arg", "nivo.screen=win"], "", ""),
    ("nivo-loss", "nivo", ["--game-arg", "nivo.screen=loss"], "", ""),
    # The rooftops: a course, its pause menu, and a route ridden to the finish by the tour's pilot.
    ("corvane-play", "corvane", [], "wait 30;probe", "screen=play"),
    ("corvane-pause", "corvane", [], "wait 60;key Escape;wait 30;probe", "screen=pause"),
    # The tour rides 12,000 frames at most; its pilot's frames are slow (some 130 ms each at
    # 320x180), so the tests' short form leaves it to the long one.
    ("corvane-finish", "corvane", ["--level", "harbor_run.lua", "--course-tour", "@screenshot", "@frames=12000",
                                   "@long-only"], "", ""),
    # The delivery game: the Newsstand, its menus, a route left alone (it runs out of time and
    # shows its results), a route ridden by itself, and a ride's pause panel.
    ("ferrant-newsstand", "ferrant", [], "wait 30;probe", "screen=newsstand"),
    ("ferrant-settings", "ferrant", ["--game-arg", "ferrant.start=settings"], "wait 30;probe", "screen=settings"),
    ("ferrant-rooms", "ferrant", ["--game-arg", "ferrant.start=rooms"], "wait 30;probe", "screen=rooms"),
    ("ferrant-street", "ferrant", ["--game-arg", "ferrant.start=street"], "wait 30;probe", "screen=street"),
    ("ferrant-route", "ferrant", ["--game-arg", "ferrant.start=route"], "wait 30;probe", "screen=route"),
    ("ferrant-autoplay", "ferrant", ["--game-arg", "ferrant.start=route", "--game-arg", "ferrant.autoplay=1"], "", ""),
    ("ferrant-pause", "ferrant", ["--game-arg", "ferrant.start=route"], "wait 30;key Escape;wait 10;probe",
     "screen=settings"),
    # The tape game: its boot intro, the apartment, its pause menu and graphics page, the keypad.
    ("veyl-intro", "veyl", [], "", ""),
    ("veyl-play", "veyl", ["--game-arg", "skip_boot=1"], "wait 30;probe", "screen=play"),
    ("veyl-pause", "veyl", ["--game-arg", "skip_boot=1"], "wait 60;key Escape;wait 10;probe", "screen=pause"),
    ("veyl-graphics", "veyl", ["--game-arg", "skip_boot=1"],
     "wait 60;key Escape;wait 5;key Down;wait 3;key Enter;wait 10;probe", "screen=graphics"),
    ("veyl-keypad", "veyl", ["--game-arg", "mode=keypad"], "wait 30;probe", "screen=keypad"),
    # The small 3D game: play and its pause menu.
    ("ossel-play", "ossel", [], "wait 30;probe", "screen=play"),
    ("ossel-pause", "ossel", [], "wait 60;key Escape;wait 10;probe", "screen=pause"),
    # The hub's library, over a catalogue of the local test service.
    ("hub-library", "launcher", ["@hub"], "wait 30;probe", "screen=library"),
    # Vorn Studio over the kitchen's title (F9 opens it).
    ("studio-tamsek", "tamsek", ["--studio", "--project", "Games/Tamsek"], "wait 60;key F9;wait 30", ""),
]

# The short form's warm-up frame where a game's differs: the delivery game takes some 45 MiB over
# its first 700 frames before it settles; the winter game takes steps of about 100 KiB until
# frame 1,400 or so (more of them a frame on a loaded machine, whose frames are slower); the
# kitchen, the slowest to draw, settles by frame 200.
SHORT_WARM_UP = {"ferrant": 1000, "nivo": 1500, "tamsek": 200}
SHORT_SPANS, SHORT_SPAN = 6, 100
# The long form compares the most held over this many frames from the warm-up with the most held
# over as many at the end.
LONG_WINDOW = 2000

CHILDREN = set()  # what the runs started, stopped if the script is


def stop_all(signum, frame):
    for proc in list(CHILDREN):
        try:
            os.killpg(proc.pid, signal.SIGKILL) if getattr(proc, "own_group", False) else proc.kill()
        except OSError:
            pass
    os._exit(128 + signum)


MEMORY = re.compile(r"^\[memory\] frame=(\d+) rss_kib=(-?\d+) peak_kib=(-?\d+)")


def start_xvfb():
    """An X server of its own (it picks its number); returns (process, ':N')."""
    read, write = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x900x24", "-nolisten", "tcp",
                             "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    CHILDREN.add(proc)
    number = b""
    with os.fdopen(read, "rb") as pipe:
        while not number.endswith(b"\n"):
            byte = pipe.read(1)
            if not byte:
                break
            number += byte
    if not number.strip():
        proc.kill()
        raise RuntimeError("Xvfb did not start")
    return proc, ":" + number.decode().strip()


def stop(proc):
    CHILDREN.discard(proc)
    if proc and proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def focus_window(display, pid, deadline):
    """Gives the run's window the focus (a shown run plays its steps only then, and pauses without it)."""
    env = dict(os.environ, DISPLAY=display)
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--pid", str(pid)], env=env, capture_output=True, text=True)
        for window in found.stdout.split():
            if subprocess.run(["xdotool", "windowfocus", window], env=env, capture_output=True).returncode == 0:
                return True
        time.sleep(0.5)
    return False


class Run:
    def __init__(self, name, frames, warm, bound_kib):
        self.name, self.frames, self.warm, self.bound_kib = name, frames, warm, bound_kib
        self.end = frames  # the frame growth is read at
        self.samples = {}  # frame -> (rss, peak)
        self.probes = []
        self.out = []
        self.failures = []

    def at(self, frame):
        return self.samples.get(frame, (None, None))[0]

    def window(self, first, last):
        """The most held at a sample in frames first..last."""
        return max((rss for frame, (rss, _) in self.samples.items() if first <= frame <= last), default=None)

    def first_most(self):
        return self.window(self.warm, self.warm + LONG_WINDOW - 1)

    def last_most(self):
        return self.window(self.end - LONG_WINDOW + 1, self.end)

    def growth(self):
        a, b = self.first_most(), self.last_most()
        return None if a is None or b is None else b - a

    def steady_growth(self):
        """The median span's growth times the number of spans (the short form's measure)."""
        ends = [self.at(self.warm + SHORT_SPAN * i) for i in range(SHORT_SPANS + 1)]
        if None in ends:
            return None
        spans = sorted(b - a for a, b in zip(ends, ends[1:]))
        middle = len(spans) // 2
        median = spans[middle] if len(spans) % 2 else (spans[middle - 1] + spans[middle]) / 2
        return int(median * SHORT_SPANS)

    def peak(self):
        return max((p for _, p in self.samples.values()), default=None)


def run_screen(row, args):
    name, game, options, steps, expect = row
    warm, frames = args.warm, args.frames
    if args.short:
        warm = warm if warm is not None else SHORT_WARM_UP.get(game, 400)
        frames = warm + SHORT_SPANS * SHORT_SPAN
    for option in options:
        if option.startswith("@frames="):
            frames = min(frames, int(option.split("=")[1]))
    run = Run(name, frames, warm, args.bound_kib)
    if "@screenshot" in options and not args.short:
        # The last frame reads its picture back, which the driver stages in memory of its own.
        run.end = frames - args.every
    folder = tempfile.mkdtemp(prefix="vorn-longplay-" + name + "-")
    xvfb = server = vorn = None
    try:
        xvfb, display = start_xvfb()
        env = dict(os.environ)
        env.update(DISPLAY=display, VORN_AUDIO="null", LOCALAPPDATA=os.path.join(folder, "data"),
                   XDG_DATA_HOME=os.path.join(folder, "data"), LP_NUM_THREADS=str(args.render_threads))
        if not args.huge_pages:
            # malloc's heap in 4 KiB pages, not the 2 MiB ones vorn asks for: the count then moves
            # by what is held, not by whole huge pages.
            env["GLIBC_TUNABLES"] = "glibc.malloc.hugetlb=0"
        settings = os.path.join(folder, "s.ini")
        with open(settings, "w") as f:
            f.write("frame_limit=60\nvsync=0\n" if args.shown else "vsync=0\n")
        # A Studio run names its project instead of a game.
        command = [args.vorn, "--dev"] + ([] if "--studio" in options else ["--game", game]) + ["--asset-root", ROOT, "--no-crash-upload", "--window-size",
                   args.size, "--frames", str(frames), "--settings-file", settings, "--save-file",
                   os.path.join(folder, "save.ini"), "--game-arg", "test.memory-every=%d" % args.every]
        if not args.shown:
            command.append("--hidden")
        script = (steps + ";" if steps else "") + "wait 1000000"
        command += ["--game-arg", "test.input=" + script]
        if args.shots and "@screenshot" not in options:
            command += ["--screenshot", os.path.join(args.shots, name + ".ppm")]
        for option in options:
            if option in ("@any-verdict", "@long-only") or option.startswith("@frames="):
                pass
            elif option == "@screenshot":
                # The tour then rides every frame, not only until its verdict.
                command += ["--screenshot", os.path.join(folder, "last.ppm")]
            elif option == "@hub":
                served = os.path.join(folder, "served")
                os.makedirs(os.path.join(served, "pages"))
                with open(os.path.join(served, "pages", "catalog"), "w") as f:
                    f.write("game\ttamsek\t3\tPim & Posy\tA kitchen co-op\n")
                server = subprocess.Popen([sys.executable, os.path.join(ROOT, "Games/Launcher/Library/test_server.py"),
                                           served], stdout=subprocess.PIPE, text=True)
                CHILDREN.add(server)
                port = server.stdout.readline().strip()
                if not port:
                    raise RuntimeError("the hub's test service did not start")
                command += ["--game-arg", "launcher.home=" + os.path.join(folder, "home"), "--game-arg",
                            "launcher.server=http://127.0.0.1:" + port, "--game-arg", "launcher.browser=0"]
            else:
                command.append(option)
        vorn = subprocess.Popen(command, cwd=folder, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True, errors="replace", start_new_session=True)
        vorn.own_group = True
        CHILDREN.add(vorn)
        if args.shown:
            threading.Thread(target=focus_window, args=(display, vorn.pid, time.monotonic() + 120), daemon=True).start()
        timer = threading.Timer(args.timeout, lambda: os.killpg(vorn.pid, signal.SIGKILL))
        timer.start()
        for line in vorn.stdout:
            line = line.rstrip("\n")
            m = MEMORY.match(line)
            if m:
                run.samples[int(m.group(1))] = (int(m.group(2)), int(m.group(3)))
                continue
            if line.startswith("[probe] "):
                run.probes.append(line[8:])
            run.out.append(line)
        code = vorn.wait()
        timer.cancel()
        if code != 0 and not (code == 1 and "@any-verdict" in options):
            run.failures.append("exit code %d" % code)
        # A tour may ride longer than asked (its own least number of frames).
        done = [int(m.group(1)) for m in map(re.compile(r"^Completed (\d+) frames").match, run.out) if m]
        if not done or done[0] < frames:
            run.failures.append("did not run all %d frames" % frames)
        for probe in run.probes:
            if expect and expect not in probe:
                run.failures.append("probe said %r, not %r" % (probe, expect))
        if expect and not run.probes:
            run.failures.append("no probe")
        growth = run.steady_growth() if args.short else run.growth()
        if growth is None:
            run.failures.append("no memory line at frame %d or %d" % (warm, frames))
        elif growth > args.bound_kib:
            run.failures.append("grew %d KiB from frame %d to %d%s (bound %d KiB)" % (
                growth, warm, frames, ", the median span's times %d" % SHORT_SPANS if args.short else
                ", the most over %d frames at each end" % LONG_WINDOW, args.bound_kib))
    except Exception as e:  # a run that cannot start is a failed row, not a stopped table
        run.failures.append(str(e))
    finally:
        if vorn:
            CHILDREN.discard(vorn)
            if vorn.poll() is None:
                os.killpg(vorn.pid, signal.SIGKILL)
                vorn.wait()
        stop(server)
        stop(xvfb)
        if args.keep:
            run.out.append("(kept %s)" % folder)
        else:
            shutil.rmtree(folder, ignore_errors=True)
    return run


def mib(kib):
    return "-" if kib is None else "%.1f" % (kib / 1024.0)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--vorn", default=os.environ.get("VORN_EXE", os.path.join(ROOT, os.environ.get("VORN_BUILD_DIR", "build"), "vorn")))
    p.add_argument("--screen", action="append", help="a screen's name or a glob (repeatable)")
    p.add_argument("--short", action="store_true", help="the tests' form: 600 frames after the warm-up, 384 KiB")
    p.add_argument("--frames", type=int)
    p.add_argument("--warm", type=int, help="the warm-up frame growth is counted from")
    p.add_argument("--bound-kib", type=int)
    p.add_argument("--every", type=int, help="a memory line every N frames")
    p.add_argument("--size", default="320x180", help="window size (default 320x180)")
    p.add_argument("--shown", action="store_true", help="a real window, paced at 60 frames a second")
    p.add_argument("--jobs", type=int, default=1)
    p.add_argument("--render-threads", type=int, default=2, help="llvmpipe's threads a run (LP_NUM_THREADS)")
    p.add_argument("--huge-pages", action="store_true", help="leave malloc on huge pages, as vorn sets it")
    p.add_argument("--timeout", type=float, default=3600, help="seconds before a run is killed")
    p.add_argument("--shots", help="a folder for each run's last frame (NAME.ppm)")
    p.add_argument("--samples", help="a folder for each run's memory lines (NAME.csv: frame, rss_kib, peak_kib)")
    p.add_argument("--keep", action="store_true", help="keep each run's folder")
    p.add_argument("--verbose", action="store_true", help="print each run's output")
    p.add_argument("--list", action="store_true")
    args = p.parse_args()
    if args.list:
        print("\n".join(r[0] for r in SCREENS if not (args.short and "@long-only" in r[2])))
        return 0
    short = args.short
    if not short:
        args.frames = args.frames or 20000
        args.warm = args.warm if args.warm is not None else 2000
    args.bound_kib = args.bound_kib or (384 if short else 2048)
    args.every = args.every or 100
    if (args.frames or 0) % args.every or (args.warm or 0) % args.every or (
            args.frames and args.warm is not None and not 0 < args.warm < args.frames):
        p.error("--frames and --warm must be multiples of --every, warm below frames")
    args.jobs = max(1, min(args.jobs, 4))
    signal.signal(signal.SIGTERM, stop_all)
    signal.signal(signal.SIGINT, stop_all)
    # In the order the screens were named.
    rows = [r for g in (args.screen or ["*"]) for r in SCREENS if fnmatch.fnmatch(r[0], g)]
    rows = [r for i, r in enumerate(rows) if r not in rows[:i]]
    if not rows:
        p.error("no screen matches; --list names them")
    if args.shots:
        args.shots = os.path.abspath(args.shots)
        os.makedirs(args.shots, exist_ok=True)
    if args.samples:
        os.makedirs(args.samples, exist_ok=True)
    if not os.access(args.vorn, os.X_OK):
        p.error("no vorn at %s (build it, or give --vorn)" % args.vorn)
    if not shutil.which("Xvfb") or (args.shown and not shutil.which("xdotool")):
        print("skipped: needs Xvfb" + (" and xdotool" if args.shown else ""))
        return 77
    # The long form's two figures are the most held over its windows; the short form's the samples.
    print("| screen | frames | peak MiB | warm-up frame | MiB there | MiB at the end | growth MiB | |")
    print("|---|---|---|---|---|---|---|---|")
    sys.stdout.flush()
    failed = 0
    with ThreadPoolExecutor(args.jobs) as pool:
        for run in pool.map(lambda r: run_screen(r, args), rows):
            growth = run.steady_growth() if args.short else run.growth()
            if args.samples:
                with open(os.path.join(args.samples, run.name + ".csv"), "w") as f:
                    f.write("frame,rss_kib,peak_kib\n")
                    for frame in sorted(run.samples):
                        f.write("%d,%d,%d\n" % ((frame,) + run.samples[frame]))
            there, last = (run.at(run.warm), run.at(run.end)) if args.short else (run.first_most(), run.last_most())
            print("| %s | %d | %s | %d | %s | %s | %s | %s |" % (run.name, run.frames, mib(run.peak()), run.warm,
                                                                mib(there), mib(last), mib(growth),
                                                                "ok" if not run.failures else "FAILED"))
            if run.failures or args.verbose:
                for f in run.failures:
                    print("  %s: %s" % (run.name, f))
                tail = run.out if args.verbose else run.out[-25:]
                print("\n".join("    " + l for l in tail))
            sys.stdout.flush()
            failed += bool(run.failures)
    print("%d passed, %d failed" % (len(rows) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
