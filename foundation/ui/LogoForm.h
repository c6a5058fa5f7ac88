// The root of every window: Enter moves to the next control, and the shared services
// (rights, serial numbers, log, business date, confirmations, export, small conversions)
// are methods here that delegate to foundation/services, so windows call them on
// themselves and tests call the services directly.
#pragma once

#include "app/AppContext.h"
#include "db/Dataset.h"
#include "db/Money.h"
#include "services/SilentAbort.h"

#include <QDialog>
#include <functional>

class QTableView;

namespace korvane {

class TFrmPub_UntLogoForm : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPub_UntLogoForm(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmPub_UntLogoForm() override;

    AppContext& ctx() const { return m_ctx; }

    // Set by InitBusinessDate when the window is shown.
    QString CurBusinessDate;
    QString CurShiftName;

    // Services of every window.
    bool HasRight(int moduleId);
    // HasRight, and the rights message when it is refused.
    bool CheckRight(int moduleId);
    void PostWithMessage(Dataset& dataset);
    void ExecSqlWithMessage(const QString& sql, const Params& params, const QString& show);
    // Raises SilentAbort when the operator answers No.
    void ConfirmDelete(Dataset& dataset);
    bool DeleteWarehouseBill(Dataset& header);
    void ExportGrid(QTableView* grid);
    QString MoneyInWords(Money amount) const;
    QString NewGuidKey() const;
    void ApplyInputMethod(QWidget* window);
    QString ReadIniValue(const QString& section, const QString& key) const;
    int TimeToMinutes(const QString& time) const;
    int MinutesBetween(const QString& start, const QString& end) const;
    QString NextSerialToday(const QString& code);
    void WriteOperateLog(const QString& kind, const QString& memo, const QString& reason);
    bool InitBusinessDate();
    // For a window that takes money: keeps the business day its opener gave, or takes
    // today's; the shift likewise.
    void EnsureBusinessDate();
    void SetLocalClock(const QDateTime& serverTime);

    // Runs an event handler: a SilentAbort ends it quietly, a database error is shown to
    // the operator (the program's default error message) and the window stays usable.
    void guard(const std::function<void()>& handler);

    // Enter moves focus to the next control unless a window handles Enter itself.
    void setEnterMovesFocus(bool on) { m_enterMovesFocus = on; }

protected:
    virtual void FormShow();
    virtual void FormClose();
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppContext& m_ctx;
    bool m_enterMovesFocus = true;
};

} // namespace korvane
