#include "scale/pesagem.h"

#include "scale/textos.h"

#include <cmath>

namespace {

// Position (1-based) of `c` in `texto`, 0 when absent; a character code of 0 means none.
qsizetype Posicao(int codigo, QStringView texto)
{
    if (codigo <= 0 || codigo > 0xFFFF)
        return 0;
    return texto.indexOf(QChar(char16_t(codigo))) + 1;
}

QStringView Caractere(int codigo, char16_t& armazenamento)
{
    if (codigo <= 0 || codigo > 0xFFFF)
        return {};
    armazenamento = char16_t(codigo);
    return QStringView(&armazenamento, 1);
}

// A weight text that can be read: its full length, and nothing but digits and the blanks,
// points and commas an indicator formats a weight with.
bool TextoLegivel(QStringView texto, int tamanho)
{
    if (texto.size() < tamanho)
        return false;
    for (QChar c : texto)
        if (!((c >= u'0' && c <= u'9') || c == u' ' || c == u'.' || c == u','))
            return false;
    return true;
}

// The digits of the weight text as a number; false when there are none or too many.
bool ValorDosDigitos(QStringView texto, double& valor)
{
    unsigned long long n = 0;
    int digitos = 0;
    for (QChar c : texto) {
        if (c < u'0' || c > u'9')
            continue;
        if (++digitos > 18)
            return false;
        n = n * 10 + (c.unicode() - u'0');
    }
    if (digitos == 0)
        return false;
    valor = double(n);
    return true;
}

} // namespace

void LerStringBalanca(TPesagem& pesagem, const TParametrizacaoPeriferico& p, const QString& pacote)
{
    pesagem.EstabilizadoModulo = false;
    pesagem.EstabilizadoSistema = false;
    pesagem.LeuString = false;
    pesagem.LeituraIlegivel = false;

    const bool toledo = p.Balanca == QLatin1String("TOLEDO");
    const bool lider = p.Balanca == QLatin1String("LIDER");
    if (!toledo && !lider)
        return;

    if (p.ArmazenaBuffer)
        pesagem.StringLida.append(pacote);
    else
        pesagem.StringLida = pacote;

    QStringView origem = pesagem.StringLida;
    if (lider) {
        char16_t ini, fim;
        origem = ExtrairEntreDelimitadoresView(Caractere(p.CaracterInicio, ini),
                                               Caractere(p.CaracterFim, fim), origem);
    }

    const qsizetype ini = Posicao(p.CaracterInicio, origem);
    const qsizetype fim = Posicao(p.CaracterFim, origem);
    if (ini >= fim)
        return; // no complete reading yet: keep what was gathered

    const QStringView textoPeso = Copiar(origem, ini + p.PosicoesInicioPeso, p.TamanhoString);
    const qsizetype posicaoEstab = ini + p.PosicoesInicioEstab;

    if (!TextoLegivel(textoPeso, p.TamanhoString)) {
        // A reading that cannot be read is no evidence of any weight: it produces none and
        // breaks the run of agreeing readings.
        pesagem.LeituraIlegivel = true;
        pesagem.LeiturasIdenticas = 0;
        pesagem.StringLida.clear();
        return;
    }

    double peso = 0;
    double digitos = 0;
    if (ValorDosDigitos(textoPeso, digitos)) {
        peso = p.NumeroDecimais == 0 ? digitos : digitos / std::pow(10.0, p.NumeroDecimais);
        pesagem.LeuString = true;
    }

    if (peso >= pesagem.Peso - p.VariacaoVerificacaoPeso &&
        peso <= pesagem.Peso + p.VariacaoVerificacaoPeso && peso > 0)
        ++pesagem.LeiturasIdenticas;
    else
        pesagem.LeiturasIdenticas = 0;

    pesagem.EstabilizadoSistema = pesagem.LeiturasIdenticas >= p.QuantidadeVerificacaoPeso;
    pesagem.EstabilizadoModulo = Copiar(pacote, posicaoEstab, 1) == QStringView(p.CaracterEstab);

    pesagem.Peso = peso;
    if (std::optional<QString> tela = FormatarMascaraNumerica(peso, p.MascaraStringPeso))
        pesagem.PesoTela = std::move(*tela);
    pesagem.StringLida.clear();
}
