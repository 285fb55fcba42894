#include "velquiz/velquiz.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <cmath>
#include <exception>

#include "platform/design.h"
#include "platform/palette.h"
#include "platform/random.h"
#include "platform/velapplication.h"
#include "platform/windowframe.h"
#include "velflags/velflags.h"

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

const TArrayS cStates{{
    QStringLiteral("Baden-Württemberg"), QStringLiteral("Bayern"), QStringLiteral("Berlin"),
    QStringLiteral("Brandenburg"), QStringLiteral("Bremen"), QStringLiteral("Hamburg"),
    QStringLiteral("Hessen"), QStringLiteral("Mecklenburg-Vorpommern"), QStringLiteral("Niedersachsen"),
    QStringLiteral("Nordrhein-Westfalen"), QStringLiteral("Rheinland-Pfalz"), QStringLiteral("Saarland"),
    QStringLiteral("Sachsen"), QStringLiteral("Sachsen-Anhalt"), QStringLiteral("Schleswig-Holstein"),
    QStringLiteral("Thüringen"),
}};

const TArrayS cCapitals{{
    QStringLiteral("Stuttgart"), QStringLiteral("München"), QStringLiteral("Berlin"),
    QStringLiteral("Potsdam"), QStringLiteral("Bremen"), QStringLiteral("Hamburg"),
    QStringLiteral("Wiesbaden"), QStringLiteral("Schwerin"), QStringLiteral("Hannover"),
    QStringLiteral("Düsseldorf"), QStringLiteral("Mainz"), QStringLiteral("Saarbrücken"),
    QStringLiteral("Dresden"), QStringLiteral("Magdeburg"), QStringLiteral("Kiel"),
    QStringLiteral("Erfurt"),
}};

const TArray1<std::int32_t, 1, 16> cAreas{{
    35751, 70552, 892, 29486, 419, 755, 21115, 23180, 47635, 34098, 19853, 2570, 18416, 20446, 15799, 16173,
}};

const TArray1<double, 1, 16> cInhabitants{{
    11.1, 13.1, 3.7, 2.5, 0.7, 1.8, 6.3, 1.6, 8.0, 17.9, 4.1, 1.0, 4.1, 2.2, 2.9, 2.1,
}};

const TAreaGroups cAreaGroups{{
    QStringLiteral("weniger als 500 km²"), QStringLiteral("   500 -  1.000 km²"),
    QStringLiteral(" 1.000 -  2.500 km²"), QStringLiteral(" 2.500 -  5.000 km²"),
    QStringLiteral(" 5.000 - 10.000 km²"), QStringLiteral("10.000 - 15.000 km²"),
    QStringLiteral("15.000 - 20.000 km²"), QStringLiteral("20.000 - 25.000 km²"),
    QStringLiteral("25.000 - 30.000 km²"), QStringLiteral("30.000 - 50.000 km²"),
    QStringLiteral("über 50.000 km²"),
}};

const TArray1<double, 0, 11> cAreaLimits{{0, 0.5, 1.0, 2.5, 5, 10, 15, 20, 25, 30, 50, 100}};

const TInhGroups cInhGroups{{
    QStringLiteral("weniger als 1 Million"), QStringLiteral("1 -  2 Millionen"), QStringLiteral("2 -  3 Millionen"),
    QStringLiteral("3 -  4 Millionen"), QStringLiteral("4 -  5 Millionen"), QStringLiteral("5 -  6 Millionen"),
    QStringLiteral("6 -  7 Millionen"), QStringLiteral("7 -  8 Millionen"), QStringLiteral("8 -  9 Millionen"),
    QStringLiteral("9 - 10 Millionen"), QStringLiteral("über 10 Millionen"),
}};

const TArray1<double, 0, 11> cInhLimits{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20}};

const TArray1<QString, 1, 5> cQuizTitles{{
    QStringLiteral("Hauptstädte"), QStringLiteral("Hauptstädte"), QStringLiteral("Landesflächen"),
    QStringLiteral("Einwohner"), QStringLiteral("Flaggen"),
}};

const TArray1<QString, 1, 5> cQuizItems{{
    QStringLiteral("Hauptstadt"), QStringLiteral("Hauptstadt"), QStringLiteral("Landesfläche"),
    QStringLiteral("Einwohner"), QStringLiteral("Flagge"),
}};

// ---- Answer tables ----

bool Utf8Less(const QString &a, const QString &b)
{
    // QByteArray compares as unsigned bytes, a proper prefix first.
    return a.toUtf8() < b.toUtf8();
}

TArrayS SortedCapitals(const TArrayS &capitals)
{
    TArrayS sorted = capitals;
    for (int i = 1; i <= 15; ++i)
        for (int j = i; j <= 16; ++j)
            if (Utf8Less(sorted[j], sorted[i]))
                std::swap(sorted[i], sorted[j]);
    return sorted;
}

TArrayS DeriveAreaAnswers(const TArray1<std::int32_t, 1, 16> &areas)
{
    TArrayS answers;
    for (int i = 1; i <= 16; ++i)
        for (int j = 1; j <= 11; ++j) // every class is tested: a value on a limit takes the higher one
            if (1000.0 * cAreaLimits[j - 1] <= double(areas[i]) && 1000.0 * cAreaLimits[j] >= double(areas[i]))
                answers[i] = cAreaGroups[j];
    return answers;
}

TArrayS DeriveInhAnswers(const TArray1<double, 1, 16> &inhabitants)
{
    TArrayS answers;
    for (int i = 1; i <= 16; ++i)
        for (int j = 1; j <= 11; ++j)
            if (cInhLimits[j - 1] <= inhabitants[i] && cInhLimits[j] >= inhabitants[i])
                answers[i] = cInhGroups[j];
    return answers;
}

void GetAnswer(int kind, int state, const TArrayS &capitals, const TArrayS &areaAnswers,
               const TArrayS &inhAnswers, QString &answer)
{
    switch (kind) {
    case 1:
    case 2: answer = capitals[state]; break;
    case 3: answer = areaAnswers[state]; break;
    case 4: answer = inhAnswers[state]; break;
    case 5: answer = QString::number(state) + QStringLiteral(".jpg"); break;
    default: answer.clear(); break;
    }
}

QString CompactLabel(const QString &label)
{
    // Range labels are "lower - upper unit"; the open-ended ones carry no alignment blanks.
    const QString dash = QStringLiteral(" - ");
    const int d = label.indexOf(dash);
    if (d < 0)
        return label;
    const QString lower = label.left(d).trimmed();
    const QString rest = label.mid(d + dash.size()).trimmed();
    const int unit = rest.indexOf(QLatin1Char(' '));
    if (unit < 0)
        return lower + dash + rest;
    return lower + dash + rest.left(unit) + QLatin1Char(' ') + rest.mid(unit + 1).trimmed();
}

int SuccessRate(int correct, int questions)
{
    const double rate = double(correct) / double(questions) * 100.0;
    const double low = std::floor(rate);
    const double frac = rate - low;
    double r = low;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(low, 2.0) != 0.0))
        r = low + 1.0;
    return static_cast<int>(r);
}

TColor SuccessColor(int rate)
{
    if (rate < 50)
        return clRed;
    if (rate < 60)
        return clYellow;
    return clLime;
}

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

    // The pick lists never change and the judged text is what was typed or picked.
    cobQuizItem->setInsertPolicy(QComboBox::NoInsert);
    cobQuizItem->setCompleter(nullptr);
    // The red of a wrong answer on a dark scheme's field would be hard to read (below 4:1).
    vel::KeepBaseFor(edEval, QColor(Qt::red), 4.0);

    connect(mQuizNew, &QAction::triggered, this, &TfVelQuiz::mQuizNewClick);
    connect(mQuizExit, &QAction::triggered, this, &TfVelQuiz::mQuizExitClick);
    connect(mHelpAbout, &QAction::triggered, this, &TfVelQuiz::mHelpAboutClick);
    ConnectKindItem(mSelCapitalsList, &TfVelQuiz::mSelCapitalsListClick);
    ConnectKindItem(mSelCapitalsManual, &TfVelQuiz::mSelCapitalsManualClick);
    ConnectKindItem(mSelAreas, &TfVelQuiz::mSelAreaClick);
    ConnectKindItem(mSelInhabitants, &TfVelQuiz::mSelInhabitantsClick);
    ConnectKindItem(mSelFlags, &TfVelQuiz::mSelFlagsClick);
    connect(btQuestion, &QPushButton::clicked, this, &TfVelQuiz::btQuestionClick);
    connect(btFlags, &QPushButton::clicked, this, &TfVelQuiz::btFlagsClick);

    // Keyboard play: Return in the answer control presses the question button.
    connect(edQuizItem, &QLineEdit::returnPressed, btQuestion, &QPushButton::click);
    // The combo box hands an unused Return back to its field, which would report it twice.
    cobQuizItem->lineEdit()->installEventFilter(new ReturnClicks(btQuestion, cobQuizItem));

    FormCreate();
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

void TfVelQuiz::mHelpAboutClick()
{
    const QString text = QStringLiteral("Velora:\r\n")
                       + QStringLiteral("Bundesland Hauptstadt, Landesfläche, Einwohner, Bundesland-Flagge.\r\n\r\n")
                       + QStringLiteral("Version " VELORA_VERSION ", Qt ") + QString::fromLatin1(qVersion());
    QMessageBox::information(this, QStringLiteral("Über \"Velora\""), text, QMessageBox::Ok);
}

void TfVelQuiz::SelectKind(QAction *item, int kind)
{
    if (item->isChecked())
        return;
    for (QAction *a : {mSelCapitalsList, mSelCapitalsManual, mSelAreas, mSelInhabitants, mSelFlags})
        a->setChecked(a == item);
    iQuiz = kind;
    SetupQuiz(iQuiz, aCapitals, aAreaGroups, aInhGroups);
}

void TfVelQuiz::mSelCapitalsListClick() { SelectKind(mSelCapitalsList, 1); }
void TfVelQuiz::mSelCapitalsManualClick() { SelectKind(mSelCapitalsManual, 2); }
void TfVelQuiz::mSelAreaClick() { SelectKind(mSelAreas, 3); }
void TfVelQuiz::mSelInhabitantsClick() { SelectKind(mSelInhabitants, 4); }
void TfVelQuiz::mSelFlagsClick() { SelectKind(mSelFlags, 5); }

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
    w->edQuizItem->setAccessibleName(cQuizItems[kind]);
    if (kind == 2 || kind == 5) {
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
            for (int i = 1; i <= 16; ++i)
                w->cobQuizItem->addItem(capitals[i]);
        else if (kind == 3)
            for (int i = 1; i <= 11; ++i)
                w->cobQuizItem->addItem(areaGroups[i]);
        else
            for (int i = 1; i <= 11; ++i)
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
}

void TfVelQuiz::mQuizNewClick() { ResetQuiz(iQuestions, iCorrect); }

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
    if (iQuestions > 16)
        return;
    if (iQuestions == 1) {
        aAsked = {};
        mSelect->setEnabled(false);
    }
    do {
        iLand = vel::Random16();
    } while (aAsked[iLand]);
    aAsked[iLand] = true;
    edLand->setText(cStates[iLand]);
    if (iQuiz == 1 || iQuiz == 3 || iQuiz == 4)
        SetComboText(cobQuizItem, QString());
    else
        edQuizItem->clear();
    edEval->clear();
    if (iQuiz == 2)
        edQuizItem->setFocus();
    btQuestion->setText(QStringLiteral("Antwort"));
    btFlags->setEnabled(true);
}

void TfVelQuiz::JudgeAnswer()
{
    const QString given = (iQuiz == 2 || iQuiz == 5) ? edQuizItem->text() : cobQuizItem->currentText();
    QString right;
    GetAnswer(iQuiz, iLand, cCapitals, aAreaAnswers, aInhAnswers, right);
    if (given == right) {
        iCorrect = iCorrect + 1;
        SetWidgetColor(edEval, QPalette::Text, clLime);
        vel::SetFittedText(edEval, QStringLiteral("Richtig!"));
        edCorrect->setText(QString::number(iCorrect));
    } else {
        SetWidgetColor(edEval, QPalette::Text, clRed);
        if (iQuiz == 3 || iQuiz == 4)
            right = CompactLabel(right);
        vel::SetFittedText(edEval, QStringLiteral("Falsch! Richtige Antwort = ") + right);
    }
    edQuestions->setText(QString::number(iQuestions));
    edCorrect->setText(QString::number(iCorrect));
    const int rate = SuccessRate(iCorrect, iQuestions);
    edSuccess->setText(QString::number(rate) + QLatin1Char('%'));
    SetWidgetColor(edSuccess, QPalette::Base, SuccessColor(rate));
    btQuestion->setText(QStringLiteral("Frage"));
    if (iQuestions == 16) {
        QMessageBox::information(this, QStringLiteral("Velora"),
                                 QStringLiteral("Alle ") + QString::number(cNumStates)
                                     + QStringLiteral(" Bundesländer abgefragt. Ende von diesem Velora."),
                                 QMessageBox::Ok);
        btQuestion->setEnabled(false);
    }
}

void TfVelQuiz::btFlagsClick()
{
    // A flag that fails to load is reported here: left to VelApplication::notify, the error would
    // unwind through Qt's event delivery, which does not clean up after exceptions (it leaks the
    // event being delivered).
    try {
        fVelFlags->ShowModal();
    } catch (const std::exception &e) {
        vel::VelApplication::ShowErrorBox(QString::fromUtf8(e.what()));
        return;
    }
    if (fVelFlags->flag() > 0)
        edQuizItem->setText(QString::number(fVelFlags->flag()) + QStringLiteral(".jpg"));
    btFlags->setEnabled(false);
}
