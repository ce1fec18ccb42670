#!/usr/bin/env python3
"""Reads the running bar's accessible tree through AT-SPI: every control
shown has a name and the right role; the section buttons are tabs with the
current one selected, in a page tab list; the shown buttons in a panel
named by their section and page, each saying what it starts; edit mode is
a check box; pressing a tab through AT-SPI switches the section,
and the names follow; the empty section's hint and the options panel's
boxes are read too. Prints one line per check; exits 1 when one failed."""

import sys
import time

import pyatspi

failures = []


def check(what, condition):
    print(("ok: " if condition else "FAILED: ") + what)
    if not condition:
        failures.append(what)


def until(find, seconds=20):
    deadline = time.monotonic() + seconds
    while True:
        found = find()
        if found or time.monotonic() > deadline:
            return found
        time.sleep(0.2)


def app():
    for candidate in pyatspi.Registry.getDesktop(0):
        if candidate is not None and candidate.name == "quillbay":
            return candidate
    return None


def window(title):
    bar = app()
    if bar is None:
        return None
    for child in bar:
        if child is not None and child.name == title and child.getState().contains(pyatspi.STATE_SHOWING):
            return child
    return None


def shown(root):
    """The controls shown in the window, without the window itself."""
    found = []

    def walk(node):
        for child in node:
            if child is None or not child.getState().contains(pyatspi.STATE_SHOWING):
                continue
            found.append(child)
            walk(child)

    walk(root)
    return found


def by_role(nodes, role):
    return [n for n in nodes if n.getRole() == role]


def named(nodes, name):
    return next((n for n in nodes if n.name == name), None)


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index("press") if "press" in names else 0)


def every_control_named(nodes, where):
    unnamed = [n.getRoleName() for n in nodes if not n.name]
    check(f"every control shown in {where} has a name (unnamed: {unnamed})", not unnamed)


bar = until(lambda: window("Ostra Quillbay"))
if bar is None:
    check("the bar's window is in the accessible tree", False)
    sys.exit(1)

controls = shown(bar)
every_control_named(controls, "the bar")

tabs = by_role(controls, pyatspi.ROLE_PAGE_TAB)
check("the section buttons are tabs: Tools, Files, Empty", [t.name for t in tabs] == ["Tools", "Files", "Empty"])
selected = [t.name for t in tabs if t.getState().contains(pyatspi.STATE_SELECTED)]
check(f"the current section's tab alone is selected ({selected})", selected == ["Tools"])

buttons = [b.name for b in by_role(controls, pyatspi.ROLE_PUSH_BUTTON)]
for name in ["Editor program", "Terminal program", "Options", "About Box and Help", "Log off",
             "Shut down", "Restart"]:
    check(f'a push button "{name}"', name in buttons)
check("the eject button reads its drive", any(b.startswith("Eject") for b in buttons))
check("the buttons on the next page are not shown", "Calendar program" not in buttons)
check("no spare button is shown", len(buttons) == len(set(buttons)))
scroll = by_role(controls, pyatspi.ROLE_SCROLL_BAR)
check("the scroll bar is read as \"Pages\"", [s.name for s in scroll] == ["Pages"])

# The tabs sit in a page tab list of their own, so that a reader says
# "2 of 3"; the buttons shown in a panel named by their section and page.
tab_list = tabs[1].parent if len(tabs) > 1 else None
check("the tabs are in a page tab list", tab_list is not None and tab_list.getRole() == pyatspi.ROLE_PAGE_TAB_LIST)
if tab_list is not None:
    check("the list holds the three tabs, Files second",
          tab_list.childCount == 3 and tabs[1].getIndexInParent() == 1)
editor = named(by_role(controls, pyatspi.ROLE_PUSH_BUTTON), "Editor program")
page = editor.parent if editor is not None else None
check("the shown buttons are in a panel named \"Tools, page 1 of 2\"",
      page is not None and page.getRole() == pyatspi.ROLE_PANEL and page.name == "Tools, page 1 of 2")
if page is not None:
    check("the page holds its six buttons", page.childCount == 6)
check("a button says what it starts after its name", editor is not None and editor.description == "document")
check("the bar is a frame", bar.getRole() == pyatspi.ROLE_FRAME)
edit = named(controls, "Edit mode")
check("edit mode is a check box, not checked",
      edit is not None and edit.getRole() == pyatspi.ROLE_CHECK_BOX
      and not edit.getState().contains(pyatspi.STATE_CHECKED))

# A tab pressed through AT-SPI switches the section; the names follow.
press(named(tabs, "Files"))
check("pressing the Files tab selects it",
      until(lambda: [t.name for t in by_role(shown(bar), pyatspi.ROLE_PAGE_TAB)
                     if t.getState().contains(pyatspi.STATE_SELECTED)] == ["Files"], 10))
controls = shown(bar)
check("a text-only button reads its text", named(by_role(controls, pyatspi.ROLE_PUSH_BUTTON), "Notes") is not None)
check("the Tools buttons are gone", named(controls, "Editor program") is None)

press(named(by_role(controls, pyatspi.ROLE_PAGE_TAB), "Empty"))
hint = until(lambda: named(shown(bar), "Drop programs, files or folders here, or right-click the section's button and choose "
                             "\"Add Button\u2026\""), 10)
check("the empty section's hint is read", hint is not None)
if hint is not None:
    check("the hint is a label", hint.getRole() == pyatspi.ROLE_LABEL)
every_control_named(shown(bar), "the empty section")

press(named(by_role(shown(bar), pyatspi.ROLE_PUSH_BUTTON), "Options"))
panel = until(lambda: window("Options"), 10)
check("the options panel is in the tree", panel is not None)
if panel is not None:
    check("the options panel is a dialog", panel.getRole() == pyatspi.ROLE_DIALOG)
    boxes = until(lambda: by_role(shown(panel), pyatspi.ROLE_CHECK_BOX), 10) or []
    names = [b.name for b in boxes]
    check(f"the panel's seven boxes are check boxes with their captions ({names})",
          len(boxes) == 7 and "Enable Sound Effects" in names and "Always on Top" in names)
    options = [o.name for o in by_role(shown(panel), pyatspi.ROLE_RADIO_BUTTON)]
    check(f"the shade options are radio buttons ({options})", options == ["Shade to the Top", "Shade left or right"])
    every_control_named(shown(panel), "the options panel")

sys.exit(1 if failures else 0)
