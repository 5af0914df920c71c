"""Builds the Python module disparity_eval with the project's own CMake.

setuptools drives CMake: it configures a build for the interpreter that
runs it, builds only the module's target, and packages python/disparity_eval
with the extension. Every compiler flag comes from CMakeLists.txt, so the
module computes exactly what the tools compute.
"""

import importlib.util
import os
import re
import subprocess
import sys
from pathlib import Path


def require_build_modules():
    """Stops with one line naming the interpreter when it lacks what the
    build needs: pip runs this file with the interpreter of its virtual
    environment, which sees Debian's numpy and pybind11 only when it was
    made from /usr/bin/python3 with --system-site-packages (a python3 found
    first on PATH, such as pyenv's, has neither)."""
    wanted = ["numpy", "pybind11", "setuptools"]
    missing = [name for name in wanted if importlib.util.find_spec(name) is None]
    # setuptools before 70.1 builds wheels with the wheel package.
    if "setuptools" not in missing and (
            importlib.util.find_spec("setuptools.command.bdist_wheel") is None
            and importlib.util.find_spec("wheel") is None):
        missing.append("wheel")
    if missing:
        interpreter = sys.executable
        # A virtual environment's interpreter is a link to the one it was
        # made from, which is the one to name.
        if os.path.realpath(interpreter) != interpreter:
            interpreter += f" (made from {os.path.realpath(interpreter)})"
        sys.exit(f"disparity-eval: {interpreter} has no "
                 f"{', '.join(missing)}; build with Debian's python3, whose "
                 "packages scripts/install-deps installs: /usr/bin/python3 -m "
                 "venv --system-site-packages VENV && VENV/bin/pip install "
                 "--no-build-isolation .")


require_build_modules()

from setuptools import Extension, setup  # noqa: E402
from setuptools.command.build_ext import build_ext  # noqa: E402

SOURCE = Path(__file__).resolve().parent


def project_version():
    text = (SOURCE / "CMakeLists.txt").read_text()
    return re.search(r"project\(disparity_eval VERSION ([0-9.]+)", text).group(1)


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, extension):
        package = Path(self.get_ext_fullpath(extension.name)).resolve().parent
        build = Path(self.build_temp).resolve() / "cmake"
        subprocess.check_call([
            "cmake", "-S", str(SOURCE), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF",
            "-DDISPARITY_EVAL_PYTHON=ON",
            f"-DPython_EXECUTABLE={sys.executable}",
            f"-DDISPARITY_EVAL_PYTHON_OUTPUT_DIRECTORY={package}",
        ])
        subprocess.check_call([
            "cmake", "--build", str(build), "--target", "disparity_eval_python",
            "-j", str(os.cpu_count() or 1),
        ])


setup(
    name="disparity-eval",
    version=project_version(),
    description="Exact evaluation of stereo disparity maps on numpy arrays",
    packages=["disparity_eval"],
    package_dir={"": "python"},
    package_data={"disparity_eval": ["__init__.pyi", "py.typed"]},
    ext_modules=[CMakeExtension("disparity_eval._core")],
    cmdclass={"build_ext": CMakeBuild},
    python_requires=">=3.9",
    install_requires=["numpy"],
    zip_safe=False,
)
