#!/usr/bin/env python3
"""Makes the movies of the demo game and of the tests with the ffmpeg tool.

Every picture shows seven colour bars over a row of eight blocks that
spell the frame's number in binary (white is 1, the leftmost block is the
highest bit), so a test can read which frame is on the screen.  The sound
is a 440 Hz tone.  The results are committed; run this again only to
change them:

    tools/make_movies.py            # writes games/demo/movie/ and tests/data/movie/
"""
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

BARS = [(255, 255, 255), (255, 255, 0), (0, 255, 255), (0, 255, 0), (255, 0, 255), (255, 0, 0), (0, 0, 255)]


def picture(n, w, h):
    """One frame as RGB bytes."""
    rows = []
    bars_h = h * 2 // 3
    bar_row = bytearray()
    for x in range(w):
        bar_row += bytes(BARS[x * len(BARS) // w])
    rows.extend([bytes(bar_row)] * bars_h)
    block_row = bytearray()
    for x in range(w):
        bit = 7 - x * 8 // w
        block_row += bytes((255, 255, 255) if (n >> bit) & 1 else (0, 0, 0))
    rows.extend([bytes(block_row)] * (h - bars_h))
    return b"".join(rows)


def make(path, w, h, seconds, fps, sound, args):
    frames = int(seconds * fps)
    cmd = ["ffmpeg", "-y", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", f"{w}x{h}",
           "-r", str(fps), "-i", "-"]
    if sound:
        cmd += ["-f", "lavfi", "-i", f"sine=frequency=440:sample_rate=44100:duration={seconds}"]
    cmd += ["-t", str(seconds)] + args + [path]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    proc = subprocess.Popen(cmd, stdin=subprocess.PIPE)
    for n in range(frames):
        proc.stdin.write(picture(n, w, h))
    proc.stdin.close()
    if proc.wait() != 0:
        sys.exit(f"ffmpeg failed on {path}")
    print(f"{path}: {os.path.getsize(path)} bytes")


MPEG1 = ["-c:v", "mpeg1video", "-b:v", "300k", "-c:a", "mp2", "-b:a", "64k", "-f", "mpeg"]


def main():
    demo = os.path.join(ROOT, "games", "demo", "movie")
    data = os.path.join(ROOT, "tests", "data", "movie")
    # The demo's movie, also the one the tests and the benchmark play:
    # 640x480 MPEG-1 with MPEG audio, 3 seconds at 25 frames a second.
    make(os.path.join(demo, "bars.mpg"), 640, 480, 3, 25, True, MPEG1)
    # Small movies in the other containers old and new games ship.
    small = (160, 120, 1, 25)
    make(os.path.join(data, "silent.mpg"), *small, False, ["-c:v", "mpeg1video", "-b:v", "100k", "-f", "mpeg"])
    make(os.path.join(data, "bars.avi"), *small, True,
         ["-c:v", "mpeg4", "-q:v", "5", "-c:a", "libmp3lame", "-b:a", "32k", "-f", "avi"])
    make(os.path.join(data, "bars.wmv"), *small, True, ["-c:v", "wmv2", "-b:v", "100k", "-c:a", "wmav2", "-b:a", "32k"])
    make(os.path.join(data, "bars.mp4"), *small, True, ["-c:v", "mpeg4", "-q:v", "5", "-c:a", "aac", "-b:a", "32k"])
    make(os.path.join(data, "bars.webm"), *small, True,
         ["-c:v", "libvpx", "-b:v", "100k", "-c:a", "libvorbis", "-b:a", "48k"])


if __name__ == "__main__":
    main()
