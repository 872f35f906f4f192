/*
 * Cell texts are computed from the row number in GeneratedRows, and both ways of producing the
 * listing read them there. MontarListagem only sets up the listing object it is given, while
 * ListagemAMao breaks the pages itself and draws at once. The two share the column widths and a
 * fixed issue time, so their pages carry the same content. Columns are matched by position: a
 * change to one touches the Text switch, the widths, the kinds and the field names together.
 */
#pragma once
// A long listing without a database: rows made from their number (8 columns: a number, dates,
// texts and weights, as the weighing list shows them), laid out by TF_Listagem5 as a grid's
// listing is; and its floor, a bare QPainter loop that draws the same pages (title, grey
// column header, rows 17 units apart, footer with issue time and page number) in the same
// fonts and places onto any paged device.
#include "framework/report/listing.h"

#include <QPagedPaintDevice>
#include <QPainter>

// Holds nothing but the row count, so a listing of any length needs no memory for its rows, and a
// row reads the same on every run.
class GeneratedRows : public ReportDataSource {
public:
    explicit GeneratedRows(int rows) : rows_(rows) {}
    int RowCount() const override { return rows_; }
    QString Text(int row, const QString& field, const QString&) const override
    {
        // The digit after the first letter of the field name picks the column, so "F3" gives 3; a
        // name needs at least two characters. Row 12345 reads 112345, ABC2345, 26/03/2026, 35.345,
        // 09:45, 14.345, balanca4 and its remark.
        switch (field.at(1).unicode() - u'0') {
        case 0: return QString::number(100000 + row);
        case 1: return QStringLiteral("ABC%1").arg(row % 10000, 4, 10, QLatin1Char('0'));
        case 2: return QStringLiteral("%1/03/2026").arg(1 + row % 28, 2, 10, QLatin1Char('0'));
        case 3: return QStringLiteral("%1.%2").arg(20 + row % 30).arg(row % 1000, 3, 10, QLatin1Char('0'));
        case 4: return QStringLiteral("%1:%2").arg(row % 24, 2, 10, QLatin1Char('0')).arg(row % 60, 2, 10, QLatin1Char('0'));
        case 5: return QStringLiteral("%1.%2").arg(14 + row % 5).arg(row % 1000, 3, 10, QLatin1Char('0'));
        case 6: return QStringLiteral("balanca%1").arg(row % 7);
        default: return QStringLiteral("Observação da pesagem %1").arg(row);
        }
    }

private:
    int rows_;
};

// In report units and in column order F0 to F7. With the gap of 10 that ListagemAMao leaves after
// each column, the last one starts at 590 and ends at 730.
inline constexpr int kListagemLarguras[] = {70, 70, 80, 80, 60, 80, 80, 140};

inline const QDateTime& ListagemEmissao()
{
    // A constant moment instead of the clock keeps the footer text identical between runs and
    // between the two drawings.
    static const QDateTime moment(QDate(2026, 3, 28), QTime(14, 5, 9));
    return moment;
}

inline void MontarListagem(TF_Listagem5& listing, int rows)
{
    const FieldKind kinds[] = {FieldKind::Integer, FieldKind::Text, FieldKind::DateTime, FieldKind::Float,
                               FieldKind::Text, FieldKind::Float, FieldKind::Text, FieldKind::Text};
    listing.LogoSource = nullptr;  // no database here
    listing.QRLabel1->caption = QStringLiteral("Listagem Balança");
    listing.SetPrintTime(ListagemEmissao());
    listing.SetDataSource(std::make_shared<GeneratedRows>(rows));
    QList<ListingColumn> columns;
    // Column c gets field "F" plus c, the name that GeneratedRows::Text decodes, so names, widths
    // and kinds must stay in step.
    for (int c = 0; c < 8; ++c)
        columns << ListingColumn{QStringLiteral("Coluna %1").arg(c + 1), QStringLiteral("F%1").arg(c),
                                 kListagemLarguras[c], kinds[c]};
    listing.AddColumns(columns, ListingSource::TableView);
}

// The listing's pages drawn by hand on `device` (its page layout set here), `dpi` its
// resolution; returns the pages drawn.
inline int ListagemAMao(QPagedPaintDevice& device, double dpi, int rows)
{
    // Set before the painter starts on the device, so that the first page already has this layout.
    // The margins are zero because the 10 mm border is part of the coordinates below.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(),
                                     QPageLayout::Millimeter));
    QPainter painter(&device);
    // Positions are computed in report units and multiplied by k only when drawn, which keeps the
    // layout independent of the device's resolution.
    const double k = dpi / ReportUnitsPerInch;
    const QFont font = ReportFont(QString(), 8);
    const QFont bold = ReportFont(QString(), 8, true);
    const QFont title = ReportFont(QString(), 14, true);
    const double pageWidth = MmToUnits(297);
    const double left = MmToUnits(10), top = MmToUnits(10), bottom = MmToUnits(210 - 10);
    const double width = pageWidth - 2 * left;
    // The rows lie between the 20-unit column header, which starts 66 below the top border, and
    // the 33 units kept for the footer.
    const double rowsTop = top + 66 + 20, rowsBottom = bottom - 33;
    const GeneratedRows data(rows);
    const QString fields[] = {QStringLiteral("F0"), QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3"),
                              QStringLiteral("F4"), QStringLiteral("F5"), QStringLiteral("F6"), QStringLiteral("F7")};
    const QString issued = ListagemEmissao().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    auto text = [&](double x, double y, double w, double h, int flags, const QString& s) {
        painter.drawText(QRectF(x * k, y * k, w * k, h * k), flags | Qt::AlignTop, s);
    };
    int page = 0;
    // Prints the current value of page, so it has to run before the counter moves on, and it
    // relies on the plain font being set.
    auto footer = [&] {
        const double y = bottom - 33 + 12;
        text(left, y, 220, 15, Qt::AlignLeft, QStringLiteral(" ZANTO - Sistemas Corporativos"));
        text(left + 370 + 328, y, 48, 15, Qt::AlignLeft, QStringLiteral("Emissão:"));
        text(left + 420 + 328, y, 120, 15, Qt::AlignLeft, issued);
        text(left + 590 + 328, y, 45, 15, Qt::AlignLeft, QStringLiteral("Página:"));
        text(left + width - 60, y, 60, 15, Qt::AlignRight, QString::number(page));
    };
    double y = rowsBottom;
    // The test on page lets the body run once even for zero rows, so an empty listing still gets
    // one page with title, header and footer.
    for (int row = 0; row < rows || page == 0; ++row) {
        // A row that ends exactly on rowsBottom still fits; the next one opens a new page.
        if (y + 17 > rowsBottom || page == 0) {
            if (page > 0) {
                footer();
                device.newPage();
            }
            ++page;
            painter.setFont(title);
            text(left + width - 450, top + 16, 450, 24, Qt::AlignRight, QStringLiteral("Listagem Balança"));
            painter.fillRect(QRectF(left * k, (top + 66) * k, width * k, 20 * k), QColor(192, 192, 192));
            painter.setFont(bold);
            double x = left;
            for (int c = 0; c < 8; ++c) {
                text(x, top + 66 + 3, kListagemLarguras[c], 15, Qt::AlignRight, QStringLiteral("Coluna %1").arg(c + 1));
                x += kListagemLarguras[c] + 10;
            }
            // Back to the plain font for the rows and for the footer that closes this page.
            painter.setFont(font);
            y = rowsTop;
        }
        if (row >= rows)
            break;
        double x = left;
        for (int c = 0; c < 8; ++c) {
            text(x, y + 2, kListagemLarguras[c], 14, Qt::AlignRight, data.Text(row, fields[c], QString()));
            x += kListagemLarguras[c] + 10;
        }
        y += 17;
    }
    // The loop writes a footer only when another page follows, so the last page gets its own here.
    footer();
    return page;
}
