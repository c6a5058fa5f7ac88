// The ID-card reader window: reads a resident identity card, shows the holder's data and
// photo, warns about an expired card, leaves the photo as <card code>.jpg in the
// program's temporary image folder and copies the holder into the caller's open card row
// (not posted: the caller saves it with its own save).
#pragma once

#include "LogoForm.h"
#include "devices/IdCardReader.h"

#include <QImage>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTimer;

namespace korvane {

namespace idcardscan {
// "0" 未知, "1" 男, "2" 女; any other code reads as 未知.
QString sexText(const QString& code);
// yyyymmdd -> yyyy-mm-dd
QString birthText(const QString& yyyymmdd);
// "yyyy 年 mm 月 dd 日   至  yyyy 年 mm 月 dd 日 "
QString validityText(const QString& from, const QString& until);
// True when the valid-until text sorts before today's yyyymmdd; a word sorts after.
bool isExpired(const QString& validUntil, const QDate& today);
// The photo file name for a card code; empty when the code cannot name a file.
QString photoFile(const QString& folder, const QString& cardCode);
// Puts the row into edit mode and copies the holder by card kind; false for a kind that
// fills no row.
bool fillCardRow(Dataset& row, const QString& cardKind, const IdCardHolder& holder);
} // namespace idcardscan

class TFrmPub_IdCardScan : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmPub_IdCardScan(AppContext& ctx, QWidget* parent = nullptr);

    // Inputs, set before the window is shown.
    QString CardKind;
    QString CardCode;
    Dataset* CardRow = nullptr;
    // "n" until a card has been read and shown.
    QString ReadFlag = QStringLiteral("n");

    void BtnReadClick();
    void BtnExitClick();

protected:
    void FormShow() override;

private:
    void updateClock();

    QLabel* LblHint;
    QLineEdit *EdtName, *EdtSex, *EdtNation, *EdtBirthday, *EdtAddress, *EdtIdCode, *EdtDepartment,
        *EdtValidity;
    QLabel* ImgPhoto;
    QPushButton *BtnRead, *BtnExit;
    QStatusBar* StatusBar;
    QLabel* StatusPanel[3];
    QTimer* m_clockTimer;
};

} // namespace korvane
