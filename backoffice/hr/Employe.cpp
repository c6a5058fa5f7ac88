/*
 * Holds the employee list window and the editor opened from it, which both work on the shared
 * dataset qryEmploye. The list opens the rows through its logic object and starts the editor with
 * a mode, "add" or "mod". In the editor, bound widgets pass changes to the dataset through
 * m_binder, while résumé, photos and card password are handled by hand. BtnSaveClick checks the
 * row, gathers photos and password and saves; showRow resets the form for whichever row is
 * current. New, previous and next are refused during an edit, and closing the editor cancels an
 * unsaved one.
 */
#include "Employe.h"

#include "HrLookups.h"
#include "HrWidgets.h"
#include "ui/VideoCap.h"
#include "services/DataServices.h"
#include "ui/BaseWindowParts.h"
#include "ui/DbGrid.h"
#include "ui/EmployeePicker.h"
#include "ui/FieldBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {
const CodeItems YesNoCaption{{QStringLiteral("是"), QStringLiteral("y")},
                             {QStringLiteral("否"), QStringLiteral("n")}};
// Index 0 is the card photo and 1 the life photo. m_files, the picture labels and the buttons use
// the same index, so the order has to match throughout.
const char* const PictureField[2] = {"CardImage", "LifePicture"};

} // namespace

TFrmHR_Employe::TFrmHR_Employe(AppContext& ctx, QWidget* parent)
    : HrListWindow(ctx, ctx.hrDm().qryEmploye, QStringLiteral("Employe"),
                   QStringLiteral("员工基本信息表"), parent),
      logic(ctx, ctx.hrDm().qryEmploye)
{
    setObjectName(QStringLiteral("TFrmHR_Employe"));
    setWindowTitle(QStringLiteral("员工管理"));
    pgc->setTabText(0, QStringLiteral("员工管理"));
    chkAllEmploye = hrui::check(Panel1, QStringLiteral("chkAllEmploye"), QStringLiteral("? 在职"));
    Panel1->layout()->addWidget(chkAllEmploye);
    DBGrid1->setDataset(
        &rows, {{"EmployeSN", "工号"},
                {"EmployeName", "姓名"},
                {"Sex", "性别"},
                {"JiGuan", "籍贯"},
                {"EmployeTypeName", "员工类别"},
                {"CardCode", "身份证号"},
                {"WorkDate", "上岗日期"},
                {"Phone", "联系电话"},
                {"isOnline", "在职", GridColumn::Pick, true, 2, YesNoCaption},
                {"ZhiWei", "职位"},
                {"KulturLevel", "文化程度"},
                {"ShiftCardCode", "卡号"},
                {"ShiftCardMoney", "卡中余额", GridColumn::Money},
                {"isFrock", "发工衣", GridColumn::Pick, true, 2, YesNoCaption},
                {"DepositaMoney", "工衣押金", GridColumn::Money},
                {"Memo", "备注"}});
    // Footer captions sit in the column left of their figure: the count under EmployeName is
    // labelled in EmployeSN, the sum under DepositaMoney in isFrock. Moving one column of a pair
    // separates label and figure.
    DBGrid1->setFooter(QStringLiteral("EmployeSN"), {GridFooter::Caption, QStringLiteral("人数:")});
    DBGrid1->setFooter(QStringLiteral("EmployeName"), {GridFooter::Count, QString()});
    DBGrid1->setFooter(QStringLiteral("isFrock"), {GridFooter::Caption, QStringLiteral("合计:")});
    DBGrid1->setFooter(QStringLiteral("DepositaMoney"), {GridFooter::Sum, QString()});
}

void TFrmHR_Employe::FormShow()
{
    // The list opens with an empty node, since nothing has been picked in the tree yet; TvClick
    // opens it again with the node. Both read the check box at that moment.
    HrListWindow::FormShow();
    logic.openList({}, chkAllEmploye->isChecked());
}

void TFrmHR_Employe::TvClick(const QString& node)
{
    logic.openList(node, chkAllEmploye->isChecked());
}

void TFrmHR_Employe::openEditor(const QString& mode)
{
    // The editor lives on the stack and is gone when this method returns. In "mod" it shows the
    // dataset's current row, so the row to change has to be current before this call.
    TFrmHR_EmployeDetail editor(ctx(), mode, this);
    ctx().dialogs().exec(editor);
}

void TFrmHR_Employe::btnAddClick()
{
    openEditor(QStringLiteral("add"));
}

void TFrmHR_Employe::btnEditClick()
{
    if (!rows.isEmpty())
        openEditor(QStringLiteral("mod"));
}

void TFrmHR_Employe::btnDelClick()
{
    if (rows.isEmpty() || !ctx().prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::Warning))
        return;
    try {
        switch (logic.remove(rows.text(QStringLiteral("EmployeSN")))) {
        case EmployeLogic::DeleteResult::Busy:
            ctx().prompt().info(QStringLiteral("该技师在上钟或被预约,不能删除!"));
            return;
        // A row that is already gone is treated like one just deleted: either way it must leave
        // the list. Busy returns earlier and leaves row and window as they are.
        case EmployeLogic::DeleteResult::Missing:
        case EmployeLogic::DeleteResult::Deleted:
            rows.forgetCurrentRow();
            ctx().prompt().info(QStringLiteral("删除成功!"));
            close();
            return;
        }
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("deleting an employee"), e);
        ctx().prompt().info(QStringLiteral("删除失败!"));
    }
}

TFrmHR_EmployeDetail::TFrmHR_EmployeDetail(AppContext& ctx, const QString& mode, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), Mode(mode), qryEmploye(ctx.hrDm().qryEmploye),
      logic(ctx, ctx.hrDm().qryEmploye)
{
    setObjectName(QStringLiteral("TFrmHR_EmployeDetail"));
    setWindowTitle(QStringLiteral("员工管理"));
    // Panel1 must have a box layout: with another kind the cast gives null, and tools is used
    // below without a test.
    auto* tools = qobject_cast<QBoxLayout*>(Panel1->layout());
    btnNew = addPanelButton(Panel1, tools, QStringLiteral("btnNew"), QStringLiteral("新增"));
    btnPrior = addPanelButton(Panel1, tools, QStringLiteral("btnPrior"), QStringLiteral("前项"));
    btnNext = addPanelButton(Panel1, tools, QStringLiteral("btnNext"), QStringLiteral("后项"));
    // Each button is moved to position 0, so the loop runs backwards: next, then previous, then
    // new leaves new, previous, next from the left.
    for (QPushButton* b : {btnNext, btnPrior, btnNew}) {
        tools->removeWidget(b);
        tools->insertWidget(0, b);
    }

    m_binder = new FieldBinder(&qryEmploye, this);
    Db& db = ctx.branch();
    // The three helpers create a widget named after its field and bind it at once, so the binder
    // has to exist before the first of them is called.
    const auto text = [&](QWidget* page, const char* field) {
        QLineEdit* e = hrui::edit(page, QStringLiteral("Edt") + QLatin1String(field));
        m_binder->bindText(e, QLatin1String(field));
        return e;
    };
    const auto list = [&](QWidget* page, const char* field, const CodeItems& items,
                          const QString& name = {}) {
        // A name is passed when the widget is not called after its field: CmbEmployeType is bound
        // to EmployeTypeID and CmbWaiterLevel to WaiterLevelID.
        QComboBox* c = hrui::combo(page, name.isEmpty() ? QStringLiteral("Cmb") + QLatin1String(field)
                                                        : name,
                                   items);
        m_binder->bindCombo(c, QLatin1String(field));
        return c;
    };
    const auto flag = [&](QWidget* page, const char* field, const QString& caption) {
        QCheckBox* c = hrui::check(page, QStringLiteral("chk") + QLatin1String(field), caption);
        m_binder->bindCheck(c, QLatin1String(field));
        return c;
    };

    // Basic page.
    pgc->setTabText(0, QStringLiteral("基本信息"));
    auto* basic = new QGridLayout(TabSheet1);
    EdtEmployeSN = text(TabSheet1, "EmployeSN");
    hrui::place(basic, 0, 0, QStringLiteral("员工工号"), EdtEmployeSN);
    hrui::place(basic, 0, 1, QStringLiteral("姓名"), text(TabSheet1, "EmployeName"));
    auto* sex = new RadioGroup(QString(), hrui::names({QStringLiteral("男"), QStringLiteral("女")}),
                               TabSheet1, 2);
    sex->setObjectName(QStringLiteral("rgSex"));
    m_binder->bindRadio(sex, QStringLiteral("Sex"));
    hrui::place(basic, 0, 2, QStringLiteral("性别"), sex);
    CmbEmployeType = list(TabSheet1, "EmployeTypeID", hrlists::employeTypes(db), QStringLiteral("CmbEmployeType"));
    hrui::place(basic, 1, 0, QStringLiteral("员工类别"), CmbEmployeType);
    auto* dept = new QWidget(TabSheet1);
    auto* deptRow = new QHBoxLayout(dept);
    deptRow->setContentsMargins(0, 0, 0, 0);
    EdtDepartmentName = text(dept, "DepartmentName");
    // The name is changed only through the picker, which sets DepartmentSN with it. Typing here
    // would change the name and leave the number behind.
    EdtDepartmentName->setReadOnly(true);
    BtnDepartment = hrui::button(dept, QStringLiteral("BtnDepartment"), QStringLiteral("..."));
    BtnDepartment->setMaximumWidth(40);
    deptRow->addWidget(EdtDepartmentName);
    deptRow->addWidget(BtnDepartment);
    hrui::place(basic, 1, 1, QStringLiteral("部门"), dept);
    hrui::place(basic, 1, 2, QStringLiteral("职位"),
                list(TabSheet1, "ZhiWei", hrlists::initDataNames(db, QStringLiteral("ZWLX"))));
    auto* workDate = hrui::date(TabSheet1, QStringLiteral("dtpWorkDate"));
    m_binder->bindDate(workDate, QStringLiteral("WorkDate"));
    hrui::place(basic, 2, 0, QStringLiteral("上岗时间"), workDate);
    hrui::place(basic, 2, 1, QStringLiteral("身份证号"), text(TabSheet1, "CardCode"));
    hrui::place(basic, 2, 2, QStringLiteral("工作电话"), text(TabSheet1, "Phone"));
    QComboBox* nation = list(TabSheet1, "Nation", hrui::names({QStringLiteral("汉"), QStringLiteral("少数民族")}));
    hrui::place(basic, 3, 0, QStringLiteral("民族"), nation);
    hrui::place(basic, 3, 1, QStringLiteral("婚否"),
                list(TabSheet1, "Marriage", hrui::names({QStringLiteral("已婚"), QStringLiteral("未婚")})));
    hrui::place(basic, 3, 2, QStringLiteral("出生日期"), text(TabSheet1, "birthday"));
    hrui::place(basic, 4, 0, QStringLiteral("籍贯"),
                list(TabSheet1, "JiGuan", hrlists::initDataNames(db, QStringLiteral("JiGuan"))));
    hrui::place(basic, 4, 1, QStringLiteral("文化程度"),
                list(TabSheet1, "KulturLevel", hrlists::initDataNames(db, QStringLiteral("WenHua"))));
    hrui::place(basic, 4, 2, QStringLiteral("政治面貌"),
                list(TabSheet1, "Zzmm", hrui::names({QStringLiteral("无党人士"), QStringLiteral("团员"),
                                                QStringLiteral("党员")})));
    hrui::place(basic, 5, 0, QStringLiteral("银行帐号"), text(TabSheet1, "BankAccount"));
    auto* order = hrui::edit(TabSheet1, QStringLiteral("EdtshowOrder"));
    m_binder->bindInteger(order, QStringLiteral("showOrder"));
    hrui::place(basic, 5, 1, QStringLiteral("表格排顺"), order);
    auto* deposit = hrui::edit(TabSheet1, QStringLiteral("EdtDepositaMoney"));
    m_binder->bindMoney(deposit, QStringLiteral("DepositaMoney"));
    hrui::place(basic, 5, 2, QStringLiteral("押金"), deposit);
    hrui::place(basic, 6, 0, QStringLiteral("介绍人"), text(TabSheet1, "introducer"));
    auto* flags = new QWidget(TabSheet1);
    auto* flagRow = new QHBoxLayout(flags);
    flagRow->setContentsMargins(0, 0, 0, 0);
    flagRow->addWidget(flag(flags, "isOnline", QStringLiteral("是否在职")));
    flagRow->addWidget(flag(flags, "isSaler", QStringLiteral("是否是业务员")));
    flagRow->addWidget(flag(flags, "isZhuXu", QStringLiteral("是否包住宿")));
    flagRow->addWidget(flag(flags, "isSheBao", QStringLiteral("是否买社保")));
    flagRow->addWidget(flag(flags, "isFrock", QStringLiteral("已发工衣")));
    // addWidget counts plain grid cells: starting at column 2 with a span of 4, the flags end at
    // column 5, where the waiter box below with its span of 6 ends too.
    basic->addWidget(flags, 6, 2, 1, 4);

    GrpWaiter = new QGroupBox(QStringLiteral("技师资料"), TabSheet1);
    GrpWaiter->setObjectName(QStringLiteral("GrpWaiter"));
    auto* waiter = new QGridLayout(GrpWaiter);
    waiter->addWidget(flag(GrpWaiter, "isWaiter", QStringLiteral("是否是技师")), 0, 0, 1, 2);
    waiter->addWidget(flag(GrpWaiter, "isVipWaiter", QStringLiteral("是否是VIP技师")), 0, 2, 1, 2);
    CmbWaiterLevel = list(GrpWaiter, "WaiterLevelID", hrlists::waiterLevels(db), QStringLiteral("CmbWaiterLevel"));
    hrui::place(waiter, 0, 2, QStringLiteral("技师级别"), CmbWaiterLevel);
    auto* tz = hrui::edit(GrpWaiter, QStringLiteral("EdtVipWaiterTzFee"));
    m_binder->bindMoney(tz, QStringLiteral("VipWaiterTzFee"));
    auto* jz = hrui::edit(GrpWaiter, QStringLiteral("EdtVipWaiterJzFee"));
    m_binder->bindMoney(jz, QStringLiteral("VipWaiterJzFee"));
    hrui::place(waiter, 1, 0, QStringLiteral("VIP技师头钟缴费"), tz);
    hrui::place(waiter, 1, 1, QStringLiteral("VIP技师加钟缴费"), jz);
    auto* money = hrui::edit(GrpWaiter, QStringLiteral("EdtShiftCardMoney"));
    m_binder->bindMoney(money, QStringLiteral("ShiftCardMoney"));
    // The balance is bound so that it is shown, but it is not to be typed over in this form.
    money->setReadOnly(true);
    hrui::place(waiter, 1, 2, QStringLiteral("卡中余额"), money);
    hrui::place(waiter, 2, 0, QStringLiteral("上下钟卡号/考勤卡号"), text(GrpWaiter, "ShiftCardCode"));
    // Never shown: only a new password typed here is stored, as a hash.
    EdtShiftCardPwd = hrui::edit(GrpWaiter, QStringLiteral("EdtShiftCardPwd"));
    // The box is not bound, so the binder neither fills nor reads it. showRow empties it and
    // BtnSaveClick passes its text on.
    EdtShiftCardPwd->setEchoMode(QLineEdit::Password);
    EdtShiftCardPwd->setPlaceholderText(QStringLiteral("不改请留空"));
    hrui::place(waiter, 2, 1, QStringLiteral("电话上下钟密码"), EdtShiftCardPwd);
    hrui::place(waiter, 2, 2, QStringLiteral("力度"),
                list(GrpWaiter, "WaiterLiDu", hrlists::initDataNames(db, QStringLiteral("LiDu"))));
    hrui::place(waiter, 3, 0, QStringLiteral("长相"),
                list(GrpWaiter, "WaiterLooks", hrlists::initDataNames(db, QStringLiteral("ZhangXiang"))));
    // Memo is labelled here as height and measurements, while the list window shows the same field
    // under a general notes heading.
    QLineEdit* memo = text(GrpWaiter, "Memo");
    waiter->addWidget(new QLabel(QStringLiteral("技师身高/三围"), GrpWaiter), 3, 2);
    waiter->addWidget(memo, 3, 3, 1, 3);
    basic->addWidget(GrpWaiter, 7, 0, 1, 6);
    basic->setRowStretch(8, 1);

    // Related page.
    auto* related = new QWidget(pgc);
    related->setObjectName(QStringLiteral("TabSheet2"));
    pgc->addTab(related, QStringLiteral("相关信息"));
    auto* rel = new QGridLayout(related);
    const QList<QPair<const char*, QString>> relFields{
        {"School", "毕业学校"},        {"ZhuanYe", "专业"},
        {"FinishSchoolDate", "毕业时间"}, {"Address", "家庭住址"},
        {"Postcode", "邮编"},          {"Email", "电子邮件"},
        {"TelPhone", "家庭联系电话"},  {"HandSet", "本人或紧急人电话"},
        {"LaoDongHtStartDate", "劳动合同开始"}, {"LaoDongHtEndDate", "劳动合同结束"},
        {"ZhuanZhenDate", "转正日期(首次签合同日期)"}, {"ServerEndDate", "离职日期"},
        {"PeiXunDate", "培训日期"},    {"JiShuZhiCheng", "技术职称"},
        {"RuZhiComeFrom", "入职来源"}, {"HuKouAddress", "户口所在地"}};
    // Two fields a row: index 5, Email, lands in row 2, column 1. The 16 entries fill rows 0 to 7
    // and the training days are placed in row 8 by hand, so a 17th entry would land on them.
    for (int i = 0; i < relFields.size(); ++i)
        hrui::place(rel, i / 2, i % 2, relFields[i].second, text(related, relFields[i].first));
    auto* days = hrui::edit(related, QStringLiteral("EdtPeiXunDays"));
    m_binder->bindInteger(days, QStringLiteral("PeiXunDays"));
    hrui::place(rel, 8, 0, QStringLiteral("培训天数"), days);
    rel->setRowStretch(9, 1);

    // Résumé page: rich text.
    auto* resume = new QWidget(pgc);
    resume->setObjectName(QStringLiteral("TabSheet3"));
    pgc->addTab(resume, QStringLiteral("简历经验"));
    // Not bound either: showRow fills it, and the textChanged handler below writes it to the
    // dataset.
    EdtJianLi = new QTextEdit(resume);
    EdtJianLi->setObjectName(QStringLiteral("EdtJianLi"));
    EdtJianLi->setAcceptRichText(true);
    (new QVBoxLayout(resume))->addWidget(EdtJianLi);

    // Photo pages.
    const QString pageCaption[2] = {QStringLiteral("身份证照"), QStringLiteral("生活彩照")};
    const QString loadCaption[2] = {QStringLiteral("装入身份证照片"), QStringLiteral("装入生活照片")};
    const QString clearCaption[2] = {QStringLiteral("清除身份证照片"), QStringLiteral("清除生活照片")};
    const QString suffix[2] = {QStringLiteral("Card"), QStringLiteral("Life")};
    for (int i = 0; i < 2; ++i) {
        auto* page = new QWidget(pgc);
        page->setObjectName(QStringLiteral("TabSheet%1").arg(4 + i));
        pgc->addTab(page, pageCaption[i]);
        auto* box = new QVBoxLayout(page);
        auto* img = new QLabel(page);
        img->setObjectName(QStringLiteral("Img") + suffix[i]);
        img->setAlignment(Qt::AlignCenter);
        img->setMinimumSize(320, 240);
        img->setFrameShape(QFrame::StyledPanel);
        box->addWidget(img, 1);
        auto* bar = new QHBoxLayout;
        QPushButton* load = hrui::button(page, QStringLiteral("BtnLoad") + suffix[i], loadCaption[i]);
        QPushButton* clear = hrui::button(page, QStringLiteral("BtnClear") + suffix[i], clearCaption[i]);
        QPushButton* camera = hrui::button(page, QStringLiteral("BtnCamera") + suffix[i], QStringLiteral("摄像头拍像"));
        bar->addWidget(load);
        bar->addWidget(clear);
        bar->addWidget(camera);
        bar->addStretch();
        box->addLayout(bar);
        (i == 0 ? ImgCard : ImgLife) = img;
        (i == 0 ? BtnLoadCard : BtnLoadLife) = load;
        (i == 0 ? BtnClearCard : BtnClearLife) = clear;
        (i == 0 ? BtnCameraCard : BtnCameraLife) = camera;
        // i is captured by value, since the loop variable is gone by the time a button is clicked.
        connect(load, &QPushButton::clicked, this, [this, i] { guard([this, i] { loadPicture(i); }); });
        connect(clear, &QPushButton::clicked, this, [this, i] { guard([this, i] { clearPicture(i); }); });
        connect(camera, &QPushButton::clicked, this, [this, i] { guard([this, i] { cameraPicture(i); }); });
    }

    connect(btnNew, &QPushButton::clicked, this, [this] { guard([this] { btnNewClick(); }); });
    connect(btnPrior, &QPushButton::clicked, this, [this] { guard([this] { btnPriorClick(); }); });
    connect(btnNext, &QPushButton::clicked, this, [this] { guard([this] { btnNextClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(BtnDepartment, &QPushButton::clicked, this, [this] { guard([this] { BtnDepartmentClick(); }); });
    connect(EdtJianLi, &QTextEdit::textChanged, this, [this] {
        // Only the user's typing may start an edit. If filling the box did, merely showing a row
        // would put it in edit state, and new, previous and next would then be refused.
        if (m_binder->isLoading() || !EdtJianLi->document()->isModified())
            return;
        guard([this] {
            if (!qryEmploye.isEditing())
                qryEmploye.edit();
            qryEmploye.setValue(QStringLiteral("JianLi"), EdtJianLi->toHtml());
        });
    });
    resize(1000, 700);
}

void TFrmHR_EmployeDetail::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    // The new row has to exist before showRow, which unlocks the staff number only in the Insert
    // state. In any other mode the dataset's current row is shown.
    if (Mode == u"add")
        logic.appendNew();
    showRow();
}

void TFrmHR_EmployeDetail::showRow()
{
    // Pending input belongs to one row. Without this reset, a photo chosen or a password typed for
    // one employee would be saved with the next one shown. It also has to precede showPictures,
    // which prefers a pending file to the stored picture.
    m_files[0].clear();
    m_files[1].clear();
    m_cleared[0] = m_cleared[1] = false;
    EdtShiftCardPwd->clear();
    m_binder->refresh();
    {
        // setHtml emits textChanged, which would otherwise reach the handler that starts an edit.
        // The block ends with this scope so that typing is heard again.
        const QSignalBlocker block(EdtJianLi);
        EdtJianLi->setHtml(qryEmploye.isEmpty() ? QString() : qryEmploye.text(QStringLiteral("JianLi")));
        EdtJianLi->document()->setModified(false);
    }
    // The staff number of a saved employee keys payroll, rotation and attendance rows.
    EdtEmployeSN->setReadOnly(qryEmploye.state() != Dataset::State::Insert);
    showPictures();
}

void TFrmHR_EmployeDetail::showPictures()
{
    QLabel* img[2] = {ImgCard, ImgLife};
    for (int i = 0; i < 2; ++i) {
        // Stays null when there is neither a file nor a stored photo, or when the data cannot be
        // decoded. The label is then emptied, so the previous employee's photo does not remain.
        QImage picture;
        // A file chosen but not yet saved wins over the stored picture, so the user sees the
        // pending choice.
        if (!m_files[i].isEmpty())
            picture.load(m_files[i], "JPEG");
        else if (!qryEmploye.isEmpty() && !qryEmploye.isNull(QLatin1String(PictureField[i])))
            picture.loadFromData(qryEmploye.value(QLatin1String(PictureField[i])).toByteArray(), "JPEG");
        // Scaled to fit the label without distortion: 1200 x 1600 in a label of 320 x 240 becomes
        // 180 x 240. The label's size is taken at the moment of this call.
        img[i]->setPixmap(picture.isNull() ? QPixmap()
                                           : QPixmap::fromImage(picture.scaled(
                                                 img[i]->size(), Qt::KeepAspectRatio,
                                                 Qt::SmoothTransformation)));
    }
}

// The handlers for new, previous and next ask this before they touch the dataset, because the
// showRow that follows would discard chosen photos and a typed password.
bool TFrmHR_EmployeDetail::browsing()
{
    return !qryEmploye.isEditing();
}

void TFrmHR_EmployeDetail::btnNewClick()
{
    if (!browsing()) {
        ctx().prompt().info(QStringLiteral("请先保存，再新增!"));
        return;
    }
    logic.appendNew();
    showRow();
}

void TFrmHR_EmployeDetail::btnPriorClick()
{
    if (!browsing()) {
        ctx().prompt().info(QStringLiteral("请先保存，再操作!"));
        return;
    }
    // Moving the dataset does not reset the pending photos and password; showRow does, so a move
    // has to be followed by it.
    qryEmploye.prior();
    showRow();
}

void TFrmHR_EmployeDetail::btnNextClick()
{
    if (!browsing()) {
        ctx().prompt().info(QStringLiteral("请先保存，再操作!"));
        return;
    }
    qryEmploye.next();
    showRow();
}

void TFrmHR_EmployeDetail::BtnDepartmentClick()
{
    TFrmHR_DepartmentChoice picker(ctx(), this);
    ctx().dialogs().exec(picker);
    // An empty number means nothing was chosen, and the row is left alone without starting an
    // edit.
    if (picker.DepartmentSN.isEmpty())
        return;
    if (!qryEmploye.isEditing())
        qryEmploye.edit();
    // Number and name are set together, as the row holds both. The refresh then shows the new name
    // in the read-only box.
    qryEmploye.setValue(QStringLiteral("DepartmentSN"), picker.DepartmentSN);
    qryEmploye.setValue(QStringLiteral("DepartmentName"), picker.DepartmentName);
    m_binder->refresh();
}

void TFrmHR_EmployeDetail::choosePicture(int i, const QString& file)
{
    // The photo's path is not part of the row, so the edit has to be started by hand. That makes
    // browsing() false and blocks moving away before the photo is saved.
    if (!qryEmploye.isEditing())
        qryEmploye.edit();
    // Only the path is kept. BtnSaveClick reads the file, so it has to stay in place until then.
    m_files[i] = file;
    m_cleared[i] = false;
    showPictures();
}

void TFrmHR_EmployeDetail::loadPicture(int i)
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenPictureDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("JPEG Image File (*.jpg *.Jpg)"),
                           QStringLiteral("JPEG Image File (*.jpeg *.Jpeg)")});
    if (ctx().dialogs().exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    choosePicture(i, dialog.selectedFiles().first());
}

void TFrmHR_EmployeDetail::cameraPicture(int i)
{
    const QString file = CapturePhoto(ctx());
    // CapturePhoto answers "n" when there is no picture to use; anything else is taken as a file
    // path.
    if (file != u"n")
        choosePicture(i, file);
}

void TFrmHR_EmployeDetail::clearPicture(int i)
{
    if (qryEmploye.isEmpty())
        return;
    if (!qryEmploye.isEditing())
        qryEmploye.edit();
    // Both sources have to be emptied, the picture in the field and the pending file. If the file
    // stayed, showPictures would still show it and BtnSaveClick would read it in.
    qryEmploye.setValue(QLatin1String(PictureField[i]), QVariant());
    m_files[i].clear();
    m_cleared[i] = true;
    showPictures();
}

void TFrmHR_EmployeDetail::BtnSaveClick()
{
    if (qryEmploye.isEmpty())
        return;
    // An edit is started even if no bound field changed, so a card password typed on its own still
    // goes through the save.
    if (!qryEmploye.isEditing())
        qryEmploye.edit();
    // check returns the message to show, empty when the row may be saved. On a problem the method
    // returns before showRow, so photos and password are kept.
    const QString problem = logic.check();
    if (!problem.isEmpty()) {
        ctx().prompt().info(problem);
        return;
    }
    EmployeLogic::Extras x;
    // A choice without a code is not a level, so its caption is not passed on as a level name.
    x.levelName = CmbWaiterLevel->currentData().toString().isEmpty() ? QString()
                                                                     : CmbWaiterLevel->currentText();
    x.typeName = CmbEmployeType->currentText();
    x.shiftCardPassword = EdtShiftCardPwd->text();
    for (int i = 0; i < 2; ++i) {
        if (m_files[i].isEmpty())
            continue;
        // The chosen files are read before save is called, so an unreadable one stops everything
        // before anything is stored, and the message names it.
        QFile file(m_files[i]);
        if (!file.open(QIODevice::ReadOnly)) {
            ctx().prompt().info(QStringLiteral("不能读取照片文件: ") + m_files[i]);
            return;
        }
        (i == 0 ? x.cardImage : x.lifePicture) = file.readAll();
    }
    try {
        logic.save(x);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("saving an employee"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        // Returning without showRow keeps the chosen files and the password for another attempt.
        return;
    }
    ctx().prompt().info(QStringLiteral("保存成功!"));
    // Drops the pending files and the password now that save has taken them, and sets the staff
    // number lock again from the row's state.
    showRow();
}

void TFrmHR_EmployeDetail::btnDelClick()
{
    if (qryEmploye.isEmpty())
        return;
    if (!ctx().prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::Warning))
        return;
    // A row still being inserted has nothing stored to delete, so cancelling it is enough and
    // logic.remove is not called.
    if (qryEmploye.state() == Dataset::State::Insert) {
        qryEmploye.cancel();
        close();
        return;
    }
    try {
        switch (logic.remove(qryEmploye.text(QStringLiteral("EmployeSN")))) {
        case EmployeLogic::DeleteResult::Busy:
            ctx().prompt().info(QStringLiteral("该技师在上钟或被预约,不能删除!"));
            return;
        case EmployeLogic::DeleteResult::Missing:
        case EmployeLogic::DeleteResult::Deleted:
            qryEmploye.forgetCurrentRow();
            ctx().prompt().info(QStringLiteral("删除成功!"));
            close();
            return;
        }
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("deleting an employee"), e);
        ctx().prompt().info(QStringLiteral("删除失败!"));
    }
}

void TFrmHR_EmployeDetail::FormClose()
{
    // The dataset is shared with the list window and outlives this form, so an open edit must not
    // be left on it. It is cancelled before the base class closes.
    if (qryEmploye.isEditing())
        qryEmploye.cancel();
    TFrmPub_UntPopWin::FormClose();
}

} // namespace korvane
