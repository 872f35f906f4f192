#include "scale/balanca.h"

#include "scale/periferico.h"

#include "scale/textos.h"

#include <QVarLengthArray>
#include <cmath>

TBalanca::TBalanca() : SeparadorDecimal(SeparadoresNumericos::Atuais().decimal) {}

std::optional<double> TBalanca::CampoPeso(QStringView leitura) const noexcept
{
    // The weight field, counted in the reading with every CR and LF left out. A field that
    // ends before its configured length belongs to a frame cut short: it cannot be read.
    QVarLengthArray<QChar, 64> campo;
    if (TamanhoPeso <= 0)
        return std::nullopt;
    {
        const qsizetype inicio = PosicaoInicioPeso < 1 ? 1 : PosicaoInicioPeso;
        const qsizetype fim = inicio + TamanhoPeso; // exclusive
        qsizetype pos = 0;
        for (QChar c : leitura) {
            if (c == u'\r' || c == u'\n')
                continue;
            ++pos;
            if (pos >= fim)
                break;
            if (pos >= inicio)
                campo.append(c);
        }
        if (campo.size() < TamanhoPeso)
            return std::nullopt;
    }

    auto removerPrimeiro = [&](QChar alvo) {
        for (qsizetype k = 0; k < campo.size(); ++k)
            if (campo[k] == alvo) {
                campo.remove(k);
                return;
            }
    };
    removerPrimeiro(u',');
    removerPrimeiro(u'.');

    // Digits and blanks with at most one more dot; anything else (a sign, letters) means
    // the field cannot be read.
    bool pontoVisto = false;
    for (QChar c : campo) {
        if ((c >= u'0' && c <= u'9') || c == u' ')
            continue;
        if (c == u'.' && !pontoVisto) {
            pontoVisto = true;
            continue;
        }
        return std::nullopt;
    }

    const std::optional<double> valor =
        ConverterNumero(QStringView(campo.constData(), campo.size()), SeparadorDecimal);
    if (!valor)
        return std::nullopt;
    const int casas = CasasDecimaisPeso;
    if (casas == 0)
        return *valor;
    static const double potencias[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    return *valor / (casas > 0 && casas <= 10 ? potencias[casas] : std::pow(10.0, casas));
}

void TBalanca::processarString(QStringView stringBalanca) noexcept
{
    FStringProcessada = false;
    const std::optional<double> campo = CampoPeso(stringBalanca);
    FPesoLegivel = campo.has_value();
    // An unreadable field shows the previous weight, but it is no evidence of that weight:
    // it is never stable and it breaks a run of repeats.
    FPeso = campo.value_or(FPesoAnterior);

    if (FPesoLegivel && FPeso == FPesoAnterior)
        ++QuantidadeVezesPesoVerificado;
    else
        QuantidadeVezesPesoVerificado = 0;

    bool estavel;
    if (!FPesoLegivel)
        estavel = false;
    else if (UtilizaEstabilizacaoBalanca == 1 &&
        Copiar(stringBalanca, PosicaoCaracterEstabilizacao, 1) == QStringView(CaracterPesoEstavel))
        estavel = true;
    else if (UtilizaEstabilizacaoBalanca != 0)
        estavel = false;
    else
        estavel = QuantidadeVezesPesoVerificado >= QuantidadeVerificacoesPeso;
    if (QuantidadeVerificacoesPeso == 0 && UtilizaEstabilizacaoBalanca == 0)
        estavel = false;

    FPesoEstavel = estavel;
    FPesoAnterior = FPeso;
    FPesoEstavelAnterior = FPesoEstavel;
    FStringProcessada = true;
}

void ConfigurarParser(TBalanca& b, const TParametrizacaoPeriferico& p)
{
    b.PosicaoCaracterEstabilizacao = qint16(p.PosicoesInicioEstab);
    b.CaracterPesoEstavel = p.CaracterEstab;
    b.PosicaoInicioPeso = qint16(p.PosicoesInicioPeso);
    b.TamanhoPeso = qint16(p.TamanhoString);
    b.CasasDecimaisPeso = qint16(p.NumeroDecimais);
    b.UtilizaEstabilizacaoBalanca = qint16(p.UtilizaEstabilizacaoBalanca);
    b.QuantidadeVerificacoesPeso = qint16(p.QuantidadeVerificacaoPeso);
}
