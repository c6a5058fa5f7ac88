// Offscreen pictures of windows for a person to look at: every window test may leave one.
#pragma once

#include "app/Prompt.h"

#include <QSize>
#include <QString>
#include <QStringList>

class QAbstractItemView;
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

// The desk's 1366x768 screen with the window on it (where it is when it fills the screen,
// otherwise in the middle) and the prompt's message box for `text` over the window, its
// title bar drawn as a window manager would: what the operator sees of a refusal, which
// offscreen cannot show as two windows at once. Written to <screenshotDir>/<name>.png.
bool saveScreenshotWithMessage(QWidget* window, const QString& text, Prompt::Icon icon,
                               const QString& name);

// True when the widget, laid out and shown, is no larger than the desk's 1366x768 screen
// and its layout needs no more than that (a maximised window is judged by its layout).
bool fitsDeskScreen(QWidget* widget);

// The desks' touch screens, and what is left of them under a window manager's title bar
// for a window with a frame.
inline constexpr QSize kDeskScreen{1366, 768};
inline constexpr QSize kDeskFramedArea{1366, 728};

// What keeps the window from working on a desk's screen, one line each; empty when it
// fits. A frameless or full-screen window gets the whole screen, a framed one the area
// under its title bar. Its minimum size and its shown size must fit there (a maximised
// window is laid out at that area, as the window manager would), and every button it shows
// must lie inside the visible part, not cut off by a parent (one inside a scroll area is
// reachable when the scroll area is); a window that places itself keeps its frame on the
// screen. With a name, the window as laid out is saved as a
// screenshot.
QStringList deskScreenFaults(QWidget* window, const QString& screenshotName = QString());

// The headers of the window's visible grids that show a column's name ("EmployeName",
// "SKDateTime") instead of a caption, as "grid: header".
QStringList rawGridHeaders(QWidget* window);

// What a look at the window would find wrong: deskScreenFaults and rawGridHeaders together.
QStringList lookFaults(QWidget* window, const QString& screenshotName = QString());

// The texts the grid shows, row by row, in the column under the header; empty when no
// column has it.
QStringList gridColumnTexts(const QAbstractItemView* grid, const QString& header);

} // namespace korvane::test
