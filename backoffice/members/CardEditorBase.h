// What the card editors share: edit mode and origin, the card-written flag and the medium
// writers' refusals, the photo and signature pages over the card's picture row, the staff
// pickers, the desk's issue approval timer and the F2/F3/F9 keys.
#pragma once

#include "StoredCardLogic.h"
#include "db/CodeItems.h"
#include "ui/PopWin.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace korvane {

class FieldBinder;

class TFrmHY_CardEditorBase : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    TFrmHY_CardEditorBase(AppContext& ctx, const QString& cardGroup, QWidget* parent = nullptr);

    // Inputs.
    QString EditMode = QStringLiteral("mod"); // "add" or "mod"
    QString OpenedFrom;                       // "Pre": the desk issues a card
    // 'y' once a card medium was written for the card shown.
    QString CardWritten = QStringLiteral("n");
    // Answer of the approval login: 'y' approved.
    QString AuditResult;

    Dataset qryCardType;
    Dataset qryImage;
    QTimer* TimerFaKaAuit = nullptr;

    void TimerFaKaAuitTimer();
    void btnOpenClientImgClick() { loadPicture(false); }
    void btnOpenQmImgClick() { loadPicture(true); }
    void btnClearClientImgClick() { clearPicture(false); }
    void btnClearQmImgClick() { clearPicture(true); }
    void btnCapClientImgClick() { capturePicture(false); }
    void btnCapQmImgClick() { capturePicture(true); }

    // The picture changes the next save stores.
    const members::CardPictures& pendingPictures() const { return m_pictures; }

protected:
    // The card rows the editor works on (qryMember, qryAttachCard).
    virtual Dataset& cardRows() = 0;
    virtual QString chipNumber() const = 0;
    virtual void btnPreClick() = 0;
    virtual void btnNextClick() = 0;
    virtual void btnCardScanClick() = 0;
    // Shows the card the rows stand on after a move (its pictures).
    virtual void showCurrentCard() = 0;

    // 上一张/下一张: refused while the card shown is being edited.
    void browseCards(bool forward);
    // Reads an ID card into the card shown; only the photo this very scan left behind
    // becomes the card's photo.
    void scanIdCard(const char* cardKind, FieldBinder& binder);

    // "已发卡,不能重发!" when the card shown was written already.
    bool refuseWrittenCard();
    // Writes the chip number to the magnetic stripe; the flag follows the result.
    void writeMagCard(const QString& chipNo);
    // Writes the chip number to the configured IC card; a contactless card's serial
    // number becomes the chip number (returned), a contact card keeps it. A stored card
    // (`keepChip`) keeps its number: a contactless card with another serial is refused.
    std::optional<QString> writeIcCard(const QString& chipNo, bool keepChip);
    // Staff picker: sets code and name columns when both come back.
    void pickEmployee(const QString& codeColumn, const QString& nameColumn);

    QWidget* addPicturePage(const QString& title, bool signature);
    // Shows the picture row of the chip number shown (appended in memory when missing).
    void loadCardImages();
    void showPictureFile(bool signature, const QString& file);
    void resetPictures() { m_pictures = {}; }
    void setPictureFile(bool signature, const QString& file);
    members::CardPictures& pictures() { return m_pictures; }
    // A save stamp of the operator and the window's business day.
    members::SaveStamp saveStamp() const;
    // Head-office connection, or its message.
    bool headOfficeOpen();

    void keyPressEvent(QKeyEvent* event) override;

    QLabel* PhotoImg = nullptr;
    QLabel* UnderWriteImg = nullptr;

private:
    void loadPicture(bool signature);
    void clearPicture(bool signature);
    void capturePicture(bool signature);
    QLabel* pictureLabel(bool signature) const { return signature ? UnderWriteImg : PhotoImg; }

    QString m_cardGroup;
    members::CardPictures m_pictures;
};

// The document kinds of the card editors.
const QStringList& CardPaperTypes();
// Items whose stored code is the caption itself.
CodeItems PlainCodeItems(const QStringList& texts);

// Shows JPEG bytes (or a file) scaled into the label; a picture that cannot be decoded
// leaves the label empty.
void ShowPicture(QLabel* label, const QByteArray& bytes);

} // namespace korvane
