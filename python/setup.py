"""Builds the extension tavoli._tavoli with the repository's own CMake build.

The package lives in python/ of the Tavoli repository and needs the rest of it: the extension is
the target _tavoli of the top-level CMakeLists.txt with TAVOLI_BUILD_PYTHON=ON. CMAKE_ARGS (split
on spaces) adds options to the configure step, e.g. CMAKE_ARGS="-DTAVOLI_WERROR=ON".
"""

import os
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent


class CMakeExtension(Extension):
    def __init__(self, name: str) -> None:
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext: Extension) -> None:
        if not (ROOT / "CMakeLists.txt").is_file():
            raise RuntimeError(f"{ROOT} is not the Tavoli repository; build from its python/")
        build_dir = Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake",
            "-S",
            str(ROOT),
            "-B",
            str(build_dir),
            f"-DPython_EXECUTABLE={sys.executable}",
            "-DCMAKE_BUILD_TYPE=Release",
            "-DTAVOLI_BUILD_PYTHON=ON",
            "-DTAVOLI_BUILD_TESTS=OFF",
            "-DTAVOLI_BUILD_CLI=OFF",
            "-DTAVOLI_BUILD_APP=OFF",
            "-DTAVOLI_BUILD_BENCHMARKS=OFF",
            "-DTAVOLI_BUILD_FUZZERS=OFF",
        ]
        if shutil.which("ninja") and not (build_dir / "CMakeCache.txt").exists():
            configure += ["-G", "Ninja"]
        if shutil.which("ccache"):
            configure.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
        configure += shlex.split(os.environ.get("CMAKE_ARGS", ""))
        subprocess.run(configure, check=True)
        jobs = str(self.parallel or os.cpu_count() or 1)
        subprocess.run(
            ["cmake", "--build", str(build_dir), "--target", "_tavoli", "--parallel", jobs],
            check=True,
        )
        built = sorted((build_dir / "python" / "tavoli").glob("_tavoli*.so"))
        if not built:
            raise RuntimeError("the CMake build made no _tavoli module")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)
        # PDF pages are rendered by a module the extension opens from its own folder.
        shutil.copyfile(build_dir / "python" / "tavoli" / "tavoli-pdf.so",
                        target.parent / "tavoli-pdf.so")


setup(ext_modules=[CMakeExtension("tavoli._tavoli")], cmdclass={"build_ext": CMakeBuild})
