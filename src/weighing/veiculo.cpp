/*
 * Finds the vehicle behind a plate and ties a weighing to its gate entry, writing the results into
 * the caller's weighing row. BuscarVeiculo builds its statement, runs it on the caller's query,
 * takes the first active row and then fills the fields. The Sql functions only return text. Plates
 * are compared in one normal form, made by PlacaDeBusca for values sent from here and by
 * zanto.placa_normal for the columns, so the two have to agree. Callers own the queries they pass
 * in; LerVeiculoEControle opens one of its own on the row's connection.
 */
#include "weighing/veiculo.h"

#include "framework/db/query.h"
#include "framework/filter/filtrocriteria.h"
#include "weighing/maintable.h"

namespace veiculo {

namespace F = MainTableField;

const QStringList& UFsBrasileiras()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QStringList ufs{
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"), QStringLiteral("BA"),
        QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"),
        QStringLiteral("MT"), QStringLiteral("MS"), QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"),
        QStringLiteral("PR"), QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"), QStringLiteral("RN"),
        QStringLiteral("RS"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"), QStringLiteral("SP"),
        QStringLiteral("SE"), QStringLiteral("TO")};
    return ufs;
}

QString MascaraPlaca(const QString& uf, const QString& placa)
{
    // A state code settles the mask alone and the plate is not looked at. The comparison is exact:
    // "SP" gives the mask with the blank, "sp" the one without.
    if (!uf.isEmpty())
        return UFsBrasileiras().contains(uf, Qt::CaseSensitive) ? kMascaraComEspaco : kMascaraSemEspaco;
    // The size test must come first, because at(4) on a shorter plate is out of range. "ABC 1234"
    // has '1' at index 4 and gets the blank; "ABC1D23" has 'D' there and does not. "ABC1234" has
    // '2' there, so it gets the blank too.
    if (!placa.isEmpty())
        return placa.size() >= 5 && placa.at(4) >= QLatin1Char('0') && placa.at(4) <= QLatin1Char('9')
                   ? kMascaraComEspaco
                   : kMascaraSemEspaco;
    return kMascaraSemEspaco;
}

QString MascaraEditor(const QString& mascara)
{
    // In a Qt input mask ">" turns the letters that follow into upper case.
    QString editor = QStringLiteral(">");
    for (const QChar c : mascara) {
        if (c == QLatin1Char('l'))
            editor += QLatin1Char('a');
        else if (c == QLatin1Char('a'))
            editor += QLatin1Char('n');
        else if (c == QLatin1Char('9'))
            editor += QLatin1Char('9');
        else
            editor += QLatin1Char('\\') + c;  // a literal, stored with the value
    }
    return editor + QStringLiteral(";_");
}

// BuscarVeiculo reads the five columns by position, so both halves of the union must keep the
// order tare, make, owner, driver, state.
QStringList SqlBuscaVeiculo(bool comUf)
{
    QStringList linhas{
        QStringLiteral("SELECT E.TARA_KG AS \"TARA_KG\", M.DESCRICAO AS \"MARCA\", PR.DESCRICAO AS \"PROPRIETARIO\","),
        QStringLiteral("       F.NOME AS \"NOME_MOTORISTA\", E.ATIVO_INATIVO AS \"ATIVO_INATIVO\""),
        QStringLiteral("  FROM ZANTO_FRO.EQUIPAMENTO E"),
        QStringLiteral("  LEFT JOIN ZANTO_FRO.MARCA M ON M.CODIGO_MARCA = E.CODIGO_MARCA"),
        QStringLiteral("  LEFT JOIN ZANTO_FRO.PROPRIETARIO PR ON E.CODIGO_PROPRIETARIO = PR.CODIGO_PROPRIETARIO"),
        QStringLiteral("  LEFT JOIN ZANTO_RH.FUNCIONARIO F ON E.ID_ENTIDADE_MOTORISTA = F.ID_ENTIDADE"),
        QStringLiteral(" WHERE zanto.placa_normal(E.NUMERO_PLACA) = :NUMERO_PLACA "),
    };
    // The state condition appears only with a state code. BuscarVeiculo binds UF_PLACA under the
    // same test, which keeps the parameters in step with the text.
    if (comUf)
        linhas << QStringLiteral("   and E.UF_PLACA = :UF_PLACA ");
    // The weighing half has a fixed 'A' as its state, so a plate weighed before always yields an
    // active row. The search therefore ends in Inativo only when the registry has the plate, none
    // of its rows is active and no weighing of it matches.
    linhas << QStringLiteral("union all")
           << QStringLiteral("SELECT p.tara, p.marca_caminhao, p.transportadora, p.motorista, 'A'")
           << QStringLiteral("  FROM zanto_pec.pesagem p")
           << QStringLiteral(" WHERE p.id_pesagem = (SELECT COALESCE(MAX(pp.id_pesagem), 0)")
           << QStringLiteral("                         FROM zanto_pec.pesagem pp")
           << QStringLiteral("                        WHERE zanto.placa_normal(pp.placa) = :NUMERO_PLACA");
    if (comUf)
        linhas << QStringLiteral("                          and pp.uf_placa = :uf_placa");
    linhas << QStringLiteral("                      )");
    return linhas;
}

// Hyphens go as well as blanks: "abc-1d23" becomes "ABC1D23".
QString PlacaDeBusca(const QString& placa)
{
    QString p = placa;
    p.remove(QLatin1Char(' '));
    p.remove(QLatin1Char('-'));
    return p.toUpper();
}

std::optional<LinhaVeiculo> PrimeiraAtiva(const QList<LinhaVeiculo>& linhas)
{
    for (const LinhaVeiculo& l : linhas)
        if (l.ativoInativo == QLatin1String("A"))
            return l;
    return std::nullopt;
}

bool SubstituiValor(const QVariant& atual, const QVariant& lido)
{
    // An empty field has nothing to lose, so it takes the value found.
    if (atual.isNull() || atual.toString().isEmpty())
        return true;
    // Both sides are compared as text. With "SCANIA" read from the server, a field still holding
    // "SCANIA" is kept, while a typed "VOLVO" is replaced. A null read value means there is no
    // stored text to protect, so the field is replaced too.
    return lido.isNull() || atual.toString() != lido.toString();
}

namespace {
void substituir(Query& linha, const QString& campo, const QVariant& valor)
{
    if (SubstituiValor(linha.Value(campo), linha.OldValue(campo)))
        linha.SetValue(campo, valor);
}
}

ResultadoBusca BuscarVeiculo(Query& linha, Query& busca)
{
    // A plate of blanks counts as none. This return comes before the row or the query is touched.
    if (linha.IsNull(F::Placa) || linha.AsString(F::Placa).trimmed().isEmpty())
        return ResultadoBusca::SemPlaca;
    const QString uf = linha.AsString(F::UfPlaca);
    busca.Close();
    busca.SetSQL(SqlBuscaVeiculo(!uf.isEmpty()));
    busca.SetParam(QStringLiteral("NUMERO_PLACA"), PlacaDeBusca(linha.AsString(F::Placa)));
    if (!uf.isEmpty())
        busca.SetParam(QStringLiteral("UF_PLACA"), uf);
    busca.Open();
    // The rows are copied out so that busca can be closed before the weighing row is written,
    // whichever result follows.
    QList<LinhaVeiculo> linhas;
    for (int r = 0; r < busca.RecordCount(); ++r)
        linhas.append({busca.ValueAt(r, 0), busca.ValueAt(r, 1), busca.ValueAt(r, 2), busca.ValueAt(r, 3),
                       busca.ValueAt(r, 4).toString()});
    busca.Close();
    // Neither the registry nor an earlier weighing knows the plate. The three texts are emptied
    // without asking SubstituiValor, so values typed by hand are lost as well.
    if (linhas.isEmpty()) {
        linha.SetValue(QStringLiteral("TARA_VEICULO"), 0);
        for (const char* campo : {"MARCA_CAMINHAO", "TRANSPORTADORA", "MOTORISTA"})
            linha.SetValue(QString::fromLatin1(campo), QVariant());
        return ResultadoBusca::NaoEncontrado;
    }
    // Rows exist but none is active: return before the first write, so that the row still holds
    // its old values when the form tells the user.
    const std::optional<LinhaVeiculo> ativa = PrimeiraAtiva(linhas);
    if (!ativa)
        return ResultadoBusca::Inativo;
    // The tare is overwritten without a test, while the three texts below pass through
    // SubstituiValor and may keep what the server had.
    linha.SetValue(QStringLiteral("TARA_VEICULO"), ativa->tara);
    substituir(linha, QStringLiteral("MARCA_CAMINHAO"), ativa->marca);
    substituir(linha, QStringLiteral("TRANSPORTADORA"), ativa->proprietario);
    substituir(linha, QStringLiteral("MOTORISTA"), ativa->motorista);
    return ResultadoBusca::Encontrado;
}

// Make, carrier, driver and state code stay as they are.
void LimparInativo(Query& linha)
{
    linha.SetValue(F::Placa, QVariant());
    linha.SetValue(QStringLiteral("TARA_VEICULO"), 0);
}

// The one-row table k carries the other joins, and LIMIT 1 keeps several active vehicles of a
// plate from multiplying it. A registered tare of 7500 against a weighing's 7420 gives a
// difference of 80; without a registered tare it is 0.
QStringList SqlVeiculoEControle()
{
    // Always one row, also for a weighing no longer there: everything empty, no difference.
    return {
        QStringLiteral("SELECT e.tara_kg AS \"TARA_VEICULO\","),
        QStringLiteral("       e.capacidade_carga AS \"CAPACIDADE_CARGA\","),
        QStringLiteral("       CASE WHEN e.tara_kg IS NULL THEN 0 ELSE e.tara_kg - p.tara END AS \"DIFERENCA_TARA\","),
        QStringLiteral("       cv.data_saida AS \"DATA_SAIDA_CONTROLE\","),
        QStringLiteral("       cv.data_entrada AS \"DATA_ENTRADA_CONTROLE\","),
        QStringLiteral("       cv.data_chegada AS \"DATA_CHEGADA_CONTROLE\","),
        QStringLiteral("       cv.motorista AS \"MOTORISTA_CONTROLE\","),
        QStringLiteral("       CASE WHEN p.sequencial_controle_veiculo > 0"),
        QStringLiteral("            THEN concat(cv.motorista, ' - Data Entrada: ', zanto.data_texto(cv.data_entrada)) END"),
        QStringLiteral("         AS \"DESCRICAO_CONTROLE\""),
        QStringLiteral("  FROM (SELECT CAST(:ID_PESAGEM AS integer) AS id_pesagem) k"),
        QStringLiteral("  LEFT JOIN zanto_pec.pesagem p ON p.id_pesagem = k.id_pesagem"),
        QStringLiteral("  LEFT JOIN zanto_pec.controle_veiculo cv"),
        QStringLiteral("         ON cv.sequencial_controle_veiculo = p.sequencial_controle_veiculo"),
        // One look-up in ix_equipamento_placa_normal.
        QStringLiteral("  LEFT JOIN LATERAL (SELECT v.tara_kg, v.capacidade_carga"),
        QStringLiteral("                       FROM zanto_fro.equipamento v"),
        QStringLiteral("                      WHERE v.ativo_inativo = 'A'"),
        QStringLiteral("                        AND zanto.placa_normal(v.numero_placa) = zanto.placa_normal(p.placa)"),
        QStringLiteral("                      ORDER BY v.codigo_equipamento DESC LIMIT 1) e ON true"),
    };
}

void LerVeiculoEControle(Query& linha)
{
    // Using the row's own connection lets the reading see what the current transaction has
    // written.
    Query leitura(linha.Connection());
    leitura.SetSQL(SqlVeiculoEControle());
    leitura.SetParam(QStringLiteral("ID_PESAGEM"), linha.Value(F::NumeroPesagem));
    leitura.Open();
    // Columns are matched by name, so each alias of the statement has to be a field of the row.
    // Row 0 is read without a check because the statement yields a row even for an unknown
    // weighing.
    for (int f = 0; f < leitura.FieldCount(); ++f)
        linha.SetValueAsRead(leitura.FieldName(f), leitura.ValueAt(0, f));
}

// Each value is put into its own line before the lines are joined, so a "%1" inside the plate
// cannot be taken for a later placeholder. Excluding idPesagem in the NOT EXISTS keeps the entry
// this weighing already uses in the list.
QString SqlPesquisaControleVeiculo(const QString& placa, qlonglong codigoEmpresa, qlonglong idPesagem)
{
    return QStringList{
        QStringLiteral("SELECT c.sequencial_controle_veiculo AS \"Código\","),
        QStringLiteral("       c.motorista AS \"Motorista\","),
        QStringLiteral("       c.destino AS \"Destino\","),
        QStringLiteral("       c.data_chegada AS \"Data Chegada\","),
        QStringLiteral("       c.data_entrada AS \"Data Entrada\""),
        QStringLiteral("  FROM zanto_pec.controle_veiculo c"),
        QStringLiteral(" WHERE zanto.placa_normal(c.placa_veiculo) = %1").arg(QuotedStr(PlacaDeBusca(placa))),
        QStringLiteral(" AND c.data_saida IS NULL"),
        QStringLiteral("   AND c.codigo_empresa = %1").arg(codigoEmpresa),
        QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM ZANTO_PEC.PESAGEM P WHERE P.SEQUENCIAL_CONTROLE_VEICULO = "
                       "C.SEQUENCIAL_CONTROLE_VEICULO AND P.ID_PESAGEM <> %1 ) ")
            .arg(idPesagem),
        QStringLiteral(" ORDER BY C.DATA_ENTRADA")}
        .join(QLatin1Char('\n'));
}

// The entry must be open and unused by other weighings, as in the search, but it is found by its
// number; plate and company take no part. concat skips nulls, so an entry without a driver still
// gets a description.
QStringList SqlVerificaControleVeiculo()
{
    // The entry time reads as the server's text of a date (a setting of the database).
    return {
        QStringLiteral("SELECT concat(C.MOTORISTA, ' - Data Entrada: ', zanto.data_texto(C.DATA_ENTRADA))"
                       " AS \"DESCRICAO_CONTROLE\""),
        QStringLiteral("  FROM ZANTO_PEC.CONTROLE_VEICULO C"),
        QStringLiteral(" WHERE C.DATA_SAIDA IS NULL"),
        QStringLiteral("   AND C.SEQUENCIAL_CONTROLE_VEICULO = :SEQUENCIAL_CONTROLE_VEICULO"),
        QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM ZANTO_PEC.PESAGEM P"),
        QStringLiteral("                    WHERE P.SEQUENCIAL_CONTROLE_VEICULO = C.SEQUENCIAL_CONTROLE_VEICULO"),
        QStringLiteral("                      AND P.ID_PESAGEM <> :ID_PESAGEM)"),
    };
}

// " 0 " means none, but "00" does not and goes on to be checked as a number.
bool ControleVazio(const QString& texto)
{
    const QString t = texto.trimmed();
    return t.isEmpty() || t == QLatin1String("0");
}

std::optional<QString> DescricaoControle(Query& verifica, const QString& sequencial, qlonglong idPesagem)
{
    bool numero = false;
    // Empty text, letters and a number too large for 64 bits all clear the flag, and the server is
    // not asked.
    const qlonglong seq = sequencial.trimmed().toLongLong(&numero);
    if (!numero)
        return std::nullopt;  // no gate entry has such a number
    verifica.Close();
    // The text is set on the first call and later calls change just the parameters. The caller
    // must keep this query for the check, since a text already in it is run as it stands.
    if (verifica.SQL().isEmpty())
        verifica.SetSQL(SqlVerificaControleVeiculo());
    verifica.SetParam(QStringLiteral("SEQUENCIAL_CONTROLE_VEICULO"), seq);
    verifica.SetParam(QStringLiteral("ID_PESAGEM"), idPesagem);
    verifica.Open();
    // The description is copied before the query closes; an empty result leaves it without a
    // value.
    std::optional<QString> descricao;
    if (!verifica.IsEmpty())
        descricao = verifica.AsString(QStringLiteral("DESCRICAO_CONTROLE"));
    verifica.Close();
    return descricao;
}

} // namespace veiculo
