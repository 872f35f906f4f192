// An indicator that floods its line: memory and the event loop while the weighing form's capture
// reads it. A writer thread sends `megas` MB of valid Toledo frames as fast as the line takes
// them (moving weights), then a stable 12 345 kg; the form's capture reads the line on the UI
// thread, where a 1 ms timer measures the longest stall. Memory: the growth of the process's
// peak resident size over its size before the flood (/proc/self/clear_refs resets the peak).
// Beside each capture path, its floor in the same run: the same flood read by a bare socket or
// serial port that discards what it reads.
//   bench_scale_flood [megas=100] [vezes=3] [cenario]
// `cenario` (tcp-cru, tcp, pty-cru, pty) runs one path alone: memory freed by an earlier path
// stays resident and would hide a later path's growth, so memory is compared across fresh
// processes (the parade of all four in one process still compares the stalls).
#include "monitorlaco.h"
#include "framework/forms/prompt.h"
#include "scale/capturabalanca.h"
#include "support/porta.h"
#include "support/toledo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPesoFinal = 12345;

bool EsperarAte(const std::function<bool()>& pronto, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pronto()) {
        if (t.elapsed() >= ms)
            return false;
        QEventLoop laco;
        QTimer::singleShot(2, &laco, &QEventLoop::quit);
        laco.exec();
    }
    return true;
}


// Resident and peak resident size of this process, kB.
qint64 StatusKb(const char* campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(campo))
            return l.mid(qstrlen(campo)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
void ZerarPico()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Writes everything to a non-blocking descriptor, waiting for room.
bool EscreverTudo(int fd, const char* dados, size_t n)
{
    while (n > 0) {
        const ssize_t k = ::write(fd, dados, n);
        if (k > 0) {
            dados += k;
            n -= size_t(k);
            continue;
        }
        if (k < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
    }
    return true;
}

// The flood: `megas` MB of moving frames, then the stable final weight a few times.
void Inundar(int fd, int megas)
{
    QByteArray bloco;
    for (int i = 0; bloco.size() < 64 * 1024; ++i)
        bloco += QuadroToledo(20000 + i % 5000, true);
    const qint64 total = qint64(megas) * 1024 * 1024;
    for (qint64 enviado = 0; enviado < total; enviado += bloco.size())
        if (!EscreverTudo(fd, bloco.constData(), size_t(bloco.size())))
            return;
    const QByteArray fim = QuadroToledo(kPesoFinal, false);
    for (int i = 0; i < 20; ++i) {
        EscreverTudo(fd, fim.constData(), size_t(fim.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

struct Medida {
    double parada = -1; // longest stall, ms
    double picoMb = -1; // peak resident growth, MB
};

// Runs the flood into `fd` on a thread while the event loop serves the reader until `pronto`.
Medida Medir(int fd, int megas, const std::function<bool()>& pronto)
{
    Medida m;
    const qint64 antes = StatusKb("VmRSS:");
    ZerarPico();
    MonitorLaco monitor;
    monitor.Iniciar();
    std::thread escritor([fd, megas] { Inundar(fd, megas); });
    const bool ok = EsperarAte(pronto, 600'000);
    m.parada = monitor.Parar();
    escritor.join();
    m.picoMb = double(StatusKb("VmHWM:") - antes) / 1024.0;
    if (!ok)
        m.parada = -1;
    return m;
}

// --- TCP: the capture (or the floor) connects to a loopback server whose accepted descriptor
// the writer thread floods.
Medida Tcp(int megas, bool captura)
{
    QTcpServer servidor;
    if (!EscutarPortaBaixa(servidor))
        return {};
    QWidget form;
    TCapturaBalanca c(TCapturaBalanca::Formulario::Pesagem, &form);
    QTcpSocket cru;
    qint64 lidosCru = 0;
    QObject::connect(&cru, &QTcpSocket::readyRead, [&] { lidosCru += cru.readAll().size(); });
    if (captura) {
        c.DefinirParametrizacao(ToledoLoopback(QStringLiteral("0"), servidor.serverPort()));
        c.ExibirFormularioPesagem(QVariant());
    } else {
        cru.connectToHost(QHostAddress::LocalHost, servidor.serverPort());
    }
    if (!EsperarAte([&] { return servidor.hasPendingConnections(); }, 5000))
        return {};
    QTcpSocket* lado = servidor.nextPendingConnection();
    const int fd = ::dup(int(lado->socketDescriptor()));
    const qint64 esperado = qint64(megas) * 1024 * 1024;
    Medida m = Medir(fd, megas, [&] {
        return captura ? c.PesoAtual() == kPesoFinal : lidosCru >= esperado;
    });
    ::close(fd);
    c.FecharFormulario();
    return m;
}

// --- serial: a pseudo-terminal; the writer floods its master side.
Medida Serial(int megas, bool captura)
{
    const int mestre = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (mestre < 0 || grantpt(mestre) != 0 || unlockpt(mestre) != 0)
        return {};
    const QString escravo = QString::fromLatin1(ptsname(mestre));
    {
        const int fd = ::open(ptsname(mestre), O_RDWR | O_NOCTTY);
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
        ::close(fd);
    }
    QWidget form;
    TCapturaBalanca c(TCapturaBalanca::Formulario::Pesagem, &form);
    QSerialPort cru;
    qint64 lidosCru = 0;
    QObject::connect(&cru, &QSerialPort::readyRead, [&] { lidosCru += cru.readAll().size(); });
    if (captura) {
        TParametrizacaoPeriferico p = ToledoGenerico(QStringLiteral("0"));
        p.balancaComunicacao = QStringLiteral("S");
        p.PortaComunicacao = escravo;
        p.TempoSemLeitura = 60'000;
        c.DefinirParametrizacao(p);
        c.ExibirFormularioPesagem(QVariant());
    } else {
        cru.setPortName(escravo);
        if (!cru.open(QIODevice::ReadWrite))
            return {};
    }
    const qint64 esperado = qint64(megas) * 1024 * 1024;
    Medida m = Medir(mestre, megas, [&] {
        return captura ? c.PesoAtual() == kPesoFinal : lidosCru >= esperado;
    });
    c.FecharFormulario();
    cru.close();
    ::close(mestre);
    return m;
}

void Relatar(const char* nome, std::vector<Medida> v)
{
    std::vector<double> paradas, picos;
    for (const Medida& m : v)
        if (m.parada >= 0) {
            paradas.push_back(m.parada);
            picos.push_back(m.picoMb);
        }
    if (paradas.empty()) {
        std::printf("%-22s  no run completed\n", nome);
        return;
    }
    std::sort(paradas.begin(), paradas.end());
    std::sort(picos.begin(), picos.end());
    std::printf("%-22s  longest stall: median %6.1f ms, max %6.1f ms   peak RSS growth: median %6.1f MB, max %6.1f MB  (%zu runs)\n",
                nome, paradas[paradas.size() / 2], paradas.back(), picos[picos.size() / 2], picos.back(),
                paradas.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const int megas = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    const int vezes = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    PromptScript semCaixas;
    std::printf("flood of %d MB of valid moving frames, then a stable weight\n", megas);

    const QByteArray so = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    auto roda = [&](const char* nome, const char* rotulo, const std::function<Medida()>& f) {
        if (!so.isEmpty() && so != nome)
            return;
        std::vector<Medida> v;
        for (int i = 0; i < vezes; ++i)
            v.push_back(f());
        Relatar(rotulo, v);
    };
    roda("tcp-cru", "tcp  floor (discard)", [&] { return Tcp(megas, false); });
    roda("tcp", "tcp  capture", [&] { return Tcp(megas, true); });
    roda("pty-cru", "pty  floor (discard)", [&] { return Serial(megas, false); });
    roda("pty", "pty  capture", [&] { return Serial(megas, true); });
    std::printf("message boxes shown: %lld\n", static_cast<long long>(semCaixas.records().size()));
    return 0;
}
