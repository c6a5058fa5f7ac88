/*
 * Reads a resident identity card through the reader driver, shows the holder and photo, and hands
 * the result to the opener. The opener sets CardKind, CardCode and CardRow first; showing the
 * window resets ReadFlag and starts the clock, and the read button runs the whole read. The
 * functions in idcardscan turn the card's raw texts into display texts and fill the row without
 * touching the window. ReadFlag becomes "y" only after a completed read, so the opener can tell a
 * read from a plain exit.
 */
#include "IdCardScan.h"

#include "devices/Devices.h"

#include <QBitmap>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

namespace idcardscan {

// The result goes both to the window and into the row's sex column, so the row holds these words
// and not the card's digit.
QString sexText(const QString& code)
{
    if (code == u"1")
        return QStringLiteral("男");
    if (code == u"2")
        return QStringLiteral("女");
    return QStringLiteral("未知");
}

QString birthText(const QString& d)
{
    // Cuts purely by position: "19900215" gives "1990-02-15".
    return d.mid(0, 4) + u'-' + d.mid(4, 2) + u'-' + d.mid(6, 2);
}

QString validityText(const QString& from, const QString& until)
{
    // Trimming makes the second date start at position 8 even if the texts are padded: "20150301"
    // and "20250301" join to 16 characters, and positions 8, 12 and 14 then give 2025, 03 and 01.
    const QString t = (from.trimmed() + until.trimmed()).left(16);
    return t.mid(0, 4) + QStringLiteral(" 年 ") + t.mid(4, 2) + QStringLiteral(" 月 ") +
           t.mid(6, 2) + QStringLiteral(" 日 ") + QStringLiteral("  至  ") + t.mid(8, 4) +
           QStringLiteral(" 年 ") + t.mid(12, 2) + QStringLiteral(" 月 ") + t.mid(14, 2) +
           QStringLiteral(" 日 ");
}

bool isExpired(const QString& validUntil, const QDate& today)
{
    // Text order equals date order because both sides are yyyymmdd: on 15 June 2024 "20240614"
    // sorts before "20240615" and is expired, while a card valid until that very day compares
    // equal and is not.
    return QString::compare(validUntil.trimmed(), today.toString(QStringLiteral("yyyyMMdd")),
                            Qt::CaseSensitive) < 0;
}

QString photoFile(const QString& folder, const QString& cardCode)
{
    // The card code names the file: nothing in it may lead out of the folder.
    const QString code = cardCode.trimmed();
    // Separators and colons could point to another folder or drive, and the leading dot rules out
    // "..". The empty result makes the caller skip saving.
    if (code.isEmpty() || code.contains(u'/') || code.contains(u'\\') || code.contains(u':') ||
        code.startsWith(u'.'))
        return {};
    return QDir(folder).filePath(code + QStringLiteral(".jpg"));
}

bool fillCardRow(Dataset& row, const QString& cardKind, const IdCardHolder& holder)
{
    // Kind and open state are checked before anything is written, so a refused call leaves the row
    // as it was.
    const bool member = cardKind == u"IdCard";
    if (!member && cardKind != u"JiFenCard" && cardKind != u"FuCard" && cardKind != u"JiCiCard")
        return false;
    if (!row.isOpen())
        return false;
    // A row already being edited is left in that state; only otherwise is edit mode started, which
    // the assignments below need.
    if (!row.isEditing())
        row.edit();
    // The member kind keeps the name in a different column from the other three kinds; the
    // remaining columns are shared by all four.
    row.setValue(member ? QStringLiteral("MemberName") : QStringLiteral("ClientName"), holder.name);
    row.setValue(QStringLiteral("sex"), sexText(holder.sexCode));
    row.setValue(QStringLiteral("birthday"), birthText(holder.birth));
    row.setValue(QStringLiteral("address"), holder.address);
    // PaperTypeID takes the kind of document as text and PaperTypeName takes its number, whatever
    // the column names suggest.
    row.setValue(QStringLiteral("PaperTypeID"), QStringLiteral("身份证"));
    row.setValue(QStringLiteral("PaperTypeName"), holder.number);
    return true;
}

} // namespace idcardscan

namespace {

QLineEdit* idScanEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setMinimumHeight(40);
    return e;
}

} // namespace

TFrmPub_IdCardScan::TFrmPub_IdCardScan(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmPub_IdCardScan"));
    setWindowTitle(QStringLiteral("身份证阅读信息"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    QFont f = font();
    f.setPointSize(13);
    setFont(f);

    auto* root = new QVBoxLayout(this);
    LblHint = new QLabel(this);
    LblHint->setObjectName(QStringLiteral("LblHint"));
    QFont hf = f;
    hf.setBold(true);
    LblHint->setFont(hf);
    LblHint->setStyleSheet(QStringLiteral("color: #1d5c8a;"));
    root->addWidget(LblHint);

    auto* grid = new QGridLayout;
    EdtName = idScanEdit(this, "EdtName");
    EdtSex = idScanEdit(this, "EdtSex");
    EdtNation = idScanEdit(this, "EdtNation");
    EdtBirthday = idScanEdit(this, "EdtBirthday");
    EdtAddress = idScanEdit(this, "EdtAddress");
    EdtIdCode = idScanEdit(this, "EdtIdCode");
    EdtDepartment = idScanEdit(this, "EdtDepartment");
    EdtValidity = idScanEdit(this, "EdtValidity");
    // Pairs each caption with its field; the position in this table is the grid row, so reordering
    // entries reorders the window.
    const struct {
        const char* caption;
        QLineEdit* edit;
    } rows[] = {
        {"姓    名", EdtName},       {"性    别", EdtSex},      {"民    族", EdtNation},
        {"出生日期", EdtBirthday},   {"住    址", EdtAddress},  {"公民身份号码", EdtIdCode},
        {"签发机关", EdtDepartment}, {"有效期限", EdtValidity},
    };
    int r = 0;
    for (const auto& row : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(row.caption), this), r, 0);
        grid->addWidget(row.edit, r, 1);
        ++r;
    }
    ImgPhoto = new QLabel(this);
    ImgPhoto->setObjectName(QStringLiteral("ImgPhoto"));
    ImgPhoto->setFixedSize(154, 190);
    ImgPhoto->setAlignment(Qt::AlignCenter);
    ImgPhoto->setFrameShape(QFrame::StyledPanel);
    // The photo sits in the third column and spans rows 0 to 4, beside the first five fields.
    grid->addWidget(ImgPhoto, 0, 2, 5, 1, Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    root->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    BtnRead = new QPushButton(QStringLiteral("读二代证信息"), this);
    BtnRead->setObjectName(QStringLiteral("BtnRead"));
    BtnExit = new QPushButton(QStringLiteral("退  出 ESC"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    for (QPushButton* b : {BtnRead, BtnExit}) {
        b->setMinimumSize(180, 60);
        // Push buttons in a QDialog are auto-default, so without this Enter could press one of
        // them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->insertStretch(0);
    root->addLayout(buttons);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // The dialog has its own size grip already, switched on above.
    StatusBar->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        StatusPanel[i] = new QLabel(StatusBar);
        StatusPanel[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // Only the middle panel stretches, so the status text gets the spare width between date
        // and time.
        StatusBar->addWidget(StatusPanel[i], i == 1 ? 1 : 0);
    }
    root->addWidget(StatusBar);

    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, [this] { updateClock(); });
    // Runs under guard so that a database error raised while the read is handled is shown and the
    // window stays usable.
    connect(BtnRead, &QPushButton::clicked, this, [this] { guard([this] { BtnReadClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });
    resize(720, 460);
}

void TFrmPub_IdCardScan::FormShow()
{
    // Runs on each showing, so a window shown again does not report the read of an earlier card.
    ReadFlag = QStringLiteral("n");
    StatusPanel[1]->setText(QStringLiteral("等待读卡！"));
    LblHint->setText(QStringLiteral("  请将二代省份证放置身份证阅读器读卡区！"));
    // Filled at once because the timer's first tick comes a second later.
    updateClock();
    m_clockTimer->start();
}

void TFrmPub_IdCardScan::updateClock()
{
    const QDateTime now = ctx().clock().now();
    // A fixed Chinese locale keeps the weekday name in Chinese whatever the system language is.
    const QLocale zh(QLocale::Chinese, QLocale::China);
    StatusPanel[0]->setText(now.toString(QStringLiteral("yyyy年MM月dd日")) + QStringLiteral("   ") +
                            zh.dayName(now.date().dayOfWeek(), QLocale::ShortFormat));
    StatusPanel[2]->setText(now.toString(QStringLiteral("HH:mm:ss")));
}

// Opens the port, reads one record, shows it, saves the photo and fills the caller's row, in that
// order. Each early return comes before ReadFlag is set, so a failed attempt never counts as a
// read.
void TFrmPub_IdCardScan::BtnReadClick()
{
    IdCardDriver& reader = ctx().devices().idCardReader();
    if (!reader.load()) {
        LblHint->setText(QStringLiteral("设备连接错误，请检查设备连接！"));
        return;
    }
    if (reader.openPort(IdCardPort) != 0) {
        LblHint->setText(QStringLiteral("设备连接错误，请检查设备连接！"));
        reader.closePort(IdCardPort);
        return;
    }
    // The destructor closes the port on every way out from here on, including the return after a
    // failed read and an exception.
    struct ClosePort {
        IdCardDriver& r;
        ~ClosePort() { r.closePort(IdCardPort); }
    } closeAtEnd{reader};

    reader.startFindIDCard(IdCardPort);
    reader.selectIDCard(IdCardPort);
    QByteArray record;
    // A failed read leaves the fields, photo and status of the previous card on screen, and the
    // operator can simply press the button again.
    if (reader.readMsg(IdCardPort, record) != 0)
        return;
    const IdCardHolder holder = IdCardHolder::fromRecord(record);

    // The image must be in memory before delPhotoFile is called below; both the display and the
    // later save work from this copy.
    const QImage photo(holder.photoFile);
    if (!photo.isNull()) {
        QPixmap shown = QPixmap::fromImage(photo);
        // The colour at pixel (5, 3) is taken as the background and made transparent. The size
        // test keeps that pixel inside the image, which needs at least 6 by 4 pixels.
        if (photo.width() > 5 && photo.height() > 3)
            shown.setMask(shown.createMaskFromColor(photo.pixelColor(5, 3)));
        // The label is fixed at 154 by 190, so the photo is scaled to fit 150 by 186 and stays
        // clear of the frame.
        ImgPhoto->setPixmap(shown.scaled(ImgPhoto->size() - QSize(4, 4), Qt::KeepAspectRatio,
                                         Qt::SmoothTransformation));
    } else {
        // Otherwise the previous holder's photo would stay beside the new holder's data.
        ImgPhoto->clear();
    }
    reader.sendSound(0);
    reader.delPhotoFile();

    EdtName->setText(holder.name);
    EdtSex->setText(idcardscan::sexText(holder.sexCode));
    EdtNation->setText(holder.nation);
    EdtBirthday->setText(idcardscan::birthText(holder.birth));
    EdtValidity->setText(idcardscan::validityText(holder.validFrom, holder.validUntil));
    // Only a warning: an expired card is still shown, saved and copied into the row.
    if (idcardscan::isExpired(holder.validUntil, ctx().clock().today()))
        ctx().prompt().warn(QStringLiteral("请注意：该身份证已过期！"));
    EdtAddress->setText(holder.address);
    EdtIdCode->setText(holder.number);
    EdtDepartment->setText(holder.authority);

    // The caller loads the photo from this file once the window has closed.
    const QString folder = ctx().tempImageDir();
    const QString file = idcardscan::photoFile(folder, CardCode);
    // A photo that cannot be saved is only logged; the read still completes and ReadFlag is still
    // set, so "y" does not promise that the file exists.
    if (file.isEmpty())
        qWarning("ID-card photo not saved: the card code cannot name a file");
    else if (photo.isNull() || !QDir().mkpath(folder) || !photo.save(file, "JPG", 90))
        qWarning("ID-card photo not saved to %s", qPrintable(file));
    ReadFlag = QStringLiteral("y");
    ctx().devices().beep(2800, 200);
    StatusPanel[1]->setText(QStringLiteral("身份信息显示完毕"));

    // Without a row the window only displays the card. The row comes last, so an error raised
    // while filling it finds the data already shown and ReadFlag already "y".
    if (CardRow)
        idcardscan::fillCardRow(*CardRow, CardKind, holder);
}

void TFrmPub_IdCardScan::BtnExitClick()
{
    // The clock is needed only while the window is visible; FormShow starts it again.
    m_clockTimer->stop();
    close();
}

} // namespace korvane
