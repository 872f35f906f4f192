/*
 * Builds the widget tree of the weighing form and ties the record of where its weights came from
 * to the row's save, cancel and reload. The constructor makes each control under a parent, then
 * places it in a layout, and joins the finished panels at the end; the pictures are drawn first
 * because two buttons take their icons from them. After that the overrides share OrigemPesos:
 * IniciarOrigemPesos hands it the starting weights, GravarNaTransacao has it written with the row,
 * and Grava, Cancela and RecarregarRegistro discard what is pending, so that it never passes from
 * one edit to the next.
 */
#include "screens/tcf_balancadetalhe.h"

#include "framework/db/query.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/bandedgrid.h"
#include "framework/widgets/dateedit.h"
#include "session/utils.h"
#include "weighing/maintable.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Returns the pointer it was given, with its own type, so a control can be created, named and
// assigned to its member in one expression. The pointer must not be null.
template <class W>
W* nomear(W* w, const char* nome)
{
    // Latin-1 turns each byte into one character, so names must be plain ASCII: an accented letter
    // stored as UTF-8 would become two wrong characters, and a lookup by name would fail.
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

// Fixed captions get no object name and no member; the parent owns them, and nothing here changes
// them after they are placed.
QLabel* rotulo(const QString& texto, QWidget* pai)
{
    auto* l = new QLabel(texto, pai);
    return l;
}

// A label for a value that is filled in later. It starts empty, so the frame and the minimum width
// keep its place visible on the form until there is something to show.
QLabel* texto(const char* nome, QWidget* pai)
{
    auto* l = nomear(new QLabel(pai), nome);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(80);
    return l;
}

// The width is a minimum, not a fixed size: a layout may still stretch the field, but never makes
// it narrower than this.
QLineEdit* edit(const char* nome, QWidget* pai, int largura = 90)
{
    auto* e = nomear(new QLineEdit(pai), nome);
    e->setMinimumWidth(largura);
    return e;
}

// Sets no icon; that is a separate step. The 39 x 39 icon size equals the size of the pictures
// from tela(), so they are drawn unscaled, and the fixed height of 46 leaves 7 pixels around them.
TSpeedButton* botaoCaptura(const char* nome, const QString& caption, const QString& hint, QWidget* pai)
{
    auto* b = nomear(new TSpeedButton(pai), nome);
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIconSize(QSize(39, 39));
    b->setFixedSize(135, 46);
    return b;
}

// The fill is required: a QPixmap made with a size has undefined content until it is painted.
// Transparent lets the button's own background show around the drawing.
QPixmap tela()
{
    QPixmap p(39, 39);
    p.fill(Qt::transparent);
    return p;
}

// A truck seen from the side; `carregado` fills its body.
void caminhao(QPainter& g, bool carregado, const QColor& cor)
{
    // Everything here stays below about y = 13, which leaves the strip above free for the arrow
    // the callers add, whose tip is at y = 11. The pen and brush of the painter are changed and
    // not restored, so a caller sets its own pen afterwards.
    g.setPen(QPen(QColor(40, 40, 40), 1.5));
    g.setBrush(carregado ? cor : QColor(Qt::white));
    g.drawRect(QRectF(3, 14, 22, 13));        // body
    g.setBrush(QColor(200, 200, 200));
    g.drawRect(QRectF(26, 18, 9, 9));         // cab
    g.setBrush(QColor(40, 40, 40));
    g.drawEllipse(QPointF(9, 30), 3, 3);
    g.drawEllipse(QPointF(30, 30), 3, 3);
    // The wheels reach down to y = 33. This line is 2 wide and centred on 35.5, so it covers 34.5
    // to 36.5 and stays clear of them.
    g.setPen(QPen(QColor(40, 40, 40), 2));
    g.drawLine(QPointF(1, 35.5), QPointF(38, 35.5));  // the scale's deck
}

} // namespace

QPixmap FiguraLeituraBruto()
{
    QPixmap p = tela();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    caminhao(g, true, QColor(0, 110, 200));
    g.setPen(QPen(QColor(0, 110, 200), 2.5));
    // x = 14 is the middle of the truck's body, which runs from 3 to 25. The two short strokes
    // start 4 pixels to each side and 4 above, and meet the shaft at its tip.
    g.drawLine(QPointF(14, 2), QPointF(14, 11));  // arrow down: read
    g.drawLine(QPointF(10, 7), QPointF(14, 11));
    g.drawLine(QPointF(18, 7), QPointF(14, 11));
    return p;
}

// Same geometry as the gross picture. Only the empty body and the green colour tell the two apart,
// so a change to the arrow has to be made in both functions.
QPixmap FiguraLeituraTara()
{
    QPixmap p = tela();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    caminhao(g, false, QColor(0, 150, 70));
    g.setPen(QPen(QColor(0, 150, 70), 2.5));
    g.drawLine(QPointF(14, 2), QPointF(14, 11));
    g.drawLine(QPointF(10, 7), QPointF(14, 11));
    g.drawLine(QPointF(18, 7), QPointF(14, 11));
    return p;
}

QPixmap FiguraEstorno()
{
    QPixmap p = tela();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor vermelho(200, 30, 30);
    g.setPen(QPen(vermelho, 3.5, Qt::SolidLine, Qt::RoundCap));
    g.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // arc starts at 30 degrees and runs 270, to 300, which leaves a gap of 90 degrees on the
    // right. With centre (19.5, 19.5) and radius 12.5 the start lies near (30.3, 13.3), where the
    // arrowhead is placed.
    g.drawArc(QRectF(7, 7, 25, 25), 30 * 16, 270 * 16);  // a turning-back arrow
    QPainterPath ponta;
    ponta.moveTo(29.5, 4);
    ponta.lineTo(36, 14);
    ponta.lineTo(24.5, 14.5);
    ponta.closeSubpath();
    // Without this the 3.5 wide pen of the arc would also outline the triangle and make the
    // arrowhead larger than its three points.
    g.setPen(Qt::NoPen);
    g.setBrush(vermelho);
    g.drawPath(ponta);
    return p;
}

// Controls created here with new receive a Qt parent, which deletes them, so the member pointers
// need no delete. Within a panel a control must exist before the addWidget call that places it.
TCF_BalancaDetalhe::TCF_BalancaDetalhe(QWidget* parent) : TF_DetailGrid5(parent)
{
    setObjectName(QStringLiteral("F_BalancaDetalhe"));
    setWindowTitle(QStringLiteral("Pesagem"));
    // The order is a contract: the check-weighing buttons below read index 0 for gross and 1 for
    // tare. It has to be filled before that panel is built.
    imgList = {FiguraLeituraBruto(), FiguraLeituraTara(), FiguraEstorno()};

    // The letter after each ampersand is the button's Alt key. The toolbar and the four weight
    // buttons use C, V, H, B, T, P and A; a new caption should take a free letter, because Qt does
    // not click a button whose key is ambiguous.
    SpeedButton3 = ToolBar()->AddButton(QStringLiteral("SpeedButton3"), QStringLiteral("&Configurar"),
                                        QStringLiteral("Configurar a porta da balança"), Glyph::Filtro);
    btnLiberarDivergencia = ToolBar()->AddButton(QStringLiteral("btnLiberarDivergencia"),
                                                 QStringLiteral("Liberar Di&vergência"),
                                                 QStringLiteral("Liberar Divergência"), Glyph::OK);
    btnLiberarDivergencia->setMinimumWidth(120);  // the caption is longer than the toolbar's usual
    btnHistoricoPesos = ToolBar()->AddButton(QStringLiteral("btnHistoricoPesos"), QStringLiteral("&Histórico"),
                                             QStringLiteral("Histórico dos pesos desta pesagem (Ctrl+H)"),
                                             Glyph::Localiza);
    // A button holds one shortcut, so this replaces the Alt+H taken from the caption. It must come
    // after the text is set, and setting the text again later would bring Alt+H back.
    btnHistoricoPesos->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));

    QWidget* c = ClientArea();
    layoutCliente = new QVBoxLayout(c);
    layoutCliente->setContentsMargins(4, 0, 4, 0);
    layoutCliente->setSpacing(1);

    // --- header
    Panel10 = nomear(new QFrame(c), "Panel10");
    // This height stays as written, since the header is not among the panels whose height is
    // computed near the end of the constructor.
    Panel10->setFixedHeight(40);
    {
        auto* l = new QHBoxLayout(Panel10);
        l->setContentsMargins(2, 2, 2, 2);
        DBText1 = texto("DBText1", Panel10);
        cmbUF = nomear(new QComboBox(Panel10), "cmbUF");
        cmbUF->setMinimumWidth(60);
        DBEdit1 = edit("DBEdit1", Panel10, 100);
        edtControleVeiculo = edit("edtControleVeiculo", Panel10, 70);
        btnControleVeiculo = nomear(new QToolButton(Panel10), "btnControleVeiculo");
        btnControleVeiculo->setText(QStringLiteral("..."));
        DBText6 = texto("DBText6", Panel10);
        l->addWidget(rotulo(QStringLiteral("Número Pesagem"), Panel10));
        l->addWidget(DBText1);
        l->addWidget(rotulo(QStringLiteral("UF"), Panel10));
        l->addWidget(cmbUF);
        l->addWidget(rotulo(QStringLiteral("Placa"), Panel10));
        l->addWidget(DBEdit1);
        l->addWidget(rotulo(QStringLiteral("Entrada"), Panel10));
        l->addWidget(edtControleVeiculo);
        l->addWidget(btnControleVeiculo);
        // The stretch gives DBText6 all the spare width of the row; the controls before it keep
        // the width they ask for.
        l->addWidget(DBText6, 1);
    }

    // --- weighing and check-weighing
    pnlPesagens = nomear(new QFrame(c), "pnlPesagens");
    // A starting value only. The loop near the end of the constructor replaces it, and the heights
    // of the four fixed detail panels, with the height their contents need, so changing the number
    // here does not change the form.
    pnlPesagens->setFixedHeight(196);
    {
        auto* l = new QHBoxLayout(pnlPesagens);
        l->setContentsMargins(0, 0, 0, 0);
        Pnl_Pesagem = nomear(new QGroupBox(QStringLiteral("Pesagem"), pnlPesagens), "Pnl_Pesagem");
        auto* g = new QGridLayout(Pnl_Pesagem);
        g->setVerticalSpacing(3);
        SpeedButton1 = botaoCaptura("SpeedButton1", QStringLiteral("Peso &Bruto"), QStringLiteral("Ler o peso bruto"),
                                    Pnl_Pesagem);
        DBEdit2 = edit("DBEdit2", Pnl_Pesagem);
        adrock_peso_bruto = nomear(new DateEdit(Pnl_Pesagem), "adrock_peso_bruto");
        DBText4 = texto("DBText4", Pnl_Pesagem);
        // The leading blanks belong to the caption: the text starts right beside the icon, and
        // they move the short word towards the middle of the button.
        SpeedButton2 = botaoCaptura("SpeedButton2", QStringLiteral("         &Tara"), QStringLiteral("Ler a tara"),
                                    Pnl_Pesagem);
        DBEdit3 = edit("DBEdit3", Pnl_Pesagem);
        adrock_tara = nomear(new DateEdit(Pnl_Pesagem), "adrock_tara");
        DBText3 = texto("DBText3", Pnl_Pesagem);
        DBText2 = texto("DBText2", Pnl_Pesagem);
        DBMemo1 = nomear(new QPlainTextEdit(Pnl_Pesagem), "DBMemo1");
        DBMemo1->setFixedHeight(26);
        // Otherwise Tab would insert a tab character into the remarks and the keyboard could not
        // move on to the next field.
        DBMemo1->setTabChangesFocus(true);
        // The large font is derived from the field's own, so it follows the application's font: 9
        // points become 13. This needs a font sized in points, as pointSize() is -1 for one sized
        // in pixels.
        QFont grande = DBEdit2->font();
        grande.setPointSize(grande.pointSize() + 4);
        grande.setBold(true);
        // The casts give the list a single element type; with line edits and a label mixed, the
        // compiler could not deduce one.
        for (QWidget* w : {static_cast<QWidget*>(DBEdit2), static_cast<QWidget*>(DBEdit3), static_cast<QWidget*>(DBText2)})
            w->setFont(grande);
        // Each weight with its date beside it, and the net weight with the remarks in one row:
        // the form keeps to a 768-pixel screen with every panel shown.
        g->addWidget(SpeedButton1, 0, 0);
        g->addWidget(DBEdit2, 0, 1);
        // The date editor and DBText4 occupy the same cell, as do adrock_tara and DBText3 in the
        // next row. A grid layout allows this but draws them over each other, so code that shows
        // one of a pair must hide the other.
        g->addWidget(adrock_peso_bruto, 0, 2);
        g->addWidget(DBText4, 0, 2);
        g->addWidget(SpeedButton2, 1, 0);
        g->addWidget(DBEdit3, 1, 1);
        g->addWidget(adrock_tara, 1, 2);
        g->addWidget(DBText3, 1, 2);
        g->addWidget(rotulo(QStringLiteral("Líquido (Kg)"), Pnl_Pesagem), 2, 0, Qt::AlignRight);
        auto* liquidoObs = new QHBoxLayout;
        liquidoObs->addWidget(DBText2);
        liquidoObs->addWidget(rotulo(QStringLiteral("Observação"), Pnl_Pesagem));
        liquidoObs->addWidget(DBMemo1, 1);
        // Spans columns 1 and 2, so the net weight and the remarks use the whole width below the
        // weights and their dates.
        g->addLayout(liquidoObs, 2, 1, 1, 2);
        g->setColumnStretch(1, 1);

        Pnl_Conferencia = nomear(new QGroupBox(QStringLiteral("Conferência"), pnlPesagens), "Pnl_Conferencia");
        auto* k = new QGridLayout(Pnl_Conferencia);
        k->setVerticalSpacing(3);
        // These two buttons have the same hints as the pair in the weighing panel but other Alt
        // keys, P and A instead of B and T, so both pairs work from the keyboard while both panels
        // are visible.
        Spd_Bruto = botaoCaptura("Spd_Bruto", QStringLiteral("&Peso Bruto"), QStringLiteral("Ler o peso bruto"),
                                 Pnl_Conferencia);
        EdtBrutoConferencia = edit("EdtBrutoConferencia", Pnl_Conferencia);
        DBTDataBruto = texto("DBTDataBruto", Pnl_Conferencia);
        DBTUserBruto = texto("DBTUserBruto", Pnl_Conferencia);
        Spd_Tara = botaoCaptura("Spd_Tara", QStringLiteral("         T&ara"), QStringLiteral("Ler a tara"),
                                Pnl_Conferencia);
        EdtTaraConferencia = edit("EdtTaraConferencia", Pnl_Conferencia);
        DBTDataTara = texto("DBTDataTara", Pnl_Conferencia);
        DBTUserTara = texto("DBTUserTara", Pnl_Conferencia);
        MemoObsConferencia = nomear(new QPlainTextEdit(Pnl_Conferencia), "MemoObsConferencia");
        MemoObsConferencia->setFixedHeight(26);
        MemoObsConferencia->setTabChangesFocus(true);
        Spd_Bruto->setIcon(imgList[0]);
        Spd_Tara->setIcon(imgList[1]);
        k->addWidget(Spd_Bruto, 0, 0);
        k->addWidget(EdtBrutoConferencia, 0, 1);
        k->addWidget(DBTDataBruto, 0, 2);
        k->addWidget(DBTUserBruto, 0, 3);
        k->addWidget(Spd_Tara, 1, 0);
        k->addWidget(EdtTaraConferencia, 1, 1);
        k->addWidget(DBTDataTara, 1, 2);
        k->addWidget(DBTUserTara, 1, 3);
        k->addWidget(rotulo(QStringLiteral("Observações"), Pnl_Conferencia), 2, 0, Qt::AlignRight);
        // Spans the three columns to the right of its caption, under the weight, the date and the
        // user.
        k->addWidget(MemoObsConferencia, 2, 1, 1, 3);
        k->setColumnStretch(1, 1);
        // The stretch factors share the width 3 to 2: of 1000 pixels, about 600 go to the weighing
        // and 400 to the check-weighing, as long as neither falls below its minimum. When one
        // panel is hidden the other takes the full width.
        l->addWidget(Pnl_Pesagem, 3);
        l->addWidget(Pnl_Conferencia, 2);
    }

    // --- details
    PnlDetalhes = nomear(new QFrame(c), "PnlDetalhes");
    auto* d = new QVBoxLayout(PnlDetalhes);
    d->setContentsMargins(0, 0, 0, 0);
    d->setSpacing(2);

    PnlTaraVeiculo = nomear(new QGroupBox(PnlDetalhes), "PnlTaraVeiculo");
    PnlTaraVeiculo->setFixedHeight(110);
    {
        auto* l = new QHBoxLayout(PnlTaraVeiculo);
        l->setContentsMargins(6, 2, 6, 2);  // compact: the form keeps to a 768-pixel screen
        auto* colTara = new QVBoxLayout;
        colTara->setSpacing(0);
        colTara->addWidget(rotulo(QStringLiteral("Tara"), PnlTaraVeiculo));
        colTara->addWidget(rotulo(QStringLiteral("Veículo"), PnlTaraVeiculo));
        DBTextTaraVeiculo = texto("DBTextTaraVeiculo", PnlTaraVeiculo);
        colTara->addWidget(DBTextTaraVeiculo);
        auto* colDif = new QVBoxLayout;
        colDif->setSpacing(0);
        colDif->addWidget(rotulo(QStringLiteral("Diferença"), PnlTaraVeiculo));
        colDif->addWidget(rotulo(QStringLiteral("Tara"), PnlTaraVeiculo));
        DBTextDiferencaTara = texto("DBTextDiferencaTara", PnlTaraVeiculo);
        colDif->addWidget(DBTextDiferencaTara);
        auto* colJust = new QVBoxLayout;
        colJust->setSpacing(0);
        colJust->addWidget(rotulo(QStringLiteral("Justificativa"), PnlTaraVeiculo));
        edtJustificativa = nomear(new QPlainTextEdit(PnlTaraVeiculo), "edtJustificativa");
        edtJustificativa->setTabChangesFocus(true);
        colJust->addWidget(edtJustificativa);

        pnlDiferencaPeso = nomear(new QFrame(PnlTaraVeiculo), "pnlDiferencaPeso");
        pnlDiferencaPeso->setFrameShape(QFrame::StyledPanel);
        auto* p = new QGridLayout(pnlDiferencaPeso);
        p->setContentsMargins(2, 2, 2, 2);
        p->setVerticalSpacing(0);
        p->addWidget(rotulo(QStringLiteral("Peso Carregado"), pnlDiferencaPeso), 0, 0, Qt::AlignCenter);
        p->addWidget(rotulo(QStringLiteral("(Romaneio)"), pnlDiferencaPeso), 1, 0, Qt::AlignCenter);
        Panel3 = nomear(new QFrame(pnlDiferencaPeso), "Panel3");
        // A QFrame normally lets its parent's background show through. With this on it paints its
        // own, so a background colour set in its palette becomes visible.
        Panel3->setAutoFillBackground(true);
        auto* h = new QVBoxLayout(Panel3);
        h->setContentsMargins(2, 0, 2, 0);
        h->setSpacing(0);
        LlbDiferenca = nomear(new QLabel(QStringLiteral("Diferença"), Panel3), "LlbDiferenca");
        LblCarga = nomear(new QLabel(QStringLiteral("Carga"), Panel3), "LblCarga");
        LlbDiferenca->setAlignment(Qt::AlignCenter);
        LblCarga->setAlignment(Qt::AlignCenter);
        h->addWidget(LlbDiferenca);
        h->addWidget(LblCarga);
        // Covers rows 0 and 1, beside the two-line caption on the left, so that Label10 and
        // Label11 stand side by side in row 2, each under its own heading.
        p->addWidget(Panel3, 0, 1, 2, 1);
        Label10 = nomear(new QLabel(pnlDiferencaPeso), "Label10");
        Label11 = nomear(new QLabel(pnlDiferencaPeso), "Label11");
        // One font object serves both numbers, so they stay the same size and can be compared at a
        // glance.
        QFont f = Label10->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 2);
        Label10->setFont(f);
        Label11->setFont(f);
        Label10->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Label11->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        p->addWidget(Label10, 2, 0);
        p->addWidget(Label11, 2, 1);

        l->addLayout(colTara);
        l->addLayout(colDif);
        l->addLayout(colJust, 1);
        l->addWidget(pnlDiferencaPeso);
    }

    pnlDadosAdicionais = nomear(new QGroupBox(QStringLiteral("Dados Adicionais"), PnlDetalhes), "pnlDadosAdicionais");
    pnlDadosAdicionais->setFixedHeight(84);
    {
        auto* g = new QGridLayout(pnlDadosAdicionais);
        edtTransportadora = edit("edtTransportadora", pnlDadosAdicionais, 160);
        edtMarcaCaminhao = edit("edtMarcaCaminhao", pnlDadosAdicionais);
        edtMotorista = edit("edtMotorista", pnlDadosAdicionais, 160);
        edtIdentidade = edit("edtIdentidade", pnlDadosAdicionais);
        edtNumeroContainer = edit("edtNumeroContainer", pnlDadosAdicionais);
        edtUfPlacaContainer = edit("edtUfPlacaContainer", pnlDadosAdicionais, 30);
        edtPlacaContainer = edit("edtPlacaContainer", pnlDadosAdicionais);
        g->addWidget(rotulo(QStringLiteral("Transportadora"), pnlDadosAdicionais), 0, 0);
        g->addWidget(edtTransportadora, 0, 1);
        g->addWidget(rotulo(QStringLiteral("Marca"), pnlDadosAdicionais), 0, 2);
        g->addWidget(edtMarcaCaminhao, 0, 3);
        g->addWidget(rotulo(QStringLiteral("Container"), pnlDadosAdicionais), 0, 4);
        g->addWidget(edtNumeroContainer, 0, 5);
        g->addWidget(rotulo(QStringLiteral("Motorista"), pnlDadosAdicionais), 1, 0);
        g->addWidget(edtMotorista, 1, 1);
        g->addWidget(rotulo(QStringLiteral("Identidade"), pnlDadosAdicionais), 1, 2);
        g->addWidget(edtIdentidade, 1, 3);
        g->addWidget(rotulo(QStringLiteral("UF / Placa"), pnlDadosAdicionais), 1, 4);
        // Both fields go into one grid cell through their own row: the first keeps a small minimum
        // width and the second takes the rest.
        auto* placa = new QHBoxLayout;
        placa->addWidget(edtUfPlacaContainer);
        placa->addWidget(edtPlacaContainer, 1);
        g->addLayout(placa, 1, 5);
    }

    pnlDadosClassificacaoGraos =
        nomear(new QGroupBox(QStringLiteral("Classificação de Grãos"), PnlDetalhes), "pnlDadosClassificacaoGraos");
    pnlDadosClassificacaoGraos->setFixedHeight(52);
    {
        auto* l = new QHBoxLayout(pnlDadosClassificacaoGraos);
        // Appends a caption, a field and a percent sign to the row and returns the field for its
        // member. The order of the four calls below is therefore the order on screen, from left to
        // right. It captures by reference and must not outlive this block.
        auto campo = [&](const char* nome, const QString& titulo) {
            l->addWidget(rotulo(titulo, pnlDadosClassificacaoGraos));
            QLineEdit* e = edit(nome, pnlDadosClassificacaoGraos, 50);
            l->addWidget(e);
            l->addWidget(rotulo(QStringLiteral("%"), pnlDadosClassificacaoGraos));
            return e;
        };
        edtUmidade = campo("edtUmidade", QStringLiteral("Umidade"));
        edtImpureza = campo("edtImpureza", QStringLiteral("Impureza"));
        edtArdAvar = campo("edtArdAvar", QStringLiteral("Ard./Avar."));
        edtEsverdeado = campo("edtEsverdeado", QStringLiteral("Esverdeado"));
        // The empty stretch at the end takes the spare width, which keeps the fields together on
        // the left.
        l->addStretch(1);
    }

    pnlDocumentoControle =
        nomear(new QGroupBox(QStringLiteral("Documento de Controle"), PnlDetalhes), "pnlDocumentoControle");
    pnlDocumentoControle->setFixedHeight(52);
    {
        auto* l = new QHBoxLayout(pnlDocumentoControle);
        edtDocumentoControle = edit("edtDocumentoControle", pnlDocumentoControle, 160);
        l->addWidget(edtDocumentoControle);
        l->addStretch(1);
    }

    // The only detail panel without a fixed height: it takes whatever height the others leave, so
    // that the grid can show more rows on a larger screen.
    pnlItemPesagem =
        nomear(new QGroupBox(QStringLiteral("Pesagens Controle Saída/Entrada"), PnlDetalhes), "pnlItemPesagem");
    {
        auto* l = new QHBoxLayout(pnlItemPesagem);
        grdPesagens = nomear(new BandedGrid(pnlItemPesagem), "grdPesagens");
        pnlItens = nomear(new QFrame(pnlItemPesagem), "pnlItens");
        auto* b = new QVBoxLayout(pnlItens);
        btnInserirPesagens = nomear(new TSpeedButton(pnlItens), "btnInserirPesagens");
        // The button has no caption, so this hint is the only wording that tells the user what it
        // does.
        btnInserirPesagens->setToolTip(QStringLiteral("Inclui Item da Pesagem"));
        btnInserirPesagens->setIcon(GlyphIcon(Glyph::Novo));
        btnAlterarPesagens = nomear(new TSpeedButton(pnlItens), "btnAlterarPesagens");
        btnAlterarPesagens->setToolTip(QStringLiteral("Altera Item da Pesagem"));
        btnAlterarPesagens->setIcon(GlyphIcon(Glyph::Altera));
        b->addWidget(btnInserirPesagens);
        b->addWidget(btnAlterarPesagens);
        b->addStretch(1);
        l->addWidget(grdPesagens, 1);
        l->addWidget(pnlItens);
    }

    // The vehicle's tare beside the additional data, and grain classification beside the
    // control document: with every panel shown the form keeps to a small office screen
    // (1366 x 768) and leaves the item grid several rows.
    auto* linhaTaraAdicionais = new QWidget(PnlDetalhes);
    auto* ta = new QHBoxLayout(linhaTaraAdicionais);
    ta->setContentsMargins(0, 0, 0, 0);
    ta->setSpacing(2);
    // The panels were created under PnlDetalhes and move to the row here. From now on hiding or
    // disabling the row widget affects both, while hiding a single panel gives its width to the
    // other one.
    PnlTaraVeiculo->setParent(linhaTaraAdicionais);
    pnlDadosAdicionais->setParent(linhaTaraAdicionais);
    ta->addWidget(PnlTaraVeiculo, 1);
    ta->addWidget(pnlDadosAdicionais, 1);
    auto* linhaGraosDocumento = new QWidget(PnlDetalhes);
    auto* gd = new QHBoxLayout(linhaGraosDocumento);
    gd->setContentsMargins(0, 0, 0, 0);
    gd->setSpacing(2);
    pnlDadosClassificacaoGraos->setParent(linhaGraosDocumento);
    pnlDocumentoControle->setParent(linhaGraosDocumento);
    // Shares the row 3 to 2, because the classification panel holds four fields with captions and
    // the document panel only one.
    gd->addWidget(pnlDadosClassificacaoGraos, 3);
    gd->addWidget(pnlDocumentoControle, 2);

    // A fixed panel is never lower than its fields need (a field squashed below its own
    // height cuts its digits); the item grid takes the rest, never less than a few rows.
    for (QWidget* painel : std::initializer_list<QWidget*>{pnlPesagens, PnlTaraVeiculo, pnlDadosAdicionais,
                                                           pnlDadosClassificacaoGraos, pnlDocumentoControle})
        painel->setFixedHeight(painel->minimumSizeHint().height());

    // The two rows are added without stretch and the item panel with 1, so extra height goes to
    // the item grid and not to gaps between the rows.
    d->addWidget(linhaTaraAdicionais);
    d->addWidget(linhaGraosDocumento);
    d->addWidget(pnlItemPesagem, 1);
    d->addStretch(0);  // the panels stay at the top while the item grid is hidden

    layoutCliente->addWidget(Panel10);
    layoutCliente->addWidget(pnlPesagens);
    // Only the details grow with the window; the header and the weights above them keep their
    // fixed heights.
    layoutCliente->addWidget(PnlDetalhes, 1);
    setMinimumWidth(820);
    FirstTabField = cmbUF;
}

// ------------------------------------------------------------------ weight provenance

void TCF_BalancaDetalhe::GravarNaTransacao(bool deleting)
{
    // The base class does its part first. If it throws, nothing is written about the weights, and
    // the weighing number is read from the table only after it has returned. A deletion, or a form
    // without a table, writes no provenance.
    TF_DetailGrid5::GravarNaTransacao(deleting);
    if (!deleting && MainTable)
        OrigemPesos.Gravar(MainTable->AsFloat(MainTableField::NumeroPesagem), NomeEstacao());
}

void TCF_BalancaDetalhe::IniciarOrigemPesos()
{
    // Without an open table there are no weights to read, and OrigemPesos keeps what it had.
    if (!MainTable || !MainTable->Active())
        return;
    const Query& t = *MainTable;
    // Takes the five weights as they stand now, so it has to run before the user or the scale
    // changes one of them: called later, a changed weight would count as a starting one.
    OrigemPesos.Iniciar({{TipoPeso::Bruto, t.AsFloat(MainTableField::PesoBruto)},
                         {TipoPeso::Tara, t.AsFloat(MainTableField::Tara)},
                         {TipoPeso::BrutoParcial, t.AsFloat(MainTableField::PesoBrutoParcial)},
                         {TipoPeso::ConferenciaBruto, t.AsFloat(QStringLiteral("PESO_BRUTO_CONFERENCIA"))},
                         {TipoPeso::ConferenciaTara, t.AsFloat(QStringLiteral("PESO_TARA_CONFERENCIA"))}});
}

void TCF_BalancaDetalhe::Grava()
{
    // The save has to come first: discarding before it would leave nothing to write with the row.
    TF_DetailGrid5::Grava();
    // Committed with the row: what waited is written (a failed save raised and kept it).
    OrigemPesos.Descartar();
}

void TCF_BalancaDetalhe::Cancela()
{
    // The readings belonged to the edit that was given up and must not be written with the next
    // save. They are dropped only after the base class has cancelled, so an exception there leaves
    // them in place.
    TF_DetailGrid5::Cancela();
    OrigemPesos.Descartar();
}

void TCF_BalancaDetalhe::RecarregarRegistro()
{
    // The order matters on both sides of the reload: what waits refers to the values about to be
    // replaced, and the new starting weights can be read only once the table holds the reloaded
    // row.
    OrigemPesos.Descartar();
    TF_DetailGrid5::RecarregarRegistro();
    IniciarOrigemPesos();
}
