"""Evaluates a benchmark with the disparity_eval module and prints a Markdown
table of its non-occluded bad-pixel rate at 2 and its mean error, a row per
scene and method and one per method's weighted mean.

Usage: python3 examples/markdown_table.py [MANIFEST]
(default: the example benchmark's methods.tsv beside this script)
"""

import sys
from pathlib import Path

import disparity_eval as de

KEYS = [("non_occluded", "bad_2_0"), ("non_occluded", "avgerr")]


def row(cells):
    return "| " + " | ".join(cells) + " |"


def main():
    default = Path(__file__).resolve().parent / "benchmark" / "methods.tsv"
    manifest = sys.argv[1] if len(sys.argv) > 1 else str(default)
    results = de.evaluate_benchmark(manifest)
    # One method, unnamed, has its means at the top; several by name.
    methods = results.get("methods", [""])
    means = results["weighted_mean"]
    lines = [row(["scene", "method"] + [f"{b}.{k}" for b, k in KEYS]),
             row(["---"] * (2 + len(KEYS)))]
    for scene in results["scenes"]:
        if not scene["evaluated"]:
            continue
        values = [f"{scene[b][k]:.4f}" for b, k in KEYS]
        lines.append(row([scene["scene"], scene.get("method", "")] + values))
    for method in methods:
        block = means[method] if method else means
        values = [f"**{block[b][k]:.4f}**" for b, k in KEYS]
        lines.append(row(["weighted mean", method] + values))
    print("\n".join(lines))


if __name__ == "__main__":
    main()
