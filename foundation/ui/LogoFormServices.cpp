// The service methods of the root window: each delegates to foundation/services with the
// window's context, so windows call them on themselves as before.
#include "LogoForm.h"

#include "services/BusinessDate.h"
#include "services/DataServices.h"
#include "services/Guid.h"
#include "services/OperateLog.h"
#include "services/Rights.h"
#include "services/SerialNumbers.h"
#include "services/TextServices.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

namespace korvane {

namespace {

const char* const kInputMethodProperty = "inputMethodName";

enum class ImeRole { Open, Disabled, Container };

ImeRole imeRole(const QWidget* w)
{
    // The code lookup edit is a line edit that takes codes, so it is checked first.
    if (w->inherits("korvane::TCodeEdMlt") || qobject_cast<const QAbstractItemView*>(w) ||
        qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QRadioButton*>(w))
        return ImeRole::Disabled;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w))
        return ImeRole::Open;
    return ImeRole::Container;
}

// Every control placed on the window counts, also those inside panels and group boxes
// (a Qt parent is both owner and container). A recognised control's own inner widgets
// (the line edit of a combo or spin box, a grid's editors) belong to it and are skipped,
// as are the controls of another window embedded in this one.
void applyInputMethod(QWidget* parent, const QString& name)
{
    const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        if (w->isWindow() || qobject_cast<TFrmPub_UntLogoForm*>(w))
            continue;
        switch (imeRole(w)) {
        case ImeRole::Open:
            w->setAttribute(Qt::WA_InputMethodEnabled, true);
            w->setProperty(kInputMethodProperty, name);
            break;
        case ImeRole::Disabled:
            w->setAttribute(Qt::WA_InputMethodEnabled, false);
            w->setProperty(kInputMethodProperty, QVariant());
            break;
        case ImeRole::Container:
            applyInputMethod(w, name);
            break;
        }
    }
}

} // namespace

bool TFrmPub_UntLogoForm::HasRight(int moduleId)
{
    return korvane::HasRight(m_ctx, moduleId);
}

bool TFrmPub_UntLogoForm::CheckRight(int moduleId)
{
    if (korvane::HasRight(m_ctx, moduleId))
        return true;
    m_ctx.prompt().warn(QStringLiteral("没有权限,请与系统管理员联系!"));
    return false;
}

void TFrmPub_UntLogoForm::PostWithMessage(Dataset& dataset)
{
    korvane::PostWithMessage(m_ctx, dataset);
}

void TFrmPub_UntLogoForm::ExecSqlWithMessage(const QString& sql, const Params& params,
                                             const QString& show)
{
    korvane::ExecSqlWithMessage(m_ctx, sql, params, show);
}

void TFrmPub_UntLogoForm::ConfirmDelete(Dataset& dataset)
{
    korvane::ConfirmDelete(m_ctx, dataset);
}

bool TFrmPub_UntLogoForm::DeleteWarehouseBill(Dataset& header)
{
    return korvane::DeleteWarehouseBill(m_ctx, header);
}

QString TFrmPub_UntLogoForm::MoneyInWords(Money amount) const
{
    return korvane::MoneyInWords(amount);
}

QString TFrmPub_UntLogoForm::NewGuidKey() const
{
    return korvane::NewGuidKey();
}

void TFrmPub_UntLogoForm::ApplyInputMethod(QWidget* window)
{
    if (!window)
        return;
    const QString name = m_ctx.pubDm().qryLogin.text(QStringLiteral("ShuRuFa")).trimmed();
    if (name.isEmpty())
        return;
    applyInputMethod(window, name);
}

QString TFrmPub_UntLogoForm::ReadIniValue(const QString& section, const QString& key) const
{
    return korvane::ReadIniValue(m_ctx, section, key);
}

int TFrmPub_UntLogoForm::TimeToMinutes(const QString& time) const
{
    return korvane::TimeToMinutes(time);
}

int TFrmPub_UntLogoForm::MinutesBetween(const QString& start, const QString& end) const
{
    return korvane::MinutesBetween(start, end);
}

QString TFrmPub_UntLogoForm::NextSerialToday(const QString& code)
{
    return korvane::NextSerialToday(m_ctx, code);
}

void TFrmPub_UntLogoForm::WriteOperateLog(const QString& kind, const QString& memo,
                                          const QString& reason)
{
    korvane::WriteOperateLog(m_ctx, kind, memo, reason);
}

bool TFrmPub_UntLogoForm::InitBusinessDate()
{
    return korvane::InitBusinessDate(m_ctx, CurBusinessDate, CurShiftName);
}

void TFrmPub_UntLogoForm::EnsureBusinessDate()
{
    if (CurBusinessDate.isEmpty())
        InitBusinessDate();
    else if (CurShiftName.isEmpty())
        CurShiftName = ReadIniValue(QStringLiteral("Report"), QStringLiteral("BanCiName"));
}

void TFrmPub_UntLogoForm::SetLocalClock(const QDateTime& serverTime)
{
    korvane::SetLocalClock(m_ctx, serverTime);
}

} // namespace korvane
