#pragma once
// A report's pages made on demand: the preview asks for the pages it shows, and saving and
// printing write page by page. Only where each page starts is kept, so a report of any
// length costs a few bytes a page; the count of pages is found in slices that the preview
// runs between the user's events.
#include "framework/report/report.h"

#include <QDateTime>
#include <chrono>
#include <deque>
#include <utility>
#include <vector>

class QPrinter;

class ReportPages {
public:
    // Runs the report's BeforePrint once and fixes the moment printed; lays out nothing yet.
    explicit ReportPages(Report& report);

    QString Title() const { return title_; }
    QPageLayout PageLayout() const { return layout_; }
    QSizeF PageSize() const;  // units

    // Pages known so far (the first always is), and whether they are all known.
    int CountedPages() const { return int(starts_.size()); }
    bool Counted() const { return counted_; }
    // Counts on for about `budget`; true once every page is known.
    bool CountMore(std::chrono::milliseconds budget);
    // Counts on until page `number` is known or the report ends; true when it exists.
    bool HasPage(int number);
    // Every page, counted to the end.
    int PageCount();

    // Page `number` (from 1), laid out from its start; empty when there is no such page.
    // The last few are kept for a viewer that draws them again.
    const ReportPageContent& Page(int number);

    // Every page onto a PDF file or a printer, one at a time. Raise Error as
    // ReportPageStream's do.
    void SavePdf(const QString& fileName);
    void Print(QPrinter& printer);

private:
    // Counts on from the last page known while `more` says so.
    void count(const std::function<bool()>& more);

    Report& report_;
    QDateTime moment_;
    QString title_;
    QPageLayout layout_;
    std::vector<ReportPageStart> starts_;
    bool counted_ = false;
    std::deque<std::pair<int, ReportPageContent>> recent_;
    ReportPageContent none_;
};
