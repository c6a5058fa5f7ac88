/*
 * Loads client types, clients, business cards with drawn pictures, and a few points exchanges.
 * Daily serials are drawn from the branch database, while the client and card rows go to the head
 * office in one transaction. The keys returned for the type rows are what link the clients and
 * cards to their types, so types are inserted first. Once that transaction is committed, the
 * exchanges are posted one by one through the desk's own logic, which works on both databases.
 */
#include "ClientDemo.h"

#include "DemoDay.h"

#include "db/Dataset.h"
#include "db/Db.h"
#include "frontdesk/memberdesk/JiFenExchangeLogic.h"
#include "services/HeadOfficeSerials.h"
#include "services/SerialNumbers.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <stdexcept>

namespace korvane {

namespace {

// A business card as a scanned picture would show it.
QByteArray cardPicture(const QString& name, const QString& duty, const QString& corp, const QString& phone)
{
    // Draws on a fixed 720 by 420 canvas and returns it as JPEG bytes, ready to be stored in the
    // image column. The text boxes have fixed places and sizes, so a much longer name or company
    // would not fit its line.
    QImage img(720, 420, QImage::Format_RGB32);
    img.fill(QColor(250, 247, 240));
    QPainter p(&img);
    p.setPen(QColor(150, 40, 40));
    p.drawRect(16, 16, 688, 388);
    QFont f = p.font();
    f.setPixelSize(30);
    // The painter keeps a copy of the font, so each change to f takes effect only after another
    // setFont.
    p.setFont(f);
    p.drawText(QRect(40, 40, 640, 50), Qt::AlignLeft, corp);
    f.setPixelSize(56);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(40, 140, 640, 80), Qt::AlignLeft, name);
    f.setPixelSize(28);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(40, 230, 640, 40), Qt::AlignLeft, duty);
    p.drawText(QRect(40, 320, 640, 40), Qt::AlignLeft, QStringLiteral("电话: ") + phone);
    // Painting has to be finished before the image is saved below.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPEG", 85);
    return bytes;
}

} // namespace

// Expects the member card 8000001 and the points card 8100001 to be loaded already; without them
// the exchanges at the end are left out, while the clients and business cards do not depend on
// them.
void loadClientDemoRows(Db& branch, Db& ho, const QString& hotelId, const dbtool::DemoDay& demo)
{
    const QDate today = demo.business();
    const QString date = today.toString(QStringLiteral("yyyy-MM-dd"));
    // Three separate draws: one for types, one for clients and one for business cards. They are
    // taken from the branch database before the head-office transaction opens.
    const SerialDraw types = BranchDailySerials(branch, QStringLiteral("MPType"), today);
    const SerialDraw clients = BranchDailySerials(branch, QStringLiteral("CS"), today);
    const SerialDraw cards = BranchDailySerials(branch, QStringLiteral("MP"), today);

    Db::Transaction tx(ho);
    // The returned key is kept because the clients below store it as their ClientTypeID. The same
    // draw numbers the business card types further down, though those live in another table.
    const QString banquet = InsertUnderFreeSerial(
        ho, types, QStringLiteral("HY_InitInfo"), QStringLiteral("InfoCode"),
        {{QStringLiteral("InfoTypeID"), QStringLiteral("FHY")},
         {QStringLiteral("InfoName"), QStringLiteral("宴会客户")},
         {QStringLiteral("HotelID"), hotelId}});
    const QString partner = InsertUnderFreeSerial(
        ho, types, QStringLiteral("HY_InitInfo"), QStringLiteral("InfoCode"),
        {{QStringLiteral("InfoTypeID"), QStringLiteral("FHY")},
         {QStringLiteral("InfoName"), QStringLiteral("团队客户")},
         {QStringLiteral("HotelID"), hotelId}});
    const struct {
        const char *name, *sex, *occasion, *level, *mobile, *email;
        // True files the client under the banquet type, false under the type held in partner.
        bool banquet;
    } people[] = {
        {"王建国", "男", "寿宴", "贵宾", "13611110001", "wangjg@example.com", true},
        {"李晓燕", "女", "婚宴", "常客", "13611110002", "lixy@example.com", true},
        {"赵志远", "男", "生日宴", "普通", "13611110003", "", true},
        {"华泰旅行社", "男", "旅游宴", "常客", "0571-86660001", "hts@example.com", false},
    };
    for (const auto& c : people)
        InsertUnderFreeSerial(ho, clients, QStringLiteral("HY_ClientService"),
                              QStringLiteral("ClientServiceID"),
                              {{QStringLiteral("ClientName"), QString::fromUtf8(c.name)},
                               {QStringLiteral("Sex"), QString::fromUtf8(c.sex)},
                               {QStringLiteral("Birthday"), QStringLiteral("1978-05-18")},
                               {QStringLiteral("CreateDateTime"), date},
                               {QStringLiteral("ClientServiceType"), QString::fromUtf8(c.occasion)},
                               {QStringLiteral("ClientLevel"), QString::fromUtf8(c.level)},
                               {QStringLiteral("ClientTypeID"), c.banquet ? banquet : partner},
                               {QStringLiteral("Mobile"), QString::fromUtf8(c.mobile)},
                               {QStringLiteral("Email"), QString::fromUtf8(c.email)},
                               {QStringLiteral("Address"), QStringLiteral("杭州市西湖区文三路88号")},
                               {QStringLiteral("HotelID"), hotelId}});

    const QString business = InsertUnderFreeSerial(
        ho, types, QStringLiteral("HY_CallingCardType"), QStringLiteral("CallingCardTypeID"),
        {{QStringLiteral("CallingCardTypeName"), QStringLiteral("合作伙伴")},
         {QStringLiteral("HotelID"), hotelId}});
    const QString supplier = InsertUnderFreeSerial(
        ho, types, QStringLiteral("HY_CallingCardType"), QStringLiteral("CallingCardTypeID"),
        {{QStringLiteral("CallingCardTypeName"), QStringLiteral("供应商")},
         {QStringLiteral("HotelID"), hotelId}});
    const struct {
        const char *name, *sex, *duty, *corp, *mobile, *phone;
        // This flag is not related to the variable partner above, which holds a client type. True
        // here selects the card type in business, false the one in supplier.
        bool partner;
    } contacts[] = {
        {"周文斌", "男", "总经理", "钱塘会展有限公司", "13922220001", "0571-87770001", true},
        {"孙丽华", "女", "市场总监", "西溪旅游集团", "13922220002", "0571-87770002", true},
        {"吴国栋", "男", "销售经理", "清泉洗涤用品厂", "13922220003", "0571-87770003", false},
    };
    // The picture is drawn from the same fields that are stored as text, so the image and the
    // record always agree.
    for (const auto& c : contacts)
        InsertUnderFreeSerial(
            ho, cards, QStringLiteral("HY_CallingCard"), QStringLiteral("CardCode"),
            {{QStringLiteral("Name"), QString::fromUtf8(c.name)},
             {QStringLiteral("Sex"), QString::fromUtf8(c.sex)},
             {QStringLiteral("Birthday"), QStringLiteral("1975-09-01")},
             {QStringLiteral("CallingCardTypeID"), c.partner ? business : supplier},
             {QStringLiteral("Duty"), QString::fromUtf8(c.duty)},
             {QStringLiteral("CorpName"), QString::fromUtf8(c.corp)},
             {QStringLiteral("Mobile"), QString::fromUtf8(c.mobile)},
             {QStringLiteral("Phone"), QString::fromUtf8(c.phone)},
             {QStringLiteral("Email"), QString()},
             {QStringLiteral("mpImage"),
              cardPicture(QString::fromUtf8(c.name), QString::fromUtf8(c.duty),
                          QString::fromUtf8(c.corp), QString::fromUtf8(c.phone))},
             {QStringLiteral("CreateDate"), date},
             {QStringLiteral("HotelID"), hotelId}});
    // Committed before the exchanges start, so this transaction is no longer open on the
    // head-office database while they are posted.
    tx.commit();

    // Points exchanged this morning: a drink from the bar, cash onto a stored-value card
    // and a massage oil for a points card.
    const struct {
        // A gift exchange names an item, its number and price; a cash exchange leaves these empty
        // or 0 and gives the cash amount. The second row, for example, trades 50 points for 10 in
        // cash. The minute places each exchange after ten o'clock.
        const char *group, *card, *mode, *item, *itemName, *flag;
        int number, price, points, cash, minute;
    } exchanges[] = {
        {"IdCard", "8000001", memberdesk::GiftMode, "YL001", "矿泉水550ml", "WAT", 2, 5, 20, 0, 5},
        {"IdCard", "8000001", memberdesk::CashMode, "", "", "", 0, 0, 50, 10, 20},
        {"JiFenCard", "8100001", memberdesk::GiftMode, "YL002", "冰红茶", "WAT", 1, 6, 10, 0, 40},
    };
    Dataset log(&ho);
    log.open(QStringLiteral("SELECT * FROM Cs_JiFenProductLog WHERE OpLsh = ''"));
    // The dataset is told which table its rows go to and that OpLsh is their key; each exchange
    // then appends one row to it.
    log.setUpdateTarget(QStringLiteral("Cs_JiFenProductLog"), {QStringLiteral("OpLsh")});
    CardPosting posting;
    for (const auto& e : exchanges) {
        // A new input for each exchange, so that nothing from the one before, such as its item, is
        // carried over.
        memberdesk::ExchangeInput in;
        in.card = memberdesk::LookUpExchangeCard(ho, QLatin1String(e.group), QLatin1String(e.card));
        // A card that is not there is skipped quietly, unlike a refused posting, which throws. The
        // check comes before a serial is drawn or a log row appended, so a skipped exchange leaves
        // neither behind.
        if (!in.card.found)
            continue;
        in.mode = QString::fromUtf8(e.mode);
        in.itemCode = QString::fromUtf8(e.item);
        in.itemName = QString::fromUtf8(e.itemName);
        in.itemFlag = QString::fromUtf8(e.flag);
        in.warehouseId = QStringLiteral("002");
        in.number = Money::fromInt(e.number);
        in.price = Money::fromInt(e.price);
        in.jiFen = Money::fromInt(e.points);
        in.cash = Money::fromInt(e.cash);
        in.createDate = date;
        in.businessDate = date;
        // The minute is padded to two digits, so 5 becomes 10:05 and not 10:5. The shift and the
        // log key below are both derived from this time.
        in.at = demo.at(QStringLiteral("10:%1").arg(e.minute, 2, 10, QLatin1Char('0')));
        in.shiftName = demo.shift(QStringLiteral("SN"), in.at);
        in.hotelId = hotelId;
        in.hotelName = QStringLiteral("云泉温泉会所");
        in.operatorName = QStringLiteral("系统管理员");
        in.mokuanId = QStringLiteral("SN");
        in.station = QStringLiteral("DEMO");
        in.cksn = nextSerial(branch, hotelId, today, 4);
        // The log row has to be appended and given its key and operator before posting, because
        // PostExchange receives the dataset with this row as the current one.
        log.append();
        log.setValue(QStringLiteral("OpLsh"), memberdesk::FreeExchangeKey(ho, hotelId, in.at));
        log.setValue(QStringLiteral("Operator"), in.operatorName);
        const memberdesk::ExchangeOutcome out = memberdesk::PostExchange(branch, ho, posting, log, in);
        if (!out.ok())
            throw std::runtime_error(("demo points exchange: " + out.message).toStdString());
    }
}

} // namespace korvane
