/*
 * Shows prepared report pages in a scroll area, painted by a single canvas widget. pageRects()
 * computes where the pages lie in canvas pixels, and painting, canvas sizing and scrolling take
 * their positions from it, so they agree. The fitted zoom factors are worked out from the viewport
 * on request and not stored. A new report, page, zoom or viewport size therefore has to go through
 * relayout(), which resizes and repaints the canvas.
 */
#include "ReportPreview.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace korvane::report {

namespace {
// Pixels around and between the pages; the gap does not grow with the zoom.
constexpr int kGap = 12;
}

class PageCanvas : public QWidget {
public:
    explicit PageCanvas(ReportPreview* owner) : QWidget(owner), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        const QList<QRect> rects = m_owner->pageRects();
        const double ppm = m_owner->pixelsPerMm();
        const bool multi = m_owner->m_mode == ReportPreview::ZoomMode::MultiPage;
        for (int i = 0; i < rects.size(); ++i) {
            const QRect& r = rects[i];
            if (!r.intersects(event->rect()))
                continue;
            // Outside MultiPage pageRects() holds one rectangle, so index 0 stands for the current
            // page, not for page 0.
            const int pageIndex = multi ? i : m_owner->m_page;
            const PreparedPage& page = m_owner->m_report.pages[pageIndex];
            p.fillRect(r.translated(3, 3), QColor(0x50, 0x50, 0x50));
            p.fillRect(r, Qt::white);
            p.save();
            p.translate(r.topLeft());
            // Objects reaching past the paper are cut off at its edge instead of spilling onto the
            // background or a neighbouring page.
            p.setClipRect(QRect(QPoint(0, 0), r.size()));
            paintPage(p, page, ppm);
            if (pageIndex == m_owner->m_markPage && m_owner->m_markItem >= 0 &&
                m_owner->m_markItem < page.items.size()) {
                // Item rectangles are in millimetres from the page's corner, which translate() has
                // made the origin. The translucent fill goes on after the page, so the marked text
                // stays readable.
                const QRectF m = page.items[m_owner->m_markItem].rect;
                p.fillRect(QRectF(m.x() * ppm, m.y() * ppm, m.width() * ppm, m.height() * ppm),
                           QColor(255, 220, 0, 110));
            }
            p.restore();
        }
    }

private:
    ReportPreview* m_owner;
};

ReportPreview::ReportPreview(QWidget* parent) : QScrollArea(parent)
{
    m_canvas = new PageCanvas(this);
    m_canvas->setObjectName(QStringLiteral("PreviewCanvas"));
    setWidget(m_canvas);
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    relayout();
}

void ReportPreview::setReport(const PreparedReport& report)
{
    m_report = report;
    // The mark holds indexes into the old pages, so it cannot survive a new report.
    m_markPage = m_markItem = -1;
    m_page = m_report.isEmpty() ? -1 : 0;
    relayout();
    Q_EMIT pageChanged(m_page);
}

void ReportPreview::setPage(int page)
{
    if (m_report.isEmpty())
        return;
    page = std::clamp(page, 0, pageCount() - 1);
    if (page == m_page)
        return;
    // The canvas must have its new size before the scrolling below, which is limited to the canvas
    // as it is then.
    m_page = page;
    relayout();
    if (m_mode == ZoomMode::MultiPage) {
        const QList<QRect> rects = pageRects();
        ensureVisible(rects[page].center().x(), rects[page].top(), 0, 0);
    } else {
        verticalScrollBar()->setValue(0);
    }
    Q_EMIT pageChanged(m_page);
}

void ReportPreview::setZoom(double factor)
{
    if (factor <= 0)
        return;
    m_zoom = factor;
    m_mode = ZoomMode::Percent;
    relayout();
}

void ReportPreview::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    relayout();
}

// Fits the current page into the viewport less a gap on both sides. At 96 dpi an A4 page is 210 *
// 96 / 25.4 = 793.7 pixels wide, so a viewport of 1000 gives (1000 - 24) / 793.7 = 1.23 for
// PageWidth. The floor of 0.05 keeps the factor positive in a tiny viewport. MultiPage takes 90%
// of the whole-page factor.
double ReportPreview::zoom() const
{
    const double screenPpm = logicalDpiX() / 25.4;
    if (m_report.isEmpty() || m_mode == ZoomMode::Percent)
        return m_zoom;
    const PreparedPage& pg = m_report.pages[std::max(m_page, 0)];
    const QSize vp = viewport()->size();
    const double byWidth = (vp.width() - 2 * kGap) / (pg.width * screenPpm);
    const double byHeight = (vp.height() - 2 * kGap) / (pg.height * screenPpm);
    switch (m_mode) {
    case ZoomMode::PageWidth:
        return std::max(0.05, byWidth);
    case ZoomMode::WholePage:
    case ZoomMode::MultiPage:
        return std::max(0.05,
                        std::min(byWidth, byHeight) * (m_mode == ZoomMode::MultiPage ? 0.9 : 1));
    default:
        return m_zoom;
    }
}

int ReportPreview::pagesShown() const
{
    if (m_report.isEmpty())
        return 0;
    return m_mode == ZoomMode::MultiPage ? pageCount() : 1;
}

void ReportPreview::setMark(int page, int item)
{
    m_markPage = page;
    m_markItem = item;
    if (page >= 0)
        setPage(page);
    if (page >= 0 && item >= 0 && item < m_report.pages[page].items.size()) {
        const QList<QRect> rects = pageRects();
        const QRect pr = rects[m_mode == ZoomMode::MultiPage ? page : 0];
        const QRectF r = m_report.pages[page].items[item].rect;
        const double ppm = pixelsPerMm();
        ensureVisible(pr.left() + int(r.center().x() * ppm), pr.top() + int(r.center().y() * ppm),
                      50, 80);
    }
    // setPage() returns early when the page is already current, so the new or cleared mark needs
    // its own repaint.
    m_canvas->update();
}

// A scroll area gets this event for its viewport, whose size decides the fitted zoom, the centring
// and the rows.
void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    relayout();
}

double ReportPreview::pixelsPerMm() const
{
    return zoom() * logicalDpiX() / 25.4;
}

QList<QRect> ReportPreview::pageRects() const
{
    QList<QRect> rects;
    if (m_report.isEmpty())
        return rects;
    const double ppm = pixelsPerMm();
    if (m_mode != ZoomMode::MultiPage) {
        const PreparedPage& pg = m_report.pages[std::max(m_page, 0)];
        const int w = int(pg.width * ppm);
        rects << QRect(std::max(kGap, (viewport()->width() - w) / 2), kGap, w,
                       int(pg.height * ppm));
        return rects;
    }
    // Several pages: as many side by side as fit the width, in rows.
    const int avail = std::max(1, viewport()->width() - kGap);
    int x = kGap, y = kGap, rowHeight = 0;
    for (const PreparedPage& pg : m_report.pages) {
        const QSize s(int(pg.width * ppm), int(pg.height * ppm));
        // With a viewport of 800, avail is 788; pages 300 wide start at 12 and 324, and a third at
        // 636 would end at 936, so it wraps. The test x > kGap lets a page wider than the view
        // keep its row instead of leaving an empty one.
        if (x > kGap && x + s.width() > avail) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        rects << QRect(QPoint(x, y), s);
        x += s.width() + kGap;
        rowHeight = std::max(rowHeight, s.height());
    }
    return rects;
}

void ReportPreview::relayout()
{
    // The 1x1 start keeps the size valid without pages. The canvas is at least as large as the
    // viewport, so its grey covers the whole view.
    QRect bounds(0, 0, 1, 1);
    for (const QRect& r : pageRects())
        bounds = bounds.united(r);
    m_canvas->resize(std::max(bounds.right() + kGap, viewport()->width()),
                     std::max(bounds.bottom() + kGap, viewport()->height()));
    m_canvas->update();
}

} // namespace korvane::report
