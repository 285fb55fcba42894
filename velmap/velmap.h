#pragma once
// The map window: a modal window with the map of Germany, made at the first "Karte". While a
// question waits for its answer the user selects the state asked for and confirms with OK (or
// cancels); once it is judged, the same window shows the solution. The main window shows it from
// btMapClick and reads the confirmed state.
#include <QDialog>
#include <cstdint>

#include "ui_velmap.h"
#include "velmap/mapview.h"

namespace vel { class Announcer; }

class TfVelMap;
extern TfVelMap *fVelMap;

class TfVelMap : public QDialog, public Ui::TfVelMap {
    Q_OBJECT
public:
    explicit TfVelMap(QWidget *parent = nullptr);
    ~TfVelMap() override;

    // Shows the map to choose where `asked` lies. After OK, state() is the state selected (0 for
    // none); after Abbrechen, Escape or the system's close it is 0 and Rejected is returned.
    // Opened from the keyboard, the focus mark shows at once, otherwise from the first key.
    int ShowChoose(int asked, bool byKeyboard = false);
    // Shows the solution of a judged question: nothing can be selected. "Steckbrief" shows the
    // card of `asked`, browsing among the states in `factsOpen`.
    int ShowSolution(int asked, int picked, const vel::TStateFlags &named, const vel::TStateFlags &factsOpen,
                     bool byKeyboard = false);

    std::int32_t state() const { return iState; }
    const vel::Announcer *announcement() const { return announcer; }

signals:
    // "Steckbrief": the card of `state` is asked for, among the states in `open`, while the map
    // waits; the main window's Steckbrief shows it.
    void factsWanted(int state, const vel::TStateFlags &open);

public slots:
    void btOKClick();
    void btFactsClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int Show(bool byKeyboard);

    std::int32_t iState = 0;
    std::int32_t iAsked = 0;
    vel::TStateFlags aFactsOpen;
    vel::Announcer *announcer = nullptr;
};
