"""to_dataframe: tidy rows of every kind of result, and repr's tables."""

import copy
import json
import math
import pickle
import sys

import numpy as np
import pytest

import disparity_eval as de
from conftest import SOURCE, import_prerequisite

EXAMPLE = SOURCE / "examples" / "benchmark"
COLUMNS = ["scene", "method", "block", "key", "value"]


@pytest.fixture
def pandas():
    return import_prerequisite("pandas", "python3-pandas")


def rows(frame):
    return [tuple(row) for row in frame.itertuples(index=False)]


def test_an_evaluation_has_a_row_per_block_and_key(pandas):
    truth = np.array([[1, 2], [3, 4]], np.float32)
    result = de.evaluate(truth + 0.5, truth, None, regions={
        "sky": np.array([[255, 0], [0, 0]], np.uint8)})
    frame = de.to_dataframe(result)
    assert list(frame.columns) == COLUMNS
    assert str(frame["value"].dtype) == "float64"
    blocks = result.keys()
    assert len(frame) == len(blocks) * len(de.METRICS)
    for scene, method, block, key, value in rows(frame):
        assert (scene, method) == (None, None)
        assert value == result[block][key] or (
            math.isinf(value) and math.isinf(result[block][key]))
    assert list(dict.fromkeys(frame["block"])) == blocks


@pytest.mark.parametrize("manifest, methods", [
    ("manifest.tsv", [None]), ("methods.tsv", ["baseline", "smooth"])])
@pytest.mark.parametrize("pooled", [False, True])
def test_a_benchmark_has_scenes_then_means(pandas, manifest, methods, pooled):
    results = de.evaluate_benchmark(EXAMPLE / manifest, pooled=pooled)
    frame = de.to_dataframe(results)
    per_place = 2 * len(de.METRICS)
    means = (2 if pooled else 1) * len(methods)
    assert len(frame) == (len(results["scenes"]) + means) * per_place
    # The scenes in order, then the weighted means, then the pooled ones.
    places = list(dict.fromkeys(zip(frame["scene"], frame["method"])))
    expected = [(s["scene"], s.get("method")) for s in results["scenes"]]
    expected += [("weighted mean", m) for m in methods]
    expected += [("pooled mean", m) for m in methods] if pooled else []
    assert places == expected
    for scene, method, block, key, value in rows(frame):
        if scene == "weighted mean":
            means = results["weighted_mean"]
        elif scene == "pooled mean":
            means = results["pooled"]
        else:
            means = next(s for s in results["scenes"]
                         if s["scene"] == scene and s.get("method") == method)
            assert value == means[block][key]
            continue
        assert value == (means[method] if method else means)[block][key]


def test_groups_failed_scenes_and_missing_pooled_percentiles(pandas, tmp_path):
    bench = de.Benchmark(pooled=True, pooled_percentiles=False, fill_holes=True)
    truth = np.array([[1, 2], [3, 4]], np.float32)
    bench.add("a", truth + 0.25, truth)
    bench.add("b", tmp_path / "missing.pfm", truth)
    frame = de.to_dataframe(bench.result())
    assert set(frame["scene"]) == {"a", "weighted mean", "pooled mean"}
    assert "filled.all" in set(frame["block"])
    pooled = frame[frame["scene"] == "pooled mean"]
    missing = pooled[pooled["value"].isna()]
    assert set(missing["key"]) == {"a50", "a90", "a95", "a99"}
    assert len(missing) == 4 * 4  # four percentiles of four blocks


def test_refusals(pandas):
    with pytest.raises(TypeError, match="to_dataframe takes what evaluate"):
        de.to_dataframe([1, 2])
    with pytest.raises(ValueError, match='hold no "options"'):
        de.to_dataframe({"scenes": []})


def test_without_pandas_the_error_names_it(monkeypatch):
    monkeypatch.setitem(sys.modules, "pandas", None)
    truth = np.ones((2, 2), np.float32)
    with pytest.raises(ImportError, match="python3-pandas"):
        de.to_dataframe(de.evaluate(truth, truth, None))


def test_repr_is_a_table_of_the_blocks():
    # Within the width 2, so every pixel is covered with an error of 0.5.
    truth = np.array([[0.25, 0.5], [0.75, 1]], np.float32)
    result = de.evaluate(truth + 0.5, truth, None, fill_holes=True)
    lines = repr(result).splitlines()
    assert lines[0] == "Result:"
    assert lines[1].split() == ["block"] + list(de.METRICS)
    assert [line.split()[0] for line in lines[2:-1]] == result.keys()
    assert lines[-1] == "density=1"
    # Numbers as disparity-eval prints them, lined up on the right.
    assert lines[2].split()[1:] == ["1", "0", "0", "0", "0", "0.5", "0.5",
                                    "0.5", "0.5", "0.5", "0.5"]
    assert len({len(line) for line in lines[1:-1]}) == 1
    html = result._repr_html_()
    assert html.startswith("<table>") and html.count("<tr>") == 1 + 4
    assert "<th>filled.non_occluded</th>" in html


def test_a_batch_has_samples_then_mean_and_pooled(pandas):
    truth = np.array([[[1, 2], [3, 4]], [[0.5, 1], [1.5, 2]]], np.float32) / 4
    batch = de.evaluate_batch(truth + np.float32(0.25), truth)
    frame = de.to_dataframe(batch)
    per_place = 2 * len(de.METRICS)
    assert len(frame) == 4 * per_place
    assert list(dict.fromkeys(frame["scene"])) == [0, 1, "weighted mean",
                                                   "pooled mean"]
    for scene, source in ((0, batch.samples[0]), (1, batch.samples[1]),
                          ("weighted mean", batch.mean),
                          ("pooled mean", batch.pooled)):
        part = frame[frame["scene"] == scene]
        assert [source[b][k] for b, k in zip(part["block"], part["key"])] == \
            list(part["value"])


def field_scenes():
    """A benchmark of two methods whose scenes have every field: scale,
    density and run times."""
    truth = np.array([[1, 2, 3, 4], [5, 6, 7, 8]], np.float32)
    half = np.array([[1.5, 3.5]], np.float32)
    holes = truth + np.float32(0.25)
    holes[0, 0] = np.inf
    return [
        {"scene": "a", "method": "m", "reconstruction": half,
         "ground_truth": truth, "mask": None, "runtime": 0.5},
        {"scene": "a", "method": "n", "reconstruction": holes,
         "ground_truth": truth, "mask": None, "runtime": 2},
        {"scene": "b", "method": "m", "reconstruction": truth,
         "ground_truth": truth, "mask": None, "runtime": 1, "weight": 3},
        {"scene": "b", "method": "n", "reconstruction": truth + 1,
         "ground_truth": truth, "mask": None, "runtime": 4, "weight": 3},
    ]


def test_a_benchmark_has_its_fields_and_paired_tests_as_rows(pandas):
    results = de.evaluate_benchmark(
        field_scenes(), scaled_reconstructions=True, fill_holes=True,
        paired=True, jobs=1)
    frame = de.to_dataframe(results)
    fields = frame[frame["block"].isna() & frame["scene"].notna()]
    # Each scene's four fields; each method's mean of the three with a
    # mean (a scale has none).
    assert len(fields) == 4 * 4 + 2 * 3
    for scene, method, _, key, value in rows(fields):
        if scene == "weighted mean":
            assert value == results["weighted_mean"][method][key]
            continue
        entry = next(s for s in results["scenes"]
                     if (s["scene"], s["method"]) == (scene, method))
        assert value == entry[key]
    first = fields[(fields["scene"] == "a") & (fields["method"] == "m")]
    assert list(first["key"]) == ["scale", "density", "time", "time_per_mp"]
    # Enlarged twice: 3 3 7 7 on both rows, of which only the 3s are within
    # the map's width of 4.
    assert list(first["value"][:3]) == [2, 0.5, 0.5]
    # Every metric row of the scenes and means comes before the fields'
    # own, and the paired tests come last.
    (test,) = results["paired"]
    paired = frame[frame["scene"].isna()]
    assert len(paired) == 8
    assert list(paired.index) == list(range(len(frame) - 8, len(frame)))
    assert set(paired["method"]) == {"m - n"}
    assert set(paired["block"]) == {test["by"]} == {"filled.non_occluded.bad_2_0"}
    statistics = dict(zip(paired["key"], paired["value"]))
    assert statistics == {
        "interval_low": test["interval"][0],
        "interval_high": test["interval"][1],
        "left_out": test["left_out"], "mean_difference": test["mean_difference"],
        "p_value": test["p_value"], "scenes": test["scenes"],
        "wins_a": test["wins_a"], "wins_b": test["wins_b"]}


def test_a_paired_test_without_scenes_has_nan_rows(pandas):
    scenes = field_scenes()
    for scene in scenes:
        scene["weight"] = 0
    frame = de.to_dataframe(de.evaluate_benchmark(
        scenes, paired=True, jobs=1))
    paired = frame[frame["scene"].isna()]
    values = dict(zip(paired["key"], paired["value"]))
    assert values["scenes"] == 0 and values["left_out"] == 2
    for key in ("interval_low", "interval_high", "mean_difference"):
        assert math.isnan(values[key])


def test_an_evaluation_has_its_fields_as_rows(pandas):
    truth = np.array([[1, 2, 3, 4], [5, 6, 7, 8]], np.float32)
    result = de.evaluate(np.array([[1.5, 3.5]], np.float32), truth, None,
                         scaled_reconstruction=True, fill_holes=True)
    frame = de.to_dataframe(result)
    assert len(frame) == 4 * len(de.METRICS) + 2
    # Enlarged twice: 3 3 7 7 on both rows, of which only the 3s are within
    # the map's width of 4.
    assert rows(frame.tail(2)) == [(None, None, None, "scale", 2.0),
                                   (None, None, None, "density", 0.5)]


def benchmark_lines(results):
    return repr(results).splitlines()


@pytest.mark.parametrize("manifest, methods", [
    ("manifest.tsv", []), ("methods.tsv", ["baseline", "smooth"])])
def test_a_benchmark_result_shows_a_table_per_place(manifest, methods):
    results = de.evaluate_benchmark(EXAMPLE / manifest, pooled=True)
    lines = benchmark_lines(results)
    about = "3 scenes" + (", 2 methods (baseline, smooth)" if methods else "")
    assert lines[0] == "BenchmarkResult: " + about
    captions = [line for line in lines if line.endswith(":")]
    expected = [kind + (", " + m if m else "") + ":"
                for kind in ("weighted mean", "pooled mean")
                for m in (methods or [""])]
    assert captions == expected
    # Under each caption, the header and a line per block; the numbers as
    # disparity-eval prints them.
    at = lines.index(expected[-1])
    assert lines[at + 1].split() == ["block"] + list(de.METRICS)
    pooled = results["pooled"][methods[-1]] if methods else results["pooled"]
    assert lines[at + 2].split() == ["non_occluded"] + [
        "%g" % pooled["non_occluded"][key] for key in de.METRICS]
    html = results._repr_html_()
    assert html.startswith("<p>" + about + "</p>")
    assert html.count("<table>") == len(expected)


def test_a_benchmark_result_is_the_dict_it_was():
    results = de.evaluate_benchmark(EXAMPLE / "methods.tsv")
    plain = dict(results)
    assert isinstance(results, dict)
    assert type(results).__name__ == "BenchmarkResult"
    assert json.dumps(results) == json.dumps(plain)
    assert json.dumps(results, indent=1) == json.dumps(plain, indent=1)
    for again in (pickle.loads(pickle.dumps(results)), copy.deepcopy(results)):
        assert type(again) is type(results) and again == plain
    bench = de.Benchmark()
    bench.add("a", np.ones((2, 2), np.float32), np.ones((2, 2), np.float32))
    assert type(bench.result()) is type(results)


def test_a_changed_or_partial_result_still_shows():
    results = de.evaluate_benchmark(EXAMPLE / "manifest.tsv")
    # A block of no pixel and a value left out show as blank and "-".
    results["weighted_mean"]["all"] = None
    results["weighted_mean"]["non_occluded"]["rms"] = None
    lines = benchmark_lines(results)
    assert lines[-2].split()[:7] == ["non_occluded", "0.965669", "0.182757",
                                     "0.0302003", "0.0280091", "0.0265218",
                                     "0.942927"]
    assert lines[-2].split()[7] == "-"
    assert lines[-1] == "all"
    # What no longer holds a run shows as the dict it is.
    del results["options"]
    assert repr(results) == repr(dict(results))
    assert results._repr_html_() is None


def test_a_failed_scene_is_counted_and_a_method_without_means_has_no_table(
        tmp_path):
    truth = np.ones((2, 2), np.float32)
    bench = de.Benchmark()
    bench.add("a", truth, truth, method="m")
    bench.add("a", tmp_path / "missing.pfm", truth, method="n")
    lines = benchmark_lines(bench.result())
    assert lines[0] == "BenchmarkResult: 1 scene, 2 methods (m, n), 1 not evaluated"
    assert [line for line in lines if line.endswith(":")] == [
        "weighted mean, m:"]


def test_a_batch_result_shows_its_mean_and_pooled_values():
    truth = np.array([[[1, 2], [3, 4]], [[0.5, 1], [1.5, 2]]], np.float32) / 4
    batch = de.evaluate_batch(truth + np.float32(0.25), truth)
    lines = repr(batch).splitlines()
    assert lines[0] == "BatchResult: 2 samples"
    assert lines[1] == "weighted mean:" and lines[5] == "pooled mean:"
    assert lines[7].split() == ["non_occluded"] + [
        "%g" % batch.pooled.non_occluded[key] for key in de.METRICS]
    assert batch._repr_html_().count("<table>") == 2
