#include "scale/monitorindicador.h"

#include "scale/checksumtoledo.h"

void TMonitorIndicador::Configurar(const TParametrizacaoPeriferico& p)
{
    parametros_ = p;
    framer_ = PacketFramer();
    framer_.DefinirDelimitadores(CaractereDelimitador(p.CaracterInicio).toLatin1(),
                                 CaractereDelimitador(p.CaracterFim).toLatin1());
    framer_.ByteAposFim = UsaChecksumToledo(p);
    balanca_ = TBalanca();
    ConfigurarParser(balanca_, p);
}

QList<QuadroMonitorado> TMonitorIndicador::Receber(QByteArrayView dados)
{
    QList<QuadroMonitorado> quadros;
    framer_.Receber(dados, [&](QByteArrayView pacote) {
        QuadroMonitorado q;
        q.bytes = pacote.toByteArray();
        QString texto = QString::fromLatin1(pacote.data(), pacote.size());
        if (framer_.ByteAposFim) {
            std::optional<QString> quadro = ConferirChecksumToledo(texto, framer_.ByteAposFimVisto());
            if (!quadro) {
                q.situacao = QuadroMonitorado::Situacao::ChecksumInvalido;
                quadros.append(q);
                return;
            }
            texto = std::move(*quadro);
        }
        balanca_.processarString(texto);
        if (!balanca_.PesoLegivel()) {
            q.situacao = QuadroMonitorado::Situacao::Ilegivel;
        } else {
            q.peso = balanca_.Peso();
            q.situacao = balanca_.PesoEstavel() ? QuadroMonitorado::Situacao::Estavel
                                                : QuadroMonitorado::Situacao::EmMovimento;
        }
        quadros.append(q);
    });
    return quadros;
}

QString BytesImprimiveis(QByteArrayView dados)
{
    QString s;
    for (char c : dados) {
        const auto u = static_cast<unsigned char>(c);
        switch (u) {
        case 0x02: s += QStringLiteral("<STX>"); break;
        case 0x03: s += QStringLiteral("<ETX>"); break;
        case '\r': s += QStringLiteral("<CR>"); break;
        case '\n': s += QStringLiteral("<LF>"); break;
        default:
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
    }
    return {};
}
