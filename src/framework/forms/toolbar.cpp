/*
 * Assembles the toolbar of a form: buttons that paint themselves, glyphs drawn in code, a panel
 * that stacks a strip, the bar and a bottom line, and menu items with shortcuts. The bar's layout
 * ends in a stretch, and new items go in front of it, so the order of the calls is the order on
 * screen unless AddButton gets a `before`. Qt parents own what is made: the bar owns its buttons,
 * gaps and dividers, the form its menu items.
 */
#include "framework/forms/toolbar.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>
#include <QVBoxLayout>

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFixedSize(65, 26);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setFocusPolicy(Qt::NoFocus);  // a speed button never takes the focus from the edited field
    QFont f = font();
    f.setFamily(QStringLiteral("Liberation Sans"));
    f.setPointSize(8);
    f.setBold(true);
    setFont(f);
    // The glyphs are drawn at 16 x 16 and scaled down to 12 x 12, which leaves 26 - 12 = 14 pixels
    // of height for the caption.
    setIconSize({12, 12});
}

// Draws the whole button without asking the style, so a change of look has to be made here and not
// through style settings.
void TSpeedButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const bool down = isDown() || isChecked();
    // An enabled button gets an edge only under the mouse, pressed or checked. White on the top
    // and left with grey on the bottom and right looks raised; a pressed or checked one swaps the
    // colours and looks sunken.
    if (isEnabled() && (down || underMouse())) {
        p.setPen(down ? QColor(128, 128, 128) : QColor(255, 255, 255));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(down ? QColor(255, 255, 255) : QColor(128, 128, 128));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    // A pressed or checked button moves its glyph and caption one pixel right and down, to go with
    // the sunken edge.
    const int shift = down ? 1 : 0;
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    const QPixmap glyph = icon().pixmap(iconSize(), mode);
    // With the fixed width of 65 the glyph starts at (65 - 12) / 2 = 26 by integer division, one
    // pixel below the top edge.
    p.drawPixmap((r.width() - iconSize().width()) / 2 + shift, 1 + shift, glyph);
    p.setFont(font());
    p.setPen(isEnabled() ? CaptionColor() : QColor(160, 160, 160));
    const QRect textRect(shift, iconSize().height() + shift, r.width(), r.height() - iconSize().height());
    // TextShowMnemonic hides the "&" of the caption and underlines the letter after it; without
    // the flag the "&" would be drawn.
    p.drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic, text());
}

namespace {
QPixmap drawGlyph(Glyph glyph)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor navy(0, 0, 128), green(0, 140, 0), red(200, 0, 0), dark(60, 60, 60);
    // The sheet with a cut corner that Novo and Altera draw on. It leaves its own pen and brush
    // set, so the caller has to choose a new pen afterwards. Coordinates ending in .5 centre a
    // 1-pixel pen on a pixel, which keeps straight edges sharp under antialiasing.
    auto page = [&] {
        p.setPen(QPen(dark, 1));
        p.setBrush(Qt::white);
        QPainterPath path;
        path.moveTo(3.5, 1.5);
        path.lineTo(10.5, 1.5);
        path.lineTo(13.5, 4.5);
        path.lineTo(13.5, 14.5);
        path.lineTo(3.5, 14.5);
        path.closeSubpath();
        p.drawPath(path);
    };
    // There is no default branch: a new Glyph value without a case gives a fully transparent icon.
    switch (glyph) {
    case Glyph::Novo:
        page();
        p.setPen(QPen(green, 2.5));
        p.drawLine(QPointF(8.5, 6), QPointF(8.5, 13));
        p.drawLine(QPointF(5, 9.5), QPointF(12, 9.5));
        break;
    case Glyph::Altera:
        page();
        p.setPen(QPen(QColor(200, 120, 0), 2.5));
        p.drawLine(QPointF(6, 13), QPointF(14, 4));
        p.setPen(QPen(dark, 1));
        p.drawLine(QPointF(4.5, 14.5), QPointF(6, 13));
        break;
    case Glyph::Exclui:
    case Glyph::Cancela:
        p.setPen(QPen(red, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    case Glyph::Localiza:
    case Glyph::Pesquisa:
        p.setPen(QPen(navy, 2));
        p.setBrush(QColor(200, 220, 255));
        p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
        p.setPen(QPen(dark, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(14, 14));
        break;
    // The braces are needed because a local variable is initialised here, and later case labels
    // may not jump over that.
    case Glyph::Filtro: {
        QPainterPath funnel;
        funnel.moveTo(1.5, 2.5);
        funnel.lineTo(14.5, 2.5);
        funnel.lineTo(9.5, 8.5);
        funnel.lineTo(9.5, 14.5);
        funnel.lineTo(6.5, 12.5);
        funnel.lineTo(6.5, 8.5);
        funnel.closeSubpath();
        p.setPen(QPen(navy, 1));
        p.setBrush(QColor(90, 140, 230));
        p.drawPath(funnel);
        break;
    }
    case Glyph::Print:
        p.setPen(QPen(dark, 1));
        p.setBrush(Qt::white);
        // Drawn from back to front: the sheet going in, the body, then the sheet coming out, which
        // covers part of the body.
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(150, 150, 150));
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        p.setPen(green);
        p.drawPoint(QPointF(12.5, 8.5));
        break;
    case Glyph::Grava:
        p.setPen(QPen(navy, 1));
        p.setBrush(QColor(60, 90, 180));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(QRectF(3.5, 9.5, 9, 5));
        break;
    case Glyph::Sair: {
        p.setPen(QPen(dark, 1));
        p.setBrush(QColor(160, 100, 50));
        p.drawRect(QRectF(2.5, 1.5, 7, 13));
        p.setPen(QPen(red, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 8), QPointF(14.5, 8));
        p.drawLine(QPointF(12, 5.5), QPointF(14.5, 8));
        p.drawLine(QPointF(12, 10.5), QPointF(14.5, 8));
        break;
    }
    case Glyph::OK:
        p.setPen(QPen(green, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
        break;
    }
    return pm;
}
}

QIcon GlyphIcon(Glyph glyph)
{
    return QIcon(drawGlyph(glyph));
}

FormToolBar::FormToolBar(QWidget* form) : QFrame(form)
{
    setObjectName(QStringLiteral("Panel_ToolBar"));
    setFixedHeight(37);
    // Without this a plain child widget does not paint its palette's window colour, and the white
    // set below would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel_TopToolBar"));
    top->setFixedHeight(5);
    column->addWidget(top);

    bar_ = new QWidget(this);
    bar_->setObjectName(QStringLiteral("ToolBar1"));
    bar_->setFixedHeight(30);
    barLayout_ = new QHBoxLayout(bar_);
    // The bottom margin leaves 30 - 4 = 26 pixels, exactly the fixed height of a button.
    barLayout_->setContentsMargins(0, 0, 0, 4);
    barLayout_->setSpacing(0);
    // This stretch must stay the last item: it pushes the buttons to the left, and the Add methods
    // count on its place when they insert at count() - 1.
    barLayout_->addStretch(1);
    column->addWidget(bar_);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    bevel->setFixedHeight(3);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setLineWidth(1);
    column->addWidget(bevel);
}

TSpeedButton* FormToolBar::AddButton(const QString& name, const QString& caption, const QString& hint,
                                     Glyph glyph, QWidget* before)
{
    auto* button = new TSpeedButton(bar_);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setIcon(GlyphIcon(glyph));
    // A null `before`, or one that is not in this layout, gives -1 and so means the end. With
    // three buttons and the stretch, count() is 4 and the new button goes in at index 3.
    const int at = before ? barLayout_->indexOf(before) : -1;
    barLayout_->insertWidget(at >= 0 ? at : barLayout_->count() - 1, button);
    return button;
}

QWidget* FormToolBar::AddGap(const QString& name, int width)
{
    auto* gap = new QWidget(bar_);
    gap->setObjectName(name);
    gap->setFixedWidth(width);
    barLayout_->insertWidget(barLayout_->count() - 1, gap);
    return gap;
}

QWidget* FormToolBar::AddDivider(const QString& name)
{
    auto* divider = new QFrame(bar_);
    divider->setObjectName(name);
    divider->setFixedWidth(8);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    barLayout_->insertWidget(barLayout_->count() - 1, divider);
    return divider;
}

TMenuItem* AddMenuItem(QWidget* form, QMenu* menu, const QString& name, const QString& caption,
                       const QKeySequence& shortcut)
{
    // The form owns the item; adding an action to a menu does not transfer ownership.
    auto* item = new TMenuItem(form);
    item->setObjectName(name);
    item->setText(caption);
    item->setShortcut(shortcut);
    item->setShortcutContext(Qt::WindowShortcut);
    menu->addAction(item);
    form->addAction(item);  // the shortcut works without the menu being open
    return item;
}
