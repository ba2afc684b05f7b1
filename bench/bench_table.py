#!/usr/bin/env python3
"""Prints the summary table of scripts/bench.sh from the files its steps
wrote into one directory: Google Benchmark JSON (medians), hyperfine JSON
(means) and peak resident memory lines ("<mode> <KiB>", one per run).

Every row has its baseline from the same run, the ratio to it and the goal;
a figure whose step failed shows as "n/a"."""
import json
import statistics
import sys
from pathlib import Path

out = Path(sys.argv[1])


def gbench(file, name):
    try:
        data = json.loads((out / file).read_text())
    except (OSError, ValueError):
        return None
    for b in data.get("benchmarks", []):
        if b.get("name") == name + "_median":
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            return b["real_time"] * scale
    return None


def hyperfine(file, command):
    try:
        data = json.loads((out / file).read_text())
    except (OSError, ValueError):
        return None
    for r in data.get("results", []):
        if r["command"] == command:
            return r["mean"] * 1e3
    return None


def peak_mib(mode):
    try:
        lines = (out / "memory.txt").read_text().split("\n")
    except OSError:
        return None
    kib = [int(l.split()[1]) for l in lines if l.startswith(mode + " ")]
    return statistics.median(kib) / 1024 if kib else None


def fmt(value, unit):
    return "n/a" if value is None else f"{value:.1f} {unit}"


rows = []


def row(figure, baseline_name, baseline, value, unit, goal, met=None):
    ratio = "n/a" if baseline is None or value is None or baseline == 0 else f"{value / baseline:.2f}×"
    if met is None:
        verdict = ""
    elif value is None or baseline is None:
        verdict = "n/a"
    else:
        verdict = "met" if met(value, baseline) else "missed"
    rows.append((figure, f"{baseline_name} {fmt(baseline, unit)}", fmt(value, unit), ratio, goal, verdict))


empty = gbench("bench_centres.json", "BM_EmptyDialog")
row("news centre, 50 cards: call to first frame", "empty dialog", empty,
    gbench("bench_centres.json", "BM_NewsCentre50Cards"), "ms", "≤ 16 ms", lambda v, b: v <= 16)
row("IR centre, 30 cards: call to first frame", "empty dialog", empty,
    gbench("bench_centres.json", "BM_IrCentre30Cards"), "ms", "≤ 16 ms", lambda v, b: v <= 16)
row("news centre, 50 cards: whole list in", "empty dialog", empty,
    gbench("bench_centres.json", "BM_NewsCentre50CardsWholeList"), "ms", "")
bare = hyperfine("startup.json", "bare")
row("start to first painted frame", "bare QWidget", bare, hyperfine("startup.json", "window"), "ms",
    "≤ 1.5× bare", lambda v, b: v <= 1.5 * b)
bare_mib = peak_mib("bare")
row("peak memory of that start", "bare QWidget", bare_mib, peak_mib("window"), "MiB",
    "≤ bare + 12 MiB", lambda v, b: v <= b + 12)
parse = gbench("bench_alerts.json", "BM_ParseIrReply10k")
row("10,000-item IR reply applied (as the poller does)", "parse alone", parse,
    gbench("bench_alerts.json", "BM_ApplyIrReply10k"), "ms", "≤ 30 ms", lambda v, b: v <= 30)

row("the same reply through the whole document (before)", "parse alone", parse,
    gbench("bench_alerts.json", "BM_ApplyIrReply10kDom"), "ms", "")

headers = ("figure", "baseline (same run)", "now", "ratio", "goal", "")
widths = [max(len(str(r[i])) for r in rows + [headers]) for i in range(len(headers))]
print("| " + " | ".join(h.ljust(w) for h, w in zip(headers, widths)) + " |")
print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
for r in rows:
    print("| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |")
