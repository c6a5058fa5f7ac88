/*
 * Lets the operator edit this machine's ticket settings, with each control tied to a column of one
 * dataset row through a FieldBinder. The constructor lays out the radio groups, the hours edit and
 * the check boxes first and binds them at the end, once they exist. Edits therefore land in the
 * row, and the save handler checks and posts that row instead of reading the controls. The hours
 * edit floats over a radio button's caption, and an event filter on that button keeps it in place.
 */
#include "MpConfig.h"

#include "app/AppContext.h"
#include "services/DataServices.h"
#include "ui/FieldBinder.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Caption first, stored code second: the column holds y or n, whatever the buttons show.
const CodeItems kYesNo{{QStringLiteral("是"), QStringLiteral("y")}, {QStringLiteral("否"), QStringLiteral("n")}};
// These codes are the texts gatePortNumber turns into 1 to 4; any other text counts there as port
// 1.
const CodeItems kPorts{{QStringLiteral("com1"), QStringLiteral("com1")},
                       {QStringLiteral("com2"), QStringLiteral("com2")},
                       {QStringLiteral("com3"), QStringLiteral("com3")},
                       {QStringLiteral("com4"), QStringLiteral("com4")}};

} // namespace

TFrmMp_Config::TFrmMp_Config(AppContext& ctx, QWidget* parent) : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmMp_Config"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("#TFrmMp_Config { border: 1px solid #6b8fb5; background: #f4f7fb; }"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral(">> 本机系统变量设置，只对本计算机有效 "), this);
    heading->setObjectName(QStringLiteral("LblHeading"));
    heading->setStyleSheet(QStringLiteral("font-weight: bold; color: #1d4f86; padding: 4px;"));
    layout->addWidget(heading);

    auto* tickets = new QGroupBox(QStringLiteral("门票参数"), this);
    tickets->setObjectName(QStringLiteral("GrpTicket"));
    auto* grid = new QGridLayout(tickets);
    // Both helpers capture locals by reference, so they may be called only while the constructor
    // runs. placeHours below outlives it and captures by value for that reason.
    auto addRow = [&](int row, const QString& label, RadioGroup* group) {
        auto* l = new QLabel(label, tickets);
        grid->addWidget(l, row, 0);
        grid->addWidget(group, row, 1);
    };
    auto radio = [&](const QString& name, const CodeItems& items, int columns) {
        auto* g = new RadioGroup(QString(), items, tickets, columns);
        g->setObjectName(name);
        return g;
    };
    isRemoteID = radio(QStringLiteral("isRemoteID"), kYesNo, 2);
    isRemoteIDCom = radio(QStringLiteral("isRemoteIDCom"), kPorts, 4);
    isRemoteTmk = radio(QStringLiteral("isRemoteTmk"), kYesNo, 2);
    isRemoteTmkCom = radio(QStringLiteral("isRemoteTmkCom"), kPorts, 4);
    // placeHours measures the text before the blank and the run of spaces itself, so a change to
    // the second caption has to be made there as well.
    MpCheckTimeMode = radio(QStringLiteral("MpCheckTimeMode"),
                            {{QStringLiteral("售票的当日内有效"), QStringLiteral("d")},
                             {QStringLiteral("在售票后的        小时内有效"), QStringLiteral("h")}},
                            1);
    addRow(0, QStringLiteral("ID卡门票是否采用DV2000或DV2011\n来远程感应验ID卡门票"), isRemoteID);
    addRow(1, QStringLiteral("DV2000或DV2011对应的485转换器\n连接电脑的COM口"), isRemoteIDCom);
    addRow(2, QStringLiteral("条码卡门票是否采用远程扫描验票"), isRemoteTmk);
    addRow(3, QStringLiteral("条码卡远程验票对应的485转换器\n连接电脑的COM口"), isRemoteTmkCom);
    addRow(4, QStringLiteral("门票的有效时长"), MpCheckTimeMode);

    // The hours edit sits in the blank of the second choice's caption.
    CheckTimeInHours = new QLineEdit(MpCheckTimeMode);
    CheckTimeInHours->setObjectName(QStringLiteral("CheckTimeInHours"));
    // A lower bound of 0 keeps a minus sign from being typed. It does not cover a negative value
    // already in the row, which BtnSaveClick tests for.
    CheckTimeInHours->setValidator(new QIntValidator(0, 99999, CheckTimeInHours));
    CheckTimeInHours->setAlignment(Qt::AlignCenter);
    CheckTimeInHours->setFrame(false);
    CheckTimeInHours->setStyleSheet(QStringLiteral("border-bottom: 1px solid #6b8fb5; background: white;"));
    // Index 1 is the hours choice because the items above list d first and h second.
    QRadioButton* hoursChoice = MpCheckTimeMode->buttons().at(1);
    // Works from the button's current font and style, so the edit fits whatever size the caption
    // is drawn at. The button's position and move() are both relative to a parent, so the sum
    // holds only while the button and the edit share one.
    auto placeHours = [this, hoursChoice] {
        const QFontMetrics fm = hoursChoice->fontMetrics();
        QStyleOptionButton opt;
        opt.initFrom(hoursChoice);
        const QRect label = hoursChoice->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, hoursChoice);
        const int gap = fm.horizontalAdvance(QStringLiteral("        "));
        // Two pixels less than the blank, but at least 24: a blank of 40 pixels gives an edit 38
        // wide, and the offset of 1 below leaves a pixel free on either side.
        CheckTimeInHours->setFixedSize(qMax(24, gap - 2), fm.height() + 2);
        CheckTimeInHours->move(hoursChoice->x() + label.x() + fm.horizontalAdvance(QStringLiteral("在售票后的")) + 1,
                               hoursChoice->y() + (hoursChoice->height() - CheckTimeInHours->height()) / 2);
        // Keeps the edit above the radio button it overlaps.
        CheckTimeInHours->raise();
    };
    // The edit is not placed here: the button's Move and Resize events, raised when it is laid
    // out, do that. m_placeHours must be set before the first of them, as calling an empty
    // std::function throws.
    hoursChoice->installEventFilter(this);
    m_placeHours = placeHours;
    layout->addWidget(tickets);

    auto* voices = new QGroupBox(QStringLiteral("声音提示"), this);
    voices->setObjectName(QStringLiteral("GrpVoice"));
    auto* vl = new QHBoxLayout(voices);
    isSkFaileVoice = new QCheckBox(QStringLiteral("验票失败是否提示"), voices);
    isSkFaileVoice->setObjectName(QStringLiteral("isSkFaileVoice"));
    isSkSuccessVoice = new QCheckBox(QStringLiteral("验票成功是否提示"), voices);
    isSkSuccessVoice->setObjectName(QStringLiteral("isSkSuccessVoice"));
    vl->addWidget(isSkFaileVoice);
    vl->addWidget(isSkSuccessVoice);
    vl->addStretch();
    layout->addWidget(voices);

    BtnSave = new QPushButton(QStringLiteral("保存"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnExit = new QPushButton(QStringLiteral("退出"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    for (QPushButton* b : {BtnSave, BtnExit}) {
        // Push buttons in a dialog are auto-default, so Enter in the hours edit would otherwise
        // press one of them.
        b->setAutoDefault(false);
        b->setMinimumSize(96, 36);
    }
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { guard([this] { BtnExitClick(); }); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnExit);
    layout->addLayout(buttons);

    // The binder gets the address of the data module's own dataset, the same one GateService is
    // built on, so a click reaches the server without a copy step.
    m_binder = new FieldBinder(&ctx.cyDm().qrySys_LocalConfig, this);
    m_binder->bindRadio(isRemoteID, QStringLiteral("isRemoteID"));
    m_binder->bindRadio(isRemoteIDCom, QStringLiteral("isRemoteIDCom"));
    m_binder->bindRadio(isRemoteTmk, QStringLiteral("isRemoteTmk"));
    m_binder->bindRadio(isRemoteTmkCom, QStringLiteral("isRemoteTmkCom"));
    m_binder->bindRadio(MpCheckTimeMode, QStringLiteral("MpCheckTimeMode"));
    m_binder->bindInteger(CheckTimeInHours, QStringLiteral("CheckTimeInHours"));
    m_binder->bindCheck(isSkFaileVoice, QStringLiteral("isSkFaileVoice"));
    m_binder->bindCheck(isSkSuccessVoice, QStringLiteral("isSkSuccessVoice"));
}

// Places the edit again whenever the button moves or changes size. The event is passed on, so the
// button still handles it, and moving the edit does not move the button, so this cannot loop.
bool TFrmMp_Config::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        m_placeHours();
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

// Validates the row, then posts it if an edit is open. With no open edit there is nothing to store
// and success is reported at once; a DbError is logged and shown, and the window stays open.
void TFrmMp_Config::BtnSaveClick()
{
    Dataset& row = ctx().cyDm().qrySys_LocalConfig;
    // A negative number of hours would put the start of the window after now and refuse
    // every ticket at the door.
    if (row.integer(QStringLiteral("CheckTimeInHours")) < 0) {
        // Returning here leaves the edit open and unposted, so the stored row keeps its former
        // hours until the operator corrects the field.
        ctx().prompt().warn(QStringLiteral("门票的有效时长不能小于0小时!"));
        CheckTimeInHours->setFocus();
        return;
    }
    try {
        if (row.isEditing())
            row.post();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("saving the gate settings"), e);
        ctx().prompt().error(QStringLiteral("保存失败!"));
        return;
    }
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

void TFrmMp_Config::BtnExitClick()
{
    close();
}

} // namespace korvane
