#!/usr/bin/env python3
"""The Windows package as a user gets it, tried under Wine in a prefix of its own.

  tests/package/package_test.py --build WINBUILD --probe LUMBRACK-PROBE.EXE
                                [--junit FILE] [--keep] [--screenshot FILE]

scripts/package makes the zip and the installer of the Windows build WINBUILD
(as it stands) in a temporary folder. Then, in a Wine prefix made there for this
test (HOME, the XDG folders and the prefix all inside the temporary folder, the
menu builder disabled, so that nothing lands outside it):
  - the zip, unpacked into a folder whose path holds a space and Chinese
    characters: Lumbrack.exe SHEET.png shows the sheet, every row of it listed;
    lumbrack-list.exe lists the same rows;
  - the installer, run with /S: the files, the Start-menu shortcut, the uninstall
    entry, the ProgID and the OpenWithProgids values where they belong, nothing
    else written and no type's default program changed;
  - the installed Lumbrack.exe started through the command the ProgID holds
    shows the sheet;
  - the uninstaller, run with /S _?=INSTDIR (so that it is waited for) and then
    removed, leaves none of the files, keys or values the installer wrote, and
    everything that was there before.
Every Wine step has a time limit; the prefix's wineserver is ended at the end
and the temporary folder removed (unless --keep). Without a display it runs in
a virtual one (xvfb-run -a). --junit writes one JUnit test case per check.
--screenshot saves the window opened through the ProgID (ImageMagick's import).
"""

import argparse
import glob
import hashlib
import os
import plistlib
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback
import xml.etree.ElementTree as ET
import zipfile

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

FILES = ["Lumbrack.exe", "lumbrack-list.exe", "lumbrack-unpack.exe", "README.txt", "LICENSE", "NOTICES.txt"]
UNINSTALLER = "Uninstall.exe"
PROGID = "Lumbrack.SpriteSheet"
PUBLISHER = "The Lumbrack authors"
# The sheet and every descriptor format Lumbrack reads: "Open with Lumbrack".
EXTENSIONS = [".png", ".plist", ".json", ".xml", ".atlas", ".tpsheet", ".tpset", ".paper2dsprites", ".css"]
CLASSES = r"HKEY_CURRENT_USER\Software\Classes"
UNINSTALL = r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall"
OUR_UNINSTALL_KEY = UNINSTALL + r"\Lumbrack"
# Values of another program, there before the installer runs: they must stay.
FOREIGN = [
    (CLASSES + r"\.png", "", "REG_SZ", "Other.Picture"),
    (CLASSES + r"\.png\OpenWithProgids", "Other.Viewer", "REG_SZ", ""),
    (CLASSES + r"\.json", "", "REG_SZ", "Other.Text"),
]
UNPACK_FOLDER = "Lumbrack 试用/解压 包"  # below C:\, a space and Chinese characters in it
SHEET = "示例 精灵表"  # the sample sheet, copied under this name


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


class Results:
    """The checks, in order; a check that cannot run after an earlier failure fails too."""

    def __init__(self):
        self.cases = []  # (name, failure text or None, seconds)
        self.blocked_by = None

    def run(self, name, body):
        start = time.monotonic()
        if self.blocked_by:
            self.cases.append((name, f"not reached: {self.blocked_by} failed", 0.0))
            print(f"-- {name}: not reached", flush=True)
            return None
        try:
            value = body()
        except Failure as e:
            failure = str(e)
        except Exception:  # anything else is a failure of the check, with its trace
            failure = traceback.format_exc()
        else:
            self.cases.append((name, None, time.monotonic() - start))
            print(f"-- {name}: ok ({time.monotonic() - start:.1f} s)", flush=True)
            return value
        self.cases.append((name, failure, time.monotonic() - start))
        print(f"-- {name}: FAILED\n{failure}", flush=True)
        return None

    def run_or_block(self, name, body):
        """As run, but the checks after it are not tried when it fails."""
        count = len(self.cases)
        value = self.run(name, body)
        if self.cases[count][1] is not None and not self.blocked_by:
            self.blocked_by = name
        return value

    def write_junit(self, path):
        failures = sum(1 for _, f, _ in self.cases if f)
        suites = ET.Element("testsuites", name="package")
        suite = ET.SubElement(suites, "testsuite", name="package", tests=str(len(self.cases)),
                              failures=str(failures))
        for name, failure, seconds in self.cases:
            case = ET.SubElement(suite, "testcase", name=name, classname="package", status="run",
                                 result="completed", time=f"{seconds:.1f}")
            if failure:
                ET.SubElement(case, "failure", message=failure.splitlines()[0][:200]).text = failure
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        ET.ElementTree(suites).write(path, encoding="utf-8", xml_declaration=True)

    def failed(self):
        return any(f for _, f, _ in self.cases)


class Prefix:
    """A Wine prefix of the test's own, in its temporary folder."""

    def __init__(self, root):
        self.root = root
        self.path = os.path.join(root, "prefix")
        home = os.path.join(root, "home")
        for d in ("", ".config", ".local/share", ".cache"):
            os.makedirs(os.path.join(home, d), exist_ok=True)
        self.env = dict(os.environ)
        self.env.update({
            "WINEPREFIX": self.path,
            "WINEARCH": "win64",
            "WINEDEBUG": "-all",
            # No Mono or Gecko prompts; no menu entries or file associations made
            # on the Unix side.
            "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local/share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "LANG": "zh_CN.UTF-8",
            "LC_ALL": "zh_CN.UTF-8",
        })
        if subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower().find("zh_cn.utf") < 0:
            self.env["LANG"] = self.env["LC_ALL"] = "C.UTF-8"
        self.logs = os.path.join(root, "logs")
        os.makedirs(self.logs, exist_ok=True)
        self.count = 0

    def run(self, argv, timeout, stdin=subprocess.DEVNULL):
        """(exit code, standard output, standard error) of a command in the prefix.

        The output goes through files, not pipes: a Wine process started meanwhile
        (the server, the desktop) may inherit the handles and outlive the command."""
        self.count += 1
        out_path = os.path.join(self.logs, f"{self.count:02d}.out")
        err_path = os.path.join(self.logs, f"{self.count:02d}.err")
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            proc = subprocess.Popen(argv, env=self.env, stdin=stdin, stdout=out, stderr=err)
            try:
                code = proc.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
                raise Failure(f"{' '.join(argv)}: still running after {timeout} s")
        with open(out_path, "rb") as f:
            out_text = f.read().decode("utf-8", "replace")
        with open(err_path, "rb") as f:
            err_text = f.read().decode("utf-8", "replace")
        return code, out_text, err_text

    def wine(self, args, timeout):
        return self.run(["wine"] + args, timeout)

    def create(self):
        os.makedirs(self.path)
        code, _, err = self.run(["wineboot", "-i"], 300)
        self.run(["wineserver", "-w"], 120)
        expect(os.path.isdir(os.path.join(self.path, "drive_c", "windows")),
               f"wineboot -i made no prefix (exit {code}): {err[-2000:]}")
        fonts = os.path.join(self.path, "drive_c", "windows", "Fonts")
        os.makedirs(fonts, exist_ok=True)
        for font in glob.glob("/usr/share/wine/fonts/*.[tT][tT][fF]"):
            target = os.path.join(fonts, os.path.basename(font))
            if not os.path.exists(target):
                os.symlink(font, target)
        # Without a window manager, no handshake on closing a captioned window.
        self.reg(["add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed", "/t", "REG_SZ", "/d", "N", "/f"])
        # A server that stays, started with no handle of ours.
        subprocess.run(["wineserver", "-p"], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        self.run(["wine", "wineboot"], 120)

    def reg(self, args, timeout=60):
        code, out, err = self.wine(["reg"] + args, timeout)
        expect(code == 0, f"wine reg {' '.join(args)}: exit {code} {err.strip()}")
        return out

    def end(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        subprocess.run(["wineserver", "-w"], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)

    def drive_c(self, *parts):
        return os.path.join(self.path, "drive_c", *parts)

    def windows_path(self, unix_path):
        rel = os.path.relpath(unix_path, self.drive_c())
        expect(not rel.startswith(".."), f"{unix_path} is not on drive C:")
        return "C:\\" + rel.replace("/", "\\")

    def user_folder(self):
        users = [u for u in glob.glob(self.drive_c("users", "*")) if os.path.basename(u) != "Public"]
        expect(len(users) == 1, f"one user's folder expected in {self.drive_c('users')}: {users}")
        return users[0]

    def registry(self, key):
        """{key (lower case): {value name (lower case, "" for the default): text}} below key."""
        path = os.path.join(self.logs, "export.reg")
        if os.path.exists(path):
            os.remove(path)
        code, _, _ = self.wine(["reg", "export", key, path, "/y"], 60)
        if code != 0 or not os.path.exists(path):
            return {}  # the key does not exist
        return parse_reg(path)


def parse_reg(path):
    with open(path, "rb") as f:
        data = f.read()
    text = data.decode("utf-16") if data.startswith(b"\xff\xfe") else data.decode("utf-8-sig")
    text = re.sub(r"\\\r?\n\s*", "", text)  # a long value goes on over lines ending in a backslash
    keys, current = {}, None
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            current = keys.setdefault(line[1:-1].lower(), {})
        elif current is not None and line:
            m = re.match(r'^(@|"((?:[^"\\]|\\.)*)")=(.*)$', line)
            if m:
                name = "" if m.group(1) == "@" else m.group(2).replace('\\"', '"').replace("\\\\", "\\")
                current[name.lower()] = m.group(3)
    return keys


def reg_string(text):
    """The text of a REG_SZ as reg export writes it: "..." with \\ and \" escaped."""
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def registry_items(keys):
    """Every key and every value as a comparable item."""
    items = set()
    for key, values in keys.items():
        items.add((key, None, None))
        for name, value in values.items():
            items.add((key, name, value))
    return items


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def sheet_frames():
    """The sample sheet's sprite names, read from its descriptor by Python's own reader."""
    with open(os.path.join(TOP, "examples", "sample.plist"), "rb") as f:
        return sorted(plistlib.load(f)["frames"].keys())


def parse_probe(out):
    said = {}
    for line in out.splitlines():
        key, _, value = line.partition(": ")
        said.setdefault(key.rstrip(":"), value)
    return said


class PackageTest:
    def __init__(self, opts, root):
        self.opts = opts
        self.root = root
        self.build = os.path.abspath(opts.build)
        self.dist = os.path.join(root, "dist")
        self.prefix = Prefix(root)
        self.frames = sheet_frames()
        self.version = None
        self.zip = self.setup = None

    # ---- the package ----

    def make_package(self):
        cache = open(os.path.join(self.build, "CMakeCache.txt"), encoding="utf-8").read()
        m = re.search(r"^CMAKE_PROJECT_VERSION:\w+=(\S+)$", cache, re.M)
        expect(m, "no project version in the build's CMakeCache.txt")
        self.version = m.group(1)
        proc = subprocess.run([os.path.join(TOP, "scripts", "package"), "--no-build", "--build", self.build,
                               "--dist", self.dist], capture_output=True, text=True, timeout=600)
        print(proc.stdout, end="", flush=True)
        expect(proc.returncode == 0, f"scripts/package failed ({proc.returncode}):\n{proc.stdout}\n{proc.stderr}")
        self.zip = os.path.join(self.dist, f"Lumbrack-{self.version}-win64.zip")
        self.setup = os.path.join(self.dist, f"Lumbrack-{self.version}-setup.exe")
        for f in (self.zip, self.setup):
            expect(os.path.isfile(f), f"scripts/package wrote no {f}")
        with zipfile.ZipFile(self.zip) as z:
            names = z.namelist()
            expect(sorted(names) == sorted(FILES), f"the zip holds {names}, expected {FILES}")
            for exe in FILES[:3]:
                expect(hashlib.sha256(z.read(exe)).hexdigest() == sha256(os.path.join(self.build, "bin", exe)),
                       f"{exe} in the zip is not the build's")
            readme = z.read("README.txt").decode("utf-8-sig")
            expect(f"Lumbrack {self.version}" in readme, "the user's README does not name the version")
            expect("导入PNG" in readme and "lumbrack-unpack" in readme, "the user's README lacks its sections")
            expect("\r\n" in readme and "\n" not in readme.replace("\r\n", ""), "README.txt lines do not end in CRLF")
            license_text = z.read("LICENSE").decode("utf-8")
            expect("MIT License" in license_text and "The Lumbrack authors" in license_text, "LICENSE is not MIT")
            notices = z.read("NOTICES.txt").decode("utf-8-sig")
            for said in ("Jean-loup Gailly", "Niels Lohmann", "mingw-w64", "winpthreads",
                         "GCC RUNTIME LIBRARY EXCEPTION"):
                expect(said in notices, f"NOTICES.txt does not name {said}")

    def check_imports(self):
        exes = [os.path.join(self.build, "bin", f) for f in FILES[:3]] + [self.setup]
        checker = os.path.join(TOP, "scripts", "check-imports")
        proc = subprocess.run([checker] + exes, capture_output=True, text=True, timeout=120)
        print(proc.stdout, end="", flush=True)
        expect(proc.returncode == 0, f"check-imports: {proc.stderr}")
        expect(len(proc.stdout.splitlines()) == len(exes), f"one line per program expected: {proc.stdout}")
        # The check can fail, and names the DLL: with kernel32 the only system DLL,
        # Lumbrack.exe's user32 is foreign.
        proc = subprocess.run([checker, "--system-dlls", "kernel32.dll", exes[0]], capture_output=True, text=True,
                              timeout=120)
        expect(proc.returncode == 1 and re.search(r"imports USER32\.dll", proc.stderr, re.I),
               f"a foreign DLL was not named: {proc.returncode} {proc.stderr}")

    # ---- the zip ----

    def unpack_zip(self):
        self.prefix.create()
        folder = self.prefix.drive_c(*UNPACK_FOLDER.split("/"))
        os.makedirs(folder)
        with zipfile.ZipFile(self.zip) as z:
            z.extractall(folder)
        for ext in (".png", ".plist"):
            shutil.copyfile(os.path.join(TOP, "examples", "sample" + ext), os.path.join(folder, SHEET + ext))
        self.unpacked = folder

    def probe(self, mode, what, sheet, hold=False, screenshot=None):
        """What lumbrack-probe reports of the window opened on sheet."""
        argv = ["wine", self.opts.probe, mode, what, sheet] + (["--hold"] if hold else [])
        if not hold:
            code, out, err = self.prefix.run(argv, 180)
            said = parse_probe(out)
            said["code"] = code
            said["output"] = out + err
            return said
        # Held open: wait for "ready", take the screenshot, then let it close.
        out_path = os.path.join(self.prefix.logs, "probe-hold.out")
        with open(out_path, "wb") as out:
            proc = subprocess.Popen(argv, env=self.prefix.env, stdin=subprocess.PIPE, stdout=out,
                                    stderr=subprocess.STDOUT)
            deadline = time.monotonic() + 150
            text = ""
            while time.monotonic() < deadline and proc.poll() is None:
                with open(out_path, "rb") as f:
                    text = f.read().decode("utf-8", "replace")
                if "\nready:" in "\n" + text:
                    break
                time.sleep(0.2)
            if "\nready:" in "\n" + text and screenshot:
                self.take_screenshot(parse_probe(text).get("window", ""), screenshot)
            try:
                proc.stdin.write(b"\n")
                proc.stdin.close()
            except OSError:
                pass
            try:
                code = proc.wait(timeout=60)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
                raise Failure("lumbrack-probe did not end within 60 s")
        with open(out_path, "rb") as f:
            out = f.read().decode("utf-8", "replace")
        said = parse_probe(out)
        said["code"] = code
        said["output"] = out
        return said

    def take_screenshot(self, geometry, target):
        full = target + ".full.png"
        subprocess.run(["import", "-display", os.environ["DISPLAY"], "-window", "root", full], timeout=60,
                       capture_output=True)
        if os.path.exists(full):
            crop = ["-crop", geometry, "+repage"] if re.match(r"^\d+x\d+\+-?\d+\+-?\d+$", geometry) else []
            subprocess.run(["convert", full] + crop + [target], timeout=60, capture_output=True)
            os.remove(full)
        print(f"screenshot: {target}", flush=True)

    def expect_shown(self, said, program):
        expect(said["code"] == 0, f"lumbrack-probe exit {said['code']}:\n{said['output']}")
        expect(said.get("rows") == str(len(self.frames)),
               f"rows listed: {said.get('rows')}, expected {len(self.frames)}:\n{said['output']}")
        expect(said.get("program", "").lower() == program.lower(),
               f"the program started is {said.get('program')}, expected {program}")
        expect(said.get("file", "") != "" and said.get("info", "") != "", f"nothing shown:\n{said['output']}")

    def zip_shows_sheet(self):
        exe = self.prefix.windows_path(os.path.join(self.unpacked, "Lumbrack.exe"))
        sheet = self.prefix.windows_path(os.path.join(self.unpacked, SHEET + ".png"))
        said = self.probe("--exe", exe, sheet)
        print(said["output"], end="", flush=True)
        self.expect_shown(said, exe)

    def zip_lists(self):
        lister = self.prefix.windows_path(os.path.join(self.unpacked, "lumbrack-list.exe"))
        descriptor = self.prefix.windows_path(os.path.join(self.unpacked, SHEET + ".plist"))
        code, out, err = self.prefix.wine([lister, descriptor], 120)
        expect(code == 0, f"lumbrack-list.exe exit {code}: {err}")
        rows = out.splitlines()
        expect(len(rows) == len(self.frames), f"{len(rows)} rows listed, expected {len(self.frames)}")
        names = sorted(row.split("\t")[1] for row in rows)
        expect(names == self.frames, f"names listed {names}, expected {self.frames}")
        code, out, err = self.prefix.wine([lister, "--version"], 60)
        expect(code == 0 and out == f"lumbrack-list {self.version}\n", f"--version said {out!r} {err!r}")

    # ---- the installer ----

    def snapshot(self):
        return registry_items(self.prefix.registry(CLASSES)) | registry_items(self.prefix.registry(UNINSTALL))

    def install(self):
        for key, name, kind, data in FOREIGN:
            self.prefix.reg(["add", key] + (["/v", name] if name else ["/ve"]) + ["/t", kind, "/d", data, "/f"])
        self.before = self.snapshot()
        for key, name, kind, data in FOREIGN:
            expect((key.lower(), name.lower(), reg_string(data)) in self.before, f"seeded {key} {name} not read back")
        setup = self.prefix.windows_path(self.copy_to_c(self.setup))
        code, out, err = self.prefix.wine([setup, "/S"], 180)
        expect(code == 0, f"the installer ended with {code}: {out} {err}")
        self.instdir = os.path.join(self.prefix.user_folder(), "AppData", "Local", "Programs", "Lumbrack")
        self.after = self.snapshot()

    def copy_to_c(self, path):
        target = self.prefix.drive_c("downloads", os.path.basename(path))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(path, target)
        return target

    def installed_files(self):
        expect(os.path.isdir(self.instdir), f"no folder {self.instdir}")
        present = sorted(os.listdir(self.instdir))
        expect(present == sorted(FILES + [UNINSTALLER]), f"{self.instdir} holds {present}")
        for name in FILES:
            expect(sha256(os.path.join(self.instdir, name)) == sha256(os.path.join(self.unpacked, name)),
                   f"installed {name} differs from the zip's")

    def shortcut_path(self):
        return os.path.join(self.prefix.user_folder(), "AppData", "Roaming", "Microsoft", "Windows", "Start Menu",
                            "Programs", "Lumbrack.lnk")

    def shortcut(self):
        path = self.shortcut_path()
        expect(os.path.isfile(path), f"no shortcut {path}")
        data = open(path, "rb").read()
        expect(data[:4] == b"\x4c\x00\x00\x00", "the shortcut is not a shell link")
        target = self.prefix.windows_path(os.path.join(self.instdir, "Lumbrack.exe"))
        expect(target.encode("utf-16-le") in data or target.encode("ascii", "replace") in data,
               f"the shortcut does not point at {target}")

    def added(self):
        return self.after - self.before

    def uninstall_entry(self):
        key = OUR_UNINSTALL_KEY.lower()
        values = {n: v for k, n, v in self.after if k == key and n is not None}
        uninstaller = self.prefix.windows_path(os.path.join(self.instdir, UNINSTALLER))
        wanted = {
            "displayname": reg_string("Lumbrack"),
            "displayversion": reg_string(self.version),
            "publisher": reg_string(PUBLISHER),
            "uninstallstring": reg_string(f'"{uninstaller}"'),
            "quietuninstallstring": reg_string(f'"{uninstaller}" /S'),
            "installlocation": reg_string(self.prefix.windows_path(self.instdir)),
        }
        for name, value in wanted.items():
            expect(values.get(name) == value, f"{OUR_UNINSTALL_KEY} {name} = {values.get(name)}, expected {value}")

    def open_with(self):
        exe = self.prefix.windows_path(os.path.join(self.instdir, "Lumbrack.exe"))
        keys = {}
        for k, n, v in self.after:
            if n is not None:
                keys.setdefault(k, {})[n] = v
        for ext in EXTENSIONS:
            key = f"{CLASSES}\\{ext}\\OpenWithProgids".lower()
            expect(PROGID.lower() in keys.get(key, {}), f"no {PROGID} under {key}")
        command = keys.get(f"{CLASSES}\\{PROGID}\\shell\\open\\command".lower(), {}).get("")
        expect(command == reg_string(f'"{exe}" "%1"'), f"the ProgID's command is {command}")
        # Where it wrote: its ProgID, the extensions' OpenWithProgids and its uninstall
        # entry; never an extension's default value (no type's default program).
        allowed = [f"{CLASSES}\\{PROGID}".lower(), OUR_UNINSTALL_KEY.lower()] + [
            f"{CLASSES}\\{ext}".lower() for ext in EXTENSIONS]
        for key, name, value in self.added():
            if key == UNINSTALL.lower() and name is None:
                continue  # the uninstall entries' own key, made when it was not there
            expect(any(key == a or key.startswith(a + "\\") for a in allowed), f"written elsewhere: {key} {name}")
            if any(key == f"{CLASSES}\\{ext}".lower() for ext in EXTENSIONS):
                expect(name is None, f"an extension's own value was written: {key} {name!r} = {value}")
            if key.endswith("\\openwithprogids"):
                expect(name in (None, PROGID.lower()), f"a value of another name under {key}: {name}")
        removed = self.before - self.after
        expect(not removed, f"the installer removed or changed: {sorted(removed, key=str)}")

    def opens_through_progid(self):
        sheet = self.prefix.windows_path(os.path.join(self.unpacked, SHEET + ".png"))
        said = self.probe("--progid", PROGID, sheet, hold=True, screenshot=self.opts.screenshot)
        print(said["output"], end="", flush=True)
        self.expect_shown(said, self.prefix.windows_path(os.path.join(self.instdir, "Lumbrack.exe")))

    def uninstall(self):
        uninstaller = self.prefix.windows_path(os.path.join(self.instdir, UNINSTALLER))
        code, out, err = self.prefix.wine([uninstaller, "/S", "_?=" + self.prefix.windows_path(self.instdir)], 180)
        expect(code == 0, f"the uninstaller ended with {code}: {out} {err}")
        # Run in place, it cannot remove itself: everything else is gone.
        left = sorted(os.listdir(self.instdir)) if os.path.isdir(self.instdir) else []
        expect(left == [UNINSTALLER], f"after uninstalling, {self.instdir} holds {left}")
        os.remove(os.path.join(self.instdir, UNINSTALLER))
        os.rmdir(self.instdir)

    def nothing_left(self):
        for name in FILES + [UNINSTALLER]:
            expect(not os.path.exists(os.path.join(self.instdir, name)), f"{name} is still there")
        expect(not os.path.exists(self.shortcut_path()), "the shortcut is still there")
        now = self.snapshot()
        left = self.added() & now
        expect(not left, f"left in the registry: {sorted(left, key=str)}")
        gone = self.before - now
        expect(not gone, f"removed from the registry though not written by the installer: {sorted(gone, key=str)}")
        for key, name, _, data in FOREIGN:
            expect((key.lower(), name.lower(), reg_string(data)) in now, f"{key} {name} of another program is gone")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", required=True, help="the Windows (Release) build folder")
    parser.add_argument("--probe", required=True, help="lumbrack-probe.exe of that build")
    parser.add_argument("--junit")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder (its path is printed)")
    parser.add_argument("--screenshot", help="save the window opened through the ProgID here (PNG)")
    opts = parser.parse_args()

    if not os.environ.get("DISPLAY"):
        if shutil.which("xvfb-run") is None:
            print("package_test: no display and no xvfb-run", file=sys.stderr)
            return 1
        return subprocess.call(["xvfb-run", "-a", "-s", "-screen 0 1600x1200x24", sys.executable] + sys.argv)
    for f in (opts.probe, os.path.join(TOP, "examples", "sample.png"), os.path.join(TOP, "examples", "sample.plist")):
        if not os.path.isfile(f):
            print(f"package_test: missing {f}", file=sys.stderr)
            return 1
    if opts.screenshot:
        opts.screenshot = os.path.abspath(opts.screenshot)

    root = tempfile.mkdtemp(prefix="lumbrack-package-")
    print(f"package_test: working in {root}", flush=True)
    results = Results()
    test = PackageTest(opts, root)
    try:
        results.run_or_block("PackageIsBuilt", test.make_package)
        results.run("ExecutablesImportOnlySystemDlls", test.check_imports)
        results.run_or_block("ZipUnpacksIntoAPathWithSpaceAndChinese", test.unpack_zip)
        results.run("ZipLumbrackShowsTheSheet", test.zip_shows_sheet)
        results.run("ZipListerLists", test.zip_lists)
        results.run_or_block("InstallerRunsSilently", test.install)
        results.run("InstallerPutsTheFiles", test.installed_files)
        results.run("InstallerAddsTheStartMenuShortcut", test.shortcut)
        results.run("InstallerAddsTheUninstallEntry", test.uninstall_entry)
        results.run("InstallerOffersOpenWithAndNothingElse", test.open_with)
        results.run("InstalledLumbrackOpensThroughTheProgId", test.opens_through_progid)
        results.run_or_block("UninstallerRunsSilently", test.uninstall)
        results.run("UninstallLeavesNothingOfWhatWasWritten", test.nothing_left)
    finally:
        try:
            test.prefix.end()
        except Exception as e:  # the result files still get written
            print(f"package_test: ending the wineserver: {e}", flush=True)
        if opts.junit:
            results.write_junit(opts.junit)
        if opts.keep:
            print(f"package_test: kept {root}", flush=True)
        else:
            shutil.rmtree(root, ignore_errors=True)
    passed = sum(1 for _, f, _ in results.cases if not f)
    print(f"package_test: {passed} passed, {len(results.cases) - passed} failed", flush=True)
    return 1 if results.failed() else 0


if __name__ == "__main__":
    sys.exit(main())
