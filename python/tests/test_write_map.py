"""write_map: every map format the batch tool reads, read back exactly."""

import math
import os
import stat

import numpy as np
import pytest

import disparity_eval as de

INF = math.inf
NAN = math.nan

# Three columns and two rows, so that a swapped shape or flipped rows show;
# values with fractions below 1/256, no values of every kind, and the
# extremes a PNG holds.
MAP = np.array([[1.0, 2.5 + 1 / 1024, INF], [NAN, -0.0, 255.99998]],
               dtype=np.float32)


def same_bits(a, b):
    return a.shape == b.shape and a.dtype == b.dtype and a.tobytes() == b.tobytes()


@pytest.mark.parametrize("name, options", [
    ("map.pfm", {}),
    ("map.PFM", {"big_endian": True}),
    ("map.npy", {}),
    ("map.bin", {"format": "npy"}),
    ("map.bin", {"format": "pfm", "big_endian": True}),
])
def test_pfm_and_npy_read_back_exactly(tmp_path, name, options):
    path = tmp_path / name
    de.write_map(path, MAP, **options)
    assert same_bits(de.read_map(path), MAP)


def test_pfm_byte_order_is_the_one_asked_for(tmp_path):
    de.write_map(tmp_path / "little.pfm", MAP)
    de.write_map(tmp_path / "big.pfm", MAP, big_endian=True)
    assert (tmp_path / "little.pfm").read_bytes().startswith(b"Pf\n3 2\n-1\n")
    assert (tmp_path / "big.pfm").read_bytes().startswith(b"Pf\n3 2\n1\n")


def test_npy_is_what_numpy_saves(tmp_path):
    de.write_map(tmp_path / "ours.npy", MAP)
    np.save(tmp_path / "numpy.npy", MAP.astype("<f4"))
    assert (tmp_path / "ours.npy").read_bytes() == \
        (tmp_path / "numpy.npy").read_bytes()
    loaded = np.load(tmp_path / "ours.npy")
    assert loaded.dtype == np.dtype("<f4") and loaded.flags.c_contiguous


def test_png_truncates_as_the_devkit_does(tmp_path):
    path = tmp_path / "map.png"
    de.write_map(path, MAP)
    # The stored values, as a 16-bit reader other than ours sees them: the
    # reader turns 0 into inf and divides the rest by 256.
    stored = de.read_map(path) * 256
    assert stored[0, 0] == 256                    # 1.0
    assert stored[0, 1] == 640                    # trunc(640.25)
    assert stored[1, 2] == 65535                  # trunc(65535.99...)
    assert np.isinf(stored[[0, 1, 1], [2, 0, 1]]).all()  # inf, NaN, -0
    valid = np.isfinite(MAP) & (MAP > 0)
    expected = np.trunc(MAP[valid] * np.float32(256)) / np.float32(256)
    assert de.read_map(path)[valid].tolist() == expected.tolist()


def test_png_keeps_a_tiny_positive_value_as_the_smallest_step(tmp_path):
    path = tmp_path / "tiny.png"
    de.write_map(path, np.array([[0.001, 1e-45]], dtype=np.float32))
    assert de.read_map(path).tolist() == [[1 / 256, 1 / 256]]


def test_batch_tool_reads_every_format_alike(tmp_path, batch_binary):
    """The three files of one scene, written in each format, give the same
    numbers; the PNG's ground truth is exact since it holds steps of 1/256."""
    import subprocess
    truth = np.array([[1, 2, 3], [4, 5, 6]], dtype=np.float32) + 0.25
    reconstruction = truth + np.float32(0.5)
    mask = np.full(truth.shape, 255, np.uint8)
    de.write_png(tmp_path / "mask.png", mask)
    lines = ["scene\treconstruction\tground_truth\tmask"]
    for extension in ("pfm", "png", "npy"):
        de.write_map(tmp_path / f"r.{extension}", reconstruction)
        de.write_map(tmp_path / f"g.{extension}", truth)
        lines.append(f"{extension}\tr.{extension}\tg.{extension}\tmask.png")
    (tmp_path / "manifest.tsv").write_text("\n".join(lines) + "\n")
    run = subprocess.run([str(batch_binary), "--manifest",
                          str(tmp_path / "manifest.tsv"), "--json",
                          str(tmp_path / "out.json")], capture_output=True)
    assert run.returncode == 0, run.stderr
    import json
    scenes = json.loads((tmp_path / "out.json").read_text())["scenes"]
    assert [s["evaluated"] for s in scenes] == [True] * 3
    assert scenes[0]["all"] == scenes[1]["all"] == scenes[2]["all"]


REFUSALS = [
    # (name, path, array, options, exception, words in the message)
    ("unknown extension", "map.tif", MAP, {}, ValueError,
     'from its extension (.pfm, .png or .npy); name it with format="pfm"'),
    ("no extension", "map", MAP, {}, ValueError, "cannot tell the map format"),
    ("unknown format", "map.pfm", MAP, {"format": "tiff"}, ValueError,
     "format takes \"pfm\", \"png\" or \"npy\" or None, not 'tiff'"),
    ("format not a str", "map.pfm", MAP, {"format": 1}, ValueError,
     "not 1"),
    ("big-endian PNG", "map.png", MAP, {"big_endian": True}, ValueError,
     "big_endian=True is for PFM files; a 16-bit PNG file has one byte order"),
    ("big-endian npy", "map.npy", MAP, {"big_endian": True}, ValueError,
     "a NumPy file has one byte order"),
    ("PNG value of 256", "map.png", np.array([[1, 256]], np.float32), {},
     ValueError, "array holds 256.0 at (0, 1), but a 16-bit PNG map holds "
     "disparities up to 255.99609375 (65535 / 256)"),
    ("PNG without rows", "map.png", np.zeros((0, 3), np.float32), {},
     ValueError, "a PNG file needs a height and width of at least 1, not "
     "shape (0, 3)"),
    ("3-D array", "map.npy", np.zeros((2, 2, 2), np.float32), {}, ValueError,
     "array must be a 2-D array, not one of shape (2, 2, 2)"),
    ("strings", "map.npy", np.array([["a"]]), {}, ValueError,
     "array must hold real numbers"),
    ("NUL in the path", "map\0.npy", MAP, {}, ValueError,
     "embedded null byte"),
    ("a directory in the way", "folder.npy", MAP, {}, OSError,
     "Cannot write the NumPy file over what is no regular file: "),
    ("no such folder", "missing/map.png", MAP[:, :2], {}, OSError,
     "Cannot write the 16-bit PNG file: "),
]


@pytest.mark.parametrize("name, path, array, options, error, words",
                         REFUSALS, ids=[r[0] for r in REFUSALS])
def test_refusals_leave_nothing_behind(tmp_path, name, path, array, options,
                                       error, words):
    (tmp_path / "folder.npy").mkdir()
    before = sorted(os.listdir(tmp_path))
    with pytest.raises(error) as raised:
        de.write_map(str(tmp_path / path), array, **options)
    assert words in str(raised.value)
    assert sorted(os.listdir(tmp_path)) == before


@pytest.mark.parametrize("name", ["map.pfm", "map.png", "map.npy"])
def test_replaces_an_old_file_whole_and_keeps_its_mode(tmp_path, name):
    path = tmp_path / name
    path.write_bytes(b"old")
    path.chmod(0o640)
    de.write_map(path, MAP[:, :2])
    assert stat.S_IMODE(path.stat().st_mode) == 0o640
    assert os.listdir(tmp_path) == [name]
    assert de.read_map(path).shape == (2, 2)


def test_a_failed_png_keeps_the_old_file(tmp_path):
    path = tmp_path / "map.png"
    path.write_bytes(b"old")
    with pytest.raises(ValueError):
        de.write_map(path, np.array([[300]], np.float32))
    assert path.read_bytes() == b"old"
