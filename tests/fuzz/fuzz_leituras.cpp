// Fuzz target: random settings and random bytes through the packet framer, both reading
// parsers and the text routines they use. Besides sanitizer reports, it stops on any broken
// promise of the framer (delimiters kept at the packet's ends, bounded pending bytes) and of
// the parsers.
#include "scale/balanca.h"
#include "scale/framer.h"
#include "scale/pesagem.h"
#include "scale/textos.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

class Leitor {
public:
    Leitor(const uint8_t* d, size_t n) : d_(d), n_(n) {}
    uint8_t Byte() { return i_ < n_ ? d_[i_++] : 0; }
    int8_t Pequeno() { return static_cast<int8_t>(Byte()); }
    QByteArray Resto() { return QByteArray(reinterpret_cast<const char*>(d_ + i_), qsizetype(n_ - i_)); }

private:
    const uint8_t* d_;
    size_t n_;
    size_t i_ = 0;
};

void Exigir(bool condicao)
{
    if (!condicao)
        __builtin_trap();
}

QByteArray Delimitador(uint8_t escolha, uint8_t caractere)
{
    switch (escolha % 4) {
    case 0: return {};
    case 1: return QByteArray(1, char(caractere));
    case 2: return QByteArray(1, char(caractere)) + char(caractere ^ 0x55);
    default: return QByteArray(1, (caractere & 1) ? '\x02' : '\r');
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Leitor l(data, size);

    PacketFramer framer;
    const uint8_t formaInicio = l.Byte(), caracterInicio = l.Byte();
    const uint8_t formaFim = l.Byte(), caracterFim = l.Byte();
    framer.DefinirDelimitadores(Delimitador(formaInicio, caracterInicio), Delimitador(formaFim, caracterFim));
    framer.MaxPendente = 16 + l.Byte() * 4;

    TBalanca balanca;
    balanca.PosicaoInicioPeso = l.Pequeno();
    balanca.TamanhoPeso = l.Pequeno();
    balanca.CasasDecimaisPeso = l.Byte() % 8;
    balanca.UtilizaEstabilizacaoBalanca = l.Byte() % 3;
    balanca.PosicaoCaracterEstabilizacao = l.Pequeno();
    balanca.CaracterPesoEstavel = QString(QChar(char16_t(l.Byte())));
    balanca.QuantidadeVerificacoesPeso = l.Byte() % 5;
    if (l.Byte() & 1)
        balanca.SeparadorDecimal = u',';

    TParametrizacaoPeriferico p;
    p.Balanca = (l.Byte() & 1) ? QStringLiteral("TOLEDO") : QStringLiteral("LIDER");
    p.CaracterInicio = l.Byte();
    p.CaracterFim = l.Byte();
    p.PosicoesInicioPeso = l.Pequeno();
    p.TamanhoString = l.Pequeno();
    p.NumeroDecimais = l.Byte() % 8;
    p.PosicoesInicioEstab = l.Pequeno();
    p.QuantidadeVerificacaoPeso = l.Byte() % 5;
    p.VariacaoVerificacaoPeso = l.Byte() % 50;
    p.ArmazenaBuffer = l.Byte() & 1;
    p.CaracterEstab = QString(QChar(char16_t(l.Byte())));
    const uint8_t mascara = l.Byte();
    p.MascaraStringPeso = QString::fromLatin1(QByteArray("#,##0.00;(0);'z'").left(mascara % 17));
    TPesagem pesagem;

    // The rest is the line: reads separated by 0xFF bytes.
    const QByteArray linha = l.Resto();
    const QByteArray inicio = framer.StartString();
    const QByteArray fim = framer.StopString();
    for (const QByteArray& leitura : linha.split('\xFF')) {
        framer.Receber(leitura, [&](QByteArrayView pacote) {
            if (!inicio.isEmpty())
                Exigir(pacote.startsWith(inicio));
            if (!fim.isEmpty())
                Exigir(pacote.endsWith(fim));
            if (inicio.isEmpty() && fim.isEmpty())
                Exigir(pacote == QByteArrayView(leitura));

            const QString texto = QString::fromLatin1(pacote.data(), pacote.size());
            balanca.processarString(texto);
            Exigir(balanca.StringProcessada());
            Exigir(balanca.Peso() == balanca.PesoAnterior());

            LerStringBalanca(pesagem, p, texto);
            if (pesagem.LeuString)
                Exigir(pesagem.Peso >= 0 && std::isfinite(pesagem.Peso));

            const QString trecho = ExtrairEntreDelimitadores(u"\x02", u"\r", texto);
            Exigir(trecho.isEmpty() || (trecho.startsWith(u'\x02') && trecho.endsWith(u'\r')));
            (void)FormatarPesoVisor(balanca.Peso(), balanca.CasasDecimaisPeso);
            (void)ConverterNumero(texto, u',');
            (void)TirarEspacos(texto);
        });
        Exigir(framer.Pendente().size() <= framer.MaxPendente);
    }

    // The picture-mask formatter with a mask made of the line itself.
    const QString comoMascara = QString::fromLatin1(linha.left(40));
    (void)FormatarMascaraNumerica(double(int8_t(caracterFim)) * 37.25, comoMascara);
    return 0;
}
