#!/usr/bin/env python3
"""scripts/check-layers against includes planted in a copy of the project.

Each row puts a new file holding one include into a folder of the copy; the check must fail
naming that file, the include as written and why, and nothing else. The untouched copy passes.
Both ways of finding the include folders are tried: the build's compile commands and, as on a
fresh checkout before the first build, the libraries' pkg-config folders.

    PlantedIncludes.py SOURCE-ROOT BUILD-DIR
"""
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

# (the planted file under Sources/, the include line, why the check refuses it)
PLANTS = [
    ("Parvel/Panes/PlantedAngle.cpp", "<Platform/Files/Files.h>", "ParvelUI may not include Platform"),
    ("Parvel/Panes/PlantedRelative.cpp", '"../../Platform/Files/Files.h"', "ParvelUI may not include Platform"),
    ("ParvelCore/Model/PlantedUpward.cpp", '"../Builder/CloneBundleBuilder.h"',
     "ParvelCore/Builder/ is above ParvelCore/Model/ in ParvelCore"),
    ("ParvelCore/Model/PlantedWidgets.cpp", "<QtWidgets/QLabel>", "ParvelCore has no widgets"),
    ("Parvel/ViewModel/PlantedWidgetFile.cpp", "<qlabel.h>", "ParvelStudioModel has no widgets"),
    ("Parvel/Panes/PlantedWebEngine.cpp", "<QWebEngineView>", "only the web-app module uses the web engine"),
    ("ParvelCore/Runtime/PlantedSignal.cpp", "<signal.h>", "POSIX is only for Platform"),
    ("VantoKit/Foundation/PlantedPoll.cpp", "<poll.h>", "POSIX is only for Platform"),
    ("ParvelCLI/PlantedQuotedSystem.cpp", '"sys/wait.h"', "POSIX is only for Platform"),
    ("ParvelLauncher/PlantedLinux.cpp", "<linux/fs.h>", "Linux is only for Platform"),
    ("ParvelLauncher/Proxy/PlantedBus.cpp", "<QDBusConnection>", "D-Bus is only for Platform"),
    ("Parvel/ViewModel/PlantedGio.cpp", "<gio/gio.h>", "GIO is only for Platform"),
    ("ParvelCLI/PlantedSecret.cpp", "<libsecret/secret.h>", "libsecret is only for Platform"),
    ("ParvelCore/Builder/PlantedX11.cpp", "<X11/Xlib.h>", "X11 is only for Platform"),
]


def run_check(root, copy, build):
    result = subprocess.run([sys.executable, str(root / "scripts/check-layers"), "--root", str(copy), "--build", build],
                            capture_output=True, text=True)
    return result.returncode, result.stdout.splitlines()


def main():
    root, build = Path(sys.argv[1]), sys.argv[2]
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        copy = Path(scratch) / "project"
        shutil.copytree(root / "Sources", copy / "Sources")
        shutil.copy(root / "HACKING.md", copy / "HACKING.md")
        for name, folders in (("the build's compile commands", build), ("pkg-config", str(Path(scratch) / "no-build"))):
            code, lines = run_check(root, copy, folders)
            if code != 0:
                problems.append(f"with {name}, the untouched copy fails:\n  " + "\n  ".join(lines))
            for file, include, _ in PLANTS:
                (copy / "Sources" / file).write_text(f"#include {include}\n", encoding="utf-8")
            code, lines = run_check(root, copy, folders)
            expected = {f"Sources/{file}: includes {include[1:-1]}: {why}" for file, include, why in PLANTS}
            for line in sorted(expected - set(lines)):
                problems.append(f"with {name}, not reported: {line}")
            for line in lines:
                if line not in expected and not line.startswith("check-layers:"):
                    problems.append(f"with {name}, reported besides: {line}")
            if code != 1:
                problems.append(f"with {name}, the planted copy exits with {code}, not 1")
            for file, _, _ in PLANTS:
                (copy / "Sources" / file).unlink()
    for problem in problems:
        print(problem)
    print(f"{len(PLANTS)} planted includes, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
