#!/usr/bin/env python3
"""Draws Lumbrack's application icon and writes res/lumbrack.ico.

One image, 100 x 100 pixels, 24 bits per pixel (plus the 1-bit transparency mask
an icon image carries). The picture: a sheet of packed coloured sprites on a light
tile, one of them outlined in red, as the viewer marks a sprite.
Standard library only; run it again after changing the drawing.
"""
import os
import struct

SIZE = 100

BACKGROUND = (0xF4, 0xF1, 0xEA)
BORDER = (0x4A, 0x4F, 0x5C)
SHEET = (0xFF, 0xFF, 0xFF)
MARK = (0xE0, 0x20, 0x20)

# Packed sprites on the sheet: (left, top, width, height, colour).
SPRITES = [
    (18, 18, 30, 22, (0x3B, 0x82, 0xD6)),
    (52, 18, 30, 14, (0xF2, 0xB1, 0x34)),
    (52, 36, 14, 26, (0x49, 0xB8, 0x6A)),
    (70, 36, 12, 12, (0x9B, 0x59, 0xC9)),
    (18, 44, 30, 18, (0xE8, 0x6A, 0x4A)),
    (18, 66, 22, 16, (0x2F, 0xB5, 0xB0)),
    (44, 66, 38, 16, (0x6C, 0x7A, 0xE0)),
    (70, 52, 12, 10, (0xD9, 0x4F, 0x9A)),
]
MARKED = 1  # index of the outlined sprite


def draw():
    px = [[BACKGROUND for _ in range(SIZE)] for _ in range(SIZE)]

    def fill(left, top, width, height, colour):
        for y in range(max(top, 0), min(top + height, SIZE)):
            for x in range(max(left, 0), min(left + width, SIZE)):
                px[y][x] = colour

    def frame(left, top, width, height, colour, thickness):
        fill(left, top, width, thickness, colour)
        fill(left, top + height - thickness, width, thickness, colour)
        fill(left, top, thickness, height, colour)
        fill(left + width - thickness, top, thickness, height, colour)

    fill(10, 10, 80, 80, SHEET)
    frame(10, 10, 80, 80, BORDER, 3)
    for left, top, width, height, colour in SPRITES:
        fill(left, top, width, height, colour)
    left, top, width, height, _ = SPRITES[MARKED]
    frame(left - 3, top - 3, width + 6, height + 6, MARK, 2)
    return px


def ico_bytes(px):
    xor_row = SIZE * 3                      # 300 bytes: already a multiple of 4
    and_row = ((SIZE + 31) // 32) * 4       # 1-bit mask rows padded to 32 bits
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 24, 0,
                         (xor_row + and_row) * SIZE, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(px):                # bottom-up, BGR
        for r, g, b in row:
            pixels += bytes((b, g, r))
    mask = bytes(and_row * SIZE)            # every pixel opaque
    image = header + bytes(pixels) + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 24, len(image), 6 + 16)
    return directory + entry + image


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lumbrack.ico")
    with open(out, "wb") as f:
        f.write(ico_bytes(draw()))
    print(out)


if __name__ == "__main__":
    main()
