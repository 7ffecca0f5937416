#!/usr/bin/env python3
"""Prints the figures of a kvizard_report_bench run against the goals.

    bench/summary_report.py REPORT.json

REPORT.json is what kvizard_report_bench writes with --benchmark_out=... and
--benchmark_out_format=json. Figures are the medians of the repetitions when
the run had them, else the single run's; times are wall-clock, of the whole
process.
"""
import json
import sys

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

TIME_GOAL = 1.5
MEMORY_GOAL = 0.5
PDF_GOAL = 2.0
KINDS = (("csv", "--report to CSV"), ("items_csv", "--items"), ("matrix_csv", "--matrix"), ("pdf", "the PDF"))


def read_runs(path):
    with open(path) as f:
        text = f.read()
    if not text.strip():
        return {}
    runs = {}
    for run in json.loads(text)["benchmarks"]:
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
    sizes = sorted({int(name.split("/")[1]) for name in runs if name.startswith("report/")})
    if not sizes:
        return
    print("kvizard --report over record files of 40 questions an attempt, each a process of its own,")
    print("against the floor: parsing each line of the same file with simdjson's DOM parser")
    print("%10s %8s %-15s | %8s %8s %6s %6s | %8s %6s %6s" % (
        "attempts", "file MB", "", "ms", "floor", "ratio", "", "peak MB", "ratio", ""))
    for size in sizes:
        floor = runs.get("report/%d/floor" % size)
        if not floor:
            continue
        csv = runs.get("report/%d/csv" % size)
        for kind, label in KINDS:
            run = runs.get("report/%d/%s" % (size, kind))
            if not run:
                continue
            ratio = ms(run) / ms(floor)
            memory = run["peak_MB"] / run["file_MB"]
            goal = TIME_GOAL
            extra = ""
            if kind == "pdf" and csv:
                goal = PDF_GOAL
                ratio = ms(run) / ms(csv)
                extra = " (against the CSV)"
            print("%10d %8.0f %-15s | %8.0f %8.0f %6.2f %6s | %8.0f %6.2f %6s%s" % (
                size, floor["file_MB"], label, ms(run), ms(floor), ratio, verdict(ratio <= goal),
                run["peak_MB"], memory, verdict(memory <= MEMORY_GOAL), extra))
    print("  (times in ms, memory in MB of 2^20 bytes; goals: time <= %g x the floor, the PDF <= %g x the"
          % (TIME_GOAL, PDF_GOAL))
    print("   CSV of the same attempts, peak memory <= %g x the record file)" % MEMORY_GOAL)


if __name__ == "__main__":
    main()
