#pragma once
// What the map says of a state and where its keys lead, free of any widget: the position
// phrases, the neutral names screen readers hear while choosing, and the hand-made move table of
// the arrow keys. The geometry they are read off is in mapgeometry.h.
#include <QString>

#include "velquiz/quizdata.h"

namespace vel::map {

// Where an arrow key moves the keyboard focus from `state`: the hand-written move table; the
// state itself where no state lies that way.
enum class TMoveKey { Left, Right, Up, Down };
int MoveTarget(int state, TMoveKey key);
// The same where only some states may be reached: the table's target when it is one of them,
// else the nearest of them whose label point lies within 67.5° of the key's direction; the state
// itself where none does.
int MoveTarget(int state, TMoveKey key, const TArray1<bool, 1, cNumStates> &allowed);

// The short position phrase ("in der Mitte", "im Nordosten"), at most 14 characters.
QString PositionPhrase(int state);
// The region's name for screen readers while choosing, which gives the state away by neither
// name nor capital: "Gebiet im Nordosten, 1 Nachbar".
QString RegionName(int state);

} // namespace vel::map
