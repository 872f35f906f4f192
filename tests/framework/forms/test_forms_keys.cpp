// Keys of the framework forms: every toolbar caption with an "&" is the Alt+letter of its
// button, from whatever control has the focus (the weighing screens check their own).
#include "framework/forms/globalform.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/bandedgrid.h"
#include "framework/widgets/dateedit.h"
#include "support/test_forms_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Presses Alt+letter in `control` and tells how often `button` was clicked.
int clicksOf(QAbstractButton* button, QWidget* control, Qt::Key letter)
{
    int clicks = 0;
    // The lambda holds a reference to the local counter, so it is disconnected before the function
    // returns.
    const auto connection = QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    // The click may come after keyClick has returned, hence the wait of up to 500 ms. It stops at
    // the first click; the processEvents that follows gives a second one the chance to be counted,
    // so a result of 1 means exactly one.
    QTest::keyClick(control, letter, Qt::AltModifier);
    (void)QTest::qWaitFor([&] { return clicks > 0; }, 500);
    QApplication::processEvents();
    QObject::disconnect(connection);
    return clicks;
}

} // namespace

TEST(FormKeys, EveryAmpersandCaptionIsItsButtonsAltLetterFromAnyControl)
{
    TF_Global_Form5 form;
    auto* layout = new QVBoxLayout(form.ClientArea());
    auto* edit = new QLineEdit(form.ClientArea());
    auto* combo = new QComboBox(form.ClientArea());
    combo->addItems({QStringLiteral("SP"), QStringLiteral("PR")});
    auto* date = new DateEdit(form.ClientArea());
    auto* memo = new QPlainTextEdit(form.ClientArea());
    auto* grid = new BandedGrid(form.ClientArea());
    for (QWidget* w : std::initializer_list<QWidget*>{edit, combo, date, memo, grid})
        layout->addWidget(w);
    // The letter follows the "&", not the start of the caption: "Li&berar" is Alt+B. The letters
    // must differ, since Qt does not click a button whose shortcut is ambiguous.
    struct Button {
        const char* caption;
        Qt::Key letter;
        TSpeedButton* button;
    } buttons[] = {{"&Novo", Qt::Key_N, nullptr}, {"&Grava", Qt::Key_G, nullptr},
                   {"Imprimir &Ticket", Qt::Key_T, nullptr}, {"Li&berar", Qt::Key_B, nullptr}};
    for (Button& b : buttons)
        b.button = form.ToolBar()->AddButton(QString::fromUtf8(b.caption), QString::fromUtf8(b.caption), QString(),
                                             Glyph::OK);
    // Shown and active before any key is sent, because shortcuts work only in the active window.
    ShowActive(form);
    // Five controls times four letters make twenty presses, each expected to click its button
    // once.
    for (QWidget* control : std::initializer_list<QWidget*>{edit, combo, date, memo, grid}) {
        control->setFocus();
        for (const Button& b : buttons)
            EXPECT_EQ(clicksOf(b.button, control, b.letter), 1) << b.caption << " from "
                                                                << control->metaObject()->className();
    }
}
