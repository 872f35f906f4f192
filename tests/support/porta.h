#pragma once
// A loopback port for a test's own indicator or simulator.
#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>

// Each test program starts from its own base (tests/CMakeLists.txt sets it).
#ifndef BALANCAO_PORTA_BASE
#define BALANCAO_PORTA_BASE 20000
#endif

// Listens on loopback on a port the 16-bit configuration field can hold (the kernel's ephemeral
// ports start above 32767). `semente` spreads the tests that ctest runs at the same time over
// the ports from the program's base up to the field's limit; by default the process id.
inline bool EscutarPortaBaixa(QTcpServer& servidor, qint64 semente)
{
    constexpr int base = BALANCAO_PORTA_BASE;
    constexpr int kTentativas = 200;
    constexpr int kMaior = 32767;
    static_assert(base > 1024 && base + kTentativas < kMaior);
    constexpr int faixa = (kMaior - kTentativas - base) / 2;
    const int inicio = base + int((semente % faixa + faixa) % faixa) * 2;
    for (int porta = inicio; porta < inicio + kTentativas; ++porta)
        if (servidor.listen(QHostAddress::LocalHost, quint16(porta)))
            return true;
    return false;
}

inline bool EscutarPortaBaixa(QTcpServer& servidor)
{
    return EscutarPortaBaixa(servidor, QCoreApplication::applicationPid());
}
