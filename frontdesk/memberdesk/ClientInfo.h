// The client information centre TFrmCs_ClientInfoCenter (six client lists, one search
// over all six, print and export) and the family of client views, one per client group
// (TFrmCs_MemberFx, TFrmCs_JiCiCardFx, TFrmCs_JiFenCardFx, TFrmCs_GuaZhangFx,
// TFrmCs_ClientServiceFx, TFrmCs_CallingCardFx), which the centre and the card look-up
// open. Logic: ClientInfoLogic.
#pragma once

#include "ClientInfoLogic.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "ui/RightMain.h"

#include <QHash>
#include <memory>

class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace korvane {

class DbGrid;

// A client view: the client's record, pictures and everything recorded about the client
// from one date to another. Created, given Key, shown modally and freed by the caller.
class ClientViewWindow : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    ClientViewWindow(AppContext& ctx, const memberdesk::ClientViewShape& shape, QWidget* parent = nullptr);

    QString Key;
    QDateEdit *dtpStart = nullptr, *dtpEnd = nullptr;
    QToolButton* btnFind = nullptr;
    QTabWidget* pgc = nullptr;
    QLabel *imgPhoto = nullptr, *imgSign = nullptr;
    Dataset qryCard, qryLedger, qryHeads, qryLines, qryIntroduced, qryComplaints, qryExchanges, qrySent, qryReceived;
    DbGrid *grdLedger = nullptr, *grdHeads = nullptr, *grdLines = nullptr, *grdIntroduced = nullptr,
           *grdComplaints = nullptr, *grdExchanges = nullptr, *grdSent = nullptr, *grdReceived = nullptr;
    // The grid that last received focus, by object name; empty before any.
    QString FocusedGrid;

    const memberdesk::ClientViewShape& shape() const { return m_logic.shape(); }
    // Reloads every tab for Key and the two dates.
    void RefreshView();
    void ShowViewImages();
    void btnFindClick() { RefreshView(); }
    void btnPrintClick();
    void btnExportClick();
    // The read-only field of the card record shown for a column, nullptr when none.
    QLineEdit* infoField(const QString& column) const { return m_info.value(column.toLower()); }
    DbGrid* focusedGrid() const;

protected:
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DbGrid* addGrid(QWidget* page, const char* name, Dataset& ds, const QList<GridColumn>& columns);
    QWidget* infoPage(const QList<std::pair<const char*, const char*>>& fields);
    void showInfo();
    void showLines();
    memberdesk::ClientViewLogic m_logic;
    QHash<QString, QLineEdit*> m_info; // lower-case column -> field
    QHash<QString, QString> m_titles;  // grid name -> print title
    QList<DbGrid*> m_grids;
};

class TFrmCs_MemberFx : public ClientViewWindow {
    Q_OBJECT
public:
    explicit TFrmCs_MemberFx(AppContext& ctx, QWidget* parent = nullptr);
};
class TFrmCs_JiCiCardFx : public ClientViewWindow {
    Q_OBJECT
public:
    explicit TFrmCs_JiCiCardFx(AppContext& ctx, QWidget* parent = nullptr);
};
class TFrmCs_JiFenCardFx : public ClientViewWindow {
    Q_OBJECT
public:
    explicit TFrmCs_JiFenCardFx(AppContext& ctx, QWidget* parent = nullptr);
};
class TFrmCs_GuaZhangFx : public ClientViewWindow {
    Q_OBJECT
public:
    explicit TFrmCs_GuaZhangFx(AppContext& ctx, QWidget* parent = nullptr);
};
class TFrmCs_ClientServiceFx : public ClientViewWindow {
    Q_OBJECT
public:
    explicit TFrmCs_ClientServiceFx(AppContext& ctx, QWidget* parent = nullptr);
};
class TFrmCs_CallingCardFx : public ClientViewWindow {
    Q_OBJECT
public:
    explicit TFrmCs_CallingCardFx(AppContext& ctx, QWidget* parent = nullptr);
};

// The view of a client group code, nullptr for an unknown group.
std::unique_ptr<ClientViewWindow> MakeClientView(AppContext& ctx, const QString& group, QWidget* parent);
// Shows the view of the group for the key modally.
void ShowClientView(AppContext& ctx, const QString& group, const QString& key, QWidget* parent);

class TFrmCs_ClientInfoCenter : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmCs_ClientInfoCenter(AppContext& ctx, QWidget* parent = nullptr);

    // One list per tab, in the tabs' order.
    Dataset qryLists[6];
    QList<DbGrid*> grids;
    QLineEdit* EdtCardCode = nullptr;

    // "明细", "打印", "导出" and the search as they are named on this window.
    void btnAddClick();
    void btnDelClick();
    void BtnSaveClick();
    void EdtCardCodeChange();
    // Rows of the tab the search leaves shown.
    int shownRows(int tab) const;

protected:
    void FormShow() override;
    void FormClose() override;
};

} // namespace korvane
