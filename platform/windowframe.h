#pragma once
// The border buttons the windows are designed with, also where Qt draws the frame itself.
// On Wayland without server-side decorations (Weston, GNOME) the frame is Qt's own decoration,
// and Qt's one ("bradient") draws minimise, maximise and close whatever the window flags
// say; these helpers keep the windows to their design there.
#include <Qt>

class QWidget;

namespace vel {

// Sets `flags` on a window that must show no border button at all. Where the frame would have
// the buttons regardless, the window goes without a frame and draws a thin edge of its own: a
// minimise button on the modal picker would hide it with no way back, leaving the main window
// blocked.
void SetFlagsWithoutBorderButtons(QWidget *window, Qt::WindowFlags flags);

// While `window`'s flags have no maximise button, it is never maximised: a request from a frame
// that draws the button anyway, or from the compositor, is undone.
void RefuseMaximize(QWidget *window);

} // namespace vel
