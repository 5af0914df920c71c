"""Shared helpers of the module's tests.

The tests import disparity_eval from PYTHONPATH (BUILD/python after a CMake
build) and run the batch tool named by DISPARITY_EVAL_BATCH_BINARY, by
default the one of the same build (BUILD/disparity-eval-batch).
"""

import importlib
import json
import locale
import math
import os
import subprocess
from pathlib import Path

import numpy as np
import pytest

import disparity_eval as de

SOURCE = Path(__file__).resolve().parents[2]


def missing_prerequisite(reason):
    """Ends the test for want of something the machine lacks (a locale, a
    package), which REASON names with the way to get it: a failure under
    CI=true, where scripts/install-deps has installed everything, so that a
    skip never hides a test that did not run; a skip elsewhere."""
    if os.environ.get("CI") == "true":
        pytest.fail(f"{reason} (CI=true: nothing may skip)")
    pytest.skip(reason)


def import_prerequisite(name, package):
    """The module NAME, or missing_prerequisite naming the Debian PACKAGE
    that scripts/install-deps installs for it."""
    try:
        return importlib.import_module(name)
    except ImportError:
        missing_prerequisite(f"no Python module {name} (Debian's {package}; "
                             "scripts/install-deps installs it)")


@pytest.fixture(scope="session")
def batch_binary():
    build = Path(de.__file__).resolve().parents[2]
    path = Path(os.environ.get("DISPARITY_EVAL_BATCH_BINARY",
                               build / "disparity-eval-batch"))
    if not path.exists():
        pytest.fail(f"no batch tool at {path}; set DISPARITY_EVAL_BATCH_BINARY")
    return path


def write_scene(directory, name, scene):
    """Writes a scene's maps with write_pfm and its mask with write_png."""
    folder = Path(directory) / name
    folder.mkdir(parents=True)
    de.write_pfm(folder / "reconstruction.pfm", scene.reconstruction,
                 big_endian=scene.big_endian[0])
    de.write_pfm(folder / "ground_truth.pfm", scene.ground_truth,
                 big_endian=scene.big_endian[1])
    de.write_png(folder / "mask.png", scene.mask)
    return folder


def write_manifest(path, rows):
    """rows: (scene, folder, weight); the files are named as write_scene names them."""
    lines = ["scene\treconstruction\tground_truth\tmask\tweight"]
    for name, folder, weight in rows:
        lines.append(
            f"{name}\t{folder}/reconstruction.pfm\t{folder}/ground_truth.pfm\t"
            f"{folder}/mask.png\t{weight}"
        )
    Path(path).write_text("\n".join(lines) + "\n")


def run_batch(binary, *arguments):
    return subprocess.run([str(binary), *map(str, arguments)],
                          capture_output=True, text=True, check=False)


def read_json(path):
    """The batch tool's JSON, with inf for the nulls of its blocks (the dicts
    with a "coverage")."""
    def blocks(value):
        if isinstance(value, dict):
            if "coverage" in value:
                return {k: math.inf if v is None else v for k, v in value.items()}
            return {k: blocks(v) for k, v in value.items()}
        if isinstance(value, list):
            return [blocks(v) for v in value]
        return value
    return blocks(json.loads(Path(path).read_text()))


def bits(value):
    """A float's bit pattern, so that the comparison is exact and tells -0 from 0."""
    return float(value).hex()


def block_bits(block):
    """A Block or a block's dict as the bits of each of its keys."""
    return {key: bits(block[key]) for key in block.keys()}


COMMA_LOCALES = ["de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                 "nl_NL.UTF-8", "ru_RU.UTF-8"]


@pytest.fixture
def comma_locale():
    previous = locale.setlocale(locale.LC_ALL)
    for name in COMMA_LOCALES:
        try:
            locale.setlocale(locale.LC_ALL, name)
        except locale.Error:
            continue
        if locale.localeconv()["decimal_point"] == ",":
            break
    else:
        locale.setlocale(locale.LC_ALL, previous)
        missing_prerequisite("no locale with a decimal comma is installed "
                             "(scripts/install-deps makes de_DE.UTF-8)")
    yield name
    locale.setlocale(locale.LC_ALL, previous)
