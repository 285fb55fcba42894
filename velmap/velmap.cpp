#include "velmap/velmap.h"

#include <QKeyEvent>

#include "platform/accessible.h"
#include "platform/announcer.h"
#include "platform/design.h"
#include "platform/screenfit.h"
#include "platform/windowframe.h"
#include "velquiz/quizdata.h"

TfVelMap *fVelMap = nullptr;

namespace {
constexpr double kMapFloor = 2.0 / 3;
} // namespace

TfVelMap::TfVelMap(QWidget *parent) : QDialog(parent)
{
    fVelMap = this;
    // Before the layout: setting it up may already ask for the window's accessible interface.
    vel::InstallAccessibleOnce<vel::ModalDialogAccessible, TfVelMap>();
    setupUi(this);
    vel::ApplyDesign(this);
    // As the flag picker: a caption, no border icons, a fixed size.
    vel::SetFlagsWithoutBorderButtons(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(size());
    // The size fixed anew for each showing: the designed one where the screen has room for it,
    // else the map gives up what is short, down to two thirds of its designed 620 x 450. At that
    // floor, 300 px high, the names are at the smallest size the map draws them (9 px), as on the
    // review's map, which is no smaller; the smallest state, Saarland, is 25 x 20 px (38 x 30 as
    // designed) and the city states' boxes 56 px or more, about as small as a target to click
    // should be. Further down the names would run into each other. 1366 x 768 at 150 % needs 79 %.
    vel::KeepOnScreen(this, [this](QSize room) { setFixedSize(vel::FitDesign(this, room, {mvMap}, kMapFloor)); });

    announcer = new vel::Announcer(QStringLiteral("Karte"), this);
    mvMap->setAnnouncer(announcer);
    connect(btOK, &QPushButton::clicked, this, &TfVelMap::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btFacts, &QPushButton::clicked, this, &TfVelMap::btFactsClick);
    for (QWidget *w : {static_cast<QWidget *>(mvMap), static_cast<QWidget *>(btOK), static_cast<QWidget *>(btCancel),
                       static_cast<QWidget *>(btFacts)})
        w->installEventFilter(this);
}

TfVelMap::~TfVelMap()
{
    if (fVelMap == this)
        fVelMap = nullptr;
}

int TfVelMap::ShowChoose(int asked, bool byKeyboard)
{
    mvMap->startChoice();
    const QString hint = QStringLiteral("Wo liegt ") + cStates[asked] + QStringLiteral("? Anklicken, dann OK drücken.");
    laHint->setText(hint);
    vel::FitLabel(laHint);
    setAccessibleDescription(hint + QStringLiteral(" Mit den Pfeiltasten von Gebiet zu Gebiet, mit der Leertaste "
                                                   "auswählen, mit Tab zu OK und Abbrechen, Escape bricht ab."));
    btCancel->setVisible(true);
    btFacts->setVisible(false); // no card while the answer is open
    return Show(byKeyboard);
}

int TfVelMap::ShowSolution(int asked, int picked, const vel::TStateFlags &named, const vel::TStateFlags &factsOpen,
                           bool byKeyboard)
{
    iAsked = asked;
    aFactsOpen = factsOpen;
    btFacts->setVisible(true);
    mvMap->showSolution(asked, picked, named);
    const QString hint = QStringLiteral("Gesucht: ") + cStates[asked] + QStringLiteral(". ")
                       + (picked > 0 ? QStringLiteral("Gewählt: ") + cStates[picked] + QLatin1Char('.')
                                     : QStringLiteral("Nichts gewählt."));
    laHint->setText(hint);
    vel::FitLabel(laHint);
    setAccessibleDescription(hint + QStringLiteral(" OK oder Escape schließt die Karte."));
    // Nothing to cancel: OK closes.
    btCancel->setVisible(false);
    return Show(byKeyboard);
}

int TfVelMap::Show(bool byKeyboard)
{
    iState = 0;
    announcer->say(QString());
    mvMap->setFocusMarkShown(byKeyboard);
    mvMap->setFocus(Qt::OtherFocusReason);
    return exec();
}

void TfVelMap::btOKClick()
{
    iState = mvMap->mode() == vel::MapView::TMode::Choice ? mvMap->selected() : 0;
    accept();
}

void TfVelMap::btFactsClick() { emit factsWanted(iAsked, aFactsOpen); }

void TfVelMap::keyPressEvent(QKeyEvent *event)
{
    // Return acts on the button it is pressed on, and does nothing on the map: Space selects there,
    // and a stray Return must not confirm a state the user has not looked at.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()); button && button->isVisible())
            button->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfVelMap::eventFilter(QObject *watched, QEvent *event)
{
    // The focus mark comes with the first key used in the window and goes with a click.
    if (event->type() == QEvent::KeyPress)
        mvMap->setFocusMarkShown(true);
    else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        mvMap->setFocusMarkShown(false);
    return QDialog::eventFilter(watched, event);
}
