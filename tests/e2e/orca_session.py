#!/usr/bin/env python3
"""What Orca says of the window, key by key.

Runs the window (--demo) under Xvfb and a D-Bus session of its own with Orca, presses the keys of
a short session with xdotool and reads what Orca would have said from its debug log: no sound
device is needed. Orca speaks in its own time, so each line of speech is given to the key before
it by its time stamp. Exits 1 if a key's speech lacks what it must say or says what it must not.

  orca_session.py WINDOW {en,zh}... [--explore] [--keep]

With both languages, the two sessions run side by side, each in a display of its own.

--explore prints each key's speech and checks nothing; --keep keeps the folder with Orca's log.
"""

import datetime
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# A line of speech; its text may run over several lines of the log.
SPEECH = re.compile(r"^(\d\d:\d\d:\d\d\.\d+) - SPEECH OUTPUT: '(.*?)' ?\[?\{'established'",
                    re.M | re.S)

EN, ZH = "en", "zh"
# Xvfb has no window manager to give the focus back to the window when a box closes.
REFOCUS = "refocus"


def step(name, keys, must, must_not=(), heard=None):
    """After the keys, the next step waits for Orca to fall silent, and first, where given, for
    the speech to hold `heard` (the answer of the simulated controller takes its time)."""
    return {"name": name, "keys": keys, "must": must, "must_not": must_not, "heard": heard,
            "goto": None}


def goto(name):
    """Moves the focus to the widget Orca names `name`, wherever it is near: where the focus lands
    after Open Port depends on when the controller answers. Checks nothing."""
    return dict(step("go to " + name, [], []), goto=name)


def session(lang):
    t = (lambda en, zh: en if lang == EN else zh)
    hardware, software = t("Hardware version", "硬件版本"), t("Software version", "软件版本")
    empty = t("empty", "空")
    level1 = t("Speed Limit(%), level 1", "速度分档(%)，第 1 档")
    online = t("Controller on-line: on", "Controller on-line：亮")
    copy = t("Automatic copy: ", "自动备份：")
    return [
        step("Tab onto an empty field", ["Tab"], [hardware, empty], ["selected"]),
        step("Tab onto the next", ["Tab"], [software, empty], ["selected"]),
        step("Shift+Tab back to Open Port", ["shift+Tab"] * 2, [t("Open Port", "打开串口")]),
        step("Open Port", ["space"], [t("): open", "）：已打开"), t("Link: on", "Link：亮"), online],
             heard=online),
        step("Read All (F5)", ["F5"], [copy, t("Read finished", "读设置成功")], heard=copy),
        step("Close the box", ["Return", REFOCUS], []),
        goto(t("Write All", "写")),
        step("Tab to a filled field", ["Tab"], [hardware, "HW-V2.1."], ["selected"]),
        step("Tab onto the next", ["Tab"], [software, "SW-V1.6.3."], ["selected", "SW-V1.6. "]),
        # Model, S/N and the ten system fields: none heard with "selected", the last one whole
        # (Orca skips a field the focus has left before it spoke of it).
        step("Tab through the read-only fields", ["Tab"] * 12,
             [t("Temp Sensor", "温度传感器"), "10K 3435."], ["selected"]),
        # Speed limit, no speed limit, wheel size, circumference, the first level.
        step("Tab to a level", ["Tab"] * 5, [level1, "30"]),
        step("Up", ["Up"], ["31", t("level 1 changed, not written yet, 1 field changed",
                                    "第 1 档 已更改，尚未写入，1 个字段已更改")]),
        step("Down", ["Down"], ["30", t("level 1 as the controller has it, 0 fields changed",
                                        "第 1 档 与控制器中的相同，0 个字段已更改")]),
        step("Alt+S", ["alt+s"], ["Uart Port Set"]),
        step("Down to an item with a shortcut", ["Down"] * 2, ["Read from Fille", "Ctrl+O"]),
        step("Escape", ["Escape", "Escape"], []),
    ]


# When the session started, in seconds since midnight UTC: a time far before it is of the next
# day, so a session over midnight keeps its order.
STARTED = None


def past_midnight(seconds):
    return seconds + 86400 if STARTED is not None and seconds < STARTED - 43200 else seconds


def clock(stamp):
    """Orca's time stamp (its log is in UTC here) in seconds since midnight."""
    h, m, sec = stamp.split(":")
    return past_midnight(int(h) * 3600 + int(m) * 60 + float(sec))


def speech_lines(log):
    with open(log, encoding="utf-8", errors="replace") as f:
        for m in SPEECH.finditer(f.read()):
            yield clock(m.group(1)), " ".join(m.group(2).split())


def settle(log, quiet=1.0, longest=15):
    """Waits until Orca's log has grown by nothing for `quiet` seconds: it has said all it will
    say of the last key, however loaded the machine."""
    end = time.monotonic() + longest
    size = os.path.getsize(log)
    while time.monotonic() < end:
        time.sleep(quiet)
        now_size = os.path.getsize(log)
        if now_size == size:
            return
        size = now_size


def wait_for(predicate, timeout, what):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if predicate():
            return
        time.sleep(0.2)
    raise RuntimeError("timed out waiting for " + what)


def log_says(log, text, since=0):
    return os.path.exists(log) and any(text in said for when, said in speech_lines(log)
                                       if when >= since)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout


FOCUS = re.compile(r"Changing locusOfFocus from .* to \[[^|\]]*\| ([^\]]*)\]")


def focused(log):
    with open(log, encoding="utf-8", errors="replace") as f:
        names = FOCUS.findall(f.read())
    return names[-1] if names else None


def reach(win, log, name):
    for keys in [["Tab"]] * 3 + [["shift+Tab"]] * 8:
        if focused(log) == name:
            return
        press(win, keys)
        settle(log)
    if focused(log) != name:
        raise RuntimeError("cannot reach " + name)


def now():
    t = datetime.datetime.now(datetime.timezone.utc)
    return past_midnight(t.hour * 3600 + t.minute * 60 + t.second + t.microsecond / 1e6)


def press(win, keys):
    for key in keys:
        if key == REFOCUS:
            xdotool("windowfocus", "--sync", win)
        elif "+" in key:
            # As a hand presses a chord: the application hears each key through the screen
            # reader, and a chord sent at once can reach it with the modifier already up.
            *modifiers, last = key.split("+")
            for m in modifiers:
                xdotool("keydown", m)
                time.sleep(0.1)
            xdotool("key", last)
            for m in reversed(modifiers):
                time.sleep(0.1)
                xdotool("keyup", m)
        else:
            xdotool("key", key)
        time.sleep(0.1)


def inner(window, lang, explore, work):
    global STARTED
    STARTED = now()
    env = dict(os.environ, TZ="UTC", HOME=os.path.join(work, "home"),
               XDG_RUNTIME_DIR=os.path.join(work, "rt"), QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               LANG="C.UTF-8", LC_ALL="C.UTF-8")
    for d in (env["HOME"], env["XDG_RUNTIME_DIR"]):
        os.makedirs(d, mode=0o700, exist_ok=True)
    log = os.path.join(work, "orca.log")
    prefs = os.path.join(work, "prefs")
    os.makedirs(prefs)
    # Orca runs this at its start: its debug log then reaches the file line by line, so this
    # script sees when Orca is ready and when the window is presented.
    with open(os.path.join(prefs, "orca-customizations.py"), "w") as f:
        f.write("import orca.debug\norca.debug.debugFile.reconfigure(line_buffering=True)\n")
    procs = []
    try:
        procs.append(subprocess.Popen(
            ["orca", "--debug-file", log, "-u", prefs], env=env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        started = time.monotonic()
        wait_for(lambda: log_says(log, "Screen reader on"), 30, "Orca to start")
        print("Orca started in %.1f s" % (time.monotonic() - started))
        # The window beside a language.ini of its own, so parallel runs do not share one.
        exe_dir = os.path.join(work, "exe")
        os.makedirs(exe_dir)
        exe = os.path.join(exe_dir, "ebikeset")
        shutil.copy(window, exe)
        with open(os.path.join(exe_dir, "language.ini"), "w") as f:
            f.write("[language]\nstyle=%d\n" % (1 if lang == ZH else 0))
        procs.append(subprocess.Popen([exe, "--demo"], env=env, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL))
        win = xdotool("search", "--sync", "--onlyvisible", "--name", "eBike").split()[0]
        xdotool("windowfocus", "--sync", win)
        wait_for(lambda: log_says(log, "frame"), 30, "Orca to present the window")
        print("the window was presented in %.1f s" % (time.monotonic() - started))
        time.sleep(1.0)
        marks = []
        for s in session(lang):
            start = now()
            marks.append(start)
            if s["goto"]:
                reach(win, log, s["goto"])
            press(win, s["keys"])
            if s["heard"]:
                wait_for(lambda: log_says(log, s["heard"], start), 30, s["heard"])
            settle(log)
        end = now()
    finally:
        for p in reversed(procs):
            p.send_signal(signal.SIGTERM)
        for p in reversed(procs):
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
    lines = list(speech_lines(log))
    failures = 0
    for i, s in enumerate(session(lang)):
        start, stop = marks[i], marks[i + 1] if i + 1 < len(marks) else end
        said = " | ".join(text for when, text in lines if start <= when < stop)
        missing = [m for m in s["must"] if m not in said]
        extra = [m for m in s["must_not"] if m in said]
        bad = not explore and (missing or extra)
        took = stop - start
        print("%s %s (%.1f s): %s" % ("FAIL" if bad else "ok  ", s["name"], took, said))
        if bad:
            failures += 1
            for m in missing:
                print("      missing: %s" % m)
            for m in extra:
                print("      should not say: %s" % m)
    return 1 if failures else 0


def own_processes():
    """Orca refuses to start beside another Orca of the same user (it looks in /proc), which
    would keep the two languages from running side by side, or beside the user's own Orca. In
    a process namespace of its own it sees only this session."""
    unshare = ["unshare", "--pid", "--fork", "--mount-proc", "--kill-child"]
    if os.getuid() != 0:
        unshare[1:1] = ["--user", "--map-root-user"]
    if subprocess.run(unshare + ["true"], capture_output=True).returncode == 0:
        return unshare
    print("note: no process namespace here; another Orca of this user stops this one")
    return []


def one_language(window, lang, flags):
    work = tempfile.mkdtemp(prefix="orca-session-")
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    try:
        display = ":" + xvfb.stdout.readline().strip()
        env = dict(os.environ, DISPLAY=display)
        command = ["dbus-run-session", "--", sys.executable, __file__, window, lang, work,
                   "--inner"] + [f for f in flags if f == "--explore"]
        return subprocess.run(own_processes() + command, env=env).returncode
    finally:
        xvfb.terminate()
        xvfb.wait()
        if "--keep" not in flags:
            shutil.rmtree(work, ignore_errors=True)


def main():
    flags = [a for a in sys.argv[1:] if a.startswith("--")]
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if "--inner" in flags:
        return inner(args[0], args[1], "--explore" in flags, args[2])
    window, languages = args[0], args[1:]
    if len(languages) == 1:
        return one_language(window, languages[0], flags)
    # The languages side by side: a session mostly waits, for Orca and for the window.
    runs = [(lang, subprocess.Popen([sys.executable, __file__, window, lang] + flags,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True))
            for lang in languages]
    failed = False
    for lang, run in runs:
        output, _ = run.communicate()
        print("=== %s ===\n%s" % (lang, output), end="")
        failed = failed or run.returncode != 0
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
