#!/usr/bin/env python3
"""lumbrack-list as a whole process against `wc -l` on the same file.

Writes four descriptors of one 20,000-frame sheet into a temporary folder: the
packing tool's format-2 plist layout, a format-3 plist, a JSON hash, a Starling
XML atlas and a libGDX atlas. For each
file it runs the programs alternately (A B A B ...), each with its output thrown
away, and prints per program the median wall time, user + system time and minor
page faults, then the ratios of the medians to wc -l's. It passes or fails nothing.

  bench/lister_vs_wc.py [--lister PATH]... [--args ARGS] [--runs N] [--frames N] [--keep DIR]

PATH defaults to build/rel/bin/lumbrack-list (a Release build of the lister).
Given more than once, every lister takes its turn in the same alternation: two
builds (before and after a change) are compared under the same load.
"""

import argparse
import os
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)


def frames(count):
    """The sheet: names, upright sizes, places, rotation and trim, repeatable."""
    x = y = row_h = 0
    for i in range(count):
        w, h = 8 + i % 41, 6 + (i * 7) % 37
        rotated = i % 5 == 0
        sw, sh = (h, w) if rotated else (w, h)
        if x + sw > 4096:
            x, y, row_h = 0, y + row_h + 1, 0
        name = "sprites/group_%02d/frame_%05d.png" % (i % 17, i)
        src_w, src_h = w + i % 3, h + (i * 5) % 4
        yield name, x, y, w, h, rotated, src_w, src_h, i % 3 // 2, (i * 5) % 4 // 2
        x += sw + 1
        row_h = max(row_h, sh)


def offset(src_w, src_h, w, h, left, top):
    """The centre offset (y up) that puts a w x h rectangle at (left, top)."""

    def num(v):
        return "0" if v == 0 else "%g" % v

    return "{%s,%s}" % (num(left - (src_w - w) / 2), num((src_h - h) / 2 - top))


def plist(count, frame_keys, metadata):
    """A property list as the packing tool lays it out: four-space indentation, the
    frames (each one's keys and values from frame_keys), then the metadata."""
    out = [
        '<?xml version="1.0" encoding="UTF-8"?>\n',
        '<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" '
        '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n',
        '<plist version="1.0">\n',
        "    <dict>\n",
        "        <key>frames</key>\n",
        "        <dict>\n",
    ]
    i3, i4 = " " * 12, " " * 16
    for frame in frames(count):
        out += [f"{i3}<key>{frame[0]}</key>\n", f"{i3}<dict>\n"]
        out += [f"{i4}{line}\n" for line in frame_keys(*frame)]
        out.append(f"{i3}</dict>\n")
    out += ["        </dict>\n", "        <key>metadata</key>\n", "        <dict>\n"]
    out += [f"            {line}\n" for line in metadata]
    out += ["        </dict>\n", "    </dict>\n", "</plist>\n"]
    return "".join(out)


def format2(count):
    def keys(name, x, y, w, h, rot, sw, sh, left, top):
        return [
            "<key>frame</key>",
            f"<string>{{{{{x},{y}}},{{{w},{h}}}}}</string>",
            "<key>offset</key>",
            f"<string>{offset(sw, sh, w, h, left, top)}</string>",
            "<key>rotated</key>",
            "<true/>" if rot else "<false/>",
            "<key>sourceColorRect</key>",
            f"<string>{{{{{left},{top}}},{{{w},{h}}}}}</string>",
            "<key>sourceSize</key>",
            f"<string>{{{sw},{sh}}}</string>",
        ]

    return plist(count, keys, [
        "<key>format</key>",
        "<integer>2</integer>",
        "<key>realTextureFileName</key>",
        "<string>sheet.png</string>",
        "<key>size</key>",
        "<string>{4096,4096}</string>",
        "<key>smartupdate</key>",
        "<string>$TexturePacker:SmartUpdate:0123456789abcdef0123456789abcdef$</string>",
        "<key>textureFileName</key>",
        "<string>sheet.png</string>",
    ])


def format3(count):
    def keys(name, x, y, w, h, rot, sw, sh, left, top):
        return [
            "<key>aliases</key>",
            "<array/>",
            "<key>spriteOffset</key>",
            f"<string>{offset(sw, sh, w, h, left, top)}</string>",
            "<key>spriteSize</key>",
            f"<string>{{{w},{h}}}</string>",
            "<key>spriteSourceSize</key>",
            f"<string>{{{sw},{sh}}}</string>",
            "<key>textureRect</key>",
            f"<string>{{{{{x},{y}}},{{{w},{h}}}}}</string>",
            "<key>textureRotated</key>",
            "<true/>" if rot else "<false/>",
        ]

    return plist(count, keys, [
        "<key>format</key>",
        "<integer>3</integer>",
        "<key>pixelFormat</key>",
        "<string>RGBA8888</string>",
        "<key>premultiplyAlpha</key>",
        "<false/>",
        "<key>realTextureFileName</key>",
        "<string>sheet.png</string>",
        "<key>size</key>",
        "<string>{4096,4096}</string>",
        "<key>textureFileName</key>",
        "<string>sheet.png</string>",
    ])


def json_hash(count):
    # The layout free-tex-packer and TexturePacker write: two-space indentation,
    # one member per line.
    parts = []
    for name, x, y, w, h, rot, sw, sh, left, top in frames(count):
        parts.append(
            f'    "{name}": {{\n'
            f'      "frame": {{\n        "x": {x},\n        "y": {y},\n'
            f'        "w": {w},\n        "h": {h}\n      }},\n'
            f'      "rotated": {"true" if rot else "false"},\n'
            f'      "trimmed": {"true" if (sw, sh) != (w, h) else "false"},\n'
            f'      "spriteSourceSize": {{\n        "x": {left},\n        "y": {top},\n'
            f'        "w": {w},\n        "h": {h}\n      }},\n'
            f'      "sourceSize": {{\n        "w": {sw},\n        "h": {sh}\n      }},\n'
            f'      "pivot": {{\n        "x": 0.5,\n        "y": 0.5\n      }}\n'
            f"    }}"
        )
    return (
        '{\n  "frames": {\n'
        + ",\n".join(parts)
        + '\n  },\n  "meta": {\n    "app": "bench",\n    "version": "1.0",\n'
        '    "image": "sheet.png",\n    "format": "RGBA8888",\n'
        '    "size": {\n      "w": 4096,\n      "h": 4096\n    },\n    "scale": 1\n  }\n}\n'
    )


def starling(count):
    # The layout free-tex-packer writes: a comment before the declaration, one
    # <SubTexture> a line, width and height as the piece lies, frame attributes on all.
    out = [
        "<!--\nCreated with bench\n-->\n",
        '<?xml version="1.0" encoding="UTF-8"?>\n',
        '<TextureAtlas imagePath="sheet.png" width="4096" height="4096">\n',
    ]
    for name, x, y, w, h, rot, sw, sh, left, top in frames(count):
        lw, lh = (h, w) if rot else (w, h)
        turned = ' rotated="true"' if rot else ""
        out.append(
            f'  <SubTexture name="{name}" x="{x}" y="{y}" width="{lw}" height="{lh}"'
            f'{turned} frameX="-{left}" frameY="-{top}"'
            f' frameWidth="{sw}" frameHeight="{sh}"/>\n'
        )
    out.append("</TextureAtlas>\n")
    return "".join(out)


def gdx_atlas(count):
    # The older syntax as libGDX's packer writes it: a blank line, the page's image
    # and fields, then each region's name and indented fields; rotated regions lie
    # turned counter-clockwise, offsets count from the bottom.
    out = ["\nsheet.png\nsize: 4096,4096\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"]
    for name, x, y, w, h, rot, sw, sh, left, top in frames(count):
        out.append(
            f"{name[:-4]}\n  rotate: {'true' if rot else 'false'}\n  xy: {x}, {y}\n"
            f"  size: {w}, {h}\n  orig: {sw}, {sh}\n  offset: {left}, {sh - h - top}\n  index: -1\n"
        )
    return "".join(out)


def run_once(argv):
    """Wall seconds, user + system seconds, minor faults of one run, output dropped."""
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(
            argv[0],
            argv,
            os.environ,
            file_actions=[
                (os.POSIX_SPAWN_DUP2, devnull, 1),
                (os.POSIX_SPAWN_DUP2, devnull, 2),
            ],
        )
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
    finally:
        os.close(devnull)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s exited with %d" % (" ".join(argv), os.waitstatus_to_exitcode(status)))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_minflt


def which(program):
    for folder in os.environ.get("PATH", "").split(os.pathsep):
        path = os.path.join(folder, program)
        if os.access(path, os.X_OK):
            return path
    sys.exit("not found: " + program)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--lister", action="append", help="a lumbrack-list program (repeatable)")
    parser.add_argument("--runs", type=int, default=41, help="runs of each program per file")
    parser.add_argument("--frames", type=int, default=20000)
    parser.add_argument("--keep", help="write the descriptors into this folder and keep them")
    parser.add_argument("--args", default="", help="extra arguments for the lister, e.g. --json")
    opts = parser.parse_args()
    listers = opts.lister or [os.path.join(TOP, "build/rel/bin/lumbrack-list")]
    for lister in listers:
        if not os.access(lister, os.X_OK):
            sys.exit("no lister at %s (build it: cmake --build build/rel --target lumbrack-list)" % lister)
    wc = which("wc")

    folder = opts.keep or tempfile.mkdtemp(prefix="lumbrack-bench-")
    os.makedirs(folder, exist_ok=True)
    files = []
    for name, make in (
        ("format2.plist", format2),
        ("format3.plist", format3),
        ("hash.json", json_hash),
        ("starling.xml", starling),
        ("gdx.atlas", gdx_atlas),
    ):
        path = os.path.join(folder, name)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(make(opts.frames))
        files.append(path)

    names = ["list%d" % (i + 1) if len(listers) > 1 else "list" for i in range(len(listers))]
    for name, lister in zip(names, listers):
        print("%s: %s %s" % (name, lister, opts.args))
    print("%d frames, %d runs of each program per file, alternating\n" % (opts.frames, opts.runs))
    print("%-14s %8s  %-6s %9s %9s %8s" % ("file", "MB", "prog", "wall ms", "cpu ms", "faults"))
    try:
        for path in files:
            programs = [[lister] + opts.args.split() + [path] for lister in listers] + [[wc, "-l", path]]
            labels = names + ["wc -l"]
            runs = [[] for _ in programs]
            for round in range(opts.runs + 1):  # round 0 warms the page cache and the programs
                for k, argv in enumerate(programs):
                    figures = run_once(argv)
                    if round:
                        runs[k].append(figures)
            size = os.path.getsize(path) / 1e6
            med = [[statistics.median(r[k] for r in rs) for k in range(3)] for rs in runs]
            for label, (wall, cpu, faults) in zip(labels, med):
                print(
                    "%-14s %8.1f  %-6s %9.2f %9.2f %8d"
                    % (os.path.basename(path), size, label, wall * 1e3, cpu * 1e3, faults)
                )
            for label, m in zip(names, med):
                print(
                    "%-14s %s / wc -l, ratio of the medians: wall %.2fx, cpu %.2fx"
                    % ("", label, m[0] / med[-1][0], m[1] / med[-1][1])
                )
            print()
    finally:
        if not opts.keep:
            for path in files:
                os.remove(path)
            os.rmdir(folder)


if __name__ == "__main__":
    main()
