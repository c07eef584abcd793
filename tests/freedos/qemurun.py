"""Runs DOS commands on FreeDOS in a headless QEMU and hands back the files
they left.

The boot floppy is the caller's (a FreeDOS boot disk: its kernel and
COMMAND.COM); each run works on a copy of it whose AUTOEXEC.BAT holds the
commands and whose CONFIG.SYS asks for FILES=20, and on a fresh second
floppy, drive B:, holding the files. (A hard disk on QEMU's IDE worked too,
but under load about one boot in ten stalled for half a minute in the
BIOS's disk wait while the kernel set up its drives.)
The last line ends QEMU through its isa-debug-exit port (PAGE Q), after
DOS has flushed its buffers. QEMU's QMP socket types keys when a text
shows on the screen, and saves the screen of a run that timed out.
Python 3 standard library, qemu-system-i386 and mtools.
"""

import json
import os
import shutil
import socket
import subprocess
import tempfile
import time

import dosrun

QEMU = "qemu-system-i386"
# The helper program every run copies from `helpers`: its last line ends QEMU.
HELPER = "PAGE.COM"
DONE_FILE = "DONE.TXT"
# AUTOEXEC.BAT's first line shows this. A boot that has not got there
# after BOOT_LIMIT seconds (none was seen with two floppies) is given up
# and the machine booted again, at most BOOTS times in all: nothing of the
# run has happened yet.
BOOTED = "AUTOEXEC.BAT reached"
# The system file table's size (CONFIG.SYS), which a start that leaves
# handles open uses up.
FILES = 20
BOOT_LIMIT = 12
BOOTS = 3

def _data_floppy(path, files):
    subprocess.run(["mformat", "-C", "-i", path, "-f", "1440", "::"],
                   check=True, capture_output=True)
    folders = sorted({os.path.dirname(n) for n in files} - {""})
    for folder in folders:
        subprocess.run(["mmd", "-i", path, "::" + folder], check=True,
                       capture_output=True)
    for name, host in files.items():
        subprocess.run(["mcopy", "-i", path, host, "::" + name], check=True,
                       capture_output=True)


def _read_back(path, folder):
    subprocess.run(["mcopy", "-s", "-n", "-i", path, "::*", folder],
                   check=True, capture_output=True)


class Qmp:
    """QEMU's control socket: the few commands a run needs."""

    def __init__(self, path, deadline):
        while True:
            try:
                self.sock = socket.socket(socket.AF_UNIX)
                self.sock.connect(path)
                break
            except OSError:
                self.sock.close()
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)
        self.file = self.sock.makefile("rwb")
        self._reply()                       # the greeting
        self.command("qmp_capabilities")

    def _reply(self):
        while True:
            line = self.file.readline()
            if not line:
                raise OSError("QMP socket closed")
            message = json.loads(line)
            if "event" not in message:
                return message

    def command(self, name, **arguments):
        self.file.write(json.dumps({"execute": name,
                                    "arguments": arguments}).encode() + b"\n")
        self.file.flush()
        reply = self._reply()
        if "error" in reply:
            raise OSError("QMP %s: %s" % (name, reply["error"]))
        return reply.get("return")

    def screen(self, scratch):
        """The text page's bytes."""
        self.command("pmemsave", val=0xB8000, size=2 * dosrun.COLUMNS * dosrun.ROWS,
                     filename=scratch)
        with open(scratch, "rb") as f:
            return f.read()

    def type(self, keys):
        """keys: QEMU key names, "ctrl-z" style for chords."""
        for key in keys:
            self.command("send-key", keys=[{"type": "qcode", "data": k}
                                           for k in key.split("-")],
                         **{"hold-time": 30})
            time.sleep(0.03)

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


class Result(dosrun.Result):
    def __init__(self, root, folder, timed_out, finished, seconds, log,
                 status, screen):
        super().__init__(root, folder, timed_out, finished, seconds, log)
        self.status_code = status     # QEMU's exit status
        self.screen = screen          # the page at a timeout, or None


def _set_files(boot, source):
    """CONFIG.SYS on the floppy asks for FILES=20, whatever it held."""
    config = subprocess.run(["mtype", "-i", boot, "::CONFIG.SYS"],
                            capture_output=True).stdout
    lines = [line for line in config.decode("latin-1").splitlines()
             if not line.strip().upper().replace(" ", "").startswith("FILES=")]
    path = os.path.join(source, "CONFIG.SYS")
    with open(path, "w", newline="", encoding="latin-1") as f:
        f.write("\r\n".join(["FILES=%d" % FILES] + lines) + "\r\n")
    subprocess.run(["mcopy", "-o", "-i", boot, path, "::CONFIG.SYS"],
                   check=True, capture_output=True)


def _boot(argv, root, log, scratch, timeout, keys, log_lines):
    """One boot: QEMU's exit status, whether it timed out, the screen at a
    timeout, and whether the boot stalled before AUTOEXEC.BAT."""
    qmp_path = os.path.join(root, "qmp.sock")
    if os.path.exists(qmp_path):
        os.unlink(qmp_path)
    argv = argv + ["-qmp", "unix:%s,server=on,wait=off" % qmp_path]
    started = time.monotonic()
    deadline = started + timeout
    timed_out = stalled = False
    booted = False
    screen = None
    proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log,
                            stderr=subprocess.STDOUT, cwd=root)
    qmp = None
    try:
        qmp = Qmp(qmp_path, deadline)
        steps = list(keys)
        while proc.poll() is None:
            now = time.monotonic()
            if now > deadline:
                timed_out = True
                screen = qmp.screen(scratch)
                log_lines.append(qmp.command(
                    "human-monitor-command",
                    **{"command-line": "info registers"}))
                break
            if not booted or steps:
                page = qmp.screen(scratch)[0:2 * dosrun.CELLS:2]
                booted = booted or BOOTED.encode() in page
                if not booted and now - started > BOOT_LIMIT:
                    stalled = True
                    log_lines.append(qmp.command(
                        "human-monitor-command",
                        **{"command-line": "info registers"}))
                    break
                if booted and steps:
                    text, presses = steps[0]
                    if isinstance(text, (int, float)):
                        # a pause: seconds after the step before
                        time.sleep(text)
                        text = ""
                    if text.encode("cp437") in page:
                        log_lines.append("%.1f s: %r on the screen, typing"
                                         % (now - started, text))
                        time.sleep(0.3)
                        qmp.type(presses)
                        steps.pop(0)
                        continue
            time.sleep(0.1)
        if steps and not timed_out and not stalled:
            log_lines.append("never on the screen: %r" % steps[0][0])
    except OSError as e:
        if proc.poll() is None:
            log_lines.append("QMP: %s" % e)
    finally:
        if qmp:
            qmp.close()
        if proc.poll() is None:
            proc.kill()          # this QEMU alone, by its pid
        proc.wait()
    return proc.returncode, timed_out, screen, stalled


def run(floppy, files, commands, timeout=30, keys=(), serial=False,
        helpers=None, cpu="486", qemu_options=()):
    """Boots `floppy` and runs the batch lines `commands` from B:, which
    holds `files` ({DOS name, "/" between folders: bytes or a host path}).

    keys: (text on the screen, key names) steps, taken in turn: when the
    text shows, the keys are typed (a number instead of a text: that many
    seconds after the step before). serial: give the machine a COM1 with
    nothing attached (otherwise it has no serial port). helpers: the folder
    of PAGE.COM, which ends the run. cpu: QEMU's CPU model; qemu_options:
    more of QEMU's arguments (e.g. -icount). Returns a Result whose folder
    holds every file of B: as the run left it; the caller removes it.
    """
    root = tempfile.mkdtemp(prefix="kromalt-freedos-")
    drive = os.path.join(root, "c")
    source = os.path.join(root, "in")
    os.mkdir(drive)
    os.mkdir(source)
    try:
        all_files = dict(files)
        all_files[HELPER] = os.path.join(helpers, HELPER)
        hosted = {}
        for i, (name, content) in enumerate(all_files.items()):
            if isinstance(content, (bytes, bytearray)):
                host = os.path.join(source, "f%d" % i)
                with open(host, "wb") as f:
                    f.write(content)
            else:
                host = content
            hosted[name.upper()] = host
        status_bat = os.path.join(source, "STATUS.BAT")
        with open(status_bat, "w", newline="") as f:
            f.write(dosrun.STATUS_BAT)
        hosted["STATUS.BAT"] = status_bat
        disk = os.path.join(root, "data.img")
        _data_floppy(disk, hosted)

        boot = os.path.join(root, "boot.img")
        shutil.copyfile(floppy, boot)
        _set_files(boot, source)
        lines = (["@ECHO OFF", "ECHO " + BOOTED, "B:"] + list(commands) +
                 ["ECHO done>%s" % DONE_FILE, "PAGE Q 1"])
        autoexec = os.path.join(source, "AUTOEXEC.BAT")
        with open(autoexec, "w", newline="") as f:
            f.write("\r\n".join(lines) + "\r\n")
        subprocess.run(["mcopy", "-o", "-i", boot, autoexec,
                        "::AUTOEXEC.BAT"], check=True, capture_output=True)
    except Exception:
        shutil.rmtree(root, ignore_errors=True)
        raise

    argv = [QEMU, "-display", "none", "-m", "16", "-cpu", cpu,
            "-no-reboot", "-nic", "none", "-parallel", "none",
            "-serial", "null" if serial else "none", "-monitor", "none",
            "-drive", "file=%s,if=floppy,index=0,format=raw" % boot,
            "-drive", "file=%s,if=floppy,index=1,format=raw" % disk,
            "-boot", "a",
            "-device", "isa-debug-exit,iobase=0xf4,iosize=0x04"]
    argv += list(qemu_options)
    log_path = os.path.join(root, "qemu.log")
    scratch = os.path.join(root, "screen.bin")
    started = time.monotonic()
    log_lines = []
    with open(log_path, "wb") as log:
        for boot_number in range(1, BOOTS + 1):
            status, timed_out, screen, stalled = _boot(
                argv, root, log, scratch, timeout, keys, log_lines)
            if not stalled:
                break
            # Before AUTOEXEC.BAT: nothing of the run has happened yet.
            log_lines.append("boot %d: AUTOEXEC.BAT not reached within %d s, "
                             "booting again" % (boot_number, BOOT_LIMIT))
    seconds = time.monotonic() - started
    with open(log_path, "rb") as f:
        log_text = f.read().decode("utf-8", "replace")
    log_text += "\n".join(log_lines)
    try:
        _read_back(disk, drive)
    except subprocess.CalledProcessError as e:
        log_text += "\nmcopy: %s" % e.stderr.decode("utf-8", "replace")
    result = Result(root, drive, timed_out, False, seconds, log_text,
                    status, screen)
    result.boots = boot_number
    result.finished = result.read(DONE_FILE) is not None
    return result
