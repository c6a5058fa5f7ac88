#include "LogoForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace korvane {

namespace {

// Hands a window the events of its own controls before they see them, as Enter handling
// and the windows' function keys need. Only its own: a dialog or message box above it,
// though a child of it, is a window of its own and keeps its keys.
class WindowEventRouter : public QObject {
public:
    explicit WindowEventRouter(TFrmPub_UntLogoForm* form) : QObject(form), m_form(form)
    {
        setObjectName(routerName());
    }
    static QString routerName() { return QStringLiteral("WindowEventRouter"); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || (w != m_form && !m_form->isAncestorOf(w)))
            return false;
        return static_cast<QObject*>(m_form)->eventFilter(watched, event);
    }

private:
    TFrmPub_UntLogoForm* m_form;
};

} // namespace

TFrmPub_UntLogoForm::TFrmPub_UntLogoForm(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx)
{
    qApp->installEventFilter(new WindowEventRouter(this));
}

TFrmPub_UntLogoForm::~TFrmPub_UntLogoForm()
{
    // Gone before the window is half destroyed, so no event reaches it then.
    delete findChild<QObject*>(WindowEventRouter::routerName(), Qt::FindDirectChildrenOnly);
}

void TFrmPub_UntLogoForm::FormShow() {}

void TFrmPub_UntLogoForm::FormClose() {}

void TFrmPub_UntLogoForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guard([this] { FormShow(); });
}

void TFrmPub_UntLogoForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    QDialog::closeEvent(event);
}

void TFrmPub_UntLogoForm::keyPressEvent(QKeyEvent* event)
{
    // QDialog would accept on Enter and reject on Esc; windows decide that themselves.
    if (event->key() == Qt::Key_Escape && !isModal()) {
        event->ignore();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_enterMovesFocus) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFrmPub_UntLogoForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !m_enterMovesFocus)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w == this || w->isWindow())
        return false;
    // The nearest enclosing window decides: a window docked inside another handles the
    // keys of its own controls, and a window of its own above it (a message box) too.
    QWidget* owner = w->parentWidget();
    while (owner && !qobject_cast<TFrmPub_UntLogoForm*>(owner)) {
        if (owner->isWindow())
            return false;
        owner = owner->parentWidget();
    }
    if (owner != this)
        return false;
    // Multi-line editors keep Enter for new lines.
    if (qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
        return false;
    focusNextChild();
    return true;
}

void TFrmPub_UntLogoForm::guard(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const SilentAbort&) {
    } catch (const DbError& e) {
        m_ctx.prompt().error(e.message());
    } catch (const std::exception& e) {
        m_ctx.prompt().error(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace korvane
