// Complaints and follow-up visits: the editor TFrmCs_PlaintVisiterLogDetail, which works
// on a caller's dataset of Cs_ClientPlaintVisiter rows (the desk's log and the floor's
// technician appraisal), and the desk's log TFrmCs_PlaintVisiterLog. Logic:
// PlaintVisiterLogic.
#pragma once

#include "PlaintVisiterLogic.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "ui/PopWin.h"
#include "ui/RightMain.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QToolButton;

namespace korvane {

class DbGrid;
class FieldBinder;

class TFrmCs_PlaintVisiterLogDetail : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    // Mode "add" starts a new record; any other mode edits the dataset's current row.
    TFrmCs_PlaintVisiterLogDetail(AppContext& ctx, Dataset& log, const QString& mode, QWidget* parent = nullptr);

    QComboBox* cbCpTypeID = nullptr;
    QLineEdit *EdtCardFaceID = nullptr, *EdtClientName = nullptr, *EdtPhone = nullptr, *EdtWaiterName = nullptr,
              *EdtCreateDate = nullptr, *EdtTitle = nullptr, *EdtAuditor = nullptr, *EdtAuditDate = nullptr;
    QTextEdit* memContent = nullptr;
    QCheckBox* chkIsAudit = nullptr;
    QPushButton *btnAdd = nullptr, *btnPriov = nullptr, *btnNext = nullptr, *btnChoiceClient = nullptr;

    memberdesk::PlaintVisiterLogic& logic() { return m_logic; }
    void InitNewComplaint();
    void FillComplaintClient(const QString& group, const QString& chosenCode, const QString& chosenName);
    void btnAddClick();
    void btnDelClick();
    void BtnSaveClick();
    void btnPriovClick();
    void btnNextClick();
    void btnChoiceClientClick();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    bool pending() const;
    void showContent();
    Dataset& m_log;
    QString m_mode;
    memberdesk::PlaintVisiterLogic m_logic;
    FieldBinder* m_binder = nullptr;
    bool m_loadingContent = false;
};

// The grid columns of complaint rows; the client's columns only where several clients
// share the list.
QList<GridColumn> PlaintVisiterColumns(bool withClient);

class TFrmCs_PlaintVisiterLog : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmCs_PlaintVisiterLog(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryPlaintVisiter;
    DbGrid* DBGrid = nullptr;
    QDateEdit *dtpStart = nullptr, *dtpEnd = nullptr;
    QLineEdit* EdtCardCode = nullptr;
    QToolButton *btnSearch = nullptr, *btnPrint = nullptr, *btnExport = nullptr;

    void btnAddClick();
    void btnDelClick();
    void BtnSaveClick();
    void btnPrintClick();
    void btnExportClick();
    void btnSearchClick();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void openEditor(const QString& mode);
    memberdesk::PlaintVisiterLogic m_logic;
};

} // namespace korvane
