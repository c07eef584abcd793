#!/usr/bin/env python3
"""Fails the DOS build when the stack or the .COM file grows too big.

    check-stack.py KROMALT.COM OBJECT...
    check-stack.py --remover KROMOFF.COM OBJECT...

Reads the call graph that GCC writes beside each object with
-fcallgraph-info=su (FILE.ci; the same per-function figures as the .su
files) and works out the deepest path from each stack's root. GCC's figure
for a function already holds the 4-byte return address of the calll that
entered it, and the arguments it pushes, so a path's depth is the plain
sum of its functions' figures. Python 3 standard library only.
"""

import os
import re
import sys

STARTUP_ROOT = "program_main"
TICK_ROOT = "tick_handler_body"

# The start-up has the upper 1024 bytes; DOS pushes its own frames onto
# them during every INT 21h, so the start-up leaves it a quarter.
STARTUP_LIMIT = 768
# The tick entries share the lower 1024 bytes. Each saves 48 bytes there
# (tick_entry.S) and, when nested, lets the interrupt frames land there
# too: the timer's 6, what the BIOS pushes before issuing INT 1Ch (allowed
# 16), INT 1Ch's own 6 and the entry's AX. A third entry skips its pass;
# counting three whole passes leaves room for its frames as well.
TICK_LIMIT = 1024
TICK_SAVED = 48
TICK_FRAMES = 6 + 16 + 6 + 2
TICK_LEVELS = 3
# KROMOFF's stack is 1024 bytes of its own, with DOS's frames on it
# during every INT 21h: the same quarter left to DOS as the start-up's.
REMOVER_ROOT = "remover_main"
REMOVER_LIMIT = 768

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


def check_remover(com, objects):
    try:
        usage, calls = read_graph(objects)
        used = depth(REMOVER_ROOT, usage, calls)
        com_size = os.path.getsize(com)
        if used > REMOVER_LIMIT:
            raise StackError("KROMOFF needs %d bytes of stack, more than %d"
                             % (used, REMOVER_LIMIT))
        if com_size >= COM_LIMIT:
            raise StackError("%s is %d bytes, not below %d"
                             % (os.path.basename(com), com_size, COM_LIMIT))
    except StackError as e:
        sys.exit("check-stack: " + str(e))
    print("stack: KROMOFF %d bytes of %d; %s %d bytes"
          % (used, REMOVER_LIMIT, os.path.basename(com), com_size))


def main(argv):
    if len(argv) >= 4 and argv[1] == "--remover":
        check_remover(argv[2], argv[3:])
        return
    if len(argv) < 3:
        sys.exit("usage: check-stack.py KROMALT.COM OBJECT...")
    com, objects = argv[1], argv[2:]
    try:
        usage, calls = read_graph(objects)
        startup = depth(STARTUP_ROOT, usage, calls)
        tick = depth(TICK_ROOT, usage, calls)
        ticks = TICK_LEVELS * (TICK_SAVED + TICK_FRAMES + tick)
        com_size = os.path.getsize(com)
        if startup > STARTUP_LIMIT:
            raise StackError("start-up needs %d bytes of stack, more than %d"
                             % (startup, STARTUP_LIMIT))
        if ticks > TICK_LIMIT:
            raise StackError("%d nested ticks need %d bytes of stack, more than %d"
                             " (tick body %d)" % (TICK_LEVELS, ticks, TICK_LIMIT, tick))
        if com_size >= COM_LIMIT:
            raise StackError("%s is %d bytes, not below %d"
                             % (os.path.basename(com), com_size, COM_LIMIT))
    except StackError as e:
        sys.exit("check-stack: " + str(e))
    print("stack: start-up %d bytes, tick body %d bytes (%d nested ticks %d of %d);"
          " %s %d bytes" % (startup, tick, TICK_LEVELS, ticks, TICK_LIMIT,
                            os.path.basename(com), com_size))


if __name__ == "__main__":
    main(sys.argv)
