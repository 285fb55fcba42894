#!/usr/bin/python3
# What Orca says to a blind user who plays Velora from the keyboard, read from the file that
# orca-run.sh has speech-dispatcher write each utterance to. Checked are the facts, not Orca's
# wording around them: the state asked, spoken after "Frage" in every kind; the judgement and the
# success rate after "Antwort"; the end message, and the message box closed by Return; then the
# review that opens by itself: its summary, and a row read with its column names.
# The program's own state is read through AT-SPI, only to know what was asked and when it moved.
import itertools
import os
import subprocess
import sys
import time

import pyatspi

from atspitree import nodes

SPOKEN = os.environ["SPOKEN"]
VELORA = os.environ["VELORA"]
ORCA_PREFS = os.environ["ORCA_PREFS"]
ORCA_PIDFILE = os.environ["ORCA_PIDFILE"]
ORCA_DEBUG = os.environ["ORCA_DEBUG"]  # each Orca's log goes to this path with its number appended

# The states in their order, with their capitals: state N's flag is "N.jpg".
STATES = [("Baden-Württemberg", "Stuttgart"), ("Bayern", "München"), ("Berlin", "Berlin"),
          ("Brandenburg", "Potsdam"), ("Bremen", "Bremen"), ("Hamburg", "Hamburg"),
          ("Hessen", "Wiesbaden"), ("Mecklenburg-Vorpommern", "Schwerin"),
          ("Niedersachsen", "Hannover"), ("Nordrhein-Westfalen", "Düsseldorf"),
          ("Rheinland-Pfalz", "Mainz"), ("Saarland", "Saarbrücken"), ("Sachsen", "Dresden"),
          ("Sachsen-Anhalt", "Magdeburg"), ("Schleswig-Holstein", "Kiel"), ("Thüringen", "Erfurt")]
NAMES = [s for s, _ in STATES]
CAPITAL = dict(STATES)
KIND_ITEMS = ["Hauptstädte (Liste)", "Hauptstädte (manuell)", "Landesflächen", "Einwohner", "Flaggen", "Lage (Karte)",
              "Bundesland zur Hauptstadt"]
# Where each state lies, in words, as a wrong answer on the map tells it.
PHRASES = ["im Südwesten", "im Südosten", "im Nordosten", "im Nordosten", "im Nordwesten", "im Norden",
           "in der Mitte", "im Nordosten", "im Nordwesten", "ganz im Westen", "im Südwesten", "im Südwesten",
           "ganz im Osten", "in der Mitte", "ganz im Norden", "in der Mitte"]
END = "Alle 16 Bundesländer abgefragt. Ende von diesem Velora."
# Orca lags behind on a loaded machine: each wait is for something to happen, up to this long.
PATIENCE = 60
# and the whole play ends in time for orca-run.sh to end what it started before CTest's timeout.
DEADLINE = time.monotonic() + 480


class Failed(Exception):
    pass


def said():
    with open(SPOKEN, encoding="utf-8", errors="replace") as f:
        return [line.strip() for line in f if line.strip()]


def until(what, probe, timeout=PATIENCE):
    end = min(time.monotonic() + timeout, DEADLINE)
    while time.monotonic() < end:
        try:
            got = probe()
        except Exception:  # an accessible object gone meanwhile
            got = None
        if got:
            return got
        time.sleep(0.1)
    raise Failed("waited in vain for " + what)


def hear(what, test, since):
    """Waits for what Orca says after its first `since` utterances to pass `test`."""
    # Orca may speak one text in several utterances (a sentence each): they are read together.
    def probe():
        lines = said()
        for i in range(since, len(lines)):
            if test(" ".join(" ".join(lines[since:i + 1]).split())):
                return i + 1
        return None
    return until("Orca to say " + what, probe) - 1


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "80"] + list(names), check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "80", text], check=True)


def app():
    for a in pyatspi.Registry.getDesktop(0):
        try:
            if a is not None and a.name and a.name.lower().startswith("velora") and a.get_process_id() == velora.pid:
                return a
        except Exception:  # a program that has just ended
            continue
    return None


def start_orca():
    """Starts a screen reader of its own for each program started: Orca 48 keeps the objects it
    found dead for a minute, by a key that the objects of a program started next can share, and
    then passes over that program's menus and focus (seen when the program was started anew at
    once, whether it had been killed or had ended by "Verlassen")."""
    global orca
    stop_orca()
    mark = len(said())
    orca = subprocess.Popen(["orca", "--replace", "-u", ORCA_PREFS, "--debug-file", "%s.%d" % (ORCA_DEBUG, next(runs))],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(ORCA_PIDFILE, "w") as f:  # for orca-run.sh to end it, should this script be ended
        f.write("%d\n" % orca.pid)
    # Orca is up once it has greeted the user; only then the program starts, so that Qt sees the
    # screen reader running and turns its bridge on by itself.
    hear("Orca's greeting", lambda l: "Bildschirmleser an" in l, mark)


def stop_orca():
    global orca
    if orca is None:
        return
    orca.terminate()
    try:
        orca.wait(timeout=10)
    except subprocess.TimeoutExpired:
        orca.kill()
        orca.wait()
    orca = None


def start():
    """Starts the program anew under a new Orca, ending the one before; returns once Orca has
    presented it."""
    global velora
    if velora is not None:
        stop()
    start_orca()
    mark = len(said())
    velora = subprocess.Popen([VELORA], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    hear("the main window's button Frage", lambda l: "Frage" in l, mark)
    until("the bridge", lambda: button("Frage"))


def stop():
    """Ends the program as its user does, by "Quiz > Verlassen"."""
    if velora.poll() is not None:  # a crash, or a sanitizer's report, which ends it
        failures.append("the program ended by itself, with status %d" % velora.returncode)
        return
    try:
        leave = until("the menu item Verlassen", lambda: [n for n in nodes(app()) if n.getRole() == pyatspi.ROLE_MENU_ITEM
                                                          and n.name == "Verlassen"][0], timeout=10)
        leave.queryAction().doAction(0)
        velora.wait(timeout=15)
    except (Failed, subprocess.TimeoutExpired) as e:
        failures.append("Verlassen did not end the program: %s" % e)
    if velora.poll() is None:
        velora.kill()
        velora.wait()


def field(name):
    for n in nodes(app()):
        if n.getRole() == pyatspi.ROLE_TEXT and n.name == name:
            return n.queryText().getText(0, -1)
    return None


def shows(text):
    # Any text control holding exactly `text` (an editable combo box's is its field's).
    for n in nodes(app()):
        try:
            t = n.queryText()
        except NotImplementedError:
            continue
        if t.getText(0, -1) == text:
            return True
    return False


def button(name):
    for n in nodes(app()):
        if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == name and n.getState().contains(pyatspi.STATE_SHOWING):
            return n
    return None


def focused(role, name=None):
    def probe():
        for n in nodes(app()):
            s = n.getState()
            if s.contains(pyatspi.STATE_FOCUSED) and n.getRole() == role and (name is None or n.name == name):
                return n
        return None
    return probe


def rate(correct, questions):
    # Python rounds halves to the even neighbour, as the quiz does.
    return "%d%%" % round(100 * correct / questions)


def choose_kind(kind):
    # Alt, Right to "Auswahl", Down into it and on to the item, Return.
    keys("alt", "Right", "Down", *(["Down"] * (kind - 1)))
    hear("the menu item " + KIND_ITEMS[kind - 1], lambda l: KIND_ITEMS[kind - 1] in l, 0)
    keys("Return")
    until("the menu to close", lambda: not [n for n in nodes(app()) if n.getRole() == pyatspi.ROLE_MENU
                                           and n.getState().contains(pyatspi.STATE_SHOWING)])


def ask(kind, q):
    """Presses the focused "Frage" (or Return in the answer control) and checks that the state
    drawn is spoken; returns the state's index, 1-based."""
    mark = len(said())
    keys("Return" if q > 1 and kind < 5 else "space")
    state = until("question %d to be drawn" % q, lambda: field("Bundesland") in NAMES and field("Fragen") is not None
                  and button("Antwort") and field("Bundesland"))
    # The state under the field's name, as the window shows it: not the name alone, which a
    # capital of the same name typed just before could have brought.
    hear("the state asked (%s), kind %d, question %d" % (state, kind, q), lambda l: "Bundesland " + state in l, mark)
    return NAMES.index(state) + 1


def judged(expected, mark, what):
    hear("%s: %r" % (what, expected), lambda l: expected in l, mark)


failures = []
velora = None
orca = None
runs = itertools.count(1)
try:
    start()

    # A whole list quiz of capitals: odd questions unanswered, even ones typed right. The first
    # question moves the focus to the list; from then on Return in it asks and judges.
    choose_kind(1)
    until("the focus back on Frage", focused(pyatspi.ROLE_PUSH_BUTTON, "Frage"))
    correct = 0
    asked = []
    for q in range(1, 17):
        state = ask(1, q)
        asked.append(state)
        mark = len(said())
        if q % 2 == 0:
            type_text(CAPITAL[NAMES[state - 1]])
            until("the typed capital", lambda: shows(CAPITAL[NAMES[state - 1]]))
            correct += 1
            verdict = "Richtig!"
        else:
            verdict = "Falsch! Richtige Antwort = " + CAPITAL[NAMES[state - 1]]
        mark = len(said())
        keys("Return")
        judged("%s, Erfolgsquote %s" % (verdict, rate(correct, q)), mark, "the judgement of question %d" % q)
        if q == 16:
            hear("the end message", lambda l: END in l, mark)
            mark = len(said())
            keys("Return")
            # The review follows the box: its summary is heard with the window, the focus is on
            # the first row's state; Down moves to the second row, which is read with its column
            # names.
            summary = "8 von 16 richtig, Erfolgsquote 50%"
            hear("the review's summary", lambda l: summary in l, mark)
            until("the focus in the review's table", focused(pyatspi.ROLE_TABLE_CELL, NAMES[asked[0] - 1]))
            print("orca: as the review opened:", " / ".join(said()[mark:]))
            mark = len(said())
            keys("Down")
            second, capital = NAMES[asked[1] - 1], CAPITAL[NAMES[asked[1] - 1]]
            hear("the review's second row", lambda l: second in l and "Deine Antwort " + capital in l
                 and "Richtige Antwort " + capital in l and "Ergebnis richtig" in l, mark)
            print("orca: in the review:", " / ".join(said()[mark:]))
            keys("Escape")
            until("the review to close", lambda: not [n for n in nodes(app()) if n.getRole() in (
                pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT) and n.getState().contains(pyatspi.STATE_SHOWING)])
            until("the question button disabled", lambda: not button("Frage").getState().contains(pyatspi.STATE_ENABLED))

    # One question in each other kind, each in a program started anew. (Not by "Quiz > Neu":
    # Alt right after a menu item was chosen by Return does not always open the menu bar.)
    for kind in (2, 3, 4, 5, 6):
        start()
        choose_kind(kind)
        until("the focus back on Frage", focused(pyatspi.ROLE_PUSH_BUTTON, "Frage"))
        state = ask(kind, 1)
        mark = len(said())
        if kind == 2:
            type_text(CAPITAL[NAMES[state - 1]])
            until("the typed capital", lambda: shows(CAPITAL[NAMES[state - 1]]))
            mark = len(said())
            keys("Return")
            judged("Richtig!, Erfolgsquote 100%", mark, "the judgement in kind 2")
        elif kind in (3, 4):
            keys("Return")
            judged("Falsch! Richtige Antwort = ", mark, "the judgement in kind %d" % kind)
            judged("Erfolgsquote 0%", mark, "the rate in kind %d" % kind)
        elif kind == 5:
            # The focus is on "Flagge": Space opens the picker on its first flag; Space picks
            # it, Tab goes to OK, Space confirms; Return in the answer field judges.
            until("the focus on Flagge", focused(pyatspi.ROLE_PUSH_BUTTON, "Flagge"))
            keys("space")
            until("the picker's first flag focused", focused(pyatspi.ROLE_LIST_ITEM, "Flagge, Reihe 1, Spalte 1"))
            mark = len(said())
            keys("space")
            until("the first flag selected", lambda: [n for n in nodes(app()) if n.getRole() == pyatspi.ROLE_LIST_ITEM
                                                      and n.getState().contains(pyatspi.STATE_SELECTED)])
            hear("the flag's selection", lambda l: "Flagge, Reihe 1, Spalte 1, ausgewählt" in l, mark)
            for _ in range(17):  # Tab goes over the flags, then to OK
                if focused(pyatspi.ROLE_PUSH_BUTTON, "OK")():
                    break
                before = focused(pyatspi.ROLE_LIST_ITEM)()
                keys("Tab")
                until("Tab to move on", lambda: not focused(pyatspi.ROLE_LIST_ITEM)() or
                      focused(pyatspi.ROLE_LIST_ITEM)().name != before.name)
            until("the focus on OK", focused(pyatspi.ROLE_PUSH_BUTTON, "OK"))
            keys("space")
            picked = until("the picked flag", lambda: (field("Flagge") or "").endswith(".jpg") and field("Flagge"))
            right = "%d.jpg" % state
            verdict = "Richtig!" if picked == right else "Falsch! Richtige Antwort = " + right
            b = until("the answer button", lambda: button("Antwort"))
            mark = len(said())
            b.queryComponent().grabFocus()
            until("the focus on Antwort", focused(pyatspi.ROLE_PUSH_BUTTON, "Antwort"))
            keys("space")
            judged("%s, Erfolgsquote %s" % (verdict, rate(1 if picked == right else 0, 1)), mark,
                   "the judgement in kind 5")
        else:
            # The focus is on "Karte": Space opens the map with no state focused; the first arrow
            # focuses the state nearest the centre, Thüringen, heard by its region's name alone;
            # Space selects it, Tab goes to OK, Return confirms; Return in the field judges.
            until("the focus on Karte", focused(pyatspi.ROLE_PUSH_BUTTON, "Karte"))
            keys("space")
            until("the map focused", focused(pyatspi.ROLE_LIST))
            region = "Gebiet in der Mitte, 5 Nachbarn"
            mark = len(said())
            keys("Right")
            hear("the focused region", lambda l: region in l, mark)
            # Nothing heard names a state but the one asked.
            giveaway = [l for l in said()[mark:] for n in NAMES if n in l and n not in NAMES[state - 1]]
            if giveaway:
                failures.append("a state's name was heard while choosing: %r" % giveaway)
            mark = len(said())
            keys("space")
            hear("the region's selection", lambda l: region + ", ausgewählt" in l, mark)
            keys("Tab")
            until("the focus on OK", focused(pyatspi.ROLE_PUSH_BUTTON, "OK"))
            keys("Return")
            until("the chosen state in the field", lambda: field("Lage") == "Thüringen")
            until("the focus in the field", focused(pyatspi.ROLE_TEXT, "Lage"))
            verdict = ("Richtig!" if state == 16 else
                       "Falsch! %s liegt %s." % (NAMES[state - 1], PHRASES[state - 1]))
            mark = len(said())
            keys("Return")
            judged("%s, Erfolgsquote %s" % (verdict, rate(1 if state == 16 else 0, 1)), mark,
                   "the judgement in kind 6")

    # The other way round: the capital is asked and heard under its field's name, "Hauptstadt
    # Erfurt"; the state typed into the list, then a wrong one in the next question.
    start()
    choose_kind(7)
    until("the focus back on Frage", focused(pyatspi.ROLE_PUSH_BUTTON, "Frage"))
    for q in (1, 2):
        mark = len(said())
        keys("space" if q == 1 else "Return")
        capital = until("the capital of question %d" % q,
                        lambda: field("Hauptstadt") in CAPITAL.values() and button("Antwort") and field("Hauptstadt"))
        hear("the capital asked (%s)" % capital, lambda l: "Hauptstadt " + capital in l, mark)
        state = [n for n in NAMES if CAPITAL[n] == capital][0]
        answer = state if q == 1 else ("Bayern" if state != "Bayern" else "Hessen")
        type_text(answer)
        until("the typed state", lambda: shows(answer))
        mark = len(said())
        keys("Return")
        verdict = "Richtig!" if q == 1 else "Falsch! Richtige Antwort = " + state
        judged("%s, Erfolgsquote %s" % (verdict, rate(1, q)), mark, "the judgement in kind 7, question %d" % q)
except Failed as e:
    failures.append(str(e))
finally:
    if velora is not None:
        stop()
    stop_orca()

for f in failures:
    print("FAIL:", f)
print("orca: %d failures" % len(failures))
sys.exit(1 if failures else 0)
