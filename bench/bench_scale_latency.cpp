// Latency of the serial capture path: from a Toledo frame written into a pseudo-terminal to
// the weighing form's Numero updated (TempoEspera 0). Prints median, 99th percentile and
// maximum over the readings, in milliseconds.
//   bench_scale_latency [readings=3000]
#include "framework/forms/prompt.h"
#include "scale/capturabalanca.h"
#include "support/toledo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// Builds a 17-byte frame: STX, an asterisk, two blanks, the weight zero-padded to six digits, six
// zeros and CR. Weight 10030 travels as 010030.
QByteArray Quadro(int peso)
{
    return QByteArray("\x02*  ") + QByteArray::number(peso).rightJustified(6, '0') + "000000\r";
}

double Percentil(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt is told of the program name alone, so the readings argument stays ours. QApplication
    // keeps a reference to this count, hence static storage.
    static int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const int leituras = argc > 1 ? std::max(10, atoi(argv[1])) : 3000;

    const int mestre = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (mestre < 0 || grantpt(mestre) != 0 || unlockpt(mestre) != 0) {
        std::perror("posix_openpt");
        return 1;
    }
    // ptsname returns a static buffer, so the name is copied at once.
    const QString escravo = QString::fromLatin1(ptsname(mestre));

    PromptScript semCaixas;
    QWidget form;
    TCapturaBalanca captura(TCapturaBalanca::Formulario::Pesagem, &form);
    TParametrizacaoPeriferico p = ToledoGenerico(QStringLiteral(" "));
    p.balancaComunicacao = QStringLiteral("S");
    p.PortaComunicacao = escravo;
    p.TempoEspera = 0;
    captura.DefinirParametrizacao(p);
    captura.ExibirFormularioPesagem(QVariant());
    // A message box counts as a failed opening even if the port reports itself connected.
    if (!captura.Porta().Connected() || !semCaixas.records().isEmpty()) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(escravo));
        return 1;
    }

    std::vector<double> ms;
    ms.reserve(size_t(leituras));
    for (int i = 0; i < leituras; ++i) {
        // Successive weights must differ, or the wait below would end at once on the previous
        // value. The series runs 10000, 10030, 10040, 10070 and falls from 29990 back to 10000
        // every 1000 readings.
        const int peso = 10000 + (i % 2) * 10 + (i % 1000) * 20;
        const QByteArray q = Quadro(peso);
        // The clock starts before the write, so the system call is part of the latency.
        const auto t0 = std::chrono::steady_clock::now();
        if (::write(mestre, q.constData(), size_t(q.size())) != q.size()) {
            std::perror("write");
            return 1;
        }
        QElapsedTimer limite;
        limite.start();
        // The next frame is written only after this one shows up in Numero, so no reading includes
        // time queued behind another.
        while (captura.Numero != peso) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            if (limite.elapsed() > 2000) {
                std::fprintf(stderr, "reading %d never arrived\n", i);
                return 1;
            }
        }
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::printf("frame written into the pseudo-terminal -> Numero updated, %d readings, TempoEspera 0\n", leituras);
    std::printf("median %.3f ms   p99 %.3f ms   max %.3f ms\n", Percentil(ms, 0.5), Percentil(ms, 0.99),
                *std::max_element(ms.begin(), ms.end()));
    ::close(mestre);
    return 0;
}
