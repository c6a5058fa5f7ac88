// The desk's member analyses: the condition dialog TFrmHY_QryWinHlp ("会员分析") with its
// birthday and expiry pages, the expiry and birthday lists TFrmHY_EndDateAnalyse and
// TFrmHY_BirthDayAnalyse, and the member bill analysis TFrmHY_XiaoFeiAnalyse. Logic:
// MemberAnalysisLogic.
#pragma once

#include "MemberAnalysisLogic.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "ui/QryWin.h"
#include "ui/RightMain.h"

#include <QHash>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

namespace korvane {

class DbGrid;
class RadioGroup;

class TFrmHY_QryWinHlp : public TFrmPub_UntQryWin {
    Q_OBJECT
public:
    explicit TFrmHY_QryWinHlp(AppContext& ctx, QWidget* parent = nullptr);

    // Input: BirthDay or EndDate. Output: the statement, empty when cancelled.
    QString PageKey;
    memberdesk::BuiltQuery Result;

    struct Page {
        QWidget* sheet = nullptr;
        QLineEdit* card = nullptr;
        QDateEdit *start = nullptr, *end = nullptr;
        QComboBox *hotel = nullptr, *cardType = nullptr;
        RadioGroup *mode = nullptr, *sex = nullptr, *kind = nullptr;
    };
    Page page(const QString& key) const { return m_pages.value(key); }

    void BtnSaveClick();

protected:
    void FormShow() override;
    void BtnExitClick() override;

private:
    void addPage(const QString& key, const QString& caption);
    QHash<QString, Page> m_pages;
};

// The frame the expiry and birthday lists share: 查询 through the dialog's page, 打印
// under the list's title, 导出.
class MemberAnalyseWindow : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    Dataset qryAnalyse;
    DbGrid* DBGrid = nullptr;
    QToolButton *btnQuery = nullptr, *btnPrint = nullptr, *btnExport = nullptr;

    void btnQueryClick();
    void btnPrintClick();
    void btnExportClick();

protected:
    MemberAnalyseWindow(AppContext& ctx, QWidget* parent, const QString& pageKey, const QString& header,
                        const QString& printTitle, const QList<GridColumn>& columns);
    QString m_pageKey, m_printTitle;
};

class TFrmHY_EndDateAnalyse : public MemberAnalyseWindow {
    Q_OBJECT
public:
    explicit TFrmHY_EndDateAnalyse(AppContext& ctx, QWidget* parent = nullptr);

protected:
    void FormShow() override;
};

class TFrmHY_BirthDayAnalyse : public MemberAnalyseWindow {
    Q_OBJECT
public:
    explicit TFrmHY_BirthDayAnalyse(AppContext& ctx, QWidget* parent = nullptr);
};

class TFrmHY_XiaoFeiAnalyse : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmHY_XiaoFeiAnalyse(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryCheckOut, qryBuyDish;
    DbGrid *CheckGrid = nullptr, *ItemGrid = nullptr;
    QLineEdit* EdtCard = nullptr;
    QDateEdit *dtpStart = nullptr, *dtpEnd = nullptr;
    RadioGroup* rgGroup = nullptr;
    QToolButton *btnQuery = nullptr, *btnExport = nullptr, *btnPrint = nullptr;

    void btnQueryClick();
    // Lists the lines of the current payment row's bill.
    void ShowBillLines();

protected:
    void FormShow() override;
};

} // namespace korvane
