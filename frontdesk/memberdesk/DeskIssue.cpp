/*
 * Finds a card that was prepared in advance by its chip number and opens the member editor to
 * activate it. The number is typed or comes from a magnetic or IC reader, and each way ends in
 * FindPreIssuedCard. That method opens the card in the shared member dataset, lets only a waiting
 * card through to the editor, and closes the dataset when it is done.
 */
#include "DeskIssue.h"

#include "PreIssuedCardLookup.h"
#include "app/AppContext.h"
#include "backoffice/members/MemberDetail.h"
#include "db/ErrorLog.h"
#include "devices/CardReaders.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

TFrmHY_QianTaiDkFk::TFrmHY_QianTaiDkFk(AppContext& ctx, QWidget* parent) : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmHY_QianTaiDkFk"));
    setWindowTitle(QStringLiteral("充值卡调卡发卡"));
    resize(640, 320);
    // A touch screen: read from a step away, pressed with a finger.
    setStyleSheet(QStringLiteral("QWidget { font-size: 24px; } QPushButton { min-height: 64px; min-width: 150px; }"
                                 " QLineEdit { min-height: 52px; }"));
    // Enter in the number field has to start the search through returnPressed instead of moving
    // the focus on.
    setEnterMovesFocus(false);
    auto* box = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("充值卡调卡发卡"));
    title->setObjectName(QStringLiteral("LblTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 30px; font-weight: bold;"));
    box->addWidget(title);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("卡芯编号")));
    EdtCardCode = new QLineEdit;
    EdtCardCode->setObjectName(QStringLiteral("EdtCardCode"));
    EdtCardCode->setContextMenuPolicy(Qt::NoContextMenu);
    row->addWidget(EdtCardCode, 1);
    box->addLayout(row);
    box->addStretch();
    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        // A pressed button leaves the focus in the number field, so the next number can be entered
        // straight away. With auto-default off as well, Enter does not press a button.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnWriteToCard = button(QStringLiteral("btnWriteToCard"), QStringLiteral("读磁条卡"));
    btnReadIcCard = button(QStringLiteral("btnReadIcCard"), QStringLiteral("读IC卡"));
    buttons->addStretch();
    btnClose = button(QStringLiteral("btnClose"), QStringLiteral("Esc 关闭"));
    box->addLayout(buttons);
    connect(EdtCardCode, &QLineEdit::returnPressed, this, [this] { guard([this] { FindPreIssuedCard(); }); });
    connect(btnWriteToCard, &QPushButton::clicked, this, [this] { guard([this] { btnWriteToCardClick(); }); });
    connect(btnReadIcCard, &QPushButton::clicked, this, [this] { guard([this] { btnReadIcCardClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
}

void TFrmHY_QianTaiDkFk::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    EdtCardCode->setFocus();
}

void TFrmHY_QianTaiDkFk::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        btnCloseClick();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

void TFrmHY_QianTaiDkFk::FindPreIssuedCard()
{
    const QString chip = EdtCardCode->text().trimmed();
    // Set before the checks, so the field is ready for another number whichever way the method
    // returns.
    EdtCardCode->setFocus();
    if (chip.isEmpty())
        return;
    if (!ctx().pubDm().openHeadOffice()) {
        ctx().prompt().info(QStringLiteral("网络问题,不能连接总店数据库!"));
        return;
    }
    Dataset& member = ctx().cwDm().qryMember;
    // The card rows are the editor's only while it is open: an activation it did not save
    // goes with them.
    struct CloseAfter {
        // The destructor closes the rows on every way out: an early return, the end of the editor,
        // or an exception.
        Dataset& rows;
        ~CloseAfter() { rows.close(); }
    } closeAfter{member};
    switch (memberdesk::OpenPreIssuedCard(member, chip)) {
    case memberdesk::PreIssuedCard::Missing:
        ctx().prompt().info(QStringLiteral("该卡没有预发卡!"));
        return;
    case memberdesk::PreIssuedCard::AlreadyIssued:
        ctx().prompt().info(QStringLiteral("该卡已发卡!"));
        return;
    case memberdesk::PreIssuedCard::Waiting:
        break;
    }
    TFrmHy_MemberDetail dlg(ctx(), this);
    // These fields are set before the dialog runs. The editor gets no card number from here: it
    // works on the row that OpenPreIssuedCard left open in qryMember.
    dlg.EditMode = QStringLiteral("mod");
    dlg.OpenedFrom = QStringLiteral("mod");
    dlg.ActivatePreIssued = QStringLiteral("y");
    ctx().dialogs().exec(dlg);
    EdtCardCode->setFocus();
}

void TFrmHY_QianTaiDkFk::btnWriteToCardClick()
{
    try {
        const std::optional<QString> number = ReadMagCardNumber(ctx());
        // No number was read: the field keeps its text and no search is made.
        if (!number)
            return;
        EdtCardCode->setText(number->trimmed());
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("reading a magnetic card"), e);
        return;
    }
    // Outside the try, so an error in the search is not logged as a reader failure.
    FindPreIssuedCard();
}

void TFrmHY_QianTaiDkFk::btnReadIcCardClick()
{
    // Declared outside the try so that only the reading is covered by it. A failed read is logged
    // and reported, while a read without a number ends silently.
    std::optional<QString> number;
    try {
        number = ReadIcOrRfCardNumber(ctx(), RfAuthText::Card);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("reading an IC card"), e);
        ctx().prompt().info(QStringLiteral("读卡失败!"));
        return;
    }
    if (!number)
        return;
    EdtCardCode->setText(number->trimmed());
    FindPreIssuedCard();
}

} // namespace korvane
