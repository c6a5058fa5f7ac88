// What the desk programs' full-screen main windows share: the top panel (logo, tool bar,
// the venue's and the operator's names), the work area with the cover picture under the
// pages, and the pictures from the program's CY_Config row. Each program passes its look
// and fills the tool bar from its own command table.
#pragma once

#include "FrontDesk.h"
#include "ui/LogoForm.h"

#include <QSize>

class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace korvane {

struct DeskFrameLook {
    QString panelTop, panelBottom; // the top panel's gradient
    QString toolPadding;           // of a tool button, as in a style sheet
    QString extraStyle;            // more rules for the top panel
    QString coverBackground;
    QSize logoSize;
    bool logoScaled = false; // stretched to the label, else fitted keeping its shape
    int toolSpacing = 6;
    // The names take the room beside the tool bar (right-aligned), else they stand
    // centred at the right end.
    bool namesBesideTools = true;
    const char* toolBarName = "ToolBar";
    const char* areaName = "WorkArea";
};

class DeskFrame : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    DeskFrame(FrontDesk& desk, const DeskFrameLook& look, QWidget* parent);

    // Frameless over the whole screen, as the program runs it.
    void showAsMainWindow();

    FrontDesk& desk() const { return m_desk; }

    QWidget* TopPanel = nullptr;
    QLabel* SoftLogoImg = nullptr;
    QLabel* SoftCoverImg = nullptr;
    QLabel* LabelHotelName = nullptr;
    QLabel* LabelOperator = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The logo and the cover; a column that is empty or no JPEG clears its picture.
    void showPictures();
    // The venue's name between stars and the logged-in operator.
    void showNames();
    // A large tool-bar button with its picture.
    QToolButton* addTool(const QString& name, const QString& caption, QIcon icon, int iconSize,
                         Qt::ToolButtonStyle style, QSize minimum);
    // A drop-down menu that the button opens at once.
    QMenu* addDropMenu(QToolButton* button, const QString& name, const QString& itemPadding);

    FrontDesk& m_desk;
    QWidget* m_toolBar = nullptr;
    QHBoxLayout* m_toolLayout = nullptr;
    QWidget* m_area = nullptr;
    QVBoxLayout* m_areaLayout = nullptr;

private:
    void buildTopPanel(const DeskFrameLook& look);
    void layoutCover();
    bool m_logoScaled = false;
};

} // namespace korvane
