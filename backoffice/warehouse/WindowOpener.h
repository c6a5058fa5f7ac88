// How the pending-audit centre and the workflow diagram reach the windows of other
// subsystems: by class name, through the program's registry. A class the program has not
// registered opens nothing, and its entry stays disabled.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace korvane {

class AppContext;
class Dataset;
class TFrmPub_UntLogoForm;

struct WindowOpener {
    // A new window of the class, as its own menu entry opens it; null when not registered.
    std::function<TFrmPub_UntLogoForm*(AppContext&, const QString& windowClass, QWidget* parent)>
        create;
    // A new editor of the class working on the opener's current row of rows in the mode;
    // null when the class has no such editor.
    std::function<TFrmPub_UntLogoForm*(AppContext&, const QString& windowClass,
                                       const QString& mode, Dataset& rows, QWidget* parent)>
        createOnRows;
    // Whether create (onRows false) or createOnRows (true) knows the class.
    std::function<bool(const QString& windowClass, bool onRows)> has;
};

} // namespace korvane
