#!/usr/bin/env python3
"""Compares two builds of the engine benchmark, run interleaved.

Runs each binary `--runs` times in shuffled order (so that a load on the machine falls on both
alike) and prints, for every benchmark row, the smallest ns_per_frame of each and the change.

    scripts/bench-compare.py BEFORE/qorWrenBench AFTER/qorWrenBench --filter 'BM_Mode|BM_Feature'
"""

import argparse
import json
import random
import subprocess
import sys


def run_once(binary, pattern):
    out = subprocess.run([binary, "--benchmark_filter=" + pattern, "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    rows = {}
    for b in json.loads(out)["benchmarks"]:
        if "ns_per_frame" in b:
            rows[b["name"]] = b["ns_per_frame"]
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--filter", default="BM_Mode|BM_Feature|BM_LookAheadWorstCase|BM_Inactive")
    parser.add_argument("--runs", type=int, default=6)
    args = parser.parse_args()

    best = {args.before: {}, args.after: {}}
    for _ in range(args.runs):
        order = [args.before, args.after]
        random.shuffle(order)
        for binary in order:
            for name, ns in run_once(binary, args.filter).items():
                best[binary][name] = min(ns, best[binary].get(name, float("inf")))

    worst = 0.0
    print(f"{'row':<60} {'before':>8} {'after':>8} {'change':>8}")
    for name, before in best[args.before].items():
        after = best[args.after].get(name)
        if after is None:
            continue
        change = 100.0 * (after - before) / before
        worst = max(worst, change)
        print(f"{name:<60} {before:8.2f} {after:8.2f} {change:+7.1f}%")
    print(f"largest slow-down: {worst:+.1f}%")
    return 0


if __name__ == "__main__":
    sys.exit(main())
