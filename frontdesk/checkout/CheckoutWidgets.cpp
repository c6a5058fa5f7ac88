/*
 * Small helpers that build and fill the checkout windows' touch controls. Grids come from
 * checkoutTable and get their text through checkoutCell, which checkoutRowNumbers also uses for
 * the first column.
 */
#include "CheckoutWidgets.h"

#include "app/AppContext.h"
#include "ui/NumKeypad.h"
#include "ui/TouchParts.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace korvane {

QTableWidget* checkoutTable(QWidget* parent, const QString& name, const QStringList& headers)
{
    QTableWidget* t = touchTable(parent, name, headers);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

void checkoutCell(QTableWidget* table, int row, int column, const QString& text)
{
    // An existing item is reused, so its flags and formatting survive a new text. A new one is
    // made read-only and then belongs to the table. The row must already exist, since setItem does
    // not add rows.
    auto* item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        table->setItem(row, column, item);
    }
    item->setText(text);
}

void checkoutRowNumbers(QTableWidget* table)
{
    for (int r = 0; r < table->rowCount(); ++r)
        checkoutCell(table, r, 0, u' ' + QString::number(r + 1));
}

QString tagStatusCaption(const QString& code)
{
    // Codes are compared as exact text, so "03" is not taken for "3" and comes back unchanged.
    static const struct {
        const char *code, *name;
    } names[] = {{"3", "开牌"}, {"4", "结帐"}, {"5", "已清场"},     {"6", "空牌"},
                 {"7", "取消"}, {"8", "印单"}, {"9", "手工改空闲"}, {"10", "待开牌"}};
    for (const auto& n : names)
        if (code == QLatin1String(n.code))
            return QString::fromUtf8(n.name);
    return code;
}

QString billKindCaption(const QString& code)
{
    static const struct {
        const char *code, *name;
    } names[] = {{"QD", "签单"}, {"SK", "散客"}, {"TT", "团体"}, {"TS", "团散"}};
    for (const auto& n : names)
        if (code == QLatin1String(n.code))
            return QString::fromUtf8(n.name);
    return code;
}

QPushButton* checkoutLabel(QWidget* parent, const QString& name, const QString& caption)
{
    QPushButton* b = touchButton(parent, name, caption, 120, 48);
    b->setFlat(true);
    return b;
}

void checkoutNumberPad(AppContext& ctx, QWidget* parent, QLineEdit* field)
{
    // The pad is modal; its text is read only after exec returns.
    TFrmPub_NumberKeyboard pad(ctx, parent);
    ctx.dialogs().exec(pad);
    if (!pad.InputText.isEmpty() && pad.InputText != u"n")
        field->setText(pad.InputText);
}

} // namespace korvane
