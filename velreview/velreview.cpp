#include "velreview/velreview.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QShowEvent>
#include <algorithm>

#include "platform/accessible.h"
#include "platform/announcer.h"
#include "platform/clock.h"
#include "platform/design.h"
#include "platform/palette.h"
#include "platform/pdfout.h"
#include "platform/printdialogs.h"
#include "platform/screenfit.h"
#include "platform/windowframe.h"
#include "velmap/mapview.h"

namespace {

// The marks of a wrong row on light and on dark schemes; the text on them is black or white,
// whichever reads better, which is always above 4.5 : 1.
const QColor kWrongLight(0xF6, 0xC9, 0xC9);
const QColor kWrongDark(0x6E, 0x1F, 0x1F);

// The flag quiz's rows show each flag's picture beside its right answer; the others, a mark
// beside the verdict.
constexpr QSize kFlagIconSize(40, 24);
constexpr QSize kMarkIconSize(12, 12);
// Room in a cell beside its text, and between a cell's icon and its text.
constexpr int kCellPadding = 14;
constexpr int kIconGap = 8;
// Beside the columns, for the vertical scroll bar that a review taller than the window shows.
constexpr int kScrollBarRoom = 24;
// The map of the answers: no smaller than this, so that its boxes and names stay readable, and
// no wider than this, where a larger map would show nothing more and only take the table's room.
constexpr QSize kMapMinimum(340, 300);
constexpr int kMapMaxWidth = 520;

QIcon DrawResultMark(bool correct)
{
    QPixmap mark(kMarkIconSize);
    mark.fill(Qt::transparent);
    QPainter p(&mark);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(correct ? QColor(0x1E, 0xA0, 0x3C) : QColor(0xD0, 0x20, 0x20));
    p.drawEllipse(mark.rect().adjusted(1, 1, -1, -1));
    return QIcon(mark);
}

// A row's colours under a scheme whose fields are `base`: its background, right or wrong, and the
// text that reads best on it.
struct TRowColours {
    QColor background, text;
};
TRowColours RowColours(bool correct, const QColor &base)
{
    const bool dark = vel::ReadableOn(base) == QColor(Qt::white);
    const QColor background = correct ? base : dark ? kWrongDark : kWrongLight;
    return {background, vel::ReadableOn(background)};
}

// Gives a cell the colours of its row, as far as they are not the table's own: a cell with a
// colour of its own takes several times as long to draw as a plain one.
void SetColours(QTableWidgetItem *item, const TRowColours &colours, const QPalette &table)
{
    const auto own = [](const QColor &colour, const QColor &tables) {
        return colour == tables ? QVariant() : QVariant(QBrush(colour));
    };
    item->setData(Qt::BackgroundRole, own(colours.background, table.color(QPalette::Base)));
    item->setData(Qt::ForegroundRole, own(colours.text, table.color(QPalette::Text)));
}

// Drawn once: every row shows one of the two.
const QIcon &ResultMark(bool correct)
{
    static const QIcon right = DrawResultMark(true), wrong = DrawResultMark(false);
    return correct ? right : wrong;
}

} // namespace

TfVelReview::TfVelReview(QWidget *parent) : QDialog(parent)
{
    vel::InstallAccessibleOnce<vel::ModalDialogAccessible, TfVelReview>();
    setupUi(this);
    vel::ApplyDesign(this);
    // A caption and a close button; on Wayland Qt's own frame would add minimise, which would
    // hide a modal window with no way back: there it goes without, resized by its size grip.
    vel::SetFlagsWithoutBorderButtons(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                | Qt::WindowCloseButtonHint);
    paMap->setVisible(false);
    tableWidth = width();
    announcer = new vel::Announcer(QStringLiteral("Auswertung"), this);
    // The summary in a notification of its own.
    new vel::SayWhenActive(this, announcer, [this] { return stHeading->text() + QStringLiteral(". ") + laSummary->text(); });
    tbReview->horizontalHeader()->setStretchLastSection(true);
    // Rows of one height, as the flag pictures need: measuring each row's contents costs more than
    // the whole filling.
    const int line = QFontMetrics(font()).height();
    tbReview->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tbReview->verticalHeader()->setDefaultSectionSize(std::max(line + 6, 28));
    // No larger than the screen has room for, centred over the main window; the table scrolls.
    vel::KeepOnScreen(this, [this](QSize room) { resize(size().boundedTo(room)); });
    connect(btRepeat, &QPushButton::clicked, this, &TfVelReview::btRepeatClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btFacts, &QPushButton::clicked, this, &TfVelReview::btFactsClick);
    connect(btPrint, &QPushButton::clicked, this, &TfVelReview::btPrintClick);
    connect(btPdf, &QPushButton::clicked, this, &TfVelReview::btPdfClick);
    connect(tbReview, &QTableWidget::doubleClicked, this, [this](const QModelIndex &index) { ShowFacts(index.row()); });
    // Return on a row shows its card instead of pressing the default button.
    tbReview->installEventFilter(this);
}

void TfVelReview::btRepeatClick() { done(Repeat); }

void TfVelReview::btFactsClick() { ShowFacts(tbReview->currentRow()); }

void TfVelReview::btPrintClick()
{
    // On the printer's own paper, dated the day it is printed.
    vel::TPrintJob job;
    job.title = QStringLiteral("Auswertung drucken");
    job.name = stHeading->text();
    job.failed = QStringLiteral("Die Auswertung konnte nicht gedruckt werden");
    job.pages = ReviewPages(printed, vel::Today());
    vel::PrintThroughDialog(this, job);
}

void TfVelReview::btPdfClick()
{
    vel::SavePdfThroughDialog(this, QStringLiteral("Auswertung"), [this](const QString &path, QString *error) {
        // The date as it is saved, not as the review was opened: the sheet is dated the day it is made.
        const QDate today = vel::Today();
        return vel::WritePdf(
            path, DefaultPaper(), stHeading->text(),
            [&](QPainter &painter, QPagedPaintDevice &device) { return PaintReview(painter, device, printed, today); },
            error);
    });
}

void TfVelReview::ShowFacts(int row)
{
    if (row < 0 || row >= rowStates.size())
        return;
    emit factsWanted(rowStates[row], factsOpen);
    tbReview->setFocus(Qt::OtherFocusReason); // back on the row
}

bool TfVelReview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tbReview && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ShowFacts(tbReview->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfVelReview::Fill(const TReviewSheet &sheet)
{
    factsOpen = sheet.factsOpen;
    rowStates.clear();
    for (const TReviewEntry &entry : sheet.record->entries())
        rowStates.append(entry.state);
    btFacts->setEnabled(!rowStates.isEmpty());
    const TReviewRecord &record = *sheet.record;
    const int judged = int(record.size());
    stHeading->setText(ReviewHeading(sheet.caption, judged, sheet.roundSize, sheet.finished));
    laSummary->setText(ReviewSummary(record.correctCount(), judged));
    setWindowTitle(stHeading->text());
    printed.heading = stHeading->text();
    printed.summary = laSummary->text();
    // Heard with the window's name as it opens.
    setAccessibleDescription(laSummary->text());

    // The column names as the layout gives them; the other way round, the question was the capital.
    tbReview->horizontalHeaderItem(colState)->setText(sheet.kind == 7 ? QStringLiteral("Hauptstadt")
                                                                       : QStringLiteral("Bundesland"));
    QStringList headers;
    for (int c = colNumber; c <= colResult; ++c)
        headers << tbReview->horizontalHeaderItem(c)->text();
    printed.headers = headers;
    FillRows(sheet, headers);
    ShowMap(sheet, FitColumns(headers));

    // The round of the wrong ones is offered once the round is over, and only if there are any.
    btRepeat->setVisible(sheet.finished);
    btRepeat->setEnabled(sheet.finished && judged > record.correctCount());
    if (judged > 0)
        tbReview->setCurrentCell(0, colState);
}

void TfVelReview::FillRows(const TReviewSheet &sheet, const QStringList &headers)
{
    const TReviewRecord &record = *sheet.record;
    const int judged = int(record.size());
    const bool flags = sheet.kind == 5 && sheet.flagPictures;
    tbReview->setIconSize(flags ? kFlagIconSize : kMarkIconSize);
    tbReview->clearContents();
    tbReview->setRowCount(judged);
    rowCorrect.clear();
    printed.rows.clear();
    const QPalette table = QApplication::palette(tbReview);
    const TRowColours right = RowColours(true, table.color(QPalette::Base));
    const TRowColours wrong = RowColours(false, table.color(QPalette::Base));
    for (int r = 0; r < judged; ++r) {
        const TReviewEntry &entry = record.at(r);
        const TReviewRow row = ReviewRow(sheet.kind, r + 1, entry);
        const QString cells[] = {row.number, row.state, row.given, row.right, row.result};
        const TRowColours &colours = entry.correct ? right : wrong;
        for (int c = colNumber; c <= colResult; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // Everything set before the item is in the table, where each change is a signal and
            // a repaint of its cell.
            SetColours(item, colours, table);
            // A screen reader reads the row cell by cell: each but the first two carries its
            // column's name, so that the row is heard as "2, Bayern, Deine Antwort München, ...".
            if (c >= colGiven)
                item->setData(Qt::AccessibleTextRole, headers[c] + QLatin1Char(' ') + cells[c]);
            if (c == colNumber)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == colGiven)
                item->setFont(answerFont);
            if (c == colRight && flags && !(*sheet.flagPictures)[entry.state].isNull())
                item->setIcon(QIcon(QPixmap::fromImage((*sheet.flagPictures)[entry.state])));
            if (c == colResult)
                item->setIcon(ResultMark(entry.correct));
            tbReview->setItem(r, c, item);
        }
        rowCorrect.append(entry.correct);
        printed.rows.append({row, entry.correct});
    }
    vel::SetReadableHighlightedText(tbReview);
}

int TfVelReview::FitColumns(const QStringList &headers)
{
    // Each column as wide as its widest text, measured once per text: asking the view for each
    // cell's size hint costs more than filling the table.
    const QFontMetrics plain(tbReview->font()), fixed(answerFont);
    const QFontMetrics header(tbReview->horizontalHeader()->font());
    const int icon = tbReview->iconSize().width() + kIconGap;
    const int rows = tbReview->rowCount();
    int table = 2 * tbReview->frameWidth() + kScrollBarRoom;
    for (int c = colNumber; c < colResult; ++c) {
        int width = header.horizontalAdvance(headers[c]) + kCellPadding;
        for (int r = 0; r < rows; ++r) {
            const QTableWidgetItem *item = tbReview->item(r, c);
            const int text = (c == colGiven ? fixed : plain).horizontalAdvance(item->text());
            width = std::max(width, text + kCellPadding + (c == colRight && !item->icon().isNull() ? icon : 0));
        }
        tbReview->setColumnWidth(c, width);
        table += width;
    }
    // The last column stretches over the rest; it needs its name, a mark and the longer verdict.
    return table + header.horizontalAdvance(headers[colResult]) + kCellPadding + icon
         + plain.horizontalAdvance(QStringLiteral("falsch"));
}

void TfVelReview::ShowMap(const TReviewSheet &sheet, int table)
{
    // In the map quiz the answers are also seen on the map: each judged state in the solution's
    // marks and named, the others neither, so that mid-quiz nothing later is given away.
    if (sheet.kind != 6) {
        // Filled before it is shown, when isVisible() is false even for a shown map area.
        if (!paMap->isHidden()) {
            paMap->setVisible(false);
            resize(tableWidth, height());
        }
        return;
    }
    if (!reviewMap) {
        reviewMap = new vel::MapView(paMap);
        reviewMap->setObjectName(QStringLiteral("mvReview"));
        reviewMap->setAccessibleName(QStringLiteral("Karte der Antworten"));
        reviewMap->setMinimumSize(kMapMinimum);
        reviewMap->setFocusPolicy(Qt::NoFocus); // Tab goes from the table to the buttons
        paMap->layout()->addWidget(reviewMap);
    }
    vel::TVerdicts verdicts;
    for (const TReviewEntry &entry : sheet.record->entries())
        verdicts[entry.state] = entry.correct ? vel::TVerdict::Right : vel::TVerdict::Wrong;
    reviewMap->showMarks(vel::ReviewMarks(verdicts), vel::MapView::TMode::MarksOnly);
    // Room for the whole table and the map beside it, as far as the screen allows; the map
    // takes what the table leaves, within a size that keeps its names readable.
    const QMargins m = layout()->contentsMargins();
    const int frame = m.left() + m.right() + loContent->spacing();
    const int room = vel::ClientRoom(this).width();
    const int map = std::clamp(room - table - frame, kMapMinimum.width(), kMapMaxWidth);
    reviewMap->setFixedWidth(map);
    paMap->setVisible(true);
    resize(std::min(room, table + map + frame), height());
}

void TfVelReview::ColourRows()
{
    const QPalette table = QApplication::palette(tbReview);
    for (int r = 0; r < int(rowCorrect.size()); ++r) {
        const TRowColours colours = RowColours(rowCorrect[r], table.color(QPalette::Base));
        for (int c = colNumber; c <= colResult; ++c)
            SetColours(tbReview->item(r, c), colours, table);
    }
    vel::SetReadableHighlightedText(tbReview); // the current cell's too
}

int TfVelReview::ShowModal(const TReviewSheet &sheet)
{
    Fill(sheet);
    return exec();
}

void TfVelReview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Keyboard users start on the first row's state.
    if (!event->spontaneous() && tbReview->rowCount() > 0) {
        tbReview->setCurrentCell(0, colState);
        tbReview->setFocus(Qt::OtherFocusReason);
    }
}

void TfVelReview::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // A new colour scheme while the window is open.
    if (event->type() == QEvent::ApplicationPaletteChange)
        ColourRows();
}
