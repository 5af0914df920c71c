"""The batch tool's paired tests against a short Python version of their
definition: the weighted mean difference, the bootstrap interval bit for bit
and the sign test exactly, over three methods whose scenes are left out for
each reason (a failed scene, a weight of 0, an infinite value)."""

from fractions import Fraction
from math import comb, isfinite

import numpy as np
import pytest

import disparity_eval as de
from conftest import SOURCE, bits, read_json, run_batch

MASK64 = (1 << 64) - 1


def splitmix64(state):
    """The generator as a Python generator: each output and the next."""
    while True:
        state = (state + 0x9E3779B97F4A7C15) & MASK64
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK64
        yield z ^ (z >> 31)


def weighted_mean(weights, differences, indices):
    total = 0.0
    weight = 0.0
    for i in indices:
        total += weights[i] * differences[i]
        weight += weights[i]
    return total / weight


def bootstrap(weights, differences, generator):
    n = len(differences)
    statistics = []
    for _ in range(10000):
        drawn = [(next(generator) * n) >> 64 for _ in range(n)]
        statistics.append(weighted_mean(weights, differences, drawn))
    statistics.sort()
    return statistics[249], statistics[9750]


def sign_test(wins, losses):
    n = wins + losses
    tail = sum(comb(n, i) for i in range(min(wins, losses) + 1))
    return float(min(Fraction(1), 2 * Fraction(tail, 2 ** n)))


def write_benchmark(folder, rng):
    """Twelve scenes of three methods; returns the manifest's path."""
    lines = ["scene\tmethod\treconstruction\tground_truth\tmask\tweight"]
    weights = [1, 2, 0.5, 0, 3, 1, 1.25, 1, 2, 1, 4, 1]
    for s, weight in enumerate(weights):
        scene = folder / f"s{s}"
        scene.mkdir()
        truth = rng.uniform(1, 20, size=(6, 8)).astype(np.float32)
        de.write_pfm(scene / "gt.pfm", truth)
        de.write_png(scene / "mask.png",
                     np.where(rng.random((6, 8)) < 0.8, 255, 0).astype(np.uint8))
        for m, noise in enumerate([0.5, 1.0, 1.5]):
            path = scene / f"m{m}.pfm"
            reconstruction = truth + rng.normal(0, noise, truth.shape)
            if s == 5 and m == 2:
                reconstruction[:] = np.nan  # avgerr infinite
            if not (s == 7 and m == 1):  # m1 fails on s7
                de.write_pfm(path, reconstruction.astype(np.float32))
            lines.append(f"s{s}\tm{m}\t{path}\t{scene}/gt.pfm\t"
                         f"{scene}/mask.png\t{weight}")
    manifest = folder / "manifest.tsv"
    manifest.write_text("\n".join(lines) + "\n")
    return manifest


def test_paired_tests_follow_their_definition(tmp_path, batch_binary):
    manifest = write_benchmark(tmp_path, np.random.default_rng(30))
    out = tmp_path / "r.json"
    run = run_batch(batch_binary, "--manifest", manifest, "--paired",
                    "--rank-by", "non_occluded.avgerr", "--json", out)
    assert run.returncode == 1, run.stderr  # m1's missing file on s7
    report = read_json(out)
    values = {}
    for scene in report["scenes"]:
        if scene["evaluated"]:
            values[scene["scene"], scene["method"]] = (
                scene["weight"], scene["non_occluded"]["avgerr"])
    names = [f"s{s}" for s in range(12)]
    generator = splitmix64(0x5EED)
    pairs = [("m0", "m1"), ("m0", "m2"), ("m1", "m2")]
    assert [(p["a"], p["b"]) for p in report["paired"]] == pairs
    left_out = []
    for (a, b), paired in zip(pairs, report["paired"]):
        weights, differences = [], []
        for name in names:
            if (name, a) not in values or (name, b) not in values:
                continue
            (weight, va), (_, vb) = values[name, a], values[name, b]
            if weight > 0 and isfinite(va) and isfinite(vb):
                weights.append(weight)
                differences.append(va - vb)
        left_out.append(paired["left_out"])
        assert paired["scenes"] == len(differences)
        assert paired["left_out"] == 12 - len(differences)
        assert bits(paired["mean_difference"]) == bits(
            weighted_mean(weights, differences, range(len(differences))))
        low, high = bootstrap(weights, differences, generator)
        assert [bits(x) for x in paired["interval"]] == [bits(low), bits(high)]
        wins_a = sum(d < 0 for d in differences)
        wins_b = sum(d > 0 for d in differences)
        assert (paired["wins_a"], paired["wins_b"]) == (wins_a, wins_b)
        assert paired["p_value"] == sign_test(wins_a, wins_b)
    # m0-m1: s3 weighs 0, s7 failed; m0-m2: s3, s5 infinite; m1-m2: all three.
    assert left_out == [2, 2, 3]


def test_the_module_gives_the_tools_paired_tests(tmp_path, batch_binary):
    manifest = write_benchmark(tmp_path, np.random.default_rng(31))
    out = tmp_path / "r.json"
    run_batch(batch_binary, "--manifest", manifest, "--paired", "--rank-by",
              "all.rms", "--json", out)
    results = de.evaluate_benchmark(manifest, paired=True, rank_by="all.rms")
    tool = read_json(out)["paired"]
    assert len(results["paired"]) == 3
    for ours, theirs in zip(results["paired"], tool):
        assert ours.keys() == theirs.keys()
        for key in ours:
            if isinstance(ours[key], float):
                assert bits(ours[key]) == bits(theirs[key]), key
            else:
                assert ours[key] == theirs[key], key
    assert "paired" not in de.evaluate_benchmark(manifest)


def test_the_module_refuses_paired_tests_it_cannot_make(tmp_path):
    one = SOURCE / "examples" / "benchmark" / "manifest.tsv"
    with pytest.raises(ValueError, match="^paired needs two methods or more$"):
        de.evaluate_benchmark(one, paired=True)
    with pytest.raises(ValueError, match="^rank_by takes BLOCK.KEY, such as "
                       "non_occluded.bad_2_0: all$"):
        de.evaluate_benchmark(one, rank_by="all")
