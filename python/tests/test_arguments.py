"""How evaluate() takes its arrays: what is converted, what is copied, what is refused."""

import tracemalloc

import numpy as np
import pytest

import disparity_eval as de
from conftest import block_bits


def maps(seed=0, shape=(6, 8)):
    random = np.random.default_rng(seed)
    truth = random.uniform(0, 8, shape).astype(np.float32)
    reconstruction = (truth + random.normal(0, 2, shape)).astype(np.float32)
    reconstruction[0, 0] = np.nan
    mask = random.choice(np.array([0, 128, 255], np.uint8), shape)
    return reconstruction, truth, mask


def same(a, b):
    return (block_bits(a.non_occluded), block_bits(a.all)) == \
           (block_bits(b.non_occluded), block_bits(b.all))


def test_conversions_give_the_float32_result():
    r, g, m = maps()
    expected = de.evaluate(r, g, m)
    wide = np.zeros((6, 16), np.float32)
    wide[:, ::2] = r
    cases = {
        # float64 is rounded to float32 first, as astype(np.float32) does.
        "float64": (r.astype(np.float64), g.astype(np.float64), m),
        "big-endian float32": (r.astype(">f4"), g.astype(">f4"), m),
        "every other column": (wide[:, ::2], g, m),
        "Fortran order": (np.asfortranarray(r), np.asfortranarray(g),
                          np.asfortranarray(m)),
        "transposed twice": (r.T.T, g, m[::1, ::1]),
        "nested lists": (r.tolist(), g.tolist(), m),
        "bool mask": (r, g, m == 255),
    }
    for name, arguments in cases.items():
        assert same(de.evaluate(*arguments), expected), name
    # A float64 value that float32 cannot hold exactly is rounded.
    precise = g.astype(np.float64) + 1e-9
    assert same(de.evaluate(r, precise, m),
                de.evaluate(r, precise.astype(np.float32), m))
    integers = np.round(g).astype(np.int16)
    assert same(de.evaluate(r, integers, m),
                de.evaluate(r, integers.astype(np.float32), m))


def test_no_copy_of_c_contiguous_float32_and_uint8():
    r, g, m = maps(shape=(1000, 2000))  # 8 MB per map
    wide = r.astype(np.float64)
    flags = m == 255
    tracemalloc.start()
    try:
        peaks = {}
        for name, arguments in {"in place": (r, g, m),
                                "float64 map": (wide, g, m),
                                "bool mask": (r, g, flags)}.items():
            tracemalloc.reset_peak()
            before = tracemalloc.get_traced_memory()[0]
            de.evaluate(*arguments)
            peaks[name] = tracemalloc.get_traced_memory()[1] - before
    finally:
        tracemalloc.stop()
    assert peaks["in place"] < 100_000
    assert peaks["float64 map"] >= r.nbytes
    assert peaks["bool mask"] >= m.nbytes


@pytest.mark.parametrize("arguments, message", [
    ((np.zeros(4, np.float32), np.zeros(4, np.float32), np.zeros(4, np.uint8)),
     "reconstruction must be a 2-D array, not one of shape (4,)"),
    ((np.zeros((2, 3)), np.zeros((2, 3, 1)), np.zeros((2, 3), np.uint8)),
     "ground_truth must be a 2-D array, not one of shape (2, 3, 1)"),
    ((np.zeros((2, 3)), np.zeros((3, 2)), np.zeros((2, 3), np.uint8)),
     "reconstruction has shape (2, 3) but ground_truth has shape (3, 2)"),
    ((np.zeros((2, 3)), np.zeros((2, 3)), np.zeros((2, 4), np.uint8)),
     "mask has shape (2, 4) but the maps have shape (2, 3)"),
    ((np.zeros((2, 3), complex), np.zeros((2, 3)), np.zeros((2, 3), np.uint8)),
     "reconstruction must hold real numbers"),
    ((np.zeros((2, 3)), np.full((2, 3), "x"), np.zeros((2, 3), np.uint8)),
     "ground_truth must hold real numbers"),
    ((np.zeros((2, 3)), np.zeros((2, 3)), np.zeros((2, 3), bool).tolist()),
     None),
    ((np.zeros((2, 3)), np.zeros((2, 3)), np.zeros((2, 3), np.int64)),
     "mask must be uint8 or bool, not int64"),
    ((np.zeros((2, 3)), np.zeros((2, 3)), np.zeros((2, 3), np.float32)),
     "mask must be uint8 or bool, not float32"),
], ids=["1-D map", "3-D map", "maps differ", "mask differs", "complex",
        "strings", "list of bools", "int64 mask", "float mask"])
def test_wrong_arrays_raise_value_error(arguments, message):
    if message is None:
        de.evaluate(*arguments)
        return
    with pytest.raises(ValueError) as error:
        de.evaluate(*arguments)
    assert message in str(error.value)


def test_thread_counts():
    r, g, m = maps(shape=(50, 40))
    expected = de.evaluate(r, g, m)
    for threads in (2, 7, 64, 1000):
        assert same(de.evaluate(r, g, m, threads=threads), expected), threads
    for threads in (0, -3, 2**40, True, 2.0):
        with pytest.raises(ValueError) as error:
            de.evaluate(r, g, m, threads=threads)
        assert str(error.value) == \
            f"threads takes a whole number from 1 to 2147483647, not {threads!r}"


def test_kept_error_buffer_serves_maps_of_any_size():
    # The buffer of errors is kept from call to call: a larger map after a
    # smaller one must grow it, a far smaller one shrink it, and neither may
    # see what an earlier call left in it. 600 x 500 pixels are more than one
    # thread's share, so threads=4 splits the pass.
    sizes = [(6, 8), (600, 500), (6, 8), (50, 40), (600, 500)]
    scenes = [maps(seed, shape) for seed, shape in enumerate(sizes)]
    alone = []
    for r, g, m in scenes:
        alone.append(de.evaluate(r.copy(), g.copy(), m.copy()))
    for threads in (1, 4):
        for (r, g, m), expected in zip(scenes, alone):
            assert same(de.evaluate(r, g, m, threads=threads), expected), (r.shape, threads)


def test_result_access():
    r, g, m = maps()
    result = de.evaluate(r, g, m)
    as_dict = result.to_dict()
    assert list(as_dict) == ["non_occluded", "all"]
    for block in ("non_occluded", "all"):
        assert list(as_dict[block]) == list(de.METRICS)
        assert result[block].keys() == list(de.METRICS)
        assert result[block].to_dict() == as_dict[block]
        for key in de.METRICS:
            assert getattr(result[block], key) == as_dict[block][key]
    with pytest.raises(KeyError):
        result["occluded"]
    with pytest.raises(KeyError):
        result.all["bad_3_0"]
    assert repr(result).startswith("Result:\nblock  ")
