#!/usr/bin/env python3
"""Fails the DOS build when the stack or the .COM file grows too big.

    check-stack.py [--record FILE] KROMALT.COM KROMALT.map OBJECT...
    check-stack.py [--record FILE] --remover KROMOFF.COM KROMOFF.map OBJECT...
    check-stack.py [--record FILE] --checker KROMCHK.COM KROMCHK.map OBJECT...

Reads the call graph that GCC writes beside each object with
-fcallgraph-info=su (FILE.ci; the same per-function figures as the .su
files) and works out the deepest path from each stack's root. GCC's figure
for a function already holds the 4-byte return address of the calll that
entered it, and the arguments it pushes, so a path's depth is the plain
sum of its functions' figures. The stacks' sizes come from the link map,
so what is checked is what was linked. With --record, the line of figures
it prints also goes to FILE, and only when every check passed (the build's
stamp, and `make figures` reads it). Python 3 standard library only.
"""

import os
import re
import sys

STARTUP_ROOT = "program_main"
TICK_ROOT = "tick_handler_body"

# Interrupts stay off for the whole of a tick, so no tick nests in another
# and one tick's need is the tick stack's: what the entry saves there (48
# bytes, tick_entry.S), the pass, and an NMI, which no CLI holds off: its
# frame and what its handler pushes, allowed 26. The tick stack is the
# PSP's top 134 bytes (com.ld), and every tick runs on it.
TICK_SAVED = 48
# The pass (resident/dos/pass.S) is called from inline assembly, which
# GCC's figures do not see: its variables lie in the caller's frame, and
# the pass adds the call's return address and one push.
PASS_CALL = 4 + 2
NMI_FRAMES = 6 + 26
# On the stack a tick interrupts it leaves its interrupt frames (the
# timer's 6, what the BIOS pushes before issuing INT 1Ch, allowed 16, INT
# 1Ch's own 6 and the entry's AX) before it switches.
TICK_FRAMES = 6 + 16 + 6 + 2
# What DOS pushes on the caller's stack at an INT 21h before it switches to
# its own: the INT's frame and the nine registers it saves (MS-DOS and
# FreeDOS alike). The start's last two calls run on the keep stack below
# the tick stack, which must hold that or a tick's frames.
DOS_FRAMES = 6 + 18
# DOS pushes its frames onto the start-up's stack on every INT 21h, and so
# do the interrupts it admits: the start-up leaves them a quarter.
STARTUP_DOS_SHARE = 4
# KROMOFF and KROMCHK each have a stack of their own (stack_bottom to
# stack_top in the map), with DOS's frames on it during every INT 21h:
# each leaves DOS the same quarter as the start-up.
REMOVER_ROOT = "remover_main"
CHECKER_ROOT = "checker_main"
# The checker's rules and their messages make it the biggest of the three.
CHECKER_COM_LIMIT = 28 * 1024

# Far below the segment's limit: a .COM this big means something pulled
# in code it should not have.
COM_LIMIT = 16 * 1024

NODE = re.compile(r'node: \{ title: "([^"]*)" label: "((?:[^"\\]|\\.)*)"')
EDGE = re.compile(r'edge: \{ sourcename: "([^"]*)" targetname: "([^"]*)"')
USAGE = re.compile(r'\\n(\d+) bytes \(([^)]*)\)$')


class StackError(Exception):
    pass


def read_graph(objects):
    """Returns ({function: (bytes, qualifiers, label)}, {function: [callees]})."""
    usage, calls = {}, {}
    for obj in objects:
        if obj.endswith((".S.o", ".s.o")):
            continue            # assembly has no graph; its callers say what it calls
        ci = os.path.splitext(obj)[0] + ".ci"
        if not os.path.exists(ci):
            raise StackError("%s missing: is -fcallgraph-info=su in DOS_FLAGS?" % ci)
        with open(ci) as f:
            text = f.read()
        for name, label in NODE.findall(text):
            found = USAGE.search(label)
            if found:           # a definition; callees of other files have none
                usage[name] = (int(found.group(1)), found.group(2),
                               label.split("\\n")[0])
        for caller, callee in EDGE.findall(text):
            calls.setdefault(caller, []).append(callee)
    return usage, calls


def depth(root, usage, calls):
    """The deepest stack below root's caller, in bytes."""
    known = {}

    def walk(name, path):
        if name in path:
            cycle = path[path.index(name):] + [name]
            raise StackError("recursion: " + " -> ".join(usage[n][2] for n in cycle))
        if name in known:
            return known[name]
        where = " (reached by %s)" % " -> ".join(usage[n][2] for n in path) if path else ""
        if name == "__indirect_call":
            raise StackError("an indirect call has no bound" + where)
        if name not in usage:
            raise StackError("%s has no stack figure%s" % (name, where))
        size, kind, label = usage[name]
        if kind != "static" and "bounded" not in kind:
            raise StackError("%s uses %s stack%s" % (label, kind, where))
        deepest = max((walk(c, path + [name]) for c in calls.get(name, [])), default=0)
        known[name] = size + deepest
        return known[name]

    return walk(root, [])


def stack_size(map_path, name):
    """The size of the stack name_bottom..name_top in the link map."""
    found = {}
    pattern = re.compile(r"^\s+0x([0-9a-f]+)\s+(%s_(?:bottom|top))\s" % name)
    with open(map_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = pattern.match(line)
            if m:
                found[m.group(2)] = int(m.group(1), 16)
    if len(found) != 2:
        raise StackError("%s_bottom and %s_top not both in %s" % (name, name, map_path))
    return found[name + "_top"] - found[name + "_bottom"]


RECORD = None


def report(line):
    print(line)
    if RECORD:
        with open(RECORD, "w", encoding="ascii") as f:
            f.write(line + "\n")


def check_companion(name, root, com_limit, com, map_path, objects):
    """KROMOFF's or KROMCHK's stack and file size."""
    try:
        stack = stack_size(map_path, "stack")
        limit = stack - stack // STARTUP_DOS_SHARE
        usage, calls = read_graph(objects)
        used = depth(root, usage, calls)
        com_size = os.path.getsize(com)
        if used > limit:
            raise StackError("%s needs %d bytes of stack, more than %d of its %d"
                             % (name, used, limit, stack))
        if com_size >= com_limit:
            raise StackError("%s is %d bytes, not below %d"
                             % (os.path.basename(com), com_size, com_limit))
    except StackError as e:
        sys.exit("check-stack: " + str(e))
    report("stack: %s %d bytes, of %d (%d left to DOS); %s %d bytes"
          % (name, used, stack, stack - limit, os.path.basename(com), com_size))


def main(argv):
    global RECORD
    if len(argv) >= 3 and argv[1] == "--record":
        RECORD = argv[2]
        argv = argv[:1] + argv[3:]
        if os.path.exists(RECORD):
            os.remove(RECORD)
    if len(argv) >= 5 and argv[1] == "--remover":
        check_companion("KROMOFF", REMOVER_ROOT, COM_LIMIT, argv[2], argv[3], argv[4:])
        return
    if len(argv) >= 5 and argv[1] == "--checker":
        check_companion("KROMCHK", CHECKER_ROOT, CHECKER_COM_LIMIT, argv[2], argv[3], argv[4:])
        return
    if len(argv) < 4:
        sys.exit("usage: check-stack.py KROMALT.COM KROMALT.map OBJECT...")
    com, map_path, objects = argv[1], argv[2], argv[3:]
    try:
        usage, calls = read_graph(objects)
        startup = depth(STARTUP_ROOT, usage, calls)
        tick = depth(TICK_ROOT, usage, calls)
        tick_stack = stack_size(map_path, "tick_stack")
        keep_stack = stack_size(map_path, "keep_stack")
        startup_stack = stack_size(map_path, "startup_stack")
        one_tick = TICK_SAVED + tick + PASS_CALL + NMI_FRAMES
        keep_need = max(DOS_FRAMES, TICK_FRAMES)
        startup_limit = startup_stack - startup_stack // STARTUP_DOS_SHARE
        startup_with_tick = startup + TICK_FRAMES
        com_size = os.path.getsize(com)
        if one_tick > tick_stack:
            raise StackError("a tick needs %d bytes of stack (tick body %d), more than"
                             " the tick stack's %d" % (one_tick, tick, tick_stack))
        if keep_need > keep_stack:
            raise StackError("the start's last calls need %d bytes of stack, more than"
                             " the keep stack's %d" % (keep_need, keep_stack))
        if startup_with_tick > startup_limit:
            raise StackError("start-up with a tick's frames on its stack needs %d bytes,"
                             " more than %d of its %d" % (startup_with_tick, startup_limit,
                                                          startup_stack))
        if com_size >= COM_LIMIT:
            raise StackError("%s is %d bytes, not below %d"
                             % (os.path.basename(com), com_size, COM_LIMIT))
    except StackError as e:
        sys.exit("check-stack: " + str(e))
    report("stack: tick body %d bytes (and the pass's call), a tick %d of the tick stack's %d; the start's"
          " last calls %d of the keep stack's %d; start-up %d bytes, %d with a"
          " tick's frames, of %d (%d left to DOS); %s %d bytes"
          % (tick, one_tick, tick_stack, keep_need, keep_stack, startup,
             startup_with_tick, startup_stack, startup_stack - startup_limit,
             os.path.basename(com), com_size))

if __name__ == "__main__":
    main(sys.argv)
