"""The metric options of evaluate() and the images: keys, values, refusals."""

import math

import numpy as np
import pytest

import disparity_eval as de
from conftest import block_bits

# Width 4, so reconstructions from -4 to +4 are covered. The absolute errors:
#   0.125  1.5  4    3.5      (row 0; truth 1 2 3 0.5)
#   4      -    -    -        (row 1; truth 2 inf 1 3.5: no truth, NaN,
#                              9 beyond the width)
# d1 counts the errors above 3 (and above 5 % of a truth of at most 3.5).
TRUTH = np.array([[1, 2, 3, 0.5], [2, np.inf, 1, 3.5]], np.float32)
RECONSTRUCTION = np.array([[1.125, 3.5, -1, 4], [-2, 0, np.nan, 9]],
                          np.float32)
MASK = np.array([[255, 255, 255, 0], [0, 255, 255, 255]], np.uint8)



def rms(sum_of_squares, n):
    """The mean square is narrowed to float and its root taken in float."""
    return float(np.sqrt(np.float32(sum_of_squares / n)))


HAND_CASES = {
    # all: 7 evaluated, 5 covered, sorted errors 0.125 1.5 3.5 4 4; the
    # percentile rank is floor(5 × p / 100): 1 for 25, 2 for 50.
    # non_occluded: 5 evaluated, 3 covered, errors 0.125 1.5 4.
    "one threshold, d1, two percentiles": (
        {"thresholds": [0.25], "outlier_rate": True, "percentiles": [25, 50]},
        {"coverage": 3 / 5, "bad_0_25": 2 / 3, "d1": 1 / 3, "avgerr": 1.875,
         "rms": rms(18.265625, 3), "a25": 0.125, "a50": 1.5},
        {"coverage": 5 / 7, "bad_0_25": 4 / 5, "d1": 3 / 5, "avgerr": 2.625,
         "rms": rms(46.515625, 5), "a25": 1.5, "a50": 3.5}),
    # A truth of 3 or more counts as none: the errors 4 (truth 3) and the
    # uncovered 9 (truth 3.5) leave both blocks.
    "maximum disparity 3": (
        {"thresholds": [0.25], "outlier_rate": True, "percentiles": [25, 50],
         "max_disparity": 3},
        {"coverage": 2 / 3, "bad_0_25": 1 / 2, "d1": 0.0, "avgerr": 0.8125,
         "rms": rms(2.265625, 2), "a25": 0.125, "a50": 1.5},
        {"coverage": 4 / 5, "bad_0_25": 3 / 4, "d1": 2 / 4, "avgerr": 2.28125,
         "rms": rms(30.515625, 4), "a25": 1.5, "a50": 3.5}),
    # A pixel is bad above its threshold, not at it: 1.5 and 4 are not bad
    # at 1.5 and 4.
    "thresholds at the errors": (
        {"thresholds": [0, 1.5, 4], "percentiles": [1]},
        {"coverage": 3 / 5, "bad_0_0": 1.0, "bad_1_5": 1 / 3, "bad_4_0": 0.0,
         "avgerr": 1.875, "rms": rms(18.265625, 3), "a1": 0.125},
        {"coverage": 5 / 7, "bad_0_0": 1.0, "bad_1_5": 3 / 5, "bad_4_0": 0.0,
         "avgerr": 2.625, "rms": rms(46.515625, 5), "a1": 0.125}),
}


@pytest.mark.parametrize("name", HAND_CASES)
def test_values_worked_out_by_hand(name):
    options, non_occluded, all_pixels = HAND_CASES[name]
    for threads in (1, 3):
        result = de.evaluate(RECONSTRUCTION, TRUTH, MASK, threads=threads,
                             **options)
        for block, expected in (("non_occluded", non_occluded),
                                ("all", all_pixels)):
            # In key order, each value the same double.
            assert list(result[block].to_dict().items()) == \
                list(expected.items()), (threads, block)
            assert dict(result[block]) == expected


def test_every_key_reads_as_attribute_item_and_in():
    options = HAND_CASES["one threshold, d1, two percentiles"][0]
    block = de.evaluate(RECONSTRUCTION, TRUTH, MASK, **options).all
    for key, value in block.to_dict().items():
        assert getattr(block, key) == block[key] == value, key
        assert key in block
    # A default key the options leave out is missing as any other key.
    for key in ("bad_0_5", "a99", "bad_0_3"):
        assert key not in block
        assert not hasattr(block, key)
        with pytest.raises(KeyError):
            block[key]
    assert repr(block) == ("Block(coverage=0.7142857142857143, bad_0_25=0.8, "
                           "d1=0.6, avgerr=2.625, rms=3.050102472305298, "
                           "a25=1.5, a50=3.5)")


@pytest.mark.parametrize("options, keys", [
    ({}, list(de.METRICS)),
    ({"thresholds": [0.25, 3]},
     ["coverage", "bad_0_25", "bad_3_0", "avgerr", "rms", "a50", "a90", "a95",
      "a99"]),
    ({"percentiles": [75, 99.9], "outlier_rate": True},
     ["coverage", "bad_0_5", "bad_1_0", "bad_2_0", "bad_4_0", "d1", "avgerr",
      "rms", "a75", "a99_9"]),
    # A key shows the threshold's float in its shortest decimal, as the batch
    # tool's does: 1e-7 is 0.0000001 and 1.0000000596046448 the float above 1.
    ({"thresholds": [1e-7, 0.1, 1.0000000596046448], "percentiles": [0.5]},
     ["coverage", "bad_0_0000001", "bad_0_1", "bad_1_0000001", "avgerr", "rms",
      "a0_5"]),
], ids=["defaults", "thresholds", "percentiles and d1", "floats"])
def test_metric_keys(options, keys):
    assert de.metric_keys(**options) == keys
    block = de.evaluate(RECONSTRUCTION, TRUTH, MASK, **options).non_occluded
    assert block.keys() == keys


def test_defaults_are_unchanged():
    assert de.THRESHOLDS == (0.5, 1.0, 2.0, 4.0)
    assert de.PERCENTILES == (50.0, 90.0, 95.0, 99.0)
    assert de.METRICS == ("coverage", "bad_0_5", "bad_1_0", "bad_2_0",
                          "bad_4_0", "avgerr", "rms", "a50", "a90", "a95",
                          "a99")
    random = np.random.default_rng(3)
    truth = random.uniform(0, 30, (20, 30)).astype(np.float32)
    reconstruction = (truth + random.normal(0, 3, truth.shape)).astype(np.float32)
    mask = random.choice(np.array([0, 128, 255], np.uint8), truth.shape)
    arguments = (reconstruction, truth, mask)
    default = de.evaluate(*arguments)
    explicit = de.evaluate(*arguments, thresholds=de.THRESHOLDS,
                           percentiles=de.PERCENTILES, outlier_rate=False,
                           max_disparity=None)
    for block in ("non_occluded", "all"):
        assert default[block].keys() == list(de.METRICS)
        assert block_bits(explicit[block]) == block_bits(default[block])
    assert sorted(de.images(*arguments)) == sorted(
        ["reconstruction.png", "bad_0_5.png", "bad_1_0.png", "bad_2_0.png",
         "bad_4_0.png", "abs_errors.png", "sgn_errors.png", "ground_truth.png",
         "holes.png"])
    # A maximum above every truth changes no value.
    bounded = de.evaluate(*arguments, max_disparity=1e30)
    assert block_bits(bounded.all) == block_bits(default.all)


THRESHOLDS_TAKE = ("thresholds takes 1 to 12 finite numbers of at least 0, "
                   "strictly ascending as floats, such as (1, 2, 3, 5): ")
PERCENTILES_TAKE = ("percentiles takes 1 to 12 strictly ascending numbers "
                    "above 0 and below 100, such as (50, 90, 99.9): ")
MAX_DISPARITY_TAKES = ("max_disparity takes a finite number above 0, such as "
                       "192, or None: ")


@pytest.mark.parametrize("options, message", [
    ({"thresholds": []}, THRESHOLDS_TAKE + "[]"),
    ({"thresholds": range(13)}, THRESHOLDS_TAKE + "range(0, 13)"),
    ({"thresholds": [2, 1]}, THRESHOLDS_TAKE + "[2, 1]"),
    ({"thresholds": [1, 1]}, THRESHOLDS_TAKE + "[1, 1]"),
    # Two doubles of one float.
    ({"thresholds": [1, 1.00000001]}, THRESHOLDS_TAKE + "[1, 1.00000001]"),
    ({"thresholds": [-1]}, THRESHOLDS_TAKE + "[-1]"),
    ({"thresholds": [-0.0]}, THRESHOLDS_TAKE + "[-0.0]"),
    ({"thresholds": [math.inf]}, THRESHOLDS_TAKE + "[inf]"),
    ({"thresholds": [math.nan]}, THRESHOLDS_TAKE + "[nan]"),
    ({"thresholds": [1e39]}, THRESHOLDS_TAKE + "[1e+39]"),
    ({"thresholds": "0.5"}, THRESHOLDS_TAKE + "'0.5'"),
    ({"thresholds": 0.5}, THRESHOLDS_TAKE + "0.5"),
    ({"thresholds": ["0.5"]}, THRESHOLDS_TAKE + "['0.5']"),
    ({"thresholds": np.array([[1.0, 2.0], [3.0, 4.0]])},
     THRESHOLDS_TAKE + "array([[1., 2.], [3., 4.]])"),
    ({"percentiles": []}, PERCENTILES_TAKE + "[]"),
    ({"percentiles": list(range(1, 14))}, PERCENTILES_TAKE + str(list(range(1, 14)))),
    ({"percentiles": [0]}, PERCENTILES_TAKE + "[0]"),
    ({"percentiles": [100]}, PERCENTILES_TAKE + "[100]"),
    ({"percentiles": [90, 50]}, PERCENTILES_TAKE + "[90, 50]"),
    ({"percentiles": [50, 50]}, PERCENTILES_TAKE + "[50, 50]"),
    ({"percentiles": [math.nan]}, PERCENTILES_TAKE + "[nan]"),
    ({"max_disparity": 0}, MAX_DISPARITY_TAKES + "0"),
    ({"max_disparity": -1}, MAX_DISPARITY_TAKES + "-1"),
    ({"max_disparity": math.inf}, MAX_DISPARITY_TAKES + "inf"),
    ({"max_disparity": math.nan}, MAX_DISPARITY_TAKES + "nan"),
    # Above 0, but 0 as a float.
    ({"max_disparity": 1e-50}, MAX_DISPARITY_TAKES + "1e-50"),
    ({"max_disparity": "192"}, MAX_DISPARITY_TAKES + "'192'"),
], ids=lambda value: None if isinstance(value, str) else repr(value)[:40])
def test_refused_options(options, message):
    calls = {
        "evaluate": lambda: de.evaluate(RECONSTRUCTION, TRUTH, MASK, **options),
        "evaluate_benchmark": lambda: de.evaluate_benchmark([], **options),
    }
    if "max_disparity" not in options:
        calls["metric_keys"] = lambda: de.metric_keys(**options)
    if "percentiles" not in options:
        calls["images"] = lambda: de.images(RECONSTRUCTION, TRUTH, MASK,
                                            **options)
    for name, call in calls.items():
        with pytest.raises(ValueError) as error:
            call()
        assert str(error.value) == message, name


@pytest.mark.parametrize("threshold", [-1, -0.0, math.inf, math.nan, 1e39,
                                       "1", None])
def test_refused_image_threshold(threshold):
    with pytest.raises(ValueError) as error:
        de.bad_pixel_image(RECONSTRUCTION, TRUTH, MASK, threshold=threshold)
    assert str(error.value) == \
        f"threshold takes a finite number of at least 0, such as 1: {threshold!r}"


def test_a_bad_pixel_image_for_any_threshold():
    # At 1.5 the errors 4, 3.5 and 4 are bad: black where the mask is 255,
    # grey elsewhere; blue where there is no truth, white for the rest.
    image = de.bad_pixel_image(RECONSTRUCTION, TRUTH, MASK, threshold=1.5)
    white, black, grey, blue = (255, 255, 255), (0, 0, 0), (128, 128, 128), \
        (0, 0, 255)
    expected = np.array([[white, white, black, grey],
                         [grey, blue, white, white]], np.uint8)
    np.testing.assert_array_equal(image, expected)
    drawn = de.images(RECONSTRUCTION, TRUTH, MASK, thresholds=[0.25, 1.5])
    np.testing.assert_array_equal(drawn["bad_1_5.png"], image)
    # The truth of 3 and more is none below a maximum of 3.
    bounded = de.bad_pixel_image(RECONSTRUCTION, TRUTH, MASK, threshold=1.5,
                                 max_disparity=3)
    expected[0, 2] = expected[1, 3] = blue
    np.testing.assert_array_equal(bounded, expected)


def test_options_read_the_same_in_a_comma_locale(comma_locale):
    # The rank of 50.5 among ten errors is floor(10 × 0.505) = 5; read as
    # "50" and "5e-2" it would be another.
    truth = np.zeros((1, 10), np.float32)
    reconstruction = np.arange(10, dtype=np.float32).reshape(1, 10) / 4
    mask = np.full((1, 10), 255, np.uint8)
    result = de.evaluate(reconstruction, truth, mask, thresholds=[0.25, 1.75],
                         percentiles=[50.5], max_disparity=0.5)
    assert result.all.keys() == ["coverage", "bad_0_25", "bad_1_75", "avgerr",
                                 "rms", "a50_5"]
    assert result.all.a50_5 == 1.25
    assert result.all.bad_1_75 == 0.2
