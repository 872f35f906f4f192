/*
 * Supplies the SQL that reads, saves and justifies the items of a weighing, and the checks and
 * colours the item screens apply to them. The checks take the divergente flag as PesagemItemSQL
 * computes it instead of working it out again. Each Recusa function returns the first message that
 * applies, or nothing when the action may go on. The versao_registro read with a row is what the
 * update and delete statements later compare.
 */
#include "weighing/itempesagem.h"

#include "framework/db/query.h"

namespace item {

QStringList PesagemItemSQL()
{
    // An item whose entry weight is null or 0 is not divergent, since the load has not come back.
    // Each limit is chosen on its own, so a fleet type with only a maximum still takes the
    // company's minimum. Exit 1000 and entry 400 differ by 600, divergent under a maximum of 500.
    // The lateral join takes one vehicle per plate, the lowest code, because a second match would
    // duplicate the item rows. RecusaNovoItem relies on the descending order to find the newest
    // item first.
    return {
        QStringLiteral("select pi.id_pesagem_item, pi.id_pesagem, pi.data_saida, pi.peso_saida, pi.usuario_saida,"),
        QStringLiteral("       pi.data_entrada, pi.peso_entrada, pi.usuario_entrada, pi.justificativa,"),
        QStringLiteral("       pi.usuario_justificativa, pi.data_justificativa,"),
        QStringLiteral("       cast(pi.xmin as text) versao_registro,"),
        QStringLiteral("       substr(pi.justificativa, 1, 200) justificativa_grade,"),
        QStringLiteral("       pi.peso_saida - coalesce(pi.peso_entrada,0)   diferenca,"),
        QStringLiteral("       case when coalesce(pi.peso_entrada,0) <> 0"),
        QStringLiteral("             and (pi.peso_saida - coalesce(pi.peso_entrada,0) >"),
        QStringLiteral("                    case when coalesce(tf.peso_maximo_frota_balancao,0) > 0"),
        QStringLiteral("                         then tf.peso_maximo_frota_balancao else coalesce(pa.peso_maximo_balancao,0) end"),
        QStringLiteral("               or pi.peso_saida - coalesce(pi.peso_entrada,0) <"),
        QStringLiteral("                    - case when coalesce(tf.peso_minimo_frota_balancao,0) > 0"),
        QStringLiteral("                           then tf.peso_minimo_frota_balancao else coalesce(pa.peso_minimo_balancao,0) end)"),
        QStringLiteral("            then 1 else 0 end divergente"),
        QStringLiteral("  from zanto_pec.pesagem_item pi"),
        QStringLiteral("  join zanto_pec.pesagem p on p.id_pesagem = pi.id_pesagem"),
        QStringLiteral("  left join lateral (select e.codigo_tipo from zanto_fro.equipamento e"),
        QStringLiteral("                      where e.numero_placa = p.placa"),
        QStringLiteral("                      order by e.codigo_equipamento limit 1) e on true"),
        QStringLiteral("  left join zanto_fro.tipo_frota tf on tf.codigo_tipo = e.codigo_tipo"),
        QStringLiteral("  left join zanto_ven.parametros pa on pa.codigo_empresa = p.codigo_empresa"),
        QStringLiteral(" where pi.id_pesagem = :id_pesagem"),
        QStringLiteral(" order by  pi.id_pesagem_item desc"),
    };
}

void DefinirUpdPesagemItem(UpdateSql& upd)
{
    // PostgreSQL gives a row a new xmin when a transaction updates it, which makes it serve as a
    // version number. Returning the new value lets the same screen save again; with the old one,
    // its second save would match no row. ID_PESAGEM is not among the columns set, so an item
    // stays with its weighing.
    upd.ModifySQL = {
        QStringLiteral("update zanto_pec.pesagem_item set"),
        QStringLiteral("  DATA_SAIDA = :DATA_SAIDA, PESO_SAIDA = :PESO_SAIDA, USUARIO_SAIDA = :USUARIO_SAIDA,"),
        QStringLiteral("  DATA_ENTRADA = :DATA_ENTRADA, PESO_ENTRADA = :PESO_ENTRADA, USUARIO_ENTRADA = :USUARIO_ENTRADA,"),
        QStringLiteral("  JUSTIFICATIVA = :JUSTIFICATIVA, USUARIO_JUSTIFICATIVA = :USUARIO_JUSTIFICATIVA,"),
        QStringLiteral("  DATA_JUSTIFICATIVA = :DATA_JUSTIFICATIVA"),
        QStringLiteral("where ID_PESAGEM_ITEM = :OLD_ID_PESAGEM_ITEM"),
        // another station's save of the same item since it was read makes this one write nothing
        QStringLiteral("  and cast(xmin as text) = :OLD_VERSAO_REGISTRO"),
        QStringLiteral("returning cast(xmin as text) as versao_registro"),
    };
    // Returns the version as well, so that a new item can be changed or deleted without being read
    // again first.
    upd.InsertSQL = {
        QStringLiteral("insert into zanto_pec.pesagem_item"),
        QStringLiteral("  (ID_PESAGEM_ITEM, ID_PESAGEM, DATA_SAIDA, PESO_SAIDA, USUARIO_SAIDA, DATA_ENTRADA,"),
        QStringLiteral("   PESO_ENTRADA, USUARIO_ENTRADA, JUSTIFICATIVA, USUARIO_JUSTIFICATIVA, DATA_JUSTIFICATIVA)"),
        QStringLiteral("values"),
        QStringLiteral("  (:ID_PESAGEM_ITEM, :ID_PESAGEM, :DATA_SAIDA, :PESO_SAIDA, :USUARIO_SAIDA, :DATA_ENTRADA,"),
        QStringLiteral("   :PESO_ENTRADA, :USUARIO_ENTRADA, :JUSTIFICATIVA, :USUARIO_JUSTIFICATIVA, :DATA_JUSTIFICATIVA)"),
        QStringLiteral("returning cast(xmin as text) as versao_registro"),
    };
    // Carries the same version test as the update: an item changed since it was read is not
    // deleted.
    upd.DeleteSQL = {
        QStringLiteral("delete from zanto_pec.pesagem_item"),
        QStringLiteral("where ID_PESAGEM_ITEM = :OLD_ID_PESAGEM_ITEM"),
        QStringLiteral("  and cast(xmin as text) = :OLD_VERSAO_REGISTRO"),
    };
}

QStringList JustificarItemSQL()
{
    return {QStringLiteral("SELECT pkg_pesagem.justificar_item(CAST(:ID_PESAGEM_ITEM AS numeric),"),
            QStringLiteral("                                   CAST(:JUSTIFICATIVA AS varchar)) AS \"JUSTIFICADO\"")};
}

QStringList FuncionarioSQL()
{
    // The trim covers only the stored name, so :USERNAME has to arrive without surrounding spaces.
    return {
        QStringLiteral("SELECT f.libera_carregamento_divergente AS \"LIBERA_CARREGAMENTO_DIVERGENTE\""),
        QStringLiteral("  FROM zanto_rh.funcionario f"),
        QStringLiteral(" WHERE pg_catalog.btrim(f.username) = :USERNAME"),
    };
}

// Negative when more came back than left, the case CorDiferenca paints red.
double Diferenca(double pesoSaida, double pesoEntrada) { return pesoSaida - pesoEntrada; }

std::optional<QString> RecusaNovoItem(double taraPesagem, const QList<ResumoItem>& itens)
{
    // Written as a negation so that a NaN tare is refused along with 0 and negative ones.
    if (!(taraPesagem > 0))
        return MsgTara();
    // Looks at the newest item only; the isEmpty test must come first because first() needs a
    // non-empty list.
    if (!itens.isEmpty() && itens.first().pesoSaida != 0 && itens.first().pesoEntrada == 0)
        return MsgSaidaSemEntrada();
    // Goes through the older items as well as the newest; a justification of blanks counts as
    // none.
    for (const ResumoItem& i : itens)
        if (i.divergente != 0 && i.justificativa.trimmed().isEmpty())
            return MsgJustificarDivergente();
    return std::nullopt;
}

std::optional<QString> RecusaGravarItem(double taraPesagem, double pesoSaida, double pesoEntrada,
                                        bool dataEntradaVazia, bool dataSaidaVazia)
{
    // Equal weights pass. With a tare of 9000, an exit weight still at 0 is refused here, before
    // the dates are looked at.
    if (taraPesagem > pesoSaida)
        return MsgSaidaMenorTara();
    // A date is demanded only for a weight that is there, so an item can be saved before its
    // entry.
    if (pesoEntrada != 0 && dataEntradaVazia)
        return MsgDataEntrada();
    if (pesoSaida != 0 && dataSaidaVazia)
        return MsgDataSaida();
    return std::nullopt;
}

std::optional<QString> RecusaJustificarItem(double pesoSaida, double pesoEntrada, int divergente,
                                            const QString& justificativa)
{
    // Stops here only when both weights are 0. An item with just its exit weight has divergente 0
    // from the query and gets the next refusal.
    if (pesoSaida == 0 && pesoEntrada == 0)
        return MsgPesosParaJustificar();
    if (divergente == 0)
        return MsgSemDivergencia();
    if (!justificativa.trimmed().isEmpty())
        return MsgJaJustificado();
    return std::nullopt;
}

// Exactly 15 is enough, and spaces inside the text count: 14 letters followed by three blanks trim
// to 14 and fail.
bool JustificativaSuficiente(const QString& texto) { return texto.trimmed().size() >= 15; }

LadosItem Lados(bool novo, double pesoSaida, double pesoEntrada, const QString& justificativa)
{
    // A new item starts with its exit side only, so this comes before the weights are looked at.
    if (novo)
        return {true, false};
    // Must precede the weight tests: a justified item is locked on both sides even when both
    // weights are there.
    if (!justificativa.trimmed().isEmpty())
        return {false, false};
    // With both weights present and no justification yet, either side may still be corrected; with
    // only the exit, just the entry is open.
    if (pesoSaida != 0 && pesoEntrada != 0)
        return {true, true};
    if (pesoSaida != 0)
        return {false, true};
    return {true, false};
}

CoresLinha CorLinhaItem(bool selecionada, int divergente)
{
    // Selection wins over divergence, so a divergent row loses its red text while selected.
    if (selecionada)
        return {QColor(Qt::white), QColor(10, 36, 106)};
    return {divergente != 0 ? QColor(Qt::red) : QColor(Qt::black), QColor()};
}

// A difference of 0 takes the blue, not the red.
QColor CorDiferenca(double diferenca) { return diferenca < 0 ? QColor(Qt::red) : QColor(0, 0, 128); }

// Each use defines a function whose static text is built on the first call and then shared, so the
// returned reference stays valid after the call and does not depend on the order in which globals
// are initialised.
#define MENSAGEM(nome, texto)                      \
    const QString& nome()                          \
    {                                              \
        static const QString s = QStringLiteral(texto); \
        return s;                                  \
    }
// Functions above already call several of these, so they rely on the declarations in the header.
MENSAGEM(MsgTara, "É Necessário informar a tara!")
MENSAGEM(MsgSaidaSemEntrada, "Atenção! Possui um registro de saída sem o peso de Entrada!")
MENSAGEM(MsgJustificarDivergente, "Atenção! É necessário justificar o ultimo registro divergente!")
MENSAGEM(MsgSaidaMenorTara, "Atenção! O peso de Saída não pode ser menor que a Tara")
MENSAGEM(MsgDataEntrada, "Atenção! É Necessário informar a Data Entrada!")
MENSAGEM(MsgDataSaida, "Atenção! É Necessário informar a Data Saída!")
MENSAGEM(MsgSemPermissao, "Usuário sem permissão para Liberar Divergência de Peso!")
MENSAGEM(MsgPesosParaJustificar,
         "Atenção! Para Justificar a Pesagem é Necessário informar o Peso Saída e o Peso Entrada!")
MENSAGEM(MsgSemDivergencia, "Atenção! Não possui divergência de pesos para justificar!")
MENSAGEM(MsgJaJustificado, "Atenção! Registro já Justificado!")
MENSAGEM(MsgJustificativaCurta, "É necessário informar uma justificativa maior que quinze caracteres!")
#undef MENSAGEM

}  // namespace item
