/*
 * Produces the readings a scale indicator would send, so the reading side can be run without a
 * scale. CenarioCaminhao turns elapsed seconds into a weight and a stability flag, MontarLeitura
 * turns such a sample into the bytes of the chosen format, and InterpretarComando parses the lines
 * typed to steer the simulation. The scenario keeps no running state: the same seed, settings and
 * time give the same sample.
 */
#include "scale/simulador.h"

#include <QRegularExpression>
#include <cmath>

namespace {

const QRegularExpression& Campos()
{
    // Shared by Generico and ErroNoModelo, so both agree on what a field is. Braces holding
    // something else, such as {X} or {P123}, do not match and are sent as literal text.
    static const QRegularExpression re(QStringLiteral("\\{(STX|ETX|CR|LF|S|[PBT][0-9]{1,2})\\}"));
    return re;
}

qint64 Digitos(double valor, int casas)
{
    // Fixed-point digits without the sign: -12.34 with 2 places gives 1234. The callers show the
    // sign in their own way.
    return std::llround(std::fabs(valor) * std::pow(10.0, casas));
}

QByteArray Preenchido(qint64 n, int largura, char preenchimento)
{
    QByteArray s = QByteArray::number(n);
    if (s.size() > largura)
        return QByteArray(largura, '9'); // over capacity: the field is full
    return QByteArray(largura - s.size(), preenchimento) + s;
}

QByteArray Toledo(const FormatoLeitura& f, double peso, bool estavel, double tara)
{
    const int casas = qBound(0, f.casasDecimais, 5);
    const qint64 digitos = Digitos(peso, casas);
    const bool foraDaFaixa = digitos > 999999;
    // The low three bits carry the decimal places plus 2, which is why the places are limited to
    // 5. With none the byte is 0x2A, '*'; with two it is 0x2C, ','.
    const char swa = char(0x20 | 0x08 | (2 + casas));
    // Flags add up on 0x20. With bitKg set, a stable positive weight gives 0x30, '0'; motion makes
    // it 0x38, '8', and a stable negative weight 0x32, '2'. The sign travels only here, as the
    // digits have none.
    const char swb = char(0x20 | (f.bitKg ? 0x10 : 0) | (estavel ? 0 : 0x08) | (foraDaFaixa ? 0x04 : 0) |
                          (peso < 0 ? 0x02 : 0));
    const char swc = char(0x20);
    QByteArray q;
    q.reserve(19);
    q.append('\x02').append(swa).append(swb).append(swc);
    q.append(Preenchido(qMin<qint64>(digitos, 999999), 6, '0'));
    q.append(Preenchido(qMin<qint64>(Digitos(tara, casas), 999999), 6, '0'));
    q.append('\r');
    if (f.checksum) {
        int soma = 0;
        for (char c : q)
            soma += static_cast<unsigned char>(c);
        // Chosen so that the frame and this byte add up to a multiple of 128. For a stable 12340
        // kg with bitKg, no decimals and no tare the bytes sum to 723, the checksum is 45, and the
        // total is 768.
        q.append(char((-soma) & 0x7F));
    }
    return q;
}

QByteArray Generico(const FormatoLeitura& f, double peso, bool estavel, double tara)
{
    const int casas = qBound(0, f.casasDecimais, 5);
    QByteArray saida;
    const QString& m = f.modelo;
    qsizetype pos = 0;
    QRegularExpressionMatchIterator it = Campos().globalMatch(m);
    while (it.hasNext()) {
        const QRegularExpressionMatch c = it.next();
        // Copies the literal text between the previous field and this one.
        saida.append(m.mid(pos, c.capturedStart() - pos).toLatin1());
        pos = c.capturedEnd();
        const QString campo = c.captured(1);
        if (campo == QLatin1String("STX"))
            saida.append('\x02');
        else if (campo == QLatin1String("ETX"))
            saida.append('\x03');
        else if (campo == QLatin1String("CR"))
            saida.append('\r');
        else if (campo == QLatin1String("LF"))
            saida.append('\n');
        else if (campo == QLatin1String("S"))
            saida.append(QString(estavel ? f.caracterEstavel : f.caracterMovimento).toLatin1());
        else {
            const int largura = campo.mid(1).toInt();
            const double valor = campo[0] == u'T' ? tara : peso;
            const qint64 n = Digitos(valor, casas);
            QByteArray texto = campo[0] == u'B' ? Preenchido(n, largura, ' ') : Preenchido(n, largura, '0');
            // In a blank-filled field the minus takes the last blank before the digits: -50 in
            // {B6} becomes "   -50". In a zero-filled one it takes the first character: {P6} gives
            // "-00050". The width test keeps the index out of an empty array.
            if (valor < 0 && largura > 0)
                texto[campo[0] == u'B' ? qMax<qsizetype>(0, texto.lastIndexOf(' ')) : 0] = '-';
            saida.append(texto);
        }
    }
    saida.append(m.mid(pos).toLatin1());
    return saida;
}

QByteArray StGs(const FormatoLeitura& f, double peso, bool estavel)
{
    const int casas = qBound(0, f.casasDecimais, 5);
    QByteArray valor = QByteArray::number(std::fabs(peso), 'f', casas);
    // The seven characters include the decimal point. With 2 places, 12340.50 needs eight, so
    // "9999.99" is sent under the OL header, which takes precedence over ST and US.
    const bool foraDaFaixa = valor.size() > 7;
    if (foraDaFaixa)
        valor = casas > 0 ? QByteArray(7 - casas - 1, '9') + '.' + QByteArray(casas, '9') : QByteArray(7, '9');
    valor = QByteArray(7 - valor.size(), '0') + valor;
    const char* cabecalho = foraDaFaixa ? "OL" : estavel ? "ST" : "US";
    return QByteArray(cabecalho) + ",GS," + (peso < 0 ? '-' : '+') + valor + "kg\r\n";
}

// A small, seedable hash (splitmix-style) so the scenario is the same on every run.
quint32 Misturar(quint32 x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

double Uniforme(quint32 semente, quint32 a, quint32 b)
{
    // The second number is hashed before it is combined with the first, so swapping the two gives
    // another value. Dividing by 2 to the power 32 keeps the result from 0 up to, but not
    // including, 1.
    return Misturar(semente ^ Misturar(a * 0x9E3779B9U ^ Misturar(b))) / 4294967296.0;
}

} // namespace

std::optional<QString> ErroNoModelo(const QString& modelo)
{
    if (modelo.isEmpty())
        return QStringLiteral("modelo vazio");
    bool temPeso = false;
    QRegularExpressionMatchIterator it = Campos().globalMatch(modelo);
    while (it.hasNext()) {
        const QString campo = it.next().captured(1);
        if (campo.startsWith(u'P') || campo.startsWith(u'B')) {
            temPeso = true;
            // The pattern admits {P0} and {B00}, which would send no digits at all.
            if (campo.mid(1).toInt() < 1)
                return QStringLiteral("campo de peso sem largura: {%1}").arg(campo);
        }
    }
    if (!temPeso)
        return QStringLiteral("o modelo não tem campo de peso ({P<n>} ou {B<n>})");
    // Generico writes the model as Latin-1, where a character above 0xFF has no byte of its own.
    for (QChar c : modelo)
        if (c.unicode() > 0xFF)
            return QStringLiteral("caractere fora de Latin-1: %1").arg(c);
    return std::nullopt;
}

QByteArray MontarLeitura(const FormatoLeitura& formato, double peso, bool estavel, double tara)
{
    switch (formato.tipo) {
    case FormatoLeitura::Tipo::Toledo: return Toledo(formato, peso, estavel, tara);
    case FormatoLeitura::Tipo::StGs: return StGs(formato, peso, estavel);
    case FormatoLeitura::Tipo::Generico: break;
    }
    // Generico is called outside the switch, so it also serves a type value that matches no case.
    // The StGs line has no tare field, so the tare is dropped there.
    return Generico(formato, peso, estavel, tara);
}

// A resolution of zero or less becomes 1, because the weights are divided by it.
CenarioCaminhao::CenarioCaminhao(quint32 semente, double ruido, double resolucao)
    : ruidoKg(ruido), resolucaoKg(resolucao > 0 ? resolucao : 1), semente_(semente)
{
}

double CenarioCaminhao::PesoAlvo(int ciclo) const
{
    // Loaded and empty trucks alike: 8 t to 48 t, on the indicator's resolution.
    const double bruto = 8000 + 40000 * Uniforme(semente_, quint32(ciclo), 1);
    return std::round(bruto / resolucaoKg) * resolucaoKg;
}

double CenarioCaminhao::Ruido(int ciclo, long passo) const
{
    // Spreads the random value over plus or minus ruidoKg. The offset of 7 keeps the noise inputs
    // clear of the 1 that PesoAlvo uses for the same cycle.
    return ruidoKg * (2 * Uniforme(semente_, quint32(ciclo), quint32(passo) + 7) - 1);
}

Amostra CenarioCaminhao::Em(double segundos) const
{
    // Phases of one cycle (seconds): empty 4, driving on 4, settling 3, stable 8, driving
    // off 4, empty 3.
    if (segundos < 0)
        segundos = 0;
    // The cycle number picks the truck's weight and t is the position within that cycle.
    const int ciclo = int(segundos / kDuracaoCiclo);
    const double t = segundos - ciclo * kDuracaoCiclo;
    const double alvo = PesoAlvo(ciclo);
    const long passo = long(segundos * 20); // noise changes 20 times a second
    // Noise at the start or end of a ramp could push the weight below zero, so it is cut off
    // there.
    auto arredondar = [&](double v) { return std::max(0.0, std::round(v / resolucaoKg) * resolucaoKg); };

    if (t < 4)
        return {0, true};
    if (t < 8) { // axles arrive one after another: a rising, overshooting ramp
        const double f = (t - 4) / 4;
        // Ends 4 % above the target, where the swing of the next phase begins: for 20000 kg both
        // give 20800 at 8 seconds, apart from noise.
        return {arredondar(alvo * 1.04 * f + Ruido(ciclo, passo)), false};
    }
    if (t < 11) { // damped swing around the final weight
        const double u = t - 8;
        // Swings 1.2 times a second and fades: for 20000 kg the amplitude drops from 800 kg to
        // about 9 kg in the 3 seconds of this phase, so the step to the stable weight is small.
        const double balanco = 0.04 * alvo * std::exp(-1.5 * u) * std::cos(2 * M_PI * 1.2 * u);
        return {arredondar(alvo + balanco + Ruido(ciclo, passo) * std::exp(-u)), false};
    }
    if (t < 19)
        return {alvo, true};
    if (t < 23) {
        const double f = 1 - (t - 19) / 4;
        return {arredondar(alvo * f + Ruido(ciclo, passo)), false};
    }
    return {0, true};
}

ComandoSimulador InterpretarComando(const QString& linha)
{
    ComandoSimulador c;
    const QStringList partes = linha.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // A blank line returns the command as constructed, with no error text.
    if (partes.isEmpty())
        return c;
    const QString nome = partes[0].toLower();
    auto comValor = [&](ComandoSimulador::Tipo tipo, bool naoNegativo) {
        if (partes.size() != 2) {
            c.tipo = ComandoSimulador::Tipo::Invalido;
            c.erro = QStringLiteral("'%1' pede um número").arg(nome);
            return;
        }
        bool ok = false;
        double v = partes[1].toDouble(&ok);
        // The decimal comma is tried only when the text fails as it stands: "12,5" is read as
        // 12.5.
        if (!ok)
            v = QString(partes[1]).replace(u',', u'.').toDouble(&ok);
        if (!ok || !std::isfinite(v) || (naoNegativo && v < 0)) {
            c.tipo = ComandoSimulador::Tipo::Invalido;
            c.erro = QStringLiteral("número inválido: %1").arg(partes[1]);
            return;
        }
        c.tipo = tipo;
        c.valor = v;
    };
    using T = ComandoSimulador::Tipo;
    if (nome == QLatin1String("peso") || nome == QLatin1String("p"))
        comValor(T::Peso, false);
    else if (nome == QLatin1String("tara") || nome == QLatin1String("t"))
        comValor(T::Tara, true);
    else if (nome == QLatin1String("taxa"))
        comValor(T::Taxa, true);
    else if (nome == QLatin1String("ruido") || nome == QLatin1String("ruído"))
        comValor(T::Ruido, true);
    else if (partes.size() == 1 && (nome == QLatin1String("movimento") || nome == QLatin1String("m")))
        c.tipo = T::Movimento;
    else if (partes.size() == 1 && (nome == QLatin1String("estavel") || nome == QLatin1String("estável") || nome == QLatin1String("e")))
        c.tipo = T::Estavel;
    else if (partes.size() == 1 && (nome == QLatin1String("cenario") || nome == QLatin1String("cenário") || nome == QLatin1String("c")))
        c.tipo = T::Cenario;
    else if (partes.size() == 1 && nome == QLatin1String("pausa"))
        c.tipo = T::Pausa;
    else if (partes.size() == 1 && nome == QLatin1String("retoma"))
        c.tipo = T::Retoma;
    else if (partes.size() == 1 && (nome == QLatin1String("ajuda") || nome == QLatin1String("?")))
        c.tipo = T::Ajuda;
    else if (partes.size() == 1 && (nome == QLatin1String("sair") || nome == QLatin1String("q")))
        c.tipo = T::Sair;
    else {
        // Also catches a known word with something extra after it: "pausa 5" ends here, since
        // words without a value must stand alone.
        c.tipo = T::Invalido;
        c.erro = QStringLiteral("comando desconhecido: %1 (digite ajuda)").arg(linha.trimmed());
    }
    // comValor has already refused negative rates, so this catches zero.
    if (c.tipo == T::Taxa && c.valor <= 0) {
        c.tipo = T::Invalido;
        c.erro = QStringLiteral("a taxa deve ser maior que zero");
    }
    return c;
}

// The text is separate from the parser, so a command added to InterpretarComando needs its line
// here too.
QString AjudaComandos()
{
    return QStringLiteral(
        "comandos:\n"
        "  peso N     (p N)  peso fixo de N kg, estável (modo manual)\n"
        "  movimento  (m)    o peso manual passa a oscilar (em movimento)\n"
        "  estavel    (e)    o peso manual volta a ficar estável\n"
        "  cenario    (c)    volta ao cenário do caminhão\n"
        "  tara N     (t N)  tara enviada nas leituras Toledo\n"
        "  taxa N            leituras por segundo\n"
        "  ruido N           ruído em kg enquanto o peso se move\n"
        "  pausa             para de enviar leituras (indicador desligado)\n"
        "  retoma            volta a enviar leituras\n"
        "  ajuda      (?)    esta lista\n"
        "  sair       (q)    encerra\n");
}
