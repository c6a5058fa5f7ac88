// Pieces the base windows share: the flat buttons of their top panel and the operator's
// skin names.
#pragma once

#include <QString>

class QBoxLayout;
class QPixmap;
class QPushButton;
class QTabWidget;
class QWidget;

namespace korvane {

class AppContext;

QPushButton* addPanelButton(QWidget* panel, QBoxLayout* layout, const QString& name,
                            const QString& caption);

// The page control `pgc` with its first page, stacked under the tool panel so that the
// two fill the window.
QTabWidget* addPageControl(QWidget* window, QWidget* panel, const QString& firstPageName,
                           QWidget** firstPage);

// The venue's logo, the JPEG in the program's CY_Config row; a null pixmap when there is
// none or it cannot be read (the windows then show no logo and say nothing).
QPixmap venueLogo(AppContext& ctx);

// A column of the logged-in operator's row ("PopWinStyle", "QryWinStyle"); empty before
// login.
QString operatorSetting(AppContext& ctx, const QString& field);

} // namespace korvane
