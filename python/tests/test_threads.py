"""The GIL is released while the library works.

Each test arms a probe in the module that holds the next calls which
release the GIL, with the GIL released, until this thread opens it. This
thread first waits until every call is held. Were a call holding the GIL,
this thread could never take the GIL back after that wait: the test would
deadlock, whatever the timing.
"""

import multiprocessing
import threading

import numpy as np

import disparity_eval as de
from disparity_eval import _core
from conftest import block_bits, write_manifest, write_scene
from test_same_as_batch_tool import SCENES


def run_held(*calls):
    _core._arm_gil_probe(len(calls))
    results = [None] * len(calls)

    def run(index):
        results[index] = calls[index]()

    threads = [threading.Thread(target=run, args=(i,)) for i in range(len(calls))]
    for thread in threads:
        thread.start()
    _core._await_gil_probe()
    _core._open_gil_probe()
    for thread in threads:
        thread.join()
    return results


def bits_of(result):
    return block_bits(result.non_occluded), block_bits(result.all)


def test_evaluate_releases_the_gil():
    scene = SCENES["random 320x240"]
    expected = bits_of(de.evaluate(*scene[:3]))
    [result] = run_held(lambda: de.evaluate(*scene[:3]))
    assert bits_of(result) == expected


def test_evaluations_run_at_once_from_python_threads():
    # Both calls are inside the library at the same time.
    one = SCENES["random 320x240"]
    two = SCENES["random 64x48, mixed byte orders"]
    results = run_held(lambda: de.evaluate(*one[:3], threads=2),
                       lambda: de.evaluate(*two[:3]))
    assert bits_of(results[0]) == bits_of(de.evaluate(*one[:3]))
    assert bits_of(results[1]) == bits_of(de.evaluate(*two[:3]))


def test_files_images_and_benchmarks_release_the_gil(tmp_path):
    scene = SCENES["random 40x30, big-endian"]
    folder = write_scene(tmp_path, "s", scene)
    write_manifest(tmp_path / "m.tsv", [("s", folder, 1)])
    results = run_held(
        lambda: de.read_pfm(folder / "ground_truth.pfm"),
        lambda: de.read_mask(folder / "mask.png"),
        lambda: de.bad_pixel_image(*scene[:3], threshold=2),
        lambda: de.evaluate_benchmark(tmp_path / "m.tsv", jobs=1),
    )
    np.testing.assert_array_equal(results[0], scene.ground_truth)
    np.testing.assert_array_equal(results[1], scene.mask)
    np.testing.assert_array_equal(results[2],
                                  de.bad_pixel_image(*scene[:3], threshold=2))
    assert results[3] == de.evaluate_benchmark(tmp_path / "m.tsv")


def test_a_batch_releases_the_gil():
    one = SCENES["random 320x240"]
    two = SCENES["random 13x7, little-endian"]
    batch = ([one.reconstruction, two.reconstruction],
             [one.ground_truth, two.ground_truth], [one.mask, two.mask])
    [result] = run_held(lambda: de.evaluate_batch(*batch, threads=2))
    assert result.to_dict() == de.evaluate_batch(*batch).to_dict()


def test_batches_from_python_threads_and_from_a_forked_child():
    """Threads kept between batches serve one call at a time, the others
    start their own; a child forked after a batch (a data loader's worker,
    say) has none of its parent's threads and must not wait for them."""
    one = SCENES["random 320x240"]
    batch = ([one.reconstruction] * 6, [one.ground_truth] * 6, [one.mask] * 6)
    expected = de.evaluate_batch(*batch).to_dict()
    results = run_held(*[lambda: de.evaluate_batch(*batch, threads=4)] * 3)
    assert [result.to_dict() for result in results] == [expected] * 3
    context = multiprocessing.get_context("fork")
    with context.Pool(1) as pool:
        child = pool.apply_async(_child_batch, (batch,))
        assert child.get(timeout=60) == expected


def _child_batch(batch):
    return de.evaluate_batch(*batch, threads=4).to_dict()
