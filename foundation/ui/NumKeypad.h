// The touch number pad (TFrmPub_NumberKeyboard): InputValue in, InputText and
// InputValue out; InputText "n" and InputValue 0 when the operator gave up.
#pragma once

#include "LogoForm.h"

#include <QHash>

class QButtonGroup;
class QLineEdit;
class QPushButton;

namespace korvane {

class TFrmPub_NumberKeyboard : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmPub_NumberKeyboard(AppContext& ctx, QWidget* parent = nullptr);

    double InputValue = 0;
    QString InputText;

    QLineEdit* EdtInputNumber = nullptr;
    QWidget* btnGroup = nullptr;
    QPushButton* btnBackspace = nullptr;

    // A button of the pad by its caption's key: "0".."9", ".", "-", "ok", "clear", "esc".
    QPushButton* key(const QString& which) const;

    void pressKey(const QString& which);
    void Confirm();
    void GiveUp();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHash<QString, QPushButton*> m_keys;
};

} // namespace korvane
