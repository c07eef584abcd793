"""Runs DOS commands in a headless DOSBox and hands back the files they left.

Shared by the demo (tools/demo.py), `make run` (tools/run-dosbox) and the
DOSBox scenarios (tests/dos/scenarios.py, which the build runs with this
folder on PYTHONPATH). Python 3 standard library only.

Each run gets a fresh folder that becomes drive C:, a configuration that
makes DOSBox repeatable (fixed cycles, 386, no sound, no display), and a
RUN.BAT holding the commands. DOSBox's shell has no %ERRORLEVEL%, so a
command's exact status is caught by a CALLed ladder of IF ERRORLEVEL tests.
"""

import os
import re
import shutil
import subprocess
import tempfile
import time


def page_geometry():
    """The text page's columns and rows, from platform/page_geometry.h."""
    path = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                        "platform", "page_geometry.h")
    with open(path, encoding="ascii") as f:
        source = f.read()
    return tuple(int(re.search(r"\b%s = (\d+)" % name, source).group(1))
                 for name in ("text_columns", "text_rows"))


COLUMNS, ROWS = page_geometry()
CELLS = COLUMNS * ROWS     # a character and an attribute byte each
CAPTURE_BYTES = 4096       # the page and what follows it, up to the next page

DONE_FILE = "DONE.TXT"

# STATUS.BAT <file>: writes the current ERRORLEVEL, 0 to 255, to <file>.
# The shell applies a redirection to a whole line, IF or not, so the ladder
# only sets a variable and one line at the end writes it.
STATUS_BAT = "@echo off\r\n" + "".join(
    "IF ERRORLEVEL %d SET KST=%d\r\n" % (n, n) for n in range(256)) + \
    "ECHO %KST%>%1\r\nSET KST=\r\n"


def find_dosbox():
    return os.environ.get("DOSBOX") or shutil.which("dosbox")


def dosbox_conf(upper_memory=False, capture_dir=".", serial1="disabled"):
    """The configuration text. upper_memory gives UMBs at D000h for LH;
    serial1="dummy" gives COM1 (AUX) with nothing attached."""
    return (
        "[sdl]\nfullscreen=false\noutput=surface\nautolock=false\n"
        "[dosbox]\nmachine=svga_s3\nmemsize=16\ncaptures=%s\n"
        "[render]\nframeskip=0\naspect=false\n"
        "[cpu]\ncore=normal\ncputype=386\ncycles=fixed 10000\n"
        "[mixer]\nnosound=true\n"
        "[midi]\nmpu401=none\nmididevice=none\n"
        "[sblaster]\nsbtype=none\n"
        "[gus]\ngus=false\n"
        "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
        "[joystick]\njoysticktype=none\n"
        "[serial]\nserial1=%s\nserial2=disabled\n"
        "serial3=disabled\nserial4=disabled\n"
        "[parallel]\nparallel1=disabled\n"
        "[dos]\nxms=%s\nems=false\numb=%s\n"
        "[autoexec]\n"
        % (capture_dir, serial1, "true" if upper_memory else "false",
           "true" if upper_memory else "false"))


def status(name):
    """A batch line that records the ERRORLEVEL left by the line before."""
    return "CALL STATUS.BAT %s" % name


class Result:
    def __init__(self, root, folder, timed_out, finished, seconds, log):
        self.root = root              # configuration, log, HOME
        self.folder = folder          # drive C:
        self.timed_out = timed_out
        self.finished = finished      # RUN.BAT reached its last line
        self.seconds = seconds
        self.log = log

    def remove(self):
        """Deletes the run's folder: drive C:, configuration and log."""
        shutil.rmtree(self.root, ignore_errors=True)

    def path(self, name):
        """The host path of a DOS file ("/" between folders), whatever case
        DOSBox gave it."""
        here = self.folder
        for part in name.upper().split("/"):
            found = [e for e in os.listdir(here) if e.upper() == part]
            if not found:
                return None
            here = os.path.join(here, found[0])
        return here

    def read(self, name):
        p = self.path(name)
        if p is None:
            return None
        with open(p, "rb") as f:
            return f.read()

    def status(self, name):
        """The ERRORLEVEL recorded by status(name), or None."""
        data = self.read(name)
        if data is None:
            return None
        text = data.decode("ascii", "replace").strip()
        return int(text) if text.isdigit() else None


def run(files, commands, timeout=60, upper_memory=False, floppy=None,
        serial1="disabled", file_time=None):
    """Runs the batch lines `commands` on a drive C: holding `files`.

    files: {DOS name, "/" between folders: bytes, or a host path to copy}.
    floppy: a host path to a floppy image, mounted as drive A: (a copy of
    it, so that nothing the run does changes the original).
    file_time: a Unix time that every file and folder of drive C: gets, so
    that DIR shows the same dates on every run (DOSBox is run in UTC).
    Returns a Result whose folder holds everything the run left; the caller
    deletes it with remove() once done with it.
    """
    dosbox = find_dosbox()
    if not dosbox:
        raise RuntimeError("dosbox not found (install the dosbox package)")
    folder = tempfile.mkdtemp(prefix="kromalt-dos-")
    drive = os.path.join(folder, "c")
    home = os.path.join(folder, "home")
    os.mkdir(drive)
    os.mkdir(home)
    try:
        for name, content in files.items():
            # "BIN/PAGE.COM" lands in C:\BIN
            target = os.path.join(drive, *name.upper().split("/"))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            if isinstance(content, (bytes, bytearray)):
                with open(target, "wb") as f:
                    f.write(content)
            else:
                shutil.copyfile(content, target)
    except Exception:
        # No run took place, so there is nothing in the folder to look at.
        shutil.rmtree(folder, ignore_errors=True)
        raise
    with open(os.path.join(drive, "STATUS.BAT"), "w", newline="") as f:
        f.write(STATUS_BAT)
    lines = ["@echo off"] + list(commands) + ["ECHO done>%s" % DONE_FILE]
    with open(os.path.join(drive, "RUN.BAT"), "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")
    conf = os.path.join(folder, "dosbox.conf")
    with open(conf, "w") as f:
        f.write(dosbox_conf(upper_memory, folder, serial1))
    if file_time is not None:
        # Folders last: writing into one changes its time.
        for here, _, names in os.walk(drive, topdown=False):
            for name in names:
                os.utime(os.path.join(here, name), (file_time, file_time))
            os.utime(here, (file_time, file_time))

    # Without a writable HOME, DOSBox may draw on the terminal instead.
    env = dict(os.environ, HOME=home, SDL_VIDEODRIVER="dummy",
               SDL_AUDIODRIVER="dummy", TZ="UTC")
    argv = [dosbox, "-conf", conf]
    if floppy:
        image = os.path.join(folder, "floppy.img")
        shutil.copyfile(floppy, image)
        argv += ["-c", "imgmount a %s -t floppy" % image]
    argv += ["-c", "mount c %s" % drive, "-c", "c:",
             "-c", "CALL RUN.BAT", "-c", "exit"]
    log_path = os.path.join(folder, "dosbox.log")
    started = time.monotonic()
    timed_out = False
    with open(log_path, "wb") as log:
        proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log,
                                stderr=subprocess.STDOUT, env=env,
                                cwd=folder)
        try:
            proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            timed_out = True
        finally:
            if proc.poll() is None:
                proc.kill()       # this DOSBox alone, by its pid
                proc.wait()
    seconds = time.monotonic() - started
    with open(log_path, "rb") as f:
        log_text = f.read().decode("utf-8", "replace")
    result = Result(folder, drive, timed_out, False, seconds, log_text)
    result.finished = result.read(DONE_FILE) is not None
    return result
