#!/usr/bin/env python3
"""Draws the installer's header icon (a box with an arrow into it) as a .ico
file with two 32-bit images, 32 x 32 and 16 x 16. Run it to regenerate
res/installer.ico; the build uses the committed file."""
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

def image(n):
    header = struct.pack('<IiiHHIIiiII', 40, n, n * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in range(n - 1, -1, -1):  # bottom-up
        rows.append(b''.join(bytes(pixel(x, y, n)) for x in range(n)))
    mask_row = ((n + 31) // 32) * 4
    return header + b''.join(rows) + b'\0' * mask_row * n

def main(path):
    images = [image(32), image(16)]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, data in zip((32, 16), images):
        out += struct.pack('<BBBBHHII', n, n, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b''.join(images)
    open(path, 'wb').write(out)

if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'installer.ico')
