// The release notice sent to an SMTP server that answers slowly (each RCPT and the DATA wait
// --atraso seconds): the event loop must keep running meanwhile. Prints, over several runs,
// the median and the worst gap between two ticks of a 5 ms timer while the mail is under way,
// the median of each run's worst gap, and how long the sending took; as the baseline, the same
// mail sent on the UI thread (the screen frozen for the whole conversation).
//
//   QT_QPA_PLATFORM=offscreen bench_mail_stall [runs] [delay-seconds]
#include "framework/mail/enviar.h"
#include "framework/mail/segundoplano.h"
#include "support/smtpsink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Medida {
    std::vector<double> intervalos;  // ms between ticks
    double total = 0;                // ms of the whole sending
};

void enviar(int porta)
{
    Enviar(QStringLiteral("127.0.0.1"), 110, QStringLiteral("faturamento@planta.example"), QString(),
           QStringLiteral("127.0.0.1"), porta, QStringLiteral("faturamento@planta.example"), QString(),
           QStringLiteral("faturamento@planta.example"), QString(),
           QStringLiteral("gerente@planta.example;diretor@planta.example;administrador@planta.example;"),
           QStringLiteral("Liberação Romaneio 5002 com divergência de peso"), QString(),
           QStringLiteral("Em 15/12/2026 08:30:05 o usuário supervisor, liberou para faturamento o romaneio 5002\r\r"
                          "Justificativa da liberação: Carga conferida no pátio\r"),
           0, 0, QStringLiteral("text/plain"), 0, 1);
}

Medida medir(int porta, bool segundoPlano)
{
    Medida m;
    QElapsedTimer relogio;
    QElapsedTimer ultimo;
    QTimer tique;
    tique.setTimerType(Qt::PreciseTimer);
    tique.setInterval(5);
    QObject::connect(&tique, &QTimer::timeout, [&] {
        m.intervalos.push_back(ultimo.nsecsElapsed() / 1e6);
        ultimo.restart();
    });
    tique.start();
    ultimo.start();
    relogio.start();
    if (segundoPlano) {
        EmSegundoPlano([porta] { enviar(porta); }, [](const QString& erro) {
            if (!erro.isEmpty())
                std::fprintf(stderr, "%s\n", qPrintable(erro));
        });
        AguardarSegundoPlano(120000);
    } else {
        try {
            enviar(porta);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
    }
    m.total = relogio.nsecsElapsed() / 1e6;
    QCoreApplication::processEvents();  // the tick that waited behind a blocking send
    m.intervalos.push_back(ultimo.nsecsElapsed() / 1e6);
    tique.stop();
    return m;
}

void relatar(const char* nome, const std::vector<Medida>& runs)
{
    std::vector<double> todos, piores, totais;
    for (const Medida& m : runs) {
        todos.insert(todos.end(), m.intervalos.begin(), m.intervalos.end());
        piores.push_back(*std::max_element(m.intervalos.begin(), m.intervalos.end()));
        totais.push_back(m.total);
    }
    std::printf("%-28s runs %zu  gap median %7.2f ms  worst gap: median of runs %8.2f ms, max %8.2f ms  "
                "sending median %8.1f ms\n",
                nome, runs.size(), mediana(todos), mediana(piores), *std::max_element(piores.begin(), piores.end()),
                mediana(totais));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString atraso = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("0.3");
    SmtpSink sink({QStringLiteral("--atraso"), atraso});
    if (sink.porta() <= 0) {
        std::fprintf(stderr, "the SMTP sink did not start (python3-aiosmtpd)\n");
        return 1;
    }
    std::printf("SMTP server on 127.0.0.1:%d answering each RCPT and DATA after %s s; 3 recipients\n", sink.porta(),
                qPrintable(atraso));
    std::vector<Medida> fundo, bloqueante;
    for (int i = 0; i < runs; ++i) {
        fundo.push_back(medir(sink.porta(), true));
        bloqueante.push_back(medir(sink.porta(), false));
    }
    relatar("background (module)", fundo);
    relatar("UI thread (baseline)", bloqueante);
    std::printf("mails received: %lld\n", static_cast<long long>(sink.mensagens().size()));
    return 0;
}
