/*
 * Issues stored-value cards in advance, before a customer is known: the operator picks medium and
 * card type, enters the amount received and confirms the credit. FormShow must have loaded the
 * card types and the business date first. Enter in the amount box computes the credit, and
 * btnOKClick then validates, gets the number onto or from the medium and books the card through
 * m_logic. The chosen medium and the configured reader together decide whether the chip number is
 * typed or read from the card. Validation, medium and booking follow in that order, so a failed
 * write books nothing.
 */
#include "PreIssue.h"

#include "app/AppContext.h"
#include "db/ErrorLog.h"
#include "devices/CardReaders.h"
#include "ui/FieldBinder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

namespace {
// Codes behind the medium buttons; writeMedium, chipTyped and EdtKaJieZhiClick compare against
// them.
const QString kIc = QStringLiteral("IC");
const QString kId = QStringLiteral("ID");
const QString kMag = QStringLiteral("CT");

// Gives an empty string when the login rows are not open, so a stamp field stays blank instead of
// reading a closed dataset.
QString loginText(AppContext& ctx, const char* column)
{
    Dataset& login = ctx.pubDm().qryLogin;
    return login.isOpen() ? login.text(QString::fromLatin1(column)) : QString();
}
} // namespace

TFrmHY_TiQianYuFaKa::TFrmHY_TiQianYuFaKa(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), qryCardType(&ctx.headOffice()), m_logic(ctx.branch(), ctx.headOffice())
{
    setObjectName(QStringLiteral("TFrmHY_TiQianYuFaKa"));
    setWindowTitle(QStringLiteral("充值卡预发卡"));
    setWindowFlag(Qt::FramelessWindowHint);
    resize(620, 420);
    setStyleSheet(QStringLiteral("QWidget { font-size: 18px; } QPushButton { min-height: 48px; }"));
    auto* box = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("充值卡预发卡"));
    title->setObjectName(QStringLiteral("LblTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 26px; font-weight: bold;"));
    box->addWidget(title);
    auto* grid = new QGridLayout;
    int row = 0;
    // Captures row by reference and raises it after placing the box, so the order of the calls
    // below is the order on screen.
    auto add = [&](const QString& caption, QWidget* w) {
        grid->addWidget(new QLabel(caption), row, 0);
        grid->addWidget(w, row++, 1);
    };
    EdtKaJieZhi = new RadioGroup(QString(),
                                 {{QStringLiteral("IC卡"), kIc}, {QStringLiteral("ID卡"), kId}, {QStringLiteral("磁条卡"), kMag}},
                                 nullptr, 3);
    EdtKaJieZhi->setObjectName(QStringLiteral("EdtKaJieZhi"));
    add(QStringLiteral("卡介质"), EdtKaJieZhi);
    CmbCardType = new QComboBox;
    CmbCardType->setObjectName(QStringLiteral("CmbCardType"));
    add(QStringLiteral("卡类型"), CmbCardType);
    auto edit = [&](const QString& caption, const QString& name) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        e->setContextMenuPolicy(Qt::NoContextMenu);
        add(caption, e);
        return e;
    };
    EdtCardCode = edit(QStringLiteral("卡芯编号"), QStringLiteral("EdtCardCode"));
    EdtAddMoney = edit(QStringLiteral("卡预收金额"), QStringLiteral("EdtAddMoney"));
    EdtCardValue = edit(QStringLiteral("卡预充金额"), QStringLiteral("EdtCardValue"));
    box->addLayout(grid);
    box->addStretch();
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("PgDn 预发卡"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnClose = new QPushButton(QStringLiteral("Esc 关闭"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClose);
    box->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, [this] { guard([this] { btnOKClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(EdtKaJieZhi, &RadioGroup::codeChanged, this, [this] { guard([this] { EdtKaJieZhiClick(); }); });
    // Push buttons in a QDialog are auto-default, so Enter in an input box would press one of them
    // and could issue the card too early.
    for (QPushButton* b : {btnOK, btnClose})
        b->setAutoDefault(false);
}

// Returning true swallows the key once the credit is computed; other keys and other boxes go on to
// the base class. Both the main Enter key and the one on the number pad are handled.
bool TFrmHY_TiQianYuFaKa::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the amount received computes the card value instead of moving on.
    if (watched == EdtAddMoney && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guard([this] { EdtAddMoneyKeyDown(); });
            return true;
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

void TFrmHY_TiQianYuFaKa::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    EdtKaJieZhi->setCode(kId);
    EdtCardCode->setFocus();
    guard([this] {
        // This return leaves just the lambda: the form stays up without card types, and the
        // business date is still checked below.
        if (!ctx().pubDm().openHeadOffice()) {
            ctx().prompt().info(QStringLiteral("网络问题,不能连接总店数据库!"));
            return;
        }
        members::StoredCardLogic::OpenCardTypes(qryCardType);
        CmbCardType->clear();
        // The blank first entry has empty data, which the later checks read as no type chosen, so
        // the operator has to pick one.
        CmbCardType->addItem(QString(), QString());
        for (int r = 0; r < qryCardType.rowCount(); ++r)
            CmbCardType->addItem(qryCardType.valueAt(r, QStringLiteral("CardTypeName")).toString(),
                                 qryCardType.valueAt(r, QStringLiteral("CardTypeID")));
    });
    if (!InitBusinessDate()) {
        // The service told the operator what is wrong; nothing can be booked without the day.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    // Called directly so that the chip box matches the initial medium whether or not setCode
    // raised a change signal.
    EdtKaJieZhiClick();
}

void TFrmHY_TiQianYuFaKa::FormClose()
{
    TFrmPub_UntLogoForm::FormClose();
    // Kept open until now because the amount and issue steps test these rows for being empty.
    qryCardType.close();
}

// Both keys are handled before the base class sees them, so PgDn and Esc do the same as the two
// buttons.
void TFrmHY_TiQianYuFaKa::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_PageDown) {
        guard([this] { btnOKClick(); });
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        btnCloseClick();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// With a chip card and reader setting 2 the number is read from the card itself, so the box is
// disabled and greyed. Other combinations expect it to be typed or swiped in.
void TFrmHY_TiQianYuFaKa::EdtKaJieZhiClick()
{
    const bool fromCard = EdtKaJieZhi->code() == kIc && ConfiguredIcReader(ctx()) == 2;
    EdtCardCode->setEnabled(!fromCard);
    EdtCardCode->setStyleSheet(fromCard ? QStringLiteral("background-color: #d4d0c8;") : QString());
}

// The credit depends on the card type, so without one the amount is set back to 0 and nothing is
// computed.
void TFrmHY_TiQianYuFaKa::EdtAddMoneyKeyDown()
{
    const QString typeId = CmbCardType->currentData().toString();
    if (typeId.isEmpty() || qryCardType.isEmpty()) {
        ctx().prompt().info(QStringLiteral("请先选卡类型!"));
        EdtAddMoney->setText(QStringLiteral("0"));
        return;
    }
    bool ok = false;
    const Money received = Money::fromString(EdtAddMoney->text().trimmed(), &ok);
    // Text that is not an amount leaves the credit as it was; btnOKClick reports the bad input
    // later.
    if (!ok)
        return;
    EdtCardValue->setText(members::CalcPreIssueCredit(ctx().branch(), typeId, received).toString(2));
    EdtCardValue->setFocus();
}

// Must agree with writeMedium: a true result means the typed number is used, so btnOKClick checks
// it beforehand.
bool TFrmHY_TiQianYuFaKa::chipTyped() const
{
    return EdtKaJieZhi->code() != kIc || ConfiguredIcReader(ctx()) == 1;
}

// Returns the number the card ends up with, or nothing if it could not be written, read or used.
// Magnetic cards and chip cards on reader 1 get the typed number written to them; an ID card needs
// no writing, so its number comes straight back.
std::optional<QString> TFrmHY_TiQianYuFaKa::writeMedium(const QString& typedChip)
{
    const QString medium = EdtKaJieZhi->code();
    if (medium == kMag)
        return WriteMagCardNumber(ctx(), typedChip) ? std::optional<QString>(typedChip) : std::nullopt;
    if (medium != kIc)
        return typedChip;
    if (ConfiguredIcReader(ctx()) == 1)
        return WriteIcCardNumber(ctx(), typedChip) ? std::optional<QString>(typedChip) : std::nullopt;
    // A contactless card is its serial number: it must be free before the card is used.
    const std::optional<QString> serial = ReadRfCardNumber(ctx());
    if (!serial)
        return std::nullopt;
    EdtCardCode->setText(*serial);
    // btnOKClick tests typed numbers only, so a serial read here needs its own lookup. The box
    // already shows it, which lets the operator see which card was refused.
    if (members::ChipNumberTaken(ctx().headOffice(), *serial)) {
        ctx().prompt().info(QStringLiteral("该卡已发卡,请核查!"));
        return std::nullopt;
    }
    return serial;
}

void TFrmHY_TiQianYuFaKa::btnOKClick()
{
    const QString typeId = CmbCardType->currentData().toString();
    if (typeId.isEmpty() || qryCardType.isEmpty()) {
        ctx().prompt().info(QStringLiteral("请选择卡类型!"));
        return;
    }
    bool ok = false;
    const Money received = Money::fromString(EdtAddMoney->text().trimmed(), &ok);
    // Zero is accepted as an amount received; empty, unreadable and negative input is not.
    if (EdtAddMoney->text().trimmed().isEmpty() || !ok || received < Money()) {
        ctx().prompt().info(QStringLiteral("卡预收金额输入不正确!"));
        return;
    }
    const Money credited = Money::fromString(EdtCardValue->text().trimmed(), &ok);
    // The credit box is normally filled by pressing Enter in the amount box, hence a message that
    // asks for just that.
    if (EdtCardValue->text().trimmed().isEmpty() || !ok || credited < Money()) {
        ctx().prompt().info(QStringLiteral("卡预收金额输入后回车!"));
        return;
    }
    // No reader configured: a chip card can be neither written nor read.
    if (EdtKaJieZhi->code() == kIc && ConfiguredIcReader(ctx()) == 0) {
        ctx().prompt().info(QStringLiteral("请在系统管理的系统设置中配置IC卡读卡器!"));
        return;
    }
    // Needed before ChipNumberTaken, which looks the number up at the head office.
    if (!ctx().pubDm().openHeadOffice()) {
        ctx().prompt().info(QStringLiteral("网络问题,不能连接总店数据库!"));
        return;
    }
    const bool typed = chipTyped();
    const QString chip = EdtCardCode->text().trimmed();
    // A number from a contactless card is not known yet at this point, so these checks are left to
    // writeMedium.
    if (typed) {
        if (chip.isEmpty()) {
            ctx().prompt().info(QStringLiteral("请先在卡芯编号输入框中刷卡!"));
            EdtCardCode->setFocus();
            return;
        }
        if (members::ChipNumberTaken(ctx().headOffice(), chip)) {
            ctx().prompt().info(QStringLiteral("该卡已发卡,请核查!"));
            EdtCardCode->setFocus();
            return;
        }
    }
    // When the number is not typed, chip may be empty or left over from an earlier card;
    // writeMedium does not use it in that case.
    if (const std::optional<QString> number = writeMedium(chip)) {
        members::PreIssueRequest rq;
        // Takes the number returned by writeMedium, not the box text, since the two can differ for
        // a contactless card.
        rq.chipNo = *number;
        rq.cardTypeId = typeId;
        rq.cardTypeName = CmbCardType->currentText();
        rq.received = received;
        rq.credited = credited;
        rq.stamp.operatorName = loginText(ctx(), "EmployeName");
        rq.stamp.hotelId = loginText(ctx(), "HotelID");
        rq.stamp.hotelName = loginText(ctx(), "HotelName");
        Dataset& config = ctx().cyDm().qrySys_Config;
        rq.stamp.mokuanId = config.isOpen() ? config.text(QStringLiteral("MokuanID")) : QString();
        rq.stamp.businessDate = CurBusinessDate;
        rq.stamp.at = ctx().clock().now();
        rq.cksn = NextSerialToday(rq.stamp.hotelId);
        rq.station = ctx().machineName();
        // ChipTaken is still possible after the earlier lookup, as another station may issue the
        // same number in between. Outcomes not named here end in the general failure message.
        switch (m_logic.Issue(rq)) {
        case members::PreIssueOutcome::Issued:
            ctx().prompt().info(QStringLiteral("预发卡成功!"));
            break;
        case members::PreIssueOutcome::ChipTaken:
            ctx().prompt().info(QStringLiteral("该卡已发卡,请核查!"));
            break;
        default:
            ctx().prompt().info(QStringLiteral("预发卡失败!"));
        }
    }
    // Runs after success and failure alike, so the next card can be swiped at once. Card type and
    // both amounts stay, which suits a batch of equal cards; the early returns above leave the
    // number in place.
    if (typed) {
        EdtCardCode->clear();
        EdtCardCode->setFocus();
    }
}

} // namespace korvane
