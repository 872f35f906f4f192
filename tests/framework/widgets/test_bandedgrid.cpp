// The banded grid over a query, and the date editor that can be empty.
#include "framework/db/query.h"
#include "framework/db/querymodel.h"
#include "framework/widgets/bandedgrid.h"
#include "framework/widgets/dateedit.h"
#include "support/testdb.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// Three fixed rows shown through query, model and grid. Tests address cells by zero-based row and
// column, so they rely on the order and number of both.
class BandedGridTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The rows are written into the statement, so no table has to be filled first. ORDER BY
        // fixes which record is row 0, and the quotes keep the capitals, the blank and the
        // parentheses in the field names.
        query.SetSQL(QStringLiteral(
            "SELECT * FROM (VALUES (1, 'AAA1111', 500.0), (2, 'BBB2222', 800.0), (3, 'CCC3333', 900.0)) "
            "v (\"ID\", \"Placa\", \"Tara (Kg)\") ORDER BY 1"));
        query.SetCachedUpdates(true);
        query.Open();
        model = std::make_unique<QueryModel>(&query);
        grid.SetQueryModel(model.get());
        grid.resize(500, 200);
    }
    // Members are destroyed in reverse order: the grid goes before the model it was given by
    // pointer, and the model before its query.
    Query query;
    std::unique_ptr<QueryModel> model;
    BandedGrid grid;
};

QColor pixelOf(BandedGrid& grid, int row, int column)
{
    // The grabbed image and visualRect both count from the viewport's corner, so the cell's
    // position can be used directly in the image.
    const QImage image = grid.viewport()->grab().toImage();
    const QRect cell = grid.visualRect(grid.model()->index(row, column));
    return image.pixelColor(cell.right() - 2, cell.center().y());  // right of the text
}
}

TEST_F(BandedGridTest, BandsStandAboveTheirColumns)
{
    // Measured before any band exists; with bands the header must be exactly twice this height,
    // one row for bands and one for titles.
    const int plain = grid.horizontalHeader()->sizeHint().height();
    EXPECT_EQ(grid.BandCount(), 0);
    const int pesagem = grid.AddBand(QStringLiteral("Pesagem"));
    const int pesos = grid.AddBand(QStringLiteral("Pesos"));
    grid.SetColumnBand(0, pesagem);
    grid.SetColumnBand(1, pesagem);
    grid.SetColumnBand(2, pesos);
    EXPECT_EQ(grid.BandCount(), 2);
    EXPECT_EQ(grid.BandCaption(pesos), "Pesos");
    EXPECT_EQ(grid.ColumnBand(2), pesos);
    // A column beyond the last answers -1, the same as a column in no band.
    EXPECT_EQ(grid.ColumnBand(7), -1);
    EXPECT_EQ(grid.horizontalHeader()->sizeHint().height(), 2 * plain);
    grid.SetBandCaption(pesos, QStringLiteral("Pesos (Kg)"));
    EXPECT_EQ(grid.BandCaption(pesos), "Pesos (Kg)");
    grid.SetColumnBand(2, -1);
    EXPECT_EQ(grid.ColumnBand(2), -1);
    // Settings are by column and survive a reopen of the query.
    query.Close();
    query.Open();
    EXPECT_EQ(grid.ColumnBand(1), pesagem);
    EXPECT_EQ(grid.ColumnField(2), "Tara (Kg)");
    // Field names are found without regard to case: "placa" finds "Placa".
    EXPECT_EQ(grid.ColumnOfField(QStringLiteral("placa")), 1);
    EXPECT_EQ(grid.DataSet(), &query);
    grid.show();
    EXPECT_FALSE(grid.grab().isNull());  // painting the two header rows does not fail
}

TEST_F(BandedGridTest, EnterMovesToTheNextVisibleColumnAndWraps)
{
    // With column 1 hidden, Return goes from 0 straight to 2, and the keypad's Enter wraps back to
    // 0 in the same row rather than going down to the next.
    grid.setColumnHidden(1, true);
    grid.show();
    grid.setFocus();
    grid.setCurrentIndex(model->index(2, 0));
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(grid.currentIndex().column(), 2);
    QTest::keyClick(&grid, Qt::Key_Enter);
    EXPECT_EQ(grid.currentIndex().column(), 0);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    // The query's record follows the grid's current row, counted from 0 like the row itself.
    EXPECT_EQ(query.RecNo(), 2);
}

// Tab leaves the grid for the next control; the current cell is framed only while the grid
// has the focus.
TEST_F(BandedGridTest, TabLeavesTheGridAndTheFocusedCellIsFramed)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    grid.setParent(&window);
    layout->addWidget(&grid);
    auto* depois = new QLineEdit(&window);
    layout->addWidget(depois);
    window.show();
    window.activateWindow();
    // Keyboard focus is only given inside an active window, and both the frame and hasFocus depend
    // on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    grid.setFocus();
    grid.setCurrentIndex(model->index(1, 1));
    QApplication::processEvents();
    // Colour one pixel inside the current cell's left edge, at mid height, where the frame runs.
    // Each call grabs the viewport again, so it can be compared before and after the focus moves.
    auto canto = [&] {
        const QImage image = grid.viewport()->grab().toImage();
        const QRect cell = grid.visualRect(grid.currentIndex());
        return image.pixelColor(cell.left() + 1, cell.center().y());
    };
    EXPECT_EQ(canto(), BandedGrid::FocusFrame());
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_TRUE(depois->hasFocus());
    EXPECT_EQ(grid.currentIndex(), model->index(1, 1));  // the grid's cell stayed
    QApplication::processEvents();
    EXPECT_NE(canto(), BandedGrid::FocusFrame());
    // The grid is a member of the fixture, not a heap object. Left as a child, it would be deleted
    // by the window's destructor and then destroyed again with the fixture.
    grid.setParent(nullptr);
}

TEST_F(BandedGridTest, ReadOnlyColumnsAndGridOpenNoEditor)
{
    // Asks the delegate directly, as no editor means the cell cannot be edited. The unique_ptr
    // deletes the editor at once, so none stays behind as a child of the viewport.
    auto editorFor = [&](int column) {
        QStyleOptionViewItem option;
        std::unique_ptr<QWidget> editor(grid.itemDelegate()->createEditor(grid.viewport(), option, model->index(0, column)));
        return editor != nullptr;
    };
    grid.SetColumnReadOnly(0, true);
    EXPECT_FALSE(editorFor(0));
    EXPECT_TRUE(editorFor(1));
    EXPECT_TRUE(grid.IsColumnReadOnly(0));
    EXPECT_FALSE(grid.IsColumnReadOnly(1));
    // The grid's own switch outranks the columns: column 1 was never marked read-only and still
    // gets no editor. Column 0 opens again only after both switches are off.
    grid.SetReadOnly(true);
    EXPECT_FALSE(editorFor(1));
    EXPECT_FALSE(grid.IsColumnEditable(2));
    grid.SetReadOnly(false);
    grid.SetColumnReadOnly(0, false);
    EXPECT_TRUE(editorFor(0));
}

TEST_F(BandedGridTest, TitleClickNamesTheField)
{
    QSignalSpy spy(&grid, &BandedGrid::TitleClicked);
    grid.show();
    // Sections can be moved by scrolling, so the click is aimed from the section's position in the
    // viewport, 5 pixels in. The header's viewport, not the header, receives mouse events.
    const int x = grid.horizontalHeader()->sectionViewportPosition(2) + 5;
    QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "Tara (Kg)");
    EXPECT_EQ(spy.at(0).at(1).toInt(), 2);
}

TEST_F(BandedGridTest, RowColoursAndTheSelectedRow)
{
    // The second colour is the background, as the pixel read beside the text shows. A default
    // RowColors gives the row no colour of its own.
    grid.SetRowColors([](int row) {
        return row == 1 ? RowColors{Qt::white, QColor(200, 0, 0)} : RowColors{};
    });
    grid.show();
    grid.setCurrentIndex(model->index(0, 0));
    grid.selectRow(0);
    EXPECT_EQ(pixelOf(grid, 1, 1), QColor(200, 0, 0));
    EXPECT_EQ(pixelOf(grid, 0, 1), QColor(10, 36, 106));
    EXPECT_EQ(grid.palette().color(QPalette::HighlightedText), QColor(Qt::white));
    EXPECT_NE(pixelOf(grid, 2, 1), QColor(200, 0, 0));
}

TEST_F(BandedGridTest, ScrollThumbStandsWhereTheViewIsAndDarkerThanItsTrack)
{
    grid.resize(160, 200);  // the columns do not fit
    grid.show();
    QApplication::processEvents();
    QScrollBar* bar = grid.horizontalScrollBar();
    // Without a range to scroll, both ends would be the same value and the loop would prove
    // nothing about the thumb's movement.
    ASSERT_GT(bar->maximum(), 0);
    for (int value : {bar->minimum(), bar->maximum()}) {
        bar->setValue(value);
        QApplication::processEvents();
        // Filled by hand because the scroll bar's own initStyleOption is protected. initFrom
        // copies only the general widget state; range, position and page step decide where the
        // style puts the thumb.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.subControls = QStyle::SC_All;
        option.orientation = Qt::Horizontal;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        const QRect track = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
        ASSERT_TRUE(thumb.isValid());
        // At the first columns the thumb stands at the left of its track, at the last at the right.
        if (value == bar->minimum())
            EXPECT_LE(thumb.left() - track.left(), 2);
        else
            EXPECT_LE(track.right() - thumb.right(), 2);
        const QImage image = bar->grab().toImage();
        // A point of bare track, halfway between the thumb and the far end: to its right at the
        // minimum, to its left at the maximum.
        const QPoint free = value == bar->minimum() ? QPoint((thumb.right() + track.right()) / 2, thumb.center().y())
                                                    : QPoint((track.left() + thumb.left()) / 2, thumb.center().y());
        // On the grey scale of 0 to 255 the thumb must be more than 30 levels darker than the
        // track.
        EXPECT_LT(qGray(image.pixel(thumb.center())) + 30, qGray(image.pixel(free)))
            << "the thumb is the dark part of the bar (value " << value << ")";
    }
}

TEST(DateEdit, CanBeEmpty)
{
    DateEdit edit;
    EXPECT_TRUE(edit.IsEmpty());
    EXPECT_FALSE(edit.Value().isValid());
    // Trimmed because the empty editor's text may consist of blanks.
    EXPECT_EQ(edit.text().trimmed(), "");
    const QDateTime day(QDate(2024, 1, 31), QTime(0, 0));
    edit.SetValue(day);
    EXPECT_EQ(edit.Value(), day);
    EXPECT_EQ(edit.text(), "31/01/2024 00:00");
    // Clearing by keyboard and setting an invalid QDateTime lead to the same empty state.
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_TRUE(edit.IsEmpty());
    edit.SetValue(day);
    edit.SetValue(QDateTime());
    EXPECT_TRUE(edit.IsEmpty());
    // Stepping from empty has no date to add to, so it starts at today.
    edit.stepUp();
    EXPECT_EQ(edit.Value().date(), QDate::currentDate());
}

TEST(DateEdit, ShowsAndTakesTheTimeOrTheDayAlone)
{
    const QDateTime moment(QDate(2024, 1, 31), QTime(14, 35));
    DateEdit both;
    both.SetValue(moment);
    EXPECT_EQ(both.text(), "31/01/2024 14:35");
    // stepUp acts on the current section, so choosing the minutes turns 14:35 into 14:36.
    both.setCurrentSection(QDateTimeEdit::MinuteSection);
    both.stepUp();
    EXPECT_EQ(both.Value(), moment.addSecs(60));
    // The same moment, 14:35 included, is given to a day-only editor, whose text leaves the time
    // out.
    DateEdit day(nullptr, DateEdit::Formato::Data);
    day.SetValue(moment);
    EXPECT_EQ(day.text(), "31/01/2024");
}
