/*
 * Lets the operator edit an order line that is held in memory as a map of columns. FormShow copies
 * the map behind Line into the boxes, and btnChangNumClick checks the boxes and writes them back
 * into the same map; storing the line is left to the caller. Line must therefore be set before the
 * form is shown, and without it the form opens and confirms but transfers nothing. Answer is 'y'
 * after a confirmation and empty after a cancel.
 */
#include "HandWrite.h"

#include "LineEditsLogic.h"
#include "ProducePrnLogic.h"
#include "ui/NumKeypad.h"
#include "ui/TouchParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

namespace korvane {

namespace {

// QVariantMap compares keys by case, so the columns are searched one by one: "dishsn" is found for
// "DishSN". A column that is absent gives an invalid QVariant, which reads as empty text.
QVariant lineValue(const QVariantMap& l, const char* column)
{
    for (auto it = l.cbegin(); it != l.cend(); ++it)
        if (it.key().compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// Keeps the spelling of a key that is already there, so that "Price" is not added beside "price"
// with a different value. Only a column that is absent is inserted under the given name.
void setLineValue(QVariantMap& l, const char* column, const QVariant& v)
{
    for (auto it = l.begin(); it != l.end(); ++it)
        if (it.key().compare(QLatin1String(column), Qt::CaseInsensitive) == 0) {
            it.value() = v;
            return;
        }
    l.insert(QString::fromLatin1(column), v);
}

// The ticks of the form and the line's y/n columns they show.
struct FlagBox {
    QCheckBox* box;
    const char* column;
};

// Loading and storing both walk this one table, so a tick added here is handled in both
// directions. The boxes must already exist, as the pointers are copied out of the form.
std::array<FlagBox, 6> flagBoxes(const TFrmPub_HandWrite& f)
{
    return {{{f.ChkCpPrint, "isCpPrint"},
             {f.ChkDlPrint, "isDlPrint"},
             {f.ChkAgio, "IsAgio"},
             {f.ChkCanGive, "isCanGive"},
             {f.ChkGifts, "isGifts"},
             {f.ChkServerMoney, "isServerMoney"}}};
}

} // namespace

TFrmPub_HandWrite::TFrmPub_HandWrite(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmPub_HandWrite"));
    setWindowTitle(QStringLiteral("手写单"));
    // Enter walks through the boxes here, which is why '+' is the key that confirms.
    setEnterMovesFocus(true);
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one labelled row and moves the shared row counter on, so the order of the calls is the
    // order on the screen. A pad button takes its object name from the box without "Edt": EdtPrice
    // gives BtnPricePad.
    auto field = [&](const QString& label, const QString& name, QPushButton** pad = nullptr) {
        QLineEdit* e = touchField(this, name);
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(e, row, 1);
        if (pad) {
            *pad = touchButton(this, QStringLiteral("Btn") + name.mid(3) + QStringLiteral("Pad"),
                               QStringLiteral("…"), 60, 48);
            grid->addWidget(*pad, row, 2);
        }
        ++row;
        return e;
    };
    EdtDishSN = field(QStringLiteral("项目编码"), QStringLiteral("EdtDishSN"));
    EdtDishName = field(QStringLiteral("项目名称"), QStringLiteral("EdtDishName"));
    EdtPrice = field(QStringLiteral("单价"), QStringLiteral("EdtPrice"), &BtnPricePad);
    EdtNumber = field(QStringLiteral("数量"), QStringLiteral("EdtNumber"), &BtnNumberPad);
    EdtUnitID = field(QStringLiteral("单位"), QStringLiteral("EdtUnitID"));
    EdtChengBen = field(QStringLiteral("成本"), QStringLiteral("EdtChengBen"));
    EdtDishMemo = field(QStringLiteral("做法"), QStringLiteral("EdtDishMemo"));
    CmbProducePart = new QComboBox(this);
    CmbProducePart->setObjectName(QStringLiteral("CmbProducePart"));
    CmbDlProducePart = new QComboBox(this);
    CmbDlProducePart->setObjectName(QStringLiteral("CmbDlProducePart"));
    for (QComboBox* c : {CmbProducePart, CmbDlProducePart})
        c->setMinimumHeight(48);
    grid->addWidget(new QLabel(QStringLiteral("出品部"), this), row, 0);
    grid->addWidget(CmbProducePart, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("传菜部"), this), row, 0);
    grid->addWidget(CmbDlProducePart, row++, 1);
    root->addLayout(grid);
    auto* checks = new QGridLayout;
    // Two ticks share a row: index 3 lands in row 1, column 1.
    auto check = [&](const QString& caption, const QString& name, int i) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(name);
        c->setMinimumHeight(40);
        checks->addWidget(c, i / 2, i % 2);
        return c;
    };
    ChkCpPrint = check(QStringLiteral("是否打印到出品部"), QStringLiteral("ChkCpPrint"), 0);
    ChkDlPrint = check(QStringLiteral("是否打印到传菜部"), QStringLiteral("ChkDlPrint"), 1);
    ChkAgio = check(QStringLiteral("是否折扣"), QStringLiteral("ChkAgio"), 2);
    ChkCanGive = check(QStringLiteral("是否赠送"), QStringLiteral("ChkCanGive"), 3);
    ChkGifts = check(QStringLiteral("是否参与赠劵折扣"), QStringLiteral("ChkGifts"), 4);
    ChkServerMoney = check(QStringLiteral("是否收服务费"), QStringLiteral("ChkServerMoney"), 5);
    root->addLayout(checks);
    auto* keys = new QHBoxLayout;
    keys->addStretch();
    btnChangNum =
        touchButton(this, QStringLiteral("btnChangNum"), QStringLiteral("+ 确定"), 140, 60);
    btnCancel = touchButton(this, QStringLiteral("btnCancel"), QStringLiteral("Esc 放弃"), 140, 60);
    keys->addWidget(btnChangNum);
    keys->addWidget(btnCancel);
    root->addLayout(keys);
    useTouchFont(this);

    connect(btnChangNum, &QPushButton::clicked, this,
            [this] { guard([&] { btnChangNumClick(); }); });
    // Clears Answer so that a 'y' from an earlier use of the same form cannot pass for a
    // confirmation.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        Answer.clear();
        reject();
    });
    // '+' confirms from any box, as the window sees the key first.
    for (QLineEdit* e :
         {EdtDishSN, EdtDishName, EdtPrice, EdtNumber, EdtUnitID, EdtChengBen, EdtDishMemo})
        e->installEventFilter(this);
    connect(BtnPricePad, &QPushButton::clicked, this, [this] { NumberPadClick(EdtPrice); });
    connect(BtnNumberPad, &QPushButton::clicked, this, [this] { NumberPadClick(EdtNumber); });
}

void TFrmPub_HandWrite::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    // The lists are rebuilt on each show; without clearing them the departments would appear twice
    // the second time.
    CmbProducePart->clear();
    // The name is what the operator sees, while the id kept as item data is what is matched and
    // stored.
    for (const Department& d : producePartList(ctx()))
        CmbProducePart->addItem(d.name, d.id);
    CmbDlProducePart->clear();
    // This department is optional, so an empty entry comes first; the producing department has
    // none because confirming requires it.
    CmbDlProducePart->addItem(QString(), QString());
    for (const Department& d : dlProducePartList(ctx()))
        CmbDlProducePart->addItem(d.name, d.id);
    if (Line) {
        const QVariantMap& l = *Line;
        EdtDishSN->setText(lineValue(l, "DishSN").toString());
        EdtDishName->setText(lineValue(l, "DishName").toString());
        EdtPrice->setText(plainNumber(Money::fromVariant(lineValue(l, "Price"))));
        EdtNumber->setText(plainNumber(Money::fromVariant(lineValue(l, "Number"))));
        EdtUnitID->setText(lineValue(l, "UnitID").toString());
        EdtChengBen->setText(plainNumber(Money::fromVariant(lineValue(l, "ChengBen"))));
        EdtDishMemo->setText(lineValue(l, "DishMemo").toString());
        // A placeholder department shows no department.
        CmbProducePart->setCurrentIndex(
            CmbProducePart->findData(lineValue(l, "ProducePartID").toString()));
        // findData returns -1 for an id that is not in the list, and qMax turns that into 0, the
        // empty entry. The producing department above keeps the -1, so the operator has to choose
        // one before confirming.
        CmbDlProducePart->setCurrentIndex(
            qMax(0, CmbDlProducePart->findData(lineValue(l, "DlProducePartID").toString())));
        // Only the exact text 'y' sets a tick; an absent column shows as unticked and is stored as
        // 'n' on confirmation.
        for (const FlagBox& f : flagBoxes(*this))
            f.box->setChecked(lineValue(l, f.column).toString() == u"y");
    }
    EdtDishName->setFocus();
}

void TFrmPub_HandWrite::NumberPadClick(QLineEdit* field)
{
    TFrmPub_NumberKeyboard pad(ctx(), this);
    // The pad works with a double, so the fixed-point units are divided by the scale: "12.50" is
    // handed over as 12.5.
    pad.InputValue = Money::fromString(field->text()).units() / double(Money::Scale);
    ctx().dialogs().exec(pad);
    // An empty text or 'n' from the pad leaves the box as it was.
    if (pad.InputText.isEmpty() || pad.InputText == u"n")
        return;
    field->setText(plainNumber(Money::fromDouble(pad.InputValue)));
}

// Every check runs before the first write to the map, so a refused confirmation leaves the line
// untouched.
void TFrmPub_HandWrite::btnChangNumClick()
{
    if (CmbProducePart->currentIndex() < 0 || CmbProducePart->currentData().toString().isEmpty()) {
        ctx().prompt().info(QStringLiteral("请选择出品部!"));
        CmbProducePart->setFocus();
        return;
    }
    // The order of this table decides which amount is reported first, as the loop stops at the
    // first bad one. The messages are plain char literals and need fromUtf8 to become readable
    // text.
    const struct {
        QLineEdit* edit;
        const char* message;
    } amounts[] = {{EdtPrice, "单价必须是不小于0的数字!"},
                   {EdtNumber, "数量必须是不小于0的数字!"},
                   {EdtChengBen, "成本必须是不小于0的数字!"}};
    for (const auto& a : amounts)
        if (!isStorableAmount(a.edit->text())) {
            ctx().prompt().info(QString::fromUtf8(a.message));
            // Focus and selection let the operator type straight over the rejected amount.
            a.edit->setFocus();
            a.edit->selectAll();
            return;
        }
    if (Line) {
        QVariantMap& l = *Line;
        // Shared by the three amounts, so each isStorableAmount call must stand directly before
        // the line that stores its result. The return values can be ignored because the same texts
        // have just passed the loop above.
        Money v;
        setLineValue(l, "DishSN", EdtDishSN->text().trimmed());
        setLineValue(l, "DishName", EdtDishName->text().trimmed());
        isStorableAmount(EdtPrice->text(), &v);
        setLineValue(l, "Price", v.toSqlValue());
        isStorableAmount(EdtNumber->text(), &v);
        setLineValue(l, "Number", v.toSqlValue());
        isStorableAmount(EdtChengBen->text(), &v);
        setLineValue(l, "ChengBen", v.toSqlValue());
        setLineValue(l, "UnitID", EdtUnitID->text().trimmed());
        setLineValue(l, "DishMemo", EdtDishMemo->text().trimmed());
        setLineValue(l, "ProducePartID", CmbProducePart->currentData().toString());
        setLineValue(l, "DlProducePartID", CmbDlProducePart->currentData().toString());
        for (const FlagBox& f : flagBoxes(*this))
            setLineValue(l, f.column,
                         f.box->isChecked() ? QStringLiteral("y") : QStringLiteral("n"));
    }
    Answer = QStringLiteral("y");
    accept();
}

void TFrmPub_HandWrite::keyPressEvent(QKeyEvent* event)
{
    // Serves the widgets that have no event filter, such as the ticks and the lists; the text
    // boxes are handled in eventFilter.
    if (event->key() == Qt::Key_Plus) {
        guard([&] { btnChangNumClick(); });
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        Answer.clear();
        reject();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// Returning true swallows the key, so '+' confirms and is not typed into the box as well. As a
// result none of the filtered boxes accepts a typed '+'.
bool TFrmPub_HandWrite::eventFilter(QObject* watched, QEvent* event)
{
    // The type must be tested first, because the cast to QKeyEvent is valid only for key events.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Plus) {
        guard([&] { btnChangNumClick(); });
        return true;
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

} // namespace korvane
