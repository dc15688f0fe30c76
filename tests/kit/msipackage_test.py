#!/usr/bin/python3
"""A Windows Installer package read with msiinfo (scripts/kit/msipackage.py):
a small package made with this machine's wixl gives its product; a file
that is no package, a compound file cut short, an empty file each give the
reason; without msiinfo the kit says it cannot read it.

  python3 tests/kit/msipackage_test.py
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "kit"))
import msipackage  # noqa: E402

WXS = """<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="%s" Language="1033" Version="%s" Manufacturer="%s"
           UpgradeCode="6B1C0E5A-43F2-4C3B-9D8E-2A7F51C0D4B1">
    <Package InstallerVersion="200" Compressed="yes" />
    <Media Id="1" Cabinet="a.cab" EmbedCab="yes" />
    <Directory Id="TARGETDIR" Name="SourceDir"><Directory Id="ProgramFilesFolder"><Directory Id="D" Name="R">
      <Component Id="C" Guid="6B1C0E5A-43F2-4C3B-9D8E-2A7F51C0D4B2"><File Id="F" Name="a.txt" Source="a.txt" KeyPath="yes" /></Component>
    </Directory></Directory></Directory>
    <Feature Id="All" Level="1"><ComponentRef Id="C" /></Feature>
  </Product>
</Wix>
"""


@unittest.skipUnless(shutil.which("wixl") and shutil.which("msiinfo"), "no wixl or msiinfo (scripts/install-deps.sh)")
class Read(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp()
        with open(os.path.join(cls.dir, "a.txt"), "w") as f:
            f.write("x\n")
        cls.packages = {}
        for name, product, version, maker in (("reader", "Tiny Reader 2", "2.1.0", "Kit tests"),
                                              ("acrobat", "Adobe Acrobat Reader DC", "15.7.0", "Adobe Systems")):
            with open(os.path.join(cls.dir, name + ".wxs"), "w") as f:
                f.write(WXS % (product, version, maker))
            subprocess.run(["wixl", "-o", name + ".msi", name + ".wxs"], cwd=cls.dir, check=True,
                           capture_output=True)
            cls.packages[name] = os.path.join(cls.dir, name + ".msi")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def test_a_package_gives_its_product(self):
        got = msipackage.read(self.packages["reader"])
        self.assertEqual(got, {"ProductName": "Tiny Reader 2", "ProductVersion": "2.1.0", "Manufacturer": "Kit tests"})
        self.assertFalse(msipackage.installs_acrobat(got))
        self.assertTrue(msipackage.installs_acrobat(msipackage.read(self.packages["acrobat"])))

    def test_files_that_are_no_package(self):
        with open(self.packages["reader"], "rb") as f:
            whole = f.read()
        cases = [  # name, bytes, the reason's end
            ("text", b"not a package\n", "it is not an OLE compound file, as every package is)"),
            ("empty", b"", "it is not an OLE compound file, as every package is)"),
            ("cut short", whole[:4000], "a compound file, but damaged, cut short or of another kind)"),
        ]
        for name, data, why in cases:
            with self.subTest(name):
                path = os.path.join(self.dir, name + ".msi")
                with open(path, "wb") as f:
                    f.write(data)
                with self.assertRaises(msipackage.NotAPackage) as e:
                    msipackage.read(path)
                self.assertTrue(str(e.exception).startswith("it is not a Windows Installer database: msiinfo "
                                                            "cannot open it ("), str(e.exception))
                self.assertTrue(str(e.exception).endswith(why), str(e.exception))

    def test_without_msiinfo(self):
        old = msipackage.MSIINFO
        msipackage.MSIINFO = "msiinfo-that-is-not-there"
        try:
            with self.assertRaises(msipackage.NoTool):
                msipackage.read(self.packages["reader"])
        finally:
            msipackage.MSIINFO = old


if __name__ == "__main__":
    unittest.main(verbosity=1)
