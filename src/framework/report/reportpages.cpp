/*
 * Serves pages of a report by restarting its layout from remembered page starts. Counting passes
 * draw nothing and extend the list of starts, a page request resumes from one of them, and saving
 * or printing runs the report through a page stream. They all share the moment taken at
 * construction, so a page laid out again later is dated like the rest.
 */
#include "framework/report/reportpages.h"

#include <QElapsedTimer>

namespace {
// Pages a viewer draws again and again as it scrolls: the ones on screen and around them.
constexpr size_t RecentPages = 6;
}  // namespace

ReportPages::ReportPages(Report& report) : report_(report)
{
    if (report.BeforePrint)
        report.BeforePrint(report);
    moment_ = report.PrintMoment();
    title_ = report.DocumentTitle();
    layout_ = report.PageLayout();
    starts_.push_back(ReportPageStart{});
}

QSizeF ReportPages::PageSize() const
{
    return QSizeF(report_.PageWidth(), report_.PageHeight());
}

// Resumes from the last known start. With three starts known, page 3 reported again is skipped and
// page 4 is appended, which keeps page n at index n - 1.
void ReportPages::count(const std::function<bool()>& more)
{
    if (counted_)
        return;
    ReportLayoutPass pass;
    pass.moment = moment_;
    pass.from = starts_.back();
    pass.drawing = false;
    pass.started = [this](const ReportPageStart& start) {
        if (start.page > int(starts_.size()))
            starts_.push_back(start);
    };
    pass.finished = [&](ReportPageContent&) { return more(); };
    // A pass that stops early has told where the next page starts.
    counted_ = report_.LayOut(pass);
}

bool ReportPages::CountMore(std::chrono::milliseconds budget)
{
    QElapsedTimer clock;
    clock.start();
    count([&] { return clock.elapsed() < budget.count(); });
    return counted_;
}

bool ReportPages::HasPage(int number)
{
    if (number < 1)
        return false;
    count([&] { return CountedPages() < number; });
    return number <= CountedPages();
}

int ReportPages::PageCount()
{
    count([] { return true; });
    return CountedPages();
}

// A kept page is dropped in the order it was laid out, not by last use. The returned reference
// points into that queue, so it holds until six other pages have been laid out after it.
const ReportPageContent& ReportPages::Page(int number)
{
    for (const auto& [n, page] : recent_)
        if (n == number)
            return page;
    if (!HasPage(number))
        return none_;
    ReportLayoutPass pass;
    pass.moment = moment_;
    pass.from = starts_[size_t(number - 1)];
    ReportPageContent laidOut;
    pass.finished = [&laidOut](ReportPageContent& page) {
        laidOut = std::move(page);
        return false;
    };
    report_.LayOut(pass);
    if (recent_.size() >= RecentPages)
        recent_.pop_front();
    recent_.emplace_back(number, std::move(laidOut));
    return recent_.back().second;
}

void ReportPages::SavePdf(const QString& fileName)
{
    ReportPageStream out(fileName, title_, layout_);
    report_.WritePages(out, moment_);
}

void ReportPages::Print(QPrinter& printer)
{
    ReportPageStream out(printer, title_, layout_);
    report_.WritePages(out, moment_);
}
