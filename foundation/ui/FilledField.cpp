#include "FilledField.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace korvane {

namespace {

const char* const kFilled = "korvaneFilled";
const char* const kWatched = "korvaneFilledWatched";

class SelectOnFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            auto* box = static_cast<QLineEdit*>(watched);
            // A mouse press that gives the focus places the cursor after the focus-in;
            // the selection comes once that is done.
            QPointer<QLineEdit> later(box);
            QTimer::singleShot(0, box, [later] {
                if (later && holdsFilledText(later) && later->hasFocus())
                    later->selectAll();
            });
        }
        return false;
    }
};

void watch(QLineEdit* box)
{
    if (box->property(kWatched).toBool())
        return;
    box->setProperty(kWatched, true);
    box->installEventFilter(new SelectOnFocus(box));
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

} // namespace korvane
