#!/usr/bin/env python3
"""Prints the results window's figures of a kvizard_window_bench run against the goal.

    bench/summary_window.py WINDOW.json

WINDOW.json is what kvizard_window_bench writes with --benchmark_out=... and
--benchmark_out_format=json. For each action, the longest gap of the window
thread's 10 ms heartbeat over all the repetitions (the goal is a ceiling, so
the worst run counts), the median time until the action was shown, and the
window's resident memory after it and at its peak so far, against the record
file's size (the goal is a peak within it).
"""
import json
import statistics
import sys

GAP_GOAL_MS = 100.0


def main():
    with open(sys.argv[1]) as f:
        text = f.read()
    if not text.strip():
        return
    runs = {}
    for run in json.loads(text)["benchmarks"]:
        if run.get("run_type") == "aggregate":
            continue
        name = run.get("run_name", run["name"]).split("/iterations:")[0]
        runs.setdefault(name, []).append(run)
    if not runs:
        return
    first = next(iter(runs.values()))[0]
    print("The results window over %d attempts (record file %.0f MB), offscreen; the longest the window's"
          % (first["attempts"], first["file_MB"]))
    print("thread went without answering its 10 ms heartbeat, from the action until it was shown:")
    print("%-32s %10s %10s %10s %10s %8s" % ("action", "gap ms", "shown ms", "rss MB", "peak MB", ""))
    for name, taken in runs.items():
        gap = max(r["longest_gap_ms"] for r in taken)
        shown = statistics.median(r["action_ms"] for r in taken)
        rss = max(r["rss_MB"] for r in taken)
        peak = max(r.get("peak_MB", 0) for r in taken)
        ok = (name == "window/idle" or gap <= GAP_GOAL_MS) and peak <= first["file_MB"]
        print("%-32s %10.1f %10.1f %10.0f %10.0f %8s" % (name, gap, shown, rss, peak, "ok" if ok else "MISSED"))
    print("  (goal: every gap <= %g ms, and the peak within the record file's %.0f MB; window/idle is the"
          % (GAP_GOAL_MS, first["file_MB"]))
    print("  floor, the heartbeat of the window doing nothing; MB are MiB, as the kernel counts them)")


if __name__ == "__main__":
    main()
