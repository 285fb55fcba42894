#pragma once
// The review on paper, free of any widget: the texts the review window shows, laid out in
// millimetres on any paged device (a printer, a PDF writer) at whatever resolution it has. Black
// on white or light grey only, so that it reads from a black-and-white laser printer: a wrong row
// is told by its grey, a bold mark and its verdict, never by colour alone.
#include <QDate>
#include <QList>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include "platform/printout.h"
#include "velreview/reviewdata.h"

class QPainter;
class QPagedPaintDevice;

// One row of the printout: its cells as the window shows them, and its verdict.
struct TPrintedRow {
    TReviewRow cells;
    bool correct = false;
};

// What the printout shows, taken from the window as it was filled.
struct TPrintedReview {
    QString heading, summary;
    QStringList headers; // the table's five column names
    QList<TPrintedRow> rows;
};

// "Name: ______________    Datum: 21.03.2026".
QString NameDateLine(const QDate &date);

// The result cell as printed: a wrong one gets a mark before its verdict.
QString PrintedResult(const TPrintedRow &row);

// Paints `review` as of `date` with `painter` begun on `device` (margins set, see pdfout.h), on as
// many pages as its table takes, each further page with the header row again. Returns false if a
// new page could not be started.
bool PaintReview(QPainter &painter, QPagedPaintDevice &device, const TPrintedReview &review, const QDate &date);

// The same page by page: how many pages it takes on `device`, and page `page` (from 0) alone;
// false for a page it does not have.
int ReviewPageCount(QPagedPaintDevice &device, const TPrintedReview &review, const QDate &date);
bool PaintReviewPage(QPainter &painter, QPagedPaintDevice &device, const TPrintedReview &review, const QDate &date,
                     int page);
// Both for printing (platform/printout.h).
vel::TPrintedPages ReviewPages(const TPrintedReview &review, const QDate &date);

// The paper of a saved review, where no printer says: Letter where the user's locale measures in
// inches, A4 everywhere else.
QPageSize DefaultPaper();
