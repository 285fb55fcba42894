#pragma once
// The program's two windows, made in the order start-up makes them: the main window first (it
// becomes the application's main window and sets up the quiz), then the flag picker, hidden, as
// its child. Members go in reverse order, so the picker goes before the window that holds it.
#include "velflags/velflags.h"
#include "velquiz/velquiz.h"

struct VelWindows {
    TfVelQuiz quiz;
    TfVelFlags flags{&quiz};
};
