"""evaluate_benchmark against the batch tool's --json on the example
benchmark, and the scene lists it refuses before any scene runs."""

import json
import math
import os

import pytest

import disparity_eval as de
from conftest import SOURCE, run_batch

EXAMPLE = SOURCE / "examples" / "benchmark"


def with_nulls(value):
    """The module's result as the file writes it: null for an infinite value."""
    if isinstance(value, dict):
        return {k: with_nulls(v) for k, v in value.items()}
    if isinstance(value, list):
        return [with_nulls(v) for v in value]
    if isinstance(value, float) and math.isinf(value):
        return None
    return value


def tool_json(batch_binary, tmp_path, manifest, command_line):
    out = tmp_path / "tool.json"
    run = run_batch(batch_binary, "--manifest", manifest, "--json", out,
                    *command_line)
    assert run.returncode in (0, 1), run.stderr
    return json.loads(out.read_text())


def example_manifest(tmp_path, methods, reconstruction="reconstruction",
                     extra_columns=()):
    """The example benchmark's scenes with one method or two, and columns
    beside the usual ones: (name, file in the scene folder)."""
    lines = ["\t".join(["scene", "method", "reconstruction", "ground_truth",
                        "mask", "weight"] + [c for c, _ in extra_columns])]
    for weight, scene in zip((1, 2, 1), ("scene1", "scene2", "scene3")):
        for method, suffix in methods:
            folder = EXAMPLE / scene
            lines.append("\t".join(
                [scene, method, f"{folder}/{reconstruction}{suffix}.pfm",
                 f"{folder}/ground_truth.pfm", f"{folder}/mask.png", str(weight)] +
                [f"{folder}/{file.format(suffix=suffix)}" for _, file in extra_columns]))
    path = tmp_path / "manifest.tsv"
    path.write_text("\n".join(lines) + "\n")
    return path


def scene_dicts(manifest):
    """The manifest's lines as evaluate_benchmark's dicts."""
    lines = [line.split("\t") for line in manifest.read_text().splitlines()]
    scenes = []
    for fields in lines[1:]:
        row = dict(zip(lines[0], fields))
        regions = {k[len("region:"):]: row.pop(k) for k in list(row)
                   if k.startswith("region:")}
        if regions:
            row["regions"] = regions
        scenes.append(row)
    return scenes


ONE = [("only", "")]
TWO = [("baseline", ""), ("smooth", "_smooth")]

# Each option of a manifest run: the module's keywords and the tool's
# command line.
OPTIONS = {
    "no options": ({}, []),
    "metric options": (
        {"thresholds": [0.1, 0.25, 1, 3], "percentiles": [50, 75, 99.9],
         "outlier_rate": True, "max_disparity": 40},
        ["--thresholds", "0.1,0.25,1,3", "--percentiles", "50,75,99.9",
         "--outlier-rate", "--max-disparity", "40"]),
    "fill_holes": ({"fill_holes": True}, ["--fill-holes"]),
    "disparity_bins": ({"disparity_bins": [10, 40]},
                       ["--disparity-bins", "10,40"]),
    "error_curves": ({"error_curves": True}, ["--error-curves"]),
    "max_pixels": ({"max_pixels": 20000}, ["--max-pixels", "20000"]),
    "pooled": ({"pooled": True}, ["--pooled"]),
    # No true disparity of the example is below 10: that block has no mean
    # (None) and no pooled values, over 0 scenes.
    "pooled, a block without pixels": (
        {"pooled": True, "disparity_bins": [10, 40]},
        ["--pooled", "--disparity-bins", "10,40"]),
}


@pytest.mark.parametrize("methods", [ONE, TWO], ids=["one method", "two methods"])
@pytest.mark.parametrize("name", OPTIONS)
def test_the_result_is_the_tools_json(tmp_path, batch_binary, methods, name):
    options, command_line = OPTIONS[name]
    manifest = example_manifest(tmp_path, methods)
    expected = tool_json(batch_binary, tmp_path, manifest, command_line)
    result = de.evaluate_benchmark(manifest, jobs=2, **options)
    assert with_nulls(result) == expected
    # One method keeps the JSON of a run without methods.
    assert ("methods" in expected) == (len(methods) > 1)
    assert with_nulls(de.evaluate_benchmark(scene_dicts(manifest),
                                            **options)) == expected


def test_regions_run_times_and_scaled_reconstructions(tmp_path, batch_binary):
    manifest = example_manifest(
        tmp_path, [("half", "_half"), ("full", "")],
        extra_columns=[("region:edges", "edges.png"),
                       ("runtime", "runtime.txt")])
    for options, command_line in [
            ({"scaled_reconstructions": True},
             ["--scaled-reconstructions"]),
            ({"scaled_reconstructions": True, "fill_holes": True,
              "disparity_bins": [20], "thresholds": [1, 3],
              "outlier_rate": True, "error_curves": True},
             ["--scaled-reconstructions", "--fill-holes", "--disparity-bins",
              "20", "--thresholds", "1,3", "--outlier-rate",
              "--error-curves"])]:
        expected = tool_json(batch_binary, tmp_path, manifest, command_line)
        assert expected["scenes"][0]["scale"] == 2
        assert expected["options"]["regions"] == ["edges"]
        assert with_nulls(de.evaluate_benchmark(manifest, **options)) == expected
        assert with_nulls(de.evaluate_benchmark(scene_dicts(manifest),
                                                **options)) == expected


def test_each_method_has_its_own_means():
    result = de.evaluate_benchmark(EXAMPLE / "methods.tsv")
    assert result["methods"] == ["baseline", "smooth"]
    means = {m: result["weighted_mean"][m]["non_occluded"]["bad_2_0"]
             for m in result["methods"]}
    assert means["baseline"] != means["smooth"]
    assert [s["method"] for s in result["scenes"]][:2] == ["baseline", "smooth"]


def test_the_entries_of_a_scene_are_put_together():
    # As a manifest's lines: scene by scene, methods in their first order.
    scenes = [{"scene": s, "method": m, "reconstruction": "r.pfm",
               "ground_truth": "g.pfm", "mask": "m.png"}
              for s, m in [("b", "y"), ("a", "x"), ("a", "y"), ("b", "x")]]
    result = de.evaluate_benchmark(scenes, jobs=1)
    assert [(s["scene"], s["method"]) for s in result["scenes"]] == \
        [("b", "y"), ("b", "x"), ("a", "y"), ("a", "x")]
    assert result["methods"] == ["y", "x"]


GOOD = {"scene": "a", "reconstruction": "r.pfm", "ground_truth": "g.pfm",
        "mask": "m.png"}
KEYS = ("scene, reconstruction, ground_truth, mask, non_occluded_ground_truth, "
        "weight, method, runtime, image and regions")


def entry(**changes):
    return {**GOOD, **changes}


def without(key):
    return {k: v for k, v in GOOD.items() if k != key}


# Each list with its message; the first scene would be started if the list
# were taken.
REFUSED = [
    ([entry(), entry()], 'scene 1: scene "a" appears twice (first on scene 0)'),
    ([entry(scene="\u00e9"), entry(scene="e\u0301")],
     'scene 1: scene "e\u0301" appears twice (first on scene 0 as scene '
     '"\u00e9", one name in Unicode NFC)'),
    ([entry(method="m"), entry(method="m")],
     'scene 1: scene "a" of method "m" appears twice (first on scene 0)'),
    ([entry(method="m"), entry(method="n", weight=2)],
     'scene 1: scene "a" has another weight on scene 0'),
    ([entry(scene="")], 'scene 0: scene name "" is empty, ".", ".." or has a /'),
    ([entry(scene="..")], 'scene 0: scene name ".." is empty, ".", ".." or has a /'),
    ([entry(scene="a/../b")],
     'scene 0: scene name "a/../b" is empty, ".", ".." or has a /'),
    ([entry(scene="weighted mean")],
     'scene 0: scene name "weighted mean" is the name of the means\' row'),
    ([entry(method="")], 'scene 0: method name "" is empty, ".", ".." or has a /'),
    ([entry(scene=5)], "scene 0: the scene name must be a str, not int"),
    ([entry(scene="\udcff")], 'scene 0: scene name "\\xff" is not valid UTF-8'),
    ([entry(mask="m.png\0.txt")],
     'scene 0: the mask path "m.png\\x00.txt" holds a NUL byte'),
    ([entry(reconstruction=b"r\xff.pfm")],
     'scene 0: the reconstruction path "r\\xff.pfm" is not valid UTF-8'),
    ([entry(ground_truth=3)],
     "scene 0: the ground_truth must be a path (str, bytes or os.PathLike) or "
     "an array, not int"),
    ([entry(weigth=2)], f'scene 0: unknown key "weigth"; a scene takes the keys {KEYS}'),
    ([entry(**{"region:sky": "s.png"})],
     f'scene 0: unknown key "region:sky"; a scene takes the keys {KEYS}'),
    ([without("mask")], 'scene 0: no key "mask" or "non_occluded_ground_truth"'),
    ([entry(non_occluded_ground_truth="n.pfm")],
     'scene 0: the keys "mask" and "non_occluded_ground_truth" exclude each other'),
    ([entry(), without("scene")], 'scene 1: no key "scene"'),
    ([("a", "r.pfm")], f"scene 0: a scene is a dict with the keys {KEYS}, not tuple"),
    ([entry(weight=True)],
     'scene 0: weight True is not a number or a decimal text such as "0.5"'),
    ([entry(weight=None)],
     'scene 0: weight None is not a number or a decimal text such as "0.5"'),
    ([entry(weight=-1)], "scene 0: weight -1 is not a finite number of at least 0"),
    ([entry(weight=float("nan"))],
     "scene 0: weight nan is not a finite number of at least 0"),
    ([entry(weight=float("inf"))],
     "scene 0: weight inf is not a finite number of at least 0"),
    ([entry(weight=10**400)], f"scene 0: weight {10**400} is too large"),
    ([entry(weight="-2")],
     'scene 0: weight "-2" is not a plain decimal number such as 2, 0.5 or 1e-3'),
    ([entry(weight="0x10")],
     'scene 0: weight "0x10" is not a plain decimal number such as 2, 0.5 or 1e-3'),
    ([entry(weight="1e400")], 'scene 0: weight "1e400" is too large'),
    ([entry(weight="1e-400")], 'scene 0: weight "1e-400" is too small to be told from 0'),
    ([entry(regions=["s.png"])],
     'scene 0: "regions" must be a dict of region names to paths, not list'),
    ([entry(regions={1: "s.png"})], 'scene 0: "regions" takes str names, not 1'),
    ([entry(regions={"all": "s.png"})], 'scene 0: region name "all" is reserved'),
    ([entry(regions={"sky": ""})], "scene 0: the region:sky path is empty"),
    ([entry(runtime="")], "scene 0: the runtime path is empty"),
    ([entry(regions={"sky": "s"}), entry(scene="b")],
     "scene 1: the regions (none) must be those of scene 0, in its order (sky)"),
    ([entry(regions={"sky": "s", "road": "r"}),
      entry(scene="b", regions={"road": "r", "sky": "s"})],
     "scene 1: the regions (road, sky) must be those of scene 0, in its order "
     "(sky, road)"),
    ([entry(), entry(scene="b", runtime="t.txt")],
     "scene 1: has a runtime where scene 0 has none"),
    ([entry(method="m"), entry(scene="b")],
     "scene 1: has no method where scene 0 has one"),
    ([entry(), {**without("mask"), "scene": "b", "non_occluded_ground_truth": "n"}],
     "scene 1: has a non_occluded_ground_truth where scene 0 has a mask"),
    ([], "the list holds no scene"),
    ({"scene": "a"}, "scenes takes the path of a manifest or a list of scene "
                     "dicts, not dict"),
]


@pytest.mark.parametrize("scenes, message", REFUSED,
                         ids=[message for _, message in REFUSED])
def test_a_list_the_tool_would_refuse_is_refused_before_any_scene(scenes, message):
    def started(*_):
        pytest.fail("a scene was started")
    with pytest.raises(ValueError) as error:
        de.evaluate_benchmark(scenes, progress=started)
    assert str(error.value) == message


def test_scene_and_method_stay_apart():
    # A tab in a name would join "a\tb" of "c" and "a" of "b\tc".
    result = de.evaluate_benchmark([entry(scene="a\tb", method="c"),
                                    entry(scene="a", method="b\tc")], jobs=1)
    assert len(result["scenes"]) == 2


def test_weights_as_a_manifest_writes_them(tmp_path):
    scenes = [entry(scene="a", weight="0.25"), entry(scene="b", weight=2),
              entry(scene="c", weight=1.5), entry(scene="d", weight=" 1e3 "),
              entry(scene="e")]
    result = de.evaluate_benchmark(scenes, jobs=1)
    assert [s["weight"] for s in result["scenes"]] == [0.25, 2, 1.5, 1000, 1]


@pytest.mark.parametrize("options, message", [
    ({"jobs": 0}, "jobs takes a whole number from 1 to 1024, not 0"),
    ({"jobs": 2**40}, f"jobs takes a whole number from 1 to 1024, not {2**40}"),
    ({"jobs": True}, "jobs takes a whole number from 1 to 1024, not True"),
    ({"jobs": 2.0}, "jobs takes a whole number from 1 to 1024, not 2.0"),
    ({"max_pixels": 0},
     "max_pixels takes a whole number from 1 to 2147483647, not 0"),
    ({"max_pixels": 2**31},
     f"max_pixels takes a whole number from 1 to 2147483647, not {2**31}"),
    ({"progress": 5}, "progress takes a function or None, not 5"),
])
def test_options_out_of_range_are_value_errors(options, message):
    with pytest.raises(ValueError) as error:
        de.evaluate_benchmark([GOOD], **options)
    assert str(error.value) == message


def test_manifest_refusals_keep_their_line_numbers(tmp_path):
    manifest = tmp_path / "m.tsv"
    manifest.write_text("scene\treconstruction\tground_truth\tmask\tweight\n"
                        "a\tr\tg\tm\t1\na\tr\tg\tm\t1\n")
    with pytest.raises(ValueError) as error:
        de.evaluate_benchmark(manifest)
    assert str(error.value) == (f"Cannot read the manifest: {manifest} "
                                '(line 3: scene "a" appears twice (first on line 2))')
    # A manifest ignores columns of other names.
    manifest.write_text("scene\treconstruction\tground_truth\tmask\tweigth\n"
                        "a\tr\tg\tm\t1\n")
    assert de.evaluate_benchmark(manifest)["scenes"][0]["weight"] == 1


def test_numpy_numbers_are_numbers():
    np = pytest.importorskip("numpy")
    result = de.evaluate_benchmark([entry(weight=np.float32(0.5))],
                                   jobs=np.int64(1), max_pixels=np.int32(10))
    assert result["scenes"][0]["weight"] == 0.5


def test_a_path_like_scene_list_is_a_manifest(tmp_path):
    manifest = EXAMPLE / "manifest.tsv"
    for given in (manifest, str(manifest), os.fsencode(manifest)):
        assert de.evaluate_benchmark(given)["scenes"][0]["scene"] == "scene1"


def as_arrays(scenes, keys):
    """The scene dicts with the inputs of `keys` read into arrays."""
    readers = {"reconstruction": de.read_map, "ground_truth": de.read_map,
               "mask": de.read_mask}
    return [{k: readers[k](v) if k in keys else v for k, v in s.items()}
            for s in scenes]


def without_inputs(result):
    return {**result, "scenes": [{k: v for k, v in s.items() if k != "inputs"}
                                 for s in result["scenes"]]}


@pytest.mark.parametrize("methods", [ONE, TWO], ids=["one method", "two methods"])
@pytest.mark.parametrize("keys", [
    ("reconstruction",), ("reconstruction", "ground_truth", "mask")],
    ids=["reconstructions", "every input"])
def test_arrays_in_place_of_paths_give_the_tools_numbers(tmp_path, batch_binary,
                                                         methods, keys):
    manifest = example_manifest(tmp_path, methods)
    expected = tool_json(batch_binary, tmp_path, manifest, ["--pooled"])
    result = de.evaluate_benchmark(as_arrays(scene_dicts(manifest), keys),
                                   pooled=True, jobs=2)
    assert with_nulls(without_inputs(result)) == without_inputs(expected)
    # Only the inputs read from files are listed.
    inputs = expected["scenes"][0]["inputs"]
    assert result["scenes"][0]["inputs"] == {
        k: v for k, v in inputs.items() if k not in keys}


def test_array_regions_run_times_and_no_mask(tmp_path):
    import numpy as np
    truth = np.array([[1, 2], [3, 4]], np.float32)
    sky = np.array([[255, 0], [0, 0]], np.uint8)
    scenes = [{"scene": "a", "reconstruction": truth + 1, "ground_truth": truth,
               "mask": None, "regions": {"sky": sky}, "runtime": 0.5}]
    result = de.evaluate_benchmark(scenes)
    scene = result["scenes"][0]
    assert scene["inputs"] == {}
    assert scene["non_occluded"] == scene["all"]
    assert scene["counts"]["sky"]["pixels"] == 1
    assert (scene["time"], scene["time_per_mp"]) == (0.5, 0.5 / 4e-6)
    # A mask of another shape fails its scene, as a file of another size.
    scenes[0]["mask"] = np.zeros((3, 2), np.uint8)
    scene = de.evaluate_benchmark(scenes)["scenes"][0]
    assert scene["evaluated"] is False
    assert scene["messages"] == ["Non-occluded mask size (2x3) does not fit "
                                 "the ground truth image size (2x2)."]


@pytest.mark.parametrize("change, message", [
    ({"mask": None}, "scene 1: has no mask where scene 0 has one"),
    ({"runtime": -1.0}, "scene 1: runtime -1.0 is neither a path nor a time "
     "in seconds (a finite number of at least 0)"),
    ({"reconstruction": [[1.0]]}, "scene 1: the reconstruction must be a path "
     "(str, bytes or os.PathLike) or an array, not list"),
])
def test_array_scene_refusals(change, message):
    import numpy as np
    one = np.ones((2, 2), np.float32)
    first = {"scene": "a", "reconstruction": one, "ground_truth": one,
             "mask": np.full((2, 2), 255, np.uint8), "runtime": 1}
    with pytest.raises(ValueError) as raised:
        de.evaluate_benchmark([first, {**first, "scene": "b", **change}])
    assert str(raised.value) == message
