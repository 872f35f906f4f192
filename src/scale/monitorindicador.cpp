/*
 * Turns raw scale bytes into classified readings for display. Each frame passes from the framer to
 * the checksum object, which decides how much of it is text, and then to the parser for weight and
 * stability. Configurar sets up all three from one parameter record; Receber then adds one result
 * per frame delivered or discarded, keeping their order. The free functions at the end render
 * bytes and outcomes as text for the screen.
 */
#include "scale/monitorindicador.h"

#include "scale/checksumtoledo.h"

void TMonitorIndicador::Configurar(const TParametrizacaoPeriferico& p)
{
    parametros_ = p;
    // A new framer drops pending bytes and old settings, so this has to come before the delimiters
    // and limits are set.
    framer_ = PacketFramer();
    // An unset code gives an empty string and so an empty delimiter, not a zero byte.
    framer_.DefinirDelimitadores(CaractereDelimitador(p.CaracterInicio).toLatin1(),
                                 CaractereDelimitador(p.CaracterFim).toLatin1());
    framer_.ByteAposFim = UsaChecksumToledo(p);
    framer_.MaxQuadro = TamanhoMaximoQuadro(p);
    checksum_.Configurar(UsaChecksumToledo(p), p.ExigeChecksum);
    balanca_ = TBalanca();
    ConfigurarParser(balanca_, p);
}

QList<QuadroMonitorado> TMonitorIndicador::Receber(QByteArrayView dados)
{
    QList<QuadroMonitorado> quadros;
    const auto entregar = [&](QByteArrayView pacote) {
        QuadroMonitorado q;
        q.bytes = pacote.toByteArray();
        const std::optional<qsizetype> tamanho = checksum_.Conferir(pacote);
        // Conferir may have changed whether a check byte is expected, so the framer is told before
        // it cuts the next frame.
        framer_.AguardarByteAposFim = checksum_.AguardarByte();
        if (!tamanho) {
            q.situacao = QuadroMonitorado::Situacao::ChecksumInvalido;
            quadros.append(q);
            return;
        }
        balanca_.processarString(QString::fromLatin1(pacote.data(), *tamanho));
        if (!balanca_.PesoLegivel()) {
            q.situacao = QuadroMonitorado::Situacao::Ilegivel;
        } else {
            q.peso = balanca_.Peso();
            q.situacao = balanca_.PesoEstavel() ? QuadroMonitorado::Situacao::Estavel
                                                : QuadroMonitorado::Situacao::EmMovimento;
        }
        quadros.append(q);
    };
    const auto descartar = [&] {
        QuadroMonitorado q;
        q.situacao = QuadroMonitorado::Situacao::Longo;
        quadros.append(q);
    };
    // Brings the framer in line with the checksum state before the first byte, notably after
    // Configurar has replaced the framer.
    framer_.AguardarByteAposFim = checksum_.AguardarByte();
    framer_.Receber(dados, entregar, descartar);
    return quadros;
}

QString BytesImprimiveis(QByteArrayView dados)
{
    QString s;
    for (char c : dados) {
        // Plain char may be signed; without the cast, 0xE9 would be negative and miss the range
        // tests meant for it.
        const auto u = static_cast<unsigned char>(c);
        switch (u) {
        case 0x02: s += QStringLiteral("<STX>"); break;
        case 0x03: s += QStringLiteral("<ETX>"); break;
        case '\r': s += QStringLiteral("<CR>"); break;
        case '\n': s += QStringLiteral("<LF>"); break;
        default:
            // Two digits padded with zero: 0x05 becomes <05> and 0xE9 becomes <e9>.
            if (u < 0x20 || u >= 0x7F)
                s += QStringLiteral("<%1>").arg(u, 2, 16, QLatin1Char('0'));
            else
                s += QLatin1Char(c);
        }
    }
    return s;
}

QString BytesHexadecimais(QByteArrayView dados)
{
    return QString::fromLatin1(dados.toByteArray().toHex(' ')).toUpper();
}

QString TextoSituacaoQuadro(QuadroMonitorado::Situacao s)
{
    switch (s) {
    case QuadroMonitorado::Situacao::Estavel: return QStringLiteral("Estável");
    case QuadroMonitorado::Situacao::EmMovimento: return QStringLiteral("Em movimento");
    case QuadroMonitorado::Situacao::Ilegivel: return QStringLiteral("Ilegível");
    case QuadroMonitorado::Situacao::ChecksumInvalido: return QStringLiteral("Checksum inválido");
    case QuadroMonitorado::Situacao::Longo: return QStringLiteral("Longo demais");
    }
    return {};
}
