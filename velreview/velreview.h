#pragma once
// The review window: after a quiz (or from "Auswertung" while it runs) every judged answer in a
// table, the wrong ones marked, with the round of the states answered wrong offered at the end.
// Made by the main window at first use, as its child; its texts come from reviewdata.h.
#include <QDialog>
#include <QFont>
#include <QImage>
#include <array>

#include "ui_velreview.h"
#include "velreview/reviewdata.h"
#include "velreview/reviewprint.h"

namespace vel { class Announcer; class MapView; }

// What one showing of the review is about.
struct TReviewSheet {
    int kind = 1;
    QString caption;  // the kind's menu caption
    int roundSize = cNumStates;
    bool finished = false;
    const TReviewRecord *record = nullptr;
    // Each flag's picture as the picker decoded it in this run, by flag number; null where none.
    const TArray1<QImage, 1, cNumStates> *flagPictures = nullptr;
    // The states whose cards may be shown from here: mid-round only those judged in it.
    TArray1<bool, 1, cNumStates> factsOpen;
};

class TfVelReview : public QDialog, public Ui::TfVelReview {
    Q_OBJECT
public:
    // The result of a showing ended by "Falsche üben".
    static constexpr int Repeat = 2;
    enum Column { colNumber, colState, colGiven, colRight, colResult };

    explicit TfVelReview(QWidget *parent = nullptr);

    // The answers are shown in this font (the answer list's).
    void setAnswerFont(const QFont &font) { answerFont = font; }
    // Fills the window for `sheet`; the record is read now and not kept.
    void Fill(const TReviewSheet &sheet);
    // Fills it and shows it modally: QDialog::Rejected when closed, Repeat for "Falsche üben".
    int ShowModal(const TReviewSheet &sheet);
    // The map of the answers in the map quiz; null until a map quiz is reviewed.
    vel::MapView *answersMap() const { return reviewMap; }
    // What screen readers were told as the window came up: its heading and summary.
    const vel::Announcer *announcement() const { return announcer; }

signals:
    // A row's card is asked for (Return, a double-click, "Steckbrief"), to be shown among the
    // states in `open` while the review waits; the main window's Steckbrief shows it.
    void factsWanted(int state, const TArray1<bool, 1, cNumStates> &open);

public slots:
    void btRepeatClick();
    // The card of the current row's state, the review staying open.
    void btFactsClick();
    // The review as it stands on paper, through the system's print dialog; or into a PDF file.
    void btPrintClick();
    void btPdfClick();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The parts of Fill: the table's rows; the columns' widths, returning the width the whole
    // table needs; and the map beside it in the map quiz, hidden in the others.
    void FillRows(const TReviewSheet &sheet, const QStringList &headers);
    int FitColumns(const QStringList &headers);
    void ShowMap(const TReviewSheet &sheet, int table);
    // The rows' colours anew, for a new colour scheme, and the current cell's text.
    void ColourRows();

    void ShowFacts(int row);

    QFont answerFont;
    TPrintedReview printed; // the texts shown, for the printout
    QList<bool> rowCorrect;
    QList<std::int32_t> rowStates;
    TArray1<bool, 1, cNumStates> factsOpen;
    vel::MapView *reviewMap = nullptr;
    vel::Announcer *announcer = nullptr;
    int tableWidth = 0; // the designed width, for the table alone
};
