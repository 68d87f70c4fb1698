# The package egyptiens built by the project's CMake: its compiled part,
# egyptiens._noyau, over the program's own libraries, for the Python that
# runs the build (pip's), then copied where setuptools puts extensions. The
# version is the program's, read from CMakeLists.txt. The build's files go
# to build-pip/, beside the program's build/.
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

RACINE = Path(__file__).resolve().parent


def version_du_programme():
    texte = (RACINE / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(egyptiens VERSION ([0-9.]+)", texte)[1]


class ConstruireParCMake(build_ext):
    def build_extension(self, ext):
        dossier = Path(self.build_temp).resolve() / "cmake"
        etapes = [
            ["cmake", "-S", str(RACINE), "-B", str(dossier), "-DCMAKE_BUILD_TYPE=Release",
             f"-DPython_EXECUTABLE={sys.executable}", "-DEGYPTIENS_TESTS=OFF", "-DEGYPTIENS_BENCH=OFF"],
            ["cmake", "--build", str(dossier), "--target", "egyptiens_python", "-j", str(os.cpu_count() or 1)],
        ]
        for etape in etapes:
            if subprocess.run(etape).returncode != 0:
                sys.exit("egyptiens : la compilation par CMake a échoué (les bibliothèques et pybind11 "
                         "s'installent par scripts/installer-dependances.sh)")
        fait = next((dossier / "python" / "egyptiens").glob("_noyau.*.so"), None)
        if fait is None:
            sys.exit("egyptiens : CMake n'a pas fait le module _noyau (pybind11-dev et python3-dev manquent-ils ?)")
        cible = Path(self.get_ext_fullpath(ext.name))
        cible.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(fait, cible)


setup(
    version=version_du_programme(),
    packages=["egyptiens"],
    package_dir={"": "src/python"},
    package_data={"egyptiens": ["_noyau.pyi", "py.typed"]},
    ext_modules=[Extension("egyptiens._noyau", sources=[])],
    cmdclass={"build_ext": ConstruireParCMake},
    options={"build": {"build_base": "build-pip"}, "egg_info": {"egg_base": "build-pip"}},
)
