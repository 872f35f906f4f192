/*
 * Builds a login window in one constructor: the toolbar buttons and menu items first, then a
 * picture beside a grid with the two fields. Two small helper classes act on the password field
 * alone, a validator that rewrites its text and a style that swaps its mask character. Qt parents
 * own the widgets, so nothing is deleted here.
 */
#include "framework/forms/tcf_login.h"

#include "framework/forms/toolbar.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QValidator>

namespace {
// Turns every letter of the field into lower case as it is typed or pasted.
class MinusculasValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // The text is changed in place and then accepted, so the line edit takes over the
        // rewritten version: "AbC1" becomes "abc1".
        input = input.toLower();
        return Acceptable;
    }
};

// Shows every character of the password as "*".
class AsteriscoStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        // Every other hint must reach the base style, or the field would lose its normal look and
        // behaviour.
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// "&Cancel" in the words of the toolkit's own translation of its standard button (Portuguese:
// "&Cancelar"), as every other dialog of the module shows it.
QString textoCancelar()
{
    // translate() returns its source text when no translation is loaded, so the caption falls back
    // to "&Cancel".
    return QStringLiteral("&") + QCoreApplication::translate("QPlatformTheme", "Cancel");
}

// The fixed picture beside the fields: a key drawn on the toolbar's navy.
QPixmap figuraChave()
{
    QPixmap pix(48, 48);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 4));
    p.setBrush(Qt::NoBrush);
    // The ring ends at x = 15 + 9 = 24, where the shaft begins; the two strokes at 38 and 44 are
    // the teeth, each 8 pixels long.
    p.drawEllipse(QPointF(15, 24), 9, 9);
    p.drawLine(QPointF(24, 24), QPointF(44, 24));
    p.drawLine(QPointF(38, 24), QPointF(38, 32));
    p.drawLine(QPointF(44, 24), QPointF(44, 32));
    return pix;
}
}

TCF_Login::TCF_Login(QWidget* parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("CF_Login"));
    setWindowTitle(QStringLiteral("Login"));

    B_Ok = ToolBar()->AddButton(QStringLiteral("B_Ok"), QStringLiteral("&OK"), QString(), Glyph::OK);
    B_Cancel = ToolBar()->AddButton(QStringLiteral("B_Cancel"), textoCancelar(), QString(), Glyph::Cancela);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Ok1 = AddMenuItem(this, PopupMenu1, QStringLiteral("Ok1"), QStringLiteral("&Ok"),
                      QKeySequence(Qt::Key_Return));
    // Replaces the single shortcut given above: Qt tells the main Return key from the keypad's
    // Enter, and both have to confirm.
    Ok1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Cancel1 = AddMenuItem(this, PopupMenu1, QStringLiteral("Cancel1"), textoCancelar(),
                          QKeySequence(Qt::Key_Escape));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    auto* outer = new QHBoxLayout(ClientArea());
    outer->setContentsMargins(12, 10, 12, 12);
    outer->setSpacing(12);
    Image1 = new QLabel(ClientArea());
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(figuraChave());
    Image1->setAlignment(Qt::AlignTop);
    outer->addWidget(Image1);

    auto* grid = new QGridLayout;
    Label1 = new QLabel(QStringLiteral("Digite o nome e a Senha do Usuário"), ClientArea());
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("Usuário"), ClientArea());
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit1 = new QLineEdit(ClientArea());
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label3 = new QLabel(QStringLiteral("Senha"), ClientArea());
    Label3->setObjectName(QStringLiteral("Label3"));
    Edit2 = new QLineEdit(ClientArea());
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    auto* asterisco = new AsteriscoStyle;
    // setStyle() does not take ownership, so the field is made the parent and the style is
    // destroyed with it.
    asterisco->setParent(Edit2);
    Edit2->setStyle(asterisco);
    Edit2->setValidator(new MinusculasValidator(Edit2));
    Label2->setBuddy(Edit1);
    Label3->setBuddy(Edit2);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(Edit2, 2, 1);
    // Only the grid has a stretch factor, so it gets the spare width while the picture keeps its
    // own.
    outer->addLayout(grid, 1);
    setFixedSize(340, 150);
}
