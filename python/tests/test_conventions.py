"""The conventions of researchers' files: masks of 0 and 1 and ground
truths that mark a missing value with a number."""

import warnings

import numpy as np
import pytest

import disparity_eval as de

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
