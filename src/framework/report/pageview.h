#pragma once
// The preview's page viewer: pages of one size in a column on grey, drawn only while they are
// on screen, each by a function the owner gives. It holds no page: a document of any length
// costs the viewer nothing until a page is scrolled into view.
#include <QAbstractScrollArea>
#include <QSizeF>
#include <functional>
#include <utility>

class ReportPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum ZoomMode { CustomZoom, FitToWidth, FitInView };
    // Draws page `page` (from 1) in report units times `unitScale` from the painter's origin.
    using PagePainter = std::function<void(QPainter& painter, int page, double unitScale)>;

    explicit ReportPageView(QWidget* parent = nullptr);

    void SetPagePainter(PagePainter painter) { painter_ = std::move(painter); }
    void SetPageSize(const QSizeF& units);
    // The pages known; the count may grow while the viewer is shown.
    void SetPageCount(int count);
    int pageCount() const { return count_; }

    // The page that fills most of the view; 0 when there is none.
    int currentPage() const { return current_; }
    // Shows the page's top (in FitInView its middle).
    void setCurrentPage(int page);

    ZoomMode zoomMode() const { return mode_; }
    double zoomFactor() const;  // 1: the page at its size on the screen
    void setZoomFactor(double factor);
    void fitToWidth();
    void fitInView();
    // Draws the pages on screen again.
    void updatePreview();

    // The page's top and bottom edge as values of the vertical scroll bar.
    std::pair<int, int> PageSpan(int page) const;

signals:
    // The current page or the zoom changed.
    void previewChanged();
    // A page was drawn on the screen.
    void pagePainted(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double unitScale() const;  // pixels per report unit at zoom 1
    double pixelsPerUnit() const;
    double pageWidth() const { return page_.width() * pixelsPerUnit(); }
    double pageHeight() const { return page_.height() * pixelsPerUnit(); }
    double pitch() const { return pageHeight() + Gap; }
    double pageLeft() const;  // in the viewport
    void setZoom(ZoomMode mode, double factor);
    void updateScrollBars();
    void updateCurrentPage();

    static constexpr double Gap = 30;  // grey pixels around and between the pages
    PagePainter painter_;
    QSizeF page_{793.7, 1122.5};
    int count_ = 0;
    int current_ = 0;
    ZoomMode mode_ = FitToWidth;
    double factor_ = 1;
};
