// Paged touch buttons: a list of entries (types or items) shown a page at a time on a fixed
// set of buttons, the last one or two of a page turned into arrows. The front desk, the
// takeaway centre and the counters page alike and differ only in their bounds.
#pragma once

#include <QList>
#include <QPushButton>
#include <QString>
#include <QVector>
#include <QWidget>

namespace korvane {

// What one button of a page shows: an entry (1-based number in the list), an arrow, or
// nothing.
struct PageSlot {
    enum Kind { Blank, Entry, Back, Next };
    Kind kind = Blank;
    int entry = 0;
    bool operator==(const PageSlot&) const = default;
};

// The bounds of one set of paged buttons. Page p (1-based) starts at firsts[p-1]; a middle
// page gives up its second-last button to a back arrow when the list holds at least
// splitFrom[p-1] entries. The first page ends in a next arrow, the last in a back arrow.
struct PageLayout {
    int buttons = 0;
    QVector<int> firsts;
    QVector<int> splitFrom;
    int pages() const { return int(firsts.size()); }
};

// The front desk's T1..T12 groups and D1..D48 items; the counters' T1..T12 types (the same
// bounds as the desk's groups) and D1..D36 items.
const PageLayout& deskGroupPages();
const PageLayout& deskItemPages();
const PageLayout& counterTypePages();
const PageLayout& counterItemPages();

QVector<PageSlot> pagedSlots(const PageLayout& layout, int count, int page);
// The page a button leads to; the same page when it is no arrow or leads nowhere.
int pageAfter(const PageLayout& layout, int count, int page, int slot);

// One set of paged buttons, named prefix1..prefixN in a grid of `columns`. Touching an
// entry emits its key; touching an arrow turns the page.
class PagedButtonPanel : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        QString key, caption;
    };

    PagedButtonPanel(const PageLayout& layout, const QString& prefix, int columns,
                     QWidget* parent = nullptr);

    void setEntries(QList<Entry> entries, int page = 1);
    const QList<Entry>& entries() const { return m_entries; }
    void showPage(int page);
    int page() const { return m_page; }
    // The key a button carries now (empty for a blank button or an arrow).
    QString keyAt(int slot) const;
    QPushButton* button(int slot) const { return m_buttons.value(slot); }
    // What a touch on the button does: emits or turns the page.
    void touch(int slot);

Q_SIGNALS:
    void entryTouched(const QString& key);

private:
    const PageLayout& m_layout;
    QList<Entry> m_entries;
    QVector<QPushButton*> m_buttons;
    QVector<PageSlot> m_slots;
    int m_page = 1;
};

} // namespace korvane
