// The preview of prepared pages: one page at a zoom, the page fitted to the width or
// whole, or several pages side by side; a found text is marked.
#pragma once

#include "ReportEngine.h"

#include <QScrollArea>

namespace korvane::report {

class ReportPreview : public QScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { Percent, PageWidth, WholePage, MultiPage };

    explicit ReportPreview(QWidget* parent = nullptr);

    void setReport(const PreparedReport& report);
    const PreparedReport& report() const { return m_report; }

    int pageCount() const { return m_report.pageCount(); }
    int page() const { return m_page; } // 0-based; -1 without pages
    void setPage(int page);

    void setZoom(double factor); // Percent mode
    void setZoomMode(ZoomMode mode);
    ZoomMode zoomMode() const { return m_mode; }
    double zoom() const; // the factor in effect
    int pagesShown() const;

    // Marks a text object of a page and brings its page into view; -1 clears the mark.
    void setMark(int page, int item);

Q_SIGNALS:
    void pageChanged(int page);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class PageCanvas;
    void relayout();
    double pixelsPerMm() const;
    QList<QRect> pageRects() const;

    PreparedReport m_report;
    int m_page = -1;
    double m_zoom = 1.0;
    ZoomMode m_mode = ZoomMode::Percent;
    int m_markPage = -1, m_markItem = -1;
    QWidget* m_canvas = nullptr;
};

} // namespace korvane::report
