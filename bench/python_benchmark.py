#!/usr/bin/env python3
"""Times evaluate() from Python beside the library's own stage benchmark,
a numpy version of the same 22 values, and the file-and-process route.

Usage (scripts/bench with PYTHON=1 runs it after building build/release):
  PYTHONPATH=build/release/python python3 bench/python_benchmark.py \
      BUILD_DIRECTORY LARGE_SCENE SMALL_SCENE

The scenes are folders that make_bench_scene wrote (6000x4000 and 960x544
in scripts/bench). Prints a Markdown table; every figure is a median.
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import numpy as np

import disparity_eval as de

PERCENTILES = (0.5, 0.9, 0.95, 0.99)


def numpy_errors(reconstruction, ground_truth, mask):
    """Per block, the absolute errors of the covered pixels and the number
    of evaluated pixels, as a user would write it in numpy."""
    width = ground_truth.shape[1]
    has_truth = np.isfinite(ground_truth)
    covered = (has_truth & np.isfinite(reconstruction) &
               (reconstruction <= width) & (reconstruction >= -width))
    blocks = {}
    for name, evaluated in (("non_occluded", has_truth & (mask == 255)),
                            ("all", has_truth)):
        where = covered & evaluated
        blocks[name] = (np.abs(reconstruction[where] - ground_truth[where]),
                        np.count_nonzero(evaluated))
    return blocks


def numpy_block(errors, evaluated_count, select=np.partition):
    """A block's eleven values from its errors, in numpy; select is
    np.partition or np.sort, to find the percentiles."""
    n = errors.size
    block = {"coverage": 1.0 if n == evaluated_count else n / evaluated_count}
    for threshold, key in zip(de.THRESHOLDS, de.METRICS[1:5]):
        block[key] = np.count_nonzero(errors > threshold) / n
    block["avgerr"] = float(np.sum(errors, dtype=np.float64)) / n
    mean_square = np.float32(np.sum(np.square(errors), dtype=np.float64) / n)
    block["rms"] = float(np.sqrt(mean_square))
    ranks = [int(np.floor(np.float32(n) * np.float32(f))) for f in PERCENTILES]
    if select is np.partition:
        ordered = np.partition(errors, ranks)
    else:
        ordered = np.sort(errors)
    for rank, key in zip(ranks, de.METRICS[7:]):
        block[key] = float(ordered[rank])
    return block


def numpy_evaluate(reconstruction, ground_truth, mask, select):
    """The 22 values as a user would write them in numpy, on one thread."""
    return {name: numpy_block(errors, evaluated_count, select)
            for name, (errors, evaluated_count)
            in numpy_errors(reconstruction, ground_truth, mask).items()}


def times_of(call, runs):
    # A few calls first: the kernel makes the huge pages of the error buffer
    # ready only over the first calls, as the C++ benchmark's own first
    # iterations do.
    for _ in range(3):
        call()
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return times


def median_seconds(call, runs):
    return statistics.median(times_of(call, runs))


def alternating(calls, rounds, runs):
    """The median of each call's times, taken `runs` at a time, the calls in
    turn for `rounds` rounds."""
    times = {name: [] for name in calls}
    for _ in range(rounds):
        for name, call in calls.items():
            times[name] += times_of(call, runs)
    return {name: statistics.median(t) for name, t in times.items()}


def side_by_side(build, scene, calls, rounds=3, runs=7):
    """Medians of the Python calls and of the stage benchmark's cases, taken
    in alternating rounds, so that a change in the machine's load weighs on
    both alike."""
    python = {name: [] for name in calls}
    stages = {}
    for _ in range(rounds):
        for name, seconds in stage_benchmark(build, scene, runs).items():
            stages.setdefault(name, []).append(seconds)
        for name, call in calls.items():
            python[name] += times_of(call, runs)
    return ({n: statistics.median(t) for n, t in python.items()},
            {n: statistics.median(t) for n, t in stages.items()})


def stage_benchmark(build, scene, runs):
    """The C++ stage benchmark's medians, in seconds, by case name."""
    output = subprocess.run(
        [str(build / "stages_benchmark"),
         "--benchmark_filter=BM_EvaluateMetrics(Only|OnThreads/8)",
         f"--benchmark_repetitions={runs}", "--benchmark_format=json"],
        env={**os.environ, "BENCH_SCENE": str(scene)},
        capture_output=True, text=True, check=True).stdout
    medians = {}
    for case in json.loads(output)["benchmarks"]:
        if case.get("aggregate_name") == "median":
            medians[case["run_name"].split("/real_time")[0]] = \
                case["real_time"] / 1000.0
    return medians


def load(scene):
    return (de.read_pfm(scene / "reconstruction.pfm"),
            de.read_pfm(scene / "ground_truth.pfm"),
            de.read_mask(scene / "mask.png"))


def largest_difference(ours, theirs):
    return max(abs(ours[b][k] - theirs[b][k]) / max(abs(ours[b][k]), 1e-300)
               for b in ours for k in de.METRICS)


def file_and_process(build, maps, directory):
    """What calling the tool costs: write the files, run it, parse its text."""
    reconstruction, ground_truth, mask = maps
    paths = [directory / n for n in ("r.pfm", "g.pfm", "m.png")]
    de.write_pfm(paths[0], reconstruction)
    de.write_pfm(paths[1], ground_truth)
    de.write_png(paths[2], mask)
    text = subprocess.run([str(build / "disparity-eval"), *map(str, paths)],
                          capture_output=True, text=True, check=True).stdout
    return [float(line.split(": ")[1]) for line in text.splitlines() if ": " in line]


def main():
    build, large, small = (Path(a) for a in sys.argv[1:4])
    rows = []
    maps = load(large)
    pixels = f"{maps[0].shape[1]}x{maps[0].shape[0]}"
    # The first call of this thread, which allocates the kept error buffer.
    start = time.perf_counter()
    ours = de.evaluate(*maps).to_dict()
    first_call = time.perf_counter() - start
    assert de.evaluate(*maps, threads=8).to_dict() == ours
    python, stages = side_by_side(build, large, {
        "one": lambda: de.evaluate(*maps),
        "eight": lambda: de.evaluate(*maps, threads=8)})
    one, eight = python["one"], python["eight"]
    by_partition = median_seconds(
        lambda: numpy_evaluate(*maps, np.partition), 5)
    by_sort = median_seconds(lambda: numpy_evaluate(*maps, np.sort), 3)
    difference = largest_difference(ours, numpy_evaluate(*maps, np.partition))
    rows += [
        (pixels, "evaluate(), 1 thread", one, stages["BM_EvaluateMetricsOnly"]),
        (pixels, "evaluate(threads=8)", eight,
         stages["BM_EvaluateMetricsOnThreads/8"]),
        (pixels, "numpy, np.partition", by_partition, None),
        (pixels, "numpy, np.sort", by_sort, None),
    ]
    maps = load(small)
    pixels = f"{maps[0].shape[1]}x{maps[0].shape[0]}"
    python, stages = side_by_side(build, small, {
        "one": lambda: de.evaluate(*maps),
        "eight": lambda: de.evaluate(*maps, threads=8)}, runs=51)
    small_eight_to_one = python["eight"] / python["one"]
    # Benchmark.add of the same scene: evaluate()'s pass on the arrays where
    # they are, the scene's checks and the outcome kept; each add a scene of
    # its own name. Taken in alternating rounds with evaluate(), so that a
    # change in the machine's load weighs on both alike.
    bench = de.Benchmark()
    names = (f"scene{i}" for i in range(10**9))
    rounds = alternating({"add": lambda: bench.add(next(names), *maps),
                          "evaluate": lambda: de.evaluate(*maps)}, 9, 11)
    add, evaluate_again = rounds["add"], rounds["evaluate"]
    add_to_evaluate = add / evaluate_again
    with tempfile.TemporaryDirectory() as directory:
        route = median_seconds(
            lambda: file_and_process(build, maps, Path(directory)), 25)
    rows += [
        (pixels, "evaluate(), 1 thread", python["one"],
         stages["BM_EvaluateMetricsOnly"]),
        (pixels, "numpy, np.partition", median_seconds(
            lambda: numpy_evaluate(*maps, np.partition), 51), None),
        (pixels, "files and a disparity-eval process", route, None),
        (pixels, "Benchmark.add(), 1 thread", add, None),
    ]
    print(f"disparity_eval from Python; {os.cpu_count()} cores; "
          f"numpy {np.__version__}; {time.strftime('%Y-%m-%d')}")
    print()
    print("| Scene | Way | Time | C++ stage benchmark | Ratio |")
    print("|---|---|---|---|---|")
    for scene, way, seconds, stage in rows:
        stage_text = f"{stage * 1e3:.1f} ms" if stage else ""
        ratio = f"{seconds / stage:.3f}" if stage else ""
        print(f"| {scene} | {way} | {seconds * 1e3:.1f} ms | {stage_text} | {ratio} |")
    print()
    print(f"At {rows[0][0]}, numpy with np.partition takes {by_partition / one:.1f} "
          f"times as long as evaluate() on one thread and {by_partition / eight:.1f} "
          f"times as long as evaluate(threads=8).")
    print()
    print("| Target | Figure | Limit | Met |")
    print("|---|---|---|---|")
    for what, figure, limit in (
            (f"{rows[0][0]}: repeated evaluate() ÷ the first, 1 thread",
             one / first_call, 0.92),
            (f"{pixels}: evaluate(threads=8) ÷ 1 thread", small_eight_to_one,
             1.0),
            (f"{pixels}: Benchmark.add() ÷ evaluate(), 1 thread",
             add_to_evaluate, 1.2)):
        print(f"| {what} | {figure:.3f} | at most {limit:.2f} | "
              f"{'yes' if figure <= limit else 'NO'} |")
    # numpy sums in pairs, the module in pixel order, so the two means may
    # part in their last bits; every other value must agree exactly.
    print(f"The numpy values differ from the module's by at most "
          f"{difference:.1e} (relative) at {rows[0][0]}.")


if __name__ == "__main__":
    main()
