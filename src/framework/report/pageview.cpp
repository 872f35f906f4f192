/*
 * Shows the pages of a report in one vertical strip that can be scrolled and zoomed. Page size and
 * count, zoom mode and factor determine the strip's measures; the scroll bars hold the position in
 * it, in pixels. The current page follows from that position, so changes of zoom, size or
 * scrolling end in updateCurrentPage, which emits previewChanged when another page takes over.
 * Painting asks painter_ for the contents of just the pages that the repainted area touches.
 */
#include "framework/report/pageview.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

ReportPageView::ReportPageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    // Always there, so that fitting the page's width does not take the bar's width back and forth.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
}

// Screen pixels for one report unit at zoom 1, with 96 units to the inch: a 144 dpi screen gives
// 1.5.
double ReportPageView::unitScale() const
{
    return viewport()->logicalDpiY() / 96.0;
}

double ReportPageView::zoomFactor() const
{
    const double width = page_.width() * unitScale();
    const double height = page_.height() * unitScale();
    // A page without size would mean dividing by zero below, so the stored factor serves in the
    // fit modes too.
    if (mode_ == CustomZoom || width <= 0 || height <= 0)
        return factor_;
    // A page 800 units wide at unitScale 1.5 takes 1200 pixels; with 600 left between the gaps the
    // fit is 0.5. FitInView takes the smaller of this and the same sum for the height.
    double fit = (viewport()->width() - 2 * Gap) / width;
    if (mode_ == FitInView)
        fit = std::min(fit, (viewport()->height() - 2 * Gap) / height);
    // A view narrower than its two gaps gives a negative fit; the floor keeps the scale positive.
    return std::max(fit, 0.01);
}

double ReportPageView::pixelsPerUnit() const
{
    return zoomFactor() * unitScale();
}

// In viewport pixels. The page is centred while both gaps fit beside it; otherwise it follows the
// horizontal bar, whose range is above zero in just that case.
double ReportPageView::pageLeft() const
{
    const double room = viewport()->width() - pageWidth();
    if (room >= 2 * Gap)
        return room / 2;
    return Gap - horizontalScrollBar()->value();
}

// Top and bottom of a page, counted from 1, in pixels of the whole strip rather than of the
// viewport. A page out of range gives {0, 0}.
std::pair<int, int> ReportPageView::PageSpan(int page) const
{
    if (page < 1 || page > count_)
        return {0, 0};
    const double top = Gap + (page - 1) * pitch();
    return {int(top), int(top + pageHeight())};
}

void ReportPageView::SetPageSize(const QSizeF& units)
{
    page_ = units;
    updateScrollBars();
    viewport()->update();
}

void ReportPageView::SetPageCount(int count)
{
    if (count == count_)
        return;
    count_ = std::max(0, count);
    updateScrollBars();
    updateCurrentPage();
    viewport()->update();
}

void ReportPageView::updateScrollBars()
{
    const int contentHeight = count_ > 0 ? int(std::ceil(Gap + count_ * pitch())) : 0;
    const int contentWidth = int(std::ceil(pageWidth() + 2 * Gap));
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(0, contentHeight - viewport()->height()));
    v->setPageStep(viewport()->height());
    v->setSingleStep(std::max(1, viewport()->height() / 20));
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(0, contentWidth - viewport()->width()));
    h->setPageStep(viewport()->width());
    h->setSingleStep(std::max(1, viewport()->width() / 20));
}

void ReportPageView::updateCurrentPage()
{
    int best = 0;
    double most = -1;
    if (count_ > 0) {
        const double top = verticalScrollBar()->value();
        const double bottom = top + viewport()->height();
        // The page at the view's upper edge: with a Gap of 10 and a pitch of 500, top 1010 gives
        // floor(1000 / 500) + 1 = 3. Above the first page the sum falls to 0, hence the clamp.
        const int first = std::clamp(int(std::floor((top - Gap) / pitch())) + 1, 1, count_);
        for (int page = first; page <= count_; ++page) {
            const auto [pageTop, pageBottom] = PageSpan(page);
            if (pageTop > bottom)
                break;
            const double shown = std::min<double>(pageBottom, bottom) - std::max<double>(pageTop, top);
            if (shown > most) {  // on a tie the earlier page
                most = shown;
                best = page;
            }
        }
    }
    if (best != current_) {
        current_ = best;
        emit previewChanged();
    }
}

void ReportPageView::setCurrentPage(int page)
{
    if (page < 1 || page > count_ || page == current_)
        return;
    // Set before scrolling, because moving a bar runs updateCurrentPage at once. previewChanged is
    // thus emitted only if the view settles on another page, as it can near the strip's end, where
    // the bar stops short.
    current_ = page;
    const auto [top, bottom] = PageSpan(page);
    // Centres the page: a span of 1000 to 1600 in a view 700 high gives 950, leaving 50 above and
    // below.
    if (mode_ == FitInView)
        verticalScrollBar()->setValue((top + bottom - viewport()->height()) / 2);
    else {
        verticalScrollBar()->setValue(top - 10);
        horizontalScrollBar()->setValue(int(Gap) - 10);
    }
    updateCurrentPage();
}

void ReportPageView::setZoom(ZoomMode mode, double factor)
{
    // The point in the middle of the view stays in the middle.
    QScrollBar* v = verticalScrollBar();
    // Must be read before the mode and factor change, since pitch depends on the zoom. In a strip
    // of 2000 with the bar at 900 and a view 200 high, middle is 0.5; if the strip grows to 4000,
    // the bar goes to 1900.
    const double before = Gap + count_ * pitch();
    const double middle = before > 0 ? (v->value() + viewport()->height() / 2.0) / before : 0;
    mode_ = mode;
    factor_ = factor;
    updateScrollBars();
    v->setValue(int(middle * (Gap + count_ * pitch()) - viewport()->height() / 2.0));
    updateCurrentPage();
    viewport()->update();
    emit previewChanged();
}

void ReportPageView::setZoomFactor(double factor)
{
    setZoom(CustomZoom, std::max(factor, 0.01));
}

void ReportPageView::fitToWidth()
{
    // Passes the stored factor on, so that fitting does not overwrite it.
    setZoom(FitToWidth, factor_);
}

void ReportPageView::fitInView()
{
    setZoom(FitInView, factor_);
}

void ReportPageView::updatePreview()
{
    updateScrollBars();
    updateCurrentPage();
    viewport()->update();
}

void ReportPageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (mode_ == CustomZoom)
        updateScrollBars();
    else
        setZoom(mode_, factor_);  // the page's scale follows the view's size
}

void ReportPageView::scrollContentsBy(int, int)
{
    // The base class calls this whenever a bar moves. The distances are ignored, as the whole
    // viewport is painted anew from the bars' values.
    viewport()->update();
    updateCurrentPage();
}

void ReportPageView::paintEvent(QPaintEvent* event)
{
    if (count_ < 1)
        return;
    QPainter painter(viewport());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const double top = verticalScrollBar()->value();
    const QRectF area = event->rect();
    // The same sum as in updateCurrentPage, but starting from the top of the area to repaint.
    const int first = std::clamp(int(std::floor((top + area.top() - Gap) / pitch())) + 1, 1, count_);
    const double zoom = zoomFactor();
    for (int page = first; page <= count_; ++page) {
        const QRectF paper(pageLeft(), Gap + (page - 1) * pitch() - top, pageWidth(), pageHeight());
        if (paper.top() > area.bottom())
            break;
        painter.fillRect(paper.translated(3, 3), palette().shadow());
        painter.fillRect(paper, Qt::white);
        if (painter_) {
            painter.save();
            painter.setClipRect(paper);
            painter.translate(paper.topLeft());
            // Only the zoom is applied here. painter_ gets unitScale as an argument and has to
            // turn report units into pixels itself. The clip keeps its drawing on the paper, and
            // restore undoes both before the next page's shadow.
            painter.scale(zoom, zoom);
            painter_(painter, page, unitScale());
            painter.restore();
        }
        emit pagePainted(page);
    }
}
