#pragma once
// What an installer watches while setting up a scale line: the raw bytes as they arrive, the
// frames the framer cuts from them, and the weight and stability each frame parses to with a
// given configuration, exactly as a weighing form would read them. Plain code; the set-up
// dialog's monitor pane shows it.
#include "scale/balanca.h"
#include "scale/checksumtoledo.h"
#include "scale/framer.h"
#include "scale/periferico.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

struct QuadroMonitorado {
    enum class Situacao { Estavel, EmMovimento, Ilegivel, ChecksumInvalido, Longo };
    QByteArray bytes; // as the framer cut it (delimiters and check byte included); empty when Longo
    Situacao situacao = Situacao::Ilegivel;
    double peso = 0;  // the weight read (Estavel, EmMovimento)
};

class TMonitorIndicador {
public:
    // Framing and parsing of the configuration; what was pending or learnt is forgotten.
    void Configurar(const TParametrizacaoPeriferico& p);
    const TParametrizacaoPeriferico& Parametrizacao() const { return parametros_; }
    // The frames completed by these bytes, parsed in order.
    QList<QuadroMonitorado> Receber(QByteArrayView dados);

private:
    TParametrizacaoPeriferico parametros_;
    PacketFramer framer_;
    TChecksumLinha checksum_;
    TBalanca balanca_;
};

// Bytes as text: printable ASCII as it is, control characters by name (<STX>, <CR>, <LF>,
// <ETX>) and the rest as <hh>.
QString BytesImprimiveis(QByteArrayView dados);
// Bytes in hexadecimal, two digits each, separated by blanks.
QString BytesHexadecimais(QByteArrayView dados);
// "Estável", "Em movimento", "Ilegível", "Checksum inválido", "Longo demais".
QString TextoSituacaoQuadro(QuadroMonitorado::Situacao s);
