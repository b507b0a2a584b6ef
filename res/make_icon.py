#!/usr/bin/env python3
"""Draws the installer's header icon (a box with an arrow into it) as a .ico
file with two images, 32 x 32 and 16 x 16. Run it to regenerate
res/installer.ico; the build uses the committed file.

The drawing has three colours and no partly transparent pixel, so each image
is stored with a 16-colour palette and the transparency mask: the same
picture as 32-bit pixels with alpha, at a fifth of the size in Install.exe."""
import struct, sys

def pixel(x, y, n):
    # coordinates scaled to a 16-unit grid
    u, v = x * 16.0 / n, y * 16.0 / n
    blue, dark, white = (0xD0, 0x70, 0x20, 0xFF), (0x80, 0x40, 0x10, 0xFF), (0xFF, 0xFF, 0xFF, 0xFF)
    # box: lower half
    if 2 <= u < 14 and 8 <= v < 15:
        if u < 3 or u >= 13 or v >= 14 or v < 9:
            return dark
        return blue
    # arrow: shaft and head pointing down into the box
    if 7 <= u < 9 and 1 <= v < 7:
        return white if 7.3 <= u < 8.7 else dark
    if 4 <= v < 10 and abs(u - 8) < (10 - v) * 0.9 and v >= 6:
        return white if abs(u - 8) < (10 - v) * 0.9 - 0.7 else dark
    return (0, 0, 0, 0)

TRANSPARENT = (0, 0, 0, 0)

def palette():
    # Index 0 is black: where the mask marks a pixel transparent, its colour
    # must leave the screen unchanged.
    colours = [TRANSPARENT[:3]]
    for n in (32, 16):
        for y in range(n):
            for x in range(n):
                p = pixel(x, y, n)
                if p[3] not in (0, 0xFF):
                    raise SystemExit('partly transparent pixel: needs 32-bit images')
                if p[3] and p[:3] not in colours:
                    colours.append(p[:3])
    if len(colours) > 16:
        raise SystemExit('more than 16 colours: needs 32-bit images')
    return colours + [(0, 0, 0)] * (16 - len(colours))

def image(n, colours):
    header = struct.pack('<IiiHHIIiiII', 40, n, n * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    table = b''.join(bytes(c) + b'\0' for c in colours)
    colour_rows, mask_rows = [], []
    for y in range(n - 1, -1, -1):  # bottom-up
        pixels = [pixel(x, y, n) for x in range(n)]
        indices = [colours.index(p[:3]) if p[3] else 0 for p in pixels]
        row = bytes((indices[x] << 4) | indices[x + 1] for x in range(0, n, 2))
        colour_rows.append(row + b'\0' * (-len(row) % 4))
        bits = 0
        for x, p in enumerate(pixels):
            if not p[3]:
                bits |= 1 << (n - 1 - x)
        mask = bits.to_bytes(n // 8, 'big')
        mask_rows.append(mask + b'\0' * (-len(mask) % 4))
    return header + table + b''.join(colour_rows) + b''.join(mask_rows)

def main(path):
    colours = palette()
    images = [image(32, colours), image(16, colours)]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, data in zip((32, 16), images):
        out += struct.pack('<BBBBHHII', n, n, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    out += b''.join(images)
    open(path, 'wb').write(out)

if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'installer.ico')
