/*
 * Builds editor pages out of caption and control pairs placed in a grid from left to right,
 * wrapping when a row is full. The typed helpers share one pattern: create the control, give it
 * its object name, bind it to a column through the shared binder, then pass it to the placement
 * step, which moves the row and column cursor. Controls therefore appear in the order of the
 * calls, and inserting a call shifts whatever follows it. The password box is the exception that
 * skips the binder. The personal data page at the end is built with the same helpers, two controls
 * to a row.
 */
#include "CardFormLayout.h"

#include "CardEditorBase.h"
#include "ui/FieldBinder.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korvane {

// The grid is installed on the page and belongs to it, so this object can be a short-lived local
// while the controls live on. The binder is kept by reference and has to outlive the helper calls.
CardFormLayout::CardFormLayout(QWidget* page, FieldBinder& binder, int perRow)
    : m_grid(new QGridLayout(page)), m_binder(binder), m_perRow(perRow)
{
}

// Each logical column takes two grid columns, caption then control. At three per row, m_col 1 puts
// the caption in grid column 2 and the control in 3; a span of 2 from m_col 0 stretches the
// control over grid columns 1 to 3. The control needs no parent beforehand, because the page's
// layout adopts it here.
QWidget* CardFormLayout::add(const QString& caption, QWidget* w, int span)
{
    // A control that no longer fits moves down whole: with three per row and m_col 2, a span of 2
    // gives 4 and starts a new row, leaving the last place empty.
    if (m_col + span > m_perRow)
        newRow();
    m_lastLabel = new QLabel(caption);
    m_grid->addWidget(m_lastLabel, m_row, m_col * 2);
    m_grid->addWidget(w, m_row, m_col * 2 + 1, 1, span * 2 - 1);
    m_col += span;
    if (m_col >= m_perRow)
        newRow();
    return w;
}

void CardFormLayout::newRow()
{
    // A full row has already moved the cursor on, so a further call at column 0 must do nothing;
    // otherwise it would leave an empty grid row.
    if (m_col == 0)
        return;
    m_col = 0;
    ++m_row;
}

QLineEdit* CardFormLayout::text(const QString& caption, const QString& name, const QString& field, bool readOnly)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    m_binder.bindText(e, field);
    add(caption, e);
    return e;
}

QLineEdit* CardFormLayout::money(const QString& caption, const QString& name, const QString& field, bool readOnly,
                                 int decimals)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    m_binder.bindMoney(e, field, decimals);
    add(caption, e);
    return e;
}

// Takes no column and is not bound, so what is typed here does not reach the row through the
// binder; the caller reads it from the returned box.
QLineEdit* CardFormLayout::password(const QString& caption, const QString& name)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    add(caption, e);
    return e;
}

QComboBox* CardFormLayout::combo(const QString& caption, const QString& name, const QString& field,
                                 const CodeItems& items)
{
    auto* c = new QComboBox;
    c->setObjectName(name);
    fillCodeCombo(c, items);
    m_binder.bindCombo(c, field);
    add(caption, c);
    return c;
}

QDateEdit* CardFormLayout::date(const QString& caption, const QString& name, const QString& field)
{
    auto* d = new QDateEdit;
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    m_binder.bindDate(d, field);
    add(caption, d);
    return d;
}

RadioGroup* CardFormLayout::radio(const QString& caption, const QString& name, const QString& field,
                                  const CodeItems& items)
{
    auto* g = new RadioGroup(QString(), items, nullptr, int(items.size()));
    g->setObjectName(name);
    m_binder.bindRadio(g, field);
    add(caption, g);
    return g;
}

// The edit and its button sit in one container, so the pair counts as a single control in the
// grid. The user cannot type in the edit; its text follows the bound column. The button comes back
// through the pointer, which must not be null, and the caller connects its click.
QLineEdit* CardFormLayout::picker(const QString& caption, const QString& name, const QString& field,
                                  const QString& buttonName, QPushButton** button)
{
    auto* box = new QWidget;
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(true);
    m_binder.bindText(e, field);
    auto* b = new QPushButton(QStringLiteral("..."));
    b->setObjectName(buttonName);
    b->setFixedWidth(36);
    h->addWidget(e);
    h->addWidget(b);
    add(caption, box);
    *button = b;
    return e;
}

const QStringList& StarSigns()
{
    // The whole caption is also the stored code, dates and spacing included. Changing a string
    // here leaves rows saved earlier holding the old text.
    static const QStringList signs{
        QStringLiteral("白羊座(ARIES) 3.21-4.20"),       QStringLiteral("金牛座(TAURUS)4.21-5.20"),
        QStringLiteral("双子座(GEMINI)5.21-6.20"),       QStringLiteral("巨蟹座(CANER)6.21-7.20"),
        QStringLiteral("狮子座(LEO)7.21-8.20"),          QStringLiteral("处女座(VIRGO)8.21-9.20"),
        QStringLiteral("天秤座(LIBRA)9.21-10.20"),       QStringLiteral("天蝎座(SCORPIO)10.21-11.20"),
        QStringLiteral("射手座(SAGITTARIUS)11.21-12.20"), QStringLiteral("摩羯座(CAPRICORN)12.21-1.20"),
        QStringLiteral("水瓶座(AQUAOIUS)1.21-2.20"),     QStringLiteral("双鱼座(PISCES)2.21-3.20")};
    return signs;
}

const QStringList& ZodiacAnimals()
{
    static const QStringList animals{QStringLiteral("鼠"), QStringLiteral("牛"), QStringLiteral("虎"),
                                     QStringLiteral("兔"), QStringLiteral("龙"), QStringLiteral("蛇"),
                                     QStringLiteral("马"), QStringLiteral("羊"), QStringLiteral("猴"),
                                     QStringLiteral("鸡"), QStringLiteral("狗"), QStringLiteral("猪")};
    return animals;
}

void BuildPersonalPage(QWidget* page, FieldBinder& binder)
{
    CardFormLayout f(page, binder, 2);
    f.combo(QStringLiteral("星座"), QStringLiteral("CmbXingZuo"), QStringLiteral("XingZuo"), PlainCodeItems(StarSigns()));
    f.combo(QStringLiteral("属相"), QStringLiteral("CmbShuXiang"), QStringLiteral("ShuXiang"), PlainCodeItems(ZodiacAnimals()));
    f.combo(QStringLiteral("血型"), QStringLiteral("CmbXuXing"), QStringLiteral("XuXing"),
            PlainCodeItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("AB"), QStringLiteral("O")}));
    // The object name is derived from the column, so MaiBo gives EdtMaiBo; renaming a column here
    // renames its control too.
    for (const auto& [caption, field] : QList<QPair<QString, QString>>{
             {QStringLiteral("身高/体重/身体"), QStringLiteral("HeightBMI")}, {QStringLiteral("三围"), QStringLiteral("SanWeiDu")},
             {QStringLiteral("血压"), QStringLiteral("XuYa")}, {QStringLiteral("脉搏"), QStringLiteral("MaiBo")},
             {QStringLiteral("QQ号码"), QStringLiteral("QQCode")}, {QStringLiteral("MSN号码"), QStringLiteral("MSNCode")},
             {QStringLiteral("职业"), QStringLiteral("ZhiYe")}, {QStringLiteral("生活习惯"), QStringLiteral("LifeXiGuan")},
             {QStringLiteral("籍贯"), QStringLiteral("JiGuan")}, {QStringLiteral("车牌号码"), QStringLiteral("CarCode")},
             {QStringLiteral("喜欢称呼"), QStringLiteral("ChengHu")}, {QStringLiteral("信仰"), QStringLiteral("XinYang")},
             {QStringLiteral("禁忌"), QStringLiteral("JinJi")}, {QStringLiteral("兴趣爱好"), QStringLiteral("XingQHH")}})
        f.text(caption, QStringLiteral("Edt") + field, field);
    f.newRow();
    // The row after the last one used takes the spare height, which keeps the controls together at
    // the top. Here 17 controls at two per row end in row 8, the closing newRow moves to row 9,
    // and row 10 stretches.
    f.grid()->setRowStretch(f.row() + 1, 1);
}

} // namespace korvane
