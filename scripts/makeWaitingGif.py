#!/usr/bin/env python3
"""Writes the wait dialog's animation: a ring of eight dots whose bright dot goes round, as an
animated GIF that loops for ever (48 x 48 pixels, 8 frames of 100 ms).

Usage: makeWaitingGif.py OUTPUT.gif
"""
import math
import struct
import sys

SIZE = 48
FRAMES = 8
DOTS = 8
# Background, then dots from faint to bright.
PALETTE = [(255, 255, 255), (214, 224, 236), (160, 184, 212), (96, 136, 190), (30, 90, 170)] + [(0, 0, 0)] * 3


def frame_pixels(step):
    pixels = bytearray(SIZE * SIZE)
    centre = (SIZE - 1) / 2
    for dot in range(DOTS):
        angle = 2 * math.pi * dot / DOTS - math.pi / 2
        cx = centre + 16 * math.cos(angle)
        cy = centre + 16 * math.sin(angle)
        age = (step - dot) % DOTS
        colour = max(1, 4 - age)
        for y in range(SIZE):
            for x in range(SIZE):
                if (x - cx) ** 2 + (y - cy) ** 2 <= 4.2 ** 2:
                    pixels[y * SIZE + x] = colour
    return bytes(pixels)


def lzw(pixels, min_code_size):
    clear = 1 << min_code_size
    end = clear + 1
    codes = []
    table = {bytes([i]): i for i in range(clear)}
    next_code = end + 1
    size = min_code_size + 1
    out_bits = []

    def emit(code):
        out_bits.append((code, size))

    emit(clear)
    w = b""
    for value in pixels:
        wc = w + bytes([value])
        if wc in table:
            w = wc
            continue
        emit(table[w])
        if next_code < 4096:
            table[wc] = next_code
            next_code += 1
            if next_code - 1 == (1 << size) and size < 12:
                size += 1
        else:
            emit(clear)
            table = {bytes([i]): i for i in range(clear)}
            next_code = end + 1
            size = min_code_size + 1
        w = bytes([value])
    if w:
        emit(table[w])
    emit(end)

    data = bytearray()
    acc = 0
    nbits = 0
    for code, width in out_bits:
        acc |= code << nbits
        nbits += width
        while nbits >= 8:
            data.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8
    if nbits:
        data.append(acc & 0xFF)
    del codes
    return bytes(data)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    gif = bytearray(b"GIF89a")
    gif += struct.pack("<HHBBB", SIZE, SIZE, 0xF2, 0, 0)  # global table of 8 colours
    for r, g, b in PALETTE:
        gif += bytes([r, g, b])
    gif += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for step in range(FRAMES):
        gif += b"\x21\xF9\x04\x04" + struct.pack("<H", 10) + b"\x00\x00"  # 100 ms, keep frame
        gif += b"\x2C" + struct.pack("<HHHHB", 0, 0, SIZE, SIZE, 0)
        gif += bytes([3]) + sub_blocks(lzw(frame_pixels(step), 3))
    gif += b"\x3B"
    with open(sys.argv[1], "wb") as f:
        f.write(gif)


if __name__ == "__main__":
    main()
