// What the card editors share: edit mode and origin, the tool bar and its F2/F3/F9 keys,
// the card types and number settings, typed points, the card-written flag and the medium
// writers, the save's outcome in the operator's words, the photo and signature pages over
// the card's picture row, the staff pickers and the desk's issue approval timer.
#pragma once

#include "StoredCardLogic.h"
#include "db/CodeItems.h"
#include "ui/PopWin.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;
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
    // The tool bar (btnCardScan only where the editor reads ID cards).
    QPushButton *btnAdd = nullptr, *btnPre = nullptr, *btnNext = nullptr, *btnCardScan = nullptr;
    // The medium writers, where the editor has them.
    QPushButton *btnWriteToCard = nullptr, *btnIcWrite = nullptr, *btnVisualCard = nullptr;

    virtual void btnAddClick() = 0;
    virtual void BtnSaveClick() = 0;
    virtual void btnDelClick() = 0;
    // 上一张/下一张: refused while the card shown is being edited.
    void btnPreClick() { browseCards(false); }
    void btnNextClick() { browseCards(true); }
    virtual void btnCardScanClick() {}
    // Writes the chip number to the magnetic stripe, once per card.
    void btnWriteToCardClick();
    virtual void btnIcWriteClick() {}
    virtual void btnVisualCardClick() {}
    void btnChoiceSalerClick() { pickEmployee(QStringLiteral("SalerCode"), QStringLiteral("SalerName")); }
    void btnAdviserNameClick() { pickEmployee(QStringLiteral("AdviserCode"), QStringLiteral("AdviserName")); }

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
    // Shows the card the rows stand on after a move (its pictures).
    virtual void showCurrentCard() = 0;

    // The tool bar: the notice (none when empty), 新增, F2, F3, the ID card scan when asked,
    // and the exit's caption; 保存 and 删除 run the editor's handlers.
    void buildToolbar(const QString& notice, bool idCardScan, const QString& exitCaption);
    // A button whose click runs `f` under the window's guard.
    QPushButton* makeButton(const QString& name, const QString& caption, std::function<void()> f);
    // The three medium writers (magnetic stripe, IC card, the card printer under its
    // caption), for the editor to lay out.
    QList<QPushButton*> makeMediumWriters(const QString& visualCaption);
    // "新增" while the card shown is being edited: its message, and true.
    bool refuseUnsaved(const QString& message);
    // Closing drops a card typed and not saved; `keepsEdits`: an edit of a stored card
    // stays in the rows (the stored-value and attached cards).
    void setCloseKeepsEdits(bool keepsEdits) { m_closeKeepsEdits = keepsEdits; }

    // The card types of the drop-down, bound to CardTypeID.
    void fillCardTypes(QComboBox* combo, FieldBinder& binder);
    // The settings of the number boxes: chip numbers masked unless shown, the face number
    // locked where it is hidden.
    void applyNumberSettings(const QList<QLineEdit*>& chipBoxes, QLineEdit* faceBox);
    // The points box: shown from the row, typed only where the setting allows it.
    void setUpPointsBox(QLineEdit* box);
    // The points typed, when they may be typed; false after its message when they are
    // not a number.
    bool readTypedPoints(std::optional<Money>& points);
    // The card shown: its points, the password boxes empty and the key boxes fixed once the
    // card is stored.
    void showCardBoxes(const QList<QLineEdit*>& keyBoxes, QLineEdit* password, QLineEdit* repeat);

    // The save's own checks refused: the message, and the focus where the operator mends it.
    void showRefusal(const QString& refusal, const QList<QPair<QString, QWidget*>>& focusFor);
    // Runs the save and tells the operator its outcome (`onSaved` before "保存成功!"); the
    // outcome, nothing when the save failed with a database error.
    std::optional<members::CardSaveOutcome> runSave(const QString& what,
                                                    const std::function<members::CardSaveOutcome()>& save,
                                                    const std::function<void()>& onSaved,
                                                    const QString& duplicateMessage);

    // The first check whose value is empty: its message, and true.
    bool refuseIncomplete(const QList<QPair<QString, QString>>& checks);
    // 写IC卡: the reader's and the card's checks, then the write; a contactless card's serial
    // number becomes the card's (keyColumn).
    void icWriteInto(const QList<QPair<QString, QString>>& checks, const QString& keyColumn, FieldBinder& binder);
    // 写可视卡: the checks, the venue's card printer, then the card's text; true when printed.
    bool printVisualCard(const QList<QPair<QString, QString>>& checks, const std::function<QStringList()>& body);
    // The card text's first lines on a card with points: holder, card type, face number
    // and the points.
    static QStringList VisualCardPointsLines(const QString& holder, const QString& cardType, const QString& face,
                                             const QString& points);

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
    void closeEvent(QCloseEvent* event) override;
    void FormClose() override;

    QLabel* PhotoImg = nullptr;
    QLabel* UnderWriteImg = nullptr;

private:
    void loadPicture(bool signature);
    void clearPicture(bool signature);
    void capturePicture(bool signature);
    QLabel* pictureLabel(bool signature) const { return signature ? UnderWriteImg : PhotoImg; }

    QString m_cardGroup;
    members::CardPictures m_pictures;
    QLineEdit* m_pointsBox = nullptr;
    bool m_pointsEditable = false;
    bool m_closeKeepsEdits = false;
};

// The document kinds of the card editors.
const QStringList& CardPaperTypes();
// Items whose stored code is the caption itself.
CodeItems PlainCodeItems(const QStringList& texts);

// Shows JPEG bytes (or a file) scaled into the label; a picture that cannot be decoded
// leaves the label empty.
void ShowPicture(QLabel* label, const QByteArray& bytes);

} // namespace korvane
