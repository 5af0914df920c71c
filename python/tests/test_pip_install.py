"""pip install . from an interpreter that cannot build the module."""

import subprocess
import sys
import venv

from conftest import SOURCE


def test_pip_without_numpy_names_the_interpreter(tmp_path):
    # A virtual environment without the system's packages stands for a
    # python3 found first on PATH (pyenv's, say): no numpy, no pybind11.
    environment = tmp_path / "venv"
    venv.create(environment, with_pip=True, symlinks=True)
    python = environment / "bin" / "python"
    run = subprocess.run(
        [python, "-m", "pip", "install", "--no-cache-dir",
         "--no-build-isolation", "--no-index", str(SOURCE)],
        capture_output=True, text=True, check=False)
    assert run.returncode != 0
    lines = [line.strip() for line in (run.stdout + run.stderr).splitlines()
             if "disparity-eval:" in line]
    assert len(lines) == 1, run.stdout + run.stderr
    assert lines[0].startswith(f"disparity-eval: {python} (made from "
                               f"{python.resolve()}) has no numpy, pybind11")
    assert "/usr/bin/python3 -m venv --system-site-packages" in lines[0]
    assert not (SOURCE / "python" / "disparity_eval.egg-info").exists()
