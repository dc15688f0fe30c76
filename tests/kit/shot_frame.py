#!/usr/bin/env python3
"""What a box's screenshot of scripts/try-disc.sh shows of the window frame.

    shot_frame.py BOX.png

BOX.png is a shot the box driver asked for; BOX.rect beside it holds the
box's window rectangle (WxH+X+Y). Prints one line of five answers, yes/no:

    framed        the picture is the size of the box's window rectangle,
                  frame included
    title-bar     a band of one colour, 12 to 40 rows high, starts within
                  the top 8 rows and spans most of the width, above the
                  client area and of another colour than it; a black band
                  is none (what Wine draws without a window manager)
    active        that band is coloured, as Windows draws the caption of
                  the active window (an inactive one is grey)
    caption-text  pixels far from the band's colour in its left part: the
                  caption's letters
    close-button  pixels far from the band's colour at its right end

The picture is read with ImageMagick (convert, identify).
"""
import subprocess
import sys


def read_png(path):
    try:
        w, h = map(int, subprocess.run(["identify", "-format", "%w %h", path + "[0]"], check=True,
                                       capture_output=True, text=True).stdout.split())
        raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                             capture_output=True).stdout
    except (OSError, ValueError, subprocess.CalledProcessError):
        raise SystemExit("shot_frame: %s: no picture ImageMagick can read" % path)
    if len(raw) != w * h * 3:
        raise SystemExit("shot_frame: %s: cannot read its pixels" % path)
    return w, h, raw


def dist(a, b):
    return sum(abs(x - y) for x, y in zip(a, b))


def mode(pixels):
    counts = {}
    for p in pixels:
        counts[p] = counts.get(p, 0) + 1
    best = max(counts, key=counts.get)
    return best, counts[best] / len(pixels)


def analyse(path):
    w, h, raw = read_png(path)
    px = lambda x, y: tuple(raw[(y * w + x) * 3:(y * w + x) * 3 + 3])
    row = lambda y: [px(x, y) for x in range(w)]
    answers = dict.fromkeys(["framed", "title-bar", "active", "caption-text", "close-button"], False)
    try:
        with open(path[:-4] + ".rect") as f:
            rw, rh = f.read().strip().split("+")[0].split("x")
        answers["framed"] = (int(rw), int(rh)) == (w, h)
    except (OSError, ValueError):
        pass

    # The client area's colour: the most common one of the lower half.
    face, _ = mode([px(x, y) for y in range(h // 2, h) for x in range(0, w, 2)])
    # Runs of rows that are mostly one colour, from the top down: the frame's
    # edges are a few rows each, the caption is the first tall one.
    modes = [mode(row(y)) for y in range(min(h, 56))]
    runs, y = [], 0
    while y < len(modes):
        c, share = modes[y]
        end = y
        while end + 1 < len(modes) and modes[end + 1][0] == c and modes[end + 1][1] >= 0.6:
            end += 1
        if share >= 0.6:
            runs.append((y, end, c))
        y = end + 1
    bars = [r for r in runs if r[0] <= 8 and 12 <= r[1] - r[0] + 1 <= 40 and r[2] != face]
    if not bars:
        return answers
    top, bottom, band = bars[0]
    height = bottom - top + 1
    if sum(band) < 60:
        return answers
    answers["title-bar"] = True
    answers["active"] = max(band) - min(band) >= 64

    # The band's columns, between the frame's edges.
    xs = [x for x in range(w) if px(x, top) == band]
    left, right = xs[0], xs[-1]
    far = lambda x0, x1: sum(1 for y in range(top, bottom + 1) for x in range(x0, x1)
                             if dist(px(x, y), band) > 150)
    answers["caption-text"] = far(left, left + (right - left) * 6 // 10) >= 10
    answers["close-button"] = far(max(left, right - height - 2), right + 1) >= 20
    return answers


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: shot_frame.py BOX.png")
    answers = analyse(sys.argv[1])
    print(" ".join("%s=%s" % (k, "yes" if v else "no") for k, v in answers.items()))


if __name__ == "__main__":
    main()
