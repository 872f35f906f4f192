// The two-stage weighing form: its screen (the detail form's controls rearranged around the
// partial row and the location lists), its opening, the close and partial button states, and
// the look of its three reading buttons.
#include "screens/balancadetalhelocalembarque.h"

#include "framework/db/query.h"
#include "framework/forms/guard.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/dateedit.h"
#include "scale/capturabalanca.h"
#include "screens/identificacaoveiculo.h"
#include "screens/vinculos.h"
#include "session/utils.h"
#include "weighing/divergencia.h"
#include "weighing/maintable.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace embarque;
namespace F = MainTableField;

namespace {

// Each name does three jobs: it picks the location query's SQL, names the key column read from
// that query's rows, and names the MainTable field the chosen key is written to. All three must
// agree, or the lists would fill without usable keys.
const QString kLocalParcial = QStringLiteral("LOCAL_PESAGEM_PARCIAL");
const QString kLocalFinal = QStringLiteral("LOCAL_PESAGEM_FINAL");

// Changes only the Base role of a copy of the widget's palette, so text and button colours stay as
// they were.
void pintarFundo(QWidget* w, const QColor& cor)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, cor);
    w->setPalette(p);
}

// A weight that may not be typed is read-only, never greyed, so a captured weight reads as
// clearly as the live display, with its thousands.
void mostrarDigitavel(QLineEdit* e, bool digitavel)
{
    // Enabling comes first because a widget's palette answers for its current state: were the edit
    // still disabled, the Button colour read below would be the disabled one.
    e->setEnabled(true);
    e->setReadOnly(!digitavel);
    pintarFundo(e, digitavel ? QColor(Qt::white) : e->palette().color(QPalette::Button));
}

// The label gets no object name. montarTela deletes the panel's unnamed labels, so titles must be
// created after that step or they would go with the old captions.
QLabel* titulo(const QString& texto, QWidget* pai)
{
    auto* l = new QLabel(texto, pai);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

TF_BalancaDetalheLocalEmbarque::TF_BalancaDetalheLocalEmbarque(QWidget* parent) : TF_BalancaDetalhe(parent)
{
    setObjectName(QStringLiteral("F_BalancaDetalheLocalEmbarque"));
    // Until its first showing this form's loaded weight counts an item without a weight as 0.
    Q_PesoRomaneio->SetSQL(PesoTotalExpedidoSQL(true));
    // The queries get only their SQL here. abrirLocais opens the two lists at each showing, and
    // estornoPermitido opens the reversal right at each click.
    Q_Pesagem1 = new Query(this);
    Q_Pesagem1->setObjectName(QStringLiteral("Q_Pesagem1"));
    Q_Pesagem1->SetSQL(LocaisSQL(kLocalParcial));
    Q_Pesagem2 = new Query(this);
    Q_Pesagem2->setObjectName(QStringLiteral("Q_Pesagem2"));
    Q_Pesagem2->SetSQL(LocaisSQL(kLocalFinal));
    Q_PermiteEstornar = new Query(this);
    Q_PermiteEstornar->setObjectName(QStringLiteral("Q_PermiteEstornar"));
    // One user's right in one weighing category. estornoPermitido accepts only a row holding 1, so
    // a missing row refuses just as a 0 does.
    Q_PermiteEstornar->SetSQL(QStringList{
        QStringLiteral("SELECT"), QStringLiteral(" PERMITE_ESTORNAR_PESO_BALANCAO"), QStringLiteral("FROM"),
        QStringLiteral(" ZANTO_PEC.CATEGORIA_PESAGEM_USUARIO"), QStringLiteral("WHERE"),
        QStringLiteral(" ID_CATEGORIA_PESAGEM = CAST(:ID_CATEGORIA_PESAGEM AS integer)"), QStringLiteral("AND"),
        QStringLiteral(" USUARIO = :USUARIO")});

    // Creates DBEdit8, the partial date controls, both lists and two buttons. The bindings and
    // connections below use those pointers, which hold nothing valid before this call.
    montarTela();

    TVinculosCampos& v = Vinculos();
    // The partial date is bound twice, to an editor and to a label. lerPermissoes decides which of
    // the two is seen.
    v.Edit(DBEdit8, F::PesoBrutoParcial);
    v.Data(adrock_bruto_parcial, F::DataPesoBrutoParcial);
    v.Texto(DBText5, F::DataPesoBrutoParcial, QStringLiteral("dd/mm/yyyy hh:nn"));
    v.Chave(cbmPesagem1, kLocalParcial);
    v.Chave(cbmPesagem2, kLocalFinal);

    connect(btnBrutoParcial, &QAbstractButton::clicked, this, GuardedSlot([this] { btnBrutoParcialClick(); }));
    connect(btnFecharPesagem, &QAbstractButton::clicked, this, GuardedSlot([this] { btnFecharPesagemClick(); }));
    // QComboBox emits activated only for a choice made by the user, so filling a list or selecting
    // the row's location from code doesn't write back to MainTable.
    connect(cbmPesagem1, &QComboBox::activated, this, GuardedSlot([this] { cbmPesagem1PropertiesCloseUp(); }));
    connect(cbmPesagem2, &QComboBox::activated, this, GuardedSlot([this] { cbmPesagem2PropertiesCloseUp(); }));
    SetOnExit(DBEdit8, [this](QWidget*) { DBEdit8Exit(); });
    // F3 in the gate-entry field opens no search here (only the button does).
    edtControleVeiculo->removeEventFilter(&Identificacao());
}

// The detail form's controls, rearranged: tare, partial and final rows with their location
// lists, no net weight, no check-weighing, the vehicle's tare below the weighing and only the
// additional data among the details.
void TF_BalancaDetalheLocalEmbarque::montarTela()
{
    // The caption is also state: btnFecharPesagemClick compares it with kCaptionFechar to decide
    // between closing and reopening. Changing the text anywhere changes what the next click does.
    btnFecharPesagem = ToolBar()->AddButton(QStringLiteral("btnFecharPesagem"), kCaptionFechar,
                                            QStringLiteral("Fechar ou reabrir a pesagem"), Glyph::OK);
    btnFecharPesagem->setMinimumWidth(110);
    btnLiberarDivergencia->setText(QStringLiteral("&Liberar Divergência"));
    SpeedButton1->setText(QStringLiteral("   &Bruto Final"));
    SpeedButton1->setToolTip(QStringLiteral("Ler o Peso Bruto Final"));
    SpeedButton2->setText(QStringLiteral("            &Tara"));

    // The old rows go; their unnamed captions with them.
    delete Pnl_Pesagem->layout();
    // findChildren returns a finished list, so deleting labels inside the loop doesn't disturb it.
    // Only direct children are taken; a named label such as DBText3 survives and is placed again
    // below.
    for (QLabel* l : Pnl_Pesagem->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l->objectName().isEmpty())
            delete l;
    DBText2->hide();  // the net weight is not shown here

    btnBrutoParcial = new TSpeedButton(Pnl_Pesagem);
    btnBrutoParcial->setObjectName(QStringLiteral("btnBrutoParcial"));
    btnBrutoParcial->setText(QStringLiteral("Bruto &Parcial"));
    btnBrutoParcial->setToolTip(QStringLiteral("Ler o peso bruto \"Parcial\""));
    btnBrutoParcial->setToolButtonStyle(SpeedButton1->toolButtonStyle());
    btnBrutoParcial->setIconSize(SpeedButton1->iconSize());
    btnBrutoParcial->setFixedSize(SpeedButton1->size());
    btnBrutoParcial->setIcon(imgList[0]);
    DBEdit8 = new QLineEdit(Pnl_Pesagem);
    DBEdit8->setObjectName(QStringLiteral("DBEdit8"));
    DBEdit8->setMinimumWidth(DBEdit2->minimumWidth());
    DBEdit8->setFont(DBEdit2->font());
    adrock_bruto_parcial = new DateEdit(Pnl_Pesagem);
    adrock_bruto_parcial->setObjectName(QStringLiteral("adrock_bruto_parcial"));
    DBText5 = new QLabel(Pnl_Pesagem);
    DBText5->setObjectName(QStringLiteral("DBText5"));
    DBText5->setFrameShape(QFrame::StyledPanel);
    DBText5->setMinimumWidth(80);
    cbmPesagem1 = new QComboBox(Pnl_Pesagem);
    cbmPesagem1->setObjectName(QStringLiteral("cbmPesagem1"));
    cbmPesagem2 = new QComboBox(Pnl_Pesagem);
    cbmPesagem2->setObjectName(QStringLiteral("cbmPesagem2"));
    for (QComboBox* c : {cbmPesagem1, cbmPesagem2})
        c->setMinimumWidth(120);

    Pnl_Pesagem->setTitle(QString());
    // A widget holds one layout at a time, so this grid can be installed only because the old
    // layout was deleted above. Deleting a layout leaves its widgets alive, ready to be added
    // here.
    auto* g = new QGridLayout(Pnl_Pesagem);
    g->setVerticalSpacing(3);
    g->addWidget(titulo(QStringLiteral("Pesagem"), Pnl_Pesagem), 0, 0, 1, 2, Qt::AlignCenter);
    g->addWidget(titulo(QStringLiteral("Local Carregamento"), Pnl_Pesagem), 0, 2, 1, 2, Qt::AlignCenter);
    // One weighing row of the grid. etapa and local are both null for a row without a loading
    // location, and the loop tests local before it uses either.
    struct Linha {
        TSpeedButton* botao;
        QLineEdit* edit;
        DateEdit* editor;
        QLabel* data;
        const char* etapa;
        QComboBox* local;
    };
    const Linha linhas[] = {{SpeedButton2, DBEdit3, adrock_tara, DBText3, nullptr, nullptr},
                            {btnBrutoParcial, DBEdit8, adrock_bruto_parcial, DBText5, "1ª Pesagem", cbmPesagem1},
                            {SpeedButton1, DBEdit2, adrock_peso_bruto, DBText4, "2ª Pesagem", cbmPesagem2}};
    // Row 0 holds the titles and each weighing takes two rows: tare 1 and 2, partial 3 and 4,
    // final 5 and 6. The loop ends with r at 7, where the remarks go.
    int r = 1;
    for (const Linha& l : linhas) {
        g->addWidget(l.botao, r, 0, 2, 1);
        g->addWidget(l.edit, r, 1);
        // The editor and the date label share one cell, so only one of them may be visible at a
        // time.
        g->addWidget(l.editor, r + 1, 1);
        g->addWidget(l.data, r + 1, 1);
        if (l.local) {
            g->addWidget(new QLabel(QString::fromUtf8(l.etapa), Pnl_Pesagem), r, 2, Qt::AlignRight);
            g->addWidget(l.local, r, 3);
        }
        r += 2;
    }
    g->addWidget(new QLabel(QStringLiteral("Observação"), Pnl_Pesagem), r, 0, Qt::AlignRight);
    g->addWidget(DBMemo1, r, 1, 1, 3);
    g->setColumnStretch(3, 1);
    Pnl_Conferencia->hide();
    pnlPesagens->setFixedHeight(250);

    // The vehicle's tare always shows, below the weighing; the details hold only the
    // additional data.
    PnlTaraVeiculo->parentWidget()->layout()->removeWidget(PnlTaraVeiculo);
    // The position is taken from pnlPesagens, not fixed. If that panel were not directly in this
    // layout, indexOf would give -1 and the tare would land at index 0, on top.
    layoutCliente->insertWidget(layoutCliente->indexOf(pnlPesagens) + 1, PnlTaraVeiculo);
    // Leaving a layout doesn't hide a widget, it would stay drawn at its last place, hence the
    // hide. The panels are kept alive because aplicarLayout still addresses two of them.
    for (QWidget* w : std::initializer_list<QWidget*>{pnlDadosClassificacaoGraos, pnlDocumentoControle, pnlItemPesagem}) {
        w->parentWidget()->layout()->removeWidget(w);
        w->hide();
    }
}

// ------------------------------------------------------------------ opening

void TF_BalancaDetalheLocalEmbarque::FormShow()
{
    abrirLocais();  // before the row is shown, so that its locations find their entries
    TF_BalancaDetalhe::FormShow();
    AfterScrollMainTable();
}

void TF_BalancaDetalheLocalEmbarque::abrirLocais()
{
    // Closing before opening makes each showing read the locations afresh. Each entry shows
    // DESCRICAO and carries the key as its data, which local() later stores in the row.
    const auto encher = [](Query& q, QComboBox* lista, const QString& campo) {
        q.Close();
        q.Open();
        // Clearing and adding entries moves the current index. The blocker keeps those signals
        // from listeners until the lambda returns.
        const QSignalBlocker bloqueio(lista);
        lista->clear();
        for (q.First(); !q.Eof(); q.Next())
            lista->addItem(q.AsString(QStringLiteral("DESCRICAO")), q.Value(campo));
    };
    encher(*Q_Pesagem1, cbmPesagem1, kLocalParcial);
    encher(*Q_Pesagem2, cbmPesagem2, kLocalFinal);
}

void TF_BalancaDetalheLocalEmbarque::lerPermissoes()
{
    TF_BalancaDetalhe::lerPermissoes();
    // The reversal right is not kept here: every click of a reading button reads it.
    PERMITE_ESTORNAR_PESO_BALANCAO = 0;
    const bool alterar = PERMITE_ALTERAR_PESO_BALANCAO == 1;
    // Forgets what the previous showing recorded. A missing entry reads as item true, estorno
    // false and etapaFechada false, so for the moment only the right to alter weights and the lock
    // decide.
    edicao_.clear();
    for (QLineEdit* e : {DBEdit2, DBEdit3, DBEdit8})
        mostrarEdicao(e);
    adrock_bruto_parcial->setVisible(alterar);
    DBText5->setVisible(!alterar);
}

void TF_BalancaDetalheLocalEmbarque::aplicarLayout()
{
    // The layout rule decides the details and the additional data only.
    TF_BalancaDetalhe::aplicarLayout();
    // Runs after the base so that its choice for these three panels is overwritten. The flags and
    // the widgets are set together, to keep the record in Paineis equal to what is on screen.
    Paineis.PnlTaraVeiculo = true;
    Paineis.pnlDadosClassificacaoGraos = false;
    Paineis.pnlDocumentoControle = false;
    PnlTaraVeiculo->setVisible(true);
    pnlDadosClassificacaoGraos->setVisible(false);
    pnlDocumentoControle->setVisible(false);
}

void TF_BalancaDetalheLocalEmbarque::aplicarConferencia() {}  // no check-weighing here

void TF_BalancaDetalheLocalEmbarque::aplicarItens(int utilizaCtrlPesagemParcial)
{
    // The release button and the item query, without the item panel.
    ItemPesagemVisivel = false;
    btnLiberarDivergencia->setVisible(utilizaCtrlPesagemParcial == 1);
    if (utilizaCtrlPesagemParcial == 1)
        AbrirItens();
}

detalhe::PaineisDetalhe TF_BalancaDetalheLocalEmbarque::paineisNaAltura() const
{
    // The values are positional and must follow the struct's field order. The additional data
    // count only while the details panel is shown too.
    return {Paineis.PnlDetalhes, Paineis.PnlDetalhes && Paineis.pnlDadosAdicionais, true, false, false};
}

QList<QWidget*> TF_BalancaDetalheLocalEmbarque::paineisBloqueio() const
{
    return {Panel10, pnlPesagens, pnlDadosAdicionais};
}

// ------------------------------------------------------------------ button states

Pesagem TF_BalancaDetalheLocalEmbarque::lerPesagem() const
{
    // A snapshot of the current row for the stage rules. Changing it doesn't touch the row;
    // escreverEtapas is what writes stages back.
    const Query& t = *MainTable;
    Pesagem p;
    p.tara = t.AsFloat(F::Tara);
    // Dates and locations stay QVariant so that an empty one remains distinguishable, while
    // weights are plain numbers.
    p.parcial = Etapa{t.AsFloat(F::PesoBrutoParcial), t.Value(F::DataPesoBrutoParcial), t.Value(kLocalParcial)};
    p.final = Etapa{t.AsFloat(F::PesoBruto), t.Value(F::DataPesoBruto), t.Value(kLocalFinal)};
    p.encerramento = t.Value(QStringLiteral("DATA_ENCERRAMENTO_MANUAL"));
    return p;
}

void TF_BalancaDetalheLocalEmbarque::AfterScrollMainTable()
{
    if (!MainTable || !MainTable->Active() || MainTable->IsEmpty())
        return;
    // Without an open, non-empty table the function has returned above, leaving the buttons as
    // they were.
    const EstadoBotoes e = Botoes(lerPesagem());
    btnFecharPesagem->setEnabled(e.fecharHabilitado);
    btnFecharPesagem->setText(e.captionFechar);
    // A locked weighing (cancelled, or its truck gone) keeps its partial stage locked.
    const bool parcial = e.parcialHabilitado && !bloqueada_;
    // More than appearance: SpeedButton2Click passes this button's enabled state to OrdemTara, so
    // it takes part in the tare's order rule.
    btnBrutoParcial->setEnabled(parcial);
    adrock_bruto_parcial->setEnabled(parcial);
    cbmPesagem1->setEnabled(parcial);
    // Must be set before the refresh below, which ends in mostrarEdicao and reads this flag to
    // decide whether DBEdit8 accepts typing.
    edicao_[DBEdit8].etapaFechada = !parcial;
    // The buttons' look follows the weights of the row now shown (after a reading, a reversal
    // or the list's row change), and with it what may be typed.
    AtualizarBotoesEmbarque(Modo::Todos);
}

void TF_BalancaDetalheLocalEmbarque::mostrarEdicao(QLineEdit* e)
{
    // value() gives the defaults for an edit not yet recorded, without adding an entry.
    const EdicaoPeso s = edicao_.value(e);
    // Every condition must hold. With the right at 1 and no lock, an edit whose button now offers
    // a reversal is still read-only: the weight has to be reversed before another can be typed.
    mostrarDigitavel(e, PERMITE_ALTERAR_PESO_BALANCAO == 1 && !bloqueada_ && s.item && !s.estorno && !s.etapaFechada);
}

void TF_BalancaDetalheLocalEmbarque::Q_PesagemItemAfterScroll(Query& q)
{
    TF_BalancaDetalhe::Q_PesagemItemAfterScroll(q);
    // Stays empty when the validation query has no row, which EdicaoPorItem can tell apart from an
    // exit weight of 0.
    std::optional<double> pesoSaida;
    if (!Q_ValidaItem->IsEmpty())
        pesoSaida = Q_ValidaItem->AsFloat(QStringLiteral("PESO_SAIDA"));
    const EdicaoPesos e = EdicaoPorItem(pesoSaida, PERMITE_ALTERAR_PESO_BALANCAO);
    // Both gross edits share one answer and the tare has its own. They are stored rather than
    // applied directly, so mostrarEdicao can combine them with the reversal and stage flags.
    edicao_[DBEdit2].item = edicao_[DBEdit8].item = e.brutos;
    edicao_[DBEdit3].item = e.tara;
    for (QLineEdit* edit : {DBEdit2, DBEdit3, DBEdit8})
        mostrarEdicao(edit);
}

// ------------------------------------------------------------------ look of the reading buttons

void TF_BalancaDetalheLocalEmbarque::aplicarVisual(detalhe::Visual visual, TSpeedButton* botao, QLineEdit* edit,
                                                   const QString& hintEstorno, const QString& hintLeitura, int figura)
{
    const bool estorno = visual == detalhe::Visual::Estorno;
    botao->setToolTip(estorno ? hintEstorno : hintLeitura);
    // Picture 2 stands for a reversal on all three buttons; figura is the reading picture, 0 for
    // the gross weights and 1 for the tare.
    botao->setIcon(imgList[estorno ? 2 : figura]);
    edicao_[edit].estorno = estorno;
    mostrarEdicao(edit);
}

void TF_BalancaDetalheLocalEmbarque::AtualizarBotoesEmbarque(Modo modo)
{
    // Read anew on each call, so a caller that changes a weight must set it in the row first.
    const Pesagem p = lerPesagem();
    // final is a keyword only in class and virtual function declarations, so it can name a lambda
    // here.
    const auto final = [&](detalhe::Visual v) {
        aplicarVisual(v, SpeedButton1, DBEdit2, QStringLiteral("Estornar Peso Bruto Final"),
                      QStringLiteral("Ler o Peso Bruto Final"), 0);
    };
    const auto tara = [&](detalhe::Visual v) {
        aplicarVisual(v, SpeedButton2, DBEdit3, QStringLiteral("Estornar Tara"), QStringLiteral("Ler a tara"), 1);
    };
    if (modo == Modo::Final || modo == Modo::Todos)
        final(VisualDoPeso(p.final.peso));
    if (modo == Modo::Tara || modo == Modo::Todos)
        tara(VisualDoPeso(p.tara));
    if (modo == Modo::Parcial || modo == Modo::Todos)
        aplicarVisual(VisualDoPeso(p.parcial.peso), btnBrutoParcial, DBEdit8,
                      QStringLiteral("Estornar Peso Bruto Parcial"), QStringLiteral("Ler o Peso Bruto Parcial"), 0);
}

void TF_BalancaDetalheLocalEmbarque::AtualizarBotoesCaptura(detalhe::ModoBotoes modo)
{
    switch (modo) {
    case detalhe::ModoBotoes::Bruto:
        AtualizarBotoesEmbarque(Modo::Final);
        break;
    case detalhe::ModoBotoes::Tara:
        AtualizarBotoesEmbarque(Modo::Tara);
        break;
    case detalhe::ModoBotoes::Ambos:
        AtualizarBotoesEmbarque(Modo::Todos);
        break;
    }
}
