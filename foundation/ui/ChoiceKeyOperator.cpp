/*
 * Lists the operators who may approve OperationKind and accepts once the chosen one has confirmed.
 * FormShow fills qryAuditor; a double click, Enter and btnOk all lead to GridAuditorDblClick,
 * which checks the password or card, derives the kind of answer from the configuration, asks for a
 * reason where one is needed and only then fills the outputs. Refusals go through btnCloseClick,
 * which puts the outputs back to "n", zero and empty. The caller sets OperationKind before showing
 * the window and reads the outputs after it.
 */
#include "ChoiceKeyOperator.h"

#include "CancelReason.h"
#include "DbGrid.h"
#include "TouchParts.h"
#include "app/AppContext.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

// m_logic is built on qryAuditor, so qryAuditor must stay declared before it in the class: members
// are constructed in order of declaration.
TFrmSys_ChoiceKeyOperator::TFrmSys_ChoiceKeyOperator(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), qryAuditor(&ctx.branch()), m_logic(qryAuditor)
{
    setObjectName(QStringLiteral("TFrmSys_ChoiceKeyOperator"));
    setWindowTitle(QStringLiteral("选择审核员"));
    setEnterMovesFocus(false);
    useTouchFont(this);

    GridAuditor = new DbGrid(this);
    GridAuditor->setObjectName(QStringLiteral("GridAuditor"));
    GridAuditor->setDataset(&qryAuditor, {{QStringLiteral("EmployeSN"), QStringLiteral("工号")},
                                          {QStringLiteral("EmployeName"), QStringLiteral("姓名")}});
    GridAuditor->verticalHeader()->setDefaultSectionSize(48);
    GridAuditor->horizontalHeader()->setStretchLastSection(true);
    connect(GridAuditor, &QTableView::doubleClicked, this,
            [this] { guard([this] { GridAuditorDblClick(); }); });

    LabPassWord = new QLabel(QStringLiteral("审核员密码或刷卡"), this);
    EdtPassWord = touchField(this, QStringLiteral("EdtPassWord"), true);
    connect(EdtPassWord, &QLineEdit::returnPressed, this,
            [this] { guard([this] { GridAuditorDblClick(); }); });
    btnArrUp = touchButton(this, QStringLiteral("btnArrUp"), QStringLiteral("▼"), 80, 60);
    btnArrDown = touchButton(this, QStringLiteral("btnArrDown"), QStringLiteral("▲"), 80, 60);
    btnOk = touchButton(this, QStringLiteral("btnOk"), QStringLiteral("Enter 确定"), 140, 60);
    btnClose = touchButton(this, QStringLiteral("btnClose"), QStringLiteral("Esc 放弃"), 140, 60);
    connect(btnArrUp, &QPushButton::clicked, this, [this] { btnArrUpClick(); });
    connect(btnArrDown, &QPushButton::clicked, this, [this] { btnArrDownClick(); });
    connect(btnOk, &QPushButton::clicked, this,
            [this] { guard([this] { GridAuditorDblClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });

    auto* pass = new QHBoxLayout;
    pass->addWidget(LabPassWord);
    pass->addWidget(EdtPassWord, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnArrDown);
    buttons->addWidget(btnArrUp);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GridAuditor, 1);
    layout->addLayout(pass);
    layout->addLayout(buttons);
    resize(560, 560);
}

void TFrmSys_ChoiceKeyOperator::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    m_logic.openApprovers(OperationKind);
    // With the first row selected, an approver at the top of the list needs to give only the
    // password or card.
    if (!qryAuditor.isEmpty())
        GridAuditor->selectRow(0);
    EdtPassWord->setFocus();
}

void TFrmSys_ChoiceKeyOperator::FormClose()
{
    qryAuditor.close();
}

void TFrmSys_ChoiceKeyOperator::GridAuditorDblClick()
{
    // FormClose closes the list, so a call that finds it closed loads it again for the current
    // OperationKind.
    if (!qryAuditor.isOpen())
        m_logic.openApprovers(OperationKind);
    if (qryAuditor.isEmpty())
        return;
    const int row = GridAuditor->currentIndex().row();
    // The dataset is moved to the grid's current row, so that the name, the password check, the
    // code and the rate all belong to the row the cashier sees. A row of -1 means no current cell,
    // and the dataset stays where it is.
    if (row >= 0 && row != qryAuditor.row())
        qryAuditor.setRow(row);
    const QString name = qryAuditor.text(QStringLiteral("EmployeName"));
    if (name.isEmpty())
        return;
    // A name picked from the list is no consent: the approver confirms it himself.
    if (!m_logic.confirms(EdtPassWord->text())) {
        // FormShow does not reset the count, so it runs for the life of the window object.
        // Failures one and two clear the field and ask again; the third refuses.
        ++m_failed;
        EdtPassWord->clear();
        ctx().prompt().info(QStringLiteral("密码不正确或该卡没有该操作权限!"));
        if (m_failed >= MaxFailedTries)
            btnCloseClick();
        else
            EdtPassWord->setFocus();
        return;
    }
    // Code and rate are copied now, like the name, so nothing after hide() and the reason dialog
    // depends on qryAuditor still being open on this row.
    const QString code = qryAuditor.text(QStringLiteral("EmployeSN"));
    const double agioRate = qryAuditor.value(QStringLiteral("AgioRate")).toDouble();
    Dataset& config = ctx().cyDm().qrySys_Config;
    // A switch is on only when its column holds exactly "y"; a closed or empty configuration
    // counts as off.
    const auto setting = [&config](const char* f) {
        return config.isOpen() && !config.isEmpty() && config.text(QString::fromLatin1(f)) == u"y";
    };
    const auto answer =
        KeyOperatorChoice::answerOf(OperationKind, setting("isGiveReason"),
                                    setting("isItemCancelAudit"), setting("isAllCancelAudit"));
    hide();
    QString result;
    switch (answer) {
    case KeyOperatorChoice::Answer::Yes:
        result = QStringLiteral("y");
        break;
    case KeyOperatorChoice::Answer::NoReason:
        result = QStringLiteral("没说明原因");
        break;
    case KeyOperatorChoice::Answer::ApproverName:
        result = name;
        break;
    default:
        result = reasonFor(answer);
        break;
    }
    // A reason picker that was given up leaves "n", one closed without a choice leaves an empty
    // text. Either withdraws the approval, although the password was right.
    if (result.isEmpty() || result == u"n") {
        btnCloseClick();
        return;
    }
    ApproverName = name;
    ApproverCode = code;
    ApprovalAnswer = result;
    // The rate is handed out only when the approval is about it: an approver with a rate of 0.8
    // who approves any other kind returns 0.
    ApproverAgioRate = OperationKind == u"AgioRate" ? agioRate : 0;
    accept();
}

// The dialog's result code is ignored because ChosenReason already tells a reason from a refusal.
// Any answer other than GiveReason gets the cancel picker, so a new Answer value that falls into
// the caller's default branch would ask for a cancel reason.
QString TFrmSys_ChoiceKeyOperator::reasonFor(KeyOperatorChoice::Answer answer)
{
    if (answer == KeyOperatorChoice::Answer::GiveReason) {
        TFrmPub_GiveReason picker(ctx(), this);
        ctx().dialogs().exec(picker);
        return picker.ChosenReason;
    }
    TFrmPub_CancelReason picker(ctx(), this);
    ctx().dialogs().exec(picker);
    return picker.ChosenReason;
}

void TFrmSys_ChoiceKeyOperator::btnCloseClick()
{
    ApprovalAnswer = QStringLiteral("n");
    ApproverAgioRate = 0;
    ApproverName.clear();
    ApproverCode.clear();
    reject();
}

// btnArrUp carries ▼ and steps to the next row, btnArrDown carries ▲ and steps back. The grid
// selection follows only when the dataset reports that it moved.
void TFrmSys_ChoiceKeyOperator::btnArrUpClick()
{
    if (qryAuditor.isOpen() && qryAuditor.next())
        GridAuditor->selectRow(qryAuditor.row());
}

void TFrmSys_ChoiceKeyOperator::btnArrDownClick()
{
    if (qryAuditor.isOpen() && qryAuditor.prior())
        GridAuditor->selectRow(qryAuditor.row());
}

void TFrmSys_ChoiceKeyOperator::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // Esc takes the same way as the close button, so the outputs are reset together with the
    // rejection.
    case Qt::Key_Escape:
        btnCloseClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        guard([this] { GridAuditorDblClick(); });
        return;
    default:
        break;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

} // namespace korvane
