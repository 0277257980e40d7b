#!/usr/bin/env python3
"""Draws the tool-bar, menu and page pictures of the options dialog, the
array viewer, the comparison window, the logbook, the rank relabelling
dialog and the source editor, and writes them as PNG files beside this
script (builtin_pictures.qrc gives them the names the code uses). Run it
again after changing a picture.

Shapes are drawn on a grid four times finer than the picture and averaged
down, so slanted and round edges are smooth; outlines on half-pixel
coordinates stay one sharp pixel wide. Colours follow the older pictures:
dark grey outlines, white pages, a mid blue, the project pane's folder
yellow."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
FINE = 4

INK = (48, 48, 48, 255)
WHITE = (255, 255, 255, 255)
PAPER = (246, 246, 246, 255)
LIGHT = (215, 215, 215, 255)
GREY = (160, 160, 160, 255)
DARK_GREY = (110, 110, 110, 255)
BLUE = (42, 112, 200, 255)
PALE_BLUE = (170, 205, 240, 255)
DEEP_BLUE = (25, 70, 140, 255)
GREEN = (60, 160, 70, 255)
DARK_GREEN = (35, 110, 45, 255)
ORANGE = (230, 130, 30, 255)
RED = (210, 50, 50, 255)
YELLOW = (240, 200, 90, 255)
FOLDER_BACK = (200, 150, 40, 255)
FOLDER_EDGE = (150, 105, 20, 255)
WOOD = (225, 185, 125, 255)
WOOD_EDGE = (150, 105, 55, 255)
SCREEN = (35, 35, 40, 255)


class Canvas:
    """A square picture of premultiplied colour samples, FINE by FINE per pixel."""

    def __init__(self, size):
        self.size = size
        self.side = size * FINE
        self.samples = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.side * self.side)]

    def paint(self, inside, box, colour):
        """Covers every sample whose centre (in pixel units) satisfies inside."""
        x0, y0, x1, y1 = box
        r, g, b, a = (c / 255.0 for c in colour)
        left = max(0, int(math.floor(x0 * FINE)))
        top = max(0, int(math.floor(y0 * FINE)))
        right = min(self.side, int(math.ceil(x1 * FINE)) + 1)
        bottom = min(self.side, int(math.ceil(y1 * FINE)) + 1)
        for sy in range(top, bottom):
            y = (sy + 0.5) / FINE
            row = sy * self.side
            for sx in range(left, right):
                x = (sx + 0.5) / FINE
                if inside(x, y):
                    s = self.samples[row + sx]
                    s[0] = r * a + s[0] * (1 - a)
                    s[1] = g * a + s[1] * (1 - a)
                    s[2] = b * a + s[2] * (1 - a)
                    s[3] = a + s[3] * (1 - a)

    def pixels(self):
        rows = []
        for y in range(self.size):
            row = []
            for x in range(self.size):
                total = [0.0, 0.0, 0.0, 0.0]
                for sy in range(FINE):
                    base = (y * FINE + sy) * self.side + x * FINE
                    for s in self.samples[base:base + FINE]:
                        for i in range(4):
                            total[i] += s[i]
                alpha = total[3] / (FINE * FINE)
                if alpha <= 0.0:
                    row.append((0, 0, 0, 0))
                    continue
                row.append(tuple(min(255, int(round(total[i] / total[3] * 255))) for i in range(3))
                           + (int(round(alpha * 255)),))
            rows.append(row)
        return rows


# --- Shapes ------------------------------------------------------------------


def rect(c, x0, y0, x1, y1, colour):
    c.paint(lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, (x0, y0, x1, y1), colour)


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length))
    px, py = ax + t * dx - x, ay + t * dy - y
    return math.sqrt(px * px + py * py)


def bounds(points, grow=0.0):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return (min(xs) - grow, min(ys) - grow, max(xs) + grow, max(ys) + grow)


def stroke(c, points, colour, width=1.0, closed=False):
    """A line through the points, with round ends and joins."""
    pairs = list(zip(points, points[1:]))
    if closed:
        pairs.append((points[-1], points[0]))
    half = width / 2.0

    def inside(x, y):
        return any(segment_distance(x, y, a[0], a[1], b[0], b[1]) <= half for a, b in pairs)

    c.paint(inside, bounds(points, half), colour)


def polygon(c, points, colour):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result

    c.paint(inside, bounds(points), colour)


def shape(c, points, fill, outline=INK, width=1.0):
    polygon(c, points, fill)
    stroke(c, points, outline, width, closed=True)


def box(c, x0, y0, x1, y1, fill, outline=INK):
    """A filled rectangle with a one-pixel outline; give edges on half pixels."""
    rect(c, x0, y0, x1, y1, fill)
    stroke(c, [(x0, y0), (x1, y0), (x1, y1), (x0, y1)], outline, closed=True)


def ellipse(c, cx, cy, rx, ry, colour):
    c.paint(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0,
            (cx - rx, cy - ry, cx + rx, cy + ry), colour)


def disc(c, cx, cy, r, fill, outline=INK, width=1.0):
    ellipse(c, cx, cy, r + width / 2.0, r + width / 2.0, outline)
    ellipse(c, cx, cy, r - width / 2.0, r - width / 2.0, fill)


def arc(c, cx, cy, r, start, end, colour, width):
    """A band of the circle from angle start to end (degrees, counter-clockwise
    from three o'clock, y pointing down on the screen)."""
    half = width / 2.0

    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > half:
            return False
        angle = math.degrees(math.atan2(cy - y, x - cx)) % 360.0
        return (angle - start) % 360.0 <= (end - start) % 360.0

    c.paint(inside, (cx - r - half, cy - r - half, cx + r + half, cy + r + half), colour)


def arc_point(cx, cy, r, angle):
    return (cx + r * math.cos(math.radians(angle)), cy - r * math.sin(math.radians(angle)))


def arrow_head(c, tip, direction, length, half_width, colour, outline=None):
    """A triangle pointing along direction (degrees, as for arc) with its tip at tip."""
    dx, dy = math.cos(math.radians(direction)), -math.sin(math.radians(direction))
    bx, by = tip[0] - dx * length, tip[1] - dy * length
    points = [tip, (bx - dy * half_width, by + dx * half_width), (bx + dy * half_width, by - dx * half_width)]
    if outline:
        shape(c, points, colour, outline)
    else:
        polygon(c, points, colour)


def block_arrow(c, x0, x1, cy, shaft, head, colour, outline=INK):
    """A horizontal arrow from x0 to its tip at x1 (x1 < x0 points left)."""
    sign = 1 if x1 > x0 else -1
    neck = x1 - sign * head * 1.1
    points = [(x0, cy - shaft), (neck, cy - shaft), (neck, cy - head), (x1, cy), (neck, cy + head),
              (neck, cy + shaft), (x0, cy + shaft)]
    shape(c, points, colour, outline)


# Digits three pixels wide and five high, for the rank pictures.
DIGITS = {
    '0': ['###', '#.#', '#.#', '#.#', '###'],
    '1': ['.#.', '##.', '.#.', '.#.', '###'],
    '2': ['###', '..#', '###', '#..', '###'],
    '3': ['###', '..#', '.##', '..#', '###'],
}


def digit(c, ch, x, y, colour, scale=1):
    for row, bits in enumerate(DIGITS[ch]):
        for col, bit in enumerate(bits):
            if bit == '#':
                rect(c, x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, colour)


# --- Pieces shared by several pictures --------------------------------------


def page(c, x0, y0, x1, y1, fold, fill=WHITE):
    """A sheet with its top right corner folded down."""
    shape(c, [(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)], fill)
    shape(c, [(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], LIGHT)


def floppy(c, x, y, s):
    """A disk s pixels wide with its top left corner at (x, y)."""
    e = s - 1
    shape(c, [(x + 0.5, y + 0.5), (x + e - 2, y + 0.5), (x + e + 0.5, y + 3), (x + e + 0.5, y + e + 0.5),
              (x + 0.5, y + e + 0.5)], BLUE, DEEP_BLUE)
    rect(c, x + 3, y + 1, x + e - 3, y + s * 0.38, LIGHT)
    rect(c, x + e - 5, y + 1.6, x + e - 3.8, y + s * 0.32, DARK_GREY)
    box(c, x + 2.5, y + s * 0.55, x + e - 1.5, y + e + 0.5, WHITE, DEEP_BLUE)
    rect(c, x + 4, y + s * 0.55 + 2, x + e - 3, y + s * 0.55 + 2.8, PALE_BLUE)


def window_frame(c, x0, y0, x1, y1, title, fill=WHITE):
    box(c, x0, y0, x1, y1, fill)
    rect(c, x0 + 0.5, y0 + 0.5, x1 - 0.5, y0 + title, BLUE)
    stroke(c, [(x0, y0 + title + 0.5), (x1, y0 + title + 0.5)], INK)


def rank_box(c, x0, y0, x1, y1, ch, scale=1):
    box(c, x0, y0, x1, y1, BLUE, DEEP_BLUE)
    w, h = 3 * scale, 5 * scale
    digit(c, ch, round((x0 + x1 - w) / 2.0), round((y0 + y1 - h) / 2.0), WHITE, scale)


# --- The pictures -----------------------------------------------------------


def options_system():
    c = Canvas(48)
    box(c, 4.5, 6.5, 43.5, 34.5, LIGHT)                      # the screen's case
    rect(c, 7.5, 9.5, 40.5, 31.5, BLUE)                      # the screen
    shape(c, [(7.5, 9.5), (29, 9.5), (7.5, 25)], (70, 135, 215, 255), BLUE)
    stroke(c, [(7.5, 9.5), (40.5, 9.5), (40.5, 31.5), (7.5, 31.5)], INK, closed=True)
    shape(c, [(19.5, 34.5), (28.5, 34.5), (30.5, 40.5), (17.5, 40.5)], GREY)
    box(c, 11.5, 40.5, 36.5, 43.5, LIGHT)
    ellipse(c, 40, 33, 1.0, 1.0, GREEN)                      # the power light
    return c


def options_queue():
    c = Canvas(48)
    # Three job sheets waiting in line...
    for i, x in enumerate((3.5, 9.5, 15.5)):
        page(c, x, 10.5 + i * 2, x + 12, 28.5 + i * 2, 3)
        for j in range(3):
            rect(c, x + 2, 17 + i * 2 + j * 3, x + 9, 17.8 + i * 2 + j * 3, GREY)
    # ...to go into the cluster's machine.
    block_arrow(c, 29.5, 36.5, 24, 2, 4.5, GREEN, DARK_GREEN)
    box(c, 36.5, 6.5, 45.5, 42.5, LIGHT)
    for y in (10.5, 18.5, 26.5, 34.5):
        box(c, 38.5, y, 43.5, y + 5, DARK_GREY)
        ellipse(c, 42, y + 2.5, 0.9, 0.9, GREEN)
    return c


def options_codeviewer():
    c = Canvas(48)
    page(c, 7.5, 3.5, 40.5, 44.5, 8)
    lines = [(11, 16, RED), (11, 22, BLUE), (15, 30, GREEN), (15, 26, INK), (19, 33, BLUE),
             (15, 24, INK), (11, 18, RED), (11, 28, GREY), (15, 35, GREEN)]
    for i, (x0, x1, colour) in enumerate(lines):
        rect(c, x0, 14 + i * 3.2, x1, 15.6 + i * 3.2, colour)
    # The current line's arrow in the margin.
    arrow_head(c, (10.5, 27.6), 0, 3.5, 2.2, ORANGE)
    return c


def options_appearance():
    c = Canvas(48)
    # A painter's palette: a rounded board with a thumb hole and colours on it.
    outline = [arc_point(24, 25, 20, a) for a in range(0, 360, 10)]
    outline = [(x, 25 + (y - 25) * 0.8) for x, y in outline]
    shape(c, outline, WOOD, WOOD_EDGE)
    disc(c, 31, 34, 3.5, WHITE, WOOD_EDGE)
    for (x, y), colour in zip([(13, 20), (21, 14), (31, 14), (38, 22), (13, 30)],
                              [RED, YELLOW, GREEN, BLUE, (150, 70, 200, 255)]):
        disc(c, x, y, 3.2, colour, tuple(int(v * 0.65) for v in colour[:3]) + (255,))
    # The brush across it.
    stroke(c, [(21, 38), (41, 6)], (120, 75, 35, 255), 2.6)
    stroke(c, [(19.5, 40.5), (22, 36.5)], DARK_GREY, 3.2)
    stroke(c, [(17, 44), (19.5, 40.5)], INK, 2.4)
    return c


def mda_goto():
    c = Canvas(22)
    # An array's cells, one of them picked out, and the arrow that goes there.
    box(c, 7.5, 1.5, 19.5, 13.5, WHITE)
    for i in (1, 2):
        stroke(c, [(7.5 + i * 4, 1.5), (7.5 + i * 4, 13.5)], GREY)
        stroke(c, [(7.5, 1.5 + i * 4), (19.5, 1.5 + i * 4)], GREY)
    box(c, 11.5, 5.5, 15.5, 9.5, ORANGE, INK)
    stroke(c, [(2.5, 19.5), (8.5, 13.5)], GREEN, 2.4)
    arrow_head(c, (12, 10), 45, 6, 3.4, GREEN)
    return c


def kyr_export():
    c = Canvas(22)
    page(c, 2.5, 1.5, 14.5, 20.5, 4)
    for y in (7, 10, 13, 16):
        rect(c, 4.5, y, 10, y + 0.9, GREY)
    block_arrow(c, 8.5, 20.5, 12, 1.8, 4, BLUE, DEEP_BLUE)
    return c


def kyr_fullwindow():
    c = Canvas(22)
    window_frame(c, 1.5, 2.5, 20.5, 19.5, 3)
    # Arrows out to the four sides.
    rect(c, 6, 11, 16, 13, BLUE)
    rect(c, 10, 8.5, 12, 15.5, BLUE)
    for tip, angle in [((3, 12), 180), ((19, 12), 0), ((11, 7), 90), ((11, 18), 270)]:
        arrow_head(c, tip, angle, 3, 3, BLUE)
    return c


def cpc_setranks():
    c = Canvas(22)
    # A column of values that become rank numbers.
    for i, ch in enumerate('012'):
        rank_box(c, 10.5, 1.5 + i * 6.5, 20.5, 6.5 + i * 6.5, ch)
    for i in range(3):
        rect(c, 1.5, 3.2 + i * 6.5, 5, 4.8 + i * 6.5, GREY)
        arrow_head(c, (9.5, 4 + i * 6.5), 0, 3.2, 2.2, GREEN)
        rect(c, 5, 3.5 + i * 6.5, 6.5, 4.5 + i * 6.5, GREEN)
    return c


def cpc_creategroups():
    c = Canvas(22)
    # Processes gathered in two groups, and a new group being made.
    shape(c, [(1.5, 2.5), (12.5, 2.5), (12.5, 9.5), (1.5, 9.5)], PALE_BLUE, DEEP_BLUE)
    shape(c, [(1.5, 12.5), (12.5, 12.5), (12.5, 19.5), (1.5, 19.5)], (250, 215, 160, 255), (160, 90, 20, 255))
    for x in (3, 6, 9):
        rect(c, x, 5, x + 2, 7, DEEP_BLUE)
        rect(c, x, 15, x + 2, 17, (160, 90, 20, 255))
    rect(c, 16, 8, 18, 20, GREEN)
    rect(c, 11, 13, 23, 15, GREEN)
    stroke(c, [(15.5, 7.5), (18.5, 7.5), (18.5, 12.5), (21.5, 12.5), (21.5, 15.5), (18.5, 15.5),
               (18.5, 20.5), (15.5, 20.5), (15.5, 15.5), (12.5, 15.5), (12.5, 12.5), (15.5, 12.5)],
           DARK_GREEN, closed=True)
    return c


def ranks_ranks():
    c = Canvas(48)
    # Processes given new rank numbers: old numbers, then the new ones.
    for i, (old, new) in enumerate(zip('201', '012')):
        y = 5.5 + i * 14
        box(c, 3.5, y, 15.5, y + 11, LIGHT, DARK_GREY)
        digit(c, old, 7, y + 1, DARK_GREY, 2)
        rank_box(c, 30.5, y, 44.5, y + 11, new, 2)
        rect(c, 17.5, y + 4.7, 23, y + 6.3, GREEN)
        arrow_head(c, (29, y + 5.5), 0, 6, 3.6, GREEN)
    return c


def terminal():
    c = Canvas(22)
    box(c, 1.5, 2.5, 20.5, 19.5, LIGHT)
    rect(c, 2, 3, 20, 5.5, BLUE)
    stroke(c, [(1.5, 5.5), (20.5, 5.5)], INK)
    rect(c, 3, 7, 19, 18, SCREEN)
    stroke(c, [(5, 9.5), (8, 12.2), (5, 15)], (120, 220, 120, 255), 1.3)
    rect(c, 10, 14.5, 15, 15.7, WHITE)
    return c


def snapshot():
    c = Canvas(22)
    # A camera: the state of the processes taken as it is.
    shape(c, [(7.5, 4.5), (14.5, 4.5), (16, 7.5), (6, 7.5)], DARK_GREY)
    box(c, 1.5, 7.5, 20.5, 18.5, GREY)
    rect(c, 3, 8.5, 6, 10, WHITE)                             # the flash
    disc(c, 11, 13, 4.6, LIGHT)
    disc(c, 11, 13, 3, BLUE, DEEP_BLUE)
    ellipse(c, 10, 12, 1, 1, WHITE)
    return c


def editor_open():
    c = Canvas(16)
    rect(c, 1, 3, 6, 4.5, FOLDER_BACK)
    box(c, 0.5, 4.5, 13.5, 13.5, FOLDER_BACK, FOLDER_EDGE)
    page(c, 3.5, 1.5, 12.5, 9.5, 2)
    shape(c, [(3.5, 7.5), (15.5, 7.5), (13.5, 13.5), (0.5, 13.5)], YELLOW, FOLDER_EDGE)
    return c


def editor_save():
    c = Canvas(16)
    floppy(c, 1, 1, 14)
    return c


def pencil(c, tip, length):
    """A pencil lying from its tip at the bottom left up to the right."""
    x, y = tip
    d = length / math.sqrt(2)
    stroke(c, [(x + 2.2, y - 2.2), (x + d, y - d)], ORANGE, 3.0)
    stroke(c, [(x + d - 1.2, y - d + 1.2), (x + d, y - d)], RED, 3.0)
    polygon(c, [(x, y), (x + 3.3, y - 1.0), (x + 1.0, y - 3.3)], WOOD)
    polygon(c, [(x, y), (x + 1.4, y - 0.4), (x + 0.4, y - 1.4)], INK)


def editor_save_as():
    c = Canvas(16)
    floppy(c, 0, 0, 13)
    pencil(c, (7.5, 15.5), 10)
    return c


def editor_save_all():
    c = Canvas(16)
    floppy(c, 4, 0, 12)
    floppy(c, 0, 4, 12)
    return c


def editor_revert():
    c = Canvas(16)
    page(c, 1.5, 0.5, 11.5, 13.5, 3)
    for y in (3, 5):
        rect(c, 3.5, y, 8, y + 1, GREY)
    # Turning back: an arrow round to the left.
    arc(c, 10, 10.5, 3.5, 270, 90, BLUE, 2)
    rect(c, 8, 13, 10, 15, BLUE)
    rect(c, 8, 6, 10.2, 8, BLUE)
    arrow_head(c, (4.5, 7), 180, 4, 3.2, BLUE)
    return c


def editor_back():
    c = Canvas(16)
    block_arrow(c, 14.5, 1.5, 8, 2.2, 6, GREEN, DARK_GREEN)
    return c


def editor_forward():
    c = Canvas(16)
    block_arrow(c, 1.5, 14.5, 8, 2.2, 6, GREEN, DARK_GREEN)
    return c


def write_png(name, canvas):
    img = canvas.pixels()
    size = canvas.size
    raw = b''.join(b'\x00' + b''.join(struct.pack('BBBB', *px) for px in row) for row in img)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    with open(os.path.join(HERE, name), 'wb') as out:
        out.write(png)


PICTURES = {
    'options-system.png': options_system,
    'options-queue.png': options_queue,
    'options-codeviewer.png': options_codeviewer,
    'options-appearance.png': options_appearance,
    'mda-goto.png': mda_goto,
    'kyr-export.png': kyr_export,
    'kyr-fullwindow.png': kyr_fullwindow,
    'cpc-setranks.png': cpc_setranks,
    'cpc-creategroups.png': cpc_creategroups,
    'ranks.png': ranks_ranks,
    'terminal-22.png': terminal,
    'snapshot-22.png': snapshot,
    'open.png': editor_open,
    'save.png': editor_save,
    'save-as.png': editor_save_as,
    'save-all.png': editor_save_all,
    'revert.png': editor_revert,
    'back.png': editor_back,
    'forward.png': editor_forward,
}

if __name__ == '__main__':
    for file_name, draw in PICTURES.items():
        write_png(file_name, draw())
