#!/usr/bin/env python3
"""Hears the running bar's focus events through AT-SPI, as a screen reader
hears them, while real keys are pressed on it: the bar starts with the
keyboard on the first button of its open section, each key that moves the
focus sends exactly one focus event, on the control the user lands on, and
so does a summons. Prints one line
per check; exits 1 when one failed."""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

failures = []


def check(what, condition):
    print(("ok: " if condition else "FAILED: ") + what)
    if not condition:
        failures.append(what)


def pump(seconds):
    """Lets the events that came in the next `seconds` be heard."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def until(find, seconds=20):
    deadline = time.monotonic() + seconds
    while True:
        found = find()
        if found or time.monotonic() > deadline:
            return found
        pump(0.2)


def bar_window():
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "quillbay":
            continue
        for child in app:
            if child is not None and child.name == "Ostra Quillbay" \
                    and child.getState().contains(pyatspi.STATE_SHOWING):
                return child
    return None


def focused_in(root):
    """The name of the control that has the focus in the window, or None."""
    for child in root:
        if child is None or not child.getState().contains(pyatspi.STATE_SHOWING):
            continue
        if child.getState().contains(pyatspi.STATE_FOCUSED):
            return child.name
        found = focused_in(child)
        if found is not None:
            return found
    return None


heard = []


def on_focus(event):
    if event.detail1 == 1 and event.host_application is not None and event.host_application.name == "quillbay":
        heard.append(event.source.name)


bar = until(bar_window)
if bar is None:
    check("the bar's window is in the accessible tree", False)
    sys.exit(1)

# Tools holds eight buttons, two pages of six; Files one; Empty none.
until(lambda: focused_in(bar) == "Editor program", 10)
check(f"the bar starts with the keyboard on the open section's first button (on {focused_in(bar)})",
      focused_in(bar) == "Editor program")

pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
pump(1)
# Each key, and where the focus lands: one event, on that control alone.
steps = [
    ("Next", "Calendar program"),
    ("Prior", "Editor program"),
    ("End", "Maps program"),
    ("Home", "Editor program"),
    ("ctrl+Next", "Notes"),
    ("ctrl+Prior", "Editor program"),
    ("Down", "Terminal program"),
    ("Up", "Editor program"),
    ("shift+Tab", "Empty"),
    ("Left", "Files"),
    ("Left", "Tools"),
    # From a section button, the new page's first button.
    ("Next", "Calendar program"),
    ("shift+Tab", "Empty"),
    ("Prior", "Editor program"),
    # Across the page's edge, and back.
    ("Right", "Mail program"),
    ("Right", "Calendar program"),
    ("Left", "Mail program"),
    # Typed, a focus event for each letter that finds another button: in
    # another section, then on another page (C finds Music, Ca Calendar).
    ("type y", "Notes"),
    ("Escape", []),
    ("type cal", ["Music program", "Calendar program"]),
    # Summoned, the bar takes the keyboard to the first button in sight, or
    # to the section button of a section with none.
    ("shift+Tab", "Empty"),
    ("summon", "Calendar program"),
    ("shift+Tab", "Empty"),
    ("space", []),
    ("Tab", "Options"),
    ("summon", "Empty"),
]
for key, lands in steps:
    if isinstance(lands, str):
        lands = [lands]
    heard.clear()
    if key == "summon":
        subprocess.run([os.environ["QUILLBAY_AGAIN"]], check=True, cwd=os.path.dirname(os.environ["QUILLBAY_AGAIN"]))
        pump(2.5)
    elif key.startswith("type "):
        subprocess.run(["xdotool", "type", key[len("type "):]], check=True)
        # Until the search's pause has passed: the next letters start anew.
        pump(2.5)
    else:
        subprocess.run(["xdotool", "key", key], check=True)
        pump(1.5)
    check(f"{key}: focus events on {lands} (heard {heard})", heard == lands)

sys.exit(1 if failures else 0)
