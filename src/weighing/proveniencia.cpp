/*
 * Records where each weight of a weighing came from: read from the indicator, taken from a file,
 * typed or reversed. TOrigemPesos keeps two things in step, the rows waiting to be saved and the
 * current weight of each type, which tells a newly typed value from an unchanged one. Iniciar sets
 * the starting weights, the editing calls append rows, and Gravar sends them in one insert. Gravar
 * does not empty the list; Descartar or Iniciar does. The remaining functions translate the stored
 * codes and read the saved trail.
 */
#include "weighing/proveniencia.h"

#include "framework/db/query.h"

// These codes are stored in the database, filter the query in UltimaOrigemGravada and are the keys
// of DescricaoTipoPeso. Changing one cuts off the rows already saved under it.
QString CodigoTipoPeso(TipoPeso t)
{
    switch (t) {
    case TipoPeso::Bruto: return QStringLiteral("BRUTO");
    case TipoPeso::Tara: return QStringLiteral("TARA");
    case TipoPeso::ConferenciaBruto: return QStringLiteral("CONFERENCIA_BRUTO");
    case TipoPeso::ConferenciaTara: return QStringLiteral("CONFERENCIA_TARA");
    case TipoPeso::ItemSaida: return QStringLiteral("ITEM_SAIDA");
    case TipoPeso::ItemEntrada: return QStringLiteral("ITEM_ENTRADA");
    case TipoPeso::BrutoParcial: return QStringLiteral("BRUTO_PARCIAL");
    }
    return {};
}

// UltimaOrigemGravada reverses this mapping by trying each origin in a list of its own, so a new
// origin has to be added there too.
QString CodigoOrigemPeso(OrigemPeso o)
{
    switch (o) {
    case OrigemPeso::Indicador: return QStringLiteral("INDICADOR");
    case OrigemPeso::Arquivo: return QStringLiteral("ARQUIVO");
    case OrigemPeso::Digitado: return QStringLiteral("DIGITADO");
    }
    return {};
}

// A code not in the table is shown as it is, so an unfamiliar row still displays something.
QString DescricaoTipoPeso(const QString& codigo)
{
    static const QMap<QString, QString> textos{
        {QStringLiteral("BRUTO"), QStringLiteral("Peso bruto")},
        {QStringLiteral("TARA"), QStringLiteral("Tara")},
        {QStringLiteral("CONFERENCIA_BRUTO"), QStringLiteral("Conferência do bruto")},
        {QStringLiteral("CONFERENCIA_TARA"), QStringLiteral("Conferência da tara")},
        {QStringLiteral("ITEM_SAIDA"), QStringLiteral("Item: saída")},
        {QStringLiteral("ITEM_ENTRADA"), QStringLiteral("Item: entrada")},
        {QStringLiteral("BRUTO_PARCIAL"), QStringLiteral("1ª Pesagem")},
    };
    return textos.value(codigo, codigo);
}

// The operation is checked first because Gravar stores a reversal with a null origin.
QString DescricaoOrigemPeso(const QString& operacao, const QString& origem)
{
    if (operacao == QLatin1String("ESTORNO"))
        return QStringLiteral("Estorno");
    if (origem == QLatin1String("INDICADOR"))
        return QStringLiteral("Indicador");
    if (origem == QLatin1String("ARQUIVO"))
        return QStringLiteral("Arquivo de peso");
    if (origem == QLatin1String("DIGITADO"))
        return QStringLiteral("Digitado");
    return origem;
}

// The weights given here are the baseline that Digitado compares against; a type absent from the
// map counts as 0.
void TOrigemPesos::Iniciar(const QMap<TipoPeso, double>& pesos)
{
    pendentes_.clear();
    atuais_ = pesos;
}

void TOrigemPesos::Leitura(TipoPeso tipo, OrigemPeso origem, double peso, const QDateTime& dataLeitura,
                           std::optional<LeituraAoVivo> aoVivo, const QVariant& idItem)
{
    RegistroOrigemPeso r;
    r.tipo = tipo;
    r.idItem = idItem;
    r.origem = origem;
    r.peso = peso;
    r.dataLeitura = dataLeitura;
    // Only an indicator reading keeps its live data; for the other origins whatever was passed is
    // dropped, and Gravar binds nulls.
    if (origem == OrigemPeso::Indicador)
        r.aoVivo = std::move(aoVivo);
    pendentes_.append(std::move(r));
    atuais_[tipo] = peso;
}

// The row keeps the weight that was undone, while the current weight becomes 0. Typing the same
// weight again afterwards therefore counts as a change and is recorded.
void TOrigemPesos::Estorno(TipoPeso tipo, double pesoEstornado, const QVariant& idItem)
{
    RegistroOrigemPeso r;
    r.tipo = tipo;
    r.idItem = idItem;
    r.estorno = true;
    r.peso = pesoEstornado;
    pendentes_.append(std::move(r));
    atuais_[tipo] = 0;
}

// Records only a real change. If the current weight is 32000, entering 32000 again adds nothing,
// while 32010 adds a row; 0 typed where no weight exists adds nothing either. The clock function
// is called only when a row is needed.
void TOrigemPesos::Digitado(TipoPeso tipo, double peso, const std::function<QDateTime()>& agora,
                            const QVariant& idItem)
{
    if (atuais_.value(tipo, 0.0) == peso)
        return;
    Leitura(tipo, OrigemPeso::Digitado, peso, agora(), std::nullopt, idItem);
}

// Carries a weight from one type to another together with its origin, so a moved reading does not
// look typed. The row found is copied: the original pending row stays, and no reversal is queued
// for the type left behind.
void TOrigemPesos::Mover(TipoPeso de, TipoPeso para, double peso,
                         const std::function<std::optional<RegistroOrigemPeso>()>& gravado)
{
    std::optional<RegistroOrigemPeso> origem;
    // Searches from the newest row back and stops at the first match. A pending reversal also ends
    // the search, so the saved trail, which is older, is not consulted in its place.
    for (qsizetype i = pendentes_.size() - 1; i >= 0 && !origem; --i)
        if (pendentes_[i].tipo == de)
            origem = pendentes_[i];
    if (!origem && gravado)
        origem = gravado();
    // The weights move even when no origin row can be carried over, so a later Digitado compares
    // with the weight as it now stands.
    atuais_[de] = 0;
    atuais_[para] = peso;
    // The origin is carried only if it vouches for exactly this weight: with a last reading of
    // 30000 and 29500 being moved, no row is added.
    if (!origem || origem->estorno || origem->peso != peso)
        return;
    origem->tipo = para;
    pendentes_.append(*origem);
}

// Sees only what the server has already put in the trail; readings still pending in TOrigemPesos
// are not included. The highest id_origem_peso is taken as the latest row.
std::optional<RegistroOrigemPeso> UltimaOrigemGravada(double idPesagem, TipoPeso tipo)
{
    Query q;
    q.SetSQL({
        QStringLiteral("SELECT o.operacao, o.origem, o.peso, o.quadro, o.estavel_ms, o.data_leitura"),
        QStringLiteral("  FROM zanto_pec.pesagem_origem_peso o"),
        QStringLiteral(" WHERE o.id_pesagem = CAST(:ID_PESAGEM AS integer) AND o.tipo_peso = :TIPO_PESO"),
        QStringLiteral(" ORDER BY o.id_origem_peso DESC"),
        QStringLiteral(" LIMIT 1"),
    });
    q.SetParam(QStringLiteral("ID_PESAGEM"), idPesagem);
    q.SetParam(QStringLiteral("TIPO_PESO"), CodigoTipoPeso(tipo));
    q.Open();
    if (q.IsEmpty())
        return std::nullopt;
    RegistroOrigemPeso r;
    r.tipo = tipo;
    r.estorno = q.AsString(QStringLiteral("OPERACAO")) == QLatin1String("ESTORNO");
    const QString origem = q.AsString(QStringLiteral("ORIGEM"));
    // If no code matches, r.origem keeps its initial value, so callers must look at estorno before
    // relying on the origin.
    for (OrigemPeso o : {OrigemPeso::Indicador, OrigemPeso::Arquivo, OrigemPeso::Digitado})
        if (CodigoOrigemPeso(o) == origem)
            r.origem = o;
    r.peso = q.AsFloat(QStringLiteral("PESO"));
    if (r.origem == OrigemPeso::Indicador && !q.IsNull(QStringLiteral("QUADRO")))
        r.aoVivo = LeituraAoVivo{q.Value(QStringLiteral("QUADRO")).toByteArray(),
                                 q.Value(QStringLiteral("ESTAVEL_MS")).toLongLong()};
    r.dataLeitura = q.Value(QStringLiteral("DATA_LEITURA")).toDateTime();
    return r;
}

// Leaves the current weights alone, so Digitado goes on comparing with the latest values.
void TOrigemPesos::Descartar()
{
    pendentes_.clear();
}

void TOrigemPesos::Gravar(double idPesagem, const QString& estacao)
{
    if (pendentes_.isEmpty())
        return;
    // One statement for every row of the save: a save waits for one answer of the server, not
    // one per reading. Each row's values are bound under its own index. The server turns what
    // is declared here into the weight's trail when the row itself is written.
    QStringList sql{
        QStringLiteral("INSERT INTO zanto_pec.pesagem_leitura_declarada (id_pesagem, id_pesagem_item, tipo_peso, operacao,"),
        QStringLiteral("       origem, peso, estacao, quadro, estavel_ms, data_leitura)"),
        QStringLiteral("VALUES"),
    };
    const qsizetype n = pendentes_.size();
    // The index makes the parameter names unique. With two rows, the first uses PESO_0 and ends in
    // a comma, the second uses PESO_1 and ends without one. ID_PESAGEM and ESTACAO carry no index,
    // as every row shares them and they are bound once. The casts give the nullable values a type
    // even when null is bound.
    for (qsizetype i = 0; i < n; ++i)
        sql << QStringLiteral("  (CAST(:ID_PESAGEM AS integer), CAST(:ID_PESAGEM_ITEM_%1 AS integer), :TIPO_PESO_%1,"
                              " :OPERACAO_%1, :ORIGEM_%1, CAST(:PESO_%1 AS numeric), :ESTACAO,"
                              " CAST(:QUADRO_%1 AS bytea), CAST(:ESTAVEL_MS_%1 AS integer),"
                              " CAST(:DATA_LEITURA_%1 AS timestamp(3)))%2")
                   .arg(i)
                   .arg(i + 1 < n ? QStringLiteral(",") : QString());
    Query q;
    q.SetSQL(sql);
    q.SetParam(QStringLiteral("ID_PESAGEM"), idPesagem);
    q.SetParam(QStringLiteral("ESTACAO"), estacao);
    // Must bind exactly the names generated above, under the same indexes. The list may not change
    // between the two loops.
    for (qsizetype i = 0; i < n; ++i) {
        const RegistroOrigemPeso& r = pendentes_[i];
        auto param = [&](const char* nome, const QVariant& valor) {
            q.SetParam(QStringLiteral("%1_%2").arg(QLatin1String(nome)).arg(i), valor);
        };
        param("ID_PESAGEM_ITEM", r.idItem.isNull() ? QVariant() : r.idItem);
        param("TIPO_PESO", CodigoTipoPeso(r.tipo));
        param("OPERACAO", r.estorno ? QStringLiteral("ESTORNO") : QStringLiteral("LEITURA"));
        // A reversal has no origin of its own; null is stored rather than the value the field
        // happens to hold.
        param("ORIGEM", r.estorno ? QVariant() : QVariant(CodigoOrigemPeso(r.origem)));
        param("PESO", r.peso);
        param("QUADRO", r.aoVivo ? QVariant(r.aoVivo->quadro) : QVariant());
        param("ESTAVEL_MS", r.aoVivo ? QVariant(r.aoVivo->estavelMs) : QVariant());
        param("DATA_LEITURA", r.dataLeitura.isValid() ? QVariant(r.dataLeitura) : QVariant());
    }
    q.ExecSQL();
}

// Rows come in the order they were recorded. TIPO_PESO, OPERACAO and ORIGEM are raw codes, in the
// form DescricaoTipoPeso and DescricaoOrigemPeso take.
QStringList SqlHistoricoOrigemPeso()
{
    return {
        QStringLiteral("SELECT o.id_origem_peso AS \"Sequência\","),
        QStringLiteral("       o.data_registro AS \"Registrado em\","),
        QStringLiteral("       o.tipo_peso AS \"TIPO_PESO\","),
        QStringLiteral("       o.id_pesagem_item AS \"Item\","),
        QStringLiteral("       o.operacao AS \"OPERACAO\","),
        QStringLiteral("       o.origem AS \"ORIGEM\","),
        QStringLiteral("       o.peso AS \"Peso (Kg)\","),
        QStringLiteral("       o.data_leitura AS \"Leitura em\","),
        QStringLiteral("       o.estavel_ms AS \"Estável há (ms)\","),
        QStringLiteral("       o.quadro AS \"QUADRO\","),
        QStringLiteral("       o.estacao AS \"Estação\","),
        QStringLiteral("       o.usuario AS \"Usuário\""),
        QStringLiteral("  FROM zanto_pec.pesagem_origem_peso o"),
        QStringLiteral(" WHERE o.id_pesagem = CAST(:ID_PESAGEM AS integer)"),
        QStringLiteral(" ORDER BY o.id_origem_peso"),
    };
}
