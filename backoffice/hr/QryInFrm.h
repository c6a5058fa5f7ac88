// The HR query dialog: one page per list, shown alone by its key; 确定 gives the list's
// query the page's statement (HrQueryLogic) and opens it.
#pragma once

#include "HrQueryLogic.h"
#include "ui/QryWin.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace korvane {

class TFrmHR_QryInFrm : public TFrmPub_UntQryWin {
    Q_OBJECT
public:
    TFrmHR_QryInFrm(AppContext& ctx, const QString& pageKey, QWidget* parent = nullptr);

    QString PageKey;
    // True after 确定 opened the list's query.
    bool Applied = false;

    struct Page {
        QWidget* sheet = nullptr;
        QDateEdit *dtpFrom = nullptr, *dtpTo = nullptr;
        QLineEdit *EdtWho = nullptr, *EdtDept = nullptr;
        QPushButton* BtnDept = nullptr;
        QComboBox *CmbZhiWei = nullptr, *CmbKultur = nullptr, *CmbType = nullptr,
                  *CmbZzmm = nullptr, *CmbSaler = nullptr, *CmbOnline = nullptr,
                  *CmbLeaveType = nullptr, *CmbJcType = nullptr;
        QLineEdit* EdtZhiCheng = nullptr;
    };
    QList<Page> pages;

    void BtnSaveClick();
    void BtnDeptClick();
    HrQueryInput input() const;

protected:
    void FormShow() override;

private:
    const Page& current() const;
    QString m_departmentSn;
};

} // namespace korvane
