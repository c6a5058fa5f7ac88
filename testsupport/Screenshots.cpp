/*
 * Shows windows, photographs them and measures them against the screen of the desk they are meant
 * for. The checks first show the window if it is hidden and let the event loop settle, since sizes
 * and positions mean little before the layout has run; the window stays shown afterwards. Problems
 * come back as lists of texts, empty when there are none, so a test can print what it found. The
 * functions that read table headers and columns work on the model and need no layout.
 */
#include "Screenshots.h"

#include "ui/MessageBoxPrompt.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>
#include <QTreeView>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace korvane::test {

// The environment variable wins over the directory compiled in, and missing parent directories are
// created as well.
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

// The name is given without its extension. False means no widget or a file that could not be
// written.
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

// Builds the picture by hand: a plain desktop, the window on it and a message box on top. grab()
// gives a widget without the frame a window manager adds, so the box's title bar and border are
// painted here.
bool saveScreenshotWithMessage(QWidget* window, const QString& text, Prompt::Icon icon,
                               const QString& name)
{
    if (!window)
        return false;
    if (!window->isVisible())
        window->show();
    settleWidgets();
    const QRect screen(QPoint(0, 0), kDeskScreen);
    QPixmap shot(kDeskScreen);
    shot.fill(QColor(0x3c, 0x4b, 0x5a));
    QPainter p(&shot);
    const QPixmap win = window->grab();
    QRect winRect(QPoint(0, 0), win.size());
    // A window at least as large as the screen in both directions stays at the top left corner;
    // others are centred.
    if (win.width() < screen.width() || win.height() < screen.height())
        winRect.moveCenter(screen.center());
    p.drawPixmap(winRect.topLeft(), win);

    auto box = makeMessageBox(text, icon, QMessageBox::Ok, window);
    // show() returns at once, where exec() would wait for somebody to press the button.
    box->show();
    settleWidgets();
    const QPixmap face = box->grab();
    box->hide();
    const int titleBar = 30;
    // Room for a line of one pixel left, right and below, and for the title bar above: a face of
    // 300 by 120 gets a frame of 302 by 151, and is drawn 1 to the right and 30 down.
    QRect frame(QPoint(0, 0), face.size() + QSize(2, titleBar + 1));
    // Centred on the part of the window that is on the screen, so the box stays in the picture
    // when the window is larger.
    frame.moveCenter(winRect.intersected(screen).center());
    p.fillRect(frame, QColor(0xd8, 0xdc, 0xe2));
    p.setPen(QColor(0x50, 0x50, 0x50));
    // drawRect with a thin pen covers one pixel more than the rectangle's size, hence the -1 to
    // stay inside the filled frame.
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    p.drawText(QRect(frame.left() + 10, frame.top(), frame.width() - 50, titleBar),
               Qt::AlignVCenter | Qt::AlignLeft, box->windowTitle());
    p.drawText(QRect(frame.right() - 34, frame.top(), 30, titleBar), Qt::AlignCenter,
               QStringLiteral("✕"));
    p.drawPixmap(frame.left() + 1, frame.top() + titleBar, face);
    p.end();

    const QString file = QDir(screenshotDir()).filePath(name + QStringLiteral(".png"));
    const bool saved = shot.save(file);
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
    // Takes the larger value in each direction. A widget of 1200x700 that needs at least 1000x800
    // counts as 1200x800 and is too high.
    const QSize size = filling ? need : widget->size().expandedTo(need);
    const bool fits = size.width() <= 1366 && size.height() <= 768;
    if (!fits)
        qWarning("%s is %dx%d, larger than the desk's screen",
                 qPrintable(widget->objectName()), size.width(), size.height());
    return fits;
}

namespace {

QString sizeText(const QSize& s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

bool within(const QSize& s, const QSize& area)
{
    return s.width() <= area.width() && s.height() <= area.height();
}

// Position and size of w in the window's coordinates; mapTo needs window to be an ancestor of w.
QRect rectIn(const QWidget* w, const QWidget* window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

} // namespace

// Checks in turn the smallest size, the size or place as shown, and whether each visible button
// can be reached. A maximised or full-screen window is left in its normal state at the desk's
// size, so callers should not count on its earlier state.
QStringList deskScreenFaults(QWidget* window, const QString& screenshotName)
{
    if (!window)
        return {QStringLiteral("no window")};
    QStringList faults;
    if (!window->isVisible())
        window->show();
    settleWidgets();
    // Without a frame the window has the entire screen; otherwise the title bar takes its share.
    const bool whole =
        window->isFullScreen() || window->windowFlags().testFlag(Qt::FramelessWindowHint);
    const QSize area = whole ? kDeskScreen : kDeskFramedArea;
    const QString name = window->objectName().isEmpty()
                             ? QString::fromLatin1(window->metaObject()->className())
                             : window->objectName();

    const QSize need = window->minimumSizeHint().expandedTo(window->minimumSize());
    if (!within(need, area))
        faults << QStringLiteral("%1 needs %2, the desk gives %3")
                      .arg(name, sizeText(need), sizeText(area));
    if (whole || window->isMaximized()) {
        // The window manager gives a maximised or full-screen window the area, whatever the
        // test's screen is.
        window->setWindowState(Qt::WindowNoState);
        // resize() does not go below the window's minimum, so a window that needs more stays
        // larger than the area. The buttons beyond the area are then caught below.
        window->resize(area);
        settleWidgets();
    } else if (!within(window->size(), area)) {
        faults << QStringLiteral("%1 is shown at %2, the desk gives %3")
                      .arg(name, sizeText(window->size()), sizeText(area));
    } else if (window->testAttribute(Qt::WA_Moved)) {
        // A window that places itself must leave its frame on the screen too.
        const int title = kDeskScreen.height() - area.height();
        const QRect framed(window->pos(), window->size() + QSize(0, title));
        if (!QRect(QPoint(0, 0), kDeskScreen).contains(framed))
            faults << QStringLiteral("%1 places itself at %2,%3: its bottom at %4 is off the "
                                     "desk's %5")
                          .arg(name)
                          .arg(framed.x())
                          .arg(framed.y())
                          .arg(framed.bottom() + 1)
                          .arg(sizeText(kDeskScreen));
    }

    // What the desk can show of the window, even if the window itself is larger.
    const QRect visible(QPoint(0, 0), window->size().boundedTo(area));
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        // The corner button of a table belongs to its view, not to the window's commands.
        if (!b->isVisibleTo(window) || qobject_cast<QAbstractScrollArea*>(b->parentWidget()))
            continue;
        // wanted is the area that has to be seen and shown is what its parents leave of it. A
        // button 80 wide at x 10 in a panel that ends at 60 keeps 50, so the two differ and the
        // button is reported.
        QRect wanted = rectIn(b, window);
        QRect shown = wanted;
        for (QWidget* p = b->parentWidget(); p && p != window; p = p->parentWidget()) {
            if (qobject_cast<QAbstractScrollArea*>(p)) {
                // Scrolled into view when needed: the scroll area itself must be reachable.
                wanted = rectIn(p, window);
                shown = wanted;
            } else {
                shown &= rectIn(p, window);
            }
        }
        shown &= visible;
        if (shown != wanted)
            faults << QStringLiteral("%1: button %2 \"%3\" at %4,%5 %6 is cut to %7")
                          .arg(name,
                               b->objectName().isEmpty()
                                   ? QString::fromLatin1(b->metaObject()->className())
                                   : b->objectName(),
                               b->text())
                          .arg(wanted.x())
                          .arg(wanted.y())
                          .arg(sizeText(wanted.size()), sizeText(shown.size()));
    }
    // Taken last, so the picture has the size at which the buttons were checked.
    if (!screenshotName.isEmpty())
        saveScreenshot(window, screenshotName);
    return faults;
}

QStringList rawGridHeaders(QWidget* window)
{
    QStringList raw;
    if (!window)
        return raw;
    // A name of the database: a Latin identifier with a small letter or an underscore, or
    // of four capitals or more ("KTSN"); a short caption such as "VIP" or "IC" passes.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    static const QRegularExpression named(QStringLiteral("[a-z_]|^[A-Z0-9]{4,}$"));
    // Both patterns must match. "CardNo" is reported for its small letters, "Card no" passes
    // because of the space, and "VIP" is too short for the capitals rule.
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        if (!view->isVisibleTo(window) || !view->model())
            continue;
        QHeaderView* header = nullptr;
        if (auto* t = qobject_cast<QTableView*>(view))
            header = t->horizontalHeader();
        else if (auto* t = qobject_cast<QTreeView*>(view))
            header = t->header();
        // Views other than tables and trees have no header here and are skipped, as are hidden
        // headers and, below, hidden columns.
        if (!header || header->isHidden())
            continue;
        const QAbstractItemModel* model = view->model();
        for (int c = 0; c < model->columnCount(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QString text = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            if (identifier.match(text).hasMatch() && named.match(text).hasMatch())
                raw << QStringLiteral("%1: %2").arg(view->objectName(), text);
        }
    }
    return raw;
}

QStringList lookFaults(QWidget* window, const QString& screenshotName)
{
    // For a null window the first check answers "no window" and the second adds nothing.
    return deskScreenFaults(window, screenshotName) + rawGridHeaders(window);
}

// Reads the first column whose header equals the text, hidden or not, in the model's row order.
// The list is empty for a missing grid, model or column as well as for a grid without rows, so a
// test that expects no rows should check the column in another way.
QStringList gridColumnTexts(const QAbstractItemView* grid, const QString& header)
{
    QStringList texts;
    const QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (!model)
        return texts;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() != header)
            continue;
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, c).data(Qt::DisplayRole).toString();
        break;
    }
    return texts;
}

} // namespace korvane::test
