// Longest stall of the UI event loop while the scale link misbehaves. A 1 ms timer runs on
// the UI thread; a stall is how much later than due one of its ticks ran. Scenarios:
//   abrir-desligado   a weighing form's scale opens while the indicator is down (nothing
//                     listens on its TCP port), then 3 s of reconnection attempts;
//   queda-religacao   a continuous indicator (10 readings a second) on loopback drops its
//                     link, stays away 2 s, comes back; until the form has a stable weight again;
//   abrir-formulario  (with a database) the whole weighing detail form opens for a weighing,
//                     with the indicator down;
//   deteccao          a weighing form opens with port detection asked for and COM1 to COM20
//                     all present and silent (pseudo-terminals): every name is probed (about
//                     124 ms each) until the "not found" warning; beside it, in the same run,
//                     deteccao-bloqueante: the same probe made on the screen's thread
//                     (DetectarPortaSerial), the floor the screen would otherwise stall by.
// Each scenario runs `vezes` times; printed: median and maximum of the longest stall, ms.
//   bench_scale_stall [vezes=9]
//   BALANCAO_BENCH_DB=balancao_bench_detalhe (and PGHOST, PGPORT, PGUSER) for abrir-formulario
#include "benchlista.h"
#include "monitorlaco.h"
#include "framework/db/connection.h"
#include "framework/db/query.h"
#include "framework/forms/modal.h"
#include "framework/forms/prompt.h"
#include "scale/capturabalanca.h"
#include "scale/portas.h"
#include "screens/balancadetalhe.h"
#include "support/porta.h"
#include "support/toledo.h"
#include "weighing/divergencia.h"
#include "weighing/maintable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QFile>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// Runs the event loop until `pronto` answers yes or `ms` have passed.
bool EsperarAte(const std::function<bool()>& pronto, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pronto()) {
        if (t.elapsed() >= ms)
            return false;
        QEventLoop laco;
        QTimer::singleShot(5, &laco, &QEventLoop::quit);
        laco.exec();
    }
    return true;
}

void Esperar(int ms)
{
    EsperarAte([] { return false; }, ms);
}


// A loopback port nobody listens on once this returns.
quint16 PortaLivre()
{
    QTcpServer s;
    return EscutarPortaBaixa(s) ? s.serverPort() : 0;
}

TParametrizacaoPeriferico Tcp(quint16 porta) { return ToledoLoopback(QStringLiteral("0"), porta); }

double AbrirDesligado()
{
    QWidget form;
    TCapturaBalanca c(TCapturaBalanca::Formulario::Pesagem, &form);
    c.DefinirParametrizacao(Tcp(PortaLivre()));
    MonitorLaco m;
    m.Iniciar();
    QTimer::singleShot(5, [&] { c.ExibirFormularioPesagem(QVariant()); });
    Esperar(3000);
    const double pior = m.Parar();
    c.FecharFormulario();
    return pior;
}

double QuedaReligacao()
{
    const quint16 porta = PortaLivre();
    auto indicador = std::make_unique<QTcpServer>();
    if (!indicador->listen(QHostAddress::LocalHost, porta))
        return -1;
    QPointer<QTcpSocket> s;
    QObject::connect(indicador.get(), &QTcpServer::newConnection, [&] { s = indicador->nextPendingConnection(); });
    QTimer envio;
    QObject::connect(&envio, &QTimer::timeout, [&] {
        if (s)
            s->write(QuadroToledo(18340, false));
    });
    QWidget form;
    TCapturaBalanca c(TCapturaBalanca::Formulario::Pesagem, &form);
    c.DefinirParametrizacao(Tcp(porta));
    c.ExibirFormularioPesagem(QVariant());
    envio.start(100);
    if (!EsperarAte([&] { return c.PesoAtual().has_value(); }, 5000))
        return -1;

    MonitorLaco m;
    m.Iniciar();
    indicador.reset(); // the link drops
    Esperar(2000);
    QTcpServer devolta;
    devolta.listen(QHostAddress::LocalHost, porta);
    QObject::connect(&devolta, &QTcpServer::newConnection, [&] { s = devolta.nextPendingConnection(); });
    const bool voltou = EsperarAte([&] { return c.PesoAtual().has_value(); }, 10000);
    const double pior = m.Parar();
    c.FecharFormulario();
    return voltou ? pior : -1;
}

// The whole detail form, when a database is at hand (as bench_detail sets it up).
std::function<double()> AbrirFormulario()
{
    const QString nome = qEnvironmentVariable("BALANCAO_BENCH_DB");
    if (nome.isEmpty())
        return {};
    QSqlDatabase db;
    if (!OpenBenchDatabase(db))
        return {};
    Database1().Bind(db);
    struct Estado {
        ListaPesagens l;
        TParametrizacaoPeriferico balanca;
        std::unique_ptr<TF_BalancaDetalhe> form;
        PesagemBench p;
    };
    auto e = std::make_shared<Estado>();
    // The weighing bench_detail opens: the newest closed one of category 1 with loading lists.
    if (!PrimeiraPesagem(db,
                         QStringLiteral("SELECT p.id_pesagem, p.codigo_empresa, CAST(p.data_criacao AS date), 1 FROM zanto_pec.pesagem p"
                                        " WHERE p.id_categoria_pesagem = 1 AND p.peso_bruto <> 0 AND p.tara <> 0"
                                        "   AND EXISTS (SELECT 1 FROM zanto_ven.romaneio r WHERE r.id_pesagem = p.id_pesagem)"
                                        " ORDER BY p.id_pesagem DESC LIMIT 1"),
                         "no closed weighing with loading lists in category 1", e->p))
        return {};
    e->l.PrepararLista();
    e->l.LigarPesos();
    e->balanca = Tcp(PortaLivre());
    e->l.lista.parametroPeriferico = &e->balanca;
    e->form = std::make_unique<TF_BalancaDetalhe>();
    e->form->DefinirLista(&e->l.lista);
    return [e]() -> double {
        e->l.q.Close();
        if (!AbrirNaPesagem(e->l, e->p, e->p.categoria))
            return -1;
        double pior = -1;
        ModalScript script([&](QWidget& janela) {
            MonitorLaco m;
            m.Iniciar();
            QTimer::singleShot(5, [&] { janela.show(); }); // the opening runs here
            Esperar(1500);
            pior = m.Parar();
            janela.hide();
            return 0;
        });
        e->form->AlteraRegistro(e->l.q);
        return pior;
    };
}

// COM1 to COM20 lead to pseudo-terminals that open and never send.
class PortasSilenciosas {
public:
    PortasSilenciosas()
    {
        for (int i = 0; i < 20; ++i) {
            const int m = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
            if (m < 0 || grantpt(m) != 0 || unlockpt(m) != 0)
                return;
            mestres_.push_back(m);
            QFile::link(QString::fromLatin1(ptsname(m)), pasta_.filePath(QStringLiteral("ttyS%1").arg(i)));
        }
        DefinirPastaPortasCom(pasta_.path());
    }
    ~PortasSilenciosas()
    {
        DefinirPastaPortasCom(QStringLiteral("/dev"));
        for (int m : mestres_)
            ::close(m);
    }

private:
    QTemporaryDir pasta_;
    std::vector<int> mestres_;
};

TParametrizacaoPeriferico ComDeteccao()
{
    TParametrizacaoPeriferico p = ToledoGenerico(QStringLiteral("0"));
    p.balancaComunicacao = QStringLiteral("S");
    p.PortaComunicacao = QStringLiteral("COM1");
    p.detectar_porta_serial = 1;
    return p;
}

double Deteccao(PromptScript& caixas)
{
    PortasSilenciosas portas;
    QWidget form;
    TCapturaBalanca c(TCapturaBalanca::Formulario::Pesagem, &form);
    c.DefinirParametrizacao(ComDeteccao());
    const qsizetype antes = caixas.records().size();
    MonitorLaco m;
    m.Iniciar();
    QTimer::singleShot(5, [&] { c.ExibirFormularioPesagem(QVariant()); });
    const bool fim = EsperarAte([&] { return caixas.records().size() > antes; }, 20000);
    const double pior = m.Parar();
    c.FecharFormulario();
    return fim ? pior : -1;
}

double DeteccaoBloqueante()
{
    PortasSilenciosas portas;
    ComPort porta;
    porta.Port = QStringLiteral("COM1");
    MonitorLaco m;
    m.Iniciar();
    QTimer::singleShot(5, [&] { DetectarPortaSerial(ComDeteccao(), porta); });
    Esperar(100);
    EsperarAte([&] { return !porta.Port.isEmpty() && porta.Port != QStringLiteral("COM1"); }, 20000);
    const double pior = m.Parar();
    porta.Close();
    return pior;
}

void Relatar(const char* nome, std::vector<double> v)
{
    v.erase(std::remove(v.begin(), v.end(), -1.0), v.end());
    if (v.empty()) {
        std::printf("%-18s  no run completed\n", nome);
        return;
    }
    std::sort(v.begin(), v.end());
    std::printf("%-18s  longest stall: median %6.1f ms, max %6.1f ms  (%zu runs)\n", nome, v[v.size() / 2], v.back(),
                v.size());
}

} // namespace

int main(int argc, char** argv)
{
    BenchPlataforma();
    static int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const int vezes = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    PromptScript semCaixas; // a message box would be a stall of its own: none may appear

    std::vector<double> a, b, f;
    for (int i = 0; i < vezes; ++i)
        a.push_back(AbrirDesligado());
    Relatar("abrir-desligado", a);
    for (int i = 0; i < vezes; ++i)
        b.push_back(QuedaReligacao());
    Relatar("queda-religacao", b);
    if (const std::function<double()> abrir = AbrirFormulario()) {
        for (int i = 0; i < vezes; ++i)
            f.push_back(abrir());
        Relatar("abrir-formulario", f);
    } else {
        std::printf("abrir-formulario    skipped (set BALANCAO_BENCH_DB to a demo database)\n");
    }
    std::printf("message boxes shown: %lld\n", static_cast<long long>(semCaixas.records().size()));
    std::vector<double> d, db;
    for (int i = 0; i < std::max(3, vezes / 3); ++i) {
        db.push_back(DeteccaoBloqueante());
        d.push_back(Deteccao(semCaixas));
    }
    Relatar("deteccao-bloqueante", db);
    Relatar("deteccao", d);
    return 0;
}
