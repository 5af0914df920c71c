"""Builds the Python module disparity_eval with the project's own CMake.

setuptools drives CMake: it configures a build for the interpreter that
runs it, builds only the module's target, and packages python/disparity_eval
with the extension. Every compiler flag comes from CMakeLists.txt, so the
module computes exactly what the tools compute.
"""

import os
import re
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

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
