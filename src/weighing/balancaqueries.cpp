/*
 * Builds the SQL text of the weighing list's lookups and of its cancellation, each as a list of
 * lines. Nothing is run here: the caller binds the named parameters and executes the statement.
 * The aliases are quoted because PostgreSQL folds unquoted names to lower case, while readers such
 * as LerParametrosVenda ask for the upper-case ones. Continuation lines start with a space, so the
 * words stay apart however the lines are joined.
 */
#include "weighing/balancaqueries.h"

// The label pads codes 0 to 9, so company 7 reads "(07) Name" and 12 reads "(12) Name". Sorting
// uses this label, hence the code comes before the name. A null name makes the whole label null
// through ||, whereas concat treats null address parts as empty.
QStringList QEmpresaSQL()
{
    return {
        QStringLiteral("SELECT /*PRG# 3284*/ e.codigo_empresa AS \"CODIGO_EMPRESA\","),
        QStringLiteral("       '(' || CASE WHEN e.codigo_empresa BETWEEN 0 AND 9 THEN '0' ELSE '' END"),
        QStringLiteral("           || CAST(e.codigo_empresa AS varchar) || ') ' || e.razao_social AS \"RAZAO_SOCIAL\","),
        QStringLiteral("       e.razao_social AS \"RAZAO_EMPRESA\","),
        QStringLiteral("       concat(e.endereco, ' ', e.numero) AS \"ENDERECO\","),
        QStringLiteral("       concat(e.cidade, ' - ', e.uf, ' / ', e.telefone) AS \"CIDADE\","),
        QStringLiteral("       e.bairro AS \"BAIRRO\""),
        QStringLiteral("  FROM zanto_fis.empresa e"),
        QStringLiteral(" WHERE zanto.permissao_empresa(e.codigo_empresa) = 1"),
        QStringLiteral(" ORDER BY \"RAZAO_SOCIAL\""),
    };
}

QStringList QCategoriaSQL()
{
    return {
        QStringLiteral("SELECT c.id_categoria_pesagem AS \"ID_CATEGORIA_PESAGEM\","),
        QStringLiteral("       c.descricao AS \"DESCRICAO\","),
        QStringLiteral("       c.confere_faturamento AS \"CONFERE_FATURAMENTO\","),
        QStringLiteral("       c.informa_classificacao_graos AS \"INFORMA_CLASSIFICACAO_GRAOS\","),
        QStringLiteral("       c.utiliza_ctrl_pesagem_parcial AS \"UTILIZA_CTRL_PESAGEM_PARCIAL\","),
        QStringLiteral("       c.pesagem_local_embarque AS \"PESAGEM_LOCAL_EMBARQUE\""),
        QStringLiteral("  FROM zanto_pec.categoria_pesagem c"),
        QStringLiteral(" ORDER BY c.descricao"),
    };
}

// The left join keeps the parameter row when the company has no notice template; ASSUNTO and
// MENSAGEM are then null.
QStringList QParametrosVendaSQL()
{
    return {
        QStringLiteral("SELECT p.codigo_empresa AS \"CODIGO_EMPRESA\","),
        QStringLiteral("       p.peso_minimo_balancao AS \"PESO_MINIMO_BALANCAO\","),
        QStringLiteral("       p.peso_maximo_balancao AS \"PESO_MAXIMO_BALANCAO\","),
        QStringLiteral("       p.percentual_tolerancia_tara AS \"PERCENTUAL_TOLERANCIA_TARA\","),
        QStringLiteral("       p.permite_pesagem_mult_romaneio AS \"PERMITE_PESAGEM_MULT_ROMANEIO\","),
        QStringLiteral("       p.email_dest_tara_logistica AS \"EMAIL_DEST_TARA_LOGISTICA\","),
        QStringLiteral("       p.id_auto_texto_tara_logistica AS \"ID_AUTO_TEXTO_TARA_LOGISTICA\","),
        QStringLiteral("       p.peso_medio_gancho AS \"PESO_MEDIO_GANCHO\","),
        QStringLiteral("       p.peso_medio_pallet AS \"PESO_MEDIO_PALLET\","),
        QStringLiteral("       a.assunto AS \"ASSUNTO\","),
        QStringLiteral("       a.mensagem AS \"MENSAGEM\""),
        QStringLiteral("  FROM zanto_ven.parametros p"),
        QStringLiteral("  LEFT JOIN zanto.auto_texto a ON a.id_auto_texto = p.id_auto_texto_tara_logistica"),
        QStringLiteral(" WHERE p.codigo_empresa = :CODIGO_EMPRESA"),
    };
}

// COALESCE covers a null column only: a company without a parameter row still gives an empty
// result, which the caller has to handle.
QStringList QParametrosSQL()
{
    return {
        QStringLiteral("SELECT COALESCE(p.obrigatorio_entrada_veiculo, 0) AS \"OBRIGATORIO_ENTRADA_VEICULO\""),
        QStringLiteral("  FROM zanto_pec.parametros p"),
        QStringLiteral(" WHERE p.codigo_empresa = :CODIGO_EMPRESA"),
    };
}

// The parameter is spelled in lower case here, unlike in the other statements.
QStringList QBalancaPecSQL()
{
    return {
        QStringLiteral("select /*PRG# 3284*/ balanca AS \"BALANCA\""),
        QStringLiteral("  from zanto_pec.parametros"),
        QStringLiteral(" where codigo_empresa = :codigo_empresa"),
    };
}

// Folds the loadings of one weighing into a single row: differences of 120 and -20 give 100. MAX
// skips nulls, so a release recorded on one loading shows even when the others have none. With the
// GROUP BY, a weighing without loadings returns no row instead of a row of nulls.
QStringList QRomaneioSQL()
{
    return {
        QStringLiteral("SELECT zanto_ven.concatena_romaneio(r.id_pesagem) AS \"ROMANEIO\","),
        QStringLiteral("       SUM(r.diferenca_peso) AS \"DIFERENCA_PESO\","),
        QStringLiteral("       MAX(r.data_liberacao_peso) AS \"DATA_LIBERACAO_PESO\","),
        QStringLiteral("       MAX(r.usuario_liberacao_peso) AS \"USUARIO_LIBERACAO_PESO\","),
        QStringLiteral("       MAX(r.justificativa_liberacao_peso) AS \"JUSTIFICATIVA_LIBERACAO_PESO\""),
        QStringLiteral("  FROM zanto_ven.romaneio r"),
        QStringLiteral(" WHERE r.id_pesagem = :ID_PESAGEM"),
        QStringLiteral(" GROUP BY r.id_pesagem"),
    };
}

// Can return several rows, one for each reception tied to the weighing, lowest number first; no
// row means no link.
QStringList QRecepcaoProdutoSQL()
{
    return {
        QStringLiteral("SELECT r.id_recepcao_produto AS \"ID_RECEPCAO_PRODUTO\""),
        QStringLiteral("  FROM zanto_ven.recepcao_produto r"),
        QStringLiteral(" WHERE r.id_pesagem = :ID_PESAGEM"),
        QStringLiteral(" ORDER BY r.id_recepcao_produto"),
    };
}

// The earliest invoice comes first, and the number settles equal dates.
QStringList QNotaSaidaSQL()
{
    return {
        QStringLiteral("SELECT n.nota_saida AS \"NOTA_SAIDA\", n.data_emissao AS \"DATA_EMISSAO\""),
        QStringLiteral("  FROM zanto_mat.nota_saida n"),
        QStringLiteral(" WHERE n.id_pesagem = :ID_PESAGEM"),
        QStringLiteral(" ORDER BY n.data_emissao, n.nota_saida"),
    };
}

// PostgreSQL gives a row a new xmin when another transaction updates it, so the last condition
// cancels only the version the list read. If the row was changed or deleted meanwhile, the
// statement succeeds but affects zero rows, and the caller must check that count. VERSAO_REGISTRO
// has to be the xmin read as text along with the row. clock_timestamp() gives the moment of
// execution, not the start of the transaction, and timestamp(0) rounds it to whole seconds.
QStringList CancelaPesagemSQL()
{
    return {
        QStringLiteral("UPDATE zanto_pec.pesagem"),
        QStringLiteral("   SET cancelado = 1,"),
        QStringLiteral("       usuario_cancelamento = :USUARIO,"),
        QStringLiteral("       data_cancelamento = CAST(clock_timestamp() AS timestamp(0))"),
        QStringLiteral(" WHERE id_pesagem = :ID_PESAGEM"),
        QStringLiteral("   AND CAST(xmin AS text) = :VERSAO_REGISTRO"),
    };
}
