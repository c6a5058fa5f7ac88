// The warehouse workflow diagram: image buttons joined by lines, each opening a window
// of the warehouse after its right check; list windows dock into the diagram's panel,
// one at a time.
#pragma once

#include "WindowOpener.h"
#include "ui/DockSlot.h"
#include "ui/LogoForm.h"

#include <QHash>

class QToolButton;

namespace korvane {

struct WorkFlowStep {
    const char* name;    // the image's object name
    const char* caption;
    const char* windowClass;
    int right;           // 0: no right checked
    bool docked;
    const char* image;   // resource under :/workflow/
    int column, row;     // place in the picture
};

class TFrmCK_WorkFlow : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    TFrmCK_WorkFlow(AppContext& ctx, WindowOpener opener, QWidget* parent = nullptr);
    ~TFrmCK_WorkFlow() override;

    static const QList<WorkFlowStep>& steps();
    // The lines of the picture, as pairs of image names.
    static const QList<std::pair<const char*, const char*>>& links();

    QWidget* FlowPanel = nullptr;
    QWidget* DockPanel = nullptr;
    QHash<QString, QToolButton*> images;

    void ImageClick(const WorkFlowStep& step);
    // Closes and frees the window docked in the panel, then docks a new one of the class.
    void DockIntoDiagram(const QString& windowClass);
    TFrmPub_UntLogoForm* dockedWindow() const { return m_dock.window(); }

protected:
    void FormClose() override;

private:
    WindowOpener m_opener;
    DockSlot m_dock;
};

} // namespace korvane
