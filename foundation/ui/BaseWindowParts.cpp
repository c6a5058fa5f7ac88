/*
 * Builds the button panel and page area that windows share, and reads the venue logo and operator
 * settings from datasets that are already loaded. The readers return an empty result when the data
 * is not available.
 */
#include "BaseWindowParts.h"

#include "app/AppContext.h"

#include <QBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>

namespace korvane {

QPushButton* addPanelButton(QWidget* panel, QBoxLayout* layout, const QString& name,
                            const QString& caption)
{
    auto* b = new QPushButton(caption, panel);
    b->setObjectName(name);
    // Flat only changes the look; the button still takes clicks.
    b->setFlat(true);
    // Enter moves between fields; it must never press a button by being the default.
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

// The window must not have a layout yet, and firstPage must not be null. Qt parents own the
// widgets, so the caller deletes nothing.
QTabWidget* addPageControl(QWidget* window, QWidget* panel, const QString& firstPageName,
                           QWidget** firstPage)
{
    auto* pgc = new QTabWidget(window);
    pgc->setObjectName(QStringLiteral("pgc"));
    *firstPage = new QWidget(pgc);
    (*firstPage)->setObjectName(firstPageName);
    pgc->addTab(*firstPage, QString());

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    // Stretch 1 gives the pages all spare height, while the panel keeps its own.
    layout->addWidget(pgc, 1);
    return pgc;
}

QPixmap venueLogo(AppContext& ctx)
{
    QPixmap logo;
    if (!ctx.hasDataModules())
        return logo;
    Dataset& config = ctx.cyDm().qrySys_Config;
    const QString field = QStringLiteral("SoftLogoImg");
    // The row check comes before any field is read; undecodable image data also leaves the pixmap
    // null.
    if (config.isOpen() && config.row() >= 0 && config.hasField(field) && !config.isNull(field))
        logo.loadFromData(config.value(field).toByteArray(), "JPG");
    return logo;
}

QString operatorSetting(AppContext& ctx, const QString& field)
{
    Dataset& op = ctx.pubDm().qryLogin;
    // No login row and an unknown field both read as an empty setting.
    if (!op.isOpen() || op.row() < 0 || !op.hasField(field))
        return {};
    return op.text(field).trimmed();
}

} // namespace korvane
