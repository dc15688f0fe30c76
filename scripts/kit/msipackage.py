"""A Windows Installer package on the disc, read with Debian's msitools
(msiinfo): that it is a Windows Installer database, and the product it
installs (the Property table's ProductName, ProductVersion, Manufacturer).
"""
import shutil
import subprocess

import launcherfacts

# Every Windows Installer database is an OLE compound file.
COMPOUND = b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"
MSIINFO = "msiinfo"
# The launcher starts a package with the system's msiexec.
MSIEXEC = "C:\\WINDOWS\\system32\\msiexec.exe"
# The class of every dialog Windows Installer shows: the launcher's default
# Class for a package, and one it follows page by page.
DIALOG_CLASS = launcherfacts.PACKAGE_CLASS


class NotAPackage(Exception):
    """The file is no Windows Installer package; the text says why."""


class NoTool(Exception):
    """msiinfo is not there to read the package."""


def is_package_name(name):
    return name.strip().lower().endswith(".msi")


def read(path):
    """{ProductName, ProductVersion, Manufacturer} of the package at path
    (a key missing from its Property table is ""). Raises NotAPackage with
    the reason, or NoTool."""
    try:
        with open(path, "rb") as f:
            head = f.read(8)
    except OSError as e:
        raise NotAPackage("it cannot be read (%s)" % (e.strerror or e))
    if not shutil.which(MSIINFO):
        raise NoTool("no msiinfo to read it (scripts/install-deps.sh installs msitools)")
    try:
        run = subprocess.run([MSIINFO, "export", path, "Property"], capture_output=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired) as e:
        raise NoTool("msiinfo could not run (%s)" % e)
    if run.returncode != 0:
        raise NotAPackage("it is not a Windows Installer database: msiinfo cannot open it (%s)" % (
            "it is not an OLE compound file, as every package is" if head != COMPOUND else
            "a compound file, but damaged, cut short or of another kind"))
    props = {}
    # The export: a header of three lines (names, types, table), then
    # one Property<TAB>Value line each.
    for line in run.stdout.decode("utf-8", "replace").splitlines()[3:]:
        key, _, value = line.partition("\t")
        props[key] = value.rstrip("\r")
    if not props.get("ProductName") and not props.get("ProductCode"):
        raise NotAPackage("its Property table names no product (no ProductName, no ProductCode): it is no "
                          "installation package")
    return {k: props.get(k, "") for k in ("ProductName", "ProductVersion", "Manufacturer")}


def installs_acrobat(product):
    name = ("%s %s" % (product.get("ProductName", ""), product.get("Manufacturer", ""))).upper()
    return "ACROBAT" in name or ("ADOBE" in name and "READER" in name)


def describe(product):
    return "ProductName %s, ProductVersion %s, Manufacturer %s" % (
        product["ProductName"] or "(none)", product["ProductVersion"] or "(none)", product["Manufacturer"] or "(none)")
