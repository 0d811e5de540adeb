#!/usr/bin/python3
"""What a screen reader hears from Talevar, through the real accessibility bus (AT-SPI).

Run inside a private session bus and an X server, as the ctest does:
    dbus-run-session -- xvfb-run -a /usr/bin/python3 screen_reader_client.py --app talevar --source .

It starts the application resumed at the warded gate of the shipped campaign, reads the passage
and the choices from the accessibility tree, takes choices through the action interface (no
mouse, no keys), and checks what arrives as accessibility events:
  - a plain choice: the next passage's whole text arrives in a text-changed event, the passage is
    readable through the Text interface, and the focus lands once, on the first open choice;
  - a skill check: its result arrives the same way;
  - no accessible name in the window reads out a file path.
Exits 0 when all holds, 1 with the reasons otherwise.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

GATE = "gate_approach"
PLAIN_CHOICE = "Climb back down to the lakebed"
CHECK_CHOICE = "Study the runes and unpick the ward"
STORY_TEXT = "Story text"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def prepare_documents(source, folder):
    """A character resumed at the warded gate, three moves in."""
    with open(os.path.join(source, "assets/characters/ysolde_marrow.json"), encoding="utf-8") as f:
        character = json.load(f)
    character["campaign_progress"] = {
        "sunken_vault": {
            "current_chapter": "chapter_01",
            "current_node_id": GATE,
            "visited_node_ids": ["shore_arrival", "hesk_fire", GATE],
            "wealth": 12, "current_hp": 14, "moves": 3, "score": 0,
            "inventory": [], "flags": {"rested_at_fire": False},
            "is_completed": False, "last_played": "2026-12-15T10:00:00.000",
        }
    }
    os.makedirs(os.path.join(folder, "Talevar/characters"))
    with open(os.path.join(folder, "Talevar/characters/ysolde_marrow.json"), "w", encoding="utf-8") as f:
        json.dump(character, f)
    with open(os.path.join(folder, "last_session.json"), "w", encoding="utf-8") as f:
        json.dump({"last_character": "Ysolde Marrow", "last_campaign_id": "sunken_vault"}, f)


def walk(node, depth=0):
    yield node
    if depth > 40:
        return
    for child in node:
        if child is not None:
            yield from walk(child, depth + 1)


def find(root, predicate):
    return next((n for n in walk(root) if predicate(n)), None)


def application(timeout):
    """The running Talevar, once its story text is in the tree."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "Talevar" and find(app, lambda n: n.name == STORY_TEXT):
                return app
        time.sleep(0.1)
    return None


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def run_until(predicate, timeout):
    """Runs the event loop until predicate() holds or the time is up."""
    deadline = time.time() + timeout

    def poll():
        if predicate() or time.time() > deadline:
            pyatspi.Registry.stop()
            return False
        return True

    GLib.timeout_add(20, poll)
    pyatspi.Registry.start()
    return predicate()


def press(button):
    action = button.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check("Press" in names, f"'{button.name}' offers no Press action ({names})")
    GLib.idle_add(lambda: action.doAction(names.index("Press")) and False)


class Heard:
    """The text-changed insertions and focus gains since it began listening."""

    def __init__(self):
        self.insertions = []
        self.focused = []
        pyatspi.Registry.registerEventListener(self.on_insert, "object:text-changed:insert")
        pyatspi.Registry.registerEventListener(self.on_focus, "object:state-changed:focused")

    def close(self):
        pyatspi.Registry.deregisterEventListener(self.on_insert, "object:text-changed:insert")
        pyatspi.Registry.deregisterEventListener(self.on_focus, "object:state-changed:focused")

    def on_insert(self, event):
        self.insertions.append((event.source.name if event.source else "", str(event.any_data)))

    def on_focus(self, event):
        if event.detail1 == 1 and event.source is not None:
            self.focused.append((event.source.getRoleName(), event.source.name))


def start(app_path, documents, data):
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               TALEVAR_DOCUMENTS_DIR=documents, TALEVAR_DATA_DIR=data)
    process = subprocess.Popen([app_path], env=env, stdout=subprocess.DEVNULL)
    app = application(30)
    if app is None:
        process.kill()
        raise SystemExit("Talevar did not appear on the accessibility bus within 30 s")
    # Without a window manager nothing activates the window; a reader's desktop would.
    subprocess.run(["xdotool", "search", "--sync", "--name", "^Talevar", "windowfocus", "--sync"],
                   check=False, timeout=20, capture_output=True)
    # A new passage's choices ignore presses for a moment (a double click's second press must not
    # take the next passage's choice); a reader is never that fast.
    time.sleep(1.0)
    return process, app


def story_nodes(source):
    with open(os.path.join(source, "assets/campaigns/sunken_vault/chapter_01/story.json"), encoding="utf-8") as f:
        return json.load(f)["nodes"]


def plain_choice(app, nodes):
    story = find(app, lambda n: n.name == STORY_TEXT)
    check("Text" in story.get_interfaces(), f"the passage offers no Text interface ({story.get_interfaces()})")
    before = text_of(story)
    check(before.startswith(nodes[GATE]["text"][:40]), f"the passage read through Text is not the gate's: {before[:60]!r}")

    buttons = {n.name: n for n in walk(app) if n.getRoleName() == "push button"}
    for choice in nodes[GATE]["choices"]:
        check(choice["text"] in buttons, f"no button named by the choice '{choice['text']}'")
    check(buttons[CHECK_CHOICE].description.startswith("Check: INTELLIGENCE"),
          f"the check's description is {buttons[CHECK_CHOICE].description!r}")

    heard = Heard()
    # The reader is on a choice, as after any step; the step then moves the focus from it.
    buttons[CHECK_CHOICE].queryComponent().grabFocus()
    check(run_until(lambda: ("push button", CHECK_CHOICE) in heard.focused, 5), "a choice could not take the focus")
    heard.focused.clear()
    press(buttons[PLAIN_CHOICE])
    target = nodes["shore_arrival"]["text"][:40]
    arrived = run_until(lambda: any(s == STORY_TEXT and t.startswith(target) for s, t in heard.insertions), 10)
    # What the focus does after a step has happened by the time the choices have settled.
    run_until(lambda: False, 1.5)
    heard.close()

    after = text_of(story)
    if check(arrived, f"the next passage never arrived as an event (heard: {heard.insertions})"):
        spoken = [t for s, t in heard.insertions if s == STORY_TEXT]
        check(spoken == [after], f"the passage should be heard once, as it now reads ({after[:40]!r}...), "
                                 f"but was heard as {[t[:40] for t in spoken]}")
    check(after.startswith(target), f"the passage read after the step is {after[:60]!r}")
    texts = [c["text"] for c in nodes["shore_arrival"]["choices"]]
    choices = [n for n in walk(app) if n.getRoleName() == "push button" and n.name in texts]
    first_open = next((n.name for n in choices if not n.description.startswith("Locked:")), None)
    check(heard.focused == [("push button", first_open)],
          f"the focus should land once, on '{first_open}', but moved to {heard.focused}")


def check_choice(app):
    buttons = {n.name: n for n in walk(app) if n.getRoleName() == "push button"}
    heard = Heard()
    press(buttons[CHECK_CHOICE])
    arrived = run_until(lambda: any("(Target >= 14)" in t for _, t in heard.insertions), 10)
    heard.close()
    check(arrived, f"the check's result never arrived as an event (heard: {heard.insertions})")
    if arrived:
        result = next(t for _, t in heard.insertions if "(Target >= 14)" in t)
        check(result.startswith("Formula: ") and ("SUCCESS" in result or "FAILURE" in result),
              f"the check's result reads {result!r}")


def no_paths_in_names(app):
    for node in walk(app):
        name = node.name or ""
        check(not ("/" in name and "." in name) and "assets/" not in name,
              f"an accessible name reads out a path: {name!r} ({node.getRoleName()})")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    nodes = story_nodes(args.source)
    for scenario in (plain_choice, check_choice):
        work = tempfile.mkdtemp()
        try:
            prepare_documents(args.source, os.path.join(work, "documents"))
            process, app = start(args.app, os.path.join(work, "documents"), os.path.join(work, "data"))
            try:
                no_paths_in_names(app)
                if scenario is plain_choice:
                    scenario(app, nodes)
                else:
                    scenario(app)
            finally:
                process.terminate()
                process.wait(10)
        finally:
            shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    print("screen reader client:", "all heard" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
