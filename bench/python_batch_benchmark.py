#!/usr/bin/env python3
"""Times evaluate_batch on a validation loop's batch: eight 960x544 float32
maps with masks, against eight evaluate() calls, against itself on eight
threads, against straightforward numpy (np.partition for the percentiles,
numpy's fastest way) and on torch tensors.

Usage (scripts/bench with PYTHON=1 runs it after building build/release):
  PYTHONPATH=build/release/python python3 bench/python_batch_benchmark.py \\
      [SCENE]

SCENE is a folder that make_bench_scene wrote at 960x544; each sample is
its reconstruction plus a different constant, so that no two are alike.
Without it the batch is random. Every figure is the median of the ratios
of calls made in turn, so that a change in the machine's load weighs on
both alike; run it on cores nothing else uses (taskset) for figures worth
comparing. Prints a Markdown table and the table of targets.
"""

import os
import statistics
import sys
import time
from pathlib import Path

import numpy as np

import disparity_eval as de
from python_benchmark import largest_difference, numpy_block, numpy_errors

SAMPLES = 8
HEIGHT, WIDTH = 544, 960


def load_batch(scene):
    if scene is None:
        random = np.random.default_rng(0)
        truth = random.uniform(1, 200, (SAMPLES, HEIGHT, WIDTH)).astype(np.float32)
        reconstruction = (truth + random.normal(0, 2, truth.shape)).astype(np.float32)
        mask = np.where(random.random(truth.shape) < 0.85, 255, 0).astype(np.uint8)
        return reconstruction, truth, mask
    reconstruction = de.read_pfm(scene / "reconstruction.pfm")
    truth = de.read_pfm(scene / "ground_truth.pfm")
    mask = de.read_mask(scene / "mask.png")
    assert reconstruction.shape == (HEIGHT, WIDTH), reconstruction.shape
    return (np.stack([reconstruction + np.float32(0.25 * k) for k in range(SAMPLES)]),
            np.stack([truth] * SAMPLES), np.stack([mask] * SAMPLES))


def numpy_batch(reconstructions, truths, masks):
    """What evaluate_batch gives, in numpy: each sample's blocks, their mean
    and the blocks over all the batch's pixels."""
    errors = [numpy_errors(*maps) for maps in zip(reconstructions, truths, masks)]
    samples = [{name: numpy_block(*block) for name, block in sample.items()}
               for sample in errors]
    mean = {name: {key: float(np.mean([s[name][key] for s in samples]))
                   for key in de.METRICS} for name in ("non_occluded", "all")}
    pooled = {name: numpy_block(np.concatenate([s[name][0] for s in errors]),
                                sum(s[name][1] for s in errors))
              for name in ("non_occluded", "all")}
    return samples, mean, pooled


def seconds(call):
    start = time.perf_counter()
    call()
    return time.perf_counter() - start


def in_turn(first, second, rounds):
    """The medians of first's and second's times and of their ratio, over
    rounds in which each runs once, one after the other."""
    for _ in range(3):
        first()
        second()
    a, b, ratios = [], [], []
    for _ in range(rounds):
        a.append(seconds(first))
        b.append(seconds(second))
        ratios.append(a[-1] / b[-1])
    return statistics.median(a), statistics.median(b), statistics.median(ratios)


def main():
    scene = Path(sys.argv[1]) if len(sys.argv) > 1 else None
    reconstructions, truths, masks = load_batch(scene)
    cores = len(os.sched_getaffinity(0))

    def singles():
        for maps in zip(reconstructions, truths, masks):
            de.evaluate(*maps)

    def batch(threads=1):
        return de.evaluate_batch(reconstructions, truths, masks, threads=threads)

    ours = batch()
    assert batch(8).to_dict() == ours.to_dict()
    _, mean, pooled = numpy_batch(reconstructions, truths, masks)
    difference = max(largest_difference(ours.mean.to_dict(), mean),
                     largest_difference(ours.pooled.to_dict(), pooled))

    one, eight_singles, batch_to_singles = in_turn(batch, singles, 21)
    eight, _, eight_to_one = in_turn(lambda: batch(8), batch, 21)
    by_numpy, _, numpy_to_one = in_turn(
        lambda: numpy_batch(reconstructions, truths, masks), batch, 5)
    _, _, numpy_to_eight = in_turn(
        lambda: numpy_batch(reconstructions, truths, masks), lambda: batch(8), 5)
    rows = [("eight evaluate() calls", eight_singles),
            ("evaluate_batch(threads=1)", one),
            ("evaluate_batch(threads=8)", eight),
            ("numpy, np.partition", by_numpy)]
    torch_row = None
    try:
        import torch
    except ImportError:
        torch = None
    if torch is not None:
        tensors = [torch.from_numpy(a) for a in (reconstructions, truths, masks)]
        assert de.evaluate_batch(*tensors).to_dict() == ours.to_dict()
        by_torch, _, torch_to_numpy = in_turn(
            lambda: de.evaluate_batch(*tensors), batch, 21)
        rows.append(("evaluate_batch(threads=1), torch tensors", by_torch))
        torch_row = torch_to_numpy

    print(f"evaluate_batch on ({SAMPLES}, {HEIGHT}, {WIDTH}) float32 maps with "
          f"masks ({'the bench scene' if scene else 'random'}); {cores} cores "
          f"free to this process; numpy {np.__version__}; "
          f"{time.strftime('%Y-%m-%d')}")
    print()
    print("| Way | Time |")
    print("|---|---|")
    for way, time_taken in rows:
        print(f"| {way} | {time_taken * 1e3:.1f} ms |")
    print()
    print("| Target | Figure | Limit | Met |")
    print("|---|---|---|---|")
    targets = [
        ("batch, threads=1 ÷ eight evaluate() calls", batch_to_singles, 1.1, "le"),
        ("batch, threads=8 ÷ threads=1", eight_to_one, 0.25, "le"),
        ("numpy ÷ batch, threads=1", numpy_to_one, 6, "ge"),
        ("numpy ÷ batch, threads=8", numpy_to_eight, 30, "ge"),
    ]
    if torch_row is not None:
        targets.append(("torch batch ÷ numpy batch, threads=1", torch_row, 1.05,
                        "le"))
    for what, figure, limit, sense in targets:
        met = figure <= limit if sense == "le" else figure >= limit
        print(f"| {what} | {figure:.3f} | "
              f"{'at most' if sense == 'le' else 'at least'} {limit:.2f} | "
              f"{'yes' if met else 'NO'} |")
    if cores < 8:
        print()
        print(f"Only {cores} cores were free: threads=8 cannot reach its target.")
    # numpy sums in pairs, the module in pixel order, so the means may part
    # in their last bits; every other value must agree exactly.
    print(f"The numpy values differ from the module's by at most "
          f"{difference:.1e} (relative).")


if __name__ == "__main__":
    main()
