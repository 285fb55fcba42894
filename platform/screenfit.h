#pragma once
// Windows kept inside the available area of their screen (the screen less its panels and docks),
// each time they are shown: a window too large for it gives way as far as its own rule allows,
// and a position that would put it off the screen gives way to the nearest one inside. All in
// logical pixels, as the layouts are.
#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

namespace vel {

// The area `window`'s frame may take: the available area of its screen (of its parent window's,
// before it is shown); empty where there is no screen.
QRect AvailableArea(const QWidget *window);

// The frame the window manager puts around `window`. Known once the window has been shown; until
// then its parent window's (one program's windows are framed alike), or an estimate.
QMargins FrameMargins(const QWidget *window);

// The largest client size `window` can take inside its available area, its frame around it.
QSize ClientRoom(const QWidget *window);

// Moves `window` as little as needed for its frame to lie inside the available area. A window
// larger than the area keeps its top-left corner, and so its title, on the screen.
void MoveIntoArea(QWidget *window);

// Keeps `window` inside its available area each time it is shown: `fit`, if given, first sizes it
// for the client room it is handed; then the window keeps its place if that is inside, or moves
// in (one without a position of its own is first centred over its parent window, as Qt places
// dialogs). Once the window manager has framed it, a frame larger than estimated is fitted again.
void KeepOnScreen(QWidget *window, std::function<void(QSize room)> fit = {});

// KeepOnScreen for a window laid out by layout managers: as designed (its size now) where the
// room allows, else as large as the room, though not below what its layout needs at least.
void KeepDesignOnScreen(QWidget *window);

// Lays out a form of fixed positions (a layout without layout managers) for `room`, within its
// designed client size (the form's "clientWidth" and "clientHeight"), and returns the client size
// it takes. Where the room is short, the `elastic` controls (a map, a grid of pictures) give it
// up, scaled in proportion over the area they share, down to `floor` (a part of their designed
// size; below that the form keeps that size and does not fit); every other control keeps its
// size and moves with the side of that area it stands beside, or with its middle; a label that
// spans the area's whole width narrows with it. The design is read from the controls at the
// first call; a room as large as the design restores it.
QSize FitDesign(QWidget *form, QSize room, const QList<QWidget *> &elastic, double floor);

} // namespace vel
