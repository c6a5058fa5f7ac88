// The connection settings window: server, database, user and password of the branch and
// head-office databases in Korvane.ini. The connect step shows it after every failed
// attempt; 确定 saves and asks for another try, 关闭 gives up. LinkMode and dbdriver are
// set by hand and never shown here. A program with the branch connection only (the gate
// server) shows and saves the branch section alone.
#pragma once

#include "LogoForm.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace korvane {

class TFrmPub_UntDBconfig : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    enum class Scope { BranchAndHeadOffice, BranchOnly };
    explicit TFrmPub_UntDBconfig(AppContext& ctx, QWidget* parent = nullptr,
                                 Scope scope = Scope::BranchAndHeadOffice);

    QLineEdit* EdtSvrName = nullptr;
    QLineEdit* EdtDBName = nullptr;
    QLineEdit* EdtUserName = nullptr;
    QLineEdit* EdtPassWord = nullptr;
    QLineEdit* EdtZdSvrName = nullptr;
    QLineEdit* EdtZdDBName = nullptr;
    QLineEdit* EdtZdUserName = nullptr;
    QLineEdit* EdtZdPassWord = nullptr;
    QPlainTextEdit* MemoNote = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnClose = nullptr;

protected:
    void BtnOkClick();
    void BtnCloseClick();
    void keyPressEvent(QKeyEvent* event) override;

private:
    void loadSettings();
    Scope m_scope;
};

} // namespace korvane
