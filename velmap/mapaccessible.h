#pragma once
// What screen readers see of the map control: a list of the sixteen states, north to south, so
// that the order gives none away; each item named and placed as the control says.
class QAccessibleInterface;
class QObject;
class QString;

namespace vel {

class MapView;

// Makes the map control's accessible interface the list; called by its constructor.
void InstallMapAccessible();

// Tells screen readers that the keyboard focus is on `state`, or that `state` was selected.
void NotifyRegionFocus(MapView *view, int state);
void NotifyRegionSelected(MapView *view, int state);

} // namespace vel
