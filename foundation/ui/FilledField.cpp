#include "FilledField.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace korvane {

namespace {

const char* const kFilled = "korvaneFilled";
const char* const kWatched = "korvaneFilledWatched";

// Selects the box's text as it takes the focus: always, or while it holds what the
// program filled in.
class SelectOnFocus : public QObject {
public:
    SelectOnFocus(QLineEdit* box, bool always) : QObject(box), m_always(always) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            auto* box = static_cast<QLineEdit*>(watched);
            const bool always = m_always;
            if (always)
                box->selectAll();
            // A mouse press that gives the focus places the cursor after the focus-in;
            // the selection comes once that is done.
            QPointer<QLineEdit> later(box);
            QTimer::singleShot(0, box, [later, always] {
                if (later && later->hasFocus() && (always || holdsFilledText(later)))
                    later->selectAll();
            });
        }
        return false;
    }

private:
    bool m_always;
};

void watch(QLineEdit* box)
{
    if (box->property(kWatched).toBool())
        return;
    box->setProperty(kWatched, true);
    box->installEventFilter(new SelectOnFocus(box, false));
    QObject::connect(box, &QLineEdit::textEdited, box,
                     [box] { box->setProperty(kFilled, false); });
}

} // namespace

void fillForTyping(QLineEdit* box, const QString& text)
{
    if (!box)
        return;
    watch(box);
    box->setText(text);
    box->setProperty(kFilled, true);
    box->selectAll();
}

bool holdsFilledText(const QLineEdit* box)
{
    return box && box->property(kFilled).toBool() && !box->text().isEmpty();
}

void selectOnFocus(QLineEdit* box)
{
    box->installEventFilter(new SelectOnFocus(box, true));
}

} // namespace korvane
