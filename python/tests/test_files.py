"""The file functions: PFM and PNG, their failures, and the locale."""

import locale
import os
import struct
from pathlib import Path

import numpy as np
import pytest

import disparity_eval as de


def pfm_bytes(width, height, scale, samples, big_endian):
    """A PFM file of rows given top first."""
    rows = np.asarray(samples, np.float32).reshape(height, width)[::-1]
    order = ">" if big_endian else "<"
    return (f"Pf\n{width} {height}\n{scale}\n".encode() +
            rows.astype(order + "f4").tobytes())


def test_pfm_round_trip_in_both_byte_orders(tmp_path):
    array = np.array([[1, 2, 3], [4, np.inf, np.nan]], np.float32)
    for big_endian, scale in ((False, b"-1"), (True, b"1")):
        path = tmp_path / f"map{int(big_endian)}.pfm"
        de.write_pfm(path, array, big_endian=big_endian)
        data = path.read_bytes()
        assert data.startswith(b"Pf\n3 2\n" + scale + b"\n")
        # The bottom row is stored first.
        first = struct.unpack(">f" if big_endian else "<f", data[-24:-20])[0]
        assert first == 4
        read = de.read_pfm(path)
        assert read.dtype == np.float32 and read.flags.c_contiguous
        np.testing.assert_array_equal(read, array)


def test_write_pfm_converts_as_evaluate_does(tmp_path):
    de.write_pfm(tmp_path / "m.pfm", [[0.1, 2], [3, 4]])
    np.testing.assert_array_equal(
        de.read_pfm(tmp_path / "m.pfm"), np.array([[0.1, 2], [3, 4]], np.float32))


@pytest.mark.parametrize("contents, reason", [
    (b"", "Cannot read start of file content (1)."),
    (b"PF\n1 1\n-1\n" + b"\0" * 12, "Format code is not Pf."),
    (b"Pf\n", "Cannot read start of file content (2)."),
    (b"Pf\n# only a comment\n", "Cannot read start of file content (3)."),
    (b"Pf\nwide high\n-1\n", "Cannot read width and height."),
    (b"Pf\n-1 1\n-1\n", "Invalid width or height."),
    (b"Pf\n1 1\n", "Cannot read start of file content (4)."),
    (b"Pf\n1 1\nscale\n\0\0\0\0", "Cannot read scale."),
    (b"Pf\n2 1\n-1\n\0\0\0\0", "Cannot read image content."),
], ids=["empty", "colour", "no size", "comments only", "bad size",
        "negative size", "no scale", "bad scale", "short"])
def test_pfm_failures_raise_value_error_with_the_reason(tmp_path, contents,
                                                         reason):
    path = tmp_path / "broken.pfm"
    path.write_bytes(contents)
    with pytest.raises(ValueError) as error:
        de.read_pfm(path)
    assert str(error.value) == \
        f"Cannot open or parse the PFM file: {path} (Error: {reason})"


def test_missing_files_raise_os_error(tmp_path):
    missing = tmp_path / "missing"
    with pytest.raises(OSError, match=r"\(Error: File cannot be opened.\)$"):
        de.read_pfm(missing)
    with pytest.raises(OSError, match="Cannot open or parse the non-occluded mask file: "):
        de.read_mask(missing)
    with pytest.raises(OSError, match="Cannot write the PFM file: "):
        de.write_pfm(missing / "m.pfm", np.zeros((1, 1)))
    with pytest.raises(OSError, match="Cannot write the PNG file: "):
        de.write_png(missing / "m.png", np.zeros((1, 1), np.uint8))
    (tmp_path / "damaged.png").write_bytes(b"\x89PNG\r\n\x1a\n" + b"\0" * 20)
    with pytest.raises(OSError):
        de.read_mask(tmp_path / "damaged.png")


def test_png_round_trip_and_refused_images(tmp_path):
    gray = np.array([[0, 1, 2], [127, 254, 255]], np.uint8)
    de.write_png(tmp_path / "gray.png", gray)
    np.testing.assert_array_equal(de.read_mask(tmp_path / "gray.png"), gray)
    # Equal channels read back as the same gray.
    de.write_png(tmp_path / "rgb.png", np.repeat(gray[:, :, None], 3, axis=2))
    np.testing.assert_array_equal(de.read_mask(tmp_path / "rgb.png"), gray)
    de.write_png(tmp_path / "strided.png", np.repeat(gray, 2, axis=1)[:, ::2])
    np.testing.assert_array_equal(de.read_mask(tmp_path / "strided.png"), gray)
    for image in (np.zeros((2, 2), np.float32), np.zeros((2, 2, 4), np.uint8),
                  np.zeros(3, np.uint8), np.zeros((0, 3), np.uint8)):
        with pytest.raises(ValueError, match="image must"):
            de.write_png(tmp_path / "refused.png", image)
        assert not (tmp_path / "refused.png").exists()


def test_nothing_depends_on_a_comma_locale(tmp_path, comma_locale):
    assert locale.atof("0,5") == 0.5
    path = tmp_path / "half.pfm"
    path.write_bytes(pfm_bytes(2, 1, "0.5", [1.5, -2], True))
    np.testing.assert_array_equal(de.read_pfm(path), [[1.5, -2]])
    de.write_png(tmp_path / "mask.png", np.full((1, 2), 255, np.uint8))
    (tmp_path / "m.tsv").write_text(
        "scene\treconstruction\tground_truth\tmask\tweight\n"
        "a\thalf.pfm\thalf.pfm\tmask.png\t0.5\n"
        "b\thalf.pfm\thalf.pfm\tmask.png\t1.25\n")
    result = de.evaluate_benchmark(tmp_path / "m.tsv", jobs=2)
    assert [s["weight"] for s in result["scenes"]] == [0.5, 1.25]
    assert result["weighted_mean"]["all"]["coverage"] == 1.0


def png16_bytes(values, width, height):
    """A 16-bit gray PNG of the given samples, row by row, without zlib tricks."""
    import zlib
    raw = b"".join(b"\0" + b"".join(struct.pack(">H", v) for v in
                                     values[y * width:(y + 1) * width])
                   for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))
    header = struct.pack(">IIBBBBB", width, height, 16, 0, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def test_read_map_reads_every_format_into_the_same_array(tmp_path):
    # 16-bit PNG stores 256 × disparity; 0 is no value.
    expected = np.array([[1.5, 0.25, np.inf], [3.0, 100.0, 0.00390625]],
                        np.float32)
    (tmp_path / "map.pfm").write_bytes(
        pfm_bytes(3, 2, -1, expected.ravel(), big_endian=False))
    (tmp_path / "map_be.pfm").write_bytes(
        pfm_bytes(3, 2, 1, expected.ravel(), big_endian=True))
    (tmp_path / "map.png").write_bytes(
        png16_bytes([384, 64, 0, 768, 25600, 1], 3, 2))
    np.save(tmp_path / "map32.npy", expected)
    np.save(tmp_path / "map64f.npy", np.asfortranarray(expected.astype(">f8")))
    np.save(tmp_path / "map16.npy", expected.astype(np.float16))
    for name in ["map.pfm", "map_be.pfm", "map.png", "map32.npy",
                 "map64f.npy", "map16.npy"]:
        read = de.read_map(tmp_path / name)
        assert read.dtype == np.float32 and read.shape == (2, 3), name
        np.testing.assert_array_equal(read, expected, err_msg=name)


@pytest.mark.parametrize("contents, message", [
    (b"PF\n1 1\n-1\n" + b"\0" * 12,
     "Cannot open or parse the PFM file: {} (Error: Found a 3-channel PFM "
     "file (PF), such as optical flow; a one-channel Pf map is needed.)"),
    (b"Pf\n2 1\n-1\n\0\0\0\0",
     "Cannot open or parse the PFM file: {} (Error: Cannot read image "
     "content.)"),
    (png16_bytes([1], 1, 1)[:-20],
     "Cannot open or parse the PNG file: {} (Error: "),
    (b"\x93NUMPY\x01\x00\x04\x00{}\n",
     "Cannot open or parse the NumPy file: {} (Error: "),
    (b"\xff\xd8\xff\xe0" + b"\0" * 16,
     "Cannot open or parse the disparity map: {} (Error: Found a JPEG file; "),
], ids=["colour PFM", "short PFM", "cut PNG", "bad NumPy header", "JPEG"])
def test_read_map_names_the_format_it_found(tmp_path, contents, message):
    path = tmp_path / "map"
    path.write_bytes(contents)
    with pytest.raises(ValueError) as error:
        de.read_map(path)
    assert str(error.value).startswith(message.format(path))
    with pytest.raises(OSError):
        de.read_map(tmp_path / "missing.npy")


# Each call on a path that is no regular file, in a process of its own that
# a time bound ends should it wait: the bound only guards against a hang.
NOT_A_FILE_SCRIPT = """
import sys
import disparity_eval as de
path = sys.argv[2]
calls = {
    "read_pfm": lambda: de.read_pfm(path),
    "read_map": lambda: de.read_map(path),
    "read_mask": lambda: de.read_mask(path),
    "evaluate_benchmark": lambda: de.evaluate_benchmark(
        [{"scene": "s", "reconstruction": path, "ground_truth": path,
          "mask": path}])["scenes"][0]["messages"],
}
try:
    print(calls[sys.argv[1]]())
except Exception as error:
    print(type(error).__name__, error)
"""


@pytest.mark.parametrize("function, expected", [
    ("read_pfm", "OSError Cannot open or parse the PFM file: {} "
                 "(Error: Not a regular file.)"),
    ("read_map", "OSError Cannot open or parse the disparity map: {} "
                 "(Error: Not a regular file.)"),
    ("read_mask", "OSError Cannot open or parse the non-occluded mask file: "
                  "{} (Error: Not a regular file.)"),
    ("evaluate_benchmark", "['Cannot open or parse the reconstruction file: "
                           "{} (Error: Not a regular file.)']"),
])
@pytest.mark.parametrize("kind", ["FIFO", "socket", "device"])
def test_no_reader_waits_on_what_is_no_regular_file(tmp_path, function,
                                                    expected, kind):
    import socket
    import subprocess
    import sys
    path = tmp_path / "input"
    if kind == "FIFO":
        os.mkfifo(path)
    elif kind == "socket":
        listener = socket.socket(socket.AF_UNIX)
        listener.bind(str(path))
        listener.close()
    else:
        path.symlink_to("/dev/zero")
    run = subprocess.run(
        [sys.executable, "-c", NOT_A_FILE_SCRIPT, function, str(path)],
        capture_output=True, text=True, timeout=120)
    assert run.stdout == expected.format(path) + "\n", run.stderr


@pytest.mark.parametrize("call", [
    lambda p: de.read_pfm(p),
    lambda p: de.read_map(p),
    lambda p: de.read_mask(p),
    lambda p: de.write_pfm(p, np.zeros((1, 1))),
    lambda p: de.write_png(p, np.zeros((1, 1), np.uint8)),
    lambda p: de.evaluate_benchmark(p),
    lambda p: de.evaluate_benchmark(
        [{"scene": "s", "reconstruction": p, "ground_truth": p, "mask": p}]),
], ids=["read_pfm", "read_map", "read_mask", "write_pfm", "write_png",
        "evaluate_benchmark manifest", "evaluate_benchmark scene"])
@pytest.mark.parametrize("kind", [str, bytes, Path])
def test_a_path_with_a_nul_is_refused_as_open_refuses_it(tmp_path, call,
                                                         kind):
    # The C library would read a.pfm, or write out.png, and say nothing.
    de.write_pfm(tmp_path / "a.pfm", np.zeros((1, 1)))
    de.write_png(tmp_path / "a.png", np.zeros((1, 1), np.uint8))
    before = sorted(tmp_path.iterdir())
    text = str(tmp_path / "a.pfm") + "\0/x"
    path = Path(text) if kind is Path else os.fsencode(text) \
        if kind is bytes else text
    with pytest.raises(ValueError) as error:
        call(path)
    # A scene list's refusals name the scene and the path, as a manifest's
    # name the line.
    assert str(error.value) in (
        "embedded null byte",
        f'scene 0: the reconstruction path "{tmp_path / "a.pfm"}\\x00/x" '
        "holds a NUL byte")
    with pytest.raises(ValueError, match="embedded null byte"):
        open(path)
    assert sorted(tmp_path.iterdir()) == before


@pytest.mark.parametrize("write,kind", [
    (lambda p: de.write_pfm(p, np.zeros((1, 1))), "PFM"),
    (lambda p: de.write_png(p, np.zeros((1, 1), np.uint8)), "PNG"),
], ids=["write_pfm", "write_png"])
@pytest.mark.parametrize("target,reason", [
    ("/dev/stdout", "into a folder of the system"),
    ("/dev/null", "into a folder of the system"),
    ("/proc/self/fd/1", "into a folder of the system"),
    (".", "over what is no regular file"),
], ids=["/dev/stdout", "/dev/null", "/proc/self/fd/1", "a folder"])
def test_a_write_through_a_link_never_replaces_a_file_of_the_system(
        tmp_path, write, kind, target, reason):
    # As root, renaming over the link's target's name would replace the
    # machine's /dev/stdout; the link here stands for any such path.
    link = tmp_path / "out"
    link.symlink_to(tmp_path if target == "." else target)
    with pytest.raises(OSError) as error:
        write(link)
    assert str(error.value) == f"Cannot write the {kind} file {reason}: {link}"
    assert link.is_symlink()
    assert os.readlink(link) == str(tmp_path if target == "." else target)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["out"]
