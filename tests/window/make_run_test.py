#!/usr/bin/env python3
"""`make run` kept working: its DOSBox window, on a virtual X display.

  make_run_test.py --run-dosbox TOOL --com KROMALT.COM
                   --keywords FILE
                   [--shot SHOT.png] [--timeout SECONDS]

Starts Xvfb on a free display, runs TOOL (tools/run-dosbox, what `make run`
runs) with the same three arguments, and takes screenshots with xwd until
KROMALT has painted the example's words in the window: the echo of the
keyword file holds them all. Passes when the highlight colours are on the
screen, as cells of one colour on another; the last screenshot is kept as
SHOT.png. DOSBox and Xvfb are ended in every case, by their process ids.
Python 3 standard library only; without Xvfb or xwd it fails.
"""

import argparse
import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import zlib

# The VGA text palette as DOSBox shows it.
BLACK, BLUE, RED = (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0xAA, 0x00, 0x00)
YELLOW, MAGENTA, WHITE = (0xFF, 0xFF, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0xFF)

# examples/KEYWORDS.TXT: KROMALT +white red, DOSBox +yellow blue,
# COM +magenta black. Nothing but KROMALT paints white on red or magenta
# text in this window. DOSBox's own welcome box shows yellow on blue too,
# so rows that are blue over half the box's width are left out.
WANTED = {"+white on red": (WHITE, RED), "+yellow on blue": (YELLOW, BLUE),
          "+magenta on black": (MAGENTA, BLACK)}
BOX_WIDTH = 560    # the welcome box: 70 columns of 8 pixels
MIN_PAIRS = 20     # pixel pairs of a painted word; one glyph gives dozens


def read_xwd(data):
    """Width, height and rows of (r, g, b) of a 24/32-bit ZPixmap xwd."""
    fields = struct.unpack(">25I", data[:100])
    (header_size, _, pixmap_format, _, width, height, _, byte_order, _, _, _,
     bits_per_pixel, bytes_per_line, _, red_mask, green_mask, blue_mask,
     _, _, ncolors) = fields[:20]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("unexpected xwd format")
    at = header_size + 12 * ncolors
    step = bits_per_pixel // 8
    order = "<" if byte_order == 0 else ">"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [(m, shift(m)) for m in (red_mask, green_mask, blue_mask)]
    rows = []
    for y in range(height):
        line = data[at + y * bytes_per_line: at + y * bytes_per_line + width * step]
        if step == 4:
            values = struct.unpack("%s%dI" % (order, width), line)
        else:
            values = [int.from_bytes(line[i:i + 3], "little" if order == "<"
                                     else "big") for i in range(0, len(line), 3)]
        rows.append([tuple((v & m) >> s for m, s in shifts) for v in values])
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2,
                                           0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def colour_pairs(rows):
    """How often each wanted (text, background) pair meets side by side."""
    wanted = {pair: name for name, pair in WANTED.items()}
    wanted.update({(b, f): name for name, (f, b) in WANTED.items()})
    counts = dict.fromkeys(WANTED, 0)
    for row in rows:
        if row.count(BLUE) > BOX_WIDTH // 2:
            continue
        for left, right in zip(row, row[1:]):
            name = wanted.get((left, right))
            if name:
                counts[name] += 1
    return counts


def start_xvfb(xvfb, log):
    """Xvfb on a display it picks itself; (process, display) once ready."""
    read_end, write_end = os.pipe()
    # -noreset: a server that resets when its last client leaves (the
    # readiness probe, a screenshot) refuses whoever connects meanwhile.
    proc = subprocess.Popen([xvfb, "-displayfd", str(write_end), "-screen",
                             "0", "1024x768x24", "-nolisten", "tcp",
                             "-noreset"],
                            pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                            stdout=log, stderr=subprocess.STDOUT)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read_end], [], [], 0.5)
        if ready:
            piece = os.read(read_end, 16)
            if not piece:
                break
            number += piece
    os.close(read_end)
    if (not number.strip().isdigit() or not accepts(number.strip().decode())
            or proc.poll() is not None):
        stop(proc, group=False)
        raise RuntimeError("Xvfb did not start")
    return proc, ":" + number.strip().decode()


def accepts(display, seconds=10):
    """Whether the display's socket takes a connection within `seconds`:
    two servers starting at once may both have been told the same number,
    and only one of them gets it."""
    path = "/tmp/.X11-unix/X" + display
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            try:
                s.connect(path)
                return True
            except OSError:
                time.sleep(0.1)
    return False


def stop(proc, group):
    """Ends one process we started (its whole process group if group)."""
    if proc is None or proc.poll() is not None:
        return
    try:
        if group:
            os.killpg(proc.pid, signal.SIGTERM)
        else:
            proc.terminate()
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        if group:
            os.killpg(proc.pid, signal.SIGKILL)
        else:
            proc.kill()
        proc.wait()
    except ProcessLookupError:
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--run-dosbox", required=True)
    parser.add_argument("--com", required=True)
    parser.add_argument("--keywords", required=True)
    parser.add_argument("--shot")
    parser.add_argument("--timeout", type=float, default=60)
    args = parser.parse_args()
    xvfb, xwd = shutil.which("Xvfb"), shutil.which("xwd")
    if not xvfb or not xwd:
        print("FAILED: Xvfb or xwd not found; install them with:  "
              "sudo apt-get install xvfb x11-apps")
        return 1

    folder = tempfile.mkdtemp(prefix="kromalt-window-")
    home = os.path.join(folder, "home")
    os.mkdir(home)
    xvfb_proc = window = None
    counts, shot = None, None
    try:
        with open(os.path.join(folder, "xvfb.log"), "wb") as xlog, \
                open(os.path.join(folder, "run.log"), "wb") as rlog:
            xvfb_proc, display = start_xvfb(xvfb, xlog)
            # DOSBox keeps its own settings under HOME: a fresh one here.
            env = dict(os.environ, DISPLAY=display, HOME=home)
            env.pop("WAYLAND_DISPLAY", None)
            env.pop("SDL_VIDEODRIVER", None)
            env.pop("SDL_AUDIODRIVER", None)
            window = subprocess.Popen([args.run_dosbox, args.com,
                                       args.keywords], env=env,
                                      stdin=subprocess.DEVNULL, stdout=rlog,
                                      stderr=subprocess.STDOUT,
                                      start_new_session=True)
            deadline = time.monotonic() + args.timeout
            while time.monotonic() < deadline:
                time.sleep(0.5)
                if window.poll() is not None:
                    break
                taken = subprocess.run([xwd, "-root", "-silent", "-display",
                                        display], stdout=subprocess.PIPE,
                                       stderr=subprocess.DEVNULL, timeout=20)
                if taken.returncode != 0 or len(taken.stdout) < 100:
                    continue
                shot = read_xwd(taken.stdout)
                counts = colour_pairs(shot[2])
                if all(n >= MIN_PAIRS for n in counts.values()):
                    break
    finally:
        stop(window, group=True)
        stop(xvfb_proc, group=False)
        if shot and args.shot:
            write_png(args.shot, *shot)
        with open(os.path.join(folder, "run.log"), "rb") as f:
            run_log = f.read().decode("utf-8", "replace")
        shutil.rmtree(folder, ignore_errors=True)

    if counts is None:
        print("FAILED: no screenshot of the window; run-dosbox said:\n" +
              run_log[-1500:])
        return 1
    print("colour pairs on the screen: %s" % ", ".join(
        "%s %d" % item for item in counts.items()))
    if args.shot:
        print("screenshot: %s" % args.shot)
    missing = [name for name, n in counts.items() if n < MIN_PAIRS]
    if missing:
        print("FAILED: not highlighted within %g s: %s\n%s"
              % (args.timeout, ", ".join(missing), run_log[-1500:]))
        return 1
    # This machine has no sound card: the window must not try one.
    alsa = [x for x in run_log.splitlines() if x.startswith("ALSA lib")]
    if alsa:
        print("FAILED: run-dosbox printed %d ALSA errors:\n%s"
              % (len(alsa), "\n".join(alsa[:3])))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
