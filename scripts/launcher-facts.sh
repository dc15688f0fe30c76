# The launcher's facts that the kit and the tests go by, in one place
# outside src/: bash sources this file, scripts/kit/launcherfacts.py reads
# it for the kit. src/ stays the truth; tests/kit/launcherfacts_test.py
# reads each fact from src/ and fails when one here differs.
# One KEY=value a line, the value plain or in double quotes (no $, no `).
#
#   . scripts/launcher-facts.sh

# The class and title of the launcher's hidden watch window (its timer
# makes the looks for the installer; the recorder notes it by its class).
WATCH_CLASS=QorpdfCDWClass
WATCH_TITLE="corvane setup"
# What the launcher watches for when the disc's settings say nothing:
# Class= with Version 4 or 5, Wnd1= and Wnd2= with any other.
DEFAULT_CLASS=InstallShield_Win
DEFAULT_WND1="InstallShield Wizard"
DEFAULT_WND2="Netopsystems FEAD Optimizer"
# The class of every dialog of Windows Installer's (a package's wizard).
PACKAGE_CLASS=MsiDialogCloseClass
# The watch window's timer: one look every TICK_MS.
TICK_MS=5000
# The first cyclic check (the reader tried) and the time-out, in seconds
# from the watch's start (or its first look that found the installer).
CYCLIC_S=200
TIME_OUT_S=900
# The languages whose users are told to restart instead of being watched
# for (Japanese, Simplified Chinese).
RESTART_LANGUAGES="12 13"
# Version= when the settings give none: the reader's required major.
DEFAULT_VERSION=4
