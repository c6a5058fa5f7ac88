/*
 * Shows the warehouse workflow as a diagram of buttons joined by lines, and opens the window
 * behind a button when it is clicked. Two static tables drive it: steps() describes the buttons
 * and links() names the pairs to connect. The constructor turns the steps into buttons and records
 * them by name in images, which the canvas reads when it paints. A click checks the user's right,
 * then either docks the window below the diagram or runs it as a dialog. Windows are created
 * through the WindowOpener by class name, so this code needs no headers of theirs.
 */
#include "WorkFlow.h"

#include <QIcon>
#include <algorithm>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Size of one grid cell and of the icon in it, in pixels. The button is smaller than its cell,
// which leaves the gaps where the connecting lines can be seen.
constexpr int kCellWidth = 150, kCellHeight = 130, kImageSize = 64;

// The picture's background: the lines between the images' centres.
class FlowCanvas : public QWidget {
public:
    // Keeps a reference, not a copy: the form passes images while it is still empty and fills it
    // afterwards. A copy would stay empty and no line would be drawn.
    FlowCanvas(const QHash<QString, QToolButton*>& images, QWidget* parent)
        : QWidget(parent), m_images(images)
    {
    }

protected:
    // The positions are read from the buttons at each painting, so the lines follow the layout.
    // Child widgets are painted above their parent, so the lines run beneath the buttons.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x4a, 0x78, 0xa8), 3));
        for (const auto& [from, to] : TFrmCK_WorkFlow::links()) {
            const QToolButton* a = m_images.value(QString::fromLatin1(from));
            const QToolButton* b = m_images.value(QString::fromLatin1(to));
            // A name without a button gives null and its line is left out, so a misspelt link
            // shows up only as a missing line.
            if (a && b)
                p.drawLine(a->geometry().center(), b->geometry().center());
        }
    }

private:
    const QHash<QString, QToolButton*>& m_images;
};

} // namespace

// Each entry holds object name, caption, window class, required right (0 for no check), whether
// the window is docked, icon name, column and row. The name must be unique, as it is the key in
// images, and no two entries may share a cell or their buttons would overlap. The list is static
// because click handlers keep references to its entries.
const QList<WorkFlowStep>& TFrmCK_WorkFlow::steps()
{
    static const QList<WorkFlowStep> steps{
        // Purchasing.
        {"btnGysImg", "供应商", "TFrmCK_Provider", 118, true, "provider", 0, 0},
        {"btnXkcgImg", "供应商价格", "TFrmCK_ProviderPrice", 118, true, "price", 1, 0},
        {"btnCgddImg", "采购订单", "TFrmCK_GoodsOrderDetail", 103, false, "bill", 2, 0},
        {"btnSzcgImg", "采购管理", "TFrmCK_GoodsCgDetail", 103, false, "bill", 3, 0},
        {"btnShhhImg", "审核收货", "TFrmHC_BzNotAuitBill", 0, true, "audit", 4, 0},
        {"btnYfkImg", "应付款", "TFrmCW_Playment", 204, true, "money", 5, 0},
        {"btnBmzbdImg", "部门直拨单", "TFrmCK_GoodsZbdDetail", 103, false, "bill", 2, 1},
        {"btnCgthImg", "采购退货", "TFrmCK_GoodsCtDetail", 103, false, "bill", 3, 1},
        {"btnZdsqImg", "向总店申请", "TFrmCK_GoodsRqDetail", 162, false, "bill", 4, 1},
        {"Image3", "分店调拨", "TFrmCK_GoodsFdDbDetail", 111, false, "bill", 5, 1},
        // Stock.
        {"btnHpkcImg", "货品库存", "TFrmCK_Stockpile", 116, true, "stock", 0, 2},
        {"btnFckcImg", "分仓库存", "TFrmCK_StockpileByWarehouse", 116, true, "stock", 1, 2},
        {"btnKcbjImg", "库存报警", "TFrmCK_StockpileAlert", 160, true, "alert", 2, 2},
        {"btnKctjImg", "库存调价", "TFrmCK_GoodsTjDetail", 113, false, "price", 3, 2},
        {"btnKcpdImg", "盘点", "TFrmCK_GoodsPdDetail", 112, false, "bill", 4, 2},
        // Issues to the departments and between warehouses.
        {"btnLlckImg", "领料", "TFrmCK_GoodsNlDetail", 105, false, "bill", 0, 3},
        {"btnTlrkImg", "退料", "TFrmCK_GoodsTlDetail", 105, false, "bill", 1, 3},
        {"btnCkdbImg", "仓库调拨", "TFrmCK_GoodsDbDetail", 111, false, "bill", 2, 3},
        {"btnBmbsImg", "报损", "TFrmCK_GoodsBsDetail", 105, false, "bill", 3, 3},
        {"Image2", "消耗", "TFrmCK_GoodsXhDetail", 105, false, "bill", 4, 3},
        {"btnBtkcshImg", "吧台出库", "TFrmHC_BzNotAuitBill", 0, true, "audit", 5, 3},
        // Look-ups.
        {"btnDjcxImg", "单据查询", "TFrmCK_BillFind", 161, false, "search", 0, 4},
        {"Image1", "价格查询", "TFrmCK_GoodsPriceAnalyse", 161, false, "search", 1, 4},
    };
    return steps;
}

// Pairs of button names from steps(). The order within a pair does not matter to the drawing,
// since the lines have no arrowheads.
const QList<std::pair<const char*, const char*>>& TFrmCK_WorkFlow::links()
{
    static const QList<std::pair<const char*, const char*>> links{
        {"btnGysImg", "btnXkcgImg"},   {"btnXkcgImg", "btnCgddImg"},  {"btnCgddImg", "btnSzcgImg"},
        {"btnSzcgImg", "btnShhhImg"},  {"btnShhhImg", "btnYfkImg"},   {"btnCgddImg", "btnBmzbdImg"},
        {"btnSzcgImg", "btnCgthImg"},  {"btnShhhImg", "btnZdsqImg"},  {"btnZdsqImg", "Image3"},
        {"btnCgthImg", "btnKctjImg"},  {"btnHpkcImg", "btnFckcImg"},  {"btnFckcImg", "btnKcbjImg"},
        {"btnKcbjImg", "btnKctjImg"},  {"btnKctjImg", "btnKcpdImg"},  {"btnHpkcImg", "btnLlckImg"},
        {"btnLlckImg", "btnTlrkImg"},  {"btnTlrkImg", "btnCkdbImg"},  {"btnCkdbImg", "btnBmbsImg"},
        {"btnBmbsImg", "Image2"},      {"Image2", "btnBtkcshImg"},    {"btnLlckImg", "btnDjcxImg"},
        {"btnDjcxImg", "Image1"},
    };
    return links;
}

TFrmCK_WorkFlow::TFrmCK_WorkFlow(AppContext& ctx, WindowOpener opener, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_opener(std::move(opener))
{
    setObjectName(QStringLiteral("TFrmCK_WorkFlow"));
    setWindowTitle(QStringLiteral("仓库流程"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Vertical, this);
    auto* scroll = new QScrollArea(split);
    // The canvas must exist before the loop because it is the parent of the buttons; images is
    // filled further down.
    FlowPanel = new FlowCanvas(images, scroll);
    FlowPanel->setObjectName(QStringLiteral("FlowPanel"));
    int columns = 0, rows = 0;
    for (const WorkFlowStep& s : steps()) {
        auto* b = new QToolButton(FlowPanel);
        b->setObjectName(QString::fromLatin1(s.name));
        b->setText(QString::fromUtf8(s.caption));
        b->setIcon(QIcon(QStringLiteral(":/workflow/%1.png").arg(QString::fromLatin1(s.image))));
        b->setIconSize(QSize(kImageSize, kImageSize));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        QFont f = b->font();
        f.setPointSize(f.pointSize() + 3);
        b->setFont(f);
        // Column 2, row 0 gives a button at x 320, y 10, 110 pixels wide and high: 20 pixels are
        // left free at each side and 10 above and below.
        b->setGeometry(s.column * kCellWidth + 20, s.row * kCellHeight + 10, kCellWidth - 40,
                       kCellHeight - 20);
        const QString cls = QString::fromLatin1(s.windowClass);
        // has is tested first, since calling an empty std::function throws. A disabled button
        // cannot be clicked, so ImageClick may call create without a test of its own. Rights are
        // not considered here but at the click.
        b->setEnabled(m_opener.has && m_opener.has(cls, false));
        // Capturing s by reference is valid after the loop because it refers to an entry of the
        // static list, not to a local copy.
        connect(b, &QToolButton::clicked, this, [this, &s] { guard([&] { ImageClick(s); }); });
        images.insert(b->objectName(), b);
        columns = std::max(columns, s.column + 1);
        rows = std::max(rows, s.row + 1);
    }
    // The largest column and row in use set the size: 6 columns and 5 rows give 900 by 650 pixels.
    // In a smaller window the scroll area scrolls instead of cutting off buttons.
    FlowPanel->setMinimumSize(columns * kCellWidth, rows * kCellHeight);
    scroll->setWidget(FlowPanel);
    DockPanel = new QWidget(split);
    DockPanel->setObjectName(QStringLiteral("DockPanel"));
    // The dock needs its panel before DockIntoDiagram can place a window in it.
    m_dock.attach(DockPanel);
    split->addWidget(scroll);
    split->addWidget(DockPanel);
    // Extra height is shared 1 to 2, so the docked window gets the larger part.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    layout->addWidget(split);
}

TFrmCK_WorkFlow::~TFrmCK_WorkFlow()
{
    // Docked windows first: they may still reach the diagram while closing.
    m_dock.close();
}

// Closes the docked window before the diagram's own closing steps. The destructor closes the dock
// too, which covers a form that is destroyed without FormClose.
void TFrmCK_WorkFlow::FormClose()
{
    m_dock.close();
    TFrmPub_UntLogoForm::FormClose();
}

// The right is checked before a window is created, so a refused user gets the warning and nothing
// is opened or replaced. After that, docked decides between the panel and a modal dialog.
void TFrmCK_WorkFlow::ImageClick(const WorkFlowStep& step)
{
    if (step.right != 0 && !HasRight(step.right)) {
        ctx().prompt().warn(QStringLiteral("没有权限!请与系统管理员联系!"));
        return;
    }
    const QString cls = QString::fromLatin1(step.windowClass);
    if (step.docked) {
        DockIntoDiagram(cls);
        return;
    }
    // Deletes the dialog when the function is left, also by an exception; otherwise each click
    // would leave one more hidden child on the diagram. The QPointer turns null if the window has
    // already been destroyed, and deleting null does nothing.
    struct FreeAfter {
        QPointer<TFrmPub_UntLogoForm> w;
        ~FreeAfter() { delete w.data(); }
    } dialog{m_opener.create(ctx(), cls, this)};
    if (dialog.w)
        ctx().dialogs().exec(*dialog.w);
}

// The panel shows one window at a time, so the previous one is closed before the next is created.
// If create returns null, the panel stays empty.
void TFrmCK_WorkFlow::DockIntoDiagram(const QString& windowClass)
{
    m_dock.close();
    if (TFrmPub_UntLogoForm* w = m_opener.create(ctx(), windowClass, DockPanel))
        m_dock.dock(w);
}

} // namespace korvane
