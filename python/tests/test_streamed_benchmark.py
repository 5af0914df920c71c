"""Benchmark: scenes added one at a time give evaluate_benchmark()'s result
and the batch tool's JSON file, byte for byte."""

import json
import math
import resource
import tracemalloc

import numpy as np
import pytest

import disparity_eval as de
from conftest import SOURCE, run_batch

EXAMPLE = SOURCE / "examples" / "benchmark"
SCENES = (("scene1", 1), ("scene2", 2), ("scene3", 1))
ONE = [(None, "")]
TWO = [("baseline", ""), ("smooth", "_smooth")]


def manifest(tmp_path, methods):
    has_methods = methods != ONE
    lines = ["scene\t" + ("method\t" if has_methods else "") +
             "reconstruction\tground_truth\tmask\tweight"]
    for scene, weight in SCENES:
        for method, suffix in methods:
            folder = EXAMPLE / scene
            lines.append(f"{scene}\t" + (f"{method}\t" if has_methods else "") +
                         f"{folder}/reconstruction{suffix}.pfm\t"
                         f"{folder}/ground_truth.pfm\t{folder}/mask.png\t"
                         f"{weight}")
    path = tmp_path / "manifest.tsv"
    path.write_text("\n".join(lines) + "\n")
    return path


def streamed(methods, order=None, **options):
    """The example benchmark added as arrays, scene by scene (or in `order`
    of the entries)."""
    entries = [(scene, weight, method, suffix) for scene, weight in SCENES
               for method, suffix in methods]
    bench = de.Benchmark(**options)
    for scene, weight, method, suffix in (order(entries) if order else entries):
        folder = EXAMPLE / scene
        bench.add(scene, de.read_map(folder / f"reconstruction{suffix}.pfm"),
                  de.read_map(folder / "ground_truth.pfm"),
                  de.read_mask(folder / "mask.png"), method=method,
                  weight=weight)
    return bench


def no_inputs(document):
    return {**document, "scenes": [{**s, "inputs": {}} for s in document["scenes"]]}


def with_nulls(value):
    if isinstance(value, dict):
        return {k: with_nulls(v) for k, v in value.items()}
    if isinstance(value, list):
        return [with_nulls(v) for v in value]
    return None if isinstance(value, float) and math.isinf(value) else value


@pytest.mark.parametrize("methods", [ONE, TWO], ids=["one method", "two methods"])
@pytest.mark.parametrize("pooled", [False, True], ids=["means", "pooled"])
def test_equal_to_evaluate_benchmark_and_the_tools_json(tmp_path, batch_binary,
                                                        methods, pooled):
    path = manifest(tmp_path, methods)
    flags = ["--pooled"] if pooled else []
    out = tmp_path / "tool.json"
    run = run_batch(batch_binary, "--manifest", path, "--json", out, *flags)
    assert run.returncode == 0, run.stderr
    tool = json.loads(out.read_text())
    listed = de.evaluate_benchmark(path, pooled=pooled)
    # Every scene's first method, then every scene's second: the result is
    # ordered by scene all the same, as a list is.
    interleaved = (lambda e: e[0::2] + e[1::2]) if methods == TWO else None
    bench = streamed(methods, order=interleaved, pooled=pooled)
    result = bench.result()
    assert no_inputs(result) == no_inputs(listed)
    assert no_inputs(with_nulls(result)) == no_inputs(tool)
    assert result["scenes"][0]["inputs"] == {}
    assert len(bench) == len(result["scenes"])


def test_to_json_is_the_tools_file_byte_for_byte(tmp_path, batch_binary):
    path = manifest(tmp_path, TWO)
    out = tmp_path / "tool.json"
    run = run_batch(batch_binary, "--manifest", path, "--json", out, "--pooled")
    assert run.returncode == 0, run.stderr
    bench = de.Benchmark(pooled=True)
    for line in path.read_text().splitlines()[1:]:
        scene, method, reconstruction, truth, mask, weight = line.split("\t")
        bench.add(scene, reconstruction, truth, mask, method=method,
                  weight=weight)
    bench.to_json(tmp_path / "bench.json")
    assert (tmp_path / "bench.json").read_bytes() == out.read_bytes()


def test_pooled_without_percentiles_keeps_everything_else_exact():
    exact = streamed(TWO, pooled=True).result()["pooled"]
    counted = streamed(TWO, pooled=True, pooled_percentiles=False).result()["pooled"]
    for method in ("baseline", "smooth"):
        for block in ("non_occluded", "all"):
            got, want = counted[method][block], exact[method][block]
            assert [got[k] for k in ("a50", "a90", "a95", "a99")] == [None] * 4
            assert {k: v for k, v in got.items() if v is not None} == \
                {k: v for k, v in want.items() if not k.startswith("a")} | \
                {"avgerr": want["avgerr"]}


REFUSALS = [
    ("a scene twice", [("a", {}), ("a", {})],
     'scene 1: scene "a" appears twice (first on scene 0)'),
    ("another weight", [("a", {"method": "m"}), ("a", {"method": "n", "weight": 2})],
     'scene 1: scene "a" has another weight on scene 0'),
    ("a method after none", [("a", {}), ("b", {"method": "m"})],
     "scene 1: has a method where scene 0 has none"),
    ("the means' name", [("weighted mean", {})],
     'scene 0: scene name "weighted mean" is the name of the means\' row'),
    ("a mask after none", [("a", {}), ("b", {"mask": np.full((2, 2), 255, np.uint8)})],
     "scene 1: has a mask where scene 0 has none"),
    ("a bad weight", [("a", {"weight": -1})], "scene 0: weight -1 "),
]


@pytest.mark.parametrize("name, adds, message", REFUSALS,
                         ids=[r[0] for r in REFUSALS])
def test_scenes_are_checked_as_a_lists_are(name, adds, message):
    one = np.ones((2, 2), np.float32)
    bench = de.Benchmark()
    with pytest.raises(ValueError) as raised:
        for scene, options in adds:
            options = dict(options)
            mask = options.pop("mask", None)
            bench.add(scene, one, one, mask, **options)
    assert message in str(raised.value)
    # The refused scene is not added; the others stay.
    assert len(bench) == len(adds) - 1


@pytest.mark.parametrize("options, flags", [
    ({"regions": True}, []),
    ({"regions": True, "fill_holes": True, "disparity_bins": [0.5, 2]},
     ["--fill-holes", "--disparity-bins", "0.5,2"]),
], ids=["a region", "every further block"])
def test_pooled_percentiles_of_every_block_are_the_tools(tmp_path, batch_binary,
                                                         options, flags):
    """The errors of each further block are kept as the two blocks' are, so
    every pooled percentile is the one the tool finds in its second read."""
    lines = ["scene\tmethod\treconstruction\tground_truth\tmask\tweight\t"
             "region:edges"]
    bench = de.Benchmark(pooled=True, **{k: v for k, v in options.items()
                                         if k != "regions"})
    for scene, weight in SCENES:
        folder = EXAMPLE / scene
        for method, suffix in TWO:
            reconstruction = folder / f"reconstruction{suffix}.pfm"
            files = (reconstruction, folder / "ground_truth.pfm",
                     folder / "mask.png", weight, folder / "edges.png")
            lines.append(f"{scene}\t{method}\t" + "\t".join(map(str, files)))
            bench.add(scene, de.read_map(reconstruction),
                      de.read_map(folder / "ground_truth.pfm"),
                      de.read_mask(folder / "mask.png"), method=method,
                      weight=weight,
                      regions={"edges": de.read_mask(folder / "edges.png")})
    path = tmp_path / "manifest.tsv"
    path.write_text("\n".join(lines) + "\n")
    out = tmp_path / "tool.json"
    run = run_batch(batch_binary, "--manifest", path, "--json", out,
                    "--pooled", *flags)
    assert run.returncode == 0, run.stderr
    tool = json.loads(out.read_text())
    result = bench.result()
    assert "edges_non_occluded" in json.dumps(result["pooled"])
    assert with_nulls(no_inputs(result)) == no_inputs(tool)


def test_refusals_of_options_and_an_empty_benchmark(tmp_path):
    with pytest.raises(ValueError, match="thresholds"):
        de.Benchmark(thresholds=[2, 1])
    with pytest.raises(ValueError, match="holds no scene"):
        de.Benchmark().result()
    bench = de.Benchmark()
    bench.add("a", np.ones((2, 2), np.float32), np.ones((2, 2), np.float32))
    (tmp_path / "folder.json").mkdir()
    with pytest.raises(OSError, match="Cannot write the JSON file: "):
        bench.to_json(tmp_path / "folder.json")


def test_a_scene_that_cannot_be_read_is_added_as_failed(tmp_path):
    bench = de.Benchmark()
    one = np.ones((2, 2), np.float32)
    bench.add("a", one, np.ones((3, 2), np.float32))
    bench.add("b", tmp_path / "missing.pfm", one)
    scenes = bench.result()["scenes"]
    assert [s["evaluated"] for s in scenes] == [False, False]
    assert scenes[0]["messages"] == [
        "Reconstruction image size (2x2) does not fit the ground truth image "
        "size (2x3)."]
    assert scenes[1]["messages"][0].startswith(
        "Cannot open or parse the reconstruction file: ")
    assert bench.result()["weighted_mean"] is None


def test_keeps_no_map_after_add():
    """200 scenes of 1000 x 1000 add at most 50 MB to the process: the maps
    of a scene are let go when its add() returns. One map of constant error
    keeps each add() short (its errors fall in one group)."""
    truth = np.full((1000, 1000), 20, np.float32)
    reconstruction = truth + np.float32(0.5)
    bench = de.Benchmark()
    bench.add("warm-up", reconstruction, truth)
    peak_before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    tracemalloc.start()
    try:
        for i in range(200):
            bench.add(f"s{i}", reconstruction, truth)
        traced, traced_peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    grown_kib = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - peak_before
    assert traced_peak < 50 * 2**20
    assert grown_kib < 50 * 2**10
    assert len(bench) == 201


def test_tensors_are_added_as_arrays_are():
    from conftest import import_prerequisite
    torch = import_prerequisite("torch", "python3-torch")
    truth = np.array([[1, 2], [3, 4]], np.float32) / 4
    prediction = truth + np.float32(0.25)
    mask = np.array([[True, False], [True, True]])
    arrays, tensors = de.Benchmark(pooled=True), de.Benchmark(pooled=True)
    arrays.add("a", prediction, truth, mask)
    tensors.add("a", torch.from_numpy(prediction).requires_grad_(),
                torch.from_numpy(truth), torch.from_numpy(mask))
    assert tensors.result() == arrays.result()


def test_arrays_read_in_place_are_left_as_they_were():
    """add() evaluates float32 arrays in C order where they are, as evaluate()
    does: the errors go to the Benchmark's own room, never into the caller's
    arrays, and a scene of files after them reads its own maps."""
    folder = EXAMPLE / "scene2"
    truth = de.read_map(folder / "ground_truth.pfm")
    reconstruction = de.read_map(folder / "reconstruction.pfm")
    mask = de.read_mask(folder / "mask.png")
    copies = [a.copy() for a in (reconstruction, truth, mask)]
    bench = de.Benchmark(pooled=True)
    bench.add("arrays", reconstruction, truth, mask)
    for array, copy in zip((reconstruction, truth, mask), copies):
        assert np.array_equal(array, copy, equal_nan=True)
    scene1 = EXAMPLE / "scene1"
    bench.add("files", scene1 / "reconstruction.pfm",
              scene1 / "ground_truth.pfm", scene1 / "mask.png")
    # A mark of a missing value that no pixel holds changes no number, but
    # has the maps copied first.
    copied = de.Benchmark(pooled=True, ground_truth_invalid=-12345)
    copied.add("arrays", reconstruction, truth, mask)
    copied.add("files", de.read_map(scene1 / "reconstruction.pfm"),
               de.read_map(scene1 / "ground_truth.pfm"),
               de.read_mask(scene1 / "mask.png"))
    ours, theirs = bench.result(), copied.result()
    for key in ("scenes", "weighted_mean", "pooled"):
        assert no_inputs(ours)[key] == no_inputs(theirs)[key]


@pytest.mark.parametrize("change, message", [
    ({"mask": np.zeros((3, 2), np.uint8)}, "Non-occluded mask size (2x3) does "
     "not fit the ground truth image size (2x2)."),
    ({"reconstruction": np.ones((2, 3), np.float32)}, "Reconstruction image "
     "size (3x2) does not fit the ground truth image size (2x2)."),
    ({"max_pixels": 3}, "Cannot take the reconstruction array: More pixels "
     "than the limit of 3."),
])
def test_arrays_read_in_place_fail_as_copies_do(change, message):
    one = np.ones((2, 2), np.float32)
    scene = {"reconstruction": one, "ground_truth": one, "mask": None}
    options = {k: change.pop(k) for k in list(change) if k == "max_pixels"}
    scene.update(change)
    for extra in ({}, {"ground_truth_invalid": -12345}):
        bench = de.Benchmark(**options, **extra)
        bench.add("a", scene["reconstruction"], scene["ground_truth"],
                  scene["mask"])
        (result,) = bench.result()["scenes"]
        assert (result["evaluated"], result["messages"]) == (False, [message])
