#pragma once
// Reading a PDF back with poppler's pdftotext, for the report tests.
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>
#include <algorithm>
#include <gtest/gtest.h>

// The text of every page, laid out (`pdftotext -layout`); pages split at form feeds.
inline QStringList PdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

struct PdfWord {
    int page;
    double xMin, yMin, xMax, yMax;  // points
    QString text;
};

// Every word with its box (`pdftotext -bbox`).
inline QVector<PdfWord> PdfWords(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    QVector<PdfWord> words;
    int page = 0;
    static const QRegularExpression token(
        QStringLiteral(R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    auto it = token.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        text.replace(QLatin1String("&amp;"), QLatin1String("&"))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""));
        words.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble(), text});
    }
    return words;
}

// The first word equal to `text` (on `page` when given, counting from 1).
inline const PdfWord* FindWord(const QVector<PdfWord>& words, const QString& text, int page = 0)
{
    for (const PdfWord& w : words)
        if (w.text == text && (page == 0 || w.page == page))
            return &w;
    return nullptr;
}

// A printer that writes `pdf`: the painting path of a real queue, read back like a saved file.
inline void PrintToPdfFile(QPrinter& printer, const QString& pdf)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
}

// Points on the page from report units (1/96 inch).
inline double UnitsToPoints(double units) { return units * 72.0 / 96.0; }

#include "framework/report/report.h"

// Rows held in memory for reports that need no database: field "N" is "R0001", "R0002", ...;
// any other field the row's text.
class MemoryRows : public ReportDataSource {
public:
    explicit MemoryRows(QStringList texts) : texts_(std::move(texts)) {}
    int RowCount() const override { return int(texts_.size()); }
    QString Text(int row, const QString& field, const QString&) const override
    {
        if (field == QLatin1String("N"))
            return QStringLiteral("R%1").arg(row + 1, 4, 10, QLatin1Char('0'));
        return texts_.at(row);
    }

private:
    QStringList texts_;
};

// True when two words on the same page cover each other by more than a hair (0.3 pt each way).
inline bool WordsOverlap(const PdfWord& a, const PdfWord& b)
{
    if (a.page != b.page)
        return false;
    const double dx = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
    const double dy = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
    return dx > 0.3 && dy > 0.3;
}

// Fails for every pair of words drawn over each other.
inline void ExpectNoWordOverAnother(const QVector<PdfWord>& words)
{
    for (int i = 0; i < words.size(); ++i)
        for (int j = i + 1; j < words.size() && words[j].page == words[i].page; ++j)
            EXPECT_FALSE(WordsOverlap(words[i], words[j]))
                << words[i].text.toStdString() << " and " << words[j].text.toStdString() << " overlap on page "
                << words[i].page;
}

// Texts too long for their place: 70 numbered sentences of 55 characters (3 850 in all), and
// one word of 480 characters without a blank.
inline QString SetentaFrases()
{
    QStringList frases;
    for (int i = 1; i <= 70; ++i)
        frases << QStringLiteral("F%1 lacres conferido na doca com o motorista presente.").arg(i, 2, 10, QLatin1Char('0'));
    return frases.join(QLatin1Char(' '));
}

inline QString PalavraSemEspacos()
{
    QString palavra;
    while (palavra.size() < 480)
        palavra += QStringLiteral("SEM_ESPACOS_");
    palavra.truncate(480);
    return palavra;
}
