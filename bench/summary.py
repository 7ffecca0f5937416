#!/usr/bin/env python3
"""Prints the short tables of a kvizard_bench run against the project's goals.

    bench/summary.py RESULTS.json [MORE.json...]

Each RESULTS.json is what kvizard_bench or kvizard_handler_bench writes with
--benchmark_out=... and --benchmark_out_format=json. Figures are the medians of the repetitions when
the run had them, else the single run's; times are wall-clock.
"""
import json
import sys

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

LOAD_TIME_GOAL = 2.0
LOAD_MEMORY_GOAL = 1.5
# Against the floor (decoding the file and counting its lines, keeping
# nothing), in a fresh process, for the large banks.
FLOOR_GOAL = 2.0
FLOOR_GOAL_SIZE = 100000
# The same bank in UTF-8, as --import writes it, against a floor that
# decodes UTF-8, in a fresh process, for the large banks.
UTF8_FLOOR_GOAL = 1.5
DRAW_GOAL = 30.0
DRAW_GOAL_SIZE = 100000
# What a user triggers: under a millisecond on a bank of 100,000 questions.
INTERACTIVE_GOAL_MS = 1.0
# A question of 10,000 characters must not slow the window: shown within one
# frame of a 60 Hz screen.
FRAME_MS = 1000.0 / 60


def read_runs(path):
    with open(path) as f:
        data = json.load(f)
    runs = {}
    for run in data["benchmarks"]:
        name = run.get("run_name", run["name"])
        if run.get("run_type") == "aggregate":
            if run.get("aggregate_name") == "median":
                runs[name] = run
        elif name not in runs or runs[name].get("run_type") != "aggregate":
            runs[name] = run
    # A fresh-process run's name carries its fixed settings.
    return {name.split("/iterations:")[0]: run for name, run in runs.items()}


def ms(run):
    return run["real_time"] * TO_MS[run["time_unit"]]


def verdict(ok):
    return "ok" if ok else "MISSED"


def main():
    runs = {}
    for path in sys.argv[1:]:
        runs.update(read_runs(path))
    # The sizes of the loads run, in one process or fresh ones.
    sizes = sorted({int(name.split("/")[-1]) for name in runs
                    if name.startswith("load/") or name.startswith("fresh_process/load/")})

    print("Loading a bank: read_bank() against decoding its lines into a QStringList")
    print("  repeated: Google Benchmark's loop in one process; fresh: the only load of a new process;")
    print("  peak: the highest resident set of that new process (+: above its start)")
    print("%10s | %8s %8s %6s %6s | %8s %8s %6s %6s | %8s %8s %6s %6s %8s %8s" % (
        "questions", "repeated", "baseline", "ratio", "", "fresh", "baseline", "ratio", "",
        "peak MB", "baseline", "ratio", "", "+load", "+base"))
    for n in sizes:
        cells = []
        for load, base in (("load/%d", "baseline/%d"), ("fresh_process/load/%d", "fresh_process/baseline/%d")):
            load, base = runs.get(load % n), runs.get(base % n)
            if load and base:
                ratio = ms(load) / ms(base)
                cells.append("%8.1f %8.1f %6.2f %6s" % (ms(load), ms(base), ratio, verdict(ratio <= LOAD_TIME_GOAL)))
            else:
                cells.append("%8s %8s %6s %6s" % ("-", "-", "-", ""))
        load, base = runs.get("fresh_process/load/%d" % n), runs.get("fresh_process/baseline/%d" % n)
        if load and base and "peak_MB" in load and "peak_MB" in base:
            ratio = load["peak_MB"] / base["peak_MB"]
            cells.append("%8.1f %8.1f %6.2f %6s %8.1f %8.1f" % (
                load["peak_MB"], base["peak_MB"], ratio, verdict(ratio <= LOAD_MEMORY_GOAL),
                load["peak_MB"] - load["start_MB"], base["peak_MB"] - base["start_MB"]))
        else:
            cells.append("%8s %8s %6s %6s %8s %8s" % ("-", "-", "-", "", "-", "-"))
        print("%10d | %s" % (n, " | ".join(cells)))
    print("  (times in ms, memory in MB of 2^20 bytes; goals: time ratio <= %g, memory ratio <= %g)" % (
        LOAD_TIME_GOAL, LOAD_MEMORY_GOAL))
    print()

    print("Loading a bank against the floor: decoding the file with QStringDecoder and counting its lines")
    print("%10s | %8s %8s %6s | %8s %8s %6s %6s | %8s" % (
        "questions", "repeated", "floor", "ratio", "fresh", "floor", "ratio", "", "floor MB"))
    for n in sizes:
        cells = []
        for load, floor in (("load/%d", "floor/%d"), ("fresh_process/load/%d", "fresh_process/floor/%d")):
            load, floor = runs.get(load % n), runs.get(floor % n)
            if load and floor:
                cells.append("%8.1f %8.1f %6.2f" % (ms(load), ms(floor), ms(load) / ms(floor)))
            else:
                cells.append("%8s %8s %6s" % ("-", "-", "-"))
        load, floor = runs.get("fresh_process/load/%d" % n), runs.get("fresh_process/floor/%d" % n)
        goal = verdict(ms(load) / ms(floor) <= FLOOR_GOAL) if load and floor and n >= FLOOR_GOAL_SIZE else ""
        cells[1] += " %6s" % goal
        cells.append("%8.1f" % floor["peak_MB"] if floor and "peak_MB" in floor else "%8s" % "-")
        print("%10d | %s" % (n, " | ".join(cells)))
    print("  (goal: the fresh-process ratio <= %g from %d questions on)" % (FLOOR_GOAL, FLOOR_GOAL_SIZE))
    print()

    utf8_sizes = sorted({int(name.split("/")[-1]) for name in runs
                         if name.startswith("load_utf8/") or name.startswith("fresh_process/load_utf8/")})
    if utf8_sizes:
        print("Loading the same bank in UTF-8 against its floor: decoding the file as UTF-8 and counting its lines;")
        print("  1251: the fresh load of the bank in UTF-8 against the same bank in Windows-1251")
        print("%10s | %8s %8s %6s | %8s %8s %6s %6s | %8s %8s %6s | %8s" % (
            "questions", "repeated", "floor", "ratio", "fresh", "floor", "ratio", "", "fresh", "1251", "ratio",
            "peak MB"))
    for n in utf8_sizes:
        cells = []
        for load, floor in (("load_utf8/%d", "floor_utf8/%d"),
                            ("fresh_process/load_utf8/%d", "fresh_process/floor_utf8/%d")):
            load, floor = runs.get(load % n), runs.get(floor % n)
            if load and floor:
                cells.append("%8.1f %8.1f %6.2f" % (ms(load), ms(floor), ms(load) / ms(floor)))
            else:
                cells.append("%8s %8s %6s" % ("-", "-", "-"))
        load, floor = runs.get("fresh_process/load_utf8/%d" % n), runs.get("fresh_process/floor_utf8/%d" % n)
        goal = verdict(ms(load) / ms(floor) <= UTF8_FLOOR_GOAL) if load and floor and n >= FLOOR_GOAL_SIZE else ""
        cells[1] += " %6s" % goal
        other = runs.get("fresh_process/load/%d" % n)
        if load and other:
            cells.append("%8.1f %8.1f %6.2f" % (ms(load), ms(other), ms(load) / ms(other)))
        else:
            cells.append("%8s %8s %6s" % ("-", "-", "-"))
        cells.append("%8.1f" % load["peak_MB"] if load and "peak_MB" in load else "%8s" % "-")
        print("%10d | %s" % (n, " | ".join(cells)))
    if utf8_sizes:
        print("  (goal: the fresh-process ratio <= %g from %d questions on)" % (UTF8_FLOOR_GOAL, FLOOR_GOAL_SIZE))
        print()

    print("Drawing a full-bank test: draw_questions() against std::shuffle (goal: ratio <= %g at %d)" % (
        DRAW_GOAL, DRAW_GOAL_SIZE))
    print("%10s %7s %10s %10s %7s %7s %10s" % ("questions", "groups", "draw us", "shuffle us", "ratio", "",
                                               "randoms"))
    for name in sorted((n for n in runs if n.startswith("draw/")), key=lambda n: (int(n.split("/")[1]), n)):
        _, size, groups = name.split("/")
        shuffle = runs.get("shuffle/" + size)
        if not shuffle:
            continue
        draw = runs[name]
        ratio = ms(draw) / ms(shuffle)
        goal = verdict(ratio <= DRAW_GOAL) if int(size) == DRAW_GOAL_SIZE else ""
        print("%10s %7s %10.1f %10.1f %7.1f %7s %10d" % (
            size, groups.split(":")[1], ms(draw) * 1e3, ms(shuffle) * 1e3, ratio, goal, draw.get("randoms", 0)))
    print()

    print("What a user triggers (test of 100,000 positions; goal: under %g ms)" % INTERACTIVE_GOAL_MS)
    print("  the functions alone:")
    for name in ("score_test/100000", "report_text", "chart_page"):
        if name in runs:
            t = ms(runs[name])
            print("%36s %10.2f us %7s" % (name, t * 1e3, verdict(t <= INTERACTIVE_GOAL_MS)))
    handlers = sorted(n for n in runs if n.startswith("handler/"))
    if handlers:
        print("  through the program's windows (offscreen), per key or click:")
    for name in handlers:
        run = runs[name]
        t = ms(run) / run.get("presses", 1)
        if name == "handler/new_test":
            # The full-bank draw, whose goal is the ratio above.
            print("%36s %10.2f us %7s" % (name, t * 1e3, "(draw)"))
        elif name.endswith("_long_question"):
            print("%36s %10.2f us %7s (a 10,000-character question; goal: within a frame, %.1f ms)" % (
                name, t * 1e3, verdict(t <= FRAME_MS), FRAME_MS))
        else:
            print("%36s %10.2f us %7s" % (name, t * 1e3, verdict(t <= INTERACTIVE_GOAL_MS)))


if __name__ == "__main__":
    main()
