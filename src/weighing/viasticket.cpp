/*
 * Words the copy numbers of a ticket and has the server count them through pkg_pesagem. ProximaVia
 * looks at the count without changing it, and RegistrarImpressao adds a print and returns the
 * number it got. ImpressoesSQL supplies the text for listing them.
 */
#include "weighing/viasticket.h"

#include "framework/db/connection.h"
#include "framework/db/query.h"
#include "session/utils.h"

QString TextoVia(int via)
{
    return via <= 1 ? QString() : QStringLiteral("%1ª VIA").arg(via);
}

// 2 gives "2 (o original e 1 via)" and 3 gives "3 (o original e 2 vias)"; negative counts read as
// none.
QString TextoImpressoes(int impressos)
{
    const QString rotulo = QStringLiteral("Tickets impressos: ");
    if (impressos <= 0)
        return rotulo + QStringLiteral("nenhum");
    if (impressos == 1)
        return rotulo + QStringLiteral("1 (o original)");
    return rotulo + QStringLiteral("%1 (o original e %2 %3)")
                        .arg(impressos)
                        .arg(impressos - 1)
                        .arg(impressos == 2 ? QStringLiteral("via") : QStringLiteral("vias"));
}

// Nothing is reserved: if another station prints in between, RegistrarImpressao returns a higher
// number than this one.
int ProximaVia(const QVariant& idPesagem)
{
    Query q;
    q.SetSQL(QStringLiteral("SELECT pkg_pesagem.vias_impressas(CAST(:ID_PESAGEM AS numeric)) + 1 AS \"VIA\""));
    q.SetParam(QStringLiteral("ID_PESAGEM"), idPesagem);
    q.Open();
    return int(q.AsInteger(QStringLiteral("VIA")));
}

int RegistrarImpressao(const QVariant& idPesagem, FormatoTicket formato)
{
    SharedConnection& db = Database1();
    // With a transaction already open the record joins it, and the caller's commit or rollback
    // decides its fate.
    const bool propria = !db.InTransaction();
    if (propria)
        db.StartTransaction();
    try {
        Query q;
        q.SetSQL(QStringLiteral("SELECT pkg_pesagem.registrar_impressao(CAST(:ID_PESAGEM AS numeric), "
                                "CAST(:ESTACAO AS varchar), CAST(:FORMATO AS varchar)) AS \"VIA\""));
        q.SetParam(QStringLiteral("ID_PESAGEM"), idPesagem);
        q.SetParam(QStringLiteral("ESTACAO"), NomeEstacao());
        q.SetParam(QStringLiteral("FORMATO"),
                   formato == FormatoTicket::Texto ? QStringLiteral("TEXTO") : QStringLiteral("PAGINA"));
        q.Open();
        const int via = int(q.AsInteger(QStringLiteral("VIA")));
        if (propria)
            db.Commit();
        return via;
    } catch (...) {
        // A caller's transaction is left for the caller to end. The bare throw passes on the
        // original exception.
        if (propria)
            db.RollbackQuietly();
        throw;
    }
}

QString ImpressoesSQL()
{
    return QStringLiteral("SELECT i.via AS \"VIA\", i.formato AS \"FORMATO\", i.estacao AS \"ESTACAO\","
                          " i.usuario AS \"USUARIO\", i.data_impressao AS \"DATA_IMPRESSAO\""
                          " FROM zanto_pec.pesagem_impressao i"
                          " WHERE i.id_pesagem = CAST(:ID_PESAGEM AS integer)"
                          " ORDER BY i.via");
}
