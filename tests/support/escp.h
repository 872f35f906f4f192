#pragma once
// Reads dot-matrix bytes back the way an ESC/P printer puts them on paper, independently of
// the code that writes them: which codes are known, where each printed run of characters
// lands (its line and its distance from the left edge in inches, from the pitch in force for
// every character before it) and in which font. Unknown codes are reported, not skipped.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

struct EscPRun {
    int page = 1;       // from 1
    int line = 1;       // from 1
    double x = 0;       // inches from the left edge to the run's first character
    double width = 0;   // inches
    bool bold = false;
    bool condensed = false;
    QString text;       // printable characters, blanks included

    double right() const { return x + width; }
};

struct EscPPage {
    QVector<EscPRun> runs;  // runs of non-blank characters, one font each, left to right
    int formLength = 0;     // lines, from ESC C
};

struct EscPDecoded {
    QVector<EscPPage> pages;
    QStringList errors;     // codes the decoder does not know, bytes outside a page
    bool reset = false;     // ESC @ came first
    int formLength = 0;
};

// 10 characters per inch, or 17.14 (120/7) in condensed mode.
inline double EscPCharWidth(bool condensed) { return condensed ? 7.0 / 120.0 : 0.1; }

inline EscPDecoded DecodeEscP(const QByteArray& bytes)
{
    EscPDecoded out;
    out.pages.append(EscPPage());
    bool bold = false, condensed = false;
    int line = 1;
    double x = 0;
    EscPRun run;
    bool inRun = false;
    auto closeRun = [&] {
        if (inRun) {
            run.page = int(out.pages.size());
            out.pages.last().runs.append(run);
        }
        inRun = false;
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes.at(i));
        if (b == 0x1B) {
            closeRun();
            if (i + 1 >= bytes.size()) {
                out.errors << QStringLiteral("ESC at the end");
                break;
            }
            const char cmd = bytes.at(++i);
            if (cmd == '@') {
                bold = condensed = false;
                out.reset = out.reset || i == 1;
            } else if (cmd == 'E') {
                bold = true;
            } else if (cmd == 'F') {
                bold = false;
            } else if (cmd == 'C') {
                if (i + 1 >= bytes.size()) {
                    out.errors << QStringLiteral("ESC C without its length");
                    break;
                }
                out.formLength = static_cast<unsigned char>(bytes.at(++i));
                out.pages.last().formLength = out.formLength;
            } else {
                out.errors << QStringLiteral("unknown ESC %1 at byte %2").arg(QChar::fromLatin1(cmd)).arg(i - 1);
            }
        } else if (b == 0x0F) {
            closeRun();
            condensed = true;
        } else if (b == 0x12) {
            closeRun();
            condensed = false;
        } else if (b == '\r') {
            closeRun();
            x = 0;
        } else if (b == '\n') {
            closeRun();
            ++line;
        } else if (b == 0x0C) {
            closeRun();
            out.pages.append(EscPPage());
            out.pages.last().formLength = out.formLength;
            line = 1;
            x = 0;
        } else if (b >= 0x20 && b < 0x7F) {
            const double w = EscPCharWidth(condensed);
            if (b == ' ') {
                closeRun();
            } else {
                if (inRun && (run.bold != bold || run.condensed != condensed))
                    closeRun();
                if (!inRun) {
                    run = EscPRun();
                    run.line = line;
                    run.x = x;
                    run.bold = bold;
                    run.condensed = condensed;
                    inRun = true;
                }
                run.text += QLatin1Char(char(b));
                run.width += w;
            }
            x += w;
        } else {
            closeRun();
            out.errors << QStringLiteral("unknown byte 0x%1 at %2").arg(b, 2, 16, QLatin1Char('0')).arg(i);
        }
    }
    closeRun();
    // The form feed that ends the last page opens none.
    if (out.pages.size() > 1 && out.pages.last().runs.isEmpty())
        out.pages.removeLast();
    return out;
}

// The runs of `page` (from 1) on `line`, left to right.
inline QVector<EscPRun> EscPRunsOnLine(const EscPDecoded& decoded, int page, int line)
{
    QVector<EscPRun> out;
    if (page < 1 || page > decoded.pages.size())
        return out;
    for (const EscPRun& r : decoded.pages.at(page - 1).runs)
        if (r.line == line)
            out.append(r);
    return out;
}

// The first run that starts with `text` on the page, or null.
inline const EscPRun* FindEscPRun(const EscPDecoded& decoded, int page, const QString& text)
{
    if (page < 1 || page > decoded.pages.size())
        return nullptr;
    for (const EscPRun& r : decoded.pages.at(page - 1).runs)
        if (r.text.startsWith(text))
            return &r;
    return nullptr;
}
