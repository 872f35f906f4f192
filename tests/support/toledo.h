#pragma once
// A Toledo indicator in continuous mode as the tests and benchmarks feed it: STX, status bytes
// A B C, six weight digits, six tare digits, CR; read by the generic parser.
#include "scale/capturabalanca.h"
#include "scale/periferico.h"

#include <QByteArray>

// The configuration that reads such frames; `estavel` is the status-B character of a stable
// reading ('0' on a kg indicator, ' ' as the demo station is configured).
inline TParametrizacaoPeriferico ToledoGenerico(const QString& estavel)
{
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.Balanca = QStringLiteral("TOLEDO");
    p.TipoRotinaBalanca = QStringLiteral("G");
    p.CaracterInicio = 2;
    p.CaracterFim = 13;
    p.PosicoesInicioPeso = 5;
    p.TamanhoString = 6;
    p.PosicoesInicioEstab = 3;
    p.CaracterEstab = estavel;
    p.UtilizaEstabilizacaoBalanca = 1;
    p.BitsSegundos = 9600;
    p.BitsDados = 8;
    p.BitsParada = 1;
    return p;
}

// The same, over TCP to a loopback port.
inline TParametrizacaoPeriferico ToledoLoopback(const QString& estavel, quint16 porta)
{
    TParametrizacaoPeriferico p = ToledoGenerico(estavel);
    p.balancaComunicacao = QStringLiteral("I");
    p.balancaIP = QStringLiteral("127.0.0.1");
    p.balancaIpPortaConfigurada = porta;
    p.balancaIpPorta = qint16(porta);
    return p;
}

// A frame of a kg indicator: status B '0' when stable, '8' (motion bit) while moving.
inline QByteArray QuadroToledo(int peso, bool movimento)
{
    return QByteArray("\x02") + '1' + (movimento ? '8' : '0') + '0' +
           QByteArray::number(peso).rightJustified(6, '0') + "000000\r";
}

// The same frame followed by its checksum byte (two's complement of the 7 low bits of the sum
// of STX..CR), as an indicator set to send one does.
inline QByteArray ComChecksum(const QByteArray& quadro)
{
    int soma = 0;
    for (char c : quadro)
        soma += static_cast<unsigned char>(c);
    return quadro + char((-soma) & 0x7F);
}

// Puts a stable weight on a weighing form's scale as an indicator does: one stable Toledo
// reading through the form's own parser, set to that layout first.
inline void PesoEstavelNaBalanca(TCapturaBalanca& captura, int peso)
{
    captura.objBalanca.PosicaoInicioPeso = 5;
    captura.objBalanca.TamanhoPeso = 6;
    captura.objBalanca.CasasDecimaisPeso = 0;
    captura.objBalanca.UtilizaEstabilizacaoBalanca = 1;
    captura.objBalanca.PosicaoCaracterEstabilizacao = 3;
    captura.objBalanca.CaracterPesoEstavel = QStringLiteral("0");
    captura.ProcessarLeituraBalanca(QString::fromLatin1(QuadroToledo(peso, false)));
}
