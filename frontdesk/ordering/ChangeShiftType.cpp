/*
 * Lets the operator choose a shift kind for one order line and saves it through
 * ChangeShiftTypeLogic. FormShow preselects the kind from the line's NowShift, the audit button
 * stores an approval in m_approval, and OK passes both to save. BuyItemLsh names the line and must
 * be set before the window is shown. The window closes as accepted only when save reports a
 * change.
 */
#include "ChangeShiftType.h"

#include "ui/KeyAudit.h"
#include "ui/TouchParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

TFrmSN_ChangeShiftType::TFrmSN_ChangeShiftType(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx)
{
    setObjectName(QStringLiteral("TFrmSN_ChangeShiftType"));
    setWindowTitle(QStringLiteral("换上钟类型"));
    setEnterMovesFocus(false);
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const QStringList kinds = shiftKindButtons();
    // Object names run parallel to shiftKindButtons(): the same order, and at least as many, or
    // the loop would read past the end.
    const char* names[] = {"RbLunZhong", "RbDianZhong", "RbTiaoPai",
                           "RbLiuPai",   "RbCallZhong", "RbJiaZhong"};
    for (int i = 0; i < kinds.size(); ++i) {
        QPushButton* b = touchButton(this, QString::fromLatin1(names[i]),
                                     QStringLiteral("[F%1]  ").arg(i + 1) + kinds[i], 200, 64);
        b->setCheckable(true);
        // Buttons of one parent then exclude each other, so checking one releases the last and at
        // most one kind is chosen.
        b->setAutoExclusive(true);
        b->setStyleSheet(QStringLiteral("QPushButton{font-size:16pt;}"
                                        "QPushButton:checked{background:#2f5d8a;color:white;}"));
        // Two buttons to a row: index 3 goes to row 1, column 1.
        grid->addWidget(b, i / 2, i % 2);
        Kinds << b;
    }
    root->addLayout(grid);
    root->addWidget(new QLabel(QStringLiteral("跳钟/点钟/Call钟上钟审核"), this));
    EdtAuditor = touchField(this, QStringLiteral("EdtAuditor"));
    // Read-only, so a name gets in through the audit and cannot be typed.
    EdtAuditor->setReadOnly(true);
    root->addWidget(EdtAuditor);
    auto* keys = new QHBoxLayout;
    BtnAudit = touchButton(this, QStringLiteral("BtnAudit"), QStringLiteral("Home 审核"), 130, 60);
    btnOK = touchButton(this, QStringLiteral("btnOK"), QStringLiteral("PgDn 确 定"), 130, 60);
    btnCancel =
        touchButton(this, QStringLiteral("btnCancel"), QStringLiteral("Esc 取 消"), 130, 60);
    for (QPushButton* b : {BtnAudit, btnOK, btnCancel})
        keys->addWidget(b);
    root->addLayout(keys);
    useTouchFont(this);

    connect(BtnAudit, &QPushButton::clicked, this, [this] { guard([&] { BtnAuditClick(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { guard([&] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Kinds was filled in the order of shiftKindButtons(), so one index serves both. With no button
// checked the first kind is the answer.
QString TFrmSN_ChangeShiftType::chosenKind() const
{
    const QStringList kinds = shiftKindButtons();
    for (int i = 0; i < Kinds.size(); ++i)
        if (Kinds[i]->isChecked())
            return kinds[i];
    return kinds.first();
}

// A kind that has no button leaves the selection as it was.
void TFrmSN_ChangeShiftType::choose(const QString& kind)
{
    const int i = int(shiftKindButtons().indexOf(kind));
    if (i >= 0)
        Kinds[i]->setChecked(true);
}

void TFrmSN_ChangeShiftType::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    LineEditsLogic lines(ctx());
    const auto l = lines.line(BuyItemLsh);
    // A line that is not found counts as having an empty shift.
    const QString opening = l ? lineText(*l, "NowShift") : QString();
    choose(shiftKindButtonOf(opening));
}

void TFrmSN_ChangeShiftType::BtnAuditClick()
{
    const KeyAuditResult r = RequestKeyAudit(ctx(), QStringLiteral("PaiZhong"), this);
    // An answer of "n" or a missing name leaves an earlier approval in place.
    if (r.answer != u"n" && !r.approverName.isEmpty()) {
        m_approval = {r.answer, r.approverName, r.approverCode};
        EdtAuditor->setText(r.approverName);
    }
}

void TFrmSN_ChangeShiftType::btnOKClick()
{
    ChangeShiftTypeLogic::Approval a = m_approval;
    // An empty auditor box removes only the name; the answer and the code still go to save as
    // stored.
    a.name = EdtAuditor->text().trimmed().isEmpty() ? QString() : a.name;
    const EditOutcome r = m_logic.save(BuyItemLsh, chosenKind(), a, SkipRotation);
    // Any message keeps the window open with its choice intact, so the operator can get an
    // approval or pick another kind and press OK again.
    if (!r.message.isEmpty()) {
        r.warning ? ctx().prompt().warn(r.message) : ctx().prompt().info(r.message);
        return;
    }
    if (r.changed) {
        Saved = true;
        accept();
    }
}

void TFrmSN_ChangeShiftType::keyPressEvent(QKeyEvent* event)
{
    const int k = event->key();
    // F6 selects 加钟 as its caption says.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F6) {
        // F1 is index 0, so F3 checks Kinds[2]. The range up to F6 relies on there being six
        // buttons.
        Kinds[k - Qt::Key_F1]->setChecked(true);
        return;
    }
    // Keys handled here return without reaching the base window, so it cannot act on them a second
    // time.
    switch (k) {
    case Qt::Key_Home:
        guard([&] { BtnAuditClick(); });
        return;
    case Qt::Key_PageDown:
        guard([&] { btnOKClick(); });
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        TFrmPub_UntLogoForm::keyPressEvent(event);
    }
}

} // namespace korvane
