#!/usr/bin/env python3
"""Writes the demo game's typing sounds: a short click for a correct key and
a low buzz for a miss, as small 8-bit mono wave files.

    tools/make_typing_sounds.py games/demo/typing
"""
import math
import sys
import wave
from pathlib import Path

RATE = 22050


def tone(frequency, ms, volume, square=False):
    frames = RATE * ms // 1000
    out = bytearray()
    for i in range(frames):
        phase = math.sin(2 * math.pi * frequency * i / RATE)
        if square:
            phase = 1.0 if phase >= 0 else -1.0
        fade = 1.0 - i / frames  # dies away to silence
        out.append(128 + round(127 * volume * fade * phase))
    return bytes(out)


def write(path, samples):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(RATE)
        w.writeframes(samples)


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "games/demo/typing")
    folder.mkdir(parents=True, exist_ok=True)
    write(folder / "key.wav", tone(1800, 30, 0.5))
    write(folder / "miss.wav", tone(180, 90, 0.4, square=True))


if __name__ == "__main__":
    main()
