#!/usr/bin/python3
# What a screen reader gets of Velora through AT-SPI, from the running program: the success
# field's name, the flag cells as selectable items named by their place with a press action that
# selects, the picker as a modal dialog, and the state asked and the judgement as notifications
# that appear.
# Run by atspi-run.sh on an X server with a window manager and a session bus.
import subprocess
import sys

import pyatspi

from atspitree import nodes
from gi.repository import GLib

failures = []
shown = []

# The states in their order: state N's flag is "N.jpg".
STATES = ["Baden-Württemberg", "Bayern", "Berlin", "Brandenburg", "Bremen", "Hamburg", "Hessen",
          "Mecklenburg-Vorpommern", "Niedersachsen", "Nordrhein-Westfalen", "Rheinland-Pfalz",
          "Saarland", "Sachsen", "Sachsen-Anhalt", "Schleswig-Holstein", "Thüringen"]


def check(ok, what):
    if not ok:
        failures.append(what)


def on_showing(event):
    try:
        if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
            shown.append((event.source.name, event.source.description))
    except Exception as e:  # an object gone meanwhile
        failures.append("notification unreadable: %s" % e)


def app():
    for a in pyatspi.Registry.getDesktop(0):
        if a is not None and a.name and a.name.lower().startswith("velora"):
            return a
    return None


def action(obj, name):
    a = obj.queryAction()
    for i in range(a.nActions):
        if a.getName(i) == name:
            return lambda: a.doAction(i)
    return None


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "60"] + list(names), check=True)


steps = []


def step(f):
    steps.append(f)
    return f


state = {}


@step
def started():
    a = app()
    if a is None:
        return False
    state["app"] = a
    success = [n for n in nodes(a) if n.name == "Erfolgsquote"]
    check(len(success) == 1 and success[0].getRole() == pyatspi.ROLE_TEXT, "no text field named Erfolgsquote")
    check(not [n for n in nodes(a) if n.getRole() == pyatspi.ROLE_TEXT and n.name == "Falsch"],
          "a text field is still named Falsch")
    # The flag quiz from its menu item, as a screen-reader user picks it.
    items = [n for n in nodes(a) if n.name == "Flaggen"
             and n.getRole() in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM)]
    if not items:
        return False
    a_item = items[0].queryAction()
    names = [a_item.getName(i) for i in range(a_item.nActions)]
    a_item.doAction(names.index("Press") if "Press" in names else 0)
    return True


@step
def asked():
    buttons = [n for n in nodes(state["app"]) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    question = [b for b in buttons if b.name in ("Frage", "Antwort")]
    flag = [b for b in buttons if b.name == "Flagge"]
    if not question or not flag or not flag[0].getState().contains(pyatspi.STATE_SHOWING):
        return False
    # The key below goes to the active window: wait until the window manager has made it so.
    frames = [n for n in state["app"] if n is not None and n.getRole() == pyatspi.ROLE_FRAME]
    if not frames or not frames[0].getState().contains(pyatspi.STATE_ACTIVE):
        return False
    action(question[0], "Press")()
    state["question"] = question[0]
    action(flag[0], "SetFocus")()
    keys("space")
    return True


@step
def picker():
    dialogs = [n for n in nodes(state["app"]) if n.getRole() == pyatspi.ROLE_DIALOG]
    if not dialogs:
        return False
    dialog = dialogs[0]
    cells = [n for n in nodes(dialog) if n.getRole() == pyatspi.ROLE_LIST_ITEM]
    if len(cells) < 16:
        return False
    check(dialog.getState().contains(pyatspi.STATE_MODAL), "the picker is not reported modal")
    names = sorted(c.name for c in cells)
    expected = sorted("Flagge, Reihe %d, Spalte %d" % (r, c) for r in range(1, 5) for c in range(1, 5))
    check(names == expected, "cell names %r" % names)
    for c in cells:
        s = c.getState()
        check(s.contains(pyatspi.STATE_SELECTABLE), "%s not selectable" % c.name)
        check(not s.contains(pyatspi.STATE_SELECTED), "%s selected at the start" % c.name)
    target = [c for c in cells if c.name == "Flagge, Reihe 2, Spalte 3"][0]
    press = action(target, "Press")
    check(press is not None, "no press action on a cell")
    if press:
        press()
    check(target.getState().contains(pyatspi.STATE_SELECTED), "the press action did not select the cell")
    check(sum(c.getState().contains(pyatspi.STATE_SELECTED) for c in cells) == 1, "more than one cell selected")
    ok = [n for n in nodes(dialog) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "OK"]
    check(len(ok) == 1, "no OK button")
    if ok:
        action(ok[0], "Press")()
    return True


@step
def judged():
    # OK wrote the picked flag into the answer field.
    # (found as the one field not read-only: the bridge may still report its name from an earlier kind)
    fields = [n for n in nodes(state["app"])
              if n.getRole() == pyatspi.ROLE_TEXT and n.getState().contains(pyatspi.STATE_SHOWING)
              and not n.getState().contains(pyatspi.STATE_READ_ONLY)]
    if not fields or not fields[0].queryText().getText(0, -1).endswith(".jpg"):
        return False
    texts = {n.name: n for n in nodes(state["app"]) if n.getRole() == pyatspi.ROLE_TEXT}
    land = texts["Bundesland"].queryText().getText(0, -1)
    check(land in STATES, "state %r" % land)
    state["land"] = land
    right = "%d.jpg" % (STATES.index(land) + 1) if land in STATES else "?"
    picked = fields[0].queryText().getText(0, -1)
    state["expected"] = "Richtig!" if picked == right else "Falsch! Richtige Antwort = " + right
    action(state["question"], "Press")()
    return True


@step
def announced():
    # The state asked came first, in a notification of its own.
    judgements = [m for m in shown if m[0] == "Bewertung"]
    if not judgements:
        state["eval"] = [n.queryText().getText(0, -1) for n in nodes(state["app"])
                         if n.getRole() == pyatspi.ROLE_TEXT and n.name == "Bewertung"]
        return False
    texts = {n.name: n for n in nodes(state["app"]) if n.getRole() == pyatspi.ROLE_TEXT}
    evaluation = texts["Bewertung"].queryText().getText(0, -1)
    rate = texts["Erfolgsquote"].queryText().getText(0, -1)
    check(evaluation == state["expected"], "evaluation %r, not %r" % (evaluation, state["expected"]))
    check(judgements[-1] == ("Bewertung", "%s, Erfolgsquote %s" % (evaluation, rate)), "notification %r" % (shown,))
    check(("Frage", "Bundesland " + state["land"]) in shown, "no notification of the state asked: %r" % (shown,))
    return True


# The map's regions while choosing, north to south: named by where they lie and their neighbours.
REGIONS = ["Gebiet ganz im Norden, 3 Nachbarn", "Gebiet im Nordosten, 3 Nachbarn", "Gebiet im Norden, 2 Nachbarn",
           "Gebiet im Nordwesten, 1 Nachbar", "Gebiet im Nordosten, 5 Nachbarn", "Gebiet im Nordwesten, 9 Nachbarn",
           "Gebiet im Nordosten, 1 Nachbar", "Gebiet in der Mitte, 4 Nachbarn", "Gebiet ganz im Westen, 3 Nachbarn",
           "Gebiet ganz im Osten, 4 Nachbarn", "Gebiet in der Mitte, 5 Nachbarn", "Gebiet in der Mitte, 6 Nachbarn",
           "Gebiet im Südwesten, 4 Nachbarn", "Gebiet im Südwesten, 1 Nachbar", "Gebiet im Südosten, 4 Nachbarn",
           "Gebiet im Südwesten, 3 Nachbarn"]
CAPITALS = ["Stuttgart", "München", "Potsdam", "Hannover", "Wiesbaden", "Schwerin", "Düsseldorf", "Mainz",
            "Saarbrücken", "Dresden", "Magdeburg", "Kiel", "Erfurt"]


def menu_item(name):
    items = [n for n in nodes(state["app"]) if n.name == name
             and n.getRole() in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM)]
    return items[0] if items else None


@step
def map_kind():
    # A new quiz, of the map kind.
    new, kind = menu_item("Neu"), menu_item("Lage (Karte)")
    if not new or not kind:
        return False
    action(new, "Press")()
    action(kind, "Press")()
    return True


@step
def map_asked():
    buttons = [n for n in nodes(state["app"]) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    question = [b for b in buttons if b.name == "Frage"]
    karte = [b for b in buttons if b.name == "Karte" and b.getState().contains(pyatspi.STATE_SHOWING)]
    if not question or not karte:
        state["eval"] = [(b.name, b.getState().contains(pyatspi.STATE_SHOWING)) for b in buttons]
        return False
    action(question[0], "Press")()
    action(karte[0], "SetFocus")()
    keys("space")
    return True


@step
def map_regions():
    lists = [n for n in nodes(state["app"]) if n.getRole() == pyatspi.ROLE_LIST and n.name == "Karte der Bundesländer"]
    if not lists or lists[0].childCount < 16:
        return False
    regions = [lists[0].getChildAtIndex(i) for i in range(lists[0].childCount)]
    names = [r.name for r in regions]
    check(names == REGIONS, "the regions, north to south: %r" % names)
    for r in regions:
        check(r.getRole() == pyatspi.ROLE_LIST_ITEM, "%s: role %s" % (r.name, r.getRoleName()))
        check(r.getState().contains(pyatspi.STATE_SELECTABLE), "%s not selectable" % r.name)
        check(not r.description, "%s described as %r" % (r.name, r.description))
        giveaway = [w for w in STATES + CAPITALS if w in r.name or w in (r.description or "")]
        check(not giveaway, "%s gives away %r" % (r.name, giveaway))
        box = r.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        check(box.width > 0 and box.height > 0, "%s has no extents" % r.name)
    return True


# Bayern, whose extents' middle lies inside it.
CLICKED_REGION = "Gebiet im Südosten, 4 Nachbarn"
focused_items = []


def on_focused(event):
    try:
        if event.detail1 and event.source.getRole() == pyatspi.ROLE_LIST_ITEM:
            focused_items.append(event.source.name)
    except Exception:  # an object gone meanwhile
        pass


@step
def map_click():
    # A click on a state moves the focus there, as the arrow keys do, so that a screen reader
    # follows it.
    lists = [n for n in nodes(state["app"]) if n.getRole() == pyatspi.ROLE_LIST and n.name == "Karte der Bundesländer"]
    regions = [lists[0].getChildAtIndex(i) for i in range(lists[0].childCount)] if lists else []
    target = [r for r in regions if r.name == CLICKED_REGION]
    if not target:
        return False
    box = target[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2),
                    "click", "1"], check=True)
    return True


@step
def map_click_followed():
    if CLICKED_REGION not in focused_items:
        state["eval"] = "focus events for %r" % focused_items
        return False
    # Left by Escape, as a keyboard user cancels.
    keys("Escape")
    return True


@step
def sheet_opened():
    # The worksheet window by its shortcut once the map is gone (a press through AT-SPI would wait
    # for the modal window to close before it returns).
    if [n for n in nodes(state["app"]) if n.getRole() == pyatspi.ROLE_DIALOG
            and n.getState().contains(pyatspi.STATE_SHOWING)]:
        return False
    item = menu_item("Arbeitsblatt…")
    check(item is not None, "no menu item Arbeitsblatt…")
    keys("ctrl+p")
    return True


SHEET_CONTROLS = [(pyatspi.ROLE_RADIO_BUTTON, "Karte"), (pyatspi.ROLE_RADIO_BUTTON, "Hauptstädte"),
                  (pyatspi.ROLE_RADIO_BUTTON, "Flaggen"), (pyatspi.ROLE_CHECK_BOX, "umgekehrt: Hauptstädte gegeben"),
                  (pyatspi.ROLE_SPIN_BUTTON, "Variante:"),
                  (pyatspi.ROLE_CHECK_BOX, "Lösung als letzte Seite ins PDF"),
                  (pyatspi.ROLE_PUSH_BUTTON, "Drucken…"), (pyatspi.ROLE_PUSH_BUTTON, "Lösung drucken…"),
                  (pyatspi.ROLE_PUSH_BUTTON, "Als PDF speichern…"), (pyatspi.ROLE_PUSH_BUTTON, "Schließen")]


@step
def sheet_controls():
    dialogs = [n for n in nodes(state["app"]) if n.getRole() == pyatspi.ROLE_DIALOG and n.name == "Arbeitsblatt"
               and n.getState().contains(pyatspi.STATE_SHOWING)]
    if not dialogs:
        return False
    inside = list(nodes(dialogs[0]))
    for role, name in SHEET_CONTROLS:
        check([n for n in inside if n.getRole() == role and n.name == name], "worksheet: no %s named %r" % (role, name))
    # A combo box is named by its value on Linux: its label comes by relation, as Orca reads it.
    paper = [n for n in inside if n.getRole() == pyatspi.ROLE_COMBO_BOX]
    labels = [t.name for r in (paper[0].getRelationSet() if paper else [])
              if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
              for t in (r.getTarget(i) for i in range(r.getNTargets()))]
    check(len(paper) == 1 and paper[0].name == "A4" and "Papier:" in labels,
          "worksheet: the paper's box %r, labelled by %r" % ([n.name for n in paper], labels))
    # The previews say what they show: the sheet and its variant.
    previews = [n for n in inside if n.name in ("Vorschau des Arbeitsblatts", "Vorschau der Lösung")]
    check(len(previews) == 2, "worksheet: previews %r" % [n.name for n in previews])
    for p in previews:
        check("Variante" in (p.description or ""), "%s described as %r" % (p.name, p.description))
    keys("Escape")
    return True


def run():
    try:
        done = steps and steps[0]()
    except Exception as e:  # an object gone while it was read: the step is tried again
        state["eval"] = "%s: %s" % (steps[0].__name__, e)
        done = False
    if done:
        steps.pop(0)
    if not steps:
        pyatspi.Registry.stop()
        return False
    return True


pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
pyatspi.Registry.registerEventListener(on_focused, "object:state-changed:focused")
GLib.timeout_add(250, run)
GLib.timeout_add(60000, lambda: (failures.append("timed out before: %s (%s)" % (steps[0].__name__, state.get("eval"))), pyatspi.Registry.stop()))
pyatspi.Registry.start()
for f in failures:
    print("FAIL:", f)
print("atspi: %d failures" % len(failures))
sys.exit(1 if failures else 0)
