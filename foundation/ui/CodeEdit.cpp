/*
 * Implements a line edit that holds a code but shows a display text while it is not being edited,
 * with a popup list to pick the code from. ButtonClick shows the rows of m_query in a
 * TFrmSelDialog, whose closedWithChoice signal comes back to dropDownClosed; takeValue then copies
 * the return field of the current row into m_code and derives m_display. Popup and field share one
 * dataset, so its current row is the selection. Losing the focus runs leaveField, which settles
 * typed text or holds the focus. A small push button that reports double clicks stands at the end.
 */
#include "CodeEdit.h"

#include "DbGrid.h"
#include "app/Prompt.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {
constexpr int kCodeEditButtonWidth = 30;
constexpr int kCodeEditMaxText = 200;
} // namespace

TFrmSelDialog::TFrmSelDialog(QWidget* parent) : QWidget(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("TFrmSelDialog"));
    // The list reads in the type of the field it drops from (large on the desks).
    setAttribute(Qt::WA_WindowPropagation);
    ChoiceDbGrid = new DbGrid(this);
    ChoiceDbGrid->setObjectName(QStringLiteral("ChoiceDbGrid"));
    ChoiceDbGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ChoiceDbGrid->horizontalHeader()->hide();
    BtnPrior = new QPushButton(QStringLiteral("▲"), this);
    BtnPrior->setObjectName(QStringLiteral("BtnPrior"));
    BtnNext = new QPushButton(QStringLiteral("▼"), this);
    BtnNext->setObjectName(QStringLiteral("BtnNext"));
    BtnConfirm = new QPushButton(QStringLiteral("✔"), this);
    BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    // The list keeps the focus while the buttons are tapped, so Enter and Esc go on working from
    // it.
    for (QPushButton* b : {BtnPrior, BtnNext, BtnConfirm})
        b->setFocusPolicy(Qt::NoFocus);
    connect(BtnPrior, &QPushButton::clicked, this, [this] {
        if (Dataset* ds = ChoiceDbGrid->dataset())
            ds->prior();
    });
    connect(BtnNext, &QPushButton::clicked, this, [this] {
        if (Dataset* ds = ChoiceDbGrid->dataset())
            ds->next();
    });
    connect(BtnConfirm, &QPushButton::clicked, this, &TFrmSelDialog::choose);
    connect(ChoiceDbGrid, &QTableView::clicked, this, &TFrmSelDialog::choose);
    auto* nav = new QHBoxLayout;
    nav->addWidget(BtnPrior);
    nav->addWidget(BtnNext);
    nav->addWidget(BtnConfirm, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(ChoiceDbGrid, 1);
    layout->addLayout(nav);
}

void TFrmSelDialog::setDataset(Dataset* ds, QList<GridColumn> columns)
{
    ChoiceDbGrid->setDataset(ds, std::move(columns));
}

void TFrmSelDialog::choose()
{
    // hide() leads straight into hideEvent, which reads Choice, so the choice must be set first.
    Choice = 1;
    hide();
}

void TFrmSelDialog::showEvent(QShowEvent* event)
{
    // Cleared on every show; otherwise a popup that is closed without a pick would report the pick
    // of the time before.
    Choice = 0;
    ChoiceDbGrid->setFocus();
    QWidget::showEvent(event);
}

void TFrmSelDialog::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Sent from the hide event so that each way of closing reports, including a click outside, on
    // which Qt closes a popup by itself.
    Q_EMIT closedWithChoice(Choice == 1);
}

void TFrmSelDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        choose();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        Choice = 0;
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

TCodeEdMlt::TCodeEdMlt(Prompt& prompt, QWidget* parent) : QLineEdit(parent), m_prompt(prompt)
{
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("DropButton"));
    m_button->setText(QStringLiteral("V"));
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(font().pointSizeF());
    m_button->setFont(f);
    m_button->setAutoRaise(true);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    // The button takes no focus of its own, so the press brings it to the field before the click
    // opens the list.
    connect(m_button, &QToolButton::pressed, this, [this] { setFocus(); });
    connect(m_button, &QToolButton::clicked, this, &TCodeEdMlt::ButtonClick);
    setTextMargins(0, 0, kCodeEditButtonWidth, 0);
    setMinimumHeight(20);
}

void TCodeEdMlt::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // Leaves one pixel of frame on each side: in a field 200 wide the button covers x = 169 to
    // 198.
    m_button->setGeometry(width() - kCodeEditButtonWidth - 1, 1, kCodeEditButtonWidth,
                          height() - 2);
}

void TCodeEdMlt::setCodeQuery(Dataset* query)
{
    m_query = query;
    // A popup already made is bound to the new query here; otherwise ButtonClick binds it on
    // creation. GridColumns is read at these two moments only, so a later change to it does not
    // reach an existing popup.
    if (m_drop) {
        m_drop->setDataset(query, GridColumns);
        if (query)
            m_drop->resize(qMax(width(), 11 + m_drop->ChoiceDbGrid->horizontalHeader()->length()),
                           m_drop->height());
    }
}

void TCodeEdMlt::setReturnFieldName(const QString& name)
{
    // The name can be checked only against an open query; with none, or a closed one, it is taken
    // as given.
    if (m_query && !name.isEmpty() && m_query->isOpen() && !m_query->hasField(name)) {
        m_prompt.info(u'"' + name + u'"' + QStringLiteral("字段不存在"));
        return;
    }
    m_returnField = name;
}

void TCodeEdMlt::setCodeText(const QString& code)
{
    if (!m_query) {
        m_prompt.info(QStringLiteral("ERROR:\n\rControl<") + objectName() +
                      QStringLiteral(">'s CodeQuery Not be setted!"));
        return;
    }
    // Closing for an empty code drops the current row, which leaveField would otherwise take as
    // the answer to text typed later.
    if (code.isEmpty() || m_query->isEmpty())
        m_query->close();
    m_code = code;
    // With false the code stays as given and OnCodeChange is not emitted, so setting a code from
    // the program does not count as a choice by the user.
    takeValue(false);
}

void TCodeEdMlt::takeValue(bool fromRow)
{
    // Without a return field the query's first column serves, and it stays in use until
    // setReturnFieldName changes it.
    if (m_returnField.isEmpty() && m_query && m_query->fieldCount() > 0)
        m_returnField = m_query->fieldNames().first();
    if (fromRow) {
        m_code = (m_query && m_query->isOpen() && !m_query->isEmpty())
                     ? m_query->text(m_returnField)
                     : QString();
        // Emitted even when the code is the same as before, and at a point where m_code is already
        // new while m_display is still the old one.
        Q_EMIT OnCodeChange(this);
    }
    m_display = m_code;
    if (OnGetDisplayText)
        OnGetDisplayText(this, m_display);
    showCode(hasFocus());
    m_pending = false;
}

void TCodeEdMlt::showCode(bool editing)
{
    setText(editing ? m_code : m_display);
}

void TCodeEdMlt::ButtonClick()
{
    if (isReadOnly()) {
        QApplication::beep();
        return;
    }
    if (!m_query) {
        m_prompt.info(QStringLiteral("请指定CodeQuery属性"));
        return;
    }
    // Only a query without rows is opened; one that already has rows is shown as it stands.
    if (m_query->isEmpty())
        m_query->open();
    if (!m_drop) {
        m_drop = new TFrmSelDialog(this);
        m_drop->setDataset(m_query, GridColumns);
        connect(m_drop, &TFrmSelDialog::closedWithChoice, this, &TCodeEdMlt::dropDownClosed);
    }
    // A GridWidth of zero or less means a width worked out from the columns; either way the list
    // is never narrower than the field.
    int w = GridWidth;
    if (w <= 0)
        w = m_drop->ChoiceDbGrid->verticalScrollBar()->sizeHint().width() + 11 + 16 +
            m_drop->ChoiceDbGrid->horizontalHeader()->length();
    w = qMax(w, width());
    const int h = GridHeight > 0 ? GridHeight : 150;
    m_drop->resize(w, h);
    // The list opens below the field. Past the right edge it is aligned with the field's right
    // side, past the bottom it goes above. With the screen's bottom at 1079, a field at y = 1000
    // that is 24 high and a list of 150, 1024 + 150 is too low, so the list starts at 850. A flip
    // that would end at 1 or less is not made.
    QPoint at = mapToGlobal(QPoint(0, height()));
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect();
    if (screen.isValid()) {
        if (at.x() + w > screen.right()) {
            const int left = mapToGlobal(QPoint(width(), 0)).x() - w;
            if (left > 1)
                at.setX(left);
        }
        if (at.y() + h > screen.bottom()) {
            const int top = mapToGlobal(QPoint(0, 0)).y() - h;
            if (top > 1)
                at.setY(top);
        }
    }
    m_drop->move(at);
    m_drop->show();
}

void TCodeEdMlt::dropDownClosed(bool chosen)
{
    if (!chosen || !m_query || m_query->isEmpty())
        return;
    takeValue(true);
    setFocus();
    update();
}

// Returns true when the field may let go of the focus. Unchanged text just gives way to the
// display text, emptied text clears the code, and changed text is replaced by the current row's
// code if the query has one. Without a row the field keeps the text and returns false.
bool TCodeEdMlt::leaveField(bool checkLength)
{
    // A text of 200 characters passes; 201 are cleared with a message.
    if (checkLength && text().size() > kCodeEditMaxText) {
        if (m_query)
            m_query->close();
        clear();
        m_prompt.info(QStringLiteral("输入的内容太长,请重新录入"));
        return false;
    }
    if (m_pending || text() != m_code) {
        if (text().isEmpty()) {
            if (m_query)
                m_query->close();
            takeValue(true);
        } else if (m_query && !m_query->isEmpty()) {
            takeValue(true);
        } else {
            m_code = text();
            // From now on the text equals m_code, so the comparison alone would let the next
            // attempt through; the flag keeps the entry unsettled until takeValue runs.
            m_pending = true;
            selectAll();
            return false;
        }
    }
    m_editing = false;
    setText(m_display);
    return true;
}

void TCodeEdMlt::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    m_editing = true;
    setText(m_code);
}

void TCodeEdMlt::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Opening the list takes the focus from the field as well, and that is not leaving it: the
    // value is settled when the list closes.
    if (m_drop && m_drop->isVisible())
        return;
    // A switch to another window skips only the length check; the typed text is still settled.
    if (!leaveField(event->reason() != Qt::ActiveWindowFocusReason))
        setFocus();
}

void TCodeEdMlt::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (OnEnter)
            OnEnter(this);
        else
            ButtonClick();
        event->accept();
        return;
    }
    // The plus sign opens the list and so never becomes part of a typed code.
    if (event->text() == u"+") {
        ButtonClick();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TKorvaneHotelBtn::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class treats the second press as an ordinary one, so clicked still fires for both
    // halves of a double click, besides OnDblClick.
    QPushButton::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT OnDblClick(this);
}

} // namespace korvane
