/*
 * Decides whether a weighing may be saved and, once its row is posted, whether a tare notice goes
 * out and a divergence release is offered. VerificarAntesDeGravar reads the current row through
 * the context's MainTable and runs its checks in a fixed order, with the smaller functions asking
 * the server for what it needs. A refusal leaves through SilentAbort, so later checks do not run.
 * The checks belong inside the save's transaction, because the plate lock lasts only until that
 * transaction ends.
 */
#include "weighing/savechecks.h"

#include "framework/db/errors.h"
#include "framework/db/query.h"
#include "framework/forms/prompt.h"
#include "weighing/detalherules.h"
#include "weighing/maintable.h"
#include "weighing/notificacao.h"

namespace {

// The orders of the weighing's loading lists and of their child lists, with `extra` added to
// both branches.
QStringList pedidosDaPesagem(const QString& itens, const QString& extra)
{
    // Both arguments are pasted into the SQL as they are, so they must be fixed fragments using
    // only aliases present in both branches, such as r and pd. Child lists are followed one level
    // down.
    return {
        QStringLiteral("SELECT %1").arg(itens),
        QStringLiteral("  FROM zanto_ven.romaneio r"),
        QStringLiteral("  JOIN zanto_ven.pedido pd ON pd.sequencial_romaneio = r.sequencial_romaneio"),
        QStringLiteral(" WHERE r.id_pesagem = CAST(:ID_PESAGEM AS integer)%1").arg(extra),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT %1").arg(itens),
        QStringLiteral("  FROM zanto_ven.romaneio r"),
        QStringLiteral("  JOIN zanto_ven.romaneio rm ON rm.sequencial_romaneio_mestre = r.sequencial_romaneio"),
        QStringLiteral("  JOIN zanto_ven.pedido pd ON pd.sequencial_romaneio = rm.sequencial_romaneio"),
        QStringLiteral(" WHERE r.id_pesagem = CAST(:ID_PESAGEM AS integer)%1").arg(extra),
    };
}

// Callers rely on this not returning and put no return after it. The message has to come first,
// since nothing after the abort runs.
[[noreturn]] void recusar(PromptIcon icon, const QString& texto)
{
    Prompt(icon, DefaultCaption(icon), texto);
    SilentAbort();
}

bool diferenteDoLido(const Query& q, const QString& campo)
{
    // A null old value counts as changed even when the field now holds 0. Otherwise the comparison
    // is exact: 15000 against 15000.5 is a change.
    const QVariant antigo = q.OldValue(campo);
    return antigo.isNull() || antigo.toDouble() != q.AsFloat(campo);
}

} // namespace

bool romaneioFaturado(double idPesagem)
{
    Query q;
    q.SetSQL(pedidosDaPesagem(QStringLiteral("1"), QStringLiteral(" AND pd.situacao = 'F'")));
    q.SetParam(QStringLiteral("ID_PESAGEM"), idPesagem);
    q.Open();
    return !q.IsEmpty();
}

QString MensagemPesagemAlterada()
{
    return QStringLiteral("Esta pesagem foi alterada por outra estação depois de aberta aqui. Nada foi gravado.\n\n"
                          "Deseja recarregar a pesagem? Os valores desta tela serão descartados; respondendo "
                          "Não, eles continuam na tela.");
}

void verificarPesagemAberta(const QString& placa, double idPesagem)
{
    // Stations saving the same plate take turns until the end of their save transactions (the
    // server's own check takes the same lock), so the second one finds the first one's
    // weighing.
    Query trava;
    // The lock is a statement of its own, run before the search: under PostgreSQL's default
    // isolation a statement sees what was committed before it began, so a search started after the
    // wait finds the other station's row.
    trava.SetSQL(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('zanto_pec.pesagem aberta'), "
                                "hashtext(zanto.placa_normal(CAST(:PLACA AS text))))"));
    trava.SetParam(QStringLiteral("PLACA"), placa);
    trava.Open();
    Query q;
    // Open means gross or tare is still zero or null. The weighing being saved is left out by its
    // number, or it would block itself.
    q.SetSQL(QStringList{
        QStringLiteral("SELECT p.id_pesagem AS \"ID_PESAGEM\", p.placa AS \"PLACA\", p.data_criacao AS \"DATA_CRIACAO\""),
        QStringLiteral("  FROM zanto_pec.pesagem p"),
        QStringLiteral(" WHERE (COALESCE(p.peso_bruto, 0) = 0 OR COALESCE(p.tara, 0) = 0)"),
        QStringLiteral("   AND p.data_criacao >= CAST(clock_timestamp() AS timestamp(0)) - interval '15 days'"),
        // one truck whatever way its plate was written (case, blanks, hyphen)
        QStringLiteral("   AND zanto.placa_normal(p.placa) = zanto.placa_normal(CAST(:PLACA AS text))"),
        QStringLiteral("   AND p.id_pesagem <> CAST(:ID_PESAGEM AS integer)"),
        QStringLiteral("   AND p.cancelado = 0"),
    });
    q.SetParam(QStringLiteral("PLACA"), placa);
    q.SetParam(QStringLiteral("ID_PESAGEM"), idPesagem);
    q.Open();
    if (!q.IsEmpty())
        recusar(PromptIcon::Error,
                QStringLiteral("Operação não Permitida! Já existe uma pesagem aberta para este caminhão!"));
}

void verificarPedidosExpedidos(double idPesagem)
{
    Query q;
    QStringList sql = pedidosDaPesagem(
        QStringLiteral("pd.sequencial_pedido AS \"SEQUENCIAL_PEDIDO\", COALESCE(pd.expedido, 0) AS \"EXPEDIDO\""),
        QString());
    // Sorts the rows of both branches by EXPEDIDO, with null already turned into 0, so the first
    // row is enough to test: 1, 0, 1 comes back as 0, 1, 1 and is refused, naming that first
    // order.
    sql << QStringLiteral(" ORDER BY 2");
    q.SetSQL(sql);
    q.SetParam(QStringLiteral("ID_PESAGEM"), idPesagem);
    q.Open();
    if (q.IsEmpty())
        recusar(PromptIcon::Error, QStringLiteral("Não foi localizado nenhum Romaneio ligado a este caminhão! "
                                                  "Verifique se foi digitado a placa do caminhão no Romaneio!"));
    q.First();
    if (q.AsInteger(QStringLiteral("EXPEDIDO")) != 0)
        return;
    recusar(PromptIcon::Error, QStringLiteral("Existem pedidos que não foram expedidos! (") +
                                   q.AsString(QStringLiteral("SEQUENCIAL_PEDIDO")) + QLatin1Char(')'));
}

bool PlacaValida(const QString& placa)
{
    // The fourth character is not looked at: ABC-1234 gives ABC and 1234. ABC1234 passes too, its
    // second part being 234, while ABC- fails because nothing follows.
    return !placa.mid(0, 3).trimmed().isEmpty() && !placa.mid(4, 4).trimmed().isEmpty();
}

void VerificarAntesDeGravar(const TContextoGravacao& c)
{
    // Check 6 below waits for both weights: a tare of 15000 with gross still 0 would give -15000
    // and refuse a weighing that is merely unfinished.
    Query& t = *c.MainTable;
    const double numero = t.AsFloat(MainTableField::NumeroPesagem);
    const double bruto = t.AsFloat(MainTableField::PesoBruto);
    const double tara = t.AsFloat(MainTableField::Tara);

    // 1. Billed lists keep their weights.
    const bool faturado = romaneioFaturado(numero);
    // This refusal shows no message. Past it, a billed weighing has both weights above zero.
    if (faturado && (bruto <= 0 || tara <= 0))
        SilentAbort();

    // 2. Tare justification.
    if (c.justificativaEditavel && t.AsString(QStringLiteral("JUSTIFICATIVA_TARA")).isEmpty()) {
        Prompt(PromptIcon::Error, DefaultCaption(PromptIcon::Error),
               QStringLiteral("É necessário justificar a diferença de peso da tara, por favor verifique!"));
        // The focus has to move between the message and the abort, which is why recusar is not
        // used; the callback may be left empty.
        if (c.focarJustificativa)
            c.focarJustificativa();
        SilentAbort();
    }

    // 3. Grain classification.
    if (c.informaClassificacaoGraos == 1 && bruto > 0) {
        // Only null counts as missing, so a measured 0 is accepted.
        for (const char* campo : {"UMIDADE", "ARD_AVAR", "IMPUREZA", "ESVERDEADO"})
            if (t.IsNull(QString::fromLatin1(campo)))
                recusar(PromptIcon::Error,
                        QStringLiteral("É necessário informar TODOS os campos de classificação de grãos!"));
    }

    // 4. Billed lists are not changed.
    if (faturado && (diferenteDoLido(t, MainTableField::Tara) || diferenteDoLido(t, MainTableField::PesoBruto)))
        recusar(PromptIcon::Information, detalhe::MensagemRomaneioFaturado(numero));

    // 5. Billing check.
    if (t.AsInteger(QStringLiteral("CONFERE_FATURAMENTO")) == 1) {
        verificarPesagemAberta(t.AsString(MainTableField::Placa), numero);
        // Without a gross weight the orders need not be dispatched yet, so a truck weighed empty
        // first can be saved.
        if (bruto > 0)
            verificarPedidosExpedidos(numero);
    }

    // 6. Net weight.
    if (tara != 0 && bruto != 0 && bruto - tara < 0)
        recusar(PromptIcon::Warning,
                QStringLiteral("Operação não permitida! O Peso líquido não pode ser menor que zero! Verifique!"));

    // 7. Plate format.
    if (c.cmbUFVisivel && !PlacaValida(t.AsString(QStringLiteral("PLACA"))))
        recusar(PromptIcon::Warning, QStringLiteral("Atenção! A placa não foi informada corretamente! Por favor verifique"));

    // 8. Gate entry.
    if (c.obrigatorioEntradaVeiculo == 1) {
        if (t.AsFloat(QStringLiteral("SEQUENCIAL_CONTROLE_VEICULO")) == 0)
            recusar(PromptIcon::Warning,
                    QStringLiteral("Atenção! Obrigatório informar a Entrada do Veículo no Balanção!"));
        Query q;
        // The entry must match plate and company, have no exit date and not be used by another
        // weighing. Excluding this weighing's own number lets it be saved again with the same
        // entry.
        q.SetSQL(QStringList{
            QStringLiteral("SELECT c.sequencial_controle_veiculo AS \"Código\", c.motorista AS \"Motorista\","),
            QStringLiteral("       c.destino AS \"Destino\""),
            QStringLiteral("  FROM zanto_pec.controle_veiculo c"),
            QStringLiteral(" WHERE zanto.placa_normal(c.placa_veiculo) = zanto.placa_normal(CAST(:PLACA AS text))"),
            QStringLiteral("   AND c.data_saida IS NULL"),
            QStringLiteral("   AND c.codigo_empresa = CAST(:CODIGO_EMPRESA AS integer)"),
            QStringLiteral("   AND c.sequencial_controle_veiculo = CAST(:SEQUENCIAL_CONTROLE_VEICULO AS integer)"),
            QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM zanto_pec.pesagem p"),
            QStringLiteral("                    WHERE p.sequencial_controle_veiculo = c.sequencial_controle_veiculo"),
            QStringLiteral("                      AND p.id_pesagem <> CAST(:ID_PESAGEM AS integer))"),
        });
        q.SetParam(QStringLiteral("PLACA"), t.AsString(QStringLiteral("PLACA")));
        q.SetParam(QStringLiteral("CODIGO_EMPRESA"), t.AsInteger(QStringLiteral("CODIGO_EMPRESA")));
        q.SetParam(QStringLiteral("SEQUENCIAL_CONTROLE_VEICULO"), t.AsFloat(QStringLiteral("SEQUENCIAL_CONTROLE_VEICULO")));
        q.SetParam(QStringLiteral("ID_PESAGEM"), numero);
        q.Open();
        if (q.IsEmpty())
            recusar(PromptIcon::Warning, QStringLiteral("Controle de Veículo não cadastrado no Sistema!"));
    }
}

bool ExecutarAposGravar(const TContextoGravacao& c, const TParametrosVenda& parametros)
{
    Query& t = *c.MainTable;
    const bool liberar = t.AsInteger(QStringLiteral("CONFERE_FATURAMENTO")) == 1 &&
                         t.AsInteger(QStringLiteral("EXISTE_DIVERGENCIA")) == 1;
    // A tare difference in either direction counts, but only with an editable justification. The
    // notice does not alter the result, which is already settled from the row's two flags.
    if (t.AsFloat(QStringLiteral("DIFERENCA_TARA")) != 0 && c.justificativaEditavel)
        gerarNotify(t, parametros, t.AsFloat(QStringLiteral("TARA_VEICULO")), t.AsFloat(MainTableField::Tara),
                    t.AsFloat(QStringLiteral("DIFERENCA_TARA")), QString());
    return liberar;
}
