#pragma once
// The flag picker: a modal window with the sixteen flags in random cells; the user selects one
// and confirms with OK. The main window shows it from btFlagsClick and reads the confirmed flag
// number; the pictures come from the files FlagFileName names, through the image cells.
#include <QDialog>
#include <QThreadPool>
#include <array>
#include <cstdint>
#include <exception>

#include "ui_velflags.h"
#include "velquiz/quizdata.h"

namespace vel { class Announcer; class ImageCell; }

using TFlagImages = std::array<vel::ImageCell *, cNumStates + 1>; // 1-based; entry 0 unused

// Moves the selection mark (the stretch mode) from cell `selected` to cell `n`.
void SelectFlag(int n, TFlagImages images, std::int32_t &selected);

class TfVelFlags;
extern TfVelFlags *fVelFlags;

class TfVelFlags : public QDialog, public Ui::TfVelFlags {
    Q_OBJECT
public:
    explicit TfVelFlags(QWidget *parent = nullptr);
    ~TfVelFlags() override;

    std::int32_t flag() const { return iFlag; }
    std::int32_t cellFlag(int k) const { return aFlags.at(static_cast<std::size_t>(k)); }
    std::int32_t selectedCell() const { return aFlags[0]; }
    vel::ImageCell *cell(int k) const { return aImages.at(static_cast<std::size_t>(k)); }
    // What screen readers were last told: the selection.
    const vel::Announcer *announcement() const { return announcer; }

    // Shows the picker modally. A failure while the flags load ends the showing at once and is
    // rethrown here, after the window is hidden again. Opened from the keyboard, the picker shows
    // its focus mark at once; opened with the mouse, from the first key used in it.
    int ShowModal(bool byKeyboard = false);

public slots:
    void FormCreate();
    void FormActivate();
    void btOKClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RunActivation();
    void ShowFocusMarks(bool on);

    std::array<std::int32_t, cNumStates + 1> aFlags{}; // [0]: the selected cell
    TFlagImages aImages{};
    std::int32_t iFlag = 0;
    std::exception_ptr activationError;
    vel::Announcer *announcer = nullptr;
    // Helps the user-interface thread decode the sixteen files side by side.
    QThreadPool decodePool;
};
