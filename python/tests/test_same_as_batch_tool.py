"""Every value and image of the module against the batch tool on the same files."""

from collections import namedtuple

import numpy as np
import pytest

import disparity_eval as de
from conftest import (block_bits, read_json, run_batch, write_manifest,
                      write_scene)

# Masks without a 255 are among the cases, and the module warns of them as
# the tool does.
pytestmark = pytest.mark.filterwarnings(
    "ignore:the (region [a-z_0-9]+ )?mask marks no pixel:UserWarning")

Scene = namedtuple("Scene", "reconstruction ground_truth mask big_endian")

MASK_VALUES = np.array([0, 1, 128, 254, 255, 255, 255], np.uint8)


def scattered(random, shape):
    """Magnitudes from about 1e-6 to 1e3, so that sums round at most steps."""
    return (random.uniform(1, 2, shape) *
            2.0 ** random.integers(-20, 10, shape)).astype(np.float32)


def random_scene(seed, height, width, big_endian, holes=0.1, beyond=0.05):
    random = np.random.default_rng(seed)
    truth = scattered(random, (height, width))
    reconstruction = (truth + scattered(random, (height, width)) *
                      random.choice([-1, 1], (height, width))).astype(np.float32)
    for array in (truth, reconstruction):
        where = random.random((height, width)) < holes
        array[where] = random.choice([np.nan, np.inf, -np.inf], where.sum())
    reconstruction[random.random((height, width)) < beyond] = width * 1.5
    mask = random.choice(MASK_VALUES, (height, width))
    return Scene(reconstruction, truth, mask, big_endian)


def constant_scene(height, width, reconstruction, truth, mask_value):
    return Scene(np.full((height, width), reconstruction, np.float32),
                 np.full((height, width), truth, np.float32),
                 np.full((height, width), mask_value, np.uint8), (False, True))


SCENES = {
    "random 13x7, little-endian": random_scene(1, 7, 13, (False, False)),
    "random 40x30, big-endian": random_scene(2, 30, 40, (True, True)),
    "random 64x48, mixed byte orders": random_scene(3, 48, 64, (True, False)),
    "random 1x1": random_scene(4, 1, 1, (False, True), holes=0),
    "many holes": random_scene(5, 20, 20, (False, False), holes=0.6),
    "many values beyond the width": random_scene(6, 9, 5, (True, False),
                                                 beyond=0.5),
    "random 320x240": random_scene(7, 240, 320, (False, True)),
    "nothing covered": constant_scene(4, 5, np.nan, 1.0, 255),
    "nothing evaluated": constant_scene(4, 5, 1.0, np.inf, 255),
    "mask all 0": constant_scene(3, 3, 2.0, 1.0, 0),
    "mask all 128": constant_scene(3, 3, 2.0, 1.0, 128),
    "perfect": constant_scene(6, 2, 3.0, 3.0, 255),
}


# The metric options as keyword arguments, as the batch tool's command line,
# and as its JSON's "options" records them: the thresholds as their floats,
# widened (0.1 is 0.10000000149011612). 1.0000000596046448 lies just above
# the midpoint of two floats, which its double is: read as text it is the
# upper one, 1.0000001192092896, where float32(1.0000000596046448) is 1.
NO_FURTHER_BLOCKS = {"scaled_reconstructions": False, "fill_holes": False,
                     "regions": [], "disparity_bins": [], "runtime": False,
                     "ground_truth_invalid": None, "dense": False}
OPTIONS = {
    "default options": (
        {}, [],
        {"non_occluded_ground_truth": False, "thresholds": [0.5, 1, 2, 4],
         "percentiles": [50, 90, 95, 99], "outlier_rate": False,
         "max_disparity": None, **NO_FURTHER_BLOCKS}),
    "custom options": (
        {"thresholds": [0.1, 0.25, 1.0000000596046448, 3],
         "percentiles": [50, 75, 99.9], "outlier_rate": True,
         "max_disparity": 100},
        ["--thresholds", "0.1,0.25,1.0000000596046448,3",
         "--percentiles", "50,75,99.9", "--outlier-rate",
         "--max-disparity", "100"],
        {"non_occluded_ground_truth": False,
         "thresholds": [0.10000000149011612, 0.25, 1.0000001192092896, 3],
         "percentiles": [50, 75, 99.9], "outlier_rate": True,
         "max_disparity": 100, **NO_FURTHER_BLOCKS}),
}


@pytest.fixture(scope="module", params=OPTIONS)
def benchmark(request, tmp_path_factory, batch_binary):
    """The scenes on disk, the batch tool's JSON and report of them, and the
    options as keyword arguments."""
    options, command_line, _ = OPTIONS[request.param]
    root = tmp_path_factory.mktemp("benchmark")
    rows = []
    for index, (name, scene) in enumerate(SCENES.items()):
        folder = write_scene(root, f"scene{index}", scene)
        rows.append((f"scene{index}", folder, [1, 3, 0.5, 0][index % 4]))
    manifest = root / "manifest.tsv"
    write_manifest(manifest, rows)
    # write_png keeps libpng's defaults, as disparity-eval does; the report
    # is asked for them too, since its own default is the fast compression.
    run = run_batch(batch_binary, "--manifest", manifest, "--json",
                    root / "results.json", "--report", root / "report",
                    "--png-compression", "default", "--jobs", 3,
                    *command_line)
    assert run.returncode == 0, run.stderr
    json = read_json(root / "results.json")
    assert json["options"] == OPTIONS[request.param][2]
    return root, manifest, json, options


def scene_of(benchmark, name):
    index = list(SCENES).index(name)
    return next(s for s in benchmark[2]["scenes"] if s["scene"] == f"scene{index}")


@pytest.mark.parametrize("name", SCENES)
def test_every_value_is_the_json_double(benchmark, name):
    expected = scene_of(benchmark, name)
    options = benchmark[3]
    scene = SCENES[name]
    folder = benchmark[0] / expected["scene"]
    from_files = (de.read_pfm(folder / "reconstruction.pfm"),
                  de.read_pfm(folder / "ground_truth.pfm"),
                  de.read_mask(folder / "mask.png"))
    np.testing.assert_array_equal(from_files[0], scene.reconstruction)
    np.testing.assert_array_equal(from_files[1], scene.ground_truth)
    np.testing.assert_array_equal(from_files[2], scene.mask)
    calls = {
        "arrays": lambda: de.evaluate(*scene[:3], **options),
        "files": lambda: de.evaluate(*from_files, **options),
        "3 threads": lambda: de.evaluate(*scene[:3], threads=3, **options),
        "8 threads": lambda: de.evaluate(*scene[:3], threads=8, **options),
    }
    keys = de.metric_keys(options.get("thresholds"), options.get("percentiles"),
                          options.get("outlier_rate", False))
    for how, call in calls.items():
        result = call()
        for block in ("non_occluded", "all"):
            assert result[block].keys() == keys, (how, block)
            assert block_bits(result[block]) == block_bits(expected[block]), \
                (how, block)
            assert block_bits(getattr(result, block)) == \
                block_bits(result.to_dict()[block]), (how, block)


def test_evaluate_benchmark_gives_the_whole_json(benchmark):
    root, manifest, expected, options = benchmark
    for given in (manifest, str(manifest)):
        assert de.evaluate_benchmark(given, jobs=2, **options) == expected
    scenes = [{"scene": s["scene"],
               "reconstruction": root / s["scene"] / "reconstruction.pfm",
               "ground_truth": str(root / s["scene"] / "ground_truth.pfm"),
               "mask": root / s["scene"] / "mask.png",
               "weight": s["weight"]} for s in expected["scenes"]]
    assert de.evaluate_benchmark(scenes, **options) == expected


def test_regions_and_run_times_are_as_in_the_json(tmp_path, batch_binary):
    """A manifest's regions and run times: their blocks and fields, laid out
    as in the JSON, with each set of options."""
    lines = ["scene\treconstruction\tground_truth\tmask\tregion:sky\truntime"]
    for index, name in enumerate(["random 13x7, little-endian", "many holes"]):
        scene = SCENES[name]
        folder = write_scene(tmp_path, f"s{index}", scene)
        random = np.random.default_rng(index)
        de.write_png(folder / "sky.png",
                     random.choice(np.array([0, 255], np.uint8), scene.mask.shape))
        (folder / "time.txt").write_text(["1.5", "0.25\n"][index])
        lines.append("\t".join([f"s{index}"] + [
            str(folder / file) for file in ("reconstruction.pfm",
                                            "ground_truth.pfm", "mask.png",
                                            "sky.png", "time.txt")]))
    manifest = tmp_path / "m.tsv"
    manifest.write_text("\n".join(lines) + "\n")
    for name, (options, command_line, _) in OPTIONS.items():
        run = run_batch(batch_binary, "--manifest", manifest, "--json",
                        tmp_path / "r.json", *command_line)
        assert run.returncode == 0, run.stderr
        expected = read_json(tmp_path / "r.json")
        assert {"sky", "sky_non_occluded", "time", "time_per_mp"} <= \
            set(expected["scenes"][0]), name
        assert de.evaluate_benchmark(manifest, **options) == expected, name


def test_manifests_that_are_refused(tmp_path):
    (tmp_path / "m.tsv").write_text("scene\treconstruction\n")
    with pytest.raises(ValueError) as error:
        de.evaluate_benchmark(tmp_path / "m.tsv")
    assert str(error.value) == \
        f'Cannot read the manifest: {tmp_path / "m.tsv"} (line 1: no column "ground_truth")'
    with pytest.raises(ValueError, match=r"Cannot read the manifest: .* \(cannot be opened\)"):
        de.evaluate_benchmark(tmp_path / "missing.tsv")


def test_a_failed_scene_is_reported_as_in_the_json(tmp_path, batch_binary):
    folder = write_scene(tmp_path, "good", SCENES["random 13x7, little-endian"])
    (tmp_path / "bad").mkdir()
    (tmp_path / "bad" / "reconstruction.pfm").write_bytes(b"PF\n")
    write_manifest(tmp_path / "m.tsv", [("good", folder, 1),
                                        ("bad", tmp_path / "bad", 1)])
    run = run_batch(batch_binary, "--manifest", tmp_path / "m.tsv", "--json",
                    tmp_path / "r.json")
    assert run.returncode == 1
    expected = read_json(tmp_path / "r.json")
    result = de.evaluate_benchmark(tmp_path / "m.tsv")
    assert result == expected
    assert result["scenes"][1]["evaluated"] is False
    assert "a one-channel Pf map is needed" in result["scenes"][1]["messages"][0]


@pytest.mark.parametrize("name", SCENES)
def test_images_are_the_tools_pngs(benchmark, tmp_path, name):
    expected = scene_of(benchmark, name)
    options = benchmark[3]
    scene = SCENES[name]
    report_folder = benchmark[0] / "report" / expected["scene"]
    thresholds = options.get("thresholds", de.THRESHOLDS)
    limit = {"max_disparity": options.get("max_disparity")}
    drawn = de.images(*scene[:3], thresholds=options.get("thresholds"),
                      **limit)
    singles = {
        "reconstruction.png": de.reconstruction_image(*scene[:2]),
        "ground_truth.png": de.ground_truth_image(scene.ground_truth),
        "abs_errors.png": de.absolute_error_image(*scene[:3], **limit),
        "sgn_errors.png": de.signed_error_image(*scene[:3], **limit),
    }
    bad_keys = de.metric_keys(thresholds)[1:1 + len(thresholds)]
    for threshold, key in zip(thresholds, bad_keys):
        singles[key + ".png"] = de.bad_pixel_image(*scene[:3], threshold=threshold,
                                                   **limit)
    # holes.png has no function of its own; it is held against the report's.
    assert sorted(drawn) == sorted(list(singles) + ["holes.png"])
    for file_name, image in drawn.items():
        assert image.shape == scene.mask.shape + (3,) and image.dtype == np.uint8
        if file_name in singles:
            np.testing.assert_array_equal(image, singles[file_name], err_msg=file_name)
        de.write_png(tmp_path / file_name, image)
        assert (tmp_path / file_name).read_bytes() == \
            (report_folder / file_name).read_bytes(), file_name
