"""to_dataframe: tidy rows of every kind of result, and repr's tables."""

import math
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
    assert lines[-1] == "density=1.0"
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
