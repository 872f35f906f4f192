#include "framework/report/reportdocument.h"

#include "framework/db/errors.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

QFont ReportFont(const QString& family, double pointSize, bool bold, bool italic)
{
    QString name = family;
    if (name.isEmpty() || name.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("Liberation Sans");
    QFont font(name);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    font.setKerning(false);  // the same widths on screen, paper and PDF
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QPageLayout ReportDocument::Layout() const
{
    return QPageLayout(pageSize, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

namespace {
QRectF scaled(const QRectF& r, double k)
{
    return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
}
}  // namespace

void ReportDocument::PaintPage(QPainter& painter, int page, double k) const
{
    if (page < 0 || page >= PageCount())
        return;
    painter.save();
    for (const ReportStep& s : pages[size_t(page)].steps) {
        switch (s.kind) {
        case ReportStep::Text: {
            if (s.fill.isValid())
                painter.fillRect(scaled(s.rect, k), s.fill);
            painter.setFont(s.font);
            painter.setPen(s.color);
            painter.drawText(scaled(s.rect, k), s.flags, s.text);
            break;
        }
        case ReportStep::Line: {
            QPen pen(s.color);
            pen.setWidthF(s.penWidth * k);
            painter.setPen(pen);
            painter.drawLine(QLineF(s.line.p1() * k, s.line.p2() * k));
            break;
        }
        case ReportStep::Box: {
            if (s.fill.isValid())
                painter.fillRect(scaled(s.rect, k), s.fill);
            if (s.penWidth > 0) {
                QPen pen(s.color);
                pen.setWidthF(s.penWidth * k);
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(scaled(s.rect, k));
            }
            break;
        }
        case ReportStep::Image: {
            if (s.image.isNull())
                break;
            QRectF target = scaled(s.rect, k);
            if (s.keepAspect) {
                QSizeF size = QSizeF(s.image.size()).scaled(target.size(), Qt::KeepAspectRatio);
                target = QRectF(target.center().x() - size.width() / 2,
                                target.center().y() - size.height() / 2, size.width(), size.height());
            }
            painter.drawImage(target, s.image);
            break;
        }
        }
    }
    painter.restore();
}

void ReportDocument::Print(QPrinter& printer) const
{
    printer.setFullPage(true);
    printer.setPageLayout(Layout());
    if (!title.isEmpty())
        printer.setDocName(title);
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(QStringLiteral("Não foi possível iniciar a impressão."));
    const double k = printer.resolution() / ReportUnitsPerInch;
    for (int p = 0; p < PageCount(); ++p) {
        if (p > 0)
            printer.newPage();
        PaintPage(painter, p, k);
    }
    painter.end();
}

void ReportDocument::SavePdf(const QString& fileName) const
{
    {
        // Find out before QPdfWriter quietly fails.
        QFile probe(fileName);
        if (!probe.open(QIODevice::WriteOnly))
            throw Error(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(fileName, probe.errorString()));
    }
    QPdfWriter writer(fileName);
    writer.setResolution(1200);
    writer.setPageLayout(Layout());
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Balancao"));
    QPainter painter;
    if (!painter.begin(&writer))
        throw Error(QStringLiteral("Não foi possível gravar \"%1\".").arg(fileName));
    const double k = writer.resolution() / ReportUnitsPerInch;
    for (int p = 0; p < PageCount(); ++p) {
        if (p > 0)
            writer.newPage();
        PaintPage(painter, p, k);
    }
    if (!painter.end())
        throw Error(QStringLiteral("Não foi possível gravar \"%1\".").arg(fileName));
}
