#pragma once
// The "Lernstand" window: for one quiz kind at a time, how well each state is known, on the map
// (each state filled by its level) and in a table, with the answers of the last days as a chart
// and the states due today. It reads the learning record (learnlog.h) as it opens and after a
// reset, and never writes answers; it exports the record as CSV and sets it aside on request.
// Made by the main window at first use, as its child.
#include <QDialog>
#include <QStringList>

#include "ui_velprogress.h"
#include "velprogress/learnlog.h"
#include "velprogress/schedule.h"

namespace vel { class Announcer; }

class TfVelProgress : public QDialog, public Ui::TfVelProgress {
    Q_OBJECT
public:
    enum Column { colState, colLevel, colRight, colTotal, colLast, colDue };

    explicit TfVelProgress(TLearnLog &log, const TLearnCaptions &captions, QWidget *parent = nullptr);

    // Reads the record and shows the window modally for quiz kind `kind` (first in the choice);
    // QDialog::Rejected when closed. The map names only the states in `named`, whichever kind
    // is chosen in it: mid-way through a map round, not those whose place is still to be asked.
    int ShowModal(int kind, const vel::TStateFlags &named = vel::AllStates());
    // Reads the record and fills the window for `kind`, as ShowModal does, without showing it.
    void Fill(int kind, const vel::TStateFlags &named = vel::AllStates());
    // The states the map may name in this showing.
    const vel::TStateFlags &namedStates() const { return named; }
    // The kind shown.
    int kind() const;
    // The record as last read.
    const TLearnRead &record() const { return learnRead; }
    // What screen readers were told as the window came up or the kind changed.
    const vel::Announcer *announcement() const { return announcer; }

public slots:
    void btExportClick();
    void btResetClick();
    void cobKindChange(int index);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ReadLog();
    void Refresh();
    void FillTable(const TLearnStates &states);
    void ShowMessages();
    void ShowFocusedState();
    void ShowMarks();
    QString Summary() const;

    TLearnLog &log;
    TLearnCaptions captions;
    TLearnRead learnRead;
    vel::TMapMarks marks;    // the kind's, with the names of the states in `named`
    vel::TStateFlags named = vel::AllStates();
    bool namesOnMap = false; // whether the map is large enough to write them
    QStringList pendingMessages; // taken from the log while the window was hidden
    vel::Announcer *announcer = nullptr;
};
