/*
 * Copies the sale parameters from a query's current row into a plain struct that no longer depends
 * on the query. A closed or empty query raises nothing here: it gives zeros and empty texts, so a
 * missing limit looks the same as a limit of zero.
 */
#include "weighing/contextolista.h"

#include "framework/db/query.h"

TParametrosVenda LerParametrosVenda(const Query& q)
{
    auto number = [&](const char* name) {
        const QString n = QString::fromLatin1(name);
        return q.Active() && !q.IsEmpty() && q.HasField(n) ? q.AsFloat(n) : 0.0;
    };
    auto text = [&](const char* name) {
        const QString n = QString::fromLatin1(name);
        return q.Active() && !q.IsEmpty() && q.HasField(n) ? q.AsString(n) : QString();
    };
    TParametrosVenda p;
    p.PERCENTUAL_TOLERANCIA_TARA = number("PERCENTUAL_TOLERANCIA_TARA");
    p.PESO_MAXIMO_BALANCAO = number("PESO_MAXIMO_BALANCAO");
    p.PESO_MINIMO_BALANCAO = number("PESO_MINIMO_BALANCAO");
    // Numbers are read as double, and int() drops any fraction.
    p.PERMITE_PESAGEM_MULT_ROMANEIO = int(number("PERMITE_PESAGEM_MULT_ROMANEIO"));
    p.ID_AUTO_TEXTO_TARA_LOGISTICA = int(number("ID_AUTO_TEXTO_TARA_LOGISTICA"));
    p.EMAIL_DEST_TARA_LOGISTICA = text("EMAIL_DEST_TARA_LOGISTICA");
    p.ASSUNTO = text("ASSUNTO");
    p.MENSAGEM = text("MENSAGEM");
    return p;
}
