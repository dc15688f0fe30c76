"""The launcher's facts (scripts/launcher-facts.sh) for the kit: the watch
window's class and title, the default classes and titles, the package
class, the tick, the cyclic check, the time-out, the restart languages and
the default Version.

  import launcherfacts
  launcherfacts.WATCH_CLASS, launcherfacts.TICK (seconds), ...
"""
import os
import re

FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "launcher-facts.sh")


def read(path=FILE):
    """The file's KEY=value lines as {KEY: text}; a line of another form
    (one bash would read otherwise) is refused with ValueError."""
    facts = {}
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            m = re.match(r'^([A-Z][A-Z0-9_]*)=(?:"([^"$`\\]*)"|([^\s"\'$`\\#;&|<>()]*))$', line)
            if not m:
                raise ValueError("%s:%d: not a KEY=value line: %s" % (path, n, line))
            facts[m.group(1)] = m.group(2) if m.group(2) is not None else m.group(3)
    return facts


def clock(seconds):
    """A span as the launcher's user feels it: "3 min 20 s", "15 min", "4 s"."""
    m, s = divmod(int(round(seconds)), 60)
    return ("%d min %d s" % (m, s) if s else "%d min" % m) if m else "%d s" % s


_FACTS = read()
WATCH_CLASS = _FACTS["WATCH_CLASS"]
WATCH_TITLE = _FACTS["WATCH_TITLE"]
DEFAULT_CLASS = _FACTS["DEFAULT_CLASS"]
DEFAULT_WND1 = _FACTS["DEFAULT_WND1"]
DEFAULT_WND2 = _FACTS["DEFAULT_WND2"]
PACKAGE_CLASS = _FACTS["PACKAGE_CLASS"]
TICK = int(_FACTS["TICK_MS"]) / 1000.0
CYCLIC = float(_FACTS["CYCLIC_S"])
TIME_OUT = float(_FACTS["TIME_OUT_S"])
RESTART_LANGUAGES = tuple(int(n) for n in _FACTS["RESTART_LANGUAGES"].split())
DEFAULT_VERSION = int(_FACTS["DEFAULT_VERSION"])
