// The touch keyboard for short codes with letters (TFrmPub_Keyboard): A-Z, 0-9, "." and
// "-". Result is the confirmed text, empty when the operator gave up.
#pragma once

#include "LogoForm.h"

class QLineEdit;
class QPushButton;

namespace korvane {

class TFrmPub_Keyboard : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmPub_Keyboard(AppContext& ctx, QWidget* parent = nullptr);

    // Input: the title bar text ("房床号"); empty shows an empty title.
    QString Title;
    QString Result;

    QLineEdit* EdtInput = nullptr;
    QPushButton* btnBackspace = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnEsc = nullptr;

    // The character button of c ("A".."Z", "0".."9", ".", "-").
    QPushButton* charButton(QChar c) const;

    void CharClick(QChar c);
    void BackspaceClick();
    void Confirm();
    void GiveUp();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPushButton*> m_chars;
};

} // namespace korvane
