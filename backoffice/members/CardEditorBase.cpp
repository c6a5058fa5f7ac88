#include "CardEditorBase.h"

#include "app/AppContext.h"
#include "db/ErrorLog.h"
#include "devices/CardReaders.h"
#include "devices/Devices.h"
#include "ui/EmployeePicker.h"
#include "ui/FieldBinder.h"
#include "ui/IdCardScan.h"
#include "ui/SupervisorAuth.h"
#include "ui/VideoCap.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

const QStringList& CardPaperTypes()
{
    static const QStringList kinds{QStringLiteral("身份证"), QStringLiteral("教师证"), QStringLiteral("军官证"),
                                   QStringLiteral("通行证"), QStringLiteral("渔民证"), QStringLiteral("护照")};
    return kinds;
}

CodeItems PlainCodeItems(const QStringList& texts)
{
    CodeItems items;
    for (const QString& t : texts)
        items << CodeItem{t, t};
    return items;
}

void ShowPicture(QLabel* label, const QByteArray& bytes)
{
    QPixmap pm;
    if (bytes.isEmpty() || !pm.loadFromData(bytes)) {
        label->clear();
        return;
    }
    label->setPixmap(pm.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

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

void TFrmHY_CardEditorBase::TimerFaKaAuitTimer()
{
    if (OpenedFrom != QLatin1String("Pre") || EditMode != QLatin1String("add"))
        return;
    Dataset& login = ctx().pubDm().qryLogin;
    if (login.isOpen() && login.text(QStringLiteral("isCardTimesAuit")) == QLatin1String("y"))
        return;
    if (ReadIniValue(QStringLiteral("Member"), QStringLiteral("isNeedZhuKaAudit")) != QLatin1String("y"))
        return;
    EditMode = QStringLiteral("mod"); // asked once
    TFrmSys_CardAuditLogin dlg(ctx(), this);
    dlg.AuditCode = QStringLiteral("CardAudit");
    ctx().dialogs().exec(dlg);
    AuditResult = dlg.AuditResult;
    if (AuditResult != QLatin1String("y")) {
        if (cardRows().state() == Dataset::State::Insert)
            cardRows().cancel();
        reject();
    }
}

void TFrmHY_CardEditorBase::browseCards(bool forward)
{
    Dataset& rows = cardRows();
    if (rows.isEditing()) {
        ctx().prompt().info(QStringLiteral("请先保存!"));
        return;
    }
    if (forward ? rows.next() : rows.prior())
        showCurrentCard();
}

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
    const QString file = idcardscan::photoFile(ctx().tempImageDir(), chipNumber());
    if (!file.isEmpty() && QFile::exists(file))
        setPictureFile(false, file);
}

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
        CardWritten = WriteMagCardNumber(ctx(), chipNo) ? QStringLiteral("y") : QStringLiteral("n");
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("writing a magnetic card"), e);
        CardWritten = QStringLiteral("n");
        ctx().prompt().info(QStringLiteral("写卡失败!"));
    }
}

std::optional<QString> TFrmHY_CardEditorBase::writeIcCard(const QString& chipNo, bool keepChip)
{
    const int kind = ConfiguredIcReader(ctx());
    if (kind == 0) {
        ctx().prompt().info(QStringLiteral("请在系统管理的系统设置中配置IC卡读卡器!"));
        return std::nullopt;
    }
    try {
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

QWidget* TFrmHY_CardEditorBase::addPicturePage(const QString& title, bool signature)
{
    auto* page = new QWidget;
    page->setObjectName(signature ? QStringLiteral("TabSheet3") : QStringLiteral("TabSheet2"));
    auto* box = new QVBoxLayout(page);
    auto* label = new QLabel;
    label->setObjectName(signature ? QStringLiteral("UnderWriteImg") : QStringLiteral("PhotoImg"));
    label->setFixedSize(320, 400);
    label->setFrameShape(QFrame::Box);
    label->setAlignment(Qt::AlignCenter);
    (signature ? UnderWriteImg : PhotoImg) = label;
    box->addWidget(label, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    const QString stem = signature ? QStringLiteral("QmImg") : QStringLiteral("ClientImg");
    auto button = [&](const QString& verb, const QString& caption, std::function<void()> f) {
        auto* b = new QPushButton(caption);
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

void TFrmHY_CardEditorBase::loadCardImages()
{
    resetPictures();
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

void TFrmHY_CardEditorBase::setPictureFile(bool signature, const QString& file)
{
    (signature ? m_pictures.signatureFile : m_pictures.photoFile) = file;
    (signature ? m_pictures.clearSignature : m_pictures.clearPhoto) = false;
    showPictureFile(signature, file);
}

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

void TFrmHY_CardEditorBase::clearPicture(bool signature)
{
    (signature ? m_pictures.signatureFile : m_pictures.photoFile).clear();
    (signature ? m_pictures.clearSignature : m_pictures.clearPhoto) = true;
    pictureLabel(signature)->clear();
}

void TFrmHY_CardEditorBase::capturePicture(bool signature)
{
    const QString file = CapturePhoto(ctx());
    if (!file.isEmpty() && file != QLatin1String("n"))
        setPictureFile(signature, file);
}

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

bool TFrmHY_CardEditorBase::headOfficeOpen()
{
    if (ctx().pubDm().openHeadOffice())
        return true;
    ctx().prompt().info(QStringLiteral("网络问题,不能连接总店数据库!"));
    return false;
}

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
