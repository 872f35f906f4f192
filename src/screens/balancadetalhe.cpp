/*
 * Builds the form once, then refits it to the current weighing at each opening. The constructor
 * ties editors to field names without a row; FormShow later hands them MainTable, reads category
 * settings and user rights into plain int fields, and derives panels, check controls, item
 * weighings, height and locks from them, in that order. Those fields and bloqueada_ outlive the
 * opening, because the capture-button refresh reads them again on activation and after a save. The
 * list is reached through lista_, and that pointer and its members are tested before use. Saving
 * an edited row recomputes the weight difference first; closing ends the capture and tells the
 * list which tab to show.
 */
#include "screens/balancadetalhe.h"

#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/forms/guard.h"
#include "framework/forms/modal.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/bandedgrid.h"
#include "framework/widgets/dateedit.h"
#include "scale/capturabalanca.h"
#include "scale/configurarporta.h"
#include "screens/historicopesos.h"
#include "screens/identificacaoveiculo.h"
#include "screens/vinculos.h"
#include "session/utils.h"
#include "weighing/balancarules.h"
#include "weighing/divergencia.h"
#include "weighing/maintable.h"
#include "weighing/veiculo.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

using namespace detalhe;
namespace F = MainTableField;

namespace {

// Works on a copy of the widget's own palette and replaces one role, so the text and other colours
// it already had are kept when the copy is set back.
void pintar(QWidget* w, QPalette::ColorRole papel, const QColor& cor)
{
    QPalette p = w->palette();
    p.setColor(papel, cor);
    w->setPalette(p);
}

} // namespace

// Creates what lasts as long as the form: queries with their SQL but not opened, the capture
// display, the field bindings and the signal connections. Nothing here reads a weighing, since
// MainTable is handed to the bindings only in FormShow.
TF_BalancaDetalhe::TF_BalancaDetalhe(QWidget* parent) : TCF_BalancaDetalhe(parent)
{
    Q_UF = new Query(this);
    Q_UF->setObjectName(QStringLiteral("Q_UF"));
    // The leading NULL row gives the state combo an entry for a weighing without a state. ORDER BY
    // applies to the whole union, so NULLS FIRST keeps that entry on top, and the WHERE drops the
    // '.' row of the table.
    Q_UF->SetSQL(QStringList{QStringLiteral("SELECT NULL AS \"UF\""), QStringLiteral("UNION ALL"),
                             QStringLiteral("SELECT UF"), QStringLiteral(" FROM ZANTO_MAT.ESTADO"),
                             QStringLiteral("WHERE UF <> '.' "), QStringLiteral("ORDER BY 1 NULLS FIRST")});
    Q_PesoRomaneio = new Query(this);
    Q_PesoRomaneio->setObjectName(QStringLiteral("Q_PesoRomaneio"));
    Q_PesoRomaneio->SetSQL(PesoTotalExpedidoSQL(false));  // the list's statement from the first showing on
    Q_VERIFICA_PERMISAO_USUARIO = new Query(this);
    Q_VERIFICA_PERMISAO_USUARIO->setObjectName(QStringLiteral("Q_VERIFICA_PERMISAO_USUARIO"));
    // The rights belong to one category and to session_user, the login of the database session, so
    // no user name is passed from the form. A user without a row for the category gets no record,
    // which lerPermissoes turns into zeros.
    Q_VERIFICA_PERMISAO_USUARIO->SetSQL(QStringList{
        QStringLiteral("SELECT permite_alterar_peso_balancao AS \"PERMITE_ALTERAR_PESO_BALANCAO\","),
        QStringLiteral("       permite_conferir_pesagem AS \"PERMITE_CONFERIR_PESAGEM\","),
        QStringLiteral("       permite_estornar_peso_balancao AS \"PERMITE_ESTORNAR_PESO_BALANCAO\""),
        QStringLiteral("  FROM zanto_pec.categoria_pesagem_usuario"),
        QStringLiteral(" WHERE id_categoria_pesagem = CAST(:ID_CATEGORIA_PESAGEM AS integer)"),
        QStringLiteral("   AND usuario = session_user")});
    Q_CategoriaPesagem = new Query(this);
    Q_CategoriaPesagem->setObjectName(QStringLiteral("Q_CategoriaPesagem"));
    Q_CategoriaPesagem->SetSQL(QStringList{
        QStringLiteral("Select p.informa_classificacao_graos, p.informa_doc_controle, p.confere_faturamento, "
                       "p.conferir_peso_bruto, p.conferir_tara"),
        QStringLiteral("  From zanto_pec.categoria_pesagem p"),
        QStringLiteral(" Where  p.id_categoria_pesagem = CAST(:id_categoria_pesagem AS integer)")});

    captura_ = new TCapturaBalanca(TCapturaBalanca::Formulario::Pesagem, ClientArea(), this);
    // Index 0 puts the live display above everything else in the client area. Its height is then
    // fixed at its size hint, so the layout cannot stretch it and ajustarAltura reads a stable
    // value.
    layoutCliente->insertWidget(0, captura_->pnlVisorPesagem());
    captura_->pnlVisorPesagem()->setFixedHeight(captura_->pnlVisorPesagem()->sizeHint().height());

    vinculos_ = new TVinculosCampos(this);
    TVinculosCampos& v = *vinculos_;
    v.Texto(DBText1, F::NumeroPesagem, QStringLiteral("0"));
    v.Lista(cmbUF, F::UfPlaca);
    v.Edit(DBEdit1, F::Placa, true);
    v.Edit(edtControleVeiculo, QStringLiteral("SEQUENCIAL_CONTROLE_VEICULO"));
    v.Texto(DBText6, QStringLiteral("DESCRICAO_CONTROLE"));
    v.Edit(DBEdit2, F::PesoBruto);
    // Each weight date is bound twice, to an editor here and to a plain text below. lerPermissoes
    // shows just one of the two, depending on whether the user may type weights.
    v.Data(adrock_peso_bruto, F::DataPesoBruto);
    v.Texto(DBText4, F::DataPesoBruto, QStringLiteral("dd/mm/yyyy hh:nn"));
    v.Edit(DBEdit3, F::Tara);
    v.Data(adrock_tara, F::DataTara);
    v.Texto(DBText3, F::DataTara, QStringLiteral("dd/mm/yyyy hh:nn"));
    // The net weight carries a condition besides its format: LiquidoExiste judges from gross,
    // partial gross and tare whether there is a net weight at all, so the decision does not rest
    // on the net field's own value.
    v.Texto(DBText2, F::Liquido, QStringLiteral(",0"),
            [](const Query& q) {
                return LiquidoExiste(q.AsFloat(F::PesoBruto), q.AsFloat(F::PesoBrutoParcial), q.AsFloat(F::Tara));
            });
    v.Memo(DBMemo1, QStringLiteral("OBSERVACAO"));
    v.Edit(EdtBrutoConferencia, QStringLiteral("PESO_BRUTO_CONFERENCIA"));
    v.Texto(DBTDataBruto, QStringLiteral("DATA_CONFERENCIA_BRUTO"), QStringLiteral("dd/mm/yyyy hh:nn"));
    v.Texto(DBTUserBruto, QStringLiteral("USUARIO_CONFERENCIA_BRUTO"));
    v.Edit(EdtTaraConferencia, QStringLiteral("PESO_TARA_CONFERENCIA"));
    v.Texto(DBTDataTara, QStringLiteral("DATA_CONFERENCIA_TARA"), QStringLiteral("dd/mm/yyyy hh:nn"));
    v.Texto(DBTUserTara, QStringLiteral("USUARIO_CONFERENCIA_TARA"));
    v.Memo(MemoObsConferencia, QStringLiteral("OBSERVACAO_CONFERENCIA"));
    v.Texto(DBTextTaraVeiculo, QStringLiteral("TARA_VEICULO"), QStringLiteral("###,##0.0"));
    v.Texto(DBTextDiferencaTara, QStringLiteral("DIFERENCA_TARA"), QStringLiteral("###,##0.0"));
    v.Memo(edtJustificativa, QStringLiteral("JUSTIFICATIVA_TARA"));
    v.Edit(edtTransportadora, QStringLiteral("TRANSPORTADORA"));
    v.Edit(edtMarcaCaminhao, QStringLiteral("MARCA_CAMINHAO"));
    v.Edit(edtMotorista, QStringLiteral("MOTORISTA"));
    v.Edit(edtIdentidade, QStringLiteral("IDENTIDADE"));
    v.Edit(edtNumeroContainer, QStringLiteral("NUMERO_CONTAINER"));
    v.Edit(edtUfPlacaContainer, QStringLiteral("UF_PLACA_CONTAINER"), true);
    v.Edit(edtPlacaContainer, QStringLiteral("PLACA_CONTAINER"), true);
    v.Edit(edtUmidade, QStringLiteral("UMIDADE"));
    v.Edit(edtImpureza, QStringLiteral("IMPUREZA"));
    v.Edit(edtArdAvar, QStringLiteral("ARD_AVAR"));
    v.Edit(edtEsverdeado, QStringLiteral("ESVERDEADO"));
    v.Edit(edtDocumentoControle, QStringLiteral("DOCUMENTO_CONTROLE"), true);

    SpeedButton1->setIcon(imgList[0]);
    SpeedButton2->setIcon(imgList[1]);
    mostrarJustificativa(false);

    connect(SpeedButton1, &QAbstractButton::clicked, this, GuardedSlot([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QAbstractButton::clicked, this, GuardedSlot([this] { SpeedButton2Click(); }));
    connect(SpeedButton3, &QAbstractButton::clicked, this, GuardedSlot([this] { SpeedButton3Click(); }));
    connect(btnHistoricoPesos, &QAbstractButton::clicked, this, GuardedSlot([this] { btnHistoricoPesosClick(); }));
    connect(Spd_Bruto, &QAbstractButton::clicked, this, GuardedSlot([this] { Spd_BrutoClick(); }));
    connect(Spd_Tara, &QAbstractButton::clicked, this, GuardedSlot([this] { Spd_TaraClick(); }));
    // Leaving a weight field is handled through SetOnExit, but entering the tare field has no such
    // hook here, so the event filter installed below is what makes DBEdit3Enter run.
    SetOnExit(DBEdit2, [this](QWidget*) { DBEdit2Exit(); });
    SetOnExit(DBEdit3, [this](QWidget*) { DBEdit3Exit(); });
    DBEdit3->installEventFilter(this);
    ligarIdentificacao();
    criarItens();
}

TF_BalancaDetalhe::~TF_BalancaDetalhe() = default;

// Returns a reference into the capture object, so an assignment such as the reset in FormShow
// changes the capture's own value and not a copy.
double& TF_BalancaDetalhe::Numero() { return captura_->Numero; }

bool TF_BalancaDetalhe::eventFilter(QObject* watched, QEvent* event)
{
    // The focus event is only observed: DBEdit3Enter runs and the event still goes on to the base
    // filter, so the editor takes the focus normally.
    if (watched == DBEdit3 && event->type() == QEvent::FocusIn)
        Guard([this] { DBEdit3Enter(); });
    // F4 on the item grid is consumed by returning true; otherwise the grid would also handle the
    // key after the justification has been shown.
    if (watched == grdPesagens && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F4) {
        Guard([this] { MostrarJustificativaItem(grdPesagens->currentIndex()); });
        return true;
    }
    return TCF_BalancaDetalhe::eventFilter(watched, event);
}

bool TF_BalancaDetalhe::editando() const
{
    // Insert counts as editing too, as a new weighing is changed through the same fields. The null
    // test lets this be asked before a record set is bound.
    return MainTable && (MainTable->GetState() == Query::State::Edit || MainTable->GetState() == Query::State::Insert);
}

TParametrosVenda TF_BalancaDetalhe::parametrosVenda() const
{
    // Both the list and its callback may be unset; the caller then gets default-constructed
    // parameters and needs no test of its own.
    return lista_ && lista_->ParametrosVenda ? lista_->ParametrosVenda() : TParametrosVenda{};
}

// The editor's read-only flag is the only record of whether a justification may be typed;
// mostrarJustificativa sets it and the list's save checks read it from here.
bool TF_BalancaDetalhe::JustificativaEditavel() const { return !edtJustificativa->isReadOnly(); }

void TF_BalancaDetalhe::FocarJustificativa()
{
    if (edtJustificativa->isVisible() && edtJustificativa->isEnabled())
        edtJustificativa->setFocus(Qt::OtherFocusReason);
}

void TF_BalancaDetalhe::mostrarJustificativa(bool editavel)
{
    // Only switches between typing and reading. The field's visibility is not touched here, it
    // follows the panel that holds it, and the background colour tells the operator which of the
    // two applies.
    edtJustificativa->setReadOnly(!editavel);
    pintar(edtJustificativa, QPalette::Base, editavel ? QColor(Qt::white) : palette().color(QPalette::Button));
}

// ------------------------------------------------------------------ opening

void TF_BalancaDetalhe::FormShow()
{
    TCF_BalancaDetalhe::FormShow();                                   // 1
    // The difference lives in the list, not in the form. It is zeroed here so that the value of
    // the weighing opened before is gone by the time step 14 compares again.
    if (lista_ && lista_->nDiferencaPeso)
        *lista_->nDiferencaPeso = 0;                                  // 2
    Q_UF->Close();                                                    // 3
    Q_UF->Open();
    {
        // Clearing and refilling the combo would emit its change signals, and connected code would
        // take them for a choice by the operator. The inner scope ends the blocking before the row
        // is bound.
        const QSignalBlocker bloqueio(cmbUF);
        cmbUF->clear();
        for (Q_UF->First(); !Q_UF->Eof(); Q_UF->Next())
            cmbUF->addItem(Q_UF->AsString(QStringLiteral("UF")));
    }
    // The row is shown once the state list is filled, so that its state code finds its entry.
    vinculos_->DefinirQuery(MainTable);
    identificacao_->DefinirQuery(MainTable);
    cmbUFExit();  // the plate's mask of this weighing
    Label10->setText(FormatarCarga(0));                               // 4
    Label11->setText(FormatarCarga(0));
    if (lista_ && lista_->Q_PesoRomaneio)                             // 5
        Q_PesoRomaneio->SetSQL(lista_->Q_PesoRomaneio->SQL());
    arquivo_balancao = ValorConfiguracao(QStringLiteral("arquivo_balancao"));  // 6
    // A blank path and a missing setting are made the same null value, so whoever receives
    // arquivo_balancao has one case of "no file" to test instead of two.
    if (arquivo_balancao.toString().trimmed().isEmpty())
        arquivo_balancao = QVariant();
    SpeedButton3->setVisible(BotaoConfigurarVisivel());               // 7
    // Must precede steps 9 and 11: the layout rule uses the grain and document flags read here,
    // and aplicarConferencia uses the two check flags. Moved later, they would act on the previous
    // weighing's category.
    lerCategoria();                                                   // 8
    aplicarLayout();                                                  // 9
    // Runs before aplicarConferencia, which tests PERMITE_CONFERIR_PESAGEM. The rights are read at
    // each opening because they depend on the weighing's category.
    lerPermissoes();                                                  // 10
    aplicarConferencia();                                             // 11
    if (lista_ && lista_->parametroPeriferico)                        // 12, 13
        captura_->DefinirParametrizacao(*lista_->parametroPeriferico);
    captura_->ExibirFormularioPesagem(arquivo_balancao);
    // Drops the weight left from the previous weighing, so that it cannot be taken for a reading
    // of this truck.
    Numero() = 0;
    mostrarJustificativa(false);  // a justification asked for in another weighing is not this one's
    diferenca_peso(MainTable->AsFloat(F::Liquido), MainTable->AsFloat(F::NumeroPesagem));  // 14
    if (cmbUF->isEnabled() && cmbUF->isVisible())                     // 15
        cmbUF->setFocus(Qt::OtherFocusReason);
    // Keeps the tare as it stood at opening; once the operator types or captures another, the row
    // no longer holds this value.
    taraVeiculoOld = MainTable->AsFloat(F::Tara);                     // 16
    IniciarOrigemPesos();
    {                                                                 // 17
        // The text must convert as a whole with a decimal point: " 1 " is trimmed and gives 1,
        // while "1,5" or a blank setting leaves ok false and throws. The exception leaves FormShow
        // at this point, so steps 18 to 20 do not run.
        const QVariant valor = ValorConfiguracao(QStringLiteral("UTILIZA_VALIDACAO_CARGA_EXPED"));
        bool ok = false;
        vValidaVeiculo = valor.toString().trimmed().toDouble(&ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' is not a valid floating point value").arg(valor.toString()));
    }
    aplicarItens(lista_ && lista_->UtilizaCtrlPesagemParcial ? lista_->UtilizaCtrlPesagemParcial() : 0);  // 18
    // Comes after the panels, the rights and the item area have been settled, because the height
    // is computed from which of them are in use.
    ajustarAltura();                                                  // 19
    // Stays last so that the lock has the final word: lerPermissoes and aplicarItens enable
    // controls without looking at whether the weighing is cancelled or the truck has left.
    aplicarBloqueio();                                                // 20
}

void TF_BalancaDetalhe::aplicarItens(int utilizaCtrlPesagemParcial)
{
    // Exactly 1 turns item weighings on; any other value, including the 0 passed when the list
    // gives no answer, hides both the area and the release button, and the item query is not
    // opened.
    ItemPesagemVisivel = utilizaCtrlPesagemParcial == 1;
    btnLiberarDivergencia->setVisible(ItemPesagemVisivel);
    pnlItemPesagem->setVisible(ItemPesagemVisivel);
    if (ItemPesagemVisivel) {
        AbrirItens();
        // Items can be worked on while at least one weight is missing. With gross 30000 and tare 0
        // the panel is enabled; with gross 30000 and tare 12000 both comparisons fail and it is
        // disabled.
        pnlItens->setEnabled(MainTable->AsFloat(F::PesoBruto) == 0 || MainTable->AsFloat(F::Tara) == 0);
    }
}

void TF_BalancaDetalhe::lerCategoria()
{
    // Closed before the parameter changes and opened again, so the record read belongs to this
    // weighing's category and not to the one used at the last opening.
    Q_CategoriaPesagem->Close();
    Q_CategoriaPesagem->SetParam(QStringLiteral("id_categoria_pesagem"),
                                 MainTable->AsFloat(QStringLiteral("ID_CATEGORIA_PESAGEM")));
    Q_CategoriaPesagem->Open();
    auto flag = [&](const char* nome) {
        // A category without a record gives 0 for each flag, so the options that depend on them
        // are off instead of keeping the last weighing's values.
        return Q_CategoriaPesagem->IsEmpty() ? 0 : int(Q_CategoriaPesagem->AsInteger(QString::fromLatin1(nome)));
    };
    informa_classificacao_graos = flag("informa_classificacao_graos");
    informa_doc_controle = flag("informa_doc_controle");
    conferir_peso_bruto = flag("conferir_peso_bruto");
    conferir_tara = flag("conferir_tara");
}

void TF_BalancaDetalhe::aplicarLayout()
{
    // The rule gets the configured layout name and three conditions. Two come from lerCategoria;
    // the billing check is read from the weighing's own row. The result is kept in Paineis because
    // ajustarAltura needs it again.
    Paineis = RegraLayout(ValorConfiguracao(QStringLiteral("LAYOUT_TICKET_BALANCAO")).toString(),
                          informa_classificacao_graos == 1, informa_doc_controle == 1,
                          MainTable->AsInteger(QStringLiteral("CONFERE_FATURAMENTO")) == 1);
    PnlDetalhes->setVisible(Paineis.PnlDetalhes);
    pnlDadosAdicionais->setVisible(Paineis.pnlDadosAdicionais);
    PnlTaraVeiculo->setVisible(Paineis.PnlTaraVeiculo);
    pnlDadosClassificacaoGraos->setVisible(Paineis.pnlDadosClassificacaoGraos);
    pnlDocumentoControle->setVisible(Paineis.pnlDocumentoControle);
}

void TF_BalancaDetalhe::lerPermissoes()
{
    Q_VERIFICA_PERMISAO_USUARIO->Close();
    Q_VERIFICA_PERMISAO_USUARIO->SetParam(QStringLiteral("ID_CATEGORIA_PESAGEM"),
                                          MainTable->AsInteger(QStringLiteral("ID_CATEGORIA_PESAGEM")));
    Q_VERIFICA_PERMISAO_USUARIO->Open();
    auto valor = [&](const char* nome) {
        return Q_VERIFICA_PERMISAO_USUARIO->IsEmpty()
                   ? 0
                   : int(Q_VERIFICA_PERMISAO_USUARIO->AsInteger(QString::fromLatin1(nome)));
    };
    PERMITE_ALTERAR_PESO_BALANCAO = valor("PERMITE_ALTERAR_PESO_BALANCAO");
    PERMITE_CONFERIR_PESAGEM = valor("PERMITE_CONFERIR_PESAGEM");
    PERMITE_ESTORNAR_PESO_BALANCAO = valor("PERMITE_ESTORNAR_PESO_BALANCAO");
    const bool alterar = PERMITE_ALTERAR_PESO_BALANCAO == 1;
    const QColor cor = alterar ? QColor(Qt::white) : palette().color(QPalette::Button);
    // A weight the user may not type is read-only, never greyed: it reads as clearly as the
    // live display.
    for (QLineEdit* e : {DBEdit2, DBEdit3}) {
        e->setReadOnly(!alterar);
        e->setEnabled(true);
        pintar(e, QPalette::Base, cor);
    }
    // Editor and text show the same date, so exactly one of each pair is visible: the editor for a
    // user who may change weights, the text for the others.
    adrock_peso_bruto->setVisible(alterar);
    adrock_tara->setVisible(alterar);
    DBText4->setVisible(!alterar);
    DBText3->setVisible(!alterar);
}

// Checking needs the user's right and a category that asks for it. Gross and tare are then opened
// separately: with conferir_peso_bruto 1 and conferir_tara 0 the gross button and field are
// enabled and the tare ones are not. Without the right the category flags are not consulted.
void TF_BalancaDetalhe::aplicarConferencia()
{
    if (PERMITE_CONFERIR_PESAGEM != 1) {
        Pnl_Conferencia->setEnabled(false);
        for (QWidget* w : std::initializer_list<QWidget*>{Spd_Bruto, Spd_Tara, EdtBrutoConferencia,
                                                          EdtTaraConferencia, MemoObsConferencia})
            w->setEnabled(false);
    } else if (conferir_peso_bruto == 1 || conferir_tara == 1) {
        Pnl_Conferencia->setEnabled(true);
        Spd_Bruto->setEnabled(conferir_peso_bruto == 1);
        EdtBrutoConferencia->setEnabled(conferir_peso_bruto == 1);
        Spd_Tara->setEnabled(conferir_tara == 1);
        EdtTaraConferencia->setEnabled(conferir_tara == 1);
    } else {
        Pnl_Conferencia->setEnabled(false);
        for (QWidget* w : std::initializer_list<QWidget*>{Spd_Bruto, Spd_Tara, EdtBrutoConferencia,
                                                          EdtTaraConferencia, MemoObsConferencia})
            w->setEnabled(false);
    }
}

void TF_BalancaDetalhe::ajustarAltura()
{
    AlturasDetalhe a;
    a.visor = captura_->pnlVisorPesagem()->height();
    a.pesagens = pnlPesagens->height();
    a.cabecalho = Panel10->height();
    a.taraVeiculo = PnlTaraVeiculo->height();
    a.adicionais = pnlDadosAdicionais->height();
    a.graos = pnlDadosClassificacaoGraos->height();
    a.documento = pnlDocumentoControle->height();
    // The item area is counted by the least height it needs rather than its present one, which may
    // still be stretched from an earlier, taller opening.
    a.itens = pnlItemPesagem->minimumSizeHint().height();
    // Sharing a parent is taken as the sign that the tare panel stands beside the additional data,
    // in which case the two heights must not simply be added.
    a.taraAoLadoDosAdicionais = PnlTaraVeiculo->parentWidget() == pnlDadosAdicionais->parentWidget();
    const int altura = AlturaFormulario(a, paineisNaAltura(), ItemPesagemVisivel && Paineis.PnlDetalhes);
    // A minimum height left from before would stop the resize below from making the form smaller
    // for a weighing with fewer panels.
    setMinimumHeight(0);
    const QScreen* tela = screen();
    const QRect disponivel = tela ? tela->availableGeometry() : QRect();
    // As wide as the panels shown need (those that share a row), within the screen.
    const int largura = std::max(minimumWidth(), LarguraNaTela(sizeHint().width(), disponivel.width()));
    resize(largura, AlturaNaTela(altura, disponivel.height()));
    if (disponivel.isValid()) {
        // Grown, it may cross the screen's edge where it stood: it moves back inside.
        const QSize moldura = frameGeometry().size() - geometry().size() + size();
        const QPoint p = frameGeometry().topLeft();
        // right() is left + width - 1, hence the + 1. On a screen from 0 to 1919 a frame 1000 wide
        // may start at 920 at most, so one standing at 1100 moves to 920. For a frame wider than
        // the screen the limit would be negative; the inner max raises it to left, since
        // std::clamp requires a lower bound not above the upper.
        move(std::clamp(p.x(), disponivel.left(), std::max(disponivel.left(), disponivel.right() + 1 - moldura.width())),
             std::clamp(p.y(), disponivel.top(), std::max(disponivel.top(), disponivel.bottom() + 1 - moldura.height())));
    }
}

PaineisDetalhe TF_BalancaDetalhe::paineisNaAltura() const
{
    // A panel counts when it is shown, which needs its container shown too.
    if (!Paineis.PnlDetalhes)
        return PaineisDetalhe{false, false, false, false, false};
    return Paineis;
}

void TF_BalancaDetalhe::aplicarBloqueio()
{
    const bool cancelado = MainTable->AsInteger(QStringLiteral("CANCELADO")) == 1;
    const bool saiu = !MainTable->AsString(QStringLiteral("DATA_SAIDA_CONTROLE")).trimmed().isEmpty();
    const bool liberar = !cancelado && !saiu;
    // Remembered beyond the opening: aplicarVisual runs again on activation and after captures,
    // and without this flag it would make a weight field of a locked weighing writable for a user
    // with the right.
    bloqueada_ = !liberar;
    for (QWidget* w : paineisBloqueio())
        HabilitarControles(w, liberar);
    // A cancelled weighing is only looked at: every panel is locked and nothing can be saved.
    // The panels a departed truck keeps open (tare, grain classification) are locked with it
    // and unlocked again by the next weighing.
    for (QWidget* w : std::initializer_list<QWidget*>{PnlTaraVeiculo, pnlDadosClassificacaoGraos})
        if (cancelado || bloqueadoCancelado_)
            HabilitarControles(w, !cancelado);
    // The save and new controls are touched only when this weighing is cancelled or the last one
    // was. In other openings their state is left to whoever set it, instead of being forced on.
    if (cancelado || bloqueadoCancelado_) {
        for (QWidget* b : std::initializer_list<QWidget*>{B_Grava, B_Novo})
            b->setEnabled(!cancelado);
        for (QAction* a : std::initializer_list<QAction*>{Grava1, Novo1})
            a->setEnabled(!cancelado);
    }
    // Updated last, as both conditions above need the previous opening's value. After a cancelled
    // weighing, an ordinary one finds true here and unlocks once; the next ordinary one finds
    // false and leaves the panels alone.
    bloqueadoCancelado_ = cancelado;
}

QList<QWidget*> TF_BalancaDetalhe::paineisBloqueio() const
{
    return {Panel10, pnlPesagens, pnlDadosAdicionais, pnlDocumentoControle, pnlItemPesagem};
}

// ------------------------------------------------------------------ activation, closing, saving

void TF_BalancaDetalhe::FormActivate()
{
    TCF_BalancaDetalhe::FormActivate();
    // The form can become active before a record set is bound or open, and the refresh reads both
    // weights from the row, so it is skipped then.
    if (MainTable && MainTable->Active())
        AtualizarBotoesCaptura(ModoBotoes::Ambos);
}

void TF_BalancaDetalhe::FormClose(bool& CanClose)
{
    TCF_BalancaDetalhe::FormClose(CanClose);
    // The base may refuse the closing. Capture and plate mask are released only after it agrees,
    // otherwise a form that stays open would have lost them.
    if (!CanClose)
        return;
    captura_->FecharFormulario();
    identificacao_->RemoverMascara();
    // The tab is chosen from the weights the row holds at closing, so a weighing completed in this
    // form is shown where it now belongs.
    if (lista_ && lista_->MostrarAba && MainTable)
        lista_->MostrarAba(PesagemFechada(MainTable->AsFloat(F::PesoBruto), MainTable->AsFloat(F::Tara)));
}

void TF_BalancaDetalhe::B_GravaClick()
{
    TCF_BalancaDetalhe::B_GravaClick();
    if (MainTable->AsFloat(F::PesoBruto) > 0 && MainTable->AsFloat(F::Tara) > 0)
        AtualizarBotoesCaptura(ModoBotoes::Ambos);
}

void TF_BalancaDetalhe::Grava()
{
    // A tare changed after the gross weight changes the net weight, and with it the
    // difference from the loading lists; it is computed again from what is about to be saved.
    if (editando())
        diferenca_peso(MainTable->AsFloat(F::Liquido), MainTable->AsFloat(F::NumeroPesagem));
    TCF_BalancaDetalhe::Grava();
}

void TF_BalancaDetalhe::Altera()
{
    // Read as values read: an opening that changes nothing leaves nothing to save. A row whose
    // save failed keeps what the operator saw.
    if (MainTable && MainTable->Active() && !MainTable->IsEmpty() && MainTable->GetState() == Query::State::Browse &&
        !MainTable->UpdatesPending())
        veiculo::LerVeiculoEControle(*MainTable);
    // Called after the vehicle and gate data are read, since that reading is done only while the
    // row is in Browse with no updates pending.
    TCF_BalancaDetalhe::Altera();
}

void TF_BalancaDetalhe::B_NovoClick()
{
    TCF_BalancaDetalhe::B_NovoClick();
    // A new weighing starts with both capture buttons usable, whatever state the previous one left
    // them in.
    SpeedButton1->setEnabled(true);
    SpeedButton2->setEnabled(true);
}

void TF_BalancaDetalhe::btnHistoricoPesosClick()
{
    if (!MainTable || !MainTable->Active())
        return;
    TF_HistoricoPesos historico(this);
    // The number of pending weight origins is passed along with the weighing's number, because
    // those entries are held by the form and a query for the history alone would not count them.
    historico.Abrir(MainTable->AsFloat(F::NumeroPesagem), OrigemPesos.Pendentes().size());
    ExecModal(historico);
}

void TF_BalancaDetalhe::SpeedButton3Click()
{
    if (!lista_ || !lista_->parametroPeriferico)
        return;
    // A copy, so the dialog, the stored preset and the new settings all start from the same values
    // even if the list's settings change meanwhile.
    const TParametrizacaoPeriferico atual = *lista_->parametroPeriferico;
    std::optional<PresetIndicador> preset;
    captura_->ConfigurarPorta([&](ComPort& porta) {
        ConfigurarPortaBalanca(porta, atual, [&](ComPort& p) { preset = MostrarDialogoPortaPreset(p, atual); });
    });
    // The preset is filled from inside the nested callbacks and stays empty when the dialog yields
    // none; nothing is then stored or applied.
    if (!preset)
        return;
    // Stored before it is applied: when the server refuses it, the station reads as before.
    GravarPresetEstacao(atual, *preset);
    const TParametrizacaoPeriferico nova = AplicarPreset(atual, *preset);
    captura_->AplicarParametrizacao(nova);
    // The list is told last, once the capture already runs with the new settings, so that it can
    // keep them for later openings.
    if (lista_->ParametrizacaoAlterada)
        lista_->ParametrizacaoAlterada(nova);
}

// ------------------------------------------------------------------ capture-button refresh

void TF_BalancaDetalhe::aplicarVisual(Visual visual, bool bruto)
{
    // Manter leaves icon, hint and read-only state exactly as they are; the other two values
    // rewrite all of them together.
    if (visual == Visual::Manter)
        return;
    TSpeedButton* botao = bruto ? SpeedButton1 : SpeedButton2;
    QLineEdit* edit = bruto ? DBEdit2 : DBEdit3;
    // A captured weight is read-only (dark, with its thousands), not greyed.
    if (visual == Visual::Estorno) {
        botao->setToolTip(bruto ? QStringLiteral("Estornar Peso Bruto") : QStringLiteral("Estornar Tara"));
        botao->setIcon(imgList[2]);
        edit->setReadOnly(true);
        pintar(edit, QPalette::Base, palette().color(QPalette::Button));
    } else {
        botao->setToolTip(bruto ? QStringLiteral("Ler o peso bruto") : QStringLiteral("Ler a tara"));
        botao->setIcon(imgList[bruto ? 0 : 1]);
        // A locked weighing stays locked whatever the right.
        const bool digita = PERMITE_ALTERAR_PESO_BALANCAO == 1 && !bloqueada_;
        // Typing needs both the right and an unlocked weighing. With the right set to 1 but
        // bloqueada_ true the field stays read-only and keeps the button colour.
        edit->setReadOnly(!digita);
        pintar(edit, QPalette::Base, digita ? QColor(Qt::white) : palette().color(QPalette::Button));
    }
}

void TF_BalancaDetalhe::AtualizarBotoesCaptura(ModoBotoes modo)
{
    const double bruto = MainTable->AsFloat(F::PesoBruto);
    const double tara = MainTable->AsFloat(F::Tara);
    switch (modo) {
    // The single modes also pass whether the field is editable at this moment, read before
    // aplicarVisual changes it, so the outcome depends on the state the last refresh left. Ambos
    // ignores that state and decides from the weight and the change and reversal rights.
    case ModoBotoes::Bruto:
        aplicarVisual(VisualModoUnico(bruto, !DBEdit2->isReadOnly(), PERMITE_ALTERAR_PESO_BALANCAO), true);
        break;
    case ModoBotoes::Tara:
        aplicarVisual(VisualModoUnico(tara, !DBEdit3->isReadOnly(), PERMITE_ALTERAR_PESO_BALANCAO), false);
        break;
    case ModoBotoes::Ambos:
        aplicarVisual(VisualModoAmbos(bruto, PERMITE_ALTERAR_PESO_BALANCAO, PERMITE_ESTORNAR_PESO_BALANCAO), true);
        aplicarVisual(VisualModoAmbos(tara, PERMITE_ALTERAR_PESO_BALANCAO, PERMITE_ESTORNAR_PESO_BALANCAO), false);
        break;
    }
}
