#pragma once
// The toolbar look shared by every framework form: a white 37-pixel panel `Panel_ToolBar`
// with a 5-pixel white strip `Panel_TopToolBar`, the button bar `ToolBar1` and a 3-pixel
// bottom line `Bevel_Panel`. Buttons are flat, 65 x 26, with the glyph above a bold navy
// caption; separators are a 5-pixel gap at the start and 8-pixel dividers between groups.
#include <QAction>
#include <QFrame>
#include <QIcon>
#include <QToolButton>

#include "framework/forms/guard.h"

class QHBoxLayout;

// A flat toolbar button. Its class name is what the detail base's read-only switch looks for.
class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {65, 26}; }
    static QColor CaptionColor() { return QColor(0, 0, 128); }  // navy

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A context-menu item (the read-only switch looks for this class name too).
class TMenuItem : public QAction {
    Q_OBJECT
public:
    explicit TMenuItem(QObject* parent = nullptr) : QAction(parent) {}
};

// The glyphs of the standard actions, drawn at 16 x 16.
enum class Glyph { Novo, Altera, Exclui, Localiza, Pesquisa, Filtro, Print, Grava, Sair, OK, Cancela };
QIcon GlyphIcon(Glyph glyph);

class FormToolBar : public QFrame {
    Q_OBJECT
public:
    // Creates `Panel_ToolBar` (this) with its strip, bar and bottom line inside `form`.
    explicit FormToolBar(QWidget* form);

    // Adds a button at the end of the bar, or in front of `before` when it is one of the bar's.
    TSpeedButton* AddButton(const QString& name, const QString& caption, const QString& hint,
                            Glyph glyph, QWidget* before = nullptr);
    QWidget* AddGap(const QString& name, int width = 5);
    QWidget* AddDivider(const QString& name);
    QWidget* Bar() const { return bar_; }

private:
    QWidget* bar_;
    QHBoxLayout* barLayout_;
};

// A menu item named `name` with its shortcut, added to `menu` and to the form, so that the
// shortcut works in the whole window while a control has the focus.
TMenuItem* AddMenuItem(QWidget* form, QMenu* menu, const QString& name, const QString& caption,
                       const QKeySequence& shortcut = {});

// A guarded slot that ignores the signal's arguments (clicked(bool), triggered(bool)).
template <class F>
auto GuardedSlot(F f)
{
    return [f = std::move(f)](auto&&...) { Guard(f); };
}
