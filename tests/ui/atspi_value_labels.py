#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The PLL and channel values of the main window as a screen reader reads them.

Starts a private D-Bus session bus and the accessibility (AT-SPI) bus on it, the virtual
board, and the window program on a virtual X display with a table file whose synthesiser
words differ from the start-up ones; then reads the window's objects through AT-SPI, as a
screen reader does, and checks that each value label's name carries the value the command
line shows for the same file ("PLL-R(BASE): C00").

Usage: atspi_value_labels.py WINDOW_PROGRAM CLI_PROGRAM BOARD_SIMULATOR
Exits 0 when the names are right, 1 when not, 77 (skipped) when a bus cannot start.
"""

import json
import os
import select
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
WAIT_S = 30.0


def note(text):
    print(text, flush=True)


def skip(text):
    note("SKIP: " + text)
    sys.exit(SKIP)


def fail(text):
    note("FAIL: " + text)
    sys.exit(1)


def read_line(stream, timeout_s):
    """One line from a pipe, or None when none comes in time."""
    deadline = time.monotonic() + timeout_s
    line = b""
    fd = stream.fileno()
    while not line.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            return None
        chunk = os.read(fd, 1)
        if not chunk:
            return None
        line += chunk
    return line.decode().strip()


class Processes:
    """What the test started, ended in the reverse order by their own ids."""

    def __init__(self):
        self.started = []

    def start(self, args, group=False, **kwargs):
        p = subprocess.Popen(args, start_new_session=group, **kwargs)
        self.started.append((p, group))
        return p

    def end_all(self):
        for p, group in reversed(self.started):
            if p.poll() is not None:
                continue
            try:
                if group:
                    os.killpg(p.pid, signal.SIGTERM)
                else:
                    p.terminate()
                p.wait(timeout=5)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                try:
                    if group:
                        os.killpg(p.pid, signal.SIGKILL)
                    else:
                        p.kill()
                    p.wait(timeout=5)
                except (ProcessLookupError, subprocess.TimeoutExpired):
                    pass


def start_session_bus(procs, env):
    try:
        bus = procs.start(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            env=env,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
        )
    except OSError as e:
        skip("the D-Bus session bus cannot start: %s" % e)
    address = read_line(bus.stdout, 10)
    if not address:
        skip("the D-Bus session bus cannot start: dbus-daemon gave no address")
    return address


def start_accessibility_bus(procs, env):
    launcher = "/usr/libexec/at-spi-bus-launcher"
    if not os.access(launcher, os.X_OK):
        skip("the AT-SPI bus cannot start: %s is missing (package at-spi2-core)" % launcher)
    procs.start([launcher, "--launch-immediately"], group=True, env=env,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 15
    while time.monotonic() < deadline:
        r = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
             "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
            env=env, capture_output=True, text=True)
        if r.returncode == 0 and "unix:" in r.stdout:
            return
        time.sleep(0.1)
    skip("the AT-SPI bus cannot start: org.a11y.Bus gave no address")


def start_display(procs):
    r, w = os.pipe()
    try:
        procs.start(["Xvfb", "-displayfd", str(w), "-nolisten", "tcp", "-screen", "0",
                     "1280x1024x24"], pass_fds=[w], stderr=subprocess.DEVNULL)
    except OSError as e:
        fail("the virtual X display cannot start: %s" % e)
    os.close(w)
    with os.fdopen(r, "rb") as pipe:
        number = read_line(pipe, 15)
    if not number:
        fail("the virtual X display gave no display number")
    return ":" + number


def table_file(cli, folder, env):
    """A table in another range and channel step than the start-up one, and its PLL line
    as the command line shows it."""
    path = os.path.join(folder, "pager.tbl")
    for args in (["new", path], ["set", path, "range=1", "frequency=45400000"]):
        r = subprocess.run([cli] + args, env=env, capture_output=True, text=True)
        if r.returncode != 0:
            fail("rq517-cli %s: %s" % (" ".join(args), r.stderr))
    r = subprocess.run([cli, "show", path, "--json"], env=env, capture_output=True, text=True)
    if r.returncode != 0:
        fail("rq517-cli show: %s" % r.stderr)
    return path, json.loads(r.stdout)["pll"]


def names_of(app, Atspi):
    """Every object's name below the application, read afresh."""
    names = []
    todo = [app]
    while todo:
        node = todo.pop()
        try:
            node.clear_cache()
            names.append(node.get_name() or "")
            todo.extend(node.get_child_at_index(i) for i in range(node.get_child_count()))
        except Exception:  # an object gone while walking: the next round reads again
            continue
    return names


def main():
    if len(sys.argv) != 4:
        fail("usage: atspi_value_labels.py WINDOW_PROGRAM CLI_PROGRAM BOARD_SIMULATOR")
    window, cli, boardsim = sys.argv[1:4]
    try:
        import gi
        gi.require_version("Atspi", "2.0")
    except (ImportError, ValueError) as e:
        fail("%s cannot read AT-SPI (packages python3-gi, gir1.2-atspi-2.0): %s"
             % (sys.executable, e))
    procs = Processes()
    try:
        with tempfile.TemporaryDirectory() as home:
            env = dict(os.environ)
            # Nothing of the user's desktop: a home, a session bus and a display of our own.
            for key in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY",
                        "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"):
                env.pop(key, None)
            runtime = os.path.join(home, "runtime")
            os.mkdir(runtime, 0o700)
            env.update(HOME=home, XDG_RUNTIME_DIR=runtime,
                       XDG_DATA_HOME=os.path.join(home, "data"),
                       XDG_CONFIG_HOME=os.path.join(home, "config"),
                       XDG_CACHE_HOME=os.path.join(home, "cache"))
            env["DBUS_SESSION_BUS_ADDRESS"] = start_session_bus(procs, env)
            start_accessibility_bus(procs, env)
            env["DISPLAY"] = start_display(procs)

            # This process reads the bus as the screen reader: the address first.
            os.environ.update(DBUS_SESSION_BUS_ADDRESS=env["DBUS_SESSION_BUS_ADDRESS"],
                              DISPLAY=env["DISPLAY"], XDG_RUNTIME_DIR=runtime)
            os.environ.pop("AT_SPI_BUS_ADDRESS", None)
            from gi.repository import Atspi

            path, pll = table_file(cli, home, env)
            expected = {
                "PLL-R(BASE): " + pll["r"],
                "PLL-N(RFHX): " + pll["n"],
                "INCD: " + pll["incd"],
                "MUTL: " + pll["mutl"],
                "Channel: " + pll["channel"],
            }
            # The file's words are not the start-up ones, so its names show they follow.
            if pll["r"] == "82F1" or pll["n"] == "33680":
                fail("the table file has the start-up words: %s" % pll)

            board = procs.start([boardsim, "--fast"], env=env, stdout=subprocess.PIPE)
            port = read_line(board.stdout, 10)
            if not port or not port.startswith("PORT "):
                fail("the virtual board printed no port")
            env["RQ517_EXTRA_PORTS"] = port[5:]
            env.update(QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
            program = procs.start([window, path], env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE)

            desktop = Atspi.get_desktop(0)
            deadline = time.monotonic() + WAIT_S
            seen = []
            while time.monotonic() < deadline:
                if program.poll() is not None:
                    fail("the window program ended (%d): %s"
                         % (program.returncode, program.stderr.read().decode()[-2000:]))
                desktop.clear_cache()
                for i in range(desktop.get_child_count()):
                    app = desktop.get_child_at_index(i)
                    if app is None or app.get_process_id() != program.pid:
                        continue
                    seen = [n for n in names_of(app, Atspi)
                            if n.startswith(("PLL-", "INCD:", "MUTL:", "Channel:"))]
                if expected <= set(seen):
                    note("read through AT-SPI: " + " | ".join(sorted(expected)))
                    return 0
                time.sleep(0.2)
            fail("expected the names %s, read %s" % (sorted(expected), sorted(set(seen))))
    finally:
        procs.end_all()


if __name__ == "__main__":
    sys.exit(main())
