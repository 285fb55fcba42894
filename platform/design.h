#pragma once
// Applies what the .ui layouts say beyond what uic generates: pixel font sizes, font fallbacks,
// list item heights and the designed window position and client size. Everything is in logical
// pixels; Qt scales them to the screen.
class QLabel;
class QLineEdit;
class QString;
class QWidget;

namespace vel {

// Reads the dynamic properties "pixelSize", "fontFamilies", "itemHeight", "windowBackground"
// on `form` and its children, and "designLeft", "designTop", "clientWidth", "clientHeight"
// on `form` itself.
void ApplyDesign(QWidget *form);

// A label grows to show its whole text, as far as the room before the next control allows
// (its dynamic property "fitWidth"); a text wider than that is set a little condensed, since
// the layout's widths were made for a narrower face than most Linux desktops use.
void FitLabel(QLabel *label);

// Sets a read-only field's text, a little condensed when it would not fit.
void SetFittedText(QLineEdit *edit, const QString &text);

} // namespace vel
