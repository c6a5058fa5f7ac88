#include "Screenshots.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>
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

bool saveScreenshot(QWidget* widget, const QString& name)
{
    if (!widget)
        return false;
    if (!widget->isVisible())
        widget->show();
    // Layouts and style sheets settle over a few event-loop turns.
    QApplication::processEvents();
    QTest::qWait(50);
    const QString file = QDir(screenshotDir()).filePath(name + QStringLiteral(".png"));
    const bool saved = widget->grab().save(file);
    if (!saved)
        qWarning("screenshot %s could not be written", qPrintable(file));
    return saved;
}

} // namespace korvane::test
