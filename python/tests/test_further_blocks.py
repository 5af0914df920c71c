"""The batch tool's further blocks and fields in evaluate() and evaluate_benchmark():
holes filled, regions, ranges of true disparity and scaled reconstructions."""

import csv
import math

import numpy as np
import pytest

import disparity_eval as de
from conftest import bits, block_bits, read_json, run_batch

# Width 16, so reconstructions from -16 to +16 are covered.
HEIGHT, WIDTH = 12, 16


def further_scene(seed, scale=1, holes=0.3, empty_rows=(), nothing=False):
    """Maps with runs of holes (NaN, inf, values beyond the width) and rows
    without a covered pixel, two region masks with other values than 0 and
    255, and the reconstruction at 1/scale of the ground truth's size."""
    random = np.random.default_rng(seed)
    truth = random.uniform(0, 14, (HEIGHT, WIDTH)).astype(np.float32)
    truth[random.random(truth.shape) < 0.1] = np.inf
    # Some truths right at the bounds of the bins below.
    truth.flat[random.integers(0, truth.size, 8)] = random.choice([2, 10.25], 8)
    small = truth[::scale, ::scale] / scale
    reconstruction = (small + random.normal(0, 2, small.shape)).astype(np.float32)
    where = random.random(small.shape) < holes
    reconstruction[where] = random.choice([np.nan, np.inf, -np.inf, 99],
                                          where.sum())
    for row in empty_rows:
        reconstruction[row] = np.nan
    if nothing:
        reconstruction[:] = np.nan
    mask = random.choice(np.array([0, 128, 255, 255], np.uint8), truth.shape)
    regions = {name: random.choice(np.array([0, 1, 254, 255], np.uint8),
                                   truth.shape) for name in ("sky", "grass")}
    return reconstruction, truth, mask, regions


SCENES = {
    "s0": lambda scale: further_scene(0, scale),
    "s1": lambda scale: further_scene(1, scale, empty_rows=(0, 2)),
    "s2": lambda scale: further_scene(2, 1),  # full size also when scaled
    "s3": lambda scale: further_scene(3, scale, nothing=True),
}

# evaluate()'s keyword arguments, evaluate_benchmark()'s, the batch tool's
# command line, whether the manifest has region and runtime columns, and
# the reconstructions' scale.
CASES = {
    "fill_holes": ({"fill_holes": True}, {"fill_holes": True},
                   ["--fill-holes"], False, 1),
    "regions and run times": ({}, {}, [], True, 1),
    "disparity_bins": ({"disparity_bins": [2, 10.25, 13]},
                       {"disparity_bins": [2, 10.25, 13]},
                       ["--disparity-bins", "2,10.25,13"], False, 1),
    "one bin, at 0": ({"disparity_bins": [0]}, {"disparity_bins": [0]},
                      ["--disparity-bins", "0"], False, 1),
    "half size": ({"scaled_reconstruction": True},
                  {"scaled_reconstructions": True},
                  ["--scaled-reconstructions"], False, 2),
    "quarter size": ({"scaled_reconstruction": True},
                     {"scaled_reconstructions": True},
                     ["--scaled-reconstructions"], False, 4),
    "all together": (
        {"fill_holes": True, "disparity_bins": [2, 10.25],
         "scaled_reconstruction": True, "thresholds": [0.25, 3],
         "percentiles": [50, 99.9], "outlier_rate": True, "max_disparity": 12},
        {"fill_holes": True, "disparity_bins": [2, 10.25],
         "scaled_reconstructions": True, "thresholds": [0.25, 3],
         "percentiles": [50, 99.9], "outlier_rate": True, "max_disparity": 12},
        ["--fill-holes", "--disparity-bins", "2,10.25",
         "--scaled-reconstructions", "--thresholds", "0.25,3",
         "--percentiles", "50,99.9", "--outlier-rate", "--max-disparity", "12"],
        True, 2),
}


def write_benchmark(root, scale, has_regions):
    """The scenes' files and a manifest of them; the scenes' arrays and
    evaluate_benchmark()'s list of the same scenes."""
    header = ["scene", "reconstruction", "ground_truth", "mask", "weight"]
    if has_regions:
        header += ["region:sky", "region:grass", "runtime"]
    lines = ["\t".join(header)]
    arrays, listed = {}, []
    for index, (name, make) in enumerate(SCENES.items()):
        reconstruction, truth, mask, regions = make(scale)
        folder = root / name
        folder.mkdir()
        de.write_pfm(folder / "r.pfm", reconstruction)
        de.write_pfm(folder / "g.pfm", truth)
        de.write_png(folder / "m.png", mask)
        scene = {"scene": name, "reconstruction": str(folder / "r.pfm"),
                 "ground_truth": str(folder / "g.pfm"),
                 "mask": str(folder / "m.png"), "weight": [1, 2, 0.5, 3][index]}
        if has_regions:
            for region, region_mask in regions.items():
                de.write_png(folder / f"{region}.png", region_mask)
            (folder / "time.txt").write_text(["1.5", "0.25\n", "3", "12.5"][index])
            scene["regions"] = {region: str(folder / f"{region}.png")
                                for region in regions}
            scene["runtime"] = str(folder / "time.txt")
        else:
            regions = None
        listed.append(scene)
        values = [scene["reconstruction"], scene["ground_truth"], scene["mask"],
                  str(scene["weight"])]
        if has_regions:
            values += [*scene["regions"].values(), scene["runtime"]]
        lines.append("\t".join([name] + values))
        arrays[name] = (reconstruction, truth, mask, regions)
    (root / "m.tsv").write_text("\n".join(lines) + "\n")
    return root / "m.tsv", arrays, listed


def csv_block_names(path):
    """The blocks of the first scene of the tool's CSV, in its order."""
    with open(path, newline="") as file:
        rows = list(csv.DictReader(file))
    return [row["block"] for row in rows if row["scene"] == rows[0]["scene"]]


def nested_bits(value):
    """A scene's blocks and fields as bits, so that the comparison is exact."""
    if isinstance(value, dict):
        return {k: nested_bits(v) for k, v in value.items()}
    return bits(value) if isinstance(value, float) else value


@pytest.mark.parametrize("case", CASES)
def test_the_same_as_the_batch_tool(case, tmp_path, batch_binary):
    evaluate_options, benchmark_options, command_line, has_regions, scale = \
        CASES[case]
    manifest, arrays, listed = write_benchmark(tmp_path, scale, has_regions)
    run = run_batch(batch_binary, "--manifest", manifest, "--json",
                    tmp_path / "r.json", "--csv", tmp_path / "r.csv",
                    *command_line)
    assert run.returncode == 0, run.stderr
    expected = read_json(tmp_path / "r.json")
    assert de.evaluate_benchmark(manifest, jobs=2, **benchmark_options) == expected
    assert de.evaluate_benchmark(listed, **benchmark_options) == expected
    order = csv_block_names(tmp_path / "r.csv")
    for scene in expected["scenes"]:
        reconstruction, truth, mask, regions = arrays[scene["scene"]]
        tool = {k: v for k, v in scene.items()
                if k not in ("scene", "inputs", "weight", "evaluated",
                             "messages", "time", "time_per_mp", "counts")}
        for threads in (1, 3):
            result = de.evaluate(reconstruction, truth, mask, regions=regions,
                                 threads=threads, **evaluate_options)
            assert result.keys() == order, threads
            assert nested_bits(result.to_dict()) == nested_bits(tool), threads
            for name in order:
                group, _, block = name.rpartition(".")
                place = tool[group] if group else tool
                assert block_bits(result[name]) == block_bits(place[block]), name
                counts = scene["counts"][group] if group else scene["counts"]
                assert result[name].counts == counts[block], name
            base = tool.get("estimated", tool)
            assert block_bits(result.all) == block_bits(base["all"])
            assert block_bits(result.non_occluded) == \
                block_bits(base["non_occluded"])
            assert result.scale == tool.get("scale")
            assert result.density == tool.get("density")


def test_holes_filled_by_hand():
    # Width 4: 9 lies beyond it and is a hole, as NaN and inf are. Row 0's
    # run between 2 and 3 takes 2; row 1's ends take their neighbours, 1 and
    # 3 (an error of 3 against the truth 6); row 2 has no covered pixel and
    # takes row 1's filled values.
    reconstruction = np.array([[2, np.nan, 9, 3],
                               [np.inf, 1, 3, np.nan],
                               [np.nan, np.nan, -np.inf, np.nan]], np.float32)
    truth = np.array([[2, 2, 2, 3], [1, 1, 3, 6], [1, 1, 3, 3]], np.float32)
    mask = np.full(truth.shape, 255, np.uint8)
    result = de.evaluate(reconstruction, truth, mask, fill_holes=True)
    assert result.keys() == ["filled.non_occluded", "filled.all",
                             "estimated.non_occluded", "estimated.all"]
    filled = result["filled.all"]
    assert (filled.coverage, filled.bad_2_0, filled.bad_4_0, filled.avgerr,
            filled.a99) == (1.0, 1 / 12, 0.0, 0.25, 3.0)
    # The map as given: its four covered pixels are exact.
    for block in (result["estimated.all"], result["all"], result.all):
        assert (block.coverage, block.avgerr) == (4 / 12, 0.0)
    assert result.density == 4 / 12 and result.scale is None
    assert result.to_dict()["filled"]["all"] == filled.to_dict()
    # A map without a covered pixel stays as it is.
    nothing = de.evaluate(np.full(truth.shape, np.nan, np.float32), truth, mask,
                          fill_holes=True)
    assert nothing["filled.all"].to_dict() == nothing.all.to_dict()
    assert nothing.density == 0.0


def test_regions_and_bins_by_hand():
    # The errors 0.25, 0.5, 1 and 2 tell the pixels apart. A truth of 2 is
    # in the range from 2 to 3 and one of 3 in the range from 3: a bound
    # belongs to the range above it.
    truth = np.array([[1, 2, 3, 4]], np.float32)
    reconstruction = truth - np.array([[0.25, 0.5, 1, 2]], np.float32)
    mask = np.array([[255, 255, 255, 0]], np.uint8)
    regions = {"sky": np.array([[255, 128, 0, 255]], np.uint8),
               "road_2": np.array([[False, True, True, False]])}
    result = de.evaluate(reconstruction, truth, mask, regions=regions,
                         disparity_bins=[2, 3])
    assert result.keys() == ["non_occluded", "all", "sky", "sky_non_occluded",
                             "road_2", "road_2_non_occluded",
                             "disparity_below_2", "disparity_2_to_3",
                             "disparity_from_3"]
    averages = {name: result[name].avgerr for name in result.keys()}
    assert averages == {"non_occluded": 1.75 / 3, "all": 3.75 / 4,
                        "sky": 1.125, "sky_non_occluded": 0.25,
                        "road_2": 0.75, "road_2_non_occluded": 0.75,
                        "disparity_below_2": 0.25, "disparity_2_to_3": 0.5,
                        "disparity_from_3": 1.5}
    assert result["disparity_from_3"].coverage == 1.0
    # A block without an evaluated pixel: coverage 1, nothing covered.
    empty = de.evaluate(reconstruction, truth, mask, disparity_bins=[0.5])
    assert empty["disparity_below_0_5"].coverage == 1.0
    assert empty["disparity_below_0_5"].avgerr == math.inf


def test_a_scaled_reconstruction_by_hand():
    # Each value doubles and fills a 2 x 2 block: 1.5 becomes 3.
    truth = np.array([[3, 3, 1, 1], [3, 3, 1, 3]], np.float32)
    mask = np.full(truth.shape, 255, np.uint8)
    result = de.evaluate(np.array([[1.5, 0.5]], np.float32), truth, mask,
                         scaled_reconstruction=True)
    assert result.scale == 2 and result.keys() == ["non_occluded", "all"]
    assert result.all.avgerr == 0.25 and result.all.bad_0_5 == 0.125
    assert result.to_dict()["scale"] == 2
    quarter = de.evaluate(np.array([[0.75]], np.float32),
                          np.full((4, 4), 3, np.float32),
                          np.full((4, 4), 255, np.uint8),
                          scaled_reconstruction=True)
    assert (quarter.scale, quarter.all.avgerr) == (4, 0.0)
    full = de.evaluate(truth, truth, mask, scaled_reconstruction=True)
    assert (full.scale, full.all.avgerr) == (1, 0.0)


def test_defaults_are_unchanged():
    reconstruction, truth, mask, regions = further_scene(5)
    default = de.evaluate(reconstruction, truth, mask)
    assert default.keys() == ["non_occluded", "all"]
    assert list(default.to_dict()) == ["non_occluded", "all"]
    assert default.scale is None and default.density is None
    assert [line.split()[0] for line in repr(default).splitlines()] == [
        "Result:", "block", "non_occluded", "all"]
    same = [
        de.evaluate(reconstruction, truth, mask, fill_holes=False, regions=None,
                    disparity_bins=None, scaled_reconstruction=False),
        de.evaluate(reconstruction, truth, mask, regions={}),
        de.evaluate(reconstruction, truth, mask, scaled_reconstruction=True),
        # The two blocks of the map as given stay as they are.
        de.evaluate(reconstruction, truth, mask, fill_holes=True,
                    regions=regions, disparity_bins=[10]),
    ]
    for result in same:
        for block in ("non_occluded", "all"):
            assert block_bits(result[block]) == block_bits(default[block])
    # A scene that fails to read still gives the options.
    missing = {"scene": "a", "reconstruction": "missing.pfm",
               "ground_truth": "missing.pfm", "mask": "missing.png"}
    assert de.evaluate_benchmark([missing])["options"]["fill_holes"] is False


BINS_TAKE = ("disparity_bins takes 1 to 16 finite numbers of at least 0, "
             "strictly ascending as floats, such as (10, 40): ")
NAME_IS_NOT = ("is not 1 to 64 lower-case letters, digits and underscores "
               "starting with a letter")


@pytest.mark.parametrize("options, message", [
    ({"disparity_bins": []}, BINS_TAKE + "[]"),
    ({"disparity_bins": range(1, 18)}, BINS_TAKE + "range(1, 18)"),
    ({"disparity_bins": [10, 2]}, BINS_TAKE + "[10, 2]"),
    ({"disparity_bins": [2, 2]}, BINS_TAKE + "[2, 2]"),
    ({"disparity_bins": [1, 1.00000001]}, BINS_TAKE + "[1, 1.00000001]"),
    ({"disparity_bins": [-1]}, BINS_TAKE + "[-1]"),
    ({"disparity_bins": [-0.0]}, BINS_TAKE + "[-0.0]"),
    ({"disparity_bins": [math.inf]}, BINS_TAKE + "[inf]"),
    ({"disparity_bins": [math.nan]}, BINS_TAKE + "[nan]"),
    ({"disparity_bins": [1e39]}, BINS_TAKE + "[1e+39]"),
    ({"disparity_bins": "10,40"}, BINS_TAKE + "'10,40'"),
    ({"disparity_bins": 10}, BINS_TAKE + "10"),
    ({"regions": {"Sky": None}}, f'regions: region name "Sky" {NAME_IS_NOT}'),
    ({"regions": {"": None}}, f'regions: region name "" {NAME_IS_NOT}'),
    ({"regions": {"a" * 65: None}}, f'regions: region name "{"a" * 65}" {NAME_IS_NOT}'),
    ({"regions": {"all": None}}, 'regions: region name "all" is reserved'),
    ({"regions": {"filled": None}}, 'regions: region name "filled" is reserved'),
    ({"regions": {"sky_non_occluded": None}},
     'regions: region name "sky_non_occluded" would pass for the non-occluded '
     'block of region "sky"'),
    ({"regions": {"disparity_high": None}},
     'regions: region name "disparity_high" would pass for the block of a '
     'range of disparities'),
    ({"regions": {3: None}}, "regions takes str names, not int: 3"),
    ({"regions": [np.zeros((2, 4), np.uint8)]},
     'regions takes a mapping of region names to masks, such as '
     '{"sky": sky_mask}, not list'),
    ({"regions": {"sky": np.zeros((4, 2), np.uint8)}},
     "regions['sky'] has shape (4, 2) but the maps have shape (2, 4)"),
    ({"regions": {"sky": np.zeros((2, 4))}},
     "regions['sky'] must be uint8 or bool, not float64"),
], ids=lambda value: None if isinstance(value, str) else repr(value)[:40])
def test_refused_options(options, message):
    truth = np.ones((2, 4), np.float32)
    mask = np.full((2, 4), 255, np.uint8)
    with pytest.raises(ValueError) as error:
        de.evaluate(truth, truth, mask, **options)
    assert str(error.value) == message
    if "disparity_bins" in options:
        with pytest.raises(ValueError) as error:
            de.evaluate_benchmark([], **options)
        assert str(error.value) == message


@pytest.mark.parametrize("shape", [(1, 1), (2, 2), (1, 4), (3, 6), (8, 16)])
def test_refused_scaled_sizes(shape):
    truth = np.ones((4, 8), np.float32)
    mask = np.full((4, 8), 255, np.uint8)
    with pytest.raises(ValueError) as error:
        de.evaluate(np.ones(shape, np.float32), truth, mask,
                    scaled_reconstruction=True)
    assert str(error.value) == (
        f"reconstruction has shape {shape} but ground_truth has shape (4, 8): "
        "scaled_reconstruction takes the same shape, or 1/2 or 1/4 of it "
        "(the same factor in both directions), each rounded down or up")


@pytest.mark.parametrize("shape", [(2, 3), (1, 2), (2, 2), (1, 3)])
def test_scaled_sizes_rounded_down_or_up(shape):
    # A ground truth of 3 × 5 has the halves 1 or 2 by 2 or 3; the map is
    # enlarged to blocks of its doubled values, the last rows and columns
    # cut or repeated to 3 × 5: each pixel (y, x) takes the value at
    # (min(y // 2, h - 1), min(x // 2, w - 1)).
    small = np.arange(1, 1 + shape[0] * shape[1], dtype=np.float32)
    small = small.reshape(shape) / 4
    rows = np.minimum(np.arange(3) // 2, shape[0] - 1)
    columns = np.minimum(np.arange(5) // 2, shape[1] - 1)
    enlarged = 2 * small[np.ix_(rows, columns)]
    truth = np.linspace(0, 3, 15, dtype=np.float32).reshape(3, 5)
    mask = np.full((3, 5), 255, np.uint8)
    scaled = de.evaluate(small, truth, mask, scaled_reconstruction=True)
    assert scaled.scale == 2
    full = de.evaluate(enlarged, truth, mask)
    for block in ("non_occluded", "all"):
        assert scaled[block].to_dict() == full[block].to_dict()
