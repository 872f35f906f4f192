/*
 * Shows a query's rows in a table whose header can carry a row of band captions above the column
 * titles. The header, the row delegate and the scroll bar style are helpers: the first two ask the
 * grid for bands, colours and editability each time they draw or open an editor, so the grid holds
 * that state and repaints when it changes how things look. The vertical scroll bar covers rows the
 * query has not delivered yet, and scrolling into them makes the model fetch them. Columns are
 * named by logical index, which stays the same when the user moves them.
 */
#include "framework/widgets/bandedgrid.h"

#include "framework/db/query.h"
#include "framework/db/querymodel.h"

#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>

// Two header rows: band captions on top, column titles below. Without bands it is a plain
// one-row header.
class BandedGrid::BandHeader : public QHeaderView {
public:
    explicit BandHeader(BandedGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
    }

    // Calls the base class's sizeHint by name, because the override below calls rowHeight and a
    // virtual call would recurse without end.
    int rowHeight() const { return QHeaderView::sizeHint().height(); }
    int bandHeight() const { return grid_->BandCount() > 0 ? rowHeight() : 0; }

    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        s.setHeight(rowHeight() + bandHeight());
        return s;
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        // The title gets the lower part of the section: with rows of 24 units, a section 48 high
        // draws its title from 24 down.
        QHeaderView::paintSection(painter, rect.adjusted(0, bandHeight(), 0, 0), logicalIndex);
    }

    void paintEvent(QPaintEvent* event) override
    {
        // The base class paints the titles first; the band cells are then drawn over the strip
        // that paintSection left free.
        QHeaderView::paintEvent(event);
        if (grid_->BandCount() == 0 || count() == 0)
            return;
        QPainter painter(viewport());
        // Runs of neighbouring visible columns under the same band share one band cell.
        int visual = 0;
        // Walks in visual order, as the user sees the columns. Bands 0, 0, 1, 0 give three cells,
        // because only neighbours are joined and a band split by a moved column shows its caption
        // twice.
        while (visual < count()) {
            const int logical = logicalIndex(visual);
            if (isSectionHidden(logical)) {
                ++visual;
                continue;
            }
            const int band = grid_->ColumnBand(logical);
            const int left = sectionViewportPosition(logical);
            int right = left + sectionSize(logical);
            int next = visual + 1;
            for (; next < count(); ++next) {
                const int l = logicalIndex(next);
                // A hidden column does not end the run, whatever its band, since nothing of it
                // shows between its neighbours.
                if (isSectionHidden(l))
                    continue;
                if (grid_->ColumnBand(l) != band)
                    break;
                right = sectionViewportPosition(l) + sectionSize(l);
            }
            QStyleOptionHeader option;
            initStyleOption(&option);
            option.rect = QRect(left, 0, right - left, bandHeight());
            option.section = 0;
            option.textAlignment = Qt::AlignCenter;
            // Neighbouring columns without a band share one blank cell, so the strip has no gaps.
            option.text = band >= 0 ? grid_->BandCaption(band) : QString();
            style()->drawControl(QStyle::CE_Header, &option, &painter, this);
            visual = next;
        }
    }

private:
    BandedGrid* grid_;
};

// Row colours, the selected row's colours and the read-only columns.
class BandedGrid::RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(BandedGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // Returning no editor refuses the edit. The check runs each time an editor is asked for,
        // so a change of the read-only settings needs no further step.
        if (!grid_->IsColumnEditable(index.column()))
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // The cell that has the keyboard is framed while the grid has the focus, so that the
        // operator sees where the keys go.
        if (grid_->hasFocus() && index == grid_->currentIndex()) {
            painter->save();
            painter->setPen(QPen(BandedGrid::FocusFrame(), 2));
            painter->setBrush(Qt::NoBrush);
            // The pen is 2 wide and centred on the rectangle, so insetting by 1 keeps the frame
            // inside the cell. On a cell from 0 to 100 the line runs along 1 and 99 and covers 0
            // to 2 and 98 to 100.
            painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
            painter->restore();
        }
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->state & QStyle::State_Selected)
            return;  // the palette's highlight colours
        // Applied after the base class has read the model, so a valid row colour replaces the
        // model's own, and an invalid one leaves it as it was.
        const RowColors colors = grid_->ColorsOfRow(index.row());
        if (colors.text.isValid())
            option->palette.setColor(QPalette::Text, colors.text);
        if (colors.background.isValid())
            option->backgroundBrush = colors.background;
    }

private:
    BandedGrid* grid_;
};

// The scroll bars draw their thumb darker than its track, as the operators know it from the
// old screens: the toolkit's own look draws a light thumb on a darker track, which reads as a
// thumb standing at the far end while the view shows the first columns.
class BandedGrid::ScrollBarStyle : public QProxyStyle {
public:
    static QColor Thumb() { return QColor(160, 160, 160); }
    static QColor ThumbActive() { return QColor(130, 130, 130); }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // The base style draws from a copy without the slider, leaving the track and the other
        // parts. The thumb's place is still computed from the original option, so it matches where
        // the mouse grabs it.
        QStyleOptionSlider track(*bar);
        track.subControls &= ~SC_ScrollBarSlider;
        QProxyStyle::drawComplexControl(control, &track, painter, widget);
        const QRect thumb = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
        if (!(bar->subControls & SC_ScrollBarSlider) || thumb.width() < 3 || thumb.height() < 3 ||
            !(bar->state & State_Enabled))
            return;
        painter->save();
        painter->setPen(QColor(100, 100, 100));
        painter->setBrush(bar->activeSubControls & SC_ScrollBarSlider ? ThumbActive() : Thumb());
        // Leaves one pixel free on each side: a thumb 12 wide becomes a rectangle of 9, whose
        // one-pixel outline covers 10.
        painter->drawRect(thumb.adjusted(1, 1, -2, -2));
        painter->restore();
    }
};

BandedGrid::BandedGrid(QWidget* parent) : QTableView(parent)
{
    scrollBarStyle_ = new ScrollBarStyle;
    // A widget does not take ownership of the style set on it, so the grid owns the one that both
    // scroll bars share.
    scrollBarStyle_->setParent(this);
    horizontalScrollBar()->setStyle(scrollBarStyle_);
    verticalScrollBar()->setStyle(scrollBarStyle_);
    header_ = new BandHeader(this);
    setHorizontalHeader(header_);
    setItemDelegate(new RowDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid for the next control (Enter moves through the columns).
    setTabKeyNavigation(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    QPalette pal = palette();
    // The inactive group gets the same colours, so the selected row looks the same when the window
    // loses activation.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, SelectedBackground());
        pal.setColor(group, QPalette::HighlightedText, SelectedText());
    }
    setPalette(pal);
    // The clicked column is passed on with its field name, which is empty while no query model is
    // set.
    connect(header_, &QHeaderView::sectionClicked, this,
            [this](int logical) { emit TitleClicked(ColumnField(logical), logical); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &BandedGrid::readDownToScrollPosition);
}

BandedGrid::~BandedGrid() = default;

void BandedGrid::SetQueryModel(QueryModel* model)
{
    // Set ahead of setModel, so that whatever the view asks for during the switch is answered by
    // the new model.
    queryModel_ = model;
    setModel(model);
    // setModel gives the view a new selection model, so binding has to come after it; bound
    // earlier, the query model would follow the old one. Bands, read-only columns and row colours
    // are kept across the switch, and the first two are tied to column numbers, so a query with
    // other columns needs them set again.
    if (model)
        model->BindSelection(selectionModel());
    header_->updateGeometry();
}

Query* BandedGrid::DataSet() const
{
    return queryModel_ ? queryModel_->GetQuery() : nullptr;
}

int BandedGrid::BandCount() const { return int(bands_.size()); }

QString BandedGrid::BandCaption(int band) const
{
    return band >= 0 && band < bands_.size() ? bands_[band] : QString();
}

// Returns the index that SetColumnBand expects, 0 for the first band. That first band makes the
// header one row taller, which is why the geometry is recomputed here.
int BandedGrid::AddBand(const QString& caption)
{
    bands_.append(caption);
    header_->updateGeometry();
    updateGeometries();
    header_->viewport()->update();
    return int(bands_.size()) - 1;
}

void BandedGrid::SetBandCaption(int band, const QString& caption)
{
    if (band < 0 || band >= bands_.size())
        return;
    bands_[band] = caption;
    // A repaint is enough: the header's height depends on whether there are bands, not on their
    // captions.
    header_->viewport()->update();
}

void BandedGrid::ClearBands()
{
    bands_.clear();
    // Without this, a band added later under the same index would pick up the columns of the old
    // one.
    columnBand_.clear();
    header_->updateGeometry();
    updateGeometries();
    header_->viewport()->update();
}

void BandedGrid::SetColumnBand(int logicalColumn, int band)
{
    // A band must be added before columns are put under it. With bands 0 and 1 present, passing 2
    // or -1 takes the column out of its band, and ColumnBand then answers -1.
    if (band < 0 || band >= bands_.size())
        columnBand_.remove(logicalColumn);
    else
        columnBand_.insert(logicalColumn, band);
    header_->viewport()->update();
}

int BandedGrid::ColumnBand(int logicalColumn) const { return columnBand_.value(logicalColumn, -1); }

// Without a query model this and the two lookups below answer -1 or an empty string, so they may
// be called before SetQueryModel.
int BandedGrid::ColumnOfField(const QString& field) const
{
    return queryModel_ ? queryModel_->ColumnOfField(field) : -1;
}

QString BandedGrid::ColumnField(int logicalColumn) const
{
    return queryModel_ ? queryModel_->ColumnField(logicalColumn) : QString();
}

QString BandedGrid::ColumnCaption(int logicalColumn) const
{
    return queryModel_ ? queryModel_->ColumnCaption(logicalColumn) : QString();
}

void BandedGrid::SetColumnReadOnly(int logicalColumn, bool readOnly)
{
    if (readOnly)
        readOnlyColumns_.insert(logicalColumn);
    else
        readOnlyColumns_.remove(logicalColumn);
}

bool BandedGrid::IsColumnReadOnly(int logicalColumn) const
{
    return readOnlyColumns_.contains(logicalColumn);
}

void BandedGrid::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
}

// Any one of three settings blocks editing: the whole grid, the column in this grid, or the column
// in the query model. Making the column writable here does not override the model.
bool BandedGrid::IsColumnEditable(int logicalColumn) const
{
    return !readOnly_ && !readOnlyColumns_.contains(logicalColumn) &&
           !(queryModel_ && queryModel_->IsColumnReadOnly(logicalColumn));
}

// The function is asked during painting, once for each unselected cell drawn, so it should be
// quick. When its answer changes for reasons the grid cannot see, the caller has to have the view
// repainted.
void BandedGrid::SetRowColors(RowColorFunction colors)
{
    rowColors_ = std::move(colors);
    viewport()->update();
}

RowColors BandedGrid::ColorsOfRow(int row) const
{
    return rowColors_ ? rowColors_(row) : RowColors{};
}

// Room for the horizontal scroll bar is counted whether or not it shows. With a frame of 1, a
// header of 48, five rows of 20 and a scroll bar of 16 the result is 2 + 48 + 100 + 16 = 166.
int BandedGrid::HeightForRows(int rows) const
{
    return 2 * frameWidth() + header_->sizeHint().height() + rows * verticalHeader()->defaultSectionSize() +
           horizontalScrollBar()->sizeHint().height();
}

int BandedGrid::MoveToNextColumn()
{
    if (!model() || model()->columnCount() == 0)
        return -1;
    QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    if (model()->rowCount() == 0)
        return -1;
    const int count = header_->count();
    // With no current cell the search starts from -1, so its first step tries visual column 0, in
    // row 0.
    const int startVisual = current.isValid() ? header_->visualIndex(current.column()) : -1;
    for (int step = 1; step <= count; ++step) {
        // Wraps around within the same row: from the last of four columns, (3 + 1) % 4 goes back
        // to 0. The final step returns to the starting column, so a lone visible column stays
        // current.
        const int visual = (startVisual + step) % count;
        const int logical = header_->logicalIndex(visual);
        if (!isColumnHidden(logical)) {
            setCurrentIndex(model()->index(row, logical));
            return logical;
        }
    }
    return current.isValid() ? current.column() : -1;
}

void BandedGrid::updateGeometries()
{
    QTableView::updateGeometries();
    const int toCome = queryModel_ ? queryModel_->RowsToCome() : 0;
    if (toCome > 0 && verticalScrollMode() == QAbstractItemView::ScrollPerItem) {
        QScrollBar* bar = verticalScrollBar();
        // The base class has just set the range for the loaded rows, so the addition does not pile
        // up over repeated calls. A maximum of 80 with 400 rows to come becomes 480. The sum makes
        // sense only when the bar counts rows, hence the scroll mode check.
        bar->setRange(0, bar->maximum() + toCome);
    }
}

void BandedGrid::readDownToScrollPosition(int value)
{
    if (!queryModel_ || verticalScrollMode() != QAbstractItemView::ScrollPerItem)
        return;
    // The value is the row at the top of the view, so adding a page gives the row near its bottom.
    // With 100 rows loaded, a value of 300 and a page of 20 fetch through row 320.
    const int lastShown = value + verticalScrollBar()->pageStep();
    if (lastShown < queryModel_->rowCount() || queryModel_->RowsToCome() == 0)
        return;
    queryModel_->FetchThrough(lastShown);
    // The view placed itself before those rows existed.
    verticalHeader()->setOffsetToSectionPosition(std::min(value, queryModel_->rowCount() - 1));
    viewport()->update();
}

void BandedGrid::keyPressEvent(QKeyEvent* event)
{
    // While a cell is being edited the key goes to the base class, so the current cell does not
    // move away from under its open editor.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier && state() != QAbstractItemView::EditingState) {
        MoveToNextColumn();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
