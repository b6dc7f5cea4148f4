#!/usr/bin/env python3
"""Writes the demo game's sounds into games/demo/sound/ and games/demo/cdaudio/.

Every sound is made here from a synthetic signal, so the repository holds no recorded media:
  pon.wav      a short falling blip (8-bit mono, 22050 Hz): the one-shot wave sound
  loop.wav     a soft two-tone hum (16-bit mono, 11025 Hz): the looping sound
  tune.mid     a Standard MIDI File of eight notes on a piano
  tune.mp3     a 1 s chord, encoded by lame at 64 kbit/s (44100 Hz stereo)
  track02.wav  a 0.6 s tone (16-bit mono, 22050 Hz): the "ripped CD" track 2
Run from the repository root:  python3 scripts/make_demo_sounds.py   (needs lame)
"""
import math
import os
import struct
import subprocess
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "games", "demo")


def wav_bytes(samples, rate, bits, channels=1):
    if bits == 8:
        data = bytes(max(0, min(255, int(128 + s * 127))) for s in samples)
    else:
        data = b"".join(struct.pack("<h", max(-32768, min(32767, int(s * 32767)))) for s in samples)
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    if len(data) % 2:
        body += b"\0"
    return b"RIFF" + struct.pack("<I", len(body)) + body


def tone(rate, seconds, parts, fade=0.01):
    n = int(rate * seconds)
    out = []
    for i in range(n):
        t = i / rate
        env = min(1.0, t / fade, (seconds - t) / fade)
        out.append(env * sum(a * math.sin(2 * math.pi * f(t) * t) for f, a in parts))
    return out


def midi_bytes():
    def vlq(v):
        b = [v & 0x7F]
        v >>= 7
        while v:
            b.insert(0, 0x80 | (v & 0x7F))
            v >>= 7
        return bytes(b)

    events = bytearray()
    events += vlq(0) + bytes([0xFF, 0x51, 0x03]) + (500000).to_bytes(3, "big")  # 120 beats a minute
    events += vlq(0) + bytes([0xC0, 0x00])  # piano
    for note in (60, 64, 67, 72, 67, 64, 60, 55):
        events += vlq(0) + bytes([0x90, note, 100])
        events += vlq(96) + bytes([0x80, note, 0])  # an eighth at 192 ticks a beat
    events += vlq(0) + bytes([0xFF, 0x2F, 0x00])
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, 192)
    return header + b"MTrk" + struct.pack(">I", len(events)) + bytes(events)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    sound = os.path.join(ROOT, "sound")
    write(os.path.join(sound, "pon.wav"),
          wav_bytes(tone(22050, 0.25, [(lambda t: 1200 - 2400 * t, 0.6)]), 22050, 8))
    write(os.path.join(sound, "loop.wav"),
          wav_bytes(tone(11025, 0.5, [(lambda t: 220, 0.25), (lambda t: 330, 0.15)], fade=0.0005), 11025, 16))
    write(os.path.join(sound, "tune.mid"), midi_bytes())
    write(os.path.join(ROOT, "cdaudio", "track02.wav"),
          wav_bytes(tone(22050, 0.6, [(lambda t: 523.25, 0.4)]), 22050, 16))
    # The MP3: a stereo chord through lame.
    rate, seconds = 44100, 1.0
    left = tone(rate, seconds, [(lambda t: 440, 0.3), (lambda t: 554.37, 0.2)], fade=0.05)
    right = tone(rate, seconds, [(lambda t: 659.25, 0.3), (lambda t: 440, 0.2)], fade=0.05)
    data = b"".join(struct.pack("<hh", int(a * 32767), int(b * 32767)) for a, b in zip(left, right))
    fmt = struct.pack("<HHIIHH", 1, 2, rate, rate * 4, 4, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt + b"data" + struct.pack("<I", len(data)) + data
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "chord.wav")
        write(source, b"RIFF" + struct.pack("<I", len(body)) + body)
        subprocess.run(["lame", "--quiet", "-b", "64", "--cbr", "--noreplaygain", "-m", "j", source,
                        os.path.join(sound, "tune.mp3")], check=True)


if __name__ == "__main__":
    main()
