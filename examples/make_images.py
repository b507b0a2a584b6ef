#!/usr/bin/env python3
"""Draws the demo's two wizard images into examples/setup/:

  splash.bmp  130 x 300, 8 bits per pixel: the strip at the left of the
              welcome and install pages (a blue gradient with a white ring)
  header.ico  32 x 32 and 16 x 16, 32 bits per pixel: the icon in the header
              of the other pages (a white ring with a tail on blue)

Run it to regenerate them; the example uses the committed files."""
import math
import os
import struct
import sys

SPLASH_W, SPLASH_H = 130, 300


def splash_palette():
    """Entries 0-127: the gradient from dark to light blue; 128-255: the same
    blended towards white, for the ring's soft edge."""
    entries = []
    for i in range(128):
        t = i / 127.0
        r, g, b = int(16 + 40 * t), int(48 + 110 * t), int(110 + 120 * t)
        entries.append((b, g, r, 0))
    for i in range(128):
        t = i / 127.0
        entries.append((int(200 + 55 * t), int(210 + 45 * t), int(220 + 35 * t), 0))
    return b''.join(bytes(e) for e in entries)


def splash_index(x, y):
    shade = min(127, y * 128 // SPLASH_H)
    cx, cy = SPLASH_W / 2.0, 110.0
    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
    # the ring, and a tail leaving it at the lower right
    on_ring = 30 <= d <= 40
    on_tail = 0 <= (x - cx) - (y - cy) <= 9 and 20 <= (x - cx) + (y - cy) <= 75
    return 128 + shade if on_ring or on_tail else shade


def write_splash(path):
    stride = (SPLASH_W + 3) // 4 * 4
    rows = []
    for y in range(SPLASH_H - 1, -1, -1):  # bottom-up
        row = bytes(splash_index(x, y) for x in range(SPLASH_W))
        rows.append(row + b'\0' * (stride - SPLASH_W))
    pixels = b''.join(rows)
    palette = splash_palette()
    offset = 14 + 40 + len(palette)
    info = struct.pack('<IiiHHIIiiII', 40, SPLASH_W, SPLASH_H, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    head = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    with open(path, 'wb') as f:
        f.write(head + info + palette + pixels)


def icon_pixel(x, y, n):
    u, v = (x + 0.5) * 16.0 / n, (y + 0.5) * 16.0 / n
    blue, white = (0xC0, 0x6A, 0x1E, 0xFF), (0xFF, 0xFF, 0xFF, 0xFF)
    if not (1 <= u < 15 and 1 <= v < 15):
        return (0, 0, 0, 0)
    d = math.hypot(u - 8, v - 7.5)
    if 3.2 <= d <= 5.4 or (0 <= (u - 8) - (v - 7.5) <= 2 and 5 <= (u - 8) + (v - 7.5) <= 11):
        return white
    return blue


def icon_image(n):
    header = struct.pack('<IiiHHIIiiII', 40, n, n * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = [b''.join(bytes(icon_pixel(x, y, n)) for x in range(n)) for y in range(n - 1, -1, -1)]
    mask_row = (n + 31) // 32 * 4
    return header + b''.join(rows) + b'\0' * mask_row * n


def write_icon(path):
    sizes = (32, 16)
    images = [icon_image(n) for n in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', n, n, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, 'wb') as f:
        f.write(out + b''.join(images))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), 'setup')
    write_splash(os.path.join(folder, 'splash.bmp'))
    write_icon(os.path.join(folder, 'header.ico'))


if __name__ == '__main__':
    main()
