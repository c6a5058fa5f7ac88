// The panel of a main window that holds one docked window at a time.
#pragma once

#include <QPointer>

class QVBoxLayout;
class QWidget;

namespace korvane {

class TFrmPub_UntLogoForm;

class DockSlot {
public:
    // Makes the panel hold the docked window edge to edge.
    void attach(QWidget* panel);
    TFrmPub_UntLogoForm* window() const;
    // A child widget of the panel, not a window of its own; it frees itself when it closes,
    // which leaves the panel empty.
    void dock(TFrmPub_UntLogoForm* w);
    // Closes and frees the docked window; one that fails or refuses to close is freed all
    // the same.
    void close();

private:
    QVBoxLayout* m_layout = nullptr;
    QPointer<TFrmPub_UntLogoForm> m_docked;
};

} // namespace korvane
