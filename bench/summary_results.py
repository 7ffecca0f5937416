#!/usr/bin/env python3
"""Prints the statistics' figures of a kvizard_results_bench run against the goals.

    bench/summary_results.py RESULTS.json

RESULTS.json is what kvizard_results_bench writes with --benchmark_out=... and
--benchmark_out_format=json. Figures are the medians of the repetitions when
the run had them, else the single run's; times are wall-clock.
"""
import json
import sys

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

TIME_GOAL = 2.0
MEMORY_GOAL = 2.0
STEPS = ("read_ms", "select_ms", "test_ms", "questions_ms")


def read_runs(path):
    # A run whose filter matched none of these benchmarks leaves the file empty.
    with open(path) as f:
        text = f.read()
    if not text.strip():
        return {}
    data = json.loads(text)
    runs = {}
    for run in data["benchmarks"]:
        name = run.get("run_name", run["name"]).split("/iterations:")[0]
        if run.get("run_type") == "aggregate":
            if run.get("aggregate_name") == "median":
                runs[name] = run
        elif name not in runs or runs[name].get("run_type") != "aggregate":
            runs[name] = run
    return runs


def ms(run):
    return run["real_time"] * TO_MS[run["time_unit"]]


def verdict(ok):
    return "ok" if ok else "MISSED"


def main():
    runs = read_runs(sys.argv[1])
    floor = runs.get("records/floor")
    if not floor:
        return
    print("Statistics of a record file of %d attempts (%.0f MB), each side once in a fresh process:" % (
        floor["attempts"], floor["file_MB"]))
    print("  read_answer_records + select_attempts + test_statistics + question_statistics against")
    print("  the floor, parsing each line with QJsonDocument::fromJson and keeping nothing")
    print("%10s | %8s %8s %6s %6s | %8s %8s %6s %6s | %8s %8s %8s %8s" % (
        "attempts", "time", "floor", "ratio", "", "peak MB", "file MB", "ratio", "",
        "read", "select", "test", "question"))
    for variant, label in (("records/stats", "first"), ("records/stats_all", "all")):
        run = runs.get(variant)
        if not run:
            continue
        ratio = ms(run) / ms(floor)
        memory = run["peak_MB"] / run["file_MB"]
        print("%10s | %8.0f %8.0f %6.2f %6s | %8.0f %8.0f %6.2f %6s | %s" % (
            label, ms(run), ms(floor), ratio, verdict(ratio <= TIME_GOAL),
            run["peak_MB"], run["file_MB"], memory, verdict(memory <= MEMORY_GOAL),
            " ".join("%8.1f" % run.get(step, 0) for step in STEPS)))
    print("  (times in ms, memory in MB of 2^20 bytes; the floor's peak: %.1f MB; goals: time ratio <= %g,"
          % (floor["peak_MB"], TIME_GOAL))
    print("   peak memory <= %g x the file; 'first' selects each student's first attempt, the default," % MEMORY_GOAL)
    print("   'all' takes every attempt)")


if __name__ == "__main__":
    main()
