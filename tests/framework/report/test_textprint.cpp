/*
 * Checks the path of a text-mode print job from characters to the printer. Transliterate reduces
 * text to plain ASCII, TextPrinter places it on pages by line and column and turns them into ESC/P
 * bytes, and SendTextJob hands such bytes to an `lp` queue or writes them to a path. The expected
 * streams are spelled out byte by byte, so the order of font switches, blanks and line ends is
 * part of what is tested. The job tests can put a script named `lp` first on PATH; PATH belongs to
 * the whole process, so it is restored after each of them.
 */
#include "framework/db/errors.h"
#include "framework/forms/modal.h"
#include "framework/report/textprint.h"
#include "framework/report/textprintjob.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Transliterate, AccentedLettersBecomePlain)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Líquido", "Liquido"},
        {"BALANÇA Ação", "BALANCA Acao"},
        {"Usuário: José Ñandú", "Usuario: Jose Nandu"},
        {"Nº 12 ª", "No 12 a"},
        {"plain ASCII 123", "plain ASCII 123"},
        {"€ → 漢", "? ? ?"},  // no plain letter: a question mark, never a raw byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(Transliterate(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(TextPrinter, SmallPageRendersToExactEscPBytes)
{
    TextPrinter page(4);
    page.Write(1, 1, QStringLiteral("Ab"), TextBold);
    page.Write(1, 4, QStringLiteral("ç"));
    page.Write(3, 2, QStringLiteral("xy"), TextCondensed | TextBold);
    page.Write(3, 5, QStringLiteral("z"), TextCondensed);

    const QByteArray expected = QByteArray("\x1B@" "\x1B" "C\x04", 5)
        + QByteArray("\x1B" "EAb ") + QByteArray("\x1B" "Fc\r\n")
        + QByteArray("\r\n")
        + QByteArray(" \x1B" "E\x0F" "xy ") + QByteArray("\x1B" "Fz\r\n")
        + QByteArray("\x12\x0C");
    EXPECT_EQ(page.ToEscP().toHex(' '), expected.toHex(' '));
    EXPECT_EQ(page.PageText(0), (QStringList{"Ab c", "", " xy z", ""}));
}

TEST(TextPrinter, NewPageEventRunsOnEveryPageAndTextIsCutAtColumn80)
{
    TextPrinter printer(3);
    int headers = 0;
    // Set after construction and still run for the first page. The handler writes to the printer
    // itself, and the count of 2 shows that this write does not set it off again.
    printer.NewPageEvent = [&](TextPrinter& p) {
        ++headers;
        p.Write(1, 1, QStringLiteral("Pesagem"), TextBold);
    };
    printer.Write(2, 78, QStringLiteral("12345"));
    printer.NewPage();
    printer.Write(3, 1, QStringLiteral("fim"));
    EXPECT_EQ(headers, 2);
    ASSERT_EQ(printer.PageCount(), 2);
    EXPECT_EQ(printer.PageText(0).at(1), QString(77, QLatin1Char(' ')) + QStringLiteral("123"));
    EXPECT_EQ(printer.PageText(1), (QStringList{"Pesagem", "", "fim"}));
    // Two form feeds, one per page; the bold label is switched off before each feed.
    const QByteArray bytes = printer.ToEscP();
    EXPECT_EQ(bytes.count('\x0C'), 2);
    EXPECT_EQ(bytes.count(QByteArray("\x1B" "E")), 2);
    EXPECT_EQ(bytes.count(QByteArray("\x1B" "F")), 2);
    EXPECT_THROW(printer.Write(4, 1, QStringLiteral("x")), Error);
    EXPECT_THROW(printer.Write(0, 1, QStringLiteral("x")), Error);
}

class TextPrintJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        oldPath = qgetenv("PATH");
    }
    void TearDown() override { qputenv("PATH", oldPath); }

    // A fake `lp` first on PATH that records its arguments and what it read.
    void installLp(int exitCode)
    {
        QFile script(dir.filePath(QStringLiteral("lp")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // One argument per line in `args`, so a name split at its blanks would show as extra
        // lines. The message goes to stderr whatever the exit code.
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1/args'\n"
                                    "cat > '%1/data'\n"
                                    "echo 'lp: refused' >&2\n"
                                    "exit %2\n")
                         .arg(dir.path())
                         .arg(exitCode)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", dir.path().toUtf8() + ":" + oldPath);
    }
    QByteArray read(const QString& name)
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QByteArray oldPath;
};

TEST_F(TextPrintJob, QueueNameIsOneArgumentOfLpAndTheBytesGoToItsInput)
{
    installLp(0);
    const QByteArray bytes("\x1B@abc\r\n\x0C", 8);
    const QString queue = QStringLiteral("matricial; rm -rf $HOME");
    // With the path left empty the job goes to the queue; the path test fills in the other member
    // instead.
    SendTextJob({queue, {}}, bytes);
    EXPECT_EQ(read(QStringLiteral("args")),
              QByteArray("-d\nmatricial; rm -rf $HOME\n-o\nraw\n"));
    EXPECT_EQ(read(QStringLiteral("data")), bytes);
}

TEST_F(TextPrintJob, RefusedJobAndBadQueueNamesRaise)
{
    installLp(1);
    try {
        SendRawToQueue(QStringLiteral("matricial"), "x");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("lp: refused"))) << e.message().toStdString();
    }
    // A leading dash could be taken by lp for an option, and a blank name says no queue at all.
    EXPECT_THROW(SendRawToQueue(QStringLiteral("-h"), "x"), Error);
    EXPECT_THROW(SendRawToQueue(QStringLiteral(" "), "x"), Error);
}

TEST_F(TextPrintJob, PathDestinationWritesTheBytesAndAnUnwritablePathRaises)
{
    const QString path = dir.filePath(QStringLiteral("ticket.prn"));
    const QByteArray bytes("\x1B@\x0F" "abc\r\n\x0C", 9);
    SendTextJob({{}, path}, bytes);
    EXPECT_EQ(read(QStringLiteral("ticket.prn")), bytes);
    EXPECT_THROW(WriteRawToPath(dir.filePath(QStringLiteral("no/such/dir/x")), bytes), Error);
}

TEST_F(TextPrintJob, CancelledDialogPrintsNothing)
{
    // This `lp` would accept the job, so a missing `args` file means it was never started.
    installLp(0);
    ModalScript script([](QWidget&) { return int(QDialog::Rejected); });
    TextPrinter printer(36);
    printer.Write(1, 1, QStringLiteral("x"));
    EXPECT_FALSE(PrintTextJob(printer));
    EXPECT_EQ(script.shown(), QList<QString>{QStringLiteral("TextPrintDialog")});
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("args"))));
}

// A page whose own font is condensed starts in it: the blanks before the first text of the
// page are columns of 17 cpi, not of the printer's 10 cpi.
TEST(TextPrinter, APageInTheCondensedFontStartsInIt)
{
    TextPrinter page(3);
    page.SetDefaultAttributes(TextCondensed);
    page.Write(2, 20, QStringLiteral("Nome"), TextCondensed | TextBold);
    page.Write(3, 17, QStringLiteral("rua"), TextCondensed);
    // 19 blanks put "Nome" at column 20: about 1.1 inches at 17 cpi, but 1.9 at 10 cpi. Being the
    // page's own font, condensed is set once after the page length and not cancelled before the
    // form feed.
    const QByteArray expected = QByteArray("\x1B@" "\x1B" "C\x03" "\x0F", 6)
        + QByteArray("\r\n")
        + QByteArray(19, ' ') + QByteArray("\x1B" "ENome\r\n")
        + QByteArray(16, ' ') + QByteArray("\x1B" "Frua\r\n")
        + QByteArray("\x0C");
    EXPECT_EQ(page.ToEscP().toHex(' '), expected.toHex(' '));
}
