/*
 * Shared behaviour of the card editing windows: the toolbar, card stepping, the save dialogue,
 * card writing and the photo and signature pages. The code works on the row set that cardRows()
 * returns and takes the card's number from chipNumber(), so the state of that row set (inserting,
 * editing or neither) decides what may be typed, cancelled or browsed. CardWritten carries the
 * "already issued" mark from loading a card to the writers, which refuse a second issue while it
 * is "y". Pictures chosen or cleared wait in m_pictures, and runSave resets them only after a
 * successful save. Questions and refusals go through the context's prompt, and the functions
 * return a value telling the caller whether to go on.
 */
#include "CardEditorBase.h"

#include "app/AppContext.h"
#include "db/ErrorLog.h"
#include "devices/CardReaders.h"
#include "devices/Devices.h"
#include "devices/VisualCard.h"
#include "ui/EmployeePicker.h"
#include "ui/FieldBinder.h"
#include "ui/IdCardScan.h"
#include "ui/SupervisorAuth.h"
#include "ui/VideoCap.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QStringList& CardPaperTypes()
{
    static const QStringList kinds{QStringLiteral("身份证"), QStringLiteral("教师证"), QStringLiteral("军官证"),
                                   QStringLiteral("通行证"), QStringLiteral("渔民证"), QStringLiteral("护照")};
    return kinds;
}

// Code and caption are the same text here, so a combo filled from these items stores exactly what
// it shows.
CodeItems PlainCodeItems(const QStringList& texts)
{
    CodeItems items;
    for (const QString& t : texts)
        items << CodeItem{t, t};
    return items;
}

// Empty bytes and bytes that do not decode as an image both leave a blank label, so the previous
// card's picture cannot stay on screen.
void ShowPicture(QLabel* label, const QByteArray& bytes)
{
    QPixmap pm;
    if (bytes.isEmpty() || !pm.loadFromData(bytes)) {
        label->clear();
        return;
    }
    // Scaled to fit inside the label without distortion: a 640 x 400 picture in a 320 x 400 label
    // becomes 320 x 200.
    label->setPixmap(pm.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Both queries are tied to the head office connection, not to a local one. The timer starts here
// although OpenedFrom and EditMode are not constructor arguments; the repeated check picks up
// their values whenever they are set.
TFrmHY_CardEditorBase::TFrmHY_CardEditorBase(AppContext& ctx, const QString& cardGroup, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), qryCardType(&ctx.headOffice()), qryImage(&ctx.headOffice()),
      m_cardGroup(cardGroup)
{
    TimerFaKaAuit = new QTimer(this);
    TimerFaKaAuit->setObjectName(QStringLiteral("TimerFaKaAuit"));
    TimerFaKaAuit->setInterval(1000);
    connect(TimerFaKaAuit, &QTimer::timeout, this, [this] { guard([this] { TimerFaKaAuitTimer(); }); });
    TimerFaKaAuit->start();
}

// Asks for a supervisor's approval when a card is being added from "Pre". Until the conditions
// hold, a tick returns without effect and the next one looks again a second later.
void TFrmHY_CardEditorBase::TimerFaKaAuitTimer()
{
    if (OpenedFrom != QLatin1String("Pre") || EditMode != QLatin1String("add"))
        return;
    Dataset& login = ctx().pubDm().qryLogin;
    // An operator whose login row has this mark at "y" needs no approval. With the login query
    // closed the exemption does not apply and the setting below decides.
    if (login.isOpen() && login.text(QStringLiteral("isCardTimesAuit")) == QLatin1String("y"))
        return;
    if (ReadIniValue(QStringLiteral("Member"), QStringLiteral("isNeedZhuKaAudit")) != QLatin1String("y"))
        return;
    // This must come before the dialog opens: the timer keeps firing while the dialog runs its own
    // event loop, and with EditMode still "add" the next tick would open a second one on top.
    EditMode = QStringLiteral("mod"); // asked once
    TFrmSys_CardAuditLogin dlg(ctx(), this);
    dlg.AuditCode = QStringLiteral("CardAudit");
    ctx().dialogs().exec(dlg);
    AuditResult = dlg.AuditResult;
    if (AuditResult != QLatin1String("y")) {
        // Without approval the newly inserted row is dropped before the window closes, so it does
        // not linger in the list's rows. A row in another state is left alone.
        if (cardRows().state() == Dataset::State::Insert)
            cardRows().cancel();
        reject();
    }
}

// To be called once per window: BtnSave and btnDel already exist and are only connected here, so a
// second call would run a save or a delete twice per click.
void TFrmHY_CardEditorBase::buildToolbar(const QString& notice, bool idCardScan, const QString& exitCaption)
{
    auto* tools = qobject_cast<QHBoxLayout*>(Panel1->layout());
    auto tool = [&](const QString& name, const QString& caption, std::function<void()> f) {
        QPushButton* b = makeButton(name, caption, std::move(f));
        // Inserting before the last layout item keeps that item at the end while the new buttons
        // line up in the order they are made.
        if (tools)
            tools->insertWidget(tools->count() - 1, b);
        return b;
    };
    if (!notice.isEmpty()) {
        auto* label = new QLabel(notice);
        label->setObjectName(QStringLiteral("LblNotice"));
        if (tools)
            tools->insertWidget(0, label);
    }
    btnAdd = tool(QStringLiteral("btnAdd"), QStringLiteral("新增"), [this] { btnAddClick(); });
    btnPre = tool(QStringLiteral("btnPre"), QStringLiteral("F2"), [this] { btnPreClick(); });
    btnNext = tool(QStringLiteral("btnNext"), QStringLiteral("F3"), [this] { btnNextClick(); });
    if (idCardScan)
        btnCardScan = tool(QStringLiteral("btnCardScan"), QStringLiteral("F9 身份证扫描"), [this] { btnCardScanClick(); });
    BtnExit->setText(exitCaption);
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
}

// The button is returned without a place in a layout; putting it somewhere is up to the caller.
// The click handler runs inside guard, like the other handlers of this window.
QPushButton* TFrmHY_CardEditorBase::makeButton(const QString& name, const QString& caption, std::function<void()> f)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    connect(b, &QPushButton::clicked, this, [this, f = std::move(f)] { guard(f); });
    return b;
}

// The writers come back in display order for the caller to lay out; they are also kept in members.
QList<QPushButton*> TFrmHY_CardEditorBase::makeMediumWriters(const QString& visualCaption)
{
    btnWriteToCard = makeButton(QStringLiteral("btnWriteToCard"), QStringLiteral("写磁条卡(SJE金牌磁条读写器)"),
                                [this] { btnWriteToCardClick(); });
    btnIcWrite = makeButton(QStringLiteral("btnIcWrite"), QStringLiteral("写IC卡(明华RD/RF IC读卡机)"),
                            [this] { btnIcWriteClick(); });
    btnVisualCard = makeButton(QStringLiteral("btnVisualCard"), visualCaption, [this] { btnVisualCardClick(); });
    return {btnWriteToCard, btnIcWrite, btnVisualCard};
}

// True means the action was refused and the user told, so the caller has to stop. Both a new row
// and a changed one count as unsaved.
bool TFrmHY_CardEditorBase::refuseUnsaved(const QString& message)
{
    if (!cardRows().isEditing())
        return false;
    ctx().prompt().info(message);
    return true;
}

void TFrmHY_CardEditorBase::closeEvent(QCloseEvent* event)
{
    // Nothing typed and not saved stays behind in the list's rows.
    Dataset& rows = cardRows();
    // With m_closeKeepsEdits set, only a newly inserted row is cancelled and changes to a stored
    // row stay pending in the row set; otherwise both are cancelled.
    if (m_closeKeepsEdits ? rows.state() == Dataset::State::Insert : rows.isEditing())
        rows.cancel();
    TFrmPub_UntPopWin::closeEvent(event);
}

void TFrmHY_CardEditorBase::FormClose()
{
    TFrmPub_UntPopWin::FormClose();
    qryCardType.close();
}

// Refills the combo from scratch, so it can be called again. Binding comes last, when the items
// that the CardTypeID value has to match are present.
void TFrmHY_CardEditorBase::fillCardTypes(QComboBox* combo, FieldBinder& binder)
{
    members::StoredCardLogic::OpenCardTypes(qryCardType);
    combo->clear();
    // The blank entry lets a card without a type show as empty instead of taking on the first real
    // type.
    combo->addItem(QString(), QString());
    for (int r = 0; r < qryCardType.rowCount(); ++r)
        combo->addItem(qryCardType.valueAt(r, QStringLiteral("CardTypeName")).toString(),
                       qryCardType.valueAt(r, QStringLiteral("CardTypeID")));
    binder.bindCombo(combo, QStringLiteral("CardTypeID"));
}

// The two settings lean opposite ways: chip numbers are masked unless isCardCodeShow is exactly
// "y", while the face number stays usable unless isCardFaceCodeHide is exactly "y".
void TFrmHY_CardEditorBase::applyNumberSettings(const QList<QLineEdit*>& chipBoxes, QLineEdit* faceBox)
{
    if (ReadIniValue(QStringLiteral("Member"), QStringLiteral("isCardCodeShow")) != QLatin1String("y"))
        for (QLineEdit* box : chipBoxes)
            box->setEchoMode(QLineEdit::Password);
    if (ReadIniValue(QStringLiteral("Member"), QStringLiteral("isCardFaceCodeHide")) == QLatin1String("y")) {
        faceBox->setEnabled(false);
        faceBox->setStyleSheet(QStringLiteral("background-color: rgb(221, 255, 255);"));
    }
}

void TFrmHY_CardEditorBase::setUpPointsBox(QLineEdit* box)
{
    m_pointsBox = box;
    // Points can be typed only when the setting is exactly "n"; a missing or different value keeps
    // the box read-only. The result is remembered because readTypedPoints depends on it.
    m_pointsEditable = ReadIniValue(QStringLiteral("Member"), QStringLiteral("isJiFenReadOnly")) == QLatin1String("n");
    box->setReadOnly(!m_pointsEditable);
    box->setStyleSheet(m_pointsEditable ? QStringLiteral("background-color: white;") : QString());
}

// False means the text was not a number and the save must stop. When the box is absent or
// read-only the result is true but points is left untouched, so the caller can tell "not typed"
// from a typed amount.
bool TFrmHY_CardEditorBase::readTypedPoints(std::optional<Money>& points)
{
    if (!m_pointsBox || !m_pointsEditable)
        return true;
    bool number = false;
    const QString typed = m_pointsBox->text().trimmed();
    const Money value = Money::fromString(typed, &number);
    // An empty box is accepted although it does not parse; "12a" is refused and the focus goes
    // back to the box.
    if (!typed.isEmpty() && !number) {
        ctx().prompt().info(QStringLiteral("积分不是数字,请重输!"));
        m_pointsBox->setFocus();
        return false;
    }
    points = value;
    return true;
}

// Brings the boxes in line with the current row. The password boxes are emptied and not filled
// from the row, and either may be null.
void TFrmHY_CardEditorBase::showCardBoxes(const QList<QLineEdit*>& keyBoxes, QLineEdit* password, QLineEdit* repeat)
{
    Dataset& rows = cardRows();
    if (m_pointsBox)
        m_pointsBox->setText(rows.isEmpty() ? QString() : rows.money(QStringLiteral("JiFen")).toString(2));
    for (QLineEdit* box : {password, repeat})
        if (box)
            box->clear();
    // The card's number can be typed only while the row is new; a stored card's ledger and
    // pictures hang on that number.
    for (QLineEdit* box : keyBoxes)
        box->setReadOnly(rows.state() != Dataset::State::Insert);
}

// Focus is found by comparing the whole message text, so the entries in focusFor must match the
// refusal character for character. Without a match the message is still shown and the focus stays
// put.
void TFrmHY_CardEditorBase::showRefusal(const QString& refusal, const QList<QPair<QString, QWidget*>>& focusFor)
{
    ctx().prompt().info(refusal);
    for (const auto& [message, box] : focusFor)
        if (refusal == message) {
            box->setFocus();
            return;
        }
}

// Runs the save and turns its outcome into a message. An empty result means the database raised an
// error, which is logged and shown; a refusal comes back as its own outcome, so callers must
// compare with Saved and not merely test for a value.
std::optional<members::CardSaveOutcome> TFrmHY_CardEditorBase::runSave(
    const QString& what, const std::function<members::CardSaveOutcome()>& save, const std::function<void()>& onSaved,
    const QString& duplicateMessage)
{
    members::CardSaveOutcome outcome;
    try {
        outcome = save();
    } catch (const DbError& e) {
        LogCaughtError(what, e);
        ctx().prompt().info(QStringLiteral("保存失败:") + e.message());
        return std::nullopt;
    }
    switch (outcome) {
    case members::CardSaveOutcome::Saved:
        // Pending pictures are dropped only on this path, so after a refusal the user can correct
        // the input and save again without choosing them anew. onSaved runs before the message, so
        // the window is already up to date when it appears.
        resetPictures();
        onSaved();
        ctx().prompt().info(QStringLiteral("保存成功!"));
        break;
    case members::CardSaveOutcome::DuplicateKey:
        ctx().prompt().info(duplicateMessage);
        break;
    case members::CardSaveOutcome::MainCardMissing:
        ctx().prompt().info(QStringLiteral("充值卡中不存在该正卡卡号!"));
        break;
    case members::CardSaveOutcome::FaceNumberTaken:
        ctx().prompt().info(QStringLiteral("卡面编号重复,请重输!"));
        break;
    case members::CardSaveOutcome::PointsBelowZero:
        ctx().prompt().info(QStringLiteral("积分不能小于0,请重输!"));
        if (m_pointsBox)
            m_pointsBox->setFocus();
        break;
    case members::CardSaveOutcome::ChangedElsewhere:
        ctx().prompt().info(QStringLiteral("保存失败,该卡已被其他站点修改,请退出后重新打开!"));
        break;
    }
    return outcome;
}

// The checks are pairs of value and message. Only the first blank one is reported, so their order
// is the order in which the user is asked; text made of spaces counts as blank.
bool TFrmHY_CardEditorBase::refuseIncomplete(const QList<QPair<QString, QString>>& checks)
{
    for (const auto& [value, message] : checks)
        if (value.trimmed().isEmpty()) {
            ctx().prompt().info(message);
            return true;
        }
    return false;
}

void TFrmHY_CardEditorBase::btnWriteToCardClick()
{
    if (refuseWrittenCard())
        return;
    writeMagCard(chipNumber());
}

// Issues an IC card for the current row and, if the card brought its own number, puts that number
// into keyColumn.
void TFrmHY_CardEditorBase::icWriteInto(const QList<QPair<QString, QString>>& checks, const QString& keyColumn,
                                        FieldBinder& binder)
{
    if (refuseWrittenCard())
        return;
    const int kind = ConfiguredIcReader(ctx());
    if (kind == 0) {
        ctx().prompt().info(QStringLiteral("请在系统管理的系统设置中配置IC卡读卡器!"));
        return;
    }
    // Kind 1 writes the typed number to the card and so needs one. Kind 2 takes the number from
    // the card, so an empty box is fine there.
    if (kind == 1 && chipNumber().isEmpty()) {
        ctx().prompt().info(QStringLiteral("请输入卡号!"));
        return;
    }
    if (refuseIncomplete(checks))
        return;
    Dataset& rows = cardRows();
    const std::optional<QString> number = writeIcCard(chipNumber(), rows.state() != Dataset::State::Insert);
    // Only a new row can get here with a different number, since writeIcCard refuses a mismatch
    // for a stored one. For example, a new row with no number and a card serial of 1234 ends up
    // with 1234 in keyColumn, and the refresh shows it.
    if (number && *number != chipNumber()) {
        rows.edit();
        rows.setValue(keyColumn, *number);
        binder.refresh();
    }
}

// Receipt lines for a card whose earlier points are taken as 0, which is why this time's points
// and the total are the same: with 50 points the three lines read 0, 50 and 50.
QStringList TFrmHY_CardEditorBase::VisualCardPointsLines(const QString& holder, const QString& cardType,
                                                         const QString& face, const QString& points)
{
    return {QStringLiteral("客户姓名:") + holder.trimmed(),
            QStringLiteral("会员卡种:") + cardType,
            QStringLiteral("卡面编号:") + face.trimmed(),
            QStringLiteral("原有积分:0"),
            QStringLiteral("本次积分:") + points,
            QStringLiteral("累计积分:") + points,
            QString(23, u'*')};
}

// The body callback is called only after the refusals and the printer check have passed, so it can
// rely on the checked fields being filled.
bool TFrmHY_CardEditorBase::printVisualCard(const QList<QPair<QString, QString>>& checks,
                                            const std::function<QStringList()>& body)
{
    if (refuseWrittenCard() || refuseIncomplete(checks))
        return false;
    // A venue without the card printer has nothing to drive.
    if (!VisualCardInUse(ctx()))
        return false;
    const bool printed = PrintVisualCard(ctx(), chipNumber(), VisualCardText(ctx(), body()));
    // A failed print sets "n", which leaves the card open to another attempt.
    CardWritten = printed ? QStringLiteral("y") : QStringLiteral("n");
    return printed;
}

// Stepping is refused while a row is being edited, so that moving to another card cannot carry off
// or lose the typed values.
void TFrmHY_CardEditorBase::browseCards(bool forward)
{
    Dataset& rows = cardRows();
    if (rows.isEditing()) {
        ctx().prompt().info(QStringLiteral("请先保存!"));
        return;
    }
    // The boxes are redrawn only if the step succeeded; otherwise the current card stays on
    // display.
    if (forward ? rows.next() : rows.prior())
        showCurrentCard();
}

// The dialog receives a pointer to the live row set and can write into it, so the bound boxes are
// refreshed even if no ID card was read.
void TFrmHY_CardEditorBase::scanIdCard(const char* cardKind, FieldBinder& binder)
{
    Dataset& rows = cardRows();
    if (rows.isEmpty())
        return;
    TFrmPub_IdCardScan dlg(ctx(), this);
    dlg.CardKind = QString::fromLatin1(cardKind);
    dlg.CardCode = chipNumber();
    dlg.CardRow = &rows;
    ctx().dialogs().exec(dlg);
    binder.refresh();
    if (dlg.ReadFlag != QLatin1String("y"))
        return;
    // The photo is looked up under the card's number after the scan. It becomes the pending photo
    // only if the file exists, so a scan without one leaves the earlier choice in place.
    const QString file = idcardscan::photoFile(ctx().tempImageDir(), chipNumber());
    if (!file.isEmpty() && QFile::exists(file))
        setPictureFile(false, file);
}

// True means the card has been issued and the user told. The caller must check this before using
// writeMagCard or writeIcCard, which do not check it themselves.
bool TFrmHY_CardEditorBase::refuseWrittenCard()
{
    if (CardWritten != QLatin1String("y"))
        return false;
    ctx().prompt().info(QStringLiteral("已发卡,不能重发!"));
    return true;
}

void TFrmHY_CardEditorBase::writeMagCard(const QString& chipNo)
{
    try {
        // A false result gives no message here and leaves the card writable again; only an
        // exception is logged and reported.
        CardWritten = WriteMagCardNumber(ctx(), chipNo) ? QStringLiteral("y") : QStringLiteral("n");
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("writing a magnetic card"), e);
        CardWritten = QStringLiteral("n");
        ctx().prompt().info(QStringLiteral("写卡失败!"));
    }
}

// Returns the number the card now carries, or nothing if no card was issued. keepChip is for a
// stored card, whose number must not change.
std::optional<QString> TFrmHY_CardEditorBase::writeIcCard(const QString& chipNo, bool keepChip)
{
    const int kind = ConfiguredIcReader(ctx());
    if (kind == 0) {
        ctx().prompt().info(QStringLiteral("请在系统管理的系统设置中配置IC卡读卡器!"));
        return std::nullopt;
    }
    try {
        // For kind 2 nothing is written: reading the card's serial is the whole issue, and the
        // serial is returned to become the card's number.
        if (kind == 2) {
            const std::optional<QString> serial = ReadRfCardNumber(ctx());
            if (!serial)
                return std::nullopt;
            // The serial is the card's key: a stored card's ledger and pictures are under its number.
            if (keepChip && *serial != chipNo) {
                ctx().prompt().info(QStringLiteral("感应卡的卡号与该卡的卡芯编号不同,不能发卡!"));
                return std::nullopt;
            }
            CardWritten = QStringLiteral("y");
            ctx().prompt().info(QStringLiteral("发卡成功!"));
            return serial;
        }
        // An attempt that simply returns no result leaves CardWritten as it was; an exception sets
        // it to "n".
        if (!WriteIcCardNumber(ctx(), chipNo))
            return std::nullopt;
        CardWritten = QStringLiteral("y");
        ctx().prompt().info(QStringLiteral("发卡成功!"));
        return chipNo;
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("writing an IC card"), e);
        CardWritten = QStringLiteral("n");
        ctx().prompt().info(QStringLiteral("发卡失败!"));
        return std::nullopt;
    }
}

// The row is put into edit mode only once both code and name are there, so backing out of the
// picker does not leave the card looking changed.
void TFrmHY_CardEditorBase::pickEmployee(const QString& codeColumn, const QString& nameColumn)
{
    TFrmHR_EmployeChoice dlg(ctx(), this);
    ctx().dialogs().exec(dlg);
    if (dlg.EmployeSN.isEmpty() || dlg.EmployeName.isEmpty())
        return;
    Dataset& rows = cardRows();
    rows.edit();
    rows.setValue(codeColumn, dlg.EmployeSN);
    rows.setValue(nameColumn, dlg.EmployeName);
}

// Builds the signature page or the photo page and stores its label in the matching member. Both
// pages have to exist before loadCardImages shows a card, because it draws into both labels.
QWidget* TFrmHY_CardEditorBase::addPicturePage(const QString& title, bool signature)
{
    auto* page = new QWidget;
    page->setObjectName(signature ? QStringLiteral("TabSheet3") : QStringLiteral("TabSheet2"));
    auto* box = new QVBoxLayout(page);
    auto* label = new QLabel;
    label->setObjectName(signature ? QStringLiteral("UnderWriteImg") : QStringLiteral("PhotoImg"));
    // The fixed size matters beyond looks: ShowPicture scales to the label's size, which is thus
    // known before the page is first laid out.
    label->setFixedSize(320, 400);
    label->setFrameShape(QFrame::Box);
    label->setAlignment(Qt::AlignCenter);
    (signature ? UnderWriteImg : PhotoImg) = label;
    box->addWidget(label, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    const QString stem = signature ? QStringLiteral("QmImg") : QStringLiteral("ClientImg");
    auto button = [&](const QString& verb, const QString& caption, std::function<void()> f) {
        auto* b = new QPushButton(caption);
        // Names combine verb and stem, such as btnOpenClientImg on the photo page and btnOpenQmImg
        // on the signature page.
        b->setObjectName(QStringLiteral("btn") + verb + stem);
        connect(b, &QPushButton::clicked, this, [this, f] { guard(f); });
        row->addWidget(b);
    };
    button(QStringLiteral("Open"), QStringLiteral("装入"), [this, signature] { loadPicture(signature); });
    button(QStringLiteral("Clear"), QStringLiteral("清除"), [this, signature] { clearPicture(signature); });
    button(QStringLiteral("Cap"), QStringLiteral("拍像"), [this, signature] { capturePicture(signature); });
    box->addLayout(row);
    pgc->addTab(page, title);
    return page;
}

// Called when another card is shown. Pending pictures are reset first, so a choice made for the
// previous card cannot be saved under this one.
void TFrmHY_CardEditorBase::loadCardImages()
{
    resetPictures();
    // The stored isAttach mark decides whether the card counts as issued; anything but "y" allows
    // writing.
    CardWritten = cardRows().text(QStringLiteral("isAttach")) == QLatin1String("y") ? QStringLiteral("y")
                                                                                      : QStringLiteral("n");
    if (cardRows().isEmpty()) {
        qryImage.close();
        return;
    }
    members::OpenCardImage(qryImage, chipNumber(), m_cardGroup);
    ShowPicture(PhotoImg, qryImage.value(QStringLiteral("PhotoImg")).toByteArray());
    ShowPicture(UnderWriteImg, qryImage.value(QStringLiteral("UnderWriteImg")).toByteArray());
}

// A new file also withdraws an earlier clear, and clearPicture does the reverse, so the save does
// not find both requests for the same picture.
void TFrmHY_CardEditorBase::setPictureFile(bool signature, const QString& file)
{
    (signature ? m_pictures.signatureFile : m_pictures.photoFile) = file;
    (signature ? m_pictures.clearSignature : m_pictures.clearPhoto) = false;
    showPictureFile(signature, file);
}

// A file that cannot be opened shows as a blank label; the choice itself is not changed here.
void TFrmHY_CardEditorBase::showPictureFile(bool signature, const QString& file)
{
    QFile f(file);
    ShowPicture(pictureLabel(signature), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
}

void TFrmHY_CardEditorBase::loadPicture(bool signature)
{
    const QString file = QFileDialog::getOpenFileName(
        this, QString(), QString(), QStringLiteral("JPEG Image File (*.jpg *.Jpg);;JPEG Image File (*.jpeg *.Jpeg)"));
    if (!file.isEmpty())
        setPictureFile(signature, file);
}

// Only marks the stored picture for removal and blanks the label; the removal is left to the save.
void TFrmHY_CardEditorBase::clearPicture(bool signature)
{
    (signature ? m_pictures.signatureFile : m_pictures.photoFile).clear();
    (signature ? m_pictures.clearSignature : m_pictures.clearPhoto) = true;
    pictureLabel(signature)->clear();
}

void TFrmHY_CardEditorBase::capturePicture(bool signature)
{
    const QString file = CapturePhoto(ctx());
    // Both an empty name and "n" mean that no picture was taken, and the current one then stays.
    if (!file.isEmpty() && file != QLatin1String("n"))
        setPictureFile(signature, file);
}

// Gathers who, where and when for a save. Fields whose query is not open keep their defaults
// instead of stopping the save, and the time comes from the application's clock, taken at the
// moment of the call.
members::SaveStamp TFrmHY_CardEditorBase::saveStamp() const
{
    members::SaveStamp s;
    Dataset& login = ctx().pubDm().qryLogin;
    if (login.isOpen()) {
        s.operatorName = login.text(QStringLiteral("EmployeName"));
        s.hotelId = login.text(QStringLiteral("HotelID"));
        s.hotelName = login.text(QStringLiteral("HotelName"));
    }
    Dataset& config = ctx().cyDm().qrySys_Config;
    if (config.isOpen())
        s.mokuanId = config.text(QStringLiteral("MokuanID"));
    s.businessDate = CurBusinessDate;
    s.shiftName = CurShiftName;
    s.at = ctx().clock().now();
    return s;
}

// To be asked before work on the head office data; on false the user has already been told and the
// caller only has to return.
bool TFrmHY_CardEditorBase::headOfficeOpen()
{
    if (ctx().pubDm().openHeadOffice())
        return true;
    ctx().prompt().info(QStringLiteral("网络问题,不能连接总店数据库!"));
    return false;
}

// The handled keys return without reaching the base class, while all others are passed on so that
// its own keys go on working.
void TFrmHY_CardEditorBase::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F2:
        guard([this] { btnPreClick(); });
        return;
    case Qt::Key_F3:
        guard([this] { btnNextClick(); });
        return;
    case Qt::Key_F9:
        guard([this] { btnCardScanClick(); });
        return;
    default:
        TFrmPub_UntPopWin::keyPressEvent(event);
    }
}

} // namespace korvane
