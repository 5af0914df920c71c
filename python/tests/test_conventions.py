"""The conventions of researchers' files: masks of 0 and 1 and ground
truths that mark a missing value with a number."""

import warnings

import numpy as np
import pytest

import disparity_eval as de
from conftest import read_json, run_batch

HINT = " (it holds only the values 0 and 1; 255 marks a pixel)"


def maps():
    reconstruction = np.array([[1, 2], [3, 4]], np.float32)
    truth = np.array([[1, 2.5], [0, 4]], np.float32)
    return reconstruction, truth


@pytest.mark.parametrize("mask, regions, expected", [
    (np.array([[0, 1], [1, 0]], np.uint8), None,
     ["the mask marks no pixel non-occluded (255)" + HINT]),
    (np.zeros((2, 2), np.uint8), None,
     ["the mask marks no pixel non-occluded (255)"]),
    (np.full((2, 2), 255, np.uint8), {"sky": np.array([[1, 1], [0, 0]], np.uint8)},
     ["the region sky mask marks no pixel (255)" + HINT]),
    (np.full((2, 2), 255, np.uint8), {"sky": np.array([[1, 255], [0, 0]], np.uint8)},
     []),
    # A bool mask says what it marks, even when it marks nothing.
    (np.zeros((2, 2), bool), {"sky": np.zeros((2, 2), bool)}, []),
])
def test_a_uint8_mask_without_255_warns_once(mask, regions, expected):
    reconstruction, truth = maps()
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = de.evaluate(reconstruction, truth, mask, regions=regions)
    assert [str(w.message) for w in caught] == expected
    assert all(w.category is UserWarning for w in caught)
    # The warning points at the caller's line, not into the module.
    assert all(w.filename == __file__ for w in caught)
    # Evaluated all the same: of the four pixels, 1 and 2 are covered
    # (3 and 4 are beyond the width), with the errors 0 and 0.5.
    assert result.all.avgerr == 0.25


def test_a_warning_turned_into_an_error_raises():
    reconstruction, truth = maps()
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(UserWarning):
            de.evaluate(reconstruction, truth, np.ones((2, 2), np.uint8))


def scene_with_zeros():
    random = np.random.default_rng(27)
    reconstruction = random.uniform(0, 8, (5, 7)).astype(np.float32)
    truth = random.uniform(0, 8, (5, 7)).astype(np.float32)
    truth[random.random(truth.shape) < 0.3] = 0
    truth[0, 0] = -0.0
    mask = random.choice(np.array([0, 128, 255], np.uint8), truth.shape)
    mask[0, 1] = 255
    return reconstruction, truth, mask


@pytest.mark.parametrize("options", [
    {}, {"fill_holes": True, "disparity_bins": [2, 5], "outlier_rate": True},
    {"threads": 3}])
def test_ground_truth_invalid_is_the_same_as_infinity(options):
    reconstruction, truth, mask = scene_with_zeros()
    given = truth.copy()
    holes = np.where(truth == 0, np.inf, truth).astype(np.float32)
    marked = de.evaluate(reconstruction, truth, mask, ground_truth_invalid=0,
                         **options)
    assert marked.to_dict() == de.evaluate(reconstruction, holes, mask,
                                           **options).to_dict()
    # The caller's array keeps its zeros.
    assert np.array_equal(truth, given) and np.signbit(truth[0, 0])
    plain = de.evaluate(reconstruction, truth, mask, **options)
    assert plain.all.avgerr != marked.all.avgerr


def test_ground_truth_invalid_of_a_benchmark(tmp_path, batch_binary):
    reconstruction, truth, mask = scene_with_zeros()
    de.write_pfm(tmp_path / "r.pfm", reconstruction)
    de.write_pfm(tmp_path / "g.pfm", truth)
    de.write_png(tmp_path / "m.png", mask)
    scenes = [{"scene": "s", "reconstruction": str(tmp_path / "r.pfm"),
               "ground_truth": str(tmp_path / "g.pfm"),
               "mask": str(tmp_path / "m.png")}]
    report = de.evaluate_benchmark(scenes, ground_truth_invalid=-0.0)
    assert report["options"]["ground_truth_invalid"] == 0
    assert de.evaluate_benchmark(scenes)["options"]["ground_truth_invalid"] is None
    single = de.evaluate(reconstruction, truth, mask, ground_truth_invalid=0)
    assert report["scenes"][0]["all"] == single.all.to_dict()
    assert report["scenes"][0]["non_occluded"] == single.non_occluded.to_dict()
    # The tool's JSON of the same scene and option.
    manifest = tmp_path / "manifest.tsv"
    manifest.write_text("scene\treconstruction\tground_truth\tmask\n"
                        "s\tr.pfm\tg.pfm\tm.png\n")
    run = run_batch(batch_binary, "--manifest", manifest, "--json",
                    tmp_path / "r.json", "--ground-truth-invalid", "-0")
    assert run.returncode == 0, run.stderr
    tool = read_json(tmp_path / "r.json")
    assert tool["options"] == report["options"]
    assert tool["scenes"][0]["all"] == report["scenes"][0]["all"]


@pytest.mark.parametrize("value", [float("nan"), float("inf"), "0", [0], 1e39])
def test_ground_truth_invalid_takes_a_finite_number(value):
    reconstruction, truth, mask = scene_with_zeros()
    with pytest.raises(ValueError) as error:
        de.evaluate(reconstruction, truth, mask, ground_truth_invalid=value)
    assert str(error.value) == (
        "ground_truth_invalid takes a finite number, such as 0, or None: "
        + repr(value))
    with pytest.raises(ValueError):
        de.evaluate_benchmark([], ground_truth_invalid=value)


def test_dense_rates_count_holes_as_bad(tmp_path, batch_binary):
    # A row of 10 of truth 1: errors 3 at two pixels, 0.5 at five, and three
    # holes. bad_2_0 is 2 of 7 covered; dense_bad_2_0 (2 + 3) of 10.
    reconstruction = np.array([[4, 4, 1.5, 1.5, 1.5, 1.5, 1.5, np.inf,
                                np.nan, 99]], np.float32)
    truth = np.ones((1, 10), np.float32)
    mask = np.full((1, 10), 255, np.uint8)
    result = de.evaluate(reconstruction, truth, mask, dense=True,
                         outlier_rate=True)
    assert result.all.keys() == de.metric_keys(outlier_rate=True, dense=True)
    assert de.metric_keys(dense=True)[5:9] == [
        "dense_bad_0_5", "dense_bad_1_0", "dense_bad_2_0", "dense_bad_4_0"]
    assert result.all.bad_2_0 == 2 / 7
    assert result.all.dense_bad_2_0 == 5 / 10
    assert result.all.dense_bad_4_0 == 3 / 10
    # d1: an error of 3 is above 3 for none of them.
    assert result.all.dense_d1 == 3 / 10
    plain = de.evaluate(reconstruction, truth, mask, outlier_rate=True)
    for key in plain.all.keys():
        assert plain.all[key] == result.all[key]
    # The tool's JSON holds the same numbers.
    de.write_pfm(tmp_path / "r.pfm", reconstruction)
    de.write_pfm(tmp_path / "g.pfm", truth)
    de.write_png(tmp_path / "m.png", mask)
    scenes = [{"scene": "s", "reconstruction": str(tmp_path / "r.pfm"),
               "ground_truth": str(tmp_path / "g.pfm"),
               "mask": str(tmp_path / "m.png")}]
    report = de.evaluate_benchmark(scenes, dense=True, outlier_rate=True)
    assert report["options"]["dense"] is True
    assert report["scenes"][0]["all"] == result.all.to_dict()
    run = run_batch(batch_binary, "--manifest", write_one_scene(tmp_path),
                    "--json", tmp_path / "r.json", "--dense", "--outlier-rate")
    assert run.returncode == 0, run.stderr
    assert read_json(tmp_path / "r.json")["scenes"][0]["all"] == \
        report["scenes"][0]["all"]


def write_one_scene(folder):
    manifest = folder / "manifest.tsv"
    manifest.write_text("scene\treconstruction\tground_truth\tmask\n"
                        "s\tr.pfm\tg.pfm\tm.png\n")
    return manifest
