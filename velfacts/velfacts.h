#pragma once
// The Steckbrief window: one state's card (its flag, drawn and in words, and the lines of
// statefacts.h) beside a map of Germany on which that state is marked. Clicking another state,
// the arrow keys on the map, and "Vorheriges" and "Nächstes" (alphabetical, wrapping round) show
// another card, among the states the window is opened for only: the others are shown unnamed
// and cannot be reached, so that no answer of the round under way is given away. It is not a
// quiz: it reads the constant tables only. Made at first use, as the main window's child.
#include <QDialog>

#include "ui_velfacts.h"
#include "velmap/mapmarks.h"

namespace vel { class Announcer; class SayWhenActive; }

class TfVelFacts;
extern TfVelFacts *fVelFacts;

class TfVelFacts : public QDialog, public Ui::TfVelFacts {
    Q_OBJECT
public:
    explicit TfVelFacts(QWidget *parent = nullptr);
    ~TfVelFacts() override;

    // Shows the card of `state` modally, browsing among the states in `open`; QDialog::Rejected
    // when closed. A state not open is not shown: the first open one after it is, and with none
    // open the window does not open.
    int ShowModal(int state, const vel::TStateFlags &open);
    // Fills the window as ShowModal does, without showing it; false when no state is open.
    bool Fill(int state, const vel::TStateFlags &open);

    // The state whose card is shown, 0 before the first.
    int state() const { return shown; }
    const vel::TStateFlags &openStates() const { return open; }
    // What screen readers were told last: the card as it came up or changed.
    const vel::Announcer *announcement() const { return announcer; }

public slots:
    // Shows the card of `state` if it is open; nothing otherwise.
    void ShowState(int state);
    // A click on a state not open: the card says, and screen readers hear, that its card comes
    // with its answer; the card shown stays.
    void ShowNotYet();
    void btPreviousClick();
    void btNextClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int shown = 0;
    vel::TStateFlags open{};
    vel::Announcer *announcer = nullptr;
    vel::SayWhenActive *cardOnActivation = nullptr;
};
