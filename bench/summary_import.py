#!/usr/bin/env python3
"""Prints the import's figures of a kvizard_import_bench run against the goal.

    bench/summary_import.py RESULTS.json

RESULTS.json is what kvizard_import_bench writes with --benchmark_out=... and
--benchmark_out_format=json. Figures are the medians of the repetitions when
the run had them, else the single run's; times are wall-clock.
"""
import json
import sys

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

# --import against its floor: decoding the GIFT file and counting its lines,
# or QXmlStreamReader reading every token of the Moodle XML.
TIME_GOAL = 3.0
FORMATS = (("gift", "GIFT"), ("xml", "Moodle XML, texts in HTML"))


def read_runs(path):
    # A run whose filter matched none of these benchmarks leaves the file empty.
    with open(path) as f:
        text = f.read()
    if not text.strip():
        return {}
    runs = {}
    for run in json.loads(text)["benchmarks"]:
        name = run.get("run_name", run["name"]).split("/min_time:")[0]
        if run.get("run_type") == "aggregate":
            if run.get("aggregate_name") == "median":
                runs[name] = run
        elif name not in runs or runs[name].get("run_type") != "aggregate":
            runs[name] = run
    return runs


def ms(run):
    return run["real_time"] * TO_MS[run["time_unit"]]


def main():
    runs = read_runs(sys.argv[1])
    rows = []
    for key, title in FORMATS:
        for size in ("10000", "100000"):
            work = runs.get("import/%s/%s" % (key, size))
            floor = runs.get("import_floor/%s/%s" % (key, size))
            if not work or not floor:
                continue
            ratio = ms(work) / ms(floor)
            rows.append("  %-26s %7s questions, %6.1f MB: %8.1f ms, floor %8.1f ms, %.2f (goal <= %.0f) %s"
                        % (title, "{:,}".format(int(size)), work.get("MB", 0), ms(work), ms(floor), ratio,
                           TIME_GOAL, "ok" if ratio <= TIME_GOAL else "MISSED"))
    if rows:
        print("--import against its floor:")
        print("\n".join(rows))


if __name__ == "__main__":
    main()
