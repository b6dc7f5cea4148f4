#!/usr/bin/env python3
"""Writes the tutorial game's pictures and sounds into games/tutorial/.

Everything is drawn or synthesised here, so the repository holds no painted or recorded media:
  title.bmp  the title picture: a night sky with a moon, stars and hills (640x480)
  park.bmp   a park by day: sky, clouds, a tree, grass and a path (640x480)
  umi.bmp    the sea: sky, sun, water and sand (640x480)
  yama.bmp   the mountains: sky, three peaks with snow, a field (640x480)
  hito.bmp   the figure, a girl on white; white is the see-through colour (200x300)
  pon.wav    a short falling blip (8-bit mono, 22050 Hz): the one-shot sound
  bgm.mp3    a four-second tune that loops without a gap at its seam, by lame at 32 kbit/s
The pictures are 8-bit run-length BMP files of flat colours, a few kilobytes each.
Run from the repository root:  python3 scripts/make_tutorial_assets.py   (needs lame)
"""
import math
import os
import struct
import subprocess
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "games", "tutorial")


class Canvas:
    """A picture of palette indices; colours are added to the palette as they are first used."""

    def __init__(self, width, height, background):
        self.width, self.height = width, height
        self.palette = []
        bg = self.colour(background)
        self.rows = [[bg] * width for _ in range(height)]

    def colour(self, rgb):
        if rgb not in self.palette:
            self.palette.append(rgb)
        return self.palette.index(rgb)

    def fill(self, rgb, inside):
        """Paints every pixel (x, y) for which inside(x, y) holds."""
        c = self.colour(rgb)
        for y in range(self.height):
            row = self.rows[y]
            for x in range(self.width):
                if inside(x, y):
                    row[x] = c

    def rect(self, rgb, x0, y0, x1, y1):
        c = self.colour(rgb)
        for y in range(max(0, y0), min(self.height, y1)):
            row = self.rows[y]
            for x in range(max(0, x0), min(self.width, x1)):
                row[x] = c

    def ellipse(self, rgb, cx, cy, rx, ry):
        c = self.colour(rgb)
        for y in range(max(0, cy - ry), min(self.height, cy + ry + 1)):
            row = self.rows[y]
            for x in range(max(0, cx - rx), min(self.width, cx + rx + 1)):
                if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                    row[x] = c

    def bands(self, top, bottom, y0, y1, steps):
        """A vertical gradient from colour top to colour bottom in flat steps."""
        for i in range(steps):
            f = i / max(1, steps - 1)
            rgb = tuple(int(a + (b - a) * f) for a, b in zip(top, bottom))
            self.rect(rgb, 0, y0 + (y1 - y0) * i // steps, self.width, y0 + (y1 - y0) * (i + 1) // steps)

    def bmp(self):
        """The picture as an 8-bit BMP with run-length compression (rows bottom-up)."""
        data = bytearray()
        for y in range(self.height - 1, -1, -1):
            row = self.rows[y]
            x = 0
            while x < self.width:
                n = 1
                while x + n < self.width and n < 255 and row[x + n] == row[x]:
                    n += 1
                data += bytes([n, row[x]])
                x += n
            data += b"\x00\x00"
        data += b"\x00\x01"
        colours = len(self.palette)
        palette = b"".join(bytes([b, g, r, 0]) for r, g, b in self.palette)
        offset = 14 + 40 + len(palette)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 8, 1, len(data), 2835, 2835,
                           colours, colours)
        header = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
        return header + info + palette + bytes(data)


def cloud(c, x, y):
    white = (250, 250, 250)
    c.ellipse(white, x, y, 50, 18)
    c.ellipse(white, x - 30, y + 6, 30, 14)
    c.ellipse(white, x + 32, y + 4, 34, 15)


def title():
    c = Canvas(640, 480, (10, 14, 40))
    c.bands((8, 10, 36), (40, 50, 110), 0, 400, 8)
    for i in range(40):  # stars at fixed places
        x, y = (i * 157 + 31) % 640, (i * 89 + 17) % 300
        c.rect((255, 255, 210), x, y, x + 2, y + 2)
    c.ellipse((250, 240, 180), 520, 100, 50, 50)
    c.ellipse((230, 215, 150), 505, 90, 8, 8)
    c.fill((20, 40, 30), lambda x, y: y > 360 + 40 * math.sin(x / 90.0))
    return c


def park():
    c = Canvas(640, 480, (120, 190, 240))
    c.bands((90, 160, 235), (180, 220, 250), 0, 320, 6)
    cloud(c, 140, 70)
    cloud(c, 430, 110)
    c.rect((110, 180, 80), 0, 320, 640, 480)
    c.fill((200, 180, 130), lambda x, y: y >= 320 and abs(x - 320) < 20 + (y - 320) * 1.1)
    c.rect((110, 70, 40), 540, 200, 560, 340)
    c.ellipse((50, 130, 60), 550, 170, 70, 60)
    c.rect((110, 70, 40), 70, 230, 84, 330)
    c.ellipse((60, 140, 70), 77, 210, 45, 40)
    return c


def umi():
    c = Canvas(640, 480, (120, 190, 240))
    c.bands((70, 150, 230), (190, 225, 250), 0, 260, 6)
    c.ellipse((255, 230, 120), 480, 80, 36, 36)
    cloud(c, 180, 90)
    c.bands((40, 110, 190), (70, 160, 210), 260, 380, 5)
    for i in range(12):  # glints on the water
        x, y = (i * 211 + 40) % 600, 275 + (i * 37) % 95
        c.rect((220, 240, 255), x, y, x + 24, y + 2)
    c.fill((235, 215, 160), lambda x, y: y > 380 + 8 * math.sin(x / 50.0))
    return c


def yama():
    c = Canvas(640, 480, (140, 200, 245))
    c.bands((100, 170, 240), (200, 230, 250), 0, 330, 6)
    cloud(c, 520, 60)
    peaks = [(170, 120, 200), (400, 80, 240), (600, 150, 180)]
    for px, py, half in peaks:
        c.fill((90, 110, 100), lambda x, y, px=px, py=py, half=half:
               py <= y < 340 and abs(x - px) <= (y - py) * half / (340 - py))
        c.fill((245, 245, 250), lambda x, y, px=px, py=py, half=half:
               py <= y < py + 35 and abs(x - px) <= (y - py) * half / (340 - py))
    c.rect((120, 170, 70), 0, 340, 640, 480)
    c.bands((120, 170, 70), (90, 150, 60), 340, 480, 4)
    return c


def hito():
    c = Canvas(200, 300, (255, 255, 255))  # white shows what lies below
    skin, hair, dress, shoe = (250, 215, 185), (90, 50, 30), (210, 60, 80), (60, 40, 40)
    c.ellipse(hair, 100, 62, 48, 50)
    c.rect(hair, 52, 60, 148, 130)
    c.ellipse(skin, 100, 72, 38, 40)
    c.rect(hair, 62, 30, 138, 50)
    c.ellipse((40, 30, 30), 86, 74, 4, 6)
    c.ellipse((40, 30, 30), 114, 74, 4, 6)
    c.rect((200, 90, 90), 92, 96, 108, 99)
    c.rect(skin, 92, 110, 108, 124)
    c.fill(dress, lambda x, y: 122 <= y < 240 and abs(x - 100) <= 28 + (y - 122) * 0.4)
    c.rect(skin, 48, 130, 62, 200)
    c.rect(skin, 138, 130, 152, 200)
    c.rect(skin, 78, 240, 92, 286)
    c.rect(skin, 108, 240, 122, 286)
    c.rect(shoe, 74, 286, 94, 296)
    c.rect(shoe, 106, 286, 126, 296)
    return c


def wav_bytes(samples, rate, bits):
    if bits == 8:
        data = bytes(max(0, min(255, int(128 + s * 127))) for s in samples)
    else:
        data = b"".join(struct.pack("<h", max(-32768, min(32767, int(s * 32767)))) for s in samples)
    block = bits // 8
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    if len(data) % 2:
        body += b"\0"
    return b"RIFF" + struct.pack("<I", len(body)) + body


def pon():
    rate, seconds = 22050, 0.25
    out = []
    for i in range(int(rate * seconds)):
        t = i / rate
        env = min(1.0, t / 0.01, (seconds - t) / 0.01)
        out.append(0.6 * env * math.sin(2 * math.pi * (1400 - 2000 * t) * t))
    return wav_bytes(out, rate, 8)


def tune_wav():
    """Eight notes of a quarter second each over a soft bass: four seconds, 44100 Hz mono."""
    rate, beat = 44100, 0.5
    melody = [72, 76, 79, 76, 74, 77, 81, 77]
    bass = [48, 48, 53, 53]
    out = []
    for i, note in enumerate(melody):
        f = 440.0 * 2 ** ((note - 69) / 12)
        fb = 440.0 * 2 ** ((bass[i // 2] - 69) / 12)
        n = int(rate * beat)
        for k in range(n):
            t = k / rate
            env = min(1.0, t / 0.01) * math.exp(-3.0 * t)
            out.append(0.35 * env * math.sin(2 * math.pi * f * t) + 0.15 * math.sin(2 * math.pi * fb * (t + i * beat)))
    return wav_bytes(out, rate, 16)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    for name, draw in (("title", title), ("park", park), ("umi", umi), ("yama", yama), ("hito", hito)):
        write(os.path.join(ROOT, name + ".bmp"), draw().bmp())
    write(os.path.join(ROOT, "pon.wav"), pon())
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "tune.wav")
        write(source, tune_wav())
        subprocess.run(["lame", "--quiet", "-b", "32", "--cbr", "--noreplaygain", "-m", "m", source,
                        os.path.join(ROOT, "bgm.mp3")], check=True)


if __name__ == "__main__":
    main()
