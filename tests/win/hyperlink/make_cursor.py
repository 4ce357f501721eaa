#!/usr/bin/env python3
"""Writes link.cur: a 32 x 32 one-bit cursor (a black wedge), hot spot 0,0.

The hyperlink tests plant it as cursor 106 of a module of their own. Standard
library only; run it again after changing the drawing.
"""
import os
import struct

SIZE = 32


def main():
    # XOR mask (image) and AND mask (transparency), bottom row first, 4 bytes a row.
    xor_rows, and_rows = [], []
    for y in range(SIZE - 1, -1, -1):
        xor_bits = and_bits = 0
        for x in range(SIZE):
            inside = x <= y // 2 and y < 24  # a wedge from the hot spot down
            bit = 1 << (31 - x)
            if not inside:
                and_bits |= bit
        xor_rows.append(struct.pack(">I", xor_bits))
        and_rows.append(struct.pack(">I", and_bits))
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = struct.pack("<II", 0x000000, 0xFFFFFF)
    image = header + palette + b"".join(xor_rows) + b"".join(and_rows)
    directory = struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 0, 0, len(image), 22)
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "link.cur"), "wb") as f:
        f.write(directory + image)


if __name__ == "__main__":
    main()
