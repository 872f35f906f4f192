/*
 * Runs the dialog that records one item's exit and entry weights and their difference, working on
 * the detail form's item query. FormShow attaches the controls to the current row, decides which
 * side is open and starts the capture. The two buttons meet in lerPeso, which takes a weight from
 * the file or the live scale; typed weights arrive through the editors' exit handlers, and both
 * paths end in RecalcularDiferenca. The origin of each weight collects in OrigemPesos, is written
 * during the save and is discarded after a save or a cancel. The weight file, permissions and
 * scale settings are read from the detail form, which must therefore outlive the dialog.
 */
#include "screens/balancadetalheitem.h"

#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/forms/guard.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/dateedit.h"
#include "scale/capturabalanca.h"
#include "screens/balancadetalhe.h"
#include "screens/vinculos.h"
#include "session/utils.h"
#include "weighing/itempesagem.h"
#include "weighing/maintable.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace F = MainTableField;

namespace {
// Returns the widget with its own type, so that it can be created, named and assigned in one
// expression.
template <class W>
W* nomear(W* w, const char* nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

QLabel* caixaTexto(const char* nome, QWidget* pai)
{
    auto* l = nomear(new QLabel(pai), nome);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(90);
    return l;
}

// Base is the palette role a line edit paints behind its text; Window would not change it.
void pintarFundo(QWidget* w, const QColor& cor)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, cor);
    w->setPalette(p);
}
}

TF_BalancaDetalheItem::TF_BalancaDetalheItem(TF_BalancaDetalhe* detalhe, QWidget* parent)
    : TF_DetailGrid5(parent), detalhe_(detalhe)
{
    setObjectName(QStringLiteral("F_BalancaDetalheItem"));
    setWindowTitle(QStringLiteral("Pesagem Controle Saída/Entrada"));
    // A new item starts from the detail form's button, which checks the existing items first.
    B_Novo->setVisible(false);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(6, 6, 6, 6);
    captura_ = new TCapturaBalanca(TCapturaBalanca::Formulario::Item, ClientArea(), this);
    captura_->pnlVisorPesagem()->setFixedHeight(64);
    layout->addWidget(captura_->pnlVisorPesagem());

    auto* cab = new QHBoxLayout;
    txtPesagem = caixaTexto("txtPesagem", ClientArea());
    txtPlaca = caixaTexto("txtPlaca", ClientArea());
    cab->addWidget(new QLabel(QStringLiteral("Pesagem"), ClientArea()));
    cab->addWidget(txtPesagem);
    cab->addWidget(new QLabel(QStringLiteral("Placa"), ClientArea()));
    cab->addWidget(txtPlaca);
    cab->addStretch(1);
    layout->addLayout(cab);

    // Builds one side, exit or entry, and hands its widgets back through the reference parameters,
    // which are the form's members. Both sides share this layout, so a change here applies to
    // both. The button spans the two rows beside the weight and the date.
    auto lado = [&](const QString& titulo, const char* nomeGrupo, const char* nomeBotao, const char* nomeEdit,
                    const char* nomeData, const char* nomeTexto, TSpeedButton*& botao, QLineEdit*& edit,
                    DateEdit*& data, QLabel*& textoData) {
        auto* g = nomear(new QGroupBox(titulo, ClientArea()), nomeGrupo);
        auto* gl = new QGridLayout(g);
        botao = nomear(new TSpeedButton(g), nomeBotao);
        botao->setText(QStringLiteral("Peso &Bruto"));
        botao->setToolTip(QStringLiteral("Ler o peso bruto"));
        botao->setMinimumSize(110, 39);
        edit = nomear(new QLineEdit(g), nomeEdit);
        edit->setAlignment(Qt::AlignRight);
        data = nomear(new DateEdit(g), nomeData);
        textoData = caixaTexto(nomeTexto, g);
        gl->addWidget(botao, 0, 0, 2, 1);
        gl->addWidget(edit, 0, 1);
        gl->addWidget(textoData, 0, 2);
        gl->addWidget(data, 1, 1, 1, 2);
        return g;
    };
    auto* lados = new QHBoxLayout;
    lados->addWidget(lado(QStringLiteral("Pesagem Saída"), "grpSaida", "btnPesoBrutoSaida", "edtPesoBrutoSaida",
                          "edtDataSaida", "txtDataSaida", btnPesoBrutoSaida, edtPesoBrutoSaida, edtDataSaida,
                          txtDataSaida));
    lados->addWidget(lado(QStringLiteral("Pesagem Entrada"), "grpEntrada", "btnPesoBrutoEntrada",
                          "edtPesoBrutoEntrada", "edtDataEntrada", "txtDataEntrada", btnPesoBrutoEntrada,
                          edtPesoBrutoEntrada, edtDataEntrada, txtDataEntrada));
    layout->addLayout(lados);

    auto* rodape = new QGridLayout;
    txtDiferenca = caixaTexto("txtDiferenca", ClientArea());
    txtDiferenca->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont negrito = txtDiferenca->font();
    negrito.setBold(true);
    txtDiferenca->setFont(negrito);
    edtJustificativa = nomear(new QPlainTextEdit(ClientArea()), "edtJustificativa");
    // The justification is shown here but entered elsewhere, in the supervisor's release on the
    // detail form.
    edtJustificativa->setReadOnly(true);
    edtJustificativa->setFixedHeight(60);
    txtUsuarioJustificativa = caixaTexto("txtUsuarioJustificativa", ClientArea());
    rodape->addWidget(new QLabel(QStringLiteral("Diferença"), ClientArea()), 0, 0);
    rodape->addWidget(txtDiferenca, 1, 0, Qt::AlignTop);
    rodape->addWidget(new QLabel(QStringLiteral("Justificativa"), ClientArea()), 0, 1);
    rodape->addWidget(edtJustificativa, 1, 1);
    rodape->addWidget(new QLabel(QStringLiteral("Usuário"), ClientArea()), 0, 2);
    rodape->addWidget(txtUsuarioJustificativa, 1, 2, Qt::AlignTop);
    rodape->setColumnStretch(1, 1);
    layout->addLayout(rodape);

    // Only the pairing of controls and fields is made here. The record set arrives when the dialog
    // is opened, so FormShow attaches it.
    vinculos_ = new TVinculosCampos(this);
    vinculos_->Edit(edtPesoBrutoSaida, QStringLiteral("PESO_SAIDA"));
    vinculos_->Data(edtDataSaida, QStringLiteral("DATA_SAIDA"));
    vinculos_->Edit(edtPesoBrutoEntrada, QStringLiteral("PESO_ENTRADA"));
    vinculos_->Data(edtDataEntrada, QStringLiteral("DATA_ENTRADA"));
    vinculos_->Texto(txtDiferenca, QStringLiteral("DIFERENCA"), QStringLiteral(",0"));
    vinculos_->Memo(edtJustificativa, QStringLiteral("JUSTIFICATIVA"));
    vinculos_->Texto(txtUsuarioJustificativa, QStringLiteral("USUARIO_JUSTIFICATIVA"));

    // Qt does not support exceptions leaving a slot, and lerPeso can end in SilentAbort, so the
    // clicks go through GuardedSlot.
    connect(btnPesoBrutoSaida, &QAbstractButton::clicked, this, GuardedSlot([this] { btnPesoBrutoSaidaClick(); }));
    connect(btnPesoBrutoEntrada, &QAbstractButton::clicked, this,
            GuardedSlot([this] { btnPesoBrutoEntradaClick(); }));
    SetOnExit(edtPesoBrutoSaida, [this](QWidget*) { edtPesoBrutoSaidaExit(); });
    SetOnExit(edtPesoBrutoEntrada, [this](QWidget*) { edtPesoBrutoEntradaExit(); });
    resize(620, 330);
}

TF_BalancaDetalheItem::~TF_BalancaDetalheItem() = default;

// Returns a reference into the capture object, so assigning to Numero() changes the capture's own
// value.
double& TF_BalancaDetalheItem::Numero() { return captura_->Numero; }

// An open side lets the button read the scale, but typing also needs the permission to alter
// weights. With the side open and the parameter at 0, the button works while the weight stays
// read-only on a grey background and the date editor is disabled. A closed side disables all
// three.
void TF_BalancaDetalheItem::habilitarLado(bool habilitado, TSpeedButton* botao, QLineEdit* edit, DateEdit* editor)
{
    const bool manual = habilitado && detalhe_->PERMITE_ALTERAR_PESO_BALANCAO == 1;
    botao->setEnabled(habilitado);
    edit->setReadOnly(!manual);
    pintarFundo(edit, manual ? QColor(Qt::white) : palette().color(QPalette::Button));
    editor->setEnabled(manual);
}

void TF_BalancaDetalheItem::FormShow()
{
    TF_DetailGrid5::FormShow();
    // Has to come before RecalcularDiferenca, which loads the controls from this record set.
    vinculos_->DefinirQuery(MainTable);
    const Query& pesagem = *detalhe_->MainTable;
    txtPesagem->setText(pesagem.DisplayText(F::NumeroPesagem));
    txtPlaca->setText(pesagem.AsString(F::Placa));
    // Both sides show the gross date of the whole weighing as a reference; the item's own dates
    // are in the date editors.
    const QString dataBruto = pesagem.DisplayText(F::DataPesoBruto);
    txtDataSaida->setText(dataBruto);
    txtDataEntrada->setText(dataBruto);

    const Query& t = *MainTable;
    // Which sides are open depends on whether the item is new, on the weights it already has and
    // on its justification. The rule is kept in item::Lados, apart from the widgets.
    const item::LadosItem lados =
        item::Lados(t.GetState() == Query::State::Insert, t.AsFloat(QStringLiteral("PESO_SAIDA")),
                    t.AsFloat(QStringLiteral("PESO_ENTRADA")), t.AsString(QStringLiteral("JUSTIFICATIVA")));
    habilitarLado(lados.saida, btnPesoBrutoSaida, edtPesoBrutoSaida, edtDataSaida);
    habilitarLado(lados.entrada, btnPesoBrutoEntrada, edtPesoBrutoEntrada, edtDataEntrada);
    // Origin tracking starts from the weights already in the row, before a button or an editor can
    // change them.
    OrigemPesos.Iniciar({{TipoPeso::ItemSaida, t.AsFloat(QStringLiteral("PESO_SAIDA"))},
                         {TipoPeso::ItemEntrada, t.AsFloat(QStringLiteral("PESO_ENTRADA"))}});

    // The detail form can be open without a list, or the list without scale settings; the capture
    // then keeps its own. The settings are applied before the capture is started below.
    if (detalhe_->Lista() && detalhe_->Lista()->parametroPeriferico)
        captura_->DefinirParametrizacao(*detalhe_->Lista()->parametroPeriferico);
    captura_->ExibirFormularioItem(detalhe_->arquivo_balancao);
    RecalcularDiferenca();
}

void TF_BalancaDetalheItem::FormClose(bool& CanClose)
{
    TF_DetailGrid5::FormClose(CanClose);
    // The capture is closed only once the base class agrees to close. If it refuses, the dialog
    // stays open and can go on reading the scale.
    if (CanClose)
        captura_->FecharFormulario();
}

// Usable even for an item not yet saved, because the query's insert event assigns the key at once.
QVariant TF_BalancaDetalheItem::idItem() const
{
    return MainTable->Value(QStringLiteral("ID_PESAGEM_ITEM"));
}

// The item is written first, then the origins of its weights, filed under the weighing's number. A
// deletion writes no origins.
void TF_BalancaDetalheItem::GravarNaTransacao(bool deleting)
{
    TF_DetailGrid5::GravarNaTransacao(deleting);
    if (!deleting)
        OrigemPesos.Gravar(detalhe_->MainTable->AsFloat(F::NumeroPesagem), NomeEstacao());
}

// The origins are dropped after the base save returns. If that save throws, this line is not
// reached and they are still there for another attempt.
void TF_BalancaDetalheItem::Grava()
{
    TF_DetailGrid5::Grava();
    OrigemPesos.Descartar();
}

void TF_BalancaDetalheItem::Cancela()
{
    TF_DetailGrid5::Cancela();
    OrigemPesos.Descartar();
}

// Takes one weight for either side. Both sources fill peso, and the live reading is kept as well
// when the scale supplied it. Unlike the detail form's buttons there is no reversal: another click
// replaces the weight.
void TF_BalancaDetalheItem::lerPeso(TipoPeso tipo, const QString& campoPeso, const QString& campoData,
                                    const QString& campoUsuario, DateEdit* editor)
{
    Query& t = *MainTable;
    double peso = 0;
    std::optional<LeituraAoVivo> aoVivo;
    if (!detalhe_->arquivo_balancao.isNull()) {
        const std::optional<double> lido = captura_->LerPesoArquivo();
        if (!lido)
            return;  // the file was consumed and gave no weight: nothing is taken
        peso = *lido;
    } else {
        // Only a weight that is stable on the scale now is taken.
        const std::optional<double> vivo = PesoAoVivo(*captura_);
        // SilentAbort does not return, so the dereference below is reached only with a weight.
        if (!vivo)
            SilentAbort();
        peso = *vivo;
        aoVivo = LeituraDaCaptura(*captura_);
    }
    // From here a weight is certain, so weight, date and user are replaced together; both failure
    // paths above leave the old ones in place.
    t.SetValue(campoPeso, peso);
    const bool doEditor = detalhe_->PERMITE_ALTERAR_PESO_BALANCAO == 1 && !editor->IsEmpty();
    t.SetValue(campoData, doEditor ? editor->Value() : DataHoraServidor());
    t.SetValue(campoUsuario, UsuarioAtual());
    // aoVivo is filled only on the live route, so its presence tells the indicator from the file.
    // The date is read back from the row to match what was stored there.
    OrigemPesos.Leitura(tipo, aoVivo ? OrigemPeso::Indicador : OrigemPeso::Arquivo, peso,
                        t.Value(campoData).toDateTime(), aoVivo, idItem());
    Numero() = 0;
    RecalcularDiferenca();
}

void TF_BalancaDetalheItem::btnPesoBrutoSaidaClick()
{
    lerPeso(TipoPeso::ItemSaida, QStringLiteral("PESO_SAIDA"), QStringLiteral("DATA_SAIDA"), QStringLiteral("USUARIO_SAIDA"), edtDataSaida);
}

void TF_BalancaDetalheItem::btnPesoBrutoEntradaClick()
{
    lerPeso(TipoPeso::ItemEntrada, QStringLiteral("PESO_ENTRADA"), QStringLiteral("DATA_ENTRADA"), QStringLiteral("USUARIO_ENTRADA"),
            edtDataEntrada);
}

// Registers the weight found in the row as a typed one. The server clock is passed as a function,
// and the item's key ties the origin to this item.
void TF_BalancaDetalheItem::edtPesoBrutoSaidaExit()
{
    OrigemPesos.Digitado(TipoPeso::ItemSaida, MainTable->AsFloat(QStringLiteral("PESO_SAIDA")), DataHoraServidor, idItem());
    RecalcularDiferenca();
}

void TF_BalancaDetalheItem::edtPesoBrutoEntradaExit()
{
    OrigemPesos.Digitado(TipoPeso::ItemEntrada, MainTable->AsFloat(QStringLiteral("PESO_ENTRADA")), DataHoraServidor,
                         idItem());
    RecalcularDiferenca();
}

void TF_BalancaDetalheItem::RecalcularDiferenca()
{
    Query& t = *MainTable;
    const double d = item::Diferenca(t.AsFloat(QStringLiteral("PESO_SAIDA")), t.AsFloat(QStringLiteral("PESO_ENTRADA")));
    // Assigning needs a row in edit or insert state. When merely browsing, the difference is still
    // calculated for the colour, but the row is left alone.
    if (t.GetState() == Query::State::Edit || t.GetState() == Query::State::Insert)
        t.SetValue(QStringLiteral("DIFERENCA"), d);
    // Reloads the controls after the assignment, so that the difference and any weight just
    // captured appear on the form.
    vinculos_->Carregar();
    QPalette p = txtDiferenca->palette();
    p.setColor(QPalette::WindowText, item::CorDiferenca(d));
    txtDiferenca->setPalette(p);
}
