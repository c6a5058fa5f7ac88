// The leave-word windows: the list TFrmSN_LeaveHandLog (锁牌留言), its editor
// TFrmSN_LeaveHandLogDetail and the viewer TFrmSN_ShowLeaveHandLog the cashier window
// opens with a bill's notes. Logic: LeaveWordLogic.
#pragma once

#include "LeaveWordLogic.h"
#include "ui/LogoForm.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace korvane {

class TFrmSN_LeaveHandLogDetail : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    // mode "add" or "mod"; noteId names the row edited in mode "mod".
    TFrmSN_LeaveHandLogDetail(AppContext& ctx, const QString& mode, const QString& noteId = {},
                              QWidget* parent = nullptr);

    QString Mode;
    QLineEdit *EdtHandBrandSN = nullptr, *EdtAimHandBrandSN = nullptr;
    QPlainTextEdit* MemLeaveWordLog = nullptr;
    QLineEdit *EdtCreateDate = nullptr, *EdtCreateTime = nullptr, *EdtOperator = nullptr;
    QPushButton *LabHandBrandSN = nullptr, *LabAimHandBrandSN = nullptr;
    QPushButton *BtnOk = nullptr, *BtnSingle = nullptr, *BtnStandard = nullptr, *BtnExit = nullptr;

    void BtnOkClick();
    void BtnSingleClick();
    void BtnStandardClick();
    void LabelClick(QLineEdit* field);
    // Validates the two tags, telling the operator the first fault.
    bool CheckTags();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LeaveWordLogic m_logic;
    QString m_noteId;
};

class TFrmSN_LeaveHandLog : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmSN_LeaveHandLog(AppContext& ctx, QWidget* parent = nullptr);

    QTableWidget* GrdLeaveWord = nullptr;
    QLineEdit* EdtFilter = nullptr;
    QPushButton *LabFilter = nullptr, *BtnAdd = nullptr, *BtnEdit = nullptr, *BtnDel = nullptr,
                *BtnExit = nullptr;

    void LoadNotes();
    void BtnAddClick();
    void BtnEditClick();
    void BtnDelClick();
    void ApplyFilter();
    void LabFilterClick();
    QList<LeaveWordNote> notes() const { return m_notes; }

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString currentId() const;
    LeaveWordLogic m_logic;
    QList<LeaveWordNote> m_notes;
};

class TFrmSN_ShowLeaveHandLog : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    TFrmSN_ShowLeaveHandLog(AppContext& ctx, const QList<LeaveWordNote>& notes,
                            QWidget* parent = nullptr);

    // Each note as an empty line followed by two blanks and its words.
    static QString NotesText(const QList<LeaveWordNote>& notes);

    QPlainTextEdit* MemLog = nullptr;
    QPushButton* BtnExit = nullptr;
};

} // namespace korvane
