/*
 * Shows one page of filter boxes for the mode the caller has set and turns what is entered into a
 * query. The boxes come from a table, so the same code builds, names and reads each page. A picker
 * leaves an id and a name in the window's slots and the name in the box; filters() then gathers
 * boxes and slots into one BillQueryFilters, from which BillQueryLogic builds the statement. Mode
 * must be set before the window is shown, as the page is built then and filters() looks it up by
 * Mode again.
 */
#include "BillQuery.h"

#include "services/DataServices.h"
#include "ui/EmployeePicker.h"
#include "ui/GoodsPickers.h"
#include "ui/TouchParts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Boxes of each page: object name, caption, kind (t text, w warehouse picker, i receiving
// warehouse picker, g goods-type picker, d department picker, c combo).
struct BoxSpec {
    // name becomes the control's object name, by which filters() finds it: a box renamed here
    // alone would be read as empty. caption is UTF-8 text, kind chooses the control.
    const char *name, *caption, kind;
};

// The order of a list is the order on the page, two boxes to a row. A page without a list gets an
// empty one, which is static so that the returned reference stays valid.
const QList<BoxSpec>& pageBoxes(const QString& page)
{
    static const QHash<QString, QList<BoxSpec>> boxes{
        {QStringLiteral("tsPurchase"),
         {{"EdtWarehouse", "仓库", 'w'},
          {"CmbInvoiceType", "发票类型", 'c'},
          {"EdtBzOperator", "业务员", 't'},
          {"EdtOperator", "经手人", 't'},
          {"EdtBillID", "单据流水单号", 't'},
          {"EdtYsBillID", "原始单号", 't'},
          {"CmbProvider", "供应商", 'c'},
          {"CmbAudit", "单据状态", 'c'}}},
        {QStringLiteral("tsWarehouse"),
         {{"EdtWarehouse", "仓库", 'w'},
          {"EdtOperator", "经手人", 't'},
          {"EdtBillID", "单据流水单号", 't'},
          {"EdtYsBillID", "原始单号", 't'},
          {"CmbAudit", "单据状态", 'c'}}},
        {QStringLiteral("tsSale"),
         {{"EdtWarehouse", "仓库", 'w'},
          {"CmbInvoiceType", "发票类型", 'c'},
          {"EdtBzOperator", "业务员", 't'},
          {"EdtBillID", "单据流水单号", 't'},
          {"CmbProvider", "客户", 'c'},
          {"EdtOperator", "经手人", 't'},
          {"EdtYsBillID", "原始单号", 't'}}},
        {QStringLiteral("tsTransfer"),
         {{"EdtWarehouse", "调出仓库", 'w'},
          {"EdtInWarehouse", "调入仓库", 'i'},
          {"EdtOperator", "经手人", 't'},
          {"EdtBillID", "单据流水单号", 't'},
          {"EdtYsBillID", "原始单号", 't'}}},
        {QStringLiteral("tsProvide"),
         {{"EdtGoodsType", "货品类别", 'g'},
          {"CmbProvider", "供应商", 'c'},
          {"EdtGoodsName", "货品名称", 't'},
          {"EdtBzOperator", "业务员", 't'},
          {"EdtOperator", "经手人", 't'},
          {"EdtBillID", "单据流水单号", 't'},
          {"EdtYsBillID", "原始单号", 't'},
          {"CmbKind", "单据类型", 'c'}}},
        {QStringLiteral("tsSaleFx"),
         {{"EdtGoodsType", "货品类别", 'g'},
          {"CmbProvider", "客户", 'c'},
          {"EdtGoodsName", "货品名称", 't'},
          {"EdtBzOperator", "业务员", 't'},
          {"EdtOperator", "经手人", 't'},
          {"EdtBillID", "单据流水单号", 't'},
          {"EdtYsBillID", "原始单号", 't'},
          {"CmbKind", "销售类型", 'c'}}},
        {QStringLiteral("tsDept"),
         {{"EdtGoodsType", "货品类别", 'g'},
          {"EdtGoodsName", "品名规格", 't'},
          {"EdtDepartment", "领料部门", 'd'},
          {"EdtOperator", "经手人", 't'},
          {"EdtBillID", "单据流水单号", 't'},
          {"EdtYsBillID", "原始单号", 't'}}},
        {QStringLiteral("tsPerson"),
         {{"EdtGoodsType", "货品类别", 'g'},
          {"EdtGoodsName", "品名规格", 't'},
          {"EdtLinkOperator", "领料人", 't'},
          {"EdtOperator", "经手人", 't'},
          {"EdtBillID", "单据流水单号", 't'},
          {"EdtYsBillID", "原始单号", 't'}}},
        {QStringLiteral("tsStock"),
         {{"EdtWarehouse", "仓库", 'w'}, {"EdtGoodsType", "货品类别", 'g'}}},
    };
    static const QList<BoxSpec> none;
    auto it = boxes.find(page);
    return it == boxes.end() ? none : *it;
}

QString pageCaption(const QString& page, const QString& mode)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("tsPurchase"), QStringLiteral("采购单据")},
        {QStringLiteral("tsWarehouse"), QStringLiteral("仓库单据")},
        {QStringLiteral("tsSale"), QStringLiteral("销售单据")},
        {QStringLiteral("tsProvide"), QStringLiteral("供货分析")},
        {QStringLiteral("tsSaleFx"), QStringLiteral("销售分析")},
        {QStringLiteral("tsDept"), QStringLiteral("部门领料")},
        {QStringLiteral("tsPerson"), QStringLiteral("员工领料")},
        {QStringLiteral("tsStock"), QStringLiteral("库存分析")}};
    // The transfer page serves several modes, so its caption depends on the mode; the other
    // captions hang on the page alone.
    return page == u"tsTransfer" ? billQueryTransferCaption(mode) : captions.value(page);
}

} // namespace

TFrmCK_QryFrm::TFrmCK_QryFrm(AppContext& ctx, QWidget* parent) : TFrmPub_UntQryWin(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmCK_QryFrm"));
    setWindowTitle(QStringLiteral("查询窗体"));
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    resize(760, 480);
}

// Null when the page is not the one built or has no such line edit; a combo box is not found under
// its name here, as the search is for QLineEdit.
QLineEdit* TFrmCK_QryFrm::box(const QString& page, const QString& name) const
{
    QWidget* p = m_pages.value(page);
    return p ? p->findChild<QLineEdit*>(name) : nullptr;
}

void TFrmCK_QryFrm::buildPages()
{
    const QString shown = billQueryPage(Mode);
    // m_pages is emptied along with the tabs, so lookups cannot reach a page from an earlier
    // showing. The picker slots are kept, yet do not filter, as the new boxes start empty.
    pgc->clear();
    m_pages.clear();
    // A mode without a page leaves the window without tabs; filters() then returns blanks and the
    // search builds an empty query.
    if (shown.isEmpty())
        return;
    auto* page = new QWidget(pgc);
    page->setObjectName(shown);
    m_pages.insert(shown, page);
    auto* grid = new QGridLayout;
    auto* d1 = new QDateEdit(ctx().clock().today(), page);
    d1->setObjectName(QStringLiteral("DtpStart"));
    d1->setCalendarPopup(true);
    d1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    auto* d2 = new QDateEdit(ctx().clock().today(), page);
    d2->setObjectName(QStringLiteral("DtpEnd"));
    d2->setCalendarPopup(true);
    d2->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    grid->addWidget(new QLabel(QStringLiteral("开始日期"), page), 0, 0);
    grid->addWidget(d1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("结束日期"), page), 0, 2);
    grid->addWidget(d2, 0, 3);
    // The two dates fill slots 0 and 1, that is row 0, so the boxes start at 2. Slot 5 goes to row
    // 2, with its label in column 2 and its editor in column 3.
    int i = 2;
    for (const BoxSpec& b : pageBoxes(shown)) {
        const QString name = QLatin1String(b.name);
        QWidget* editor = nullptr;
        if (b.kind == 'c') {
            auto* combo = new QComboBox(page);
            combo->setObjectName(name);
            // The last two texts are compared word for word in BillQueryLogic::billSearch; the
            // first matches neither and so sets no condition.
            if (name == u"CmbAudit") {
                combo->addItems({QStringLiteral("全部单据"), QStringLiteral("草稿单据"),
                                 QStringLiteral("生效单据")});
            } else if (name == u"CmbInvoiceType") {
                combo->addItems({QString(), QStringLiteral("收据"), QStringLiteral("普通发票"),
                                 QStringLiteral("增值税发票")});
            } else if (name == u"CmbKind") {
                // These texts are the keys by which BillQueryLogic::analysis finds the bill type;
                // a text changed here alone would no longer narrow the kinds.
                combo->addItem(QString());
                combo->addItems(
                    shown == u"tsSaleFx"
                        ? QStringList{QStringLiteral("现款销售"), QStringLiteral("赊帐销售"),
                                      QStringLiteral("销售退货")}
                        : QStringList{QStringLiteral("采购入库"), QStringLiteral("直拨入库"),
                                      QStringLiteral("采购退货")});
            } else {
                combo->setEditable(true);
                combo->addItem(QString());
                const bool clients = shown == u"tsSale" || shown == u"tsSaleFx";
                try {
                    combo->addItems(BillQueryLogic::partnerNames(ctx().branch(), clients));
                } catch (const DbError& e) {
                    // The list stays empty; the name can still be typed.
                    LogCaughtError(QStringLiteral("filling the provider or client list"), e);
                }
            }
            editor = combo;
        } else {
            auto* edit = new QLineEdit(page);
            edit->setObjectName(name);
            editor = edit;
            // The box and its button share a row widget that takes the edit's place in the grid.
            // The edit becomes a child of the row, and is still found because findChild searches
            // the whole tree below the page.
            if (b.kind != 't') {
                auto* row = new QWidget(page);
                auto* h = new QHBoxLayout(row);
                h->setContentsMargins(0, 0, 0, 0);
                h->addWidget(edit, 1);
                auto* pick = new QPushButton(QStringLiteral("..."), row);
                // Drops the leading Edt: EdtWarehouse gets the button BtnWarehouse.
                pick->setObjectName(QStringLiteral("Btn") + name.mid(3));
                h->addWidget(pick);
                const char kind = b.kind;
                connect(pick, &QPushButton::clicked, this, [this, shown, kind] {
                    guard([&] {
                        if (kind == 'w' || kind == 'i')
                            PickWarehouse(shown, kind == 'i');
                        else if (kind == 'g')
                            PickGoodsType(shown);
                        else
                            PickDepartment(shown);
                    });
                });
                editor = row;
            }
        }
        grid->addWidget(new QLabel(QString::fromUtf8(b.caption), page), i / 2, (i % 2) * 2);
        grid->addWidget(editor, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    auto* find = new QPushButton(QStringLiteral("查找"), page);
    find->setObjectName(QStringLiteral("BtnFind"));
    connect(find, &QPushButton::clicked, this, [this] { guard([this] { BtnFindClick(); }); });
    auto* v = new QVBoxLayout(page);
    v->addLayout(grid);
    v->addStretch();
    v->addWidget(find, 0, Qt::AlignRight);
    pgc->addTab(page, pageCaption(shown, Mode));
}

// The page is built here and not in the constructor, where Mode is still empty.
void TFrmCK_QryFrm::FormShow()
{
    TFrmPub_UntQryWin::FormShow();
    guard([this] { buildPages(); });
}

BillQueryFilters TFrmCK_QryFrm::filters() const
{
    BillQueryFilters f;
    QWidget* p = m_pages.value(billQueryPage(Mode));
    if (!p)
        return f;
    auto date = [&](const char* n) {
        auto* d = p->findChild<QDateEdit*>(QLatin1String(n));
        return d ? d->date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
    };
    // Looks for a line edit first and then for a combo box of that name; a box the page does not
    // have reads as empty and so filters nothing.
    auto text = [&](const char* n) {
        if (auto* e = p->findChild<QLineEdit*>(QLatin1String(n)))
            return e->text().trimmed();
        if (auto* c = p->findChild<QComboBox*>(QLatin1String(n)))
            return c->currentText().trimmed();
        return QString();
    };
    f.startDate = date("DtpStart");
    f.endDate = date("DtpEnd");
    // A picker's box filters by the id it returned, and only while the box still shows
    // the chosen name.
    auto slot = [&](const char* n, const QString& shownText, const QString& id) {
        // With warehouse A picked, the box holding A gives its id; typed over to AB, or cleared,
        // it gives an empty id, so no warehouse condition is set.
        return !text(n).isEmpty() && text(n) == shownText ? id : QString();
    };
    f.warehouseId = slot("EdtWarehouse", m_warehouseText, m_warehouseId);
    // Passed on without the check, since BillQueryLogic uses the name only when the id is set.
    f.warehouseName = m_warehouseName;
    f.inWarehouseId = slot("EdtInWarehouse", m_inWarehouseText, m_inWarehouseId);
    f.departmentId = slot("EdtDepartment", m_departmentText, m_departmentId);
    f.goodsTypeId = slot("EdtGoodsType", m_goodsTypeText, m_goodsTypeId);
    f.invoiceType = text("CmbInvoiceType");
    f.bzOperator = text("EdtBzOperator");
    f.handler = text("EdtOperator");
    f.billId = text("EdtBillID");
    f.ysBillId = text("EdtYsBillID");
    f.provider = text("CmbProvider");
    f.goodsName = text("EdtGoodsName");
    f.linkOperator = text("EdtLinkOperator");
    f.auditState = text("CmbAudit");
    f.kindChoice = text("CmbKind");
    return f;
}

void TFrmCK_QryFrm::BtnFindClick()
{
    const BillQueryFilters f = filters();
    // Kept for the caller next to the statement, and replaced by each search like m_result.
    StartDate = f.startDate;
    EndDate = f.endDate;
    m_result = m_logic.build(Mode, f);
}

void TFrmCK_QryFrm::BtnSaveClick()
{
    // Searches again before closing, so the result matches the boxes as they stand now, also when
    // they were changed after the last search or none was made.
    BtnFindClick();
    accept();
}

void TFrmCK_QryFrm::PickWarehouse(const QString& page, bool receiving)
{
    TFrmCK_WarehouseChoice picker(ctx(), this);
    ctx().dialogs().exec(picker);
    // The picker's outcome is read from its id, not from the dialog's return value; an empty id
    // leaves slot and box as they were.
    if (picker.WarehouseID.isEmpty())
        return;
    QLineEdit* e =
        box(page, receiving ? QStringLiteral("EdtInWarehouse") : QStringLiteral("EdtWarehouse"));
    if (receiving) {
        m_inWarehouseId = picker.WarehouseID;
        m_inWarehouseText = picker.WarehouseName;
    } else {
        m_warehouseId = picker.WarehouseID;
        m_warehouseName = m_warehouseText = picker.WarehouseName;
    }
    // Slot and box take the same name, which is what filters() compares later; setting just one of
    // them would turn the filter off.
    if (e)
        e->setText(picker.WarehouseName);
}

void TFrmCK_QryFrm::PickGoodsType(const QString& page)
{
    TFrmCK_GoodsTypeChoice picker(ctx(), this);
    ctx().dialogs().exec(picker);
    if (picker.GoodsTypeID.isEmpty())
        return;
    // This id is matched as a prefix, so picking an upper type takes in the types below it.
    m_goodsTypeId = picker.GoodsTypeID;
    m_goodsTypeText = picker.GoodsTypeName;
    if (QLineEdit* e = box(page, QStringLiteral("EdtGoodsType")))
        e->setText(picker.GoodsTypeName);
}

void TFrmCK_QryFrm::PickDepartment(const QString& page)
{
    TFrmHR_DepartmentChoice picker(ctx(), this);
    ctx().dialogs().exec(picker);
    if (picker.DepartmentSN.isEmpty())
        return;
    m_departmentId = picker.DepartmentSN;
    m_departmentText = picker.DepartmentName;
    if (QLineEdit* e = box(page, QStringLiteral("EdtDepartment")))
        e->setText(picker.DepartmentName);
}

} // namespace korvane
