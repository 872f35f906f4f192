/*
 * Loads a station's scale and peripheral settings with a single statement whose text is assembled
 * from two column lists. TextoParametrizacaoPeriferico writes the SELECT, letting an item's value
 * win over the station's for the first list and taking the second from the station row alone.
 * CarregarParametrizacaoPeriferico binds station, company and item key to it, runs it and hands
 * the first row to ParametrizacaoDaLinha through a lookup by column name. A column name in the
 * lists is therefore also the name under which the value is looked up.
 */
#include "scale/carregarperiferico.h"

#include "framework/db/query.h"

namespace {

// Scale parameters an item may override; the station's value is the fallback.
const char* const kColunasDoItem[] = {
    "ARMAZENA_BUFFER", "BITS_DADOS", "BITS_PARADA", "BITS_SEGUNDOS", "CARACTER_ESTAB",
    "CARACTER_ZERADA", "CASAS_DECIMAIS_ARREDONDA_PESO", "CONTROLE_FLUXO", "FIM_STRING",
    "INICIO_STRING", "INTERVALO_PESO", "MASCARA_STRING_PESO", "NUMERO_DECIMAIS", "PARIDADE",
    "PORTA", "POSICOES_ESTAB", "POSICOES_PESO", "QUANTIDADE_VERIFICACAO_PESO", "SLEEP",
    "TAMANHO_STRING", "UTILIZA_ESTABILIZACAO_BALANCA", "VARIACAO_VERIFICACAO_PESO",
};

// Parameters of the other peripherals and the station-wide flags: station row only.
const char* const kColunasDaEstacao[] = {
    "PORTA_LEITOR", "TIPO_LEITOR", "STRING_INICIO_LEITOR", "STRING_FIM_LEITOR",
    "BITS_SEGUNDOS_LEITOR", "BITS_DADOS_LEITOR", "BITS_PARADA_LEITOR", "PARIDADE_LEITOR",
    "CONTROLE_FLUXO_LEITOR", "ENVIAR_FEEDBACK_LEITOR_SERIAL", "ATIVA_LEITOR_2", "PORTA_LEITOR_2",
    "TIPO_LEITOR_2", "STRING_INICIO_LEITOR_2", "STRING_FIM_LEITOR_2", "TAMANHO_STRING_LEITOR_2",
    "BITS_SEGUNDOS_LEITOR_2", "BITS_DADOS_LEITOR_2", "BITS_PARADA_LEITOR_2", "PARIDADE_LEITOR_2",
    "CONTROLE_FLUXO_LEITOR_2", "ENV_FEEDBACK_LEITOR_SERIAL_2", "UTILIZA_LEITOR_PH",
    "PORTA_LEITOR_PH", "TIPO_LEITOR_PH", "BITS_SEGUNDOS_LEITOR_PH", "BITS_DADOS_LEITOR_PH",
    "BITS_PARADA_LEITOR_PH", "PARIDADE_LEITOR_PH", "CONTROLE_FLUXO_LEITOR_PH",
    "STRING_INICIO_LEITOR_PH", "STRING_FIM_LEITOR_PH", "TAMANHO_STRING_LEITOR_PH",
    "TAMANHO_MEDICAO_PH", "POSICAO_INICIO_MEDICAO_PH", "NUMERO_DECIMAIS_MEDICAO_PH",
    "UTILIZA_ESTABILIZACAO_BALANCAO", "USA_SPOOL_IMPRESSAO_ETIQUETA", "TERMINAL_SEM_PORTA_SERIAL",
    "UTILIZA_RFID", "EQUIP_CLAS_CONFIRMACAO_AUTO", "EQUIP_CLAS_CARC_INI_STR",
    "EQUIP_CLAS_CARC_FIM_STR", "EQUIP_CLAS_PORTA", "EQUIP_CLAS_BITS_SEGUNDOS",
    "EQUIP_CLAS_BITS_DADOS", "EQUIP_CLAS_BITS_PARADA", "EQUIP_CLAS_PARIDADE",
    "EQUIP_CLAS_CONTROLE_FLUXO", "EQUIP_CLAS_INICIO_TOUCINHO", "EQUIP_CLAS_TAMANHO_TOUCINHO",
    "EQUIP_CLAS_INICIO_LOMBO", "EQUIP_CLAS_TAMANHO_LOMBO", "EQUIP_CLAS_INICIO_PCM",
    "EQUIP_CLAS_TAMANHO_PCM", "PORTA_IMPRESSORA_1", "PORTA_IMPRESSORA_2",
    "TROCAR_PROD_BALANCA_ZERADA", "TERMINAL_DIF", "ID_PARAMETRO_BALANCA", "TEMPO_SEM_LEITURA",
    "EXIGE_CHECKSUM", "IDADE_MAXIMA_ARQUIVO_PESO",
};

} // namespace

// Both forms of the text name the same three parameters, NOME_ESTACAO, CODIGO_EMPRESA and
// ITEM_BALANCA, so the caller binds them without asking which form it got.
QStringList TextoParametrizacaoPeriferico(int itemBalanca)
{
    QStringList sql;
    sql << QStringLiteral("SELECT /*ROTINASBALANCA*/");
    // arg replaces every %1 at once, so PORTA becomes COALESCE(PBI.PORTA,P.PORTA)  PORTA. The
    // alias keeps the plain column name for the lookup. Only NULL falls back: a 0 stored in the
    // item overrides the station.
    for (const char* c : kColunasDoItem)
        sql << QStringLiteral("       COALESCE(PBI.%1,P.%1)  %1,").arg(QLatin1String(c));
    // These columns have fallbacks of their own: the model name comes from the joined scale before
    // the station's text, and ROTINA is 'G' when no scale is joined. The plain PBI columns have no
    // fallback and stay NULL for a station without an item.
    sql << QStringLiteral("       COALESCE(B.NOME_MODELO_BALANCA, P.BALANCA) NOME_MODELO_BALANCA,")
        << QStringLiteral("       COALESCE(B.ROTINA, 'G') ROTINA,")
        << QStringLiteral("       COALESCE(PBI.FORMA_ENVIO_PESO,B.FORMA_ENVIO_PESO) FORMA_ENVIO_PESO,")
        << QStringLiteral("       COALESCE(PBI.POSICAO_INICIO_SEQ_PESAGEM,B.POSICAO_INICIO_SEQ_PESAGEM) POSICAO_INICIO_SEQ_PESAGEM,")
        << QStringLiteral("       COALESCE(PBI.TAMANHO_SEQ_PESAGEM,B.TAMANHO_SEQ_PESAGEM) TAMANHO_SEQ_PESAGEM,")
        << QStringLiteral("       COALESCE(PBI.TAMANHO_BUFFER,0) TAMANHO_BUFFER,")
        << QStringLiteral("       PBI.COMANDO_LEITURA_BALANCA,")
        << QStringLiteral("       PBI.PROTOCOLO_CAPTURA_PESO,")
        << QStringLiteral("       PBI.COMUNICACAO,")
        << QStringLiteral("       PBI.ID_PARAMETRO_BALANCA_ITEM,")
        << QStringLiteral("       PBI.DETECTAR_PORTA_SERIAL,")
        << QStringLiteral("       PBI.IP,")
        << QStringLiteral("       PBI.IP_PORTA,");
    // The last station column closes the select list, so it alone goes without a comma; the lines
    // before it all end in one and rely on this list not being empty.
    const int n = int(std::size(kColunasDaEstacao));
    for (int i = 0; i < n; ++i)
        sql << QStringLiteral("       P.%1%2").arg(QLatin1String(kColunasDaEstacao[i]),
                                                  i + 1 < n ? QStringLiteral(",") : QString());
    // The left joins keep the station's row when it has no item, or its item no scale; the missing
    // side then reads as NULL and the COALESCEs above take over.
    sql << QStringLiteral("  FROM ZANTO_PCP.PARAMETRO_BALANCA P")
        << QStringLiteral("  LEFT JOIN ZANTO_PCP.PARAMETRO_BALANCA_ITEM PBI")
        << QStringLiteral("         ON P.ID_PARAMETRO_BALANCA     = PBI.ID_PARAMETRO_BALANCA")
        << QStringLiteral("  LEFT JOIN ZANTO_PCP.BALANCA B")
        << QStringLiteral("         ON PBI.ID_BALANCA             = B.ID_BALANCA")
        << QStringLiteral(" WHERE P.ESTACAO                  = CAST(:NOME_ESTACAO AS varchar)")
        << QStringLiteral("   AND P.CODIGO_EMPRESA           = CAST(:CODIGO_EMPRESA AS integer)");
    // With key 7 the condition on PBI also drops the row of a station that lacks item 7, so the
    // result is empty, not the station's own values.
    if (itemBalanca != 0) {
        sql << QStringLiteral(" AND PBI.ID_PARAMETRO_BALANCA_ITEM = CAST(:ITEM_BALANCA AS integer)");
    } else {
        // A NULL PADRAO counts as 1, which keeps both items without the flag and the station that
        // has no item. The second condition is true for any bound integer; it is there so that
        // ITEM_BALANCA occurs in this form too.
        sql << QStringLiteral(" AND COALESCE(PBI.PADRAO,1)            = 1")
            << QStringLiteral(" AND CAST(:ITEM_BALANCA AS integer) = CAST(:ITEM_BALANCA AS integer)");
    }
    // Two items may both count as default: take the oldest one, the same on every load.
    sql << QStringLiteral(" ORDER BY PBI.ID_PARAMETRO_BALANCA_ITEM");
    return sql;
}

TParametrizacaoPeriferico CarregarParametrizacaoPeriferico(int codigoEmpresa, const QString& estacao,
                                                           int itemBalanca)
{
    Query q;
    q.SetSQL(TextoParametrizacaoPeriferico(itemBalanca));
    q.SetParam(QStringLiteral("NOME_ESTACAO"), estacao);
    q.SetParam(QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa);
    q.SetParam(QStringLiteral("ITEM_BALANCA"), itemBalanca);
    q.Open();
    // Empty for an unknown station or company, for a key that is not one of the station's items,
    // or with key 0 when every item has a PADRAO other than 1.
    if (q.IsEmpty())
        return {};
    q.First();
    // Only the first row in key order is used. A name the result does not have yields an invalid
    // QVariant instead of a failed lookup.
    return ParametrizacaoDaLinha([&](const QString& nome) {
        return q.HasField(nome) ? q.Value(nome) : QVariant();
    });
}
