/*
 * Decides what the two-stage weighing allows, from dates, weights and locations passed in by the
 * caller. The Ordem functions rest on Anterior and answer with a refusal text or nothing, while
 * ValidarEtapas also names the control to focus. Encerrar and Reabrir return changed copies, and
 * Botoes derives the button state from the same record, so it has to be asked again after either
 * of them.
 */
#include "weighing/localembarque.h"

namespace embarque {

QStringList LocaisSQL(const QString& coluna)
{
    return {QStringLiteral("SELECT CAST(NULL AS integer) AS \"%1\", CAST(NULL AS varchar) AS \"DESCRICAO\"").arg(coluna),
            QStringLiteral("UNION ALL"),
            QStringLiteral("SELECT 1, 'Caixaria'"),
            QStringLiteral("UNION ALL"),
            QStringLiteral("SELECT 2, 'Tendal'")};
}

// The test on b comes first, so two empty dates are not earlier than one another. Equal dates give
// false too, so readings with the same time block neither reversal.
bool Anterior(const QDateTime& a, const QDateTime& b)
{
    if (!b.isValid())
        return false;
    return !a.isValid() || a < b;
}

// A final weight at 08:00 with a tare at 09:00 is refused: the later reading has to go first. An
// empty final date beside a filled tare date is refused as well.
std::optional<QString> OrdemBrutoFinal(const QDateTime& dataTara, const QDateTime& dataFinal)
{
    if (Anterior(dataFinal, dataTara))
        return kMsgFinalAntesTara;
    return std::nullopt;
}

std::optional<QString> OrdemBrutoParcial(const QDateTime& dataTara, const QDateTime& dataParcial)
{
    if (Anterior(dataParcial, dataTara))
        return kMsgParcialAntesTara;
    return std::nullopt;
}

std::optional<QString> OrdemTara(bool parcialHabilitado, const QDateTime& dataTara, const QDateTime& dataParcial,
                                 const QDateTime& dataFinal)
{
    // The partial weight is tested first, so its message wins when both weights are later than the
    // tare.
    if (parcialHabilitado && Anterior(dataTara, dataParcial))
        return kMsgTaraAntesParcial;
    if (Anterior(dataTara, dataFinal))
        return kMsgTaraAntesFinal;
    return std::nullopt;
}

detalhe::Visual VisualDoPeso(double peso)
{
    return peso != 0 ? detalhe::Visual::Estorno : detalhe::Visual::Leitura;
}

namespace {
bool vazio(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }
} // namespace

std::optional<Recusa> ValidarEtapas(const Pesagem& p)
{
    if (p.final.peso > 0) {
        if (p.tara == 0)
            return Recusa{kMsgTaraPrimeiro, Foco::BrutoFinal};
        if (vazio(p.final.local))
            return Recusa{QStringLiteral("Informe o Local de Carregamento da \"2ª Pesagem\"."), Foco::Local2};
    }
    if (p.parcial.peso > 0) {
        if (p.tara == 0)
            return Recusa{kMsgTaraPrimeiro, Foco::Tara};
        if (vazio(p.parcial.local))
            return Recusa{QStringLiteral("Informe o Local de Carregamento da \"1ª Pesagem\"."), Foco::Local1};
    }
    // Both must be filled before comparing, because two empty locations would both convert to 0
    // and look equal.
    if (!vazio(p.parcial.local) && !vazio(p.final.local) && p.parcial.local.toInt() == p.final.local.toInt())
        return Recusa{QStringLiteral("A \"1ª Pesagem\" e a \"2ª Pesagem\" não podem ter o mesmo \"Local de "
                                     "carregamento\"."),
                      Foco::Local2};
    return std::nullopt;
}

EstadoBotoes Botoes(const Pesagem& p)
{
    EstadoBotoes e;
    const bool encerrada = !p.encerramento.isNull();
    // After Encerrar the final weight is filled and the first condition fails; the closing date
    // then keeps the button enabled for reopening.
    e.fecharHabilitado = (p.parcial.peso > 0 && p.final.peso == 0) || encerrada;
    e.captionFechar = encerrada ? kCaptionReabrir : kCaptionFechar;
    e.parcialHabilitado = !(p.tara != 0 && p.final.peso != 0);
    return e;
}

Pesagem Encerrar(const Pesagem& p)
{
    Pesagem r = p;
    // Weight, date and location move together and overwrite the final stage; the tare and the
    // closing date stay as they were.
    r.final = p.parcial;
    r.parcial = Etapa{};
    return r;
}

Pesagem Reabrir(const Pesagem& p)
{
    Pesagem r = p;
    r.parcial = p.final;
    r.final = Etapa{};
    return r;
}

EdicaoPesos EdicaoPorItem(std::optional<double> pesoSaida, int permiteAlterar)
{
    EdicaoPesos e;
    // An exit weight of 0 locks all the weights, another value such as 350 locks just the tare,
    // and no item locks nothing.
    if (pesoSaida && *pesoSaida == 0) {
        e.brutos = false;
        e.tara = false;
    } else if (pesoSaida) {
        e.tara = false;
    }
    // Comes last so that a missing right overrides whatever the item left open.
    if (permiteAlterar != 1)
        e = EdicaoPesos{false, false};
    return e;
}

} // namespace embarque
