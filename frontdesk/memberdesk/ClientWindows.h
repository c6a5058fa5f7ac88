// The desk's client registers and their editors: the non-member clients
// (TFrmHY_ClientService, TFrmHY_ClientServiceDetail) and the business cards
// (TFrmHY_CallingCard, TFrmHY_CallingCardDetail). The twins share one frame each.
// Logic: ClientRegisterLogic.
#pragma once

#include "ClientRegisterLogic.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "ui/PopWin.h"
#include "ui/RightMain.h"

#include <QByteArray>
#include <QHash>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

class DbGrid;

// A register: the type tree, the rows of the current type, and the types page.
class ClientRegisterWindow : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    ClientRegisterWindow(AppContext& ctx, QWidget* parent, const memberdesk::RegisterLayout& layout,
                         const QString& rowsCaption, const QString& typesCaption,
                         const QList<GridColumn>& rowColumns, const QString& typeCaption);

    Dataset qryType, qryRows;
    QTreeWidget* tvType = nullptr;
    DbGrid *RowsGrid = nullptr, *TypeGrid = nullptr;
    QToolButton* btnSaveType = nullptr;
    QWidget* TabSheet2 = nullptr;
    QString CurTypeCode;

    memberdesk::ClientRegisterLogic& logic() { return m_logic; }
    void btnAddClick();
    void btnDelClick();
    void BtnSaveClick();
    void btnSaveTypeClick();
    void pgcChange(int page);
    void tvTypeChange(QTreeWidgetItem* item);

protected:
    void FormShow() override;
    void MakeTypeTree();
    void ShowRows();
    virtual void openEditor(const QString& mode) = 0;

private:
    memberdesk::ClientRegisterLogic m_logic;
};

// One field of an editor: a caption over a column; a combo when it has choices.
struct EditorField {
    const char* caption;
    const char* column;
    QStringList choices = {};
};

// An editor of the register's current row, with F5 new, F6 delete, F7 save, Esc and the
// arrows.
class ClientEditorWindow : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    ClientEditorWindow(AppContext& ctx, QWidget* parent, ClientRegisterWindow& list,
                       const QString& title, const QList<EditorField>& fields,
                       const QString& typeCaption);

    QString EditMode; // "add" or another text for the current row
    QPushButton *btnAdd = nullptr, *btnPre = nullptr, *btnNext = nullptr;
    QComboBox* cbType = nullptr;

    void btnAddClick();
    void btnDelClick();
    void BtnSaveClick();
    void btnPreClick();
    void btnNextClick();
    QWidget* editor(const QString& column) const { return m_editors.value(column); }
    Dataset& rows() { return m_list.qryRows; }

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    void BtnExitClick() override;
    virtual void InitNewRow() = 0;
    // The current row shown in the editors.
    virtual void showRow();
    // Last changes of the row before it is posted by a save.
    virtual void beforePost() {}
    // True when the row is saved (or nothing was pending); the checks' message otherwise.
    bool saveChecked();
    ClientRegisterWindow& m_list;
    QWidget* m_page = nullptr;

private:
    void move(bool forward);
    void fieldEdited(const QString& column, const QVariant& value);
    QHash<QString, QWidget*> m_editors;
    QList<memberdesk::TypeNode> m_types;
    bool m_showing = false;
};

class TFrmHY_ClientService : public ClientRegisterWindow {
    Q_OBJECT
public:
    explicit TFrmHY_ClientService(AppContext& ctx, QWidget* parent = nullptr);
    void BuildClientTypeTree() { MakeTypeTree(); }
    void ShowClientList() { ShowRows(); }

protected:
    void openEditor(const QString& mode) override;
};

class TFrmHY_ClientServiceDetail : public ClientEditorWindow {
    Q_OBJECT
public:
    TFrmHY_ClientServiceDetail(AppContext& ctx, ClientRegisterWindow& list, QWidget* parent = nullptr);
    void InitNewClient();

protected:
    void InitNewRow() override { InitNewClient(); }
};

class TFrmHY_CallingCard : public ClientRegisterWindow {
    Q_OBJECT
public:
    explicit TFrmHY_CallingCard(AppContext& ctx, QWidget* parent = nullptr);
    void MakeMpCardTypeTree() { MakeTypeTree(); }
    void ShowTypeDetail() { ShowRows(); }
    void ShowDetailFrom(const QString& mode) { openEditor(mode); }

protected:
    void openEditor(const QString& mode) override;
};

class TFrmHY_CallingCardDetail : public ClientEditorWindow {
    Q_OBJECT
public:
    TFrmHY_CallingCardDetail(AppContext& ctx, ClientRegisterWindow& list, QWidget* parent = nullptr);

    QLabel* imgCard = nullptr;
    QPushButton *btnLoadImg = nullptr, *btnDelImg = nullptr;
    // The open-picture dialog; a test gives its own.
    std::function<QString()> pickImageFile;

    void InitNewCallingCard();
    void ShowCardPicture();
    void btnLoadImgClick();
    void btnDelImgClick();
    QString pickedFile() const { return m_picked; }

protected:
    void InitNewRow() override { InitNewCallingCard(); }
    void showRow() override;
    void beforePost() override;

private:
    QString m_picked;
};

} // namespace korvane
