#include "velprogress/velprogress.h"

#include <QDir>
#include <QFileDialog>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QResizeEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardPaths>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <limits>

#include "platform/accessible.h"
#include "platform/announcer.h"
#include "platform/clock.h"
#include "platform/design.h"
#include "platform/palette.h"
#include "platform/screenfit.h"
#include "platform/windowframe.h"
#include "velmap/mapgeometry.h"
#include "velprogress/progressdata.h"

namespace {

// What a column sorts by: a number (a count, a time, a day) with the state as the tie-break, so
// that numbers sort as numbers, dates as dates, and equal ones alphabetically.
constexpr int kSortRole = Qt::UserRole;
constexpr int kStateRole = Qt::UserRole + 1;

class TSortItem : public QTableWidgetItem {
public:
    TSortItem(const QString &text, qint64 key, int state) : QTableWidgetItem(text)
    {
        setData(kSortRole, key);
        setData(kStateRole, state);
    }
    bool operator<(const QTableWidgetItem &other) const override
    {
        const qint64 a = data(kSortRole).toLongLong(), b = other.data(kSortRole).toLongLong();
        if (a != b)
            return a < b;
        // Equal ones alphabetically whichever way the column sorts: a descending sort asks
        // whether the other is less.
        const QTableWidget *table = tableWidget();
        const bool descending = table && table->horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder;
        const int s = data(kStateRole).toInt(), t = other.data(kStateRole).toInt();
        return descending ? s > t : s < t;
    }
};

} // namespace

TfVelProgress::TfVelProgress(TLearnLog &log, const TLearnCaptions &captions, QWidget *parent)
    : QDialog(parent), log(log), captions(captions)
{
    vel::InstallAccessibleOnce<vel::ModalDialogAccessible, TfVelProgress>();
    setupUi(this);
    vel::ApplyDesign(this);
    // As the review: on Wayland without the frame's minimise, which would hide a modal window.
    vel::SetFlagsWithoutBorderButtons(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                | Qt::WindowCloseButtonHint);
    // As designed where the screen has room; else as much as it has, its parts shrinking down to
    // their least (the table scrolls); centred over the main window.
    vel::KeepDesignOnScreen(this);
    announcer = new vel::Announcer(QStringLiteral("Lernstand"), this);
    new vel::SayWhenActive(this, announcer, [this] { return stHeading->text() + QStringLiteral(". ") + Summary(); });
    mvProgress->setAnnouncer(announcer);
    // The keys walk the map from the first state on; its mark shows wherever the map has the focus.
    mvProgress->setFocusMarkShown(true);
    chDays->setAnnouncer(announcer);
    // The state the keys are on, and the one under the pointer, told in words too.
    mvProgress->installEventFilter(this);
    laSkipped->setVisible(false);
    vel::SetReadableHighlightedText(tbStates);

    // Each column as wide as its texts; where the room is less, the table scrolls rather than
    // cutting the last column's dates short.
    tbStates->horizontalHeader()->setStretchLastSection(false);
    // Room for the line below the map, filled or not, so that nothing moves as the keys come and go.
    laState->setMinimumHeight(QFontMetrics(laState->font()).height());
    tbStates->horizontalHeader()->setSortIndicator(colState, Qt::AscendingOrder);
    tbStates->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tbStates->verticalHeader()->setDefaultSectionSize(std::max(QFontMetrics(font()).height() + 6, 26));

    connect(cobKind, &QComboBox::activated, this, &TfVelProgress::cobKindChange);
    connect(chDays, &vel::DayChart::currentTextChanged, laDay, &QLabel::setText);
    connect(btExport, &QPushButton::clicked, this, &TfVelProgress::btExportClick);
    connect(btReset, &QPushButton::clicked, this, &TfVelProgress::btResetClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
}

int TfVelProgress::kind() const { return cobKind->currentData().toInt(); }

void TfVelProgress::Fill(int kind, const vel::TStateFlags &namedStates)
{
    named = namedStates;
    // The kind asked for first, the others in their menu's order.
    cobKind->clear();
    cobKind->addItem(captions[kind], kind);
    for (int k = 1; k <= cLearnKinds; ++k)
        if (k != kind)
            cobKind->addItem(captions[k], k);
    cobKind->setCurrentIndex(0);
    ReadLog();
    Refresh();
}

int TfVelProgress::ShowModal(int kind, const vel::TStateFlags &namedStates)
{
    Fill(kind, namedStates);
    return exec();
}

void TfVelProgress::ReadLog()
{
    learnRead = log.read();
    ShowMessages();
}

void TfVelProgress::ShowMessages()
{
    pendingMessages += log.takeMessages();
    if (pendingMessages.isEmpty() || !isVisible())
        return;
    const QString text = pendingMessages.join(QStringLiteral("\n\n"));
    pendingMessages.clear();
    QMessageBox::warning(this, QStringLiteral("Lernstand"), text, QMessageBox::Ok);
}

void TfVelProgress::cobKindChange(int)
{
    Refresh();
    announcer->say(Summary());
}

void TfVelProgress::Refresh()
{
    const int k = kind();
    const QDate today = vel::Today();
    const TLearnStates states = LearnSchedule(learnRead.answers, k, learnRead.readAt);

    stHeading->setText(LearnProgressHeading(captions[k]));
    setWindowTitle(stHeading->text());

    marks = vel::LearnMarks(states, named);
    ShowMarks();
    lgLevels->setCounts(vel::LevelCounts(states), LearnLegend(states));
    ShowFocusedState();

    laDue->setText(LearnDueTodayText(LearnDueCount(states, today)));
    // What the record says of itself, each once: rows skipped, times in the future, another
    // program writing it just now.
    QStringList notes;
    if (!learnRead.ok)
        notes << QStringLiteral("Der Lernstand konnte nicht gelesen werden");
    else if (learnRead.skipped > 0)
        notes << LearnSkippedText(learnRead.skipped);
    if (const qsizetype future = LearnFutureCount(learnRead.answers, learnRead.readAt); future > 0)
        notes << LearnFutureText(future).chopped(1);
    if (learnRead.busy)
        notes << LearnBusyText().chopped(1);
    const QString skipped = notes.join(QStringLiteral(". "));
    laSkipped->setText(skipped);
    laSkipped->setVisible(!skipped.isEmpty());
    // Read again once the other program has let go of the file.
    if (learnRead.busy)
        QTimer::singleShot(2 * cLearnRetryMs, this, [this] {
            if (!isVisible())
                return;
            ReadLog();
            Refresh();
        });

    FillTable(states);
    chDays->setDays(LearnHistory(learnRead.answers, k, today, learnRead.readAt));
    laDay->setText(chDays->currentText());
    // Heard with the window's name as it opens.
    setAccessibleDescription(Summary());
}

QString TfVelProgress::Summary() const
{
    QString text = lgLevels->accessibleName() + QStringLiteral(". ") + laDue->text() + QLatin1Char('.');
    if (laSkipped->isVisibleTo(this))
        text += QLatin1Char(' ') + laSkipped->text() + QLatin1Char('.');
    return text;
}

void TfVelProgress::FillTable(const TLearnStates &states)
{
    QStringList headers;
    for (int c = colState; c <= colDue; ++c)
        headers << tbStates->horizontalHeaderItem(c)->text();
    const int row = tbStates->currentRow() >= 0 ? tbStates->currentRow() : 0;
    const int column = tbStates->currentColumn() >= 0 ? tbStates->currentColumn() : colState;
    // Rows would move while they are filled.
    tbStates->setSortingEnabled(false);
    tbStates->clearContents();
    tbStates->setRowCount(cNumStates);
    constexpr qint64 never = std::numeric_limits<qint64>::max();
    for (int s = 1; s <= cNumStates; ++s) {
        const TLearnStatus &st = states[s];
        const TLearnRow cells = LearnRow(s, st);
        // The states are numbered in their alphabetical order.
        const qint64 keys[] = {s, st.box, st.right, st.total, st.total > 0 ? st.last : 0,
                               st.box > 0 ? st.due.toJulianDay() : never};
        const QString texts[] = {cells.state, cells.level, cells.right, cells.total, cells.last, cells.due};
        for (int c = colState; c <= colDue; ++c) {
            auto *item = new TSortItem(texts[c], keys[c], s);
            // A screen reader reads the row cell by cell: each but the state's carries its
            // column's name ("Bayern, Stufe sicher, Richtig 12, ...").
            if (c != colState) {
                QString spoken = headers[c] + QLatin1Char(' ') + texts[c];
                if (texts[c].isEmpty())
                    spoken = c == colDue ? QStringLiteral("nicht fällig") : QStringLiteral("noch nie beantwortet");
                item->setData(Qt::AccessibleTextRole, spoken);
            }
            if (c == colRight || c == colTotal)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            tbStates->setItem(s - 1, c, item);
        }
    }
    tbStates->setSortingEnabled(true); // sorts as the header says
    tbStates->resizeColumnsToContents();
    tbStates->setCurrentCell(row, column);
}

void TfVelProgress::ShowMarks()
{
    vel::TMapMarks shown = marks;
    // On a small map the names would run into each other: they are heard, and told in the line
    // below the map and in the pointer's tip, instead.
    if (!namesOnMap)
        for (int s = 1; s <= cNumStates; ++s)
            shown[s].label.clear();
    const int focused = mvProgress->focused();
    mvProgress->showMarks(shown, vel::MapView::TMode::MarksOnly);
    // The keys go on from where they were, or from the first state.
    mvProgress->focusState(focused > 0 ? focused : vel::map::FirstFocusState());
}

void TfVelProgress::ShowFocusedState()
{
    const int state = mvProgress->focused();
    laState->setText(mvProgress->hasFocus() && state > 0 ? mvProgress->regionName(state) : QString());
}

bool TfVelProgress::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mvProgress) {
        switch (event->type()) {
        case QEvent::Resize: {
            // The map's names 10 pixels high or more (its map is a 37th of that high per pixel).
            const bool names = vel::map::LayoutMap(static_cast<QResizeEvent *>(event)->size()).mapRect.height() >= 370;
            if (names != namesOnMap) {
                namesOnMap = names;
                ShowMarks();
            }
            break;
        }
        case QEvent::KeyPress:
            // After the map has moved its focus.
            QTimer::singleShot(0, this, &TfVelProgress::ShowFocusedState);
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut: QTimer::singleShot(0, this, &TfVelProgress::ShowFocusedState); break;
        case QEvent::ToolTip: {
            auto *help = static_cast<QHelpEvent *>(event);
            if (const int s = vel::map::StateAt(mvProgress->layout(), help->pos()); s > 0)
                QToolTip::showText(help->globalPos(), mvProgress->regionName(s), mvProgress, mvProgress->regionRect(s));
            else
                QToolTip::hideText();
            return true;
        }
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfVelProgress::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange)
        vel::SetReadableHighlightedText(tbStates);
}

void TfVelProgress::btExportClick()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Lernstand exportieren"),
                                                      QDir(folder).filePath(QStringLiteral("lernstand.csv")),
                                                      QStringLiteral("CSV-Dateien (*.csv);;Alle Dateien (*)"));
    if (file.isEmpty())
        return;
    const TLearnExport result = log.exportCsv(file, captions);
    if (result.ok)
        QMessageBox::information(this, QStringLiteral("Lernstand exportieren"),
                                 LearnExportText(result.written, result.skipped), QMessageBox::Ok);
    else
        QMessageBox::warning(this, QStringLiteral("Lernstand exportieren"),
                             QStringLiteral("Der Lernstand konnte nicht exportiert werden: ") + result.error
                                 + QStringLiteral(". Nichts wurde geschrieben."),
                             QMessageBox::Ok);
    ShowMessages();
}

void TfVelProgress::btResetClick()
{
    QMessageBox ask(QMessageBox::Question, QStringLiteral("Lernstand zurücksetzen"),
                    QStringLiteral("Den ganzen Lernstand aller Quizarten zurücksetzen? Alle Bundesländer beginnen "
                                   "wieder bei „neu“. Die bisherige Datei wird nicht gelöscht, sondern umbenannt "
                                   "beiseitegelegt."),
                    QMessageBox::Yes | QMessageBox::No, this);
    ask.button(QMessageBox::Yes)->setText(QStringLiteral("Zurücksetzen"));
    ask.button(QMessageBox::No)->setText(QStringLiteral("Abbrechen"));
    ask.setDefaultButton(QMessageBox::No);
    ask.setEscapeButton(QMessageBox::No);
    if (ask.exec() != QMessageBox::Yes)
        return;
    log.reset(); // a failure is said in its message
    ReadLog();
    Refresh();
    announcer->say(Summary());
}

void TfVelProgress::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    cobKind->setFocus(Qt::OtherFocusReason);
    // The record's messages (a damaged file set aside, say) once the window is there to own them.
    if (!pendingMessages.isEmpty())
        QTimer::singleShot(0, this, &TfVelProgress::ShowMessages);
}
