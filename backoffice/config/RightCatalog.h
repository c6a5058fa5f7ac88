// The catalogue of numbered module rights, as the rights window lays its boxes out.
#pragma once

#include <QList>
#include <QString>

namespace korvane::config {

// One check box of the rights window. Ticking a box grants every id it stands for; most
// boxes stand for one id, a few for two.
struct RightBox {
    QString page;
    QString group; // framed group on the page, empty for boxes outside the groups
    QString caption;
    QList<int> ids;
};

// The boxes in window order: page by page, each page in the order it shows them.
const QList<RightBox>& rightBoxes();

// Every module id that a box stands for, ascending, each once.
QList<int> allModuleIds();

} // namespace korvane::config
