// Offscreen pictures of windows for a person to look at: every window test may leave one.
#pragma once

#include <QString>

class QWidget;

namespace korvane::test {

// KORVANE_SCREENSHOT_DIR when set, otherwise <build>/screenshots; created when missing.
QString screenshotDir();

// Runs the posted layout, polish and queued events of the widgets until none is left,
// so a test looks at a window as it settles without waiting on the clock.
void settleWidgets();

// Lays the widget out, lets it paint and writes it to <screenshotDir>/<name>.png; true
// when the file was written. The widget is shown when it was not.
bool saveScreenshot(QWidget* widget, const QString& name);

// True when the widget, laid out and shown, is no larger than the desk's 1366x768 screen
// and its layout needs no more than that (a maximised window is judged by its layout).
bool fitsDeskScreen(QWidget* widget);

} // namespace korvane::test
