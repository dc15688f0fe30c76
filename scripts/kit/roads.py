#!/usr/bin/python3
"""The roads of scripts/try-disc.sh: what each run of the disc's launcher is
given (plan, scripts/kit/roadplan.py), and what it showed and started, read
back into the report's model (collect, scripts/kit/roadread.py).
scripts/kit/roads.sh runs them under Wine.

  roads.py plan MODEL DISC WORK TOOLS    prints roads.sh's plan (shell)
  roads.py collect MODEL WORK OUT        adds the roads and their problems
                                         to MODEL; screenshots are given
                                         relative to OUT, the report's folder

The installer runs for INSTALLER_WAIT seconds at most (longer at a slow
pace), and the launcher for LAUNCHER_GRACE seconds after the installer has
ended.

Exit codes: 0 done; 2 could not run (no launcher with settings, bad files,
a package on the disc that is no Windows Installer package).
"""
import json
import sys

from roadplan import plan
from roadread import collect


def main(argv):
    try:
        if len(argv) == 6 and argv[1] == "plan":
            with open(argv[2], encoding="utf-8") as f:
                return plan(json.load(f), *argv[3:])
        if len(argv) == 5 and argv[1] == "collect":
            with open(argv[2], encoding="utf-8") as f:
                model = json.load(f)
            rc = collect(model, argv[3], argv[4])
            with open(argv[2], "w", encoding="utf-8") as f:
                json.dump(model, f, indent=1, ensure_ascii=False)
            return rc
    except (OSError, ValueError, KeyError) as e:
        sys.stderr.write("roads.py: %s\n" % e)
        return 2
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
