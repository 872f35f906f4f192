/*
 * Puts exact values into a finished XLSX file for the doubles that 16 digits cannot hold. While
 * the sheet is being written, a caller tests numbers with NeedsSeventeenDigits and notes cells
 * through Add. Once the workbook is closed, Apply streams the sheet's XML out of the zip into a
 * temporary file, swaps the noted values on the way, and puts that file back as the same zip
 * entry. The patches are matched in one forward pass, so they must have been added in the order in
 * which the sheet's XML lists the cells.
 */
#include "framework/export/xlsxnumbers.h"

#include "framework/db/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <charconv>
#include <xlsxwriter.h>
#include <zip.h>

std::string ShortestNumberText(double value)
{
    // The text is not null-terminated; r.ptr marks its end.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

bool NeedsSeventeenDigits(double value)
{
    // A double whose shortest text has at most 16 significant digits is given back by any
    // correctly rounded 16-digit text too: that one lies at least as near to it.
    char buf[64];
    // Scientific form has no padding zeros, so the digits before the 'e' are the significant ones:
    // 0.30000000000000004 gives "3.0000000000000004e-01", 17 digits and true, while 0.3 gives
    // "3e-01", one digit and false.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    int digits = 0;
    for (const char* p = buf; p < r.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            ++digits;
    return digits > 16;
}

void XlsxNumberPatches::Add(uint32_t row, uint16_t column, double value)
{
    char cell[LXW_MAX_CELL_NAME_LENGTH];
    lxw_rowcol_to_cell(cell, row, column);
    patches_.push_back({cell, ShortestNumberText(value)});
}

namespace {

[[noreturn]] void fail(const QString& fileName, const QString& why)
{
    throw Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(QDir::toNativeSeparators(fileName), why));
}

// Any exception before a successful close discards the pending changes, and the workbook stays as
// it was.
struct Archive {
    zip_t* zip = nullptr;
    ~Archive()
    {
        if (zip)
            zip_discard(zip);
    }
};

struct Entry {
    zip_file_t* file = nullptr;
    ~Entry()
    {
        if (file)
            zip_fclose(file);
    }
};

} // namespace

void XlsxNumberPatches::Apply(const QString& fileName) const
{
    if (patches_.empty())
        return;
    const QByteArray path = QFile::encodeName(fileName);
    int error = 0;
    Archive archive{zip_open(path.constData(), 0, &error)};
    if (!archive.zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString why = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        fail(fileName, why);
    }
    const char* sheetName = "xl/worksheets/sheet1.xml";
    const zip_int64_t index = zip_name_locate(archive.zip, sheetName, 0);
    if (index < 0)
        fail(fileName, QStringLiteral("a planilha não foi encontrada"));

    QTemporaryFile sheet(QDir::tempPath() + QStringLiteral("/balancao-sheet-XXXXXX.xml"));
    if (!sheet.open())
        fail(fileName, sheet.errorString());
    {
        // The enclosing block closes this entry before the archive itself is closed.
        Entry entry{zip_fopen_index(archive.zip, zip_uint64_t(index), 0)};
        if (!entry.file)
            fail(fileName, QString::fromUtf8(zip_strerror(archive.zip)));
        // Cells are cut only after a whole "</c>": every cell before it is complete.
        QByteArray pending;
        size_t next = 0;
        std::vector<char> chunk(1 << 20);
        auto rewrite = [&](qsizetype end) {
            qsizetype at = 0;
            while (next < patches_.size()) {
                // The closing quote is part of the needle, so that "B5" does not match "B50".
                const QByteArray needle = QByteArray("<c r=\"") + patches_[next].cell.c_str() + '"';
                const qsizetype cell = pending.indexOf(needle, at);
                if (cell < 0 || cell >= end)
                    break;
                const qsizetype open = pending.indexOf("<v>", cell);
                const qsizetype close = open < 0 ? -1 : pending.indexOf("</v>", open);
                if (close < 0 || close > end)
                    break;
                // Copies up to and including "<v>" (3 characters), then the new text; the old
                // digits are skipped by moving on to "</v>".
                sheet.write(pending.constData() + at, open + 3 - at);
                sheet.write(patches_[next].text.c_str(), qint64(patches_[next].text.size()));
                at = close;
                ++next;
            }
            sheet.write(pending.constData() + at, end - at);
            pending.remove(0, end);
        };
        while (true) {
            const zip_int64_t n = zip_fread(entry.file, chunk.data(), chunk.size());
            if (n < 0)
                fail(fileName, QString::fromUtf8(zip_file_strerror(entry.file)));
            if (n == 0)
                break;
            pending.append(chunk.data(), qsizetype(n));
            // A cell split between two chunks stays in `pending` until its "</c>" arrives.
            const qsizetype lastCell = pending.lastIndexOf("</c>");
            if (lastCell >= 0)
                rewrite(lastCell + 4);
        }
        rewrite(pending.size());
        // One cell not found stops the search for those after it, so a wrong order also ends here.
        if (next != patches_.size())
            fail(fileName, QStringLiteral("%1 números não foram encontrados na planilha").arg(patches_.size() - next));
    }
    // libzip opens the file by its name and would miss bytes still buffered here.
    if (!sheet.flush())
        fail(fileName, sheet.errorString());
    const QByteArray sheetPath = QFile::encodeName(sheet.fileName());
    zip_source_t* source = zip_source_file(archive.zip, sheetPath.constData(), 0, -1);
    if (!source)
        fail(fileName, QString::fromUtf8(zip_strerror(archive.zip)));
    // On success the archive owns `source`; only a failed replace leaves it to be freed here.
    if (zip_file_replace(archive.zip, zip_uint64_t(index), source, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        fail(fileName, QString::fromUtf8(zip_strerror(archive.zip)));
    }
    // The new sheet is read at the close, while the temporary file still exists.
    if (zip_close(archive.zip) < 0)
        fail(fileName, QString::fromUtf8(zip_strerror(archive.zip)));
    // A successful close has already freed the archive, so the destructor must not discard it.
    archive.zip = nullptr;
}
