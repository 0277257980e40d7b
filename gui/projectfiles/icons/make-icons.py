#!/usr/bin/env python3
"""Draws the project files pane's 16 by 16 pictures (file kinds, folders,
the find button and the symbol kinds) and writes them as PNG files beside
this script. Run it again after changing a picture."""
import os
import struct
import zlib

SIZE = 16
HERE = os.path.dirname(os.path.abspath(__file__))


def blank():
    return [[(0, 0, 0, 0) for _ in range(SIZE)] for _ in range(SIZE)]


def rect(img, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(SIZE, y1 + 1)):
        for x in range(max(0, x0), min(SIZE, x1 + 1)):
            img[y][x] = colour


def frame(img, x0, y0, x1, y1, colour):
    for x in range(x0, x1 + 1):
        img[y0][x] = colour
        img[y1][x] = colour
    for y in range(y0, y1 + 1):
        img[y][x0] = colour
        img[y][x1] = colour


def disc(img, cx, cy, r, colour, outline=None):
    for y in range(SIZE):
        for x in range(SIZE):
            d = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2
            if d <= r * r:
                img[y][x] = colour
            elif outline and d <= (r + 1) ** 2:
                img[y][x] = outline


def diamond(img, cx, cy, r, colour, outline):
    for y in range(SIZE):
        for x in range(SIZE):
            d = abs(x + 0.5 - cx) + abs(y + 0.5 - cy)
            if d <= r:
                img[y][x] = colour
            elif d <= r + 1:
                img[y][x] = outline


def triangle(img, colour, outline):
    for y in range(2, 15):
        half = (y - 2) * 0.55
        for x in range(SIZE):
            d = abs(x + 0.5 - 8)
            if d <= half:
                img[y][x] = colour
            elif d <= half + 1:
                img[y][x] = outline


def page(band):
    img = blank()
    rect(img, 3, 1, 12, 14, (255, 255, 255, 255))
    frame(img, 3, 1, 12, 14, (110, 110, 110, 255))
    for x in range(10, 13):  # folded corner
        for y in range(1, 4):
            if x - 10 > y - 1:
                img[y][x] = (0, 0, 0, 0)
    for y in (5, 7, 9):
        rect(img, 5, y, 10, y, (170, 170, 170, 255))
    if band:
        rect(img, 4, 11, 11, 13, band)
    return img


def folder(open_):
    img = blank()
    back = (200, 150, 40, 255)
    front = (240, 200, 90, 255) if open_ else (225, 175, 55, 255)
    rect(img, 1, 3, 6, 4, back)
    rect(img, 1, 4, 14, 13, back)
    if open_:
        for y in range(7, 14):
            shift = (13 - y) // 3
            rect(img, 2 + shift, y, 15 - (13 - y) // 3, y, front)
    else:
        rect(img, 1, 6, 14, 13, front)
    frame(img, 1, 4, 14, 13, (150, 105, 20, 255))
    return img


def project():
    img = blank()
    rect(img, 2, 4, 13, 13, (160, 110, 60, 255))
    rect(img, 2, 4, 13, 6, (190, 140, 80, 255))
    frame(img, 2, 4, 13, 13, (100, 65, 30, 255))
    rect(img, 6, 7, 9, 8, (230, 210, 170, 255))
    return img


def search():
    img = blank()
    for y in range(SIZE):
        for x in range(SIZE):
            d = ((x + 0.5 - 6) ** 2 + (y + 0.5 - 6) ** 2) ** 0.5
            if 3.2 <= d <= 4.8:
                img[y][x] = (60, 60, 60, 255)
            elif d < 3.2:
                img[y][x] = (200, 225, 250, 255)
    for i in range(9, 15):
        rect(img, i, i, i + 1, i + 1, (60, 60, 60, 255))
    return img


def symbol(shape, colour):
    img = blank()
    dark = tuple(int(c * 0.6) for c in colour[:3]) + (255,)
    if shape == 'diamond':
        diamond(img, 8, 8, 5, colour, dark)
    elif shape == 'square':
        rect(img, 3, 3, 12, 12, colour)
        frame(img, 3, 3, 12, 12, dark)
    elif shape == 'disc':
        disc(img, 8, 8, 4.5, colour, dark)
    elif shape == 'triangle':
        triangle(img, colour, dark)
    elif shape == 'bars':
        for y in (3, 7, 11):
            rect(img, 3, y, 12, y + 1, colour)
    elif shape == 'hash':
        for v in (5, 10):
            rect(img, v, 2, v + 1, 13, colour)
            rect(img, 2, v, 13, v + 1, colour)
    return img


def write_png(name, img):
    raw = b''.join(b'\x00' + b''.join(struct.pack('BBBB', *px) for px in row) for row in img)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    with open(os.path.join(HERE, name), 'wb') as out:
        out.write(png)


PICTURES = {
    'folder.png': folder(False),
    'folder-open.png': folder(True),
    'source-h.png': page((150, 80, 190, 255)),
    'source-f.png': page((60, 160, 70, 255)),
    'source.png': page(None),
    'source-cpp.png': page((40, 100, 210, 255)),
    'source-c.png': page((40, 170, 190, 255)),
    'source-upc.png': page((230, 130, 30, 255)),
    'source-py.png': page((230, 200, 40, 255)),
    'project.png': project(),
    'search.png': search(),
    'symbol-function.png': symbol('diamond', (150, 70, 200, 255)),
    'symbol-class.png': symbol('square', (235, 140, 40, 255)),
    'symbol-struct.png': symbol('square', (60, 120, 220, 255)),
    'symbol-type.png': symbol('square', (40, 170, 160, 255)),
    'symbol-enum.png': symbol('bars', (220, 180, 30, 255)),
    'symbol-typedef.png': symbol('disc', (70, 170, 70, 255)),
    'symbol-program.png': symbol('disc', (210, 50, 50, 255)),
    'symbol-label.png': symbol('triangle', (150, 150, 150, 255)),
    'symbol-module.png': symbol('square', (150, 100, 50, 255)),
    'symbol-namespace.png': symbol('diamond', (40, 60, 150, 255)),
    'symbol-define.png': symbol('hash', (200, 40, 40, 255)),
    'symbol-other.png': symbol('disc', (160, 160, 160, 255)),
}

if __name__ == '__main__':
    for file_name, picture in PICTURES.items():
        write_png(file_name, picture)
