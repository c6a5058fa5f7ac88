/*
 * Lets staff write, edit, filter, delete and read messages left from one or more tags for another.
 * The list window loads the active notes into m_notes and the grid, opens the editor in mode "add"
 * or "mod", and loads the notes again afterwards. For a new note the editor has LeaveWordLogic
 * check the tag pair before saving; a single-tag note and an edit are saved without that check. A
 * separate read-only window shows the text of the notes handed to it.
 */
#include "LeaveWord.h"

#include "app/AppContext.h"
#include "app/Clock.h"
#include "app/DialogRunner.h"
#include "app/Prompt.h"
#include "ui/NumKeypad.h"
#include "ui/TouchParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

QString leaveText(const char* s)
{
    return QString::fromUtf8(s);
}

// A caption made as a flat button, so that a tap on it can open the number pad. Bold marks it as
// usable; the editor takes the bold away in "mod".
QPushButton* leaveLabel(QWidget* parent, const char* name, const char* caption)
{
    QPushButton* b = touchButton(parent, QLatin1String(name), leaveText(caption), 120, 48);
    b->setFlat(true);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    return b;
}

// The pad's text counts as input unless it is empty or "n": "013" goes into the field, "n" leaves
// the field as it was.
bool leavePadGave(const QString& text)
{
    return !text.isEmpty() && text != u"n";
}

} // namespace

// ---- editor ---------------------------------------------------------------------------

TFrmSN_LeaveHandLogDetail::TFrmSN_LeaveHandLogDetail(AppContext& ctx, const QString& mode,
                                                     const QString& noteId, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), Mode(mode), m_logic(ctx), m_noteId(noteId)
{
    setObjectName(QStringLiteral("TFrmSN_LeaveHandLogDetail"));
    setWindowTitle(leaveText("锁牌留言-----留言锁牌与被留言锁牌必须是一个团队"));
    setEnterMovesFocus(false);
    useTouchFont(this);
    LabHandBrandSN = leaveLabel(this, "LabHandBrandSN", "留言锁牌");
    LabAimHandBrandSN = leaveLabel(this, "LabAimHandBrandSN", "被留言锁牌");
    EdtHandBrandSN = touchField(this, QStringLiteral("EdtHandBrandSN"));
    EdtHandBrandSN->setToolTip(leaveText("多个留言锁牌用+分隔，例：013+016+018+214+126"));
    EdtHandBrandSN->setPlaceholderText(leaveText("多个留言锁牌用+分隔，例：013+016+018+214+126"));
    EdtAimHandBrandSN = touchField(this, QStringLiteral("EdtAimHandBrandSN"));
    MemLeaveWordLog = new QPlainTextEdit(this);
    MemLeaveWordLog->setObjectName(QStringLiteral("MemLeaveWordLog"));
    EdtCreateDate = touchField(this, QStringLiteral("EdtCreateDate"));
    EdtCreateTime = touchField(this, QStringLiteral("EdtCreateTime"));
    EdtOperator = touchField(this, QStringLiteral("EdtOperator"));
    BtnOk = touchButton(this, QStringLiteral("BtnOk"), leaveText("PgDn 确定"), 140, 60);
    BtnSingle = touchButton(this, QStringLiteral("BtnSingle"), leaveText("F12单牌留言"), 150, 60);
    BtnStandard =
        touchButton(this, QStringLiteral("BtnStandard"), leaveText("生成买单留言"), 150, 60);
    BtnExit = touchButton(this, QStringLiteral("BtnExit"), leaveText("Esc 退出"), 140, 60);

    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnSingle, &QPushButton::clicked, this,
            [this] { guard([this] { BtnSingleClick(); }); });
    connect(BtnStandard, &QPushButton::clicked, this,
            [this] { guard([this] { BtnStandardClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(LabHandBrandSN, &QPushButton::clicked, this,
            [this] { guard([this] { LabelClick(EdtHandBrandSN); }); });
    connect(LabAimHandBrandSN, &QPushButton::clicked, this,
            [this] { guard([this] { LabelClick(EdtAimHandBrandSN); }); });
    EdtHandBrandSN->installEventFilter(this);
    EdtAimHandBrandSN->installEventFilter(this);

    auto* grid = new QGridLayout;
    grid->addWidget(LabHandBrandSN, 0, 0);
    grid->addWidget(EdtHandBrandSN, 0, 1, 1, 3);
    grid->addWidget(LabAimHandBrandSN, 1, 0);
    grid->addWidget(EdtAimHandBrandSN, 1, 1, 1, 3);
    grid->addWidget(new QLabel(leaveText("留言信息"), this), 2, 0, Qt::AlignTop);
    grid->addWidget(MemLeaveWordLog, 2, 1, 1, 3);
    grid->addWidget(new QLabel(leaveText("留言日期"), this), 3, 0);
    grid->addWidget(EdtCreateDate, 3, 1);
    grid->addWidget(new QLabel(leaveText("留言时间"), this), 3, 2);
    grid->addWidget(EdtCreateTime, 3, 3);
    grid->addWidget(new QLabel(leaveText("操作员"), this), 4, 0);
    grid->addWidget(EdtOperator, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnStandard);
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnSingle);
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(760, 520);

    // An edit shows the stored note; when none is found for the id, the fields stay blank. Any
    // other mode starts with the current date, time and operator.
    if (Mode == u"mod") {
        if (const std::optional<LeaveWordNote> n = m_logic.note(m_noteId)) {
            EdtHandBrandSN->setText(n->handBrandSN);
            EdtAimHandBrandSN->setText(n->aimHandBrandSN);
            MemLeaveWordLog->setPlainText(n->leaveWordLog);
            EdtCreateDate->setText(n->createDate);
            EdtCreateTime->setText(n->createTime);
            EdtOperator->setText(n->operatorName);
        }
        // The tag pair is fixed in an edit: the fields are disabled, and the plain captions match
        // LabelClick(), which does nothing outside "add".
        for (QPushButton* label : {LabHandBrandSN, LabAimHandBrandSN}) {
            QFont f = label->font();
            f.setBold(false);
            label->setFont(f);
        }
        for (QLineEdit* field : {EdtHandBrandSN, EdtAimHandBrandSN}) {
            field->setEnabled(false);
            field->setStyleSheet(QStringLiteral("background: #d8d8d8;"));
        }
    } else {
        const QDateTime now = ctx.clock().now();
        EdtCreateDate->setText(now.date().toString(QStringLiteral("yyyy-MM-dd")));
        EdtCreateTime->setText(now.time().toString(QStringLiteral("HH:mm")));
        EdtOperator->setText(ctx.operatorName());
    }
}

void TFrmSN_LeaveHandLogDetail::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    // The focus goes to the first input that can be filled: in an edit the tag fields are
    // disabled, so that is the message.
    if (Mode == u"mod")
        MemLeaveWordLog->setFocus();
    else
        EdtHandBrandSN->setFocus();
}

// Fills a tag field from the number pad. A value set by setText() does not pass through
// eventFilter(), so the check that Enter would start in the target field is made here.
void TFrmSN_LeaveHandLogDetail::LabelClick(QLineEdit* field)
{
    if (Mode != u"add")
        return;
    TFrmPub_NumberKeyboard pad(ctx(), this);
    ctx().dialogs().exec(pad);
    if (!leavePadGave(pad.InputText))
        return;
    field->setText(pad.InputText);
    // The leaving tags alone are not checked, because the target may still be empty at that point.
    if (field == EdtAimHandBrandSN && CheckTags())
        MemLeaveWordLog->setFocus();
}

// Tells whether the tag pair may be used and shows the reason itself when it may not, so callers
// simply stop on false.
bool TFrmSN_LeaveHandLogDetail::CheckTags()
{
    const LeaveWordLogic::Check c =
        m_logic.validate(EdtHandBrandSN->text(), EdtAimHandBrandSN->text());
    if (!c.ok())
        ctx().prompt().info(c.message);
    return c.ok();
}

// The check comes first, so a refused pair leaves the typed message untouched. The present text
// goes into standardText() with both tags, and the result replaces the whole box.
void TFrmSN_LeaveHandLogDetail::BtnStandardClick()
{
    if (!CheckTags())
        return;
    MemLeaveWordLog->setPlainText(LeaveWordLogic::standardText(
        MemLeaveWordLog->toPlainText(), EdtHandBrandSN->text(), EdtAimHandBrandSN->text()));
    MemLeaveWordLog->setFocus();
}

void TFrmSN_LeaveHandLogDetail::BtnOkClick()
{
    if (Mode == u"mod") {
        // On false the editor closes too: its text belongs to a note that can no longer be saved,
        // and the list loads the notes again once the editor returns.
        if (!m_logic.saveEdit(m_noteId, MemLeaveWordLog->toPlainText(), EdtOperator->text(),
                              EdtCreateTime->text())) {
            ctx().prompt().warn(leaveText("该单据已被其他站点审核,请刷新!"));
            reject();
            return;
        }
        ctx().prompt().info(leaveText("保存成功!"));
        accept();
        return;
    }
    if (!CheckTags())
        return;
    m_logic.saveAdd(EdtHandBrandSN->text(), EdtAimHandBrandSN->text(),
                    MemLeaveWordLog->toPlainText(), EdtOperator->text(), EdtCreateDate->text(),
                    EdtCreateTime->text());
    ctx().prompt().info(leaveText("保存成功!"));
    accept();
}

void TFrmSN_LeaveHandLogDetail::BtnSingleClick()
{
    const QString target = EdtAimHandBrandSN->text().trimmed();
    if (target.isEmpty()) {
        ctx().prompt().info(leaveText("请输入被留言锁牌!"));
        return;
    }
    const QString leaving = EdtHandBrandSN->text().trimmed();
    // With target 016, an empty leaving field or "016" goes on to saveSingle(), while "013" or
    // "013+016" names another tag and takes the checked path in BtnOkClick(). An edit goes there
    // too, since its note already exists.
    if (Mode == u"mod" || (!leaving.isEmpty() && leaving != target)) {
        BtnOkClick();
        return;
    }
    if (!m_logic.saveSingle(target, MemLeaveWordLog->toPlainText(), EdtOperator->text(),
                            EdtCreateDate->text(), EdtCreateTime->text())) {
        ctx().prompt().info(target + leaveText("未开牌!"));
        return;
    }
    ctx().prompt().info(leaveText("保存成功!"));
    accept();
}

// Handles Enter in the two tag fields. Returning true swallows the key, so neither the field nor
// the dialog acts on it as well.
bool TFrmSN_LeaveHandLogDetail::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnterKeyPress(event)) {
        if (watched == EdtHandBrandSN) {
            EdtAimHandBrandSN->setFocus();
            return true;
        }
        if (watched == EdtAimHandBrandSN) {
            // When the check fails the focus stays in the target field, so the entry can be
            // corrected in place.
            guard([this] {
                if (CheckTags())
                    MemLeaveWordLog->setFocus();
            });
            return true;
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

// Keyboard counterparts of the buttons. A key arrives here only when the focused child did not use
// it itself.
void TFrmSN_LeaveHandLogDetail::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        guard([this] { BtnOkClick(); });
        return;
    case Qt::Key_F12:
        guard([this] { BtnSingleClick(); });
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        TFrmPub_UntLogoForm::keyPressEvent(event);
    }
}

// ---- list -----------------------------------------------------------------------------

TFrmSN_LeaveHandLog::TFrmSN_LeaveHandLog(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx)
{
    setObjectName(QStringLiteral("TFrmSN_LeaveHandLog"));
    setWindowTitle(leaveText("锁牌留言"));
    setEnterMovesFocus(false);
    useTouchFont(this);
    GrdLeaveWord = new QTableWidget(0, 3, this);
    GrdLeaveWord->setObjectName(QStringLiteral("GrdLeaveWord"));
    GrdLeaveWord->setHorizontalHeaderLabels(
        {leaveText("留言锁牌"), leaveText("被留言锁牌"), leaveText("留言内容")});
    GrdLeaveWord->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrdLeaveWord->setSelectionMode(QAbstractItemView::SingleSelection);
    GrdLeaveWord->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdLeaveWord->horizontalHeader()->setStretchLastSection(true);
    GrdLeaveWord->verticalHeader()->setDefaultSectionSize(44);
    GrdLeaveWord->setColumnWidth(0, 150);
    GrdLeaveWord->setColumnWidth(1, 150);
    LabFilter = leaveLabel(this, "LabFilter", "锁牌留言：牌号过滤");
    EdtFilter = touchField(this, QStringLiteral("EdtFilter"));
    BtnAdd = touchButton(this, QStringLiteral("BtnAdd"), leaveText("新增"), 110, 60);
    BtnEdit = touchButton(this, QStringLiteral("BtnEdit"), leaveText("编辑"), 110, 60);
    BtnDel = touchButton(this, QStringLiteral("BtnDel"), leaveText("删除"), 110, 60);
    BtnExit = touchButton(this, QStringLiteral("BtnExit"), leaveText("退出"), 110, 60);
    connect(BtnAdd, &QPushButton::clicked, this, [this] { guard([this] { BtnAddClick(); }); });
    connect(BtnEdit, &QPushButton::clicked, this, [this] { guard([this] { BtnEditClick(); }); });
    connect(BtnDel, &QPushButton::clicked, this, [this] { guard([this] { BtnDelClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::close);
    connect(LabFilter, &QPushButton::clicked, this,
            [this] { guard([this] { LabFilterClick(); }); });
    // textChanged also fires for setText(), so a number taken from the pad filters the list
    // without a further call.
    connect(EdtFilter, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    connect(GrdLeaveWord, &QTableWidget::cellDoubleClicked, this,
            [this] { guard([this] { BtnEditClick(); }); });

    auto* tools = new QHBoxLayout;
    tools->addWidget(LabFilter);
    tools->addWidget(EdtFilter, 1);
    tools->addSpacing(20);
    tools->addWidget(BtnAdd);
    tools->addWidget(BtnEdit);
    tools->addWidget(BtnDel);
    tools->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(GrdLeaveWord, 1);
    resize(900, 560);
}

void TFrmSN_LeaveHandLog::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    LoadNotes();
}

// Reads the active notes again and rebuilds the grid in the same order, because filter, edit and
// delete find a note by its row index. The selection returns to the first row, whatever was
// selected before.
void TFrmSN_LeaveHandLog::LoadNotes()
{
    m_notes = m_logic.activeNotes();
    GrdLeaveWord->setRowCount(int(m_notes.size()));
    for (int r = 0; r < m_notes.size(); ++r) {
        const LeaveWordNote& n = m_notes[r];
        const QStringList cells{n.handBrandSN, n.aimHandBrandSN, n.leaveWordLog};
        // The table owns its items and frees the old one when a new item replaces it.
        for (int c = 0; c < cells.size(); ++c)
            GrdLeaveWord->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    if (!m_notes.isEmpty())
        GrdLeaveWord->selectRow(0);
    // A row's hidden state belongs to its position and outlives a reload, so the filter must run
    // again; otherwise a note could stay hidden because of the one that stood there before.
    ApplyFilter();
}

void TFrmSN_LeaveHandLog::ApplyFilter()
{
    const QString prefix = EdtFilter->text().trimmed();
    // The leaving tags are compared as one text from its start: "01" keeps "013+016", while "016"
    // hides it. An empty filter matches every note.
    for (int r = 0; r < m_notes.size(); ++r)
        GrdLeaveWord->setRowHidden(r, !m_notes[r].handBrandSN.startsWith(prefix));
}

void TFrmSN_LeaveHandLog::LabFilterClick()
{
    TFrmPub_NumberKeyboard pad(ctx(), this);
    ctx().dialogs().exec(pad);
    if (leavePadGave(pad.InputText))
        EdtFilter->setText(pad.InputText);
}

// Gives the id to act on, or an empty string when no row is current or the current row is filtered
// out. The hidden test matters because LoadNotes() selects row 0 before the filter runs; without
// it, edit or delete could hit a note that is not on screen.
QString TFrmSN_LeaveHandLog::currentId() const
{
    const int r = GrdLeaveWord->currentRow();
    if (r < 0 || r >= m_notes.size() || GrdLeaveWord->isRowHidden(r))
        return {};
    return m_notes[r].id;
}

void TFrmSN_LeaveHandLog::BtnAddClick()
{
    // The notes are loaded again whether or not the editor saved, which also brings in changes
    // made at other stations.
    TFrmSN_LeaveHandLogDetail dlg(ctx(), QStringLiteral("add"), {}, this);
    ctx().dialogs().exec(dlg);
    LoadNotes();
}

void TFrmSN_LeaveHandLog::BtnEditClick()
{
    const QString id = currentId();
    if (id.isEmpty())
        return;
    TFrmSN_LeaveHandLogDetail dlg(ctx(), QStringLiteral("mod"), id, this);
    ctx().dialogs().exec(dlg);
    LoadNotes();
}

void TFrmSN_LeaveHandLog::BtnDelClick()
{
    const QString id = currentId();
    if (id.isEmpty())
        return;
    if (!ctx().prompt().ask(leaveText("要删除该记录吗?"), Prompt::Icon::Warning))
        return;
    // A refused delete is only reported; the reload below runs either way and shows which notes
    // are still there.
    if (!m_logic.remove(id))
        ctx().prompt().warn(leaveText("该单据已被其他站点审核,请刷新!"));
    LoadNotes();
}

// Plus adds a note, though not while the filter field has the focus, since that field takes the
// character as text.
void TFrmSN_LeaveHandLog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Plus) {
        guard([this] { BtnAddClick(); });
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// ---- viewer ---------------------------------------------------------------------------

TFrmSN_ShowLeaveHandLog::TFrmSN_ShowLeaveHandLog(AppContext& ctx, const QList<LeaveWordNote>& notes,
                                                 QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmSN_ShowLeaveHandLog"));
    setWindowTitle(leaveText("锁牌留言"));
    useTouchFont(this);
    MemLog = new QPlainTextEdit(this);
    MemLog->setObjectName(QStringLiteral("MemLog"));
    MemLog->setReadOnly(true);
    MemLog->setPlainText(NotesText(notes));
    BtnExit = touchButton(this, QStringLiteral("BtnExit"), leaveText("Esc 退出"), 140, 60);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MemLog, 1);
    layout->addLayout(buttons);
    resize(640, 420);
}

// Each message is put on a new line with two spaces in front, so the box starts with a blank line.
// An empty list gives empty text, and the tag numbers are not included.
QString TFrmSN_ShowLeaveHandLog::NotesText(const QList<LeaveWordNote>& notes)
{
    QString text;
    for (const LeaveWordNote& n : notes)
        text += QStringLiteral("\n  ") + n.leaveWordLog;
    return text;
}

} // namespace korvane
