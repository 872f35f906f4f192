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
// ports start above 32767). The process id spreads the tests that ctest runs at the same time
// over the ports from the program's base up to the field's limit.
inline bool EscutarPortaBaixa(QTcpServer& servidor)
{
    constexpr int base = BALANCAO_PORTA_BASE;
    constexpr int kTentativas = 200;
    constexpr int kMaior = 32767;
    const int faixa = (kMaior - kTentativas - base) / 2;
    const int inicio = base + int(QCoreApplication::applicationPid() % faixa) * 2;
    for (int porta = inicio; porta < inicio + kTentativas; ++porta)
        if (servidor.listen(QHostAddress::LocalHost, quint16(porta)))
            return true;
    return false;
}
