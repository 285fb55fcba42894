// The main window and its handlers; the data and rules it plays by are in quizdata.cpp.
#include "velquiz/velquiz.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <algorithm>
#include <exception>

#include "platform/announcer.h"
#include "platform/clock.h"
#include "platform/design.h"
#include "platform/imagecell.h"
#include "platform/palette.h"
#include "platform/random.h"
#include "platform/screenfit.h"
#include "platform/velapplication.h"
#include "platform/windowframe.h"
#include "velflags/velflags.h"
#include "velmap/mapgeometry.h"
#include "velmap/velmap.h"
#include "velprogress/learnlog.h"
#include "velprogress/schedule.h"
#include "velfacts/velfacts.h"
#include "velhelp/velhelp.h"
#include "velsheet/velsheet.h"
#include "velprogress/velprogress.h"
#include "velreview/velreview.h"

TfVelQuiz *fVelQuiz = nullptr;

namespace {

// Turns Return in a field into one click of a button.
class ReturnClicks : public QObject {
public:
    ReturnClicks(QPushButton *button, QObject *parent) : QObject(parent), button_(button) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                button_->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPushButton *button_;
};

} // namespace

// Notes whether its button was last pressed from the keyboard or with the mouse.
class TfVelQuiz::PressedBy : public QObject {
public:
    using QObject::QObject;
    bool keyboard = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            keyboard = true;
        else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            keyboard = false;
        return QObject::eventFilter(watched, event);
    }
};

// ---- Colours ----

void SetWidgetColor(QWidget *w, QPalette::ColorRole role, TColor color)
{
    QPalette p = w->palette();
    if (color == clDefault)
        p.setColor(role, QApplication::palette(w).color(role));
    else
        p.setColor(role, QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)));
    // A background of the quiz's own takes the text colour that reads best on it, whatever the scheme.
    if (role == QPalette::Base)
        p.setColor(QPalette::Text, color == clDefault ? QApplication::palette(w).color(QPalette::Text)
                                                      : vel::ReadableOn(p.color(QPalette::Base)));
    w->setPalette(p);
}

TColor WidgetColor(const QWidget *w, QPalette::ColorRole role)
{
    const QColor c = w->palette().color(role);
    if (c == QApplication::palette(w).color(role))
        return clDefault;
    return TColor(c.red()) | (TColor(c.green()) << 8) | (TColor(c.blue()) << 16);
}

TColor TfVelQuiz::evalColor() const { return WidgetColor(edEval, QPalette::Text); }
TColor TfVelQuiz::successColor() const { return WidgetColor(edSuccess, QPalette::Base); }

// ---- The window ----

TfVelQuiz::TfVelQuiz(QWidget *parent) : QMainWindow(parent)
{
    // SetupQuiz and ResetQuiz reach the window through the global, also while FormCreate runs.
    fVelQuiz = this;
    setupUi(this);
    vel::ApplyDesign(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    vel::RefuseMaximize(this);
    // At its designed place where that is on the screen, else as near it as the screen allows.
    vel::KeepOnScreen(this);

    // The red of a wrong answer on a dark scheme's field would be hard to read (below 4:1).
    vel::KeepBaseFor(edEval, QColor(Qt::red), 4.0);

    connect(mQuizNew, &QAction::triggered, this, &TfVelQuiz::mQuizNewClick);
    connect(mQuizReview, &QAction::triggered, this, &TfVelQuiz::mQuizReviewClick);
    connect(mQuizDue, &QAction::triggered, this, &TfVelQuiz::mQuizDueClick);
    connect(mQuizProgress, &QAction::triggered, this, &TfVelQuiz::mQuizProgressClick);
    connect(mQuizFacts, &QAction::triggered, this, &TfVelQuiz::mQuizFactsClick);
    connect(mQuizExplore, &QAction::triggered, this, &TfVelQuiz::mQuizExploreClick);
    connect(mQuizSheet, &QAction::triggered, this, &TfVelQuiz::mQuizSheetClick);
    connect(mQuizExit, &QAction::triggered, this, &TfVelQuiz::mQuizExitClick);
    connect(mHelpManual, &QAction::triggered, this, &TfVelQuiz::mHelpManualClick);
    connect(mHelpAbout, &QAction::triggered, this, &TfVelQuiz::mHelpAboutClick);
    ConnectKindItem(mSelCapitalsList, &TfVelQuiz::mSelCapitalsListClick);
    ConnectKindItem(mSelCapitalsManual, &TfVelQuiz::mSelCapitalsManualClick);
    ConnectKindItem(mSelAreas, &TfVelQuiz::mSelAreaClick);
    ConnectKindItem(mSelInhabitants, &TfVelQuiz::mSelInhabitantsClick);
    ConnectKindItem(mSelFlags, &TfVelQuiz::mSelFlagsClick);
    ConnectKindItem(mSelMap, &TfVelQuiz::mSelMapClick);
    ConnectKindItem(mSelCapitalStates, &TfVelQuiz::mSelCapitalStatesClick);
    connect(btQuestion, &QPushButton::clicked, this, &TfVelQuiz::btQuestionClick);
    connect(btFlags, &QPushButton::clicked, this, &TfVelQuiz::btFlagsClick);
    connect(btMap, &QPushButton::clicked, this, &TfVelQuiz::btMapClick);

    // Keyboard play: Return in the answer control presses the question button.
    connect(edQuizItem, &QLineEdit::returnPressed, btQuestion, &QPushButton::click);
    // The combo box hands an unused Return back to its field, which would report it twice; the
    // keys reach the combo box itself when it has the focus, and its field when that is clicked.
    auto *returnClicks = new ReturnClicks(btQuestion, cobQuizItem);
    cobQuizItem->installEventFilter(returnClicks);
    cobQuizItem->lineEdit()->installEventFilter(returnClicks);
    // Return opens the picker as Space does; the picker shows its focus mark at once when opened
    // from the keyboard (the filter installed last sees the key first).
    btFlags->installEventFilter(new ReturnClicks(btFlags, btFlags));
    flagsPressedBy = new PressedBy(btFlags);
    btFlags->installEventFilter(flagsPressedBy);
    // The same for "Karte" and the map.
    btMap->installEventFilter(new ReturnClicks(btMap, btMap));
    mapPressedBy = new PressedBy(btMap);
    btMap->installEventFilter(mapPressedBy);

    announcer = new vel::Announcer(QStringLiteral("Bewertung"), centralWidget());
    questionAnnouncer = new vel::Announcer(QStringLiteral("Frage"), centralWidget());
    FormCreate();
}

TfVelQuiz::~TfVelQuiz()
{
    if (fVelQuiz == this)
        fVelQuiz = nullptr;
}

void TfVelQuiz::ConnectKindItem(QAction *item, void (TfVelQuiz::*handler)())
{
    // Qt toggles a checkable item before it reports the click; the handler decides the check
    // marks itself, so the toggle is undone first.
    connect(item, &QAction::triggered, this, [this, item, handler](bool checked) {
        item->setChecked(!checked);
        (this->*handler)();
    });
}

void TfVelQuiz::FormCreate()
{
    aCapitals = SortedCapitals(cCapitals);
    aAreaGroups = cAreaGroups;
    aInhGroups = cInhGroups;
    aAreaAnswers = DeriveAreaAnswers(cAreas);
    aInhAnswers = DeriveInhAnswers(cInhabitants);
    vel::Random().seed(vel::TickCount());
    iQuiz = 1;
    SetupQuiz(iQuiz, aCapitals, aAreaGroups, aInhGroups);
    ResetQuiz(iQuestions, iCorrect);
}

void TfVelQuiz::mQuizExitClick() { close(); }

void TfVelQuiz::mHelpManualClick()
{
    // Made at the first use: a run without the manual never pays for it.
    if (!manual)
        manual = new TfVelHelp(this);
    manual->ShowManual();
}

void TfVelQuiz::mHelpAboutClick()
{
    const QString text = QStringLiteral("Velora:\r\n")
                       + QStringLiteral("Bundesland Hauptstadt, Landesfläche, Einwohner, Bundesland-Flagge.\r\n\r\n")
                       + QStringLiteral("Version " VELORA_VERSION ", Qt ") + QString::fromLatin1(qVersion());
    QMessageBox::information(this, QStringLiteral("Über \"Velora\""), text, QMessageBox::Ok);
}

std::array<QAction *, cNumKinds> TfVelQuiz::KindItems() const
{
    return {mSelCapitalsList, mSelCapitalsManual, mSelAreas, mSelInhabitants, mSelFlags, mSelMap, mSelCapitalStates};
}

void TfVelQuiz::SelectKind(QAction *item, int kind)
{
    if (item->isChecked())
        return;
    for (QAction *a : KindItems())
        a->setChecked(a == item);
    iQuiz = kind;
    SetupQuiz(iQuiz, aCapitals, aAreaGroups, aInhGroups);
}

void TfVelQuiz::mSelCapitalsListClick() { SelectKind(mSelCapitalsList, 1); }
void TfVelQuiz::mSelCapitalsManualClick() { SelectKind(mSelCapitalsManual, 2); }
void TfVelQuiz::mSelAreaClick() { SelectKind(mSelAreas, 3); }
void TfVelQuiz::mSelInhabitantsClick() { SelectKind(mSelInhabitants, 4); }
void TfVelQuiz::mSelFlagsClick() { SelectKind(mSelFlags, 5); }
void TfVelQuiz::mSelMapClick() { SelectKind(mSelMap, 6); }
void TfVelQuiz::mSelCapitalStatesClick() { SelectKind(mSelCapitalStates, 7); }

void TfVelQuiz::SetComboText(QComboBox *cob, const QString &text)
{
    const int index = cob->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    cob->setCurrentIndex(index);
    if (cob->currentText() != text)
        cob->setEditText(text);
}

void SetupQuiz(int kind, const TArrayS &capitals, const TAreaGroups &areaGroups, const TInhGroups &inhGroups)
{
    TfVelQuiz *w = fVelQuiz;
    w->stTitle->setText(QStringLiteral("Velora : ") + cQuizTitles[kind] + QLatin1Char('.'));
    w->laQuizItem->setText(cQuizItems[kind]);
    vel::FitLabel(w->laQuizItem);
    w->cobQuizItem->setAccessibleName(cQuizItems[kind]);
    // The other way round, the question is the capital.
    const QString asked = kind == 7 ? QStringLiteral("Hauptstadt") : QStringLiteral("Bundesland");
    w->Label1->setText(asked);
    w->edLand->setAccessibleName(asked);
    w->edQuizItem->setAccessibleName(cQuizItems[kind]);
    // In the map quiz only the map answers: a field open to typing would let the state's own
    // name, shown above it, be typed back.
    w->edQuizItem->setReadOnly(kind == 6);
    w->btMap->setVisible(kind == 6);
    w->btMap->setEnabled(false); // no question yet
    if (kind == 2 || kind == 5 || kind == 6) {
        w->edQuizItem->setVisible(true);
        w->edQuizItem->clear();
        w->cobQuizItem->setVisible(false);
        w->btFlags->setVisible(kind == 5);
        if (kind == 5)
            w->btFlags->setEnabled(true);
    } else {
        w->edQuizItem->setVisible(false);
        w->btFlags->setVisible(false);
        w->cobQuizItem->setVisible(true);
        w->cobQuizItem->clear();
        w->cobQuizItem->clearEditText();
        if (kind == 1)
            for (int i = 1; i <= cNumStates; ++i)
                w->cobQuizItem->addItem(capitals[i]);
        else if (kind == 7)
            for (int i = 1; i <= cNumStates; ++i) // the table is in alphabetical order
                w->cobQuizItem->addItem(cStates[i]);
        else if (kind == 3)
            for (int i = 1; i <= cNumClasses; ++i)
                w->cobQuizItem->addItem(areaGroups[i]);
        else
            for (int i = 1; i <= cNumClasses; ++i)
                w->cobQuizItem->addItem(inhGroups[i]);
        // Adding to an empty list selects the first item; the field starts empty.
        TfVelQuiz::SetComboText(w->cobQuizItem, QString());
    }
    w->btQuestion->setText(QStringLiteral("Frage"));
}

void ResetQuiz(int &questions, int &correct)
{
    TfVelQuiz *w = fVelQuiz;
    questions = 0;
    correct = 0;
    w->edLand->clear();
    w->edQuizItem->clear();
    // No item selected: a picked item's text goes, a typed text stays.
    QComboBox *cob = w->cobQuizItem;
    if (cob->currentIndex() >= 0) {
        const QString typed = cob->currentText();
        const bool picked = typed == cob->itemText(cob->currentIndex());
        cob->setCurrentIndex(-1);
        if (!picked)
            cob->setEditText(typed);
    }
    w->edEval->clear();
    w->edQuestions->clear();
    w->edCorrect->clear();
    w->edSuccess->clear();
    SetWidgetColor(w->edSuccess, QPalette::Base, clDefault);
    w->mSelect->setEnabled(true); // the menu keeps its menu-bar entry in step
    w->btQuestion->setText(QStringLiteral("Frage"));
    w->btQuestion->setEnabled(true);
    w->btMap->setEnabled(false);
    w->iPicked = 0;
    w->questionAnnouncer->say(QString()); // no state asked
    w->mQuizReview->setEnabled(false);    // nothing judged yet
    w->UpdateFactsItems();
}

void TfVelQuiz::mQuizNewClick()
{
    // Back to quizzes of all sixteen.
    aRecord.clear();
    aRound.clear();
    roundKind = TRound::Full;
    ResetQuiz(iQuestions, iCorrect);
}

void TfVelQuiz::btQuestionClick()
{
    if (btQuestion->text() == QLatin1String("Frage"))
        DrawQuestion();
    else
        JudgeAnswer();
}

void TfVelQuiz::DrawQuestion()
{
    iQuestions = iQuestions + 1;
    if (iQuestions > roundSize())
        return;
    if (iQuestions == 1) {
        aAsked = RoundStart();
        mSelect->setEnabled(false);
    }
    if (roundKind == TRound::Due) {
        // The due states in the schedule's order: the longest overdue first.
        iLand = aRound[iQuestions - 1];
    } else {
        do {
            iLand = vel::Random16();
        } while (aAsked[iLand]);
    }
    aAsked[iLand] = true;
    const QString question = iQuiz == 7 ? cCapitals[iLand] : cStates[iLand];
    edLand->setText(question);
    if (iQuiz == 1 || iQuiz == 3 || iQuiz == 4 || iQuiz == 7)
        SetComboText(cobQuizItem, QString());
    else
        edQuizItem->clear();
    edEval->clear();
    announcer->say(QString());
    mQuizReview->setEnabled(false); // not while an answer is awaited
    btQuestion->setText(QStringLiteral("Antwort"));
    btFlags->setEnabled(true);
    iPicked = 0;
    btMap->setEnabled(iQuiz == 6);
    // The control to answer with takes the keyboard focus in every kind, not only for typing:
    // without it the pick list, which is no tab stop, could not be reached from the keyboard at
    // all; in the flag quiz that is "Flagge", which opens the picker, in the map quiz "Karte".
    QWidget *control = iQuiz == 6 ? static_cast<QWidget *>(btMap)
                     : iQuiz == 5 ? static_cast<QWidget *>(btFlags)
                     : iQuiz == 2 ? static_cast<QWidget *>(edQuizItem)
                                  : static_cast<QWidget *>(cobQuizItem);
    control->setFocus();
    // A screen reader does not read the state from the screen by itself: it is told in a
    // notification of its own, after the focus has moved, so that it is heard whether the focus
    // moves or stays (Return in the control asks the next question) and is not cut short by
    // what the screen reader says of the control it arrives at.
    // A round of some states only is heard as one with its first question, since nothing on the
    // screen says so.
    QString round;
    if (iQuestions == 1 && roundKind != TRound::Full)
        round = (roundKind == TRound::Due ? LearnRoundStartText(roundSize()) : RepeatStartText(roundSize()))
              + QStringLiteral(". ");
    questionAnnouncer->say(round + Label1->text() + QLatin1Char(' ') + question);
    UpdateFactsItems(); // a round has begun: only its judged states from now on
}

void TfVelQuiz::JudgeAnswer()
{
    const QString given = (iQuiz == 2 || iQuiz == 5 || iQuiz == 6) ? edQuizItem->text() : cobQuizItem->currentText();
    QString right;
    GetAnswer(iQuiz, iLand, cCapitals, aAreaAnswers, aInhAnswers, right);
    const bool correct = given == right;
    aRecord.add(iLand, given, right, correct);
    // Kept before anything else can happen: the next question cannot be drawn before it is.
    RecordAnswer(given, correct);
    iJudged = iLand;
    UpdateFactsItems();
    if (correct) {
        iCorrect = iCorrect + 1;
        SetWidgetColor(edEval, QPalette::Text, clLime);
        vel::SetFittedText(edEval, QStringLiteral("Richtig!"));
        edCorrect->setText(QString::number(iCorrect));
    } else {
        SetWidgetColor(edEval, QPalette::Text, clRed);
        if (iQuiz == 3 || iQuiz == 4)
            right = CompactLabel(right);
        // Where a state lies is told in words; the map shows it after "Karte".
        vel::SetFittedText(edEval, iQuiz == 6 ? QStringLiteral("Falsch! ") + cStates[iLand] + QStringLiteral(" liegt ")
                                                    + vel::map::PositionPhrase(iLand) + QLatin1Char('.')
                                              : QStringLiteral("Falsch! Richtige Antwort = ") + right);
    }
    // From now on "Karte" shows the solution.
    btMap->setEnabled(iQuiz == 6);
    edQuestions->setText(QString::number(iQuestions));
    edCorrect->setText(QString::number(iCorrect));
    const int rate = SuccessRate(iCorrect, iQuestions);
    edSuccess->setText(QString::number(rate) + QLatin1Char('%'));
    SetWidgetColor(edSuccess, QPalette::Base, SuccessColor(rate));
    const bool last = iQuestions == roundSize();
    const QString end = roundKind == TRound::Due ? LearnRoundEndText(int(aRound.size()))
                      : !aRound.isEmpty()        ? RepeatEndText(int(aRound.size()))
                      : QStringLiteral("Alle ") + QString::number(cNumStates)
                            + QStringLiteral(" Bundesländer abgefragt. Ende von diesem Velora.");
    // Heard by screen readers although the focus stays in the answer control. After the last
    // answer the end is told here too: a screen reader reads the end box's text as the box opens
    // only when it sees the box's window activated before the focus lands on its button, which it
    // does not always.
    announcer->say(edEval->text() + QStringLiteral(", Erfolgsquote ") + edSuccess->text()
                   + (last ? QStringLiteral(". ") + end : QString()));
    btQuestion->setText(QStringLiteral("Frage"));
    mQuizReview->setEnabled(true);
    // A record that cannot be kept is said once the judgement is on screen.
    ShowLearnMessages();
    if (last) {
        QMessageBox::information(this, QStringLiteral("Velora"), end, QMessageBox::Ok);
        btQuestion->setEnabled(false);
        OpenReview(); // however the box was closed
    }
}

void TfVelQuiz::btFlagsClick()
{
    // A flag that fails to load is reported here: left to VelApplication::notify, the error would
    // unwind through Qt's event delivery, which does not clean up after exceptions (it leaks the
    // event being delivered).
    int shown = QDialog::Rejected;
    try {
        shown = fVelFlags->ShowModal(flagsPressedBy->keyboard);
    } catch (const std::exception &e) {
        vel::VelApplication::ShowErrorBox(QString::fromUtf8(e.what()));
        return;
    }
    KeepFlagPictures();
    // Only an OK in this showing gives an answer: after the close shortcut, the flag of an earlier
    // OK would be written as an answer the user did not choose now.
    if (shown == QDialog::Accepted && fVelFlags->flag() > 0)
        edQuizItem->setText(FlagToken(fVelFlags->flag()));
    btFlags->setEnabled(false);
}

void TfVelQuiz::btMapClick()
{
    // Made at the first use: a quiz without the map never pays for it.
    if (!fVelMap)
        connect(new TfVelMap(this), &TfVelMap::factsWanted, this, &TfVelQuiz::ShowFactsAmong);
    const bool keyboard = mapPressedBy->keyboard;
    if (btQuestion->text() == QLatin1String("Antwort")) {
        // Only an OK gives an answer; after it the map is done with for this question, whether
        // a state was selected or not, as the flag picker is.
        if (fVelMap->ShowChoose(iLand, keyboard) == QDialog::Accepted) {
            if (fVelMap->state() > 0) {
                iPicked = fVelMap->state();
                edQuizItem->setText(cStates[iPicked]);
            }
            btMap->setEnabled(false);
        }
    } else {
        // Judged: where the state lies and what was picked, with only the states judged so far
        // named, so that no later question is given away.
        vel::TStateFlags named;
        for (const TReviewEntry &entry : aRecord.entries())
            named[entry.state] = true;
        fVelMap->ShowSolution(iLand, iPicked, named, FactsOpen(), keyboard);
    }
    edQuizItem->setFocus();
}

// ---- The review and the round of the wrong ones ----

void TfVelQuiz::mQuizReviewClick()
{
    // The menu and its shortcut reach it only while enabled; a call from code keeps that rule.
    if (mQuizReview->isEnabled())
        OpenReview();
}

void TfVelQuiz::OpenReview()
{
    if (!review) {
        review = new TfVelReview(this);
        review->setAnswerFont(cobQuizItem->font());
        connect(review, &TfVelReview::factsWanted, this, &TfVelQuiz::ShowFactsAmong);
    }
    TReviewSheet sheet;
    sheet.kind = iQuiz;
    sheet.caption = KindCaption(iQuiz);
    sheet.roundSize = roundSize();
    sheet.finished = aRecord.size() == roundSize();
    sheet.record = &aRecord;
    sheet.flagPictures = &aFlagPictures;
    sheet.factsOpen = FactsOpen();
    if (review->ShowModal(sheet) == TfVelReview::Repeat)
        StartRepeat();
}

void TfVelQuiz::StartRepeat()
{
    const QList<std::int32_t> wrong = aRecord.wrongStates();
    if (!wrong.isEmpty())
        StartRound(TRound::Wrong, wrong);
}

void TfVelQuiz::StartRound(TRound kind, const QList<std::int32_t> &states)
{
    aRecord.clear();
    ResetQuiz(iQuestions, iCorrect);
    aRound = states;
    roundKind = kind;
    DrawQuestion(); // also disables "Auswahl": the kind stays
}

// ---- The learning record ----

QString TfVelQuiz::KindCaption(int kind) const { return MenuCaption(KindItems()[std::size_t(kind - 1)]->text()); }

TLearnLog &TfVelQuiz::LearnLog()
{
    if (!learnLog) {
        learnLog = std::make_unique<TLearnLog>();
        // What a later try from the log's timer finds (a lock that has lasted) is said then.
        learnLog->setMessageHandler([this] { ShowLearnMessages(); });
    }
    return *learnLog;
}

void TfVelQuiz::RecordAnswer(const QString &given, bool correct)
{
    LearnLog().record(iQuiz, iLand, given, correct);
}

void TfVelQuiz::ShowLearnMessages()
{
    // The log offers each message once (that nothing can be saved, once a run): the quiz goes on.
    for (const QString &message : LearnLog().takeMessages())
        QMessageBox::warning(this, QStringLiteral("Velora"), message, QMessageBox::Ok);
}

void TfVelQuiz::mQuizDueClick()
{
    TLearnLog &log = LearnLog();
    const TLearnRead read = log.read();
    ShowLearnMessages();
    // Held by another program before anything was read in this run: nothing to draw from yet.
    if (read.busy && read.answers.isEmpty()) {
        QMessageBox::information(this, QStringLiteral("Velora"), LearnBusyText(), QMessageBox::Ok);
        return;
    }
    const TLearnStates states = LearnSchedule(read.answers, iQuiz, read.readAt);
    const QDate today = vel::Today();
    const QList<int> due = LearnDueRound(states, today, vel::Random());
    if (due.isEmpty()) {
        QMessageBox::information(this, QStringLiteral("Velora"), LearnNothingDueText(KindCaption(iQuiz), states, today),
                                 QMessageBox::Ok);
        return;
    }
    StartRound(TRound::Due, QList<std::int32_t>(due.begin(), due.end()));
}

void TfVelQuiz::mQuizProgressClick()
{
    if (!progress) {
        TLearnCaptions captions;
        for (int k = 1; k <= cLearnKinds; ++k)
            captions[k] = KindCaption(k);
        progress = new TfVelProgress(LearnLog(), captions, this);
    }
    // Mid-way through a map round a state's name on the map would show where it lies before it
    // is asked: only the states judged in it are named. The other kinds' answers are not on a map.
    progress->ShowModal(iQuiz, iQuiz == 6 ? FactsOpen() : vel::AllStates());
}

// ---- The Steckbrief ----

TArray1<bool, 1, cNumStates> TfVelQuiz::FactsOpen() const
{
    TArray1<bool, 1, cNumStates> open;
    const bool roundRuns = roundUnderWay();
    for (int s = 1; s <= cNumStates; ++s)
        open[s] = !roundRuns;
    if (roundRuns)
        for (const TReviewEntry &entry : aRecord.entries())
            open[entry.state] = true;
    return open;
}

void TfVelQuiz::UpdateFactsItems()
{
    const TArray1<bool, 1, cNumStates> open = FactsOpen();
    mQuizFacts->setEnabled(iJudged > 0 && open[iJudged]);
    mQuizExplore->setEnabled(std::find(open.items.begin(), open.items.end(), true) != open.items.end());
}

void TfVelQuiz::ShowFacts(int state)
{
    // Not a quiz: the window reads the tables only, and the focus comes back where it was.
    QWidget *back = focusWidget();
    ShowFactsAmong(state, FactsOpen());
    if (back)
        back->setFocus();
}

void TfVelQuiz::ShowFactsAmong(int state, const TArray1<bool, 1, cNumStates> &open)
{
    // One Steckbrief for the menu, the review and the map.
    if (!facts)
        facts = new TfVelFacts(this);
    facts->ShowModal(state, open);
}

void TfVelQuiz::mQuizFactsClick()
{
    if (mQuizFacts->isEnabled())
        ShowFacts(iJudged);
}

void TfVelQuiz::mQuizExploreClick()
{
    // At the last state judged, or the first in alphabetical order (the table's first).
    if (mQuizExplore->isEnabled())
        ShowFacts(iJudged > 0 ? iJudged : 1);
}

void TfVelQuiz::mQuizSheetClick()
{
    if (!sheets)
        sheets = new TfVelSheet(this);
    // The keys hold every answer the round still asks for.
    sheets->ShowModal(roundUnderWay());
}

void TfVelQuiz::closeEvent(QCloseEvent *event)
{
    // What could not be written yet gets one more try; what still cannot is said before the end.
    if (learnLog && !learnLog->flush(cLearnExitWaitMs))
        QMessageBox::warning(this, QStringLiteral("Velora"), learnLog->unsavedText(), QMessageBox::Ok);
    QMainWindow::closeEvent(event);
}

TArray1<bool, 1, cNumStates> TfVelQuiz::RoundStart() const
{
    // The draw skips asked states, so a round of fewer states starts with the others asked.
    TArray1<bool, 1, cNumStates> asked{};
    if (!aRound.isEmpty()) {
        for (int i = 1; i <= cNumStates; ++i)
            asked[i] = true;
        for (std::int32_t s : aRound)
            asked[s] = false;
    }
    return asked;
}

void TfVelQuiz::KeepFlagPictures()
{
    // Copies share the pictures' data: the review shows them without reading a file again.
    for (int k = 1; k <= cNumStates; ++k) {
        const int flag = fVelFlags->cellFlag(k);
        const QImage &picture = fVelFlags->cell(k)->picture();
        if (flag > 0 && !picture.isNull())
            aFlagPictures[flag] = picture;
    }
}
