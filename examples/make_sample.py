#!/usr/bin/env python3
"""Makes examples/sample.png and examples/sample.plist: a sprite sheet of simple
coloured shapes and its descriptor in the packing tool's plist layout (format 2:
six header lines, one 13-line block per sprite, a 16-line closing metadata section).

Some sprites are stored rotated (turned 90 degrees clockwise, as the packing tool
stores them) and a few have Chinese names. hero/run_01 ... hero/run_04 are the four
frames of a run cycle, for the animation preview and lumbrack-unpack --anim. The sheet is 1024 x 512, wider than the
800 x 600 box, so the viewer shows it scaled.

Standard library only (zlib + struct for the PNG). Deterministic: running it again
gives the same bytes.
"""
import math
import os
import struct
import zlib

SHEET_W, SHEET_H = 1024, 512
PADDING = 3  # transparent pixels between sprites and around the sheet

PALETTE = [
    (0xE8, 0x4A, 0x3C), (0xF3, 0x9C, 0x12), (0xF1, 0xC4, 0x0F), (0x2E, 0xCC, 0x71),
    (0x1A, 0xBC, 0x9C), (0x34, 0x98, 0xDB), (0x9B, 0x59, 0xB6), (0xE9, 0x1E, 0x63),
    (0x79, 0x55, 0x48), (0x60, 0x7D, 0x8B),
]

# (name, upright width, upright height, shape)
SPRITES = [
    ("hero/idle_01.png", 64, 96, "capsule"),
    ("hero/idle_02.png", 64, 96, "capsule"),
    ("hero/run_01.png", 72, 92, "runner0"),
    ("hero/jump.png", 60, 100, "capsule"),
    ("敌人/史莱姆.png", 88, 60, "blob"),
    ("敌人/蝙蝠_01.png", 110, 48, "diamond"),
    ("敌人/蝙蝠_02.png", 110, 48, "diamond"),
    ("道具/金币.png", 40, 40, "coin"),
    ("道具/宝石_红.png", 36, 48, "diamond"),
    ("道具/宝石_蓝.png", 36, 48, "diamond"),
    ("道具/钥匙.png", 28, 64, "key"),
    ("items/heart.png", 44, 40, "heart"),
    ("items/star.png", 52, 52, "star"),
    ("items/potion.png", 34, 50, "capsule"),
    ("ui/button_ok.png", 160, 56, "button"),
    ("ui/button_cancel.png", 160, 56, "button"),
    ("ui/panel.png", 240, 150, "panel"),
    ("ui/arrow_left.png", 48, 48, "arrow"),
    ("ui/arrow_right.png", 48, 48, "arrow"),
    ("ui/slider_track.png", 24, 200, "panel"),
    ("ui/slider_knob.png", 36, 36, "coin"),
    ("tiles/grass.png", 64, 64, "tile"),
    ("tiles/stone.png", 64, 64, "tile"),
    ("tiles/water.png", 64, 64, "tile"),
    ("tiles/sand.png", 64, 64, "tile"),
    ("fx/spark_01.png", 30, 30, "star"),
    ("fx/spark_02.png", 38, 38, "star"),
    ("fx/ring.png", 80, 80, "ring"),
    ("特效/火花_大.png", 96, 96, "star"),
    ("clouds/cloud_big.png", 180, 70, "blob"),
    ("clouds/cloud_small.png", 120, 50, "blob"),
    ("bg/tree.png", 90, 150, "tree"),
    ("bg/bush.png", 100, 54, "blob"),
    ("bg/rock.png", 70, 46, "diamond"),
    ("hero/run_02.png", 72, 92, "runner1"),
    ("hero/run_03.png", 72, 92, "runner2"),
    ("hero/run_04.png", 72, 92, "runner3"),
    ("hero/attack_01.png", 96, 92, "capsule"),
    ("hero/attack_02.png", 104, 92, "capsule"),
    ("敌人/骷髅_01.png", 60, 110, "capsule"),
    ("敌人/骷髅_02.png", 60, 110, "capsule"),
    ("enemies/ghost.png", 80, 84, "blob"),
    ("enemies/spider.png", 90, 70, "star"),
    ("tiles/dirt.png", 64, 64, "tile"),
    ("tiles/snow.png", 64, 64, "tile"),
    ("tiles/lava.png", 64, 64, "tile"),
    ("tiles/brick.png", 64, 64, "tile"),
    ("tiles/wood.png", 64, 64, "tile"),
    ("tiles/ice.png", 64, 64, "tile"),
    ("ui/icon_settings.png", 56, 56, "star"),
    ("ui/icon_music.png", 56, 56, "coin"),
    ("ui/icon_home.png", 56, 56, "diamond"),
    ("ui/dialog_small.png", 200, 120, "panel"),
    ("ui/progress_bar.png", 220, 30, "button"),
    ("道具/药水_绿.png", 34, 50, "capsule"),
    ("道具/盾牌.png", 58, 66, "heart"),
    ("fx/smoke_01.png", 70, 60, "blob"),
    ("fx/smoke_02.png", 84, 70, "blob"),
    ("fx/glow.png", 64, 64, "ring"),
    ("bg/tree_small.png", 60, 100, "tree"),
    ("bg/flower.png", 40, 40, "star"),
]


def shade(colour, factor):
    return tuple(max(0, min(255, int(c * factor))) for c in colour)


HERO_COLOUR = (0x34, 0x98, 0xDB)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def limb(x, y, angle, length):
    """The end of a limb from (x, y) at angle (0: straight down, positive: forward)."""
    return x + math.sin(angle) * length, y + math.cos(angle) * length


def runner_pixel(phase, u, v, w, h, colour):
    """A stick runner in phase 0..3 of a four-frame run cycle, facing right."""
    px, py = u + 0.5, v + 0.5
    swing = math.cos(phase * math.pi / 2) * 0.8      # thigh of the near leg, radians
    lift = math.sin(phase * math.pi / 2)              # which knee is raised
    bob = -3 if phase % 2 else 0
    hip = (w / 2 - 2, 52 + bob)
    neck = (w / 2 + 3, 27 + bob)
    head = (w / 2 + 6, 16 + bob)
    parts = []  # (distance, radius, shade), far limbs first
    for side, sign in (("far", -1), ("near", 1)):
        thigh = sign * swing
        knee = limb(hip[0], hip[1], thigh, 18)
        bend = 1.1 * max(0.0, sign * lift)
        foot = limb(knee[0], knee[1], thigh - bend, 18)
        arm = -sign * swing * 0.9
        elbow = limb(neck[0], neck[1] + 4, arm, 13)
        hand = limb(elbow[0], elbow[1], arm - 1.2, 12)
        shade_factor = 0.7 if side == "far" else 1.0
        parts.append((min(segment_distance(px, py, *hip, *knee), segment_distance(px, py, *knee, *foot)),
                      4.5, shade_factor))
        parts.append((min(segment_distance(px, py, neck[0], neck[1] + 4, *elbow),
                          segment_distance(px, py, *elbow, *hand)), 3.5, shade_factor))
    parts.append((segment_distance(px, py, *neck, *hip), 6.5, 1.0))
    parts.append((math.hypot(px - head[0], py - head[1]), 10.0, 1.15))
    found = None
    for distance, radius, factor in parts:
        if distance <= radius:
            found = shade(colour, 0.55) if distance > radius - 1.5 else shade(colour, factor)
    return None if found is None else found + (255,)


def shape_pixel(shape, u, v, w, h, colour):
    """Colour (r, g, b, a) of upright pixel (u, v) of a w x h sprite, or None."""
    if shape.startswith("runner"):
        return runner_pixel(int(shape[len("runner"):]), u, v, w, h, HERO_COLOUR)
    # Normalised coordinates of the pixel centre, -1..1.
    x = (u + 0.5) / w * 2 - 1
    y = (v + 0.5) / h * 2 - 1
    dark = shade(colour, 0.6)
    light = shade(colour, 1.25)
    edge = 2.0 / min(w, h)  # about one pixel, in normalised units
    if shape == "capsule":
        r = 1.0
        d = max(abs(x) - 0.0, 0) ** 2 + max(abs(y) * (h / w) - (h / w - r), 0) ** 2
        if d > 1: return None
        if d > (1 - 2 * edge) ** 2: return dark + (255,)
        if math.hypot(x + 0.35, (y + 0.55) * (h / w) * 0.8) < 0.25: return (255, 255, 255, 255)
        return (light if x < -0.2 else colour) + (255,)
    if shape in ("coin", "ring"):
        d = math.hypot(x, y)
        if d > 1: return None
        if shape == "ring" and d < 0.6: return None
        if d > 1 - 3 * edge or (shape == "ring" and d < 0.6 + 3 * edge): return dark + (255,)
        return (light if x + y < -0.5 else colour) + (255,)
    if shape == "diamond":
        d = abs(x) + abs(y)
        if d > 1: return None
        if d > 1 - 3 * edge: return dark + (255,)
        return (light if y < 0 else colour) + (255,)
    if shape == "blob":
        d = min(math.hypot((x + 0.35) / 0.65, (y - 0.1) / 0.9),
                math.hypot((x - 0.3) / 0.7, (y - 0.2) / 0.8),
                math.hypot(x / 0.55, (y + 0.3) / 0.7))
        if d > 1: return None
        if d > 1 - 3 * edge: return dark + (255,)
        return (light if y < -0.3 else colour) + (255,)
    if shape == "star":
        angle = math.atan2(y, x)
        r = math.hypot(x, y)
        spikes = 0.55 + 0.45 * abs(math.cos(2.5 * (angle + math.pi / 2)))
        if r > spikes: return None
        if r > spikes - 3 * edge: return dark + (255,)
        return (light if r < 0.3 else colour) + (255,)
    if shape == "heart":
        xx, yy = x * 1.2, -y * 1.2 + 0.25
        f = (xx * xx + yy * yy - 1) ** 3 - xx * xx * yy ** 3
        if f > 0: return None
        return colour + (255,)
    if shape == "key":
        if math.hypot(x, (y + 0.6) * (h / w) / 1.0) < 0.9:
            if math.hypot(x, (y + 0.6) * (h / w)) < 0.4: return None
            return colour + (255,)
        if abs(x) < 0.25 and y < 0.95: return colour + (255,)
        if 0.25 <= x < 0.7 and (0.55 < y < 0.7 or 0.8 < y < 0.95): return colour + (255,)
        return None
    if shape == "arrow":
        if y * y < 0.1 and x < 0.1 and x > -0.9: return colour + (255,)
        if x >= 0.0 and abs(y) < (0.9 - x) * 1.1: return colour + (255,)
        return None
    if shape in ("button", "panel"):
        rx = 1 - 12.0 / w * 2 if w > 30 else 1 - edge * 4
        ry = 1 - 12.0 / h * 2 if h > 30 else 1 - edge * 4
        dx, dy = max(abs(x) - rx, 0) / (1 - rx), max(abs(y) - ry, 0) / (1 - ry)
        if dx * dx + dy * dy > 1: return None
        if abs(x) > 1 - 2 * edge * h / min(w, h) or abs(y) > 1 - 2 * edge * w / min(w, h) \
                or dx * dx + dy * dy > 0.7:
            return dark + (255,)
        if shape == "button" and y < -0.2: return light + (255,)
        return colour + (235,)
    if shape == "tile":
        border = abs(x) > 1 - 2 * edge or abs(y) > 1 - 2 * edge
        check = (int((x + 1) * 4) + int((y + 1) * 4)) % 2
        return (dark if border else (colour if check else shade(colour, 0.85))) + (255,)
    if shape == "tree":
        if abs(x) < 0.15 and y > 0.3: return (0x79, 0x55, 0x48, 255)
        if abs(x) < (y + 1.0) * 0.75 and y < 0.45: return colour + (255,)
        return None
    raise ValueError(shape)


def pack():
    """Shelf packing, tallest first; tall narrow sprites are stored rotated."""
    items = []
    for index, (name, w, h, shape) in enumerate(SPRITES):
        rotated = h > w * 1.3
        sheet_w, sheet_h = (h, w) if rotated else (w, h)
        items.append(dict(name=name, w=w, h=h, shape=shape, rotated=rotated,
                          sw=sheet_w, sh=sheet_h, colour=PALETTE[index % len(PALETTE)]))
    order = sorted(items, key=lambda it: (-it["sh"], -it["sw"], it["name"]))
    x = y = PADDING
    shelf = 0
    for it in order:
        if x + it["sw"] + PADDING > SHEET_W:
            x = PADDING
            y += shelf + PADDING
            shelf = 0
        if y + it["sh"] + PADDING > SHEET_H:
            raise SystemExit("the sprites do not fit into the sheet")
        it["x"], it["y"] = x, y
        x += it["sw"] + PADDING
        shelf = max(shelf, it["sh"])
    return order


def render(items):
    pixels = bytearray(SHEET_W * SHEET_H * 4)  # transparent
    for it in items:
        w, h = it["w"], it["h"]
        for v in range(h):
            for u in range(w):
                c = shape_pixel(it["shape"], u, v, w, h, it["colour"])
                if c is None:
                    continue
                if it["rotated"]:  # turned 90 degrees clockwise
                    sx, sy = it["x"] + (h - 1 - v), it["y"] + u
                else:
                    sx, sy = it["x"] + u, it["y"] + v
                o = (sy * SHEET_W + sx) * 4
                pixels[o:o + 4] = bytes(c)
    return pixels


def png_bytes(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    stride = SHEET_W * 4
    raw = b"".join(b"\x00" + bytes(pixels[y * stride:(y + 1) * stride]) for y in range(SHEET_H))
    header = struct.pack(">IIBBBBB", SHEET_W, SHEET_H, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def plist_text(items, texture):
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
        '<plist version="1.0">',
        '    <dict>',
        '        <key>frames</key>',
        '        <dict>',
    ]
    for it in sorted(items, key=lambda it: it["name"]):
        w, h = it["w"], it["h"]
        lines += [
            '            <key>%s</key>' % it["name"],
            '            <dict>',
            '                <key>frame</key>',
            '                <string>{{%d,%d},{%d,%d}}</string>' % (it["x"], it["y"], w, h),
            '                <key>offset</key>',
            '                <string>{0,0}</string>',
            '                <key>rotated</key>',
            '                <%s/>' % ("true" if it["rotated"] else "false"),
            '                <key>sourceColorRect</key>',
            '                <string>{{0,0},{%d,%d}}</string>' % (w, h),
            '                <key>sourceSize</key>',
            '                <string>{%d,%d}</string>' % (w, h),
            '            </dict>',
        ]
    lines += [
        '        </dict>',
        '        <key>metadata</key>',
        '        <dict>',
        '            <key>format</key>',
        '            <integer>2</integer>',
        '            <key>realTextureFileName</key>',
        '            <string>%s</string>' % texture,
        '            <key>size</key>',
        '            <string>{%d,%d}</string>' % (SHEET_W, SHEET_H),
        '            <key>smartupdate</key>',
        '            <string>$TexturePacker:SmartUpdate:lumbrack-sample$</string>',
        '            <key>textureFileName</key>',
        '            <string>%s</string>' % texture,
        '        </dict>',
        '    </dict>',
        '</plist>',
    ]
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    items = pack()
    with open(os.path.join(here, "sample.png"), "wb") as f:
        f.write(png_bytes(render(items)))
    with open(os.path.join(here, "sample.plist"), "w", encoding="utf-8", newline="\n") as f:
        f.write(plist_text(items, "sample.png"))
    print("%d sprites, %d rotated" % (len(items), sum(it["rotated"] for it in items)))


if __name__ == "__main__":
    main()
