// The weighing detail form's item weighings: the item query and its events, the item grid,
// the new-item and change-item buttons around the item dialog, and the release of a divergent
// item by a supervisor.
#include "screens/balancadetalhe.h"

#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/db/querymodel.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "framework/forms/toolbar.h"
#include "framework/widgets/bandedgrid.h"
#include "framework/widgets/memopopup.h"
#include "scale/capturabalanca.h"
#include "screens/balancadetalheitem.h"
#include "screens/balancadetalheitemjustificativa.h"
#include "screens/loginordemcompra.h"
#include "session/utils.h"
#include "weighing/itempesagem.h"
#include "weighing/maintable.h"

#include <QFrame>
#include <QPlainTextEdit>

namespace F = MainTableField;

namespace {
const QString kPesoSaida = QStringLiteral("PESO_SAIDA");
const QString kPesoEntrada = QStringLiteral("PESO_ENTRADA");
const QString kJustificativa = QStringLiteral("JUSTIFICATIVA");
const QString kDivergente = QStringLiteral("DIVERGENTE");
}

// Builds the item record set, its grid and the item dialog. The grid and the three buttons must
// already exist. Call it once per form: a second call would connect the buttons again, and each
// click would then run twice.
void TF_BalancaDetalhe::criarItens()
{
    Q_PesagemItem = new Query(this);
    Q_PesagemItem->setObjectName(QStringLiteral("Q_PesagemItem"));
    Q_PesagemItem->SetSQL(item::PesagemItemSQL());
    updPesagemItem = new UpdateSql(this);
    updPesagemItem->setObjectName(QStringLiteral("updPesagemItem"));
    item::DefinirUpdPesagemItem(*updPesagemItem);
    // A post goes into the cache first; Q_PesagemItemAfterPost then sends it to the database
    // through updPesagemItem. What is still cached when the item dialog ends is thrown away by
    // dialogoItem.
    Q_PesagemItem->SetCachedUpdates(true);
    Q_PesagemItem->SetUpdateObject(updPesagemItem);
    Q_PesagemItem->AfterOpen = [this](Query& q) { Q_PesagemItemAfterOpen(q); };
    Q_PesagemItem->AfterInsert = [this](Query& q) { Q_PesagemItemAfterInsert(q); };
    Q_PesagemItem->BeforePost = [this](Query& q) { Q_PesagemItemBeforePost(q); };
    Q_PesagemItem->AfterPost = [this](Query& q) { Q_PesagemItemAfterPost(q); };
    Q_PesagemItem->AfterScroll = [this](Query& q) { Q_PesagemItemAfterScroll(q); };

    // A second record set over the same statement, so that the items can be checked as stored,
    // apart from the row being edited in Q_PesagemItem.
    Q_ValidaItem = new Query(this);
    Q_ValidaItem->setObjectName(QStringLiteral("Q_ValidaItem"));
    Q_ValidaItem->SetSQL(item::PesagemItemSQL());

    dsPesagemItem = new QueryModel(Q_PesagemItem, this);
    dsPesagemItem->setObjectName(QStringLiteral("dsPesagemItem"));
    // Fields and titles are matched by position, ten of each. The bands and the hidden column
    // below use the same positions, so adding or moving a column means changing those numbers too.
    dsPesagemItem->SetColumns(
        QStringList{QStringLiteral("DATA_SAIDA"), kPesoSaida, QStringLiteral("USUARIO_SAIDA"),
                    QStringLiteral("DATA_ENTRADA"), kPesoEntrada, QStringLiteral("USUARIO_ENTRADA"),
                    QStringLiteral("DIFERENCA"), QStringLiteral("JUSTIFICATIVA_GRADE"),
                    QStringLiteral("USUARIO_JUSTIFICATIVA"), kDivergente},
        QStringList{QStringLiteral("Data"), QStringLiteral("Peso"), QStringLiteral("Usuário"), QStringLiteral("Data"),
                    QStringLiteral("Peso"), QStringLiteral("Usuário"), QStringLiteral("Diferença"),
                    QStringLiteral("Justificativa"), QStringLiteral("Usuário"), kDivergente});
    dsPesagemItem->SetReadOnly(true);
    grdPesagens->SetQueryModel(dsPesagemItem);
    const int saida = grdPesagens->AddBand(QStringLiteral("Pesagem Saída"));
    const int entrada = grdPesagens->AddBand(QStringLiteral("Pesagem Entrada"));
    const int semTitulo = grdPesagens->AddBand(QString());
    for (int c = 0; c < 10; ++c) {
        // Columns 0 to 2 are the exit, 3 to 5 the entry, and 6 to 9 fall under the untitled band.
        // Column 9 is the divergence flag, which is hidden below but still read for the row
        // colours.
        grdPesagens->SetColumnBand(c, c < 3 ? saida : c < 6 ? entrada : semTitulo);
        grdPesagens->SetColumnReadOnly(c, true);
    }
    grdPesagens->setColumnHidden(9, true);
    grdPesagens->SetReadOnly(true);
    // A weighing's exits and entries are read at a glance, never one row at a time.
    grdPesagens->setMinimumHeight(grdPesagens->HeightForRows(detalhe::kLinhasItensVisiveis));
    grdPesagens->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);  // dates whole on a wide form
    // Reads the painted row with ValueAt, which takes a row number, so painting does not move the
    // current record. RecNo is compared directly with the grid's row number to find the selected
    // one.
    grdPesagens->SetRowColors([this](int row) -> RowColors {
        const bool selecionada = Q_PesagemItem->RecNo() == row;
        const item::CoresLinha c =
            item::CorLinhaItem(selecionada, int(Q_PesagemItem->ValueAt(row, kDivergente).toInt()));
        return {c.texto, c.fundo};
    });

    // One dialog is created here and reused for each item, so it has to set itself up again on
    // every showing.
    F_BalancaDetalheItem = new TF_BalancaDetalheItem(this, this);

    // The grid shows the justification's beginning; a click (or F4) on it shows it whole.
    popupJustificativa = new MemoPopup(this);
    popupJustificativa->setObjectName(QStringLiteral("popupJustificativa"));
    connect(grdPesagens, &QAbstractItemView::clicked, this,
            Guarded([this](const QModelIndex& i) { MostrarJustificativaItem(i); }));
    grdPesagens->installEventFilter(this);

    connect(btnInserirPesagens, &QAbstractButton::clicked, this, GuardedSlot([this] { btnInserirPesagensClick(); }));
    connect(btnAlterarPesagens, &QAbstractButton::clicked, this, GuardedSlot([this] { btnAlterarPesagensClick(); }));
    connect(btnLiberarDivergencia, &QAbstractButton::clicked, this,
            GuardedSlot([this] { btnLiberarDivergenciaClick(); }));
}

void TF_BalancaDetalhe::MostrarJustificativaItem(const QModelIndex& index)
{
    // Only the justification column opens the popup. That column holds the shortened text for the
    // grid, while the popup takes the full text from JUSTIFICATIVA in the same row.
    if (!index.isValid() || dsPesagemItem->ColumnField(index.column()) != QLatin1String("JUSTIFICATIVA_GRADE"))
        return;
    if (index.row() < 0 || index.row() >= Q_PesagemItem->RecordCount())
        return;
    popupJustificativa->Mostrar(*grdPesagens, index, Q_PesagemItem->ValueAt(index.row(), kJustificativa).toString());
}

// Reads the items of the current weighing again. The number is read at this moment, so MainTable
// must already be on the right row. Reopening loses the place in the grid; a caller that needs it
// must locate the item again.
void TF_BalancaDetalhe::AbrirItens()
{
    Q_PesagemItem->Close();
    Q_PesagemItem->SetParam(QStringLiteral("id_pesagem"), MainTable->AsFloat(F::NumeroPesagem));
    Q_PesagemItem->Open();
}

// ------------------------------------------------------------------ item query events

void TF_BalancaDetalhe::Q_PesagemItemAfterOpen(Query& q)
{
    for (const QString& campo : {kPesoSaida, kPesoEntrada, QStringLiteral("DIFERENCA")})
        q.SetDisplayFormat(campo, QStringLiteral(",0"));
    // In this format nn is the minutes, while mm is the month.
    q.SetDisplayFormat(QStringLiteral("DATA_SAIDA"), QStringLiteral("dd/mm/yyyy hh:nn"));
    q.SetDisplayFormat(QStringLiteral("DATA_ENTRADA"), QStringLiteral("dd/mm/yyyy hh:nn"));
}

// The key is drawn from the sequence at once, so the origin of a weight can refer to the item
// before it is saved. The exit date and user get starting values; the entry side stays empty until
// the vehicle is weighed again.
void TF_BalancaDetalhe::Q_PesagemItemAfterInsert(Query& q)
{
    q.SetValue(QStringLiteral("ID_PESAGEM_ITEM"), ProximoSequencial(QStringLiteral("ZANTO_PEC.SQ_PESAGEM_ITEM")));
    q.SetValue(QStringLiteral("ID_PESAGEM"), MainTable->AsFloat(F::NumeroPesagem));
    q.SetValue(QStringLiteral("DATA_SAIDA"), DataHoraServidor());
    q.SetValue(QStringLiteral("USUARIO_SAIDA"), UsuarioAtual());
}

// Last check before an item is stored; each refusal aborts, so the post does not happen. An exit
// weight below the tare is refused first with its own message: tare 15000 and exit 14800 stop
// here, while equal weights go on to the rules below.
void TF_BalancaDetalhe::Q_PesagemItemBeforePost(Query& q)
{
    const double tara = MainTable->AsFloat(F::Tara);
    if (tara > q.AsFloat(kPesoSaida)) {
        ShowWarning(item::MsgSaidaMenorTara());
        SilentAbort();
    }
    // An entry weight typed by hand does not pass through the capture button, which is what
    // normally sets this user, so it is filled in here. A user already present is kept.
    if (q.AsFloat(kPesoEntrada) != 0 && q.AsString(QStringLiteral("USUARIO_ENTRADA")).isEmpty())
        q.SetValue(QStringLiteral("USUARIO_ENTRADA"), UsuarioAtual());
    if (const auto recusa = item::RecusaGravarItem(tara, q.AsFloat(kPesoSaida), q.AsFloat(kPesoEntrada),
                                                   q.IsNull(QStringLiteral("DATA_ENTRADA")),
                                                   q.IsNull(QStringLiteral("DATA_SAIDA")))) {
        ShowWarning(*recusa);
        SilentAbort();
    }
}

void TF_BalancaDetalhe::Q_PesagemItemAfterPost(Query& q)
{
    // ApplyUpdates sends the cached change and CommitUpdates then clears it from the cache. In the
    // reverse order the change would be gone before it was sent.
    q.ApplyUpdates();
    q.CommitUpdates();
}

// Keeps the checking record set on the same weighing as the grid. The new-item button reads it
// again itself, so its decision does not rest on this copy.
void TF_BalancaDetalhe::Q_PesagemItemAfterScroll(Query&)
{
    Q_ValidaItem->Close();
    Q_ValidaItem->SetParam(QStringLiteral("id_pesagem"), MainTable->AsFloat(F::NumeroPesagem));
    Q_ValidaItem->Open();
    Q_ValidaItem->First();
}

// ------------------------------------------------------------------ buttons

void TF_BalancaDetalhe::gravarPesagemAntesDoItem()
{
    // Saves pending changes of the weighing before an item is opened, since the item rules use its
    // number and tare. ExecutaOnExit comes first so that a weight still being typed reaches the
    // row; Altera then returns the form to editing.
    if (editando()) {
        ExecutaOnExit();
        Grava();
        Altera();
    }
}

// Opens the item dialog on a new or the current item, pausing the detail form's capture around it.
void TF_BalancaDetalhe::dialogoItem(bool novo)
{
    captura_->AntesDoFormularioItem();
    // The destructor resumes the capture on every way out, including an exception from the dialog.
    // Being declared first, it runs after the items have been read again.
    struct Reabrir {
        TCapturaBalanca* captura;
        ~Reabrir() { captura->DepoisDoFormularioItem(); }
    } reabrir{captura_};
    if (novo)
        F_BalancaDetalheItem->NovoRegistro(*Q_PesagemItem);
    else
        F_BalancaDetalheItem->AlteraRegistro(*Q_PesagemItem);
    // Drops whatever a cancelled or failed edit left in the cache, so that the reopened grid shows
    // what the database holds.
    Q_PesagemItem->CancelUpdates();
    AbrirItens();
}

// Decides on a new item from all stored items of the weighing, read afresh because another station
// may have changed them. The refusal comes before the dialog, so no sequence number is spent on
// it.
void TF_BalancaDetalhe::btnInserirPesagensClick()
{
    gravarPesagemAntesDoItem();
    Q_ValidaItem->Close();
    Q_ValidaItem->SetParam(QStringLiteral("id_pesagem"), MainTable->AsFloat(F::NumeroPesagem));
    Q_ValidaItem->Open();
    QList<item::ResumoItem> itens;
    for (int r = 0; r < Q_ValidaItem->RecordCount(); ++r)
        itens << item::ResumoItem{Q_ValidaItem->ValueAt(r, kPesoSaida).toDouble(),
                                  Q_ValidaItem->ValueAt(r, kPesoEntrada).toDouble(),
                                  Q_ValidaItem->ValueAt(r, kDivergente).toInt(),
                                  Q_ValidaItem->ValueAt(r, kJustificativa).toString()};
    if (const auto recusa = item::RecusaNovoItem(MainTable->AsFloat(F::Tara), itens)) {
        ShowWarning(*recusa);
        SilentAbort();
    }
    dialogoItem(true);
}

void TF_BalancaDetalhe::btnAlterarPesagensClick()
{
    gravarPesagemAntesDoItem();
    if (Q_PesagemItem->IsEmpty())
        return;  // nothing to change (an empty record set would start a new item)
    dialogoItem(false);
}

// Releases a divergent item in steps: supervisor login, permission, state of the item, text, and
// the write on the server. Leaving at any step before the write changes nothing in the item.
void TF_BalancaDetalhe::btnLiberarDivergenciaClick()
{
    TF_LoginOrdemCompra login(this);
    ExecModal(login);
    if (!login.conectou)
        return;
    // The list's employee query; a form without a list reads the same statement itself.
    Query proprio;
    // The pointer may refer to the local query, which is declared first and lives until the method
    // ends.
    Query* q_funcionario = lista_ && lista_->Q_Funcionario ? lista_->Q_Funcionario : &proprio;
    if (q_funcionario == &proprio)
        proprio.SetSQL(item::FuncionarioSQL());
    Query& funcionario = *q_funcionario;
    funcionario.Close();
    funcionario.SetParam(QStringLiteral("USERNAME"), login.usuario_conectado);
    funcionario.Open();
    // A login without an employee row is treated like one without the permission.
    if (funcionario.IsEmpty() || funcionario.AsInteger(QStringLiteral("LIBERA_CARREGAMENTO_DIVERGENTE")) != 1) {
        ShowWarning(item::MsgSemPermissao());
        return;
    }
    Query& q = *Q_PesagemItem;
    if (q.IsEmpty()) {
        ShowWarning(item::MsgPesosParaJustificar());
        SilentAbort();
    }
    // Checked before the text is asked for, so the supervisor does not write a justification that
    // would then be refused.
    if (const auto recusa = item::RecusaJustificarItem(q.AsFloat(kPesoSaida), q.AsFloat(kPesoEntrada),
                                                       int(q.AsInteger(kDivergente)), q.AsString(kJustificativa))) {
        ShowWarning(*recusa);
        SilentAbort();
    }
    TF_BalancaDetalheItemJustificativa justificativa(this);
    ExecModal(justificativa);
    if (!justificativa.vConfirma)
        return;
    // A justification is a release: the server writes it, on the supervisor's own session and in
    // the supervisor's name, after checking the right and the divergence itself.
    SharedConnection* supervisor = login.ConexaoVerificacao();
    // The connection comes from the login dialog, so login has to stay alive until the statement
    // below has run. Without a connection an error is raised instead of falling back on the
    // operator's session.
    if (!supervisor)
        throw Error(item::MsgSemPermissao());
    // Copied before AbrirItens, which closes the record set and with it the current row; Locate
    // then uses the copy to return to the released item.
    const QVariant idItem = q.Value(QStringLiteral("ID_PESAGEM_ITEM"));
    Query justificar(*supervisor);
    justificar.SetSQL(item::JustificarItemSQL());
    justificar.SetParam(QStringLiteral("ID_PESAGEM_ITEM"), idItem);
    justificar.SetParam(QStringLiteral("JUSTIFICATIVA"), justificativa.Texto());
    justificar.Open();
    AbrirItens();
    q.Locate(QStringLiteral("ID_PESAGEM_ITEM"), idItem);
}
