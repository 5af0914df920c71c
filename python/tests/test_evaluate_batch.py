"""evaluate_batch against the batch tool on the same maps written to files,
and its arguments."""

import warnings
from collections import namedtuple

import numpy as np
import pytest

import disparity_eval as de
from conftest import (block_bits, import_prerequisite, read_json, run_batch,
                      write_manifest, write_scene)

Scene = namedtuple("Scene", "reconstruction ground_truth mask big_endian")

MASK_VALUES = np.array([0, 128, 255, 255, 255], np.uint8)


def random_maps(seed, height, width):
    """Errors of every size around the thresholds, holes in both maps, values
    beyond the width and ground-truth values of 0 (for ground_truth_invalid)."""
    random = np.random.default_rng(seed)
    truth = random.uniform(0, width * 0.8, (height, width)).astype(np.float32)
    truth[random.random((height, width)) < 0.1] = 0
    # Errors from about 1e-6 to 8, so that sums in another order differ.
    errors = (random.uniform(1, 2, (height, width)) *
              2.0 ** random.integers(-20, 3, (height, width)) *
              random.choice([-1, 1], (height, width)))
    reconstruction = (truth + errors).astype(np.float32)
    for array in (truth, reconstruction):
        where = random.random((height, width)) < 0.08
        array[where] = random.choice([np.nan, np.inf], where.sum())
    reconstruction[random.random((height, width)) < 0.04] = width * 2
    mask = random.choice(MASK_VALUES, (height, width))
    return reconstruction, truth, mask


def batch_of(shapes, seed=0):
    maps = [random_maps(seed + k, *shape) for k, shape in enumerate(shapes)]
    return [np.stack(part) if len(set(shapes)) == 1 else list(part)
            for part in zip(*maps)]


SAME = [(9, 13)] * 3
MIXED = [(9, 13), (1, 1), (16, 5), (7, 7)]
# The second sample's mask marks no pixel: its non-occluded block has none,
# and the mean of that block is over the other samples.
ZERO_SECOND = "second mask all 0"


def masks_of(form, masks, torch):
    if form == "none":
        return None
    if form == "one for all":
        return masks[0]
    if form == ZERO_SECOND:
        masks = masks.copy()
        masks[1] = 0
        return masks
    if form == "all 0":
        return np.zeros_like(masks)
    if form == "torch bool":
        return torch.from_numpy(masks == 255)
    return masks


def maps_of(form, maps, torch):
    if form == "torch (B, 1, H, W), grad":
        return torch.from_numpy(maps[:, None]).requires_grad_()
    if form == "(B, 1, H, W)":
        return maps[:, None]
    return maps


# Each case: the samples' shapes, the form of the maps and of the masks,
# evaluate_batch's options and the batch tool's.
CASES = {
    "(B, H, W) arrays": (SAME, "(B, H, W)", "(B, H, W)", {}, []),
    "torch tensors, custom metrics": (
        SAME, "torch (B, 1, H, W), grad", "torch bool",
        {"thresholds": [0.25, 1, 3], "percentiles": [50, 99.9],
         "outlier_rate": True, "max_disparity": 30, "dense": True},
        ["--thresholds", "0.25,1,3", "--percentiles", "50,99.9",
         "--outlier-rate", "--max-disparity", "30", "--dense"]),
    "lists of maps of different sizes, ground_truth_invalid": (
        MIXED, "list", "list", {"ground_truth_invalid": 0},
        ["--ground-truth-invalid", "0"]),
    "no masks": (SAME, "(B, 1, H, W)", "none", {"outlier_rate": True},
                 ["--outlier-rate"]),
    "one mask for all, a block without pixels in one sample": (
        SAME, "(B, H, W)", "one for all", {}, []),
    ZERO_SECOND: (SAME, "(B, H, W)", ZERO_SECOND, {}, []),
    "every mask all 0": (SAME, "(B, H, W)", "all 0", {}, []),
}


def written_masks(form, masks, shapes):
    """The mask files of the samples: 255 everywhere for masks=None."""
    given = masks_of(form, masks, None) if form != "torch bool" else masks
    if given is None:
        return [np.full(shape, 255, np.uint8) for shape in shapes]
    if isinstance(given, np.ndarray) and given.ndim == 2:
        return [given] * len(shapes)
    return list(given)


@pytest.fixture(params=CASES)
def case(request, tmp_path, batch_binary):
    """The batch, evaluate_batch's result on it, and the batch tool's JSON of
    the same maps written to files, a scene per sample in order."""
    torch = (import_prerequisite("torch", "python3-torch")
             if "torch" in request.param else None)
    shapes, map_form, mask_form, options, command_line = CASES[request.param]
    reconstructions, truths, masks = batch_of(shapes)
    rows = []
    files = written_masks(mask_form, masks, shapes)
    for k in range(len(shapes)):
        name = f"sample{k:02d}"
        scene = Scene(reconstructions[k], truths[k], files[k], (False, k % 2))
        rows.append((name, write_scene(tmp_path, name, scene), 1))
    write_manifest(tmp_path / "manifest.tsv", rows)
    run = run_batch(batch_binary, "--manifest", tmp_path / "manifest.tsv",
                    "--json", tmp_path / "results.json", "--pooled",
                    *command_line)
    assert run.returncode == 0, run.stderr
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", UserWarning)
        result = de.evaluate_batch(maps_of(map_form, reconstructions, torch),
                                   maps_of(map_form, truths, torch),
                                   masks_of(mask_form, masks, torch),
                                   **options)
    return result, read_json(tmp_path / "results.json"), len(shapes)


def blocks_bits(blocks):
    """A Result's or a JSON object's two blocks, None for one without values."""
    return {name: None if blocks[name] is None else block_bits(blocks[name])
            for name in ("non_occluded", "all")}


def test_every_value_is_the_batch_tools_on_the_same_files(case):
    result, json, count = case
    scenes = sorted(json["scenes"], key=lambda scene: scene["scene"])
    assert len(result) == len(result.samples) == count == len(scenes)
    for sample, scene in zip(result.samples, scenes):
        assert blocks_bits(sample) == blocks_bits(scene)
        assert {name: sample[name].counts for name in ("non_occluded", "all")
                } == scene["counts"]
    assert blocks_bits(result.mean) == blocks_bits(json["weighted_mean"])
    assert blocks_bits(result.pooled) == blocks_bits(json["pooled"])
    # The pooled counts are those of all the samples' pixels.
    for name in ("non_occluded", "all"):
        assert result.pooled[name] is None or result.pooled[name].counts == {
            key: sum(scene["counts"][name][key] for scene in scenes)
            for key in scenes[0]["counts"][name]}


# The 1x1 sample's mask has no 255.
@pytest.mark.filterwarnings("ignore:the mask marks no pixel:UserWarning")
def test_each_sample_is_what_evaluate_gives_it_and_threads_change_nothing():
    reconstructions, truths, masks = batch_of(MIXED, seed=10)
    result = de.evaluate_batch(reconstructions, truths, masks, threads=1)
    for sample, maps in zip(result.samples, zip(reconstructions, truths, masks)):
        assert sample.to_dict() == de.evaluate(*maps).to_dict()
    for threads in (2, 4, 64):
        assert (de.evaluate_batch(reconstructions, truths, masks,
                                  threads=threads).to_dict()
                == result.to_dict())


def test_arrays_and_tensors_are_read_in_place():
    torch = import_prerequisite("torch", "python3-torch")
    reconstructions, truths, masks = batch_of(SAME)
    tensor = torch.from_numpy(reconstructions[:, None]).requires_grad_()
    addresses = de._core._batch_read_addresses(tensor, truths, masks)
    step = 9 * 13
    assert addresses == [
        (tensor.data_ptr() + 4 * k * step,
         truths.ctypes.data + 4 * k * step,
         masks.ctypes.data + k * step) for k in range(3)]
    # A list of arrays is read array by array, also in place.
    listed = [truths[k] for k in range(3)]
    assert [a[0] for a in de._core._batch_read_addresses(
        listed, listed, None)] == [a.ctypes.data for a in listed]


REFUSED = {
    "a single map": (
        lambda r, t, m: (r[0], t[0], m[0]),
        r"reconstructions must be a \(B, H, W\) or \(B, 1, H, W\) array or a "
        r"list of 2-D arrays, not an array of shape \(9, 13\)"),
    "two channels": (
        lambda r, t, m: (np.stack([r, r], axis=1), t, m),
        r"reconstructions must be a \(B, H, W\) or \(B, 1, H, W\) array or a "
        r"list of 2-D arrays, not an array of shape \(3, 2, 9, 13\)"),
    "fewer ground truths": (
        lambda r, t, m: (r, t[:2], m),
        r"ground_truths has 2 samples but reconstructions has 3"),
    "more masks": (
        lambda r, t, m: (r, t, list(m) + [m[0]]),
        r"masks has 4 samples but reconstructions has 3"),
    "a ground truth of another shape": (
        lambda r, t, m: (list(r), [t[0], t[1][:, :4], t[2]], m),
        r"reconstructions\[1\] has shape \(9, 13\) but ground_truths\[1\] "
        r"has shape \(9, 4\)"),
    "one mask of another shape": (
        lambda r, t, m: (r, t, m[0][:, :4]),
        r"masks has shape \(9, 4\) but the maps of sample 0 have shape "
        r"\(9, 13\)"),
    "a mask of another dtype in a list": (
        lambda r, t, m: (r, t, [m[0], m[1].astype(np.int16), m[2]]),
        r"masks\[1\] must be uint8 or bool, not int16"),
    "no sample": (lambda r, t, m: ([], [], None),
                  r"reconstructions holds no sample"),
}


@pytest.mark.parametrize("case", REFUSED)
def test_wrong_batches_are_refused_naming_the_argument(case):
    make, message = REFUSED[case]
    with pytest.raises(ValueError, match=f"^{message}$"):
        de.evaluate_batch(*make(*batch_of(SAME)))


def test_a_mask_without_255_warns_naming_it():
    reconstructions, truths, masks = batch_of(SAME)
    masks[2] = np.where(masks[2] == 255, 1, 0)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        de.evaluate_batch(reconstructions, truths, masks)
        de.evaluate_batch(reconstructions, truths, np.zeros((9, 13), np.uint8))
    assert [str(w.message) for w in caught] == [
        "the mask marks no pixel non-occluded (255): masks[2] (it holds only "
        "the values 0 and 1; 255 marks a pixel)",
        "the mask marks no pixel non-occluded (255): masks"]
