#include "velfacts/velfacts.h"

#include <QKeyEvent>

#include "platform/accessible.h"
#include "platform/announcer.h"
#include "platform/design.h"
#include "platform/screenfit.h"
#include "platform/windowframe.h"
#include "velfacts/statefacts.h"
#include "velmap/mapregions.h"
#include "velquiz/quizdata.h"

TfVelFacts *fVelFacts = nullptr;

namespace {

const QString kKeysHint = QStringLiteral(" Mit den Pfeiltasten auf der Karte von Land zu Land, mit Tab zu Vorheriges, "
                                         "Nächstes und Schließen und zu den Zeilen, Escape schließt.");

} // namespace

TfVelFacts::TfVelFacts(QWidget *parent) : QDialog(parent)
{
    fVelFacts = this;
    // Before the layout: setting it up may already ask for the window's accessible interface.
    vel::InstallAccessibleOnce<vel::ModalDialogAccessible, TfVelFacts>();
    setupUi(this);
    vel::ApplyDesign(this);
    // As the review: a caption and a close button, frameless on Wayland.
    vel::SetFlagsWithoutBorderButtons(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                | Qt::WindowCloseButtonHint);
    // As designed where the screen has room, else as large as it allows (a small screen at a
    // high scale, 1366 × 768 at 150 %, leaves some 900 × 480); centred over the main window.
    vel::KeepDesignOnScreen(this);
    announcer = new vel::Announcer(QStringLiteral("Steckbrief"), this);
    // The card in a notification of its own, as the review tells its summary.
    cardOnActivation = new vel::SayWhenActive(this, announcer, [this] {
        return shown > 0 ? vel::facts::CardText(vel::facts::StateFacts(shown, open)) : QString();
    });

    // Real text, which screen readers read and users can select and copy; Tab reaches each line.
    for (QLabel *line : {laFlag, laCapital, laArea, laInhabitants, laPosition, laNeighbours})
        line->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    // The card follows the map: a click or Space selects, the arrows move the focus.
    connect(mvFacts, &vel::MapView::stateChosen, this, &TfVelFacts::ShowState);
    connect(mvFacts, &vel::MapView::focusMoved, this, &TfVelFacts::ShowState);
    connect(mvFacts, &vel::MapView::stateRefused, this, &TfVelFacts::ShowNotYet);
    laNotYet->setVisible(false);
    connect(btPrevious, &QPushButton::clicked, this, &TfVelFacts::btPreviousClick);
    connect(btNext, &QPushButton::clicked, this, &TfVelFacts::btNextClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    for (QWidget *w : {static_cast<QWidget *>(mvFacts), static_cast<QWidget *>(btPrevious),
                       static_cast<QWidget *>(btNext), static_cast<QWidget *>(btClose)})
        w->installEventFilter(this);
}

TfVelFacts::~TfVelFacts()
{
    if (fVelFacts == this)
        fVelFacts = nullptr;
}

bool TfVelFacts::Fill(int state, const vel::TStateFlags &openStates)
{
    open = openStates;
    if (state < 1 || state > cNumStates)
        state = 1;
    if (!open[state])
        state = vel::facts::StepState(state, 1, open);
    if (!open[state])
        return false;
    // The open states named, the others neither; only the open ones can be reached.
    mvFacts->showMarks(vel::facts::CardMarks(open), vel::MapView::TMode::Choice);
    mvFacts->setChoosable(open);
    const bool others = vel::facts::StepState(state, 1, open) != state;
    btPrevious->setEnabled(others);
    btNext->setEnabled(others);
    shown = 0; // the card is shown afresh, without the line of a click before
    ShowState(state);
    return true;
}

int TfVelFacts::ShowModal(int state, const vel::TStateFlags &openStates)
{
    if (!Fill(state, openStates))
        return QDialog::Rejected;
    mvFacts->setFocusMarkShown(false);
    mvFacts->setFocus(Qt::OtherFocusReason);
    return exec();
}

void TfVelFacts::ShowState(int state)
{
    if (state < 1 || state > cNumStates || !open[state] || state == shown)
        return;
    shown = state;
    laNotYet->setVisible(false);
    const vel::facts::TStateFacts f = vel::facts::StateFacts(state, open);
    const QString title = vel::facts::CardTitle(state);
    setWindowTitle(title);
    stHeading->setText(title);
    imFlag->setFlag(state);
    imFlag->setAccessibleName(QStringLiteral("Flagge von ") + f.name);
    laFlag->setText(f.flag);
    laCapital->setText(f.capital);
    laArea->setText(f.area);
    laInhabitants->setText(f.inhabitants);
    laPosition->setText(f.position);
    laNeighbours->setText(f.neighbours);
    // The map marks the card's state and goes on from it (each call comes back here and stops).
    mvFacts->focusState(state);
    mvFacts->selectState(state);
    // Heard as the window opens, and told afresh whenever the card changes.
    const QString card = vel::facts::CardText(f);
    setAccessibleDescription(card + kKeysHint);
    if (isVisible() && !cardOnActivation->pending())
        announcer->say(card);
}

void TfVelFacts::ShowNotYet()
{
    // Without the state's name: which state was clicked is itself what the round asks.
    laNotYet->setVisible(true);
    announcer->say(laNotYet->text());
}

void TfVelFacts::btPreviousClick() { ShowState(vel::facts::StepState(shown, -1, open)); }

void TfVelFacts::btNextClick() { ShowState(vel::facts::StepState(shown, 1, open)); }

bool TfVelFacts::eventFilter(QObject *watched, QEvent *event)
{
    // The focus mark comes with the first key used in the window and goes with a click.
    if (event->type() == QEvent::KeyPress) {
        mvFacts->setFocusMarkShown(true);
        const auto *key = static_cast<QKeyEvent *>(event);
        vel::map::TMoveKey move{};
        bool arrow = true;
        switch (key->key()) {
        case Qt::Key_Left: move = vel::map::TMoveKey::Left; break;
        case Qt::Key_Right: move = vel::map::TMoveKey::Right; break;
        case Qt::Key_Up: move = vel::map::TMoveKey::Up; break;
        case Qt::Key_Down: move = vel::map::TMoveKey::Down; break;
        default: arrow = false; break;
        }
        // Nothing open that way: the card stays, and the user hears where the focus is.
        const int at = mvFacts->focused();
        if (watched == mvFacts && arrow && at > 0 && vel::map::MoveTarget(at, move, open) == at)
            announcer->say(vel::facts::MapName(at));
    } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        mvFacts->setFocusMarkShown(false);
    }
    return QDialog::eventFilter(watched, event);
}
