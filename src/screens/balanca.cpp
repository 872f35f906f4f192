/*
 * Runs the list of weighings: one query, MainTable, serves the pending, closed and cancelled tabs,
 * and the buttons add, edit, delete, cancel or release the selected weighing. Actions that change
 * the list come back to B_LocalizaClick, which reads tab, company, dates and category, reopens
 * MainTable and resets columns and buttons. Because a search loses the current row, MostrarPesagem
 * takes the weighing's number and finds it again afterwards. Two detail forms, chosen by
 * pesagem_local_Embarque, edit the row and share contextoDetalhe with the list. A delete or
 * cancellation that meets a row changed by another station ends in avisarPesagemMudou.
 */
#include "screens/balanca.h"

#include "framework/db/connection.h"
#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/export/export.h"
#include "framework/filter/filtrocriteria.h"
#include "framework/forms/detailgrid.h"
#include "framework/forms/guard.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/bandedgrid.h"
#include "framework/widgets/dateedit.h"
#include "scale/carregarperiferico.h"
#include "screens/balancadetalhe.h"
#include "screens/balancadetalhelocalembarque.h"
#include "screens/balancalookup.h"
#include "screens/loginordemcompra.h"
#include "screens/pesagemjustificativadivergenciacarregamento.h"
#include "screens/relatoriodivergencias.h"
#include "session/preferencias.h"
#include "session/utils.h"
#include "weighing/balancaqueries.h"
#include "weighing/divergencia.h"
#include "weighing/edicaopesagem.h"
#include "weighing/itempesagem.h"
#include "weighing/maintable.h"
#include "weighing/savechecks.h"

#include <QAction>
#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QSignalBlocker>
#include <QTabWidget>

using namespace MainTableField;

namespace {
// An empty date editor stands for day zero of the date-time type (30/12/1899), as the date
// editor's value always did: the list then finds nothing in that range instead of failing.
QDate dataDoEditor(const DateEdit* editor)
{
    return editor->IsEmpty() ? QDate(1899, 12, 30) : editor->Value().date();
}
} // namespace

TF_Balanca::TF_Balanca(QWidget* parent) : TCF_Balanca(parent)
{
    Guard([this] { FormCreate(); });
}

TF_Balanca::~TF_Balanca() = default;

void TF_Balanca::FormCreate()
{
    SetKeyPreview(true);  // Enter moves through the selectors as Tab does
    SetUpMainTable(*MainTable, *UPD_MainTable);
    SetMainTableDisplayFormats(*MainTable);
    // Until the first search the list is bound to nothing and lists nothing.
    SetMainTableParams(*MainTable, SituacaoDaAba(AbaBalanca::Pendentes), 0, QDate::currentDate(),
                       QDate::currentDate(), 0);
    MainTable->BeforePost = [this](Query&) { MainTableBeforePost(); };
    MainTable->AfterInsert = [this](Query&) { MainTableAfterInsert(); };
    MainTable->BeforeDelete = [this](Query&) { MainTableBeforeDelete(); };
    MainTable->AfterScroll = [this](Query&) { MainTableAfterScroll(); };
    Q_Categoria->AfterScroll = [this](Query&) { Q_CategoriaAfterScroll(); };

    Q_Empresa->SetSQL(QEmpresaSQL());
    Q_Categoria->SetSQL(QCategoriaSQL());
    Q_ParametrosVenda->SetSQL(QParametrosVendaSQL());
    Q_Parametros->SetSQL(QParametrosSQL());
    Q_BalancaPec->SetSQL(QBalancaPecSQL());
    Q_Romaneio->SetSQL(QRomaneioSQL());
    Q_RecepcaoProduto->SetSQL(QRecepcaoProdutoSQL());
    Q_NotaSaida->SetSQL(QNotaSaidaSQL());
    Q_Ticket->SetSQL(QTicketSQL());

    Q_PesoRomaneio = new Query(this);
    Q_PesoRomaneio->setObjectName(QStringLiteral("Q_PesoRomaneio"));
    Q_PesoRomaneio->SetSQL(PesoRomaneioSQL());
    Q_PesoTipoFrota = new Query(this);
    Q_PesoTipoFrota->setObjectName(QStringLiteral("Q_PesoTipoFrota"));
    Q_PesoTipoFrota->SetSQL(PesoTipoFrotaSQL());
    Q_Funcionario = new Query(this);
    Q_Funcionario->setObjectName(QStringLiteral("Q_Funcionario"));
    Q_Funcionario->SetSQL(item::FuncionarioSQL());
    // Filled before DefinirLista hands its address to the detail forms. Pointers and callbacks
    // rather than copies let those forms see the values of the moment, such as the category chosen
    // after they were built.
    contextoDetalhe.Q_Funcionario = Q_Funcionario;
    contextoDetalhe.MainTable = MainTable;
    contextoDetalhe.Q_PesoRomaneio = Q_PesoRomaneio;
    contextoDetalhe.Q_PesoTipoFrota = Q_PesoTipoFrota;
    contextoDetalhe.nDiferencaPeso = &nDiferencaPeso;
    contextoDetalhe.ParametrosVenda = [this] { return LerParametrosVenda(*Q_ParametrosVenda); };
    contextoDetalhe.UtilizaCtrlPesagemParcial = [this] {
        return categoria(QStringLiteral("UTILIZA_CTRL_PESAGEM_PARCIAL")).toInt();
    };
    contextoDetalhe.MostrarAba = [this](bool fechadas) {
        SetAbaAtiva(fechadas ? AbaBalanca::Fechadas : AbaBalanca::Pendentes);
    };
    contextoDetalhe.parametroPeriferico = &parametroPeriferico;
    // Parameters changed in a detail form come back here and replace the list's copy, to which
    // both detail forms hold the pointer above.
    contextoDetalhe.ParametrizacaoAlterada = [this](const TParametrizacaoPeriferico& p) { parametroPeriferico = p; };
    auto* detalhe = new TF_BalancaDetalhe(this);
    detalhe->DefinirLista(&contextoDetalhe);
    F_BalancaDetalhe = detalhe;
    auto* localEmbarque = new TF_BalancaDetalheLocalEmbarque(this);
    localEmbarque->DefinirLista(&contextoDetalhe);
    F_BalancaDetalheLocalEmbarque = localEmbarque;
    detalhe->TextoRegistroAlterado = localEmbarque->TextoRegistroAlterado = MensagemPesagemAlterada();

    connect(PageControl1, &QTabWidget::currentChanged, this, GuardedSlot([this] { PageControl1Change(); }));
    connect(DBLookupComboBox1, &BalancaLookup::CloseUp, this, GuardedSlot([this] { DBLookupComboBox1CloseUp(); }));
    connect(btnCancela, &QAbstractButton::clicked, this, GuardedSlot([this] { btnCancelaClick(); }));
    connect(btnLiberarDivergencia, &QAbstractButton::clicked, this,
            GuardedSlot([this] { btnLiberarDivergenciaClick(); }));
    connect(btnRelatorioDivergencias, &QAbstractButton::clicked, this,
            GuardedSlot([this] { btnRelatorioDivergenciasClick(); }));
    connect(btnPatio, &QAbstractButton::clicked, this, GuardedSlot([this] { btnPatioClick(); }));
    connect(b_excel, &QAbstractButton::clicked, this, GuardedSlot([this] { b_excelClick(); }));
    connect(SpeedButton11, &QAbstractButton::clicked, this, GuardedSlot([this] { SpeedButton11Click(); }));
    connect(btnLimparFiltro, &QAbstractButton::clicked, this, GuardedSlot([this] { LimparFiltro(); }));
    connect(acaoLimparFiltro, &QAction::triggered, this, GuardedSlot([this] { LimparFiltro(); }));

    cxGridDBFechadas->SetRowColors([this](int row) -> RowColors {
        return {CorDaLinhaFechadas(MainTable->ValueAt(row, QStringLiteral("CONFERE_FATURAMENTO")).toInt(),
                                   MainTable->ValueAt(row, QStringLiteral("EXISTE_DIVERGENCIA")).toInt(),
                                   MainTable->ValueAt(row, QStringLiteral("DIVERGENCIA_LIBERADA")).toInt()),
                {}};
    });
    cxGridDBCanceladas->SetRowColors([this](int row) -> RowColors {
        return {CorDaLinhaCanceladas(MainTable->ValueAt(row, QStringLiteral("CONFERE_FATURAMENTO")).toInt(),
                                     MainTable->ValueAt(row, QStringLiteral("EXISTE_DIVERGENCIA")).toInt(),
                                     MainTable->ValueAt(row, QStringLiteral("PENDENTE_SAIDA")).toString()),
                {}};
    });
    ligarAvisos();
}

int TF_Balanca::EmpresaSelecionada() const { return DBLookupComboBox1->KeyValue().toInt(); }

int TF_Balanca::CategoriaSelecionada() const { return DBLookupComboBox2->KeyValue().toInt(); }

// Reads the chosen category by its position in the combo box, which therefore must list the rows
// in the order of Q_Categoria. With nothing chosen or the query closed the result is an invalid
// QVariant, whose toInt() is 0, so callers then see the flags as off.
QVariant TF_Balanca::categoria(const QString& field) const
{
    const int row = DBLookupComboBox2->currentIndex();
    if (!Q_Categoria->Active() || row < 0 || row >= Q_Categoria->RecordCount())
        return {};
    return Q_Categoria->ValueAt(row, field);
}

// Depends on pesagem_local_Embarque, so whoever opens a detail form sets that field first, as
// B_NovoClick, B_AlteraClick and B_ExcluiClick do. A value other than 1 means F_BalancaDetalhe.
TF_DetailGrid5* TF_Balanca::detalheEscolhido() const
{
    return pesagem_local_Embarque == 1 ? F_BalancaDetalheLocalEmbarque : F_BalancaDetalhe;
}

// Takes two companies because the station's settings and the fallback are looked up separately:
// empresaConfiguracao finds the parameters of this station, and empresaBalanca is used when these
// are not set up. The fallback fills in just the Balanca field; with no row in Q_BalancaPec the
// loaded parameters stay as they are.
void TF_Balanca::carregarPeriferico(int empresaConfiguracao, int empresaBalanca)
{
    parametroPeriferico = CarregarParametrizacaoPeriferico(empresaConfiguracao, NomeEstacao(), 0);
    if (parametroPeriferico.Parametrizado)
        return;
    Q_BalancaPec->Close();
    Q_BalancaPec->SetParam(QStringLiteral("codigo_empresa"), empresaBalanca);
    Q_BalancaPec->Open();
    if (!Q_BalancaPec->IsEmpty())
        parametroPeriferico.Balanca = Q_BalancaPec->AsString(QStringLiteral("BALANCA")).toUpper();
}

// The order matters: both queries open before their combo boxes reload, the company is set before
// UltimaCategoria is asked for it, and tab, dates and category are in place before B_LocalizaClick
// reads them.
void TF_Balanca::FormShow()
{
    TF_EntryGrid5::FormShow();
    Q_Empresa->Close();
    Q_Empresa->Open();
    DBLookupComboBox1->Recarregar();
    Q_Categoria->Close();
    Q_Categoria->Open();
    DBLookupComboBox2->Recarregar();
    DBLookupComboBox1->SetKeyValue(EmpresaAtual());
    // The category this station used last, so that it opens on its own weighings.
    DBLookupComboBox2->SetKeyValue(preferencias::UltimaCategoria(EmpresaSelecionada()));

    const QDate hoje = DataHoraServidor().date();
    AdrockDateTimeEdit1->SetValue(hoje.addDays(-7).startOfDay());
    AdrockDateTimeEdit2->SetValue(hoje.startOfDay());
    SetAbaAtiva(AbaBalanca::Pendentes);

    carregarPeriferico(EmpresaSelecionada(), EmpresaSelecionada());
    B_LocalizaClick();
    CheckBox3->setVisible(ValorConfiguracao(QStringLiteral("CALCULO_FATURAMENTO")).toString() ==
                          QLatin1String("METODO_C"));
}

void TF_Balanca::FormClose()
{
    TF_EntryGrid5::FormClose();
    MainTable->Close();
    Q_Empresa->Close();
    Q_Categoria->Close();
}

// The common search. Close comes before the new parameters, and the steps after Open work on the
// new result: first the columns that depend on the category, then the buttons that depend on tab
// and row count, then those that depend on the current row.
void TF_Balanca::B_LocalizaClick()
{
    TF_EntryGrid5::B_LocalizaClick();
    MainTable->Close();
    const AbaBalanca aba = AbaAtiva();
    // An empty text counts as no category, whatever key the combo box still holds, and goes to the
    // query as 0.
    const int categoriaPesagem = DBLookupComboBox2->Text().isEmpty() ? 0 : CategoriaSelecionada();
    SetMainTableParams(*MainTable, SituacaoDaAba(aba), EmpresaSelecionada(), dataDoEditor(AdrockDateTimeEdit1),
                       dataDoEditor(AdrockDateTimeEdit2), categoriaPesagem);
    MainTable->Open();
    if (categoriaPesagem != 0)
        preferencias::GuardarUltimaCategoria(EmpresaSelecionada(), categoriaPesagem);

    // These belong to the selected company and are read by the save checks and the divergence
    // release, so they are reopened with each search.
    for (Query* q : {Q_ParametrosVenda, Q_Parametros}) {
        q->Close();
        q->SetParam(QStringLiteral("CODIGO_EMPRESA"), EmpresaSelecionada());
        q->Open();
    }

    // With no category chosen both are 0, which hides the columns and the release button below.
    const int confere = categoria(QStringLiteral("CONFERE_FATURAMENTO")).toInt();
    const int parcial = categoria(QStringLiteral("UTILIZA_CTRL_PESAGEM_PARCIAL")).toInt();
    btnLiberarDivergencia->setVisible(confere == 1);
    btnLiberarDivergencia->setEnabled(MainTable->RecordCount() > 0 &&
                                      MainTable->AsInteger(QStringLiteral("EXISTE_DIVERGENCIA")) == 1);
    auto show = [](BandedGrid* grid, const char* field, bool visible) {
        const int column = grid->ColumnOfField(QString::fromLatin1(field));
        if (column >= 0)
            grid->setColumnHidden(column, !visible);
    };
    show(cxGridDBPendentes, "PENDENTE_SAIDA", parcial == 1);
    show(cxGridDBFechadas, "PESO_CARREGADO", confere == 1);
    show(cxGridDBFechadas, "DIFERENCA_CARGA", confere == 1);
    show(cxGridDBPendentes, "STATUS_VEICULO", confere == 1);

    Ativa_Desativa_Botoes();
    b_excel->setEnabled(MainTable->RecordCount() > 0);
    lerEmEdicao();
    // Called directly so that an empty result, too, updates the buttons tied to the current row.
    MainTableAfterScroll();
    mostrarFiltro();  // a filter stays on across searches, categories and tabs: it says so
}

void TF_Balanca::Ativa_Desativa_Botoes()
{
    TF_EntryGrid5::Ativa_Desativa_Botoes();
    // Only pending weighings are deleted; closed ones are cancelled instead. Both follow the
    // tab shown, also when the program chose it (a closing detail form, a cancellation).
    B_Exclui->setEnabled(ExcluiHabilitado(AbaAtiva(), MainTable->RecordCount(), NoDelete()));
    Exclui1->setEnabled(B_Exclui->isEnabled());
    btnCancela->setEnabled(CancelaHabilitado(AbaAtiva()));
}

// The three tabs show the same MainTable with another situation, so changing the tab means a new
// search.
void TF_Balanca::PageControl1Change()
{
    B_LocalizaClick();
    Ativa_Desativa_Botoes();
}

void TF_Balanca::DBLookupComboBox1CloseUp()
{
    B_LocalizaClick();
    // Station settings keep following EmpresaAtual(), while the fallback scale follows the company
    // just chosen in the box.
    carregarPeriferico(EmpresaAtual(), EmpresaSelecionada());
}

void TF_Balanca::MainTableAfterScroll()
{
    // The && tests below rely on this: with a closed or empty list the fields are not read at all
    // and both buttons go off.
    const bool row = MainTable->Active() && MainTable->RecordCount() > 0;
    SpeedButton11->setEnabled(row && TicketHabilitado(MainTable->AsFloat(Liquido)));
    btnLiberarDivergencia->setEnabled(
        row && LiberarDivergenciaHabilitado(int(MainTable->AsInteger(QStringLiteral("CONFERE_FATURAMENTO"))),
                                            int(MainTable->AsInteger(QStringLiteral("EXISTE_DIVERGENCIA")))));
    if (auto* localEmbarque = qobject_cast<TF_BalancaDetalheLocalEmbarque*>(F_BalancaDetalheLocalEmbarque);
        localEmbarque && localEmbarque->isVisible())
        localEmbarque->AfterScrollMainTable();
}

void TF_Balanca::Q_CategoriaAfterScroll()
{
    // A chosen category decides; without one the current weighing does, and with neither the flag
    // is 0, which selects F_BalancaDetalhe.
    if (!DBLookupComboBox2->Text().isEmpty())
        pesagem_local_Embarque = categoria(QStringLiteral("PESAGEM_LOCAL_EMBARQUE")).toInt();
    else if (MainTable->Active() && MainTable->RecordCount() > 0)
        pesagem_local_Embarque = int(MainTable->AsInteger(QStringLiteral("PESAGEM_LOCAL_EMBARQUE")));
    else
        pesagem_local_Embarque = 0;
}

void TF_Balanca::FormKeyPress(QWidget* control, QChar& Key)
{
    // Enter on a row of the list opens it, as a double click does; in the plate box it finds
    // the plate.
    if (Key == QLatin1Char('\r') && control && control == GradeDaAba(AbaAtiva())) {
        // Key is a reference, so clearing it tells the caller that the Enter is used up, and
        // returning early keeps it from the base class, where it would act as Tab.
        Key = QChar();
        B_AlteraClick();
        return;
    }
    if (Key == QLatin1Char('\r') && control == edtBuscaPlaca) {
        Key = QChar();
        BuscarPlaca(edtBuscaPlaca->text());
        return;
    }
    TF_EntryGrid5::FormKeyPress(control, Key);
}

void TF_Balanca::B_NovoClick()
{
    TF_EntryGrid5::B_NovoClick();
    // MainTableAfterInsert copies the category's id and flag into the new row, so there must be
    // one before the detail form inserts it.
    if (DBLookupComboBox2->Text().isEmpty()) {
        Prompt(PromptIcon::Error, DefaultCaption(PromptIcon::Error), QStringLiteral("É necessário selecionar a Categoria !"));
        SilentAbort();
    }
    pesagem_local_Embarque = categoria(QStringLiteral("PESAGEM_LOCAL_EMBARQUE")).toInt();
    // numeroNovo_ is the link to MainTableAfterInsert, which fills it when the new row is created.
    // If the user then gives up, the number is set but Locate does not find it, and the weighing
    // noted in anterior becomes current again.
    const QVariant anterior = numeroAtual();
    numeroNovo_ = QVariant();
    detalheEscolhido()->NovoRegistro(*MainTable);
    // The new weighing when it was saved; else the row that was current before.
    if (numeroNovo_.isValid() && MainTable->Locate(NumeroPesagem, numeroNovo_))
        imprimirSeFechou(false, MostrarPesagemAtual());
    else
        MostrarPesagem(anterior, AbaAtiva());
}

// The state is worked out from gross weight, tare and the cancelled flag of the row, not from the
// tab, because an edit changes the row while the tab stays.
bool TF_Balanca::atualFechada() const
{
    return MainTable->Active() && !MainTable->IsEmpty() &&
           AbaDaPesagem(MainTable->AsFloat(PesoBruto), MainTable->AsFloat(Tara),
                        int(MainTable->AsInteger(QStringLiteral("CANCELADO")))) == AbaBalanca::Fechadas;
}

// Prints only on the step from open to closed: fechadaAntes stops a reprint after a later edit,
// and mostrada false means the current row may be another weighing, whose ticket must not come
// out.
void TF_Balanca::imprimirSeFechou(bool fechadaAntes, bool mostrada)
{
    if (fechadaAntes || !mostrada || !atualFechada() || !preferencias::TicketAutomatico())
        return;
    MainTableAfterScroll();  // the ticket button follows the weighing just closed
    // The button's state carries the net weight rule of TicketHabilitado, so automatic and manual
    // printing obey the same one.
    if (SpeedButton11->isEnabled())
        SpeedButton11Click();
}

QVariant TF_Balanca::numeroAtual() const
{
    if (!MainTable->Active() || MainTable->IsEmpty())
        return {};
    return MainTable->Value(NumeroPesagem);
}

// The tab goes first because the search reads it. False means that the weighing was not found
// under the present dates, category and filter, or that no number was given; the current row is
// then whichever the search left.
bool TF_Balanca::MostrarPesagem(const QVariant& numero, AbaBalanca aba)
{
    SetAbaAtiva(aba);
    B_LocalizaClick();
    return numero.isValid() && !numero.isNull() && MainTable->Locate(NumeroPesagem, numero);
}

// Number and tab are taken from the row before the search closes MainTable. A pending weighing
// that an edit has closed thus leads to the closed tab and stays selected there.
bool TF_Balanca::MostrarPesagemAtual()
{
    if (!MainTable->Active() || MainTable->IsEmpty())
        return MostrarPesagem({}, AbaAtiva());
    return MostrarPesagem(MainTable->Value(NumeroPesagem),
                          AbaDaPesagem(MainTable->AsFloat(PesoBruto), MainTable->AsFloat(Tara),
                                       int(MainTable->AsInteger(QStringLiteral("CANCELADO")))));
}

void TF_Balanca::MainTableAfterInsert()
{
    Query& t = *MainTable;
    // The number is drawn from the sequence at insertion, before anything is saved, and nothing
    // here hands it back, so an abandoned insertion uses one up.
    t.SetValue(NumeroPesagem, ProximoSequencial(QStringLiteral("ZANTO_PEC.SQ_PESAGEM")));
    numeroNovo_ = t.Value(NumeroPesagem);
    t.SetValue(QStringLiteral("ID_CATEGORIA_PESAGEM"), categoria(QStringLiteral("ID_CATEGORIA_PESAGEM")));
    t.SetValue(QStringLiteral("CONFERE_FATURAMENTO"), categoria(QStringLiteral("CONFERE_FATURAMENTO")));
    t.SetValue(QStringLiteral("CODIGO_EMPRESA"), EmpresaSelecionada());
    t.SetValue(QStringLiteral("DATA_CRIACAO"), QDate::currentDate().startOfDay());
    for (const QString& f : {PesoBruto, PesoBrutoParcial, Tara, Liquido})
        t.SetValue(f, 0);
    t.SetValue(Usuario, UsuarioAtual());
    for (const char* f : {"UMIDADE", "ARD_AVAR", "IMPUREZA", "ESVERDEADO", "DIFERENCA_TARA", "TARA_VEICULO"})
        t.SetValue(QString::fromLatin1(f), 0);
}

void TF_Balanca::B_AlteraClick()
{
    TF_EntryGrid5::B_AlteraClick();
    if (!MainTable->Active() || MainTable->IsEmpty())
        return;
    pesagem_local_Embarque = categoria(QStringLiteral("PESAGEM_LOCAL_EMBARQUE")).toInt();
    const bool fechada = atualFechada();
    {
        const MarcaEdicao marca(numeroAtual());  // the other stations show it as being edited
        detalheEscolhido()->AlteraRegistro(*MainTable);
    }
    // The argument is evaluated first: the list is searched and the weighing selected before
    // imprimirSeFechou looks at the current row. fechada still holds the state from before the
    // edit.
    imprimirSeFechou(fechada, MostrarPesagemAtual());
}

void TF_Balanca::B_ExcluiClick()
{
    TF_EntryGrid5::B_ExcluiClick();
    if (!MainTable->Active() || MainTable->IsEmpty())
        return;
    pesagem_local_Embarque = categoria(QStringLiteral("PESAGEM_LOCAL_EMBARQUE")).toInt();
    const QVariant numero = MainTable->Value(NumeroPesagem);
    try {
        detalheEscolhido()->ExcluiRegistro(*MainTable, true, 0);
    } catch (const RowChangedError&) {
        avisarPesagemMudou(numero, true);
    }
}

// Called when a delete or cancellation met a row that differs from the one the list had read. It
// asks the database whether the weighing still exists to pick the message, searches again so the
// list is current, and ends the action through SilentAbort, so callers do not expect it to return.
void TF_Balanca::avisarPesagemMudou(const QVariant& numero, bool exclusao)
{
    Query existe;
    existe.SetSQL(QStringLiteral("SELECT 1 FROM zanto_pec.pesagem WHERE id_pesagem = CAST(:ID_PESAGEM AS integer)"));
    existe.SetParam(QStringLiteral("ID_PESAGEM"), numero);
    existe.Open();
    Prompt(PromptIcon::Warning, DefaultCaption(PromptIcon::Warning),
           existe.IsEmpty() ? AvisoPesagemExcluidaNaLista(exclusao) : AvisoPesagemAlteradaNaLista(exclusao));
    B_LocalizaClick();
    SilentAbort();
}

void TF_Balanca::MainTableBeforeDelete()
{
    // The item weighings go with the weighing in the server's deletion routine (the delete
    // statement of UPD_MainTable), and only when the weighing is still as the list read it.
}

// Gathers what the save checks need, anew for each post, since category, parameters and the chosen
// detail form may change in between. Without parameters obrigatorioEntradaVeiculo is 0. If the
// form in use is not a TF_BalancaDetalhe, the cast gives null and the last three fields keep their
// defaults.
TContextoGravacao TF_Balanca::contextoGravacao() const
{
    TContextoGravacao c;
    c.MainTable = MainTable;
    c.informaClassificacaoGraos = categoria(QStringLiteral("INFORMA_CLASSIFICACAO_GRAOS")).toInt();
    c.obrigatorioEntradaVeiculo = Q_Parametros->Active() && !Q_Parametros->IsEmpty()
                                      ? int(Q_Parametros->AsInteger(QStringLiteral("OBRIGATORIO_ENTRADA_VEICULO")))
                                      : 0;
    if (auto* detalhe = qobject_cast<TF_BalancaDetalhe*>(detalheEscolhido())) {
        c.justificativaEditavel = detalhe->JustificativaEditavel();
        c.cmbUFVisivel = detalhe->cmbUF->isVisible();
        c.focarJustificativa = [detalhe] { detalhe->FocarJustificativa(); };
    }
    return c;
}

void TF_Balanca::MainTableBeforePost() { VerificarAntesDeGravar(contextoGravacao()); }

void TF_Balanca::MainTableAfterPost()
{
    TF_EntryGrid5::MainTableAfterPost();
    btnLiberarDivergencia->setEnabled(
        ExecutarAposGravar(contextoGravacao(), LerParametrosVenda(*Q_ParametrosVenda)));
}

// Asks first, then looks for a document that already uses the weighing, and cancels only when none
// of the three queries finds one.
void TF_Balanca::btnCancelaClick()
{
    if (!MainTable->Active() || MainTable->IsEmpty())
        return;
    const qlonglong numero = MainTable->AsInteger(NumeroPesagem);
    if (Prompt(PromptIcon::Confirmation, DefaultCaption(PromptIcon::Confirmation), PerguntaCancelamento(numero),
               PromptButtons::YesNo) != PromptAnswer::Yes)
        return;
    auto open = [numero](Query* q) {
        q->Close();
        q->SetParam(QStringLiteral("ID_PESAGEM"), numero);
        q->Open();
        return !q->IsEmpty();
    };
    // The code after each refuse call counts on SilentAbort not returning; otherwise the
    // cancellation would go ahead.
    auto refuse = [](const QString& text) {
        Prompt(PromptIcon::Warning, DefaultCaption(PromptIcon::Warning), text);
        SilentAbort();
    };
    if (open(Q_Romaneio))
        refuse(AvisoRomaneio(Q_Romaneio->AsString(QStringLiteral("ROMANEIO"))));
    if (open(Q_RecepcaoProduto))
        refuse(AvisoRecepcao(Q_RecepcaoProduto->AsString(QStringLiteral("ID_RECEPCAO_PRODUTO"))));
    if (open(Q_NotaSaida))
        refuse(AvisoNotaSaida(Q_NotaSaida->AsString(QStringLiteral("NOTA_SAIDA")),
                              Q_NotaSaida->AsDateTime(QStringLiteral("DATA_EMISSAO"))));

    Query cancela;
    cancela.SetSQL(CancelaPesagemSQL());
    cancela.SetParam(QStringLiteral("USUARIO"), UsuarioAtual());
    cancela.SetParam(QStringLiteral("ID_PESAGEM"), numero);
    // The version the list read goes along, so the statement touches the row only if it is
    // unchanged; otherwise RowsAffected is below 1.
    cancela.SetParam(QStringLiteral("VERSAO_REGISTRO"), MainTable->Value(QStringLiteral("VERSAO_REGISTRO")));
    cancela.ExecSQL();
    // Committed before the count is examined, so the transaction does not stay open while the user
    // reads the warning.
    SharedConnection& db = Database1();
    if (db.InTransaction())
        db.Commit();
    // Another station changed the weighing since the list read it, or removed it: nothing was
    // cancelled, and the user is told which.
    if (cancela.RowsAffected() < 1)
        avisarPesagemMudou(numero, false);

    B_Exclui->setEnabled(false);
    Exclui1->setEnabled(false);
    btnCancela->setEnabled(false);
    MostrarPesagem(numero, AbaBalanca::Canceladas);  // the weighing just cancelled stays current
}

void TF_Balanca::btnLiberarDivergenciaClick()
{
    if (!btnLiberarDivergencia->isEnabled() || !MainTable->Active() || MainTable->IsEmpty())
        return;
    // The list is searched again however the release ends, the weighing still selected.
    struct Localizar {
        TF_Balanca* lista;
        QVariant numero;
        // Declared before the dialogs, the object is destroyed after them, on an early return and
        // on an exception too. The search runs in Guard because an exception must not leave a
        // destructor.
        ~Localizar() { Guard([this] { lista->MostrarPesagem(numero, lista->AbaAtiva()); }); }
    } localizar{this, numeroAtual()};
    TF_LoginOrdemCompra login(this);
    ExecModal(login);
    if (!login.conectou)
        return;
    // The permission checked is that of the user who just logged in through the dialog, not of the
    // station's user.
    Q_Funcionario->Close();
    Q_Funcionario->SetParam(QStringLiteral("USERNAME"), login.usuario_conectado);
    Q_Funcionario->Open();
    if (Q_Funcionario->IsEmpty() || Q_Funcionario->AsInteger(QStringLiteral("LIBERA_CARREGAMENTO_DIVERGENTE")) != 1) {
        ShowWarning(item::MsgSemPermissao());
        return;
    }
    const double idPesagem = MainTable->AsFloat(NumeroPesagem);
    for (Query* q : {Q_Romaneio, Q_PesoRomaneio, Q_PesoTipoFrota}) {
        q->Close();
        q->SetParam(QStringLiteral("ID_PESAGEM"), idPesagem);
        q->Open();
    }
    TF_PesagemJustificativaDivergenciaCarregamento justificativa(this);
    justificativa.conexaoLiberacao = login.ConexaoVerificacao();
    TDadosJustificativa& d = justificativa.dadosJustificativa;
    const TParametrosVenda venda = LerParametrosVenda(*Q_ParametrosVenda);
    d.codigoEmpresa = MainTable->AsFloat(QStringLiteral("CODIGO_EMPRESA"));
    d.tipo = QLatin1Char('P');
    d.placa = MainTable->AsString(Placa) + QStringLiteral(" / ") + MainTable->AsString(UfPlaca);
    d.romaneio = Q_Romaneio->AsString(QStringLiteral("ROMANEIO"));
    d.idPesagem = idPesagem;
    d.pesagem1 = MainTable->AsFloat(Liquido);
    d.pesagem2 = Q_PesoRomaneio->AsFloat(QStringLiteral("PESO_TOTAL_EXPEDIDO"));
    if (venda.PERMITE_PESAGEM_MULT_ROMANEIO != 0) {
        // The loaded weight as the weighing's own detail form reads it.
        TF_DetailGrid5* detalhe = MainTable->AsInteger(QStringLiteral("PESAGEM_LOCAL_EMBARQUE")) == 1
                                      ? F_BalancaDetalheLocalEmbarque
                                      : F_BalancaDetalhe;
        // Looks inside the detail form, so this is the form's own query and not the list's member
        // with the same object name. With a net weight of 12340 and a loaded weight of 12000,
        // diferenca becomes 340.
        Query* peso = detalhe->findChild<Query*>(QStringLiteral("Q_PesoRomaneio"));
        if (!peso)
            throw Error(QStringLiteral("O formulário da pesagem não tem a consulta do peso carregado."));
        peso->Close();
        peso->SetParam(QStringLiteral("ID_PESAGEM"), idPesagem);
        peso->Open();
        d.diferenca = d.pesagem1 - peso->AsFloat(QStringLiteral("PESO_TOTAL_EXPEDIDO"));
    } else {
        d.diferenca = Q_Romaneio->AsFloat(QStringLiteral("DIFERENCA_PESO"));
    }
    // Limits found for this weighing win; without such a row those of the company's sales
    // parameters apply, so the upper and lower limit come from the same source.
    if (!Q_PesoTipoFrota->IsEmpty()) {
        d.limiteMaior = Q_PesoTipoFrota->AsFloat(QStringLiteral("PESO_MAXIMO_FROTA_BALANCAO"));
        d.limiteMenor = Q_PesoTipoFrota->AsFloat(QStringLiteral("PESO_MINIMO_FROTA_BALANCAO"));
    } else {
        d.limiteMaior = venda.PESO_MAXIMO_BALANCAO;
        d.limiteMenor = venda.PESO_MINIMO_BALANCAO;
    }
    d.usuario = login.usuario_conectado;
    d.strMensagem = justificativa::MsgDiferencaPeso();
    ExecModal(justificativa);
}

void TF_Balanca::btnRelatorioDivergenciasClick()
{
    TF_RelatorioDivergencias relatorio(this);
    relatorio.Iniciar(EmpresaSelecionada(), DBLookupComboBox2->Text().isEmpty() ? 0 : CategoriaSelecionada(),
                      dataDoEditor(AdrockDateTimeEdit1), dataDoEditor(AdrockDateTimeEdit2));
    ExecModal(relatorio);
}

// ------------------------------------------------------------------ filter and plate search

QList<CampoFiltro> TF_Balanca::CamposDoFiltro() const
{
    // Offers the visible columns of the current tab's grid. titulos and campos grow in step, and
    // the last loop pairs them by index, so TitulosUnicos has to return one title per entry in the
    // same order. The band caption goes along to tell apart columns with equal captions.
    const BandedGrid* grade = GradeDaAba(AbaAtiva());
    QList<TituloExportado> titulos;
    QStringList campos;
    for (int c = 0; c < grade->model()->columnCount(); ++c) {
        if (grade->isColumnHidden(c))
            continue;
        const int banda = grade->ColumnBand(c);
        titulos << TituloExportado{banda >= 0 ? grade->BandCaption(banda) : QString(), grade->ColumnCaption(c)};
        campos << grade->ColumnField(c);
    }
    const QStringList nomes = TitulosUnicos(titulos);
    QList<CampoFiltro> out;
    for (int i = 0; i < campos.size(); ++i)
        out << CampoFiltro{campos[i], nomes[i]};
    return out;
}

void TF_Balanca::B_FiltroClick()
{
    TF_EntryGrid5::B_FiltroClick();
    mostrarFiltro();
    b_excel->setEnabled(MainTable->Active() && MainTable->RecordCount() > 0);
    MainTableAfterScroll();
}

void TF_Balanca::mostrarFiltro()
{
    QHash<QString, QString> titulo;
    for (const CampoFiltro& c : CamposDoFiltro())
        titulo.insert(c.campo, c.titulo);
    const QString texto = DescricaoFiltro(Q_Criterio_Filtro2->Rows(), [&](const QString& f) { return titulo.value(f); });
    lblFiltro->setText(texto.isEmpty() ? QString() : QStringLiteral("Filtro: ") + texto);
    pnlFiltro->setVisible(!texto.isEmpty());
}

void TF_Balanca::LimparFiltro()
{
    // The filter lives in two places, the criteria rows and the text of MainTable's SQL. Both are
    // reset, or the panel and the rows listed would disagree.
    Q_Criterio_Filtro2->Close();
    Q_Criterio_Filtro2->Open();
    MainTable->SetSQL(FilteredText(MainTable->SQL(), {}));
    MostrarPesagem(numeroAtual(), AbaAtiva());
}

bool TF_Balanca::BuscarPlaca(const QString& placa)
{
    const QString procurada = PlacaDeBusca(placa);
    if (procurada.isEmpty())
        return false;
    const AbaBalanca abaAntes = AbaAtiva();
    const QVariant antes = numeroAtual();
    // Each pass is a full search with the dates, company, category and filter in force, so a plate
    // outside them is not found. The first tab with a match wins: a pending weighing comes before
    // a closed one, whatever their dates.
    for (AbaBalanca aba : {AbaBalanca::Pendentes, AbaBalanca::Fechadas, AbaBalanca::Canceladas}) {
        SetAbaAtiva(aba);
        B_LocalizaClick();
        MainTable->FetchAll();  // the newest weighing of the plate may be on any page
        QStringList placas;
        // One entry per row, empty plates included, so that the index from LinhaDaPlaca is also
        // the row number for MoveTo.
        for (int r = 0; r < MainTable->RecordCount(); ++r)
            placas << MainTable->ValueAt(r, Placa).toString();
        const int linha = LinhaDaPlaca(placas, procurada);
        if (linha >= 0) {
            MainTable->MoveTo(linha);
            GradeDaAba(aba)->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    // Nothing found: the searches have moved tab and row, so both are put back before the message.
    MostrarPesagem(antes, abaAntes);
    ShowInformation(MsgPlacaNaoEncontrada(procurada));
    return false;
}

BandedGrid* TF_Balanca::GradeExportada() const
{
    return AbaAtiva() == AbaBalanca::Pendentes ? cxGridDBPendentes : cxGridDBFechadas;
}

void TF_Balanca::b_excelClick()
{
    // A closed or empty list exports nothing, even if the call does not come from the button.
    if (MainTable->Active() && MainTable->RecordCount() > 0)
        ExportarGrid(*GradeExportada());
}
