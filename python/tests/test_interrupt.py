"""Ctrl-C during evaluate_benchmark: no scene starts after the signal is
seen, the scenes under way finish, and KeyboardInterrupt is raised.

The progress function tells the test, without any timing, when a scene is
about to start: the run waits for it, so a signal it sends is seen before
the next scene starts.
"""

import os
import signal
import threading

import pytest

import disparity_eval as de
from disparity_eval import _core
from conftest import write_scene
from test_same_as_batch_tool import SCENES

SCENE_COUNT = 400


@pytest.fixture(scope="module")
def many_scenes(tmp_path_factory):
    """A manifest of SCENE_COUNT scenes, all of the same small maps."""
    root = tmp_path_factory.mktemp("many")
    folder = write_scene(root, "s", SCENES["random 13x7, little-endian"])
    lines = ["scene\treconstruction\tground_truth\tmask"]
    for index in range(SCENE_COUNT):
        lines.append(f"s{index}\t{folder}/reconstruction.pfm\t"
                     f"{folder}/ground_truth.pfm\t{folder}/mask.png")
    manifest = root / "manifest.tsv"
    manifest.write_text("\n".join(lines) + "\n")
    return manifest


@pytest.mark.parametrize("jobs", [1, 3])
def test_ctrl_c_starts_no_further_scene(many_scenes, jobs):
    calls = []

    def progress(started, total, scene):
        calls.append((started, total, scene))
        # The first `jobs` scenes have started: each thread has one.
        if started == jobs + 1:
            os.kill(os.getpid(), signal.SIGINT)

    with pytest.raises(KeyboardInterrupt):
        de.evaluate_benchmark(many_scenes, jobs=jobs, progress=progress)
    # The call that sent the signal was the last: its scene did not start,
    # nor any other.
    assert len(calls) == jobs + 1
    assert [c[0] for c in calls] == list(range(1, jobs + 2))
    assert all(c[1] == SCENE_COUNT for c in calls)
    # The interpreter goes on as after any exception, Ctrl-C's handler too.
    assert signal.getsignal(signal.SIGINT) is signal.default_int_handler
    result = de.evaluate_benchmark(many_scenes, jobs=jobs)
    assert len(result["scenes"]) == SCENE_COUNT
    assert all(s["evaluated"] for s in result["scenes"])


def test_ctrl_c_before_the_first_scene(many_scenes):
    """The signal comes while the manifest is read (the GIL probe holds the
    call there); the run stops before its first scene."""
    calls = []
    _core._arm_gil_probe(1)

    def interrupt():
        _core._await_gil_probe()
        os.kill(os.getpid(), signal.SIGINT)
        _core._open_gil_probe()

    sender = threading.Thread(target=interrupt)
    sender.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            de.evaluate_benchmark(many_scenes, jobs=1,
                                  progress=lambda *call: calls.append(call))
    finally:
        sender.join()
    assert calls == []


def test_an_exception_of_the_progress_function_stops_the_run(many_scenes):
    seen = []

    def progress(started, total, scene):
        seen.append(scene)
        if started == 3:
            raise RuntimeError("enough")

    with pytest.raises(RuntimeError, match="enough"):
        de.evaluate_benchmark(many_scenes, jobs=1, progress=progress)
    assert seen == ["s0", "s1", "s2"]


def test_progress_names_each_scene_once_in_order(many_scenes):
    seen = []
    result = de.evaluate_benchmark(
        many_scenes, jobs=1, progress=lambda started, total, scene:
        seen.append((started, scene)))
    assert seen == [(i + 1, f"s{i}") for i in range(SCENE_COUNT)]
    assert result == de.evaluate_benchmark(many_scenes, jobs=4)
