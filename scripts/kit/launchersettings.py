"""The disc's launcher in the report's model, and its settings as the
launcher reads them: what the roads are planned from (roadplan.py) and read
back against (roadread.py)."""
import re

import installerwindows
import launcherfacts
import msipackage


def number(text, default):
    """A number as Windows reads it: the leading digits, else the default."""
    m = re.match(r"\s*(\d+)", text or "")
    return int(m.group(1)) if m else default


def launcher_of(model):
    """The first launcher of the disc that has a settings file, else None."""
    for launcher in model["launchers"]:
        if launcher.get("settings_file"):
            return launcher
    return None


def setting(launcher, key):
    for s in launcher["settings"]:
        if s["key"].lower() == key.lower():
            return s["value"]
    return ""


def required_version(launcher):
    """Version= as the launcher reads it: the reader's required major."""
    return number(setting(launcher, "Version"), launcherfacts.DEFAULT_VERSION)


def told_to_restart(language):
    """Whether the launcher tells a user of this language to restart, and
    does not watch the installer for them."""
    return language in launcherfacts.RESTART_LANGUAGES


def given(launcher, key):
    """Whether the settings file gives the key a value (not the default)."""
    return any(s["key"].lower() == key.lower() and s["value"] and "default" not in s.get("source", "")
               for s in launcher["settings"])


def document_name(launcher):
    """The document's file name, as the launcher joins it."""
    pdf = setting(launcher, "PDF")
    return re.split(r"[\\/]", pdf)[-1] if pdf else ""


def disc_path(launcher, rel):
    """A path relative to the launcher's folder as the disc (D:) spells it,
    tidied as Windows tidies it; "" for no path."""
    parts = []
    for p in re.split(r"[\\/]+", "%s\\%s" % ("\\".join(launcher["path"].split("\\")[:-1]), rel)):
        if p in ("", "."):
            continue
        if p == "..":
            parts = parts[:-1]
        else:
            parts.append(p.rstrip(". "))
    return "D:\\" + "\\".join(parts) if rel.strip() else ""


def installs_package(launcher):
    """Whether the disc's installer (AppPath) is a Windows Installer package."""
    return msipackage.is_package_name(setting(launcher, "AppPath"))


def watching(launcher):
    """What the launcher watches the installer by, as it reads its settings:
    (version, class, wnd1, wnd2); version 5 stands for "by class". A
    package's dialogs are watched by their class whatever Version says,
    unless Wnd1 and Wnd2 are both set."""
    version = required_version(launcher)
    cls, wnd1, wnd2 = (setting(launcher, k) for k in ("Class", "Wnd1", "Wnd2"))
    if installs_package(launcher):
        if given(launcher, "Wnd1") and given(launcher, "Wnd2"):
            return 6, cls, wnd1, wnd2
        return 5, cls or msipackage.DIALOG_CLASS, wnd1, wnd2
    if installerwindows.by_class(version):
        return version, cls or launcherfacts.DEFAULT_CLASS, wnd1, wnd2
    return version, cls, wnd1 or launcherfacts.DEFAULT_WND1, wnd2 or launcherfacts.DEFAULT_WND2
