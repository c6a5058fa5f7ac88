/*
 * Works out which entry, arrow or blank each touch button shows for a page and an entry count, and
 * turns pages from that result. pagedSlots decides it: pageAfter calls it again to see what was
 * touched, and the panel keeps its result for the current page, which captions, key lookups and
 * touches read. The kept slots hold entry numbers, not entries, so they must be rebuilt whenever
 * the list changes.
 */
#include "PagedButtons.h"

#include <QGridLayout>

namespace korvane {

const PageLayout& deskGroupPages()
{
    // Page 1 holds 11 entries beside its arrow and a middle page with two arrows holds 10, hence
    // the starts 1, 12, 22 and 32. With a back arrow alone page 2 still shows entries 12 to 22, so
    // it splits from 23.
    static const PageLayout l{12, {1, 12, 22, 32}, {0, 23, 33, 0}};
    return l;
}

const PageLayout& deskItemPages()
{
    static const PageLayout l{48, {1, 48, 94, 140, 186}, {0, 93, 138, 185, 0}};
    return l;
}

const PageLayout& counterTypePages()
{
    return deskGroupPages();
}

const PageLayout& counterItemPages()
{
    static const PageLayout l{36, {1, 36, 70, 104, 138}, {0, 69, 103, 137, 0}};
    return l;
}

QVector<PageSlot> pagedSlots(const PageLayout& layout, int count, int page)
{
    const int n = layout.buttons;
    const int p = qBound(1, page, layout.pages());
    const bool middle = p > 1 && p < layout.pages();
    // With the desk groups, 25 entries and page 2, 25 reaches 23: entries 12 to 21 are followed by
    // Back and Next. On page 3, 25 is below 33: entries 22 to 25 are followed by seven blanks and
    // Back.
    const bool split = middle && count >= layout.splitFrom[p - 1];
    QVector<PageSlot> out(n);
    const int plain = split ? n - 2 : n - 1;
    for (int i = 0; i < plain; ++i) {
        const int entry = layout.firsts[p - 1] + i;
        if (entry <= count)
            out[i] = {PageSlot::Entry, entry};
    }
    if (split)
        out[n - 2] = {PageSlot::Back, 0};
    out[n - 1] = {p == 1 || split ? PageSlot::Next : PageSlot::Back, 0};
    return out;
}

int pageAfter(const PageLayout& layout, int count, int page, int slot)
{
    const QVector<PageSlot> s = pagedSlots(layout, count, page);
    if (slot < 0 || slot >= s.size())
        return page;
    if (s[slot].kind == PageSlot::Back)
        return page - 1;
    // Past the first page only when the first page could not show everything.
    if (s[slot].kind == PageSlot::Next && count > layout.buttons - 1)
        return page + 1;
    return page;
}

// The panel keeps a reference to the layout, so the layout must outlive it; the static ones above
// do.
PagedButtonPanel::PagedButtonPanel(const PageLayout& layout, const QString& prefix, int columns,
                                   QWidget* parent)
    : QWidget(parent), m_layout(layout)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    for (int i = 0; i < layout.buttons; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(prefix + QString::number(i + 1));
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(b, &QPushButton::clicked, this, [this, i] { touch(i); });
        grid->addWidget(b, i / columns, i % columns);
        m_buttons.append(b);
    }
    showPage(1);
}

void PagedButtonPanel::setEntries(QList<Entry> entries, int page)
{
    m_entries = std::move(entries);
    showPage(page);
}

void PagedButtonPanel::showPage(int page)
{
    m_page = qBound(1, page, m_layout.pages());
    m_slots = pagedSlots(m_layout, int(m_entries.size()), m_page);
    for (int i = 0; i < m_buttons.size(); ++i) {
        const PageSlot& s = m_slots[i];
        QString caption;
        if (s.kind == PageSlot::Entry)
            caption = m_entries[s.entry - 1].caption;
        else if (s.kind == PageSlot::Back)
            caption = QStringLiteral("▲");
        else if (s.kind == PageSlot::Next)
            caption = QStringLiteral("▼");
        m_buttons[i]->setText(caption);
    }
}

QString PagedButtonPanel::keyAt(int slot) const
{
    if (slot < 0 || slot >= m_slots.size() || m_slots[slot].kind != PageSlot::Entry)
        return {};
    return m_entries[m_slots[slot].entry - 1].key;
}

void PagedButtonPanel::touch(int slot)
{
    if (slot < 0 || slot >= m_slots.size())
        return;
    if (m_slots[slot].kind == PageSlot::Entry) {
        // keyAt returns a copy and nothing is read after the signal, so a receiver may call
        // setEntries from its handler.
        Q_EMIT entryTouched(keyAt(slot));
        return;
    }
    const int next = pageAfter(m_layout, int(m_entries.size()), m_page, slot);
    if (next != m_page)
        showPage(next);
}

} // namespace korvane
