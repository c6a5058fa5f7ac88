#include "Screenshots.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace korvane::test {

QString screenshotDir()
{
    QString dir = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(KORVANE_DEFAULT_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    return dir;
}

void settleWidgets()
{
    // Events posted while the posted ones run (a layout request from a layout) wait for
    // the next turn; a few turns leave none.
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

bool saveScreenshot(QWidget* widget, const QString& name)
{
    if (!widget)
        return false;
    if (!widget->isVisible())
        widget->show();
    settleWidgets();
    const QString file = QDir(screenshotDir()).filePath(name + QStringLiteral(".png"));
    const bool saved = widget->grab().save(file);
    if (!saved)
        qWarning("screenshot %s could not be written", qPrintable(file));
    return saved;
}

bool fitsDeskScreen(QWidget* widget)
{
    if (!widget)
        return false;
    if (!widget->isVisible())
        widget->show();
    settleWidgets();
    // A maximised window takes the offscreen screen's size, which says nothing of the desk.
    const QSize need = widget->minimumSizeHint().expandedTo(widget->minimumSize());
    const bool filling = widget->isMaximized() || widget->isFullScreen();
    const QSize size = filling ? need : widget->size().expandedTo(need);
    const bool fits = size.width() <= 1366 && size.height() <= 768;
    if (!fits)
        qWarning("%s is %dx%d, larger than the desk's screen",
                 qPrintable(widget->objectName()), size.width(), size.height());
    return fits;
}

} // namespace korvane::test
