/*
 * Turns a tare difference into a queued notification row and keeps trouble with that row away from
 * the weighing being saved. gerarNotify drives the sequence: it finds a sender, fills the
 * template, takes a sequence number and inserts the row, in that order, so that a missing sender
 * stops it before anything is written. The helpers share no state; the weighing's data comes from
 * the current row of the record set passed in, and the template, subject and recipient from the
 * company's parameters.
 */
#include "weighing/notificacao.h"

#include "framework/db/connection.h"
#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/forms/prompt.h"
#include "session/utils.h"
#include "weighing/detalherules.h"
#include "weighing/maintable.h"

namespace {

// Used twice, and both uses must agree: to look up the process's default sender and as the
// id_processo_notificacao of the inserted row.
constexpr int kProcessoTara = 5;

// For statements without parameters or results; here it runs the savepoint commands. It catches
// nothing, so an error reaches the caller.
void executar(const QString& sql)
{
    Query q;
    q.SetSQL(sql);
    q.ExecSQL();
}

} // namespace

// Each replacement runs over the text left by the one before, so inserted values are scanned again
// by the later ones. The free-text reason goes last, and a placeholder typed inside it therefore
// stays as typed. A template without a given placeholder simply passes that step unchanged.
QString PreencherMensagemTara(const QString& modelo, double diferencaTara, double taraVeiculo, double taraPesagem,
                              const QString& placa, const QString& motivo, const QLocale& locale)
{
    QString texto = modelo;
    texto.replace(QStringLiteral("<DIFERENCA_TARA>"), detalhe::NumeroCurto(diferencaTara, locale), Qt::CaseInsensitive);
    texto.replace(QStringLiteral("<TARA_VEICULO>"), detalhe::NumeroCurto(taraVeiculo, locale), Qt::CaseInsensitive);
    texto.replace(QStringLiteral("<TARA_PESAGEM>"), detalhe::NumeroCurto(taraPesagem, locale), Qt::CaseInsensitive);
    texto.replace(QStringLiteral("<PLACA_VEICULO>"), placa, Qt::CaseInsensitive);
    texto.replace(QStringLiteral("<MOTIVO_LIBERACAO>"), motivo, Qt::CaseInsensitive);
    return texto;
}

// ORDEM ranks the two sources: the process's row carries 1 and the user's addresses carry 2, so
// after ORDER BY 1 the first row is the process's whenever it exists. The result is nullopt only
// when neither half of the UNION yields a row. The user name is compared with surrounding blanks
// removed on both sides.
std::optional<QString> RemetenteNotificacao(int idProcesso, const QString& usuario)
{
    Query qryRemetente;
    qryRemetente.SetSQL(QStringList{
        QStringLiteral("SELECT 1 AS \"ORDEM\", pn.remetente_default AS \"REMETENTE_DEFAULT\""),
        QStringLiteral("  FROM zanto.processo_notificacao pn"),
        QStringLiteral(" WHERE pn.id_processo_notificacao = CAST(:ID_PROCESSO AS integer)"),
        QStringLiteral("UNION"),
        QStringLiteral("SELECT 2 AS \"ORDEM\", ee.email AS \"REMETENTE_DEFAULT\""),
        QStringLiteral("  FROM zanto_ven.entidade_email ee"),
        QStringLiteral("  JOIN zanto_rh.funcionario f ON f.id_entidade = ee.id_entidade"),
        QStringLiteral(" WHERE btrim(f.username) = btrim(CAST(:USUARIO AS varchar))"),
        QStringLiteral(" ORDER BY 1"),
    });
    qryRemetente.SetParam(QStringLiteral("ID_PROCESSO"), idProcesso);
    qryRemetente.SetParam(QStringLiteral("USUARIO"), usuario);
    qryRemetente.Open();
    if (qryRemetente.IsEmpty())
        return std::nullopt;
    qryRemetente.First();
    return qryRemetente.AsString(QStringLiteral("REMETENTE_DEFAULT"));
}

void gerarNotify(const Query& mainTable, const TParametrosVenda& parametros, double p_pesoVeiculo,
                 double p_pesagemTara, double p_diferenca, const QString& p_motivo_liberacao)
{
    Q_UNUSED(p_motivo_liberacao);  // the reason placeholder takes the weighing's own justification
    if (parametros.ID_AUTO_TEXTO_TARA_LOGISTICA == 0)
        return;
    const std::optional<QString> remetente = RemetenteNotificacao(kProcessoTara, UsuarioAtual().trimmed());
    if (!remetente) {
        ShowWarning(QStringLiteral("Email do Remetente não configurado para envio das Divergências de Taras, "
                                   "verifique as configurações no \"Notify\"!"));
        // Must leave the function by throwing, since *remetente is read below without another
        // check.
        SilentAbort();
    }
    const QString mensagem =
        PreencherMensagemTara(parametros.MENSAGEM, p_diferenca, p_pesoVeiculo, p_pesagemTara,
                              mainTable.AsString(MainTableField::Placa),
                              mainTable.AsString(QStringLiteral("JUSTIFICATIVA_TARA")));
    // Drawn before the savepoint and outside the try, so only a failure of the insert itself is
    // reduced to a warning.
    const double id = ProximoSequencial(QStringLiteral("ZANTO.SQ_NOTIFICACAO"));

    Query Q_InserirNotificacao;
    Q_InserirNotificacao.SetSQL(QStringList{
        QStringLiteral("INSERT INTO zanto.notificacao"),
        QStringLiteral("  (id_notificacao, id_processo_notificacao, data_criacao, usuario_criacao, tipo,"),
        QStringLiteral("   remetente, destinatario, assunto, mensagem, enviado, tabela, chave, codigo_empresa)"),
        QStringLiteral("VALUES"),
        QStringLiteral("  (CAST(:id_notificacao AS integer), CAST(:id_processo_notificacao AS integer),"),
        QStringLiteral("   CAST(date_trunc('day', clock_timestamp()) AS timestamp(0)), btrim(session_user), :tipo,"),
        QStringLiteral("   :remetente, :destinatario, :assunto, :mensagem, 0, NULL, :chave,"),
        QStringLiteral("   CAST(:codigo_empresa AS integer))"),
    });
    Q_InserirNotificacao.SetParam(QStringLiteral("id_notificacao"), id);
    Q_InserirNotificacao.SetParam(QStringLiteral("id_processo_notificacao"), kProcessoTara);
    Q_InserirNotificacao.SetParam(QStringLiteral("tipo"), QStringLiteral("E"));
    Q_InserirNotificacao.SetParam(QStringLiteral("remetente"), *remetente);
    Q_InserirNotificacao.SetParam(QStringLiteral("destinatario"), parametros.EMAIL_DEST_TARA_LOGISTICA);
    Q_InserirNotificacao.SetParam(QStringLiteral("assunto"), parametros.ASSUNTO);
    // Fixed notation with no decimals keeps every digit of the key: 1234567 gives "1234567", where
    // the default format for a double would give "1.23457e+06".
    Q_InserirNotificacao.SetParam(QStringLiteral("chave"),
                                  QString::number(mainTable.AsFloat(MainTableField::NumeroPesagem), 'f', 0));
    Q_InserirNotificacao.SetParam(QStringLiteral("codigo_empresa"), mainTable.AsInteger(QStringLiteral("CODIGO_EMPRESA")));
    Q_InserirNotificacao.SetParam(QStringLiteral("mensagem"), mensagem);

    // A failed statement spoils a PostgreSQL transaction: inside the save the insert gets a
    // savepoint of its own, so that its failure is only reported and the save goes on.
    const bool emTransacao = Database1().InTransaction();
    // PostgreSQL rejects SAVEPOINT outside a transaction block. The state is read once into
    // emTransacao, so the savepoint, its rollback and its release are either all issued or all
    // skipped.
    if (emTransacao)
        executar(QStringLiteral("SAVEPOINT notificacao_tara"));
    try {
        Q_InserirNotificacao.ExecSQL();
    } catch (const Error&) {
        // Has to come before the warning and the return: until the rollback to the savepoint, the
        // server refuses every further statement of the transaction.
        if (emTransacao)
            executar(QStringLiteral("ROLLBACK TO SAVEPOINT notificacao_tara"));
        ShowWarning(QStringLiteral("Erro no Envio de Email!"));
        return;
    }
    if (emTransacao)
        executar(QStringLiteral("RELEASE SAVEPOINT notificacao_tara"));
}
