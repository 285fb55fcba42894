#pragma once
// Applies what the .ui layouts say beyond what uic generates: pixel font sizes, font fallbacks,
// list item heights and the designed window position and client size. The program does no
// scaling of its own, so everything is in device pixels.
class QWidget;

namespace vel {

// Reads the dynamic properties "pixelSize", "fontFamilies", "itemHeight", "windowBackground"
// on `form` and its children, and "designLeft", "designTop", "clientWidth", "clientHeight"
// on `form` itself.
void ApplyDesign(QWidget *form);

} // namespace vel
