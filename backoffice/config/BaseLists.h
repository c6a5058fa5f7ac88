// The business base lists window: twelve numbered tabs, one list (or a list and its
// detail list) each. The grid lists the entries; the current entry is edited in the edit
// boxes above it and written by the save buttons.
#pragma once

#include "BaseListsLogic.h"
#include "db/DatasetModel.h"
#include "ui/FieldBinder.h"
#include "ui/RightMain.h"

#include <QHash>

class QComboBox;
class QGroupBox;
class QPushButton;

namespace korvane {

class DbGrid;

class TFrmCY_Other : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmCY_Other(AppContext& ctx, QWidget* parent = nullptr);

    config::BaseListsLogic logic;
    QTabWidget* pgcLists = nullptr;
    QHash<config::BaseList, DbGrid*> grids;
    QHash<config::BaseList, FieldBinder*> binders;
    // The edit boxes, by object name: "Edt" and the field ("XL" after a minor category's).
    QHash<QString, QWidget*> edits;
    // The tabs' own buttons (item categories, notes, places), by object name.
    QHash<QString, QPushButton*> tabButtons;
    // The frames of the minor categories and of the notes, captioned by their parent.
    QGroupBox* grpMinorType = nullptr;
    QGroupBox* grpMemo = nullptr;
    // The cashier shift's module box: the active modules other than KF.
    QComboBox* EdtBanCiMokuan = nullptr;

    // The edit box of a list's field.
    QWidget* editFor(config::BaseList list, const QString& field) const;

    // The list the base window's buttons act on for the current tab.
    config::BaseList currentList() const;
    void btnAddClick();
    void btnDelClick();
    void BtnSaveClick();
    void addTo(config::BaseList list);
    void saveList(config::BaseList list);
    void deleteFrom(config::BaseList list);
    void pgcChange(int index);

    // One edit box of a list: its field, label and kind.
    struct Box {
        enum Kind { Text, Code, Integer, Money, Check, Module };
        const char* field;
        QString label;
        Kind kind = Text;
        int maxLength = 0;
        QString note; // shown beside the box
    };

protected:
    void FormShow() override;
    void FormClose() override;
    // Moving off an entry being edited saves it first, with what its save carries along;
    // a refused or failed save keeps the list where it is.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* listTab(config::BaseList list, const QList<Box>& boxes);
    QWidget* twoListTab(config::BaseList master, const QList<Box>& masterBoxes,
                        config::BaseList detail, const QList<Box>& detailBoxes,
                        const QStringList& buttons);
    // The edit boxes and the list of one list, laid into `layout`.
    void addPanel(config::BaseList list, const QList<Box>& boxes, QLayout* layout, QWidget* parent);
    void syncEnabled(config::BaseList list);
    // Saves an edited entry without a message of success; false when it stays unsaved.
    bool saveBeforeLeaving(config::BaseList list);
    void fillModules();
    void showCaptions();
    QString hotelId();

    QHash<config::BaseList, QList<QWidget*>> m_panelEdits;
};

} // namespace korvane
