"""Torch tensors read in place through DLPack, and mask=None."""

import warnings

import numpy as np
import pytest

import disparity_eval as de
from conftest import block_bits, import_prerequisite


@pytest.fixture(scope="module")
def torch():
    return import_prerequisite("torch", "python3-torch")


# 3x4: an error of each size around the thresholds, a hole in each map, a
# value beyond the width and a mask with occluded pixels.
TRUTH = np.array([[1, 2, 3, 4],
                  [5, np.inf, 7, 8],
                  [9, 10, np.nan, 12]], np.float32)
RECONSTRUCTION = np.array([[1.25, 5, 3, np.nan],
                           [4.5, 6, 7.75, 80],
                           [9, 11.5, 1, 11]], np.float32)
MASK = np.array([[255, 0, 255, 255],
                 [255, 255, 0, 255],
                 [0, 255, 255, 128]], np.uint8)


def result_bits(result):
    return {name: block_bits(result[name]) for name in result.keys()}


# How a test makes the maps' tensors and the mask's from the arrays above;
# the expected values are those of the tensors' own arrays (.numpy()).
def as_is(torch, array):
    return torch.from_numpy(array.copy())


CONVERSIONS = {
    "float32": (as_is, as_is),
    "requires grad": (lambda t, a: as_is(t, a).requires_grad_(), as_is),
    "float64": (lambda t, a: t.from_numpy(a.astype(np.float64)), as_is),
    "float16": (lambda t, a: t.from_numpy(a.astype(np.float16)), as_is),
    "int64": (lambda t, a: t.from_numpy(
        np.nan_to_num(a, nan=-1, posinf=-1).astype(np.int64)), as_is),
    "transposed views": (lambda t, a: t.from_numpy(a.T.copy()).t(),
                         lambda t, a: t.from_numpy(a.T.copy()).t()),
    "bool mask": (as_is, lambda t, a: t.from_numpy(a == 255)),
}


@pytest.mark.parametrize("conversion", CONVERSIONS)
def test_tensors_give_the_values_of_their_arrays(torch, conversion):
    map_tensor, mask_tensor = CONVERSIONS[conversion]
    tensors = [map_tensor(torch, RECONSTRUCTION), map_tensor(torch, TRUTH),
               mask_tensor(torch, MASK)]
    arrays = [t.detach().numpy() for t in tensors]
    assert (result_bits(de.evaluate(*tensors, outlier_rate=True)) ==
            result_bits(de.evaluate(*arrays, outlier_rate=True)))


def test_float32_tensors_in_c_order_are_read_in_place(torch):
    reconstruction = torch.from_numpy(RECONSTRUCTION.copy()).requires_grad_()
    truth = torch.from_numpy(TRUTH.copy())
    mask = torch.from_numpy(MASK.copy())
    assert de._core._read_addresses(reconstruction, truth, mask) == (
        reconstruction.data_ptr(), truth.data_ptr(), mask.data_ptr())
    # A view that is not in C order, and another dtype, are converted once.
    addresses = de._core._read_addresses(truth.t().contiguous().t(),
                                         truth.double(), mask)
    assert addresses[0] != truth.data_ptr() and addresses[1] != truth.data_ptr()


class ForeignTensor:
    """A tensor of another library on another device, as DLPack shows it."""

    device = "cuda:0"

    def __dlpack__(self, stream=None):
        raise AssertionError("a tensor on another device is not exported")

    def __dlpack_device__(self):
        return (2, 0)


REFUSED = {
    "on the meta device": (
        lambda t: t.zeros(3, 4, device="meta"), "reconstruction",
        r"reconstruction is a tensor on meta; move it to the CPU first with "
        r"\.cpu\(\)"),
    "on a GPU": (
        lambda t: ForeignTensor(), "reconstruction",
        r"reconstruction is a tensor on cuda:0; move it to the CPU first with "
        r"\.cpu\(\)"),
    "bfloat16": (
        lambda t: t.zeros(3, 4, dtype=t.bfloat16), "ground_truth",
        r"ground_truth is a tensor of dtype torch.bfloat16 that numpy cannot "
        r"read \(.+\); convert it first with \.float\(\)"),
    "sparse mask": (
        lambda t: t.ones(3, 4, dtype=t.uint8).to_sparse(), "mask",
        r"mask is a tensor of dtype torch.uint8 that numpy cannot read "
        r"\(.+\); convert it first with \.bool\(\)"),
    "complex": (
        lambda t: t.zeros(3, 4, dtype=t.complex64), "reconstruction",
        r"reconstruction must hold real numbers \(float32, or a float or "
        r"integer type to convert\), not complex64"),
}


@pytest.mark.parametrize("case", REFUSED)
def test_tensors_that_cannot_be_read_are_refused_with_what_to_do(torch, case):
    make, argument, message = REFUSED[case]
    arguments = {"reconstruction": RECONSTRUCTION, "ground_truth": TRUTH,
                 "mask": MASK, argument: make(torch)}
    with pytest.raises(ValueError, match=f"^{message}$"):
        de.evaluate(**arguments)


@pytest.mark.parametrize("options", [{}, {"ground_truth_invalid": 9},
                                     {"max_disparity": 8, "dense": True}])
def test_without_a_mask_every_pixel_with_ground_truth_is_non_occluded(options):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        result = de.evaluate(RECONSTRUCTION, TRUTH, **options)
    every_pixel = np.full(MASK.shape, 255, np.uint8)
    assert result_bits(result) == result_bits(
        de.evaluate(RECONSTRUCTION, TRUTH, every_pixel, **options))
    assert block_bits(result.non_occluded) == block_bits(result.all)
    assert result.non_occluded.counts == result.all.counts
