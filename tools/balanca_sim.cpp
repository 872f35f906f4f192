// balanca-sim: a scale indicator simulator for the demo and the tests. It sends reading
// strings over TCP (a server on a loopback address) and over a pseudo-terminal, at a rate in
// readings per second; the weight follows a truck scenario or is set by hand with commands
// typed on standard input or written into a control FIFO (--controle), which is how the demo
// is driven while the weighing list runs (scripts/sim).
#include "linhas_simulador.h"
#include "scale/monitorindicador.h"
#include "scale/presetsindicador.h"
#include "scale/simulador.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <map>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Flushes after each message because stdout is block-buffered when it goes to a pipe or a file;
// without that, a script waiting for a line such as "serial ..." would not see it until much
// later.
void Dizer(const QString& texto)
{
    std::fprintf(stdout, "balanca-sim: %s\n", texto.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Ends the process with status 2, so code after a failed check in main can rely on the value being
// good. std::exit does not unwind the stack: destructors of main's locals do not run on this path.
[[noreturn]] void Falhar(const QString& texto)
{
    std::fprintf(stderr, "balanca-sim: %s\n", texto.toLocal8Bit().constData());
    std::exit(2);
}

// Turns a weight into readings on a timer and changes that weight on command. main fills the
// public fields first, then calls Iniciar, then AbrirControle. Ticks and commands all run in the
// one event loop, so a command's changes are seen whole by the next tick and no locking is needed.
class Simulador : public QObject {
public:
    FormatoLeitura formato;
    CenarioCaminhao cenario;
    // Both lines are borrowed: main owns them, and a null pointer means that line is switched off.
    ServidorTcp* tcp = nullptr;
    LinhaSerialPty* serial = nullptr;
    bool verboso = false;

    // Chooses the source of the weight: false follows cenario, true uses pesoManual and
    // movimentoManual, which have no effect otherwise.
    bool manual = false;
    double pesoManual = 0;
    bool movimentoManual = false;
    // Handed to MontarLeitura beside the weight; Atual does not subtract it.
    double tara = 0;

    // The clock must start before the first tick, because Atual measures time from it. The first
    // reading leaves one interval later, not during this call.
    void Iniciar(double leiturasPorSegundo)
    {
        relogio_.start();
        connect(&tique_, &QTimer::timeout, this, [this] { Enviar(); });
        DefinirTaxa(leiturasPorSegundo);
        Ouvir(STDIN_FILENO);
    }
    // Commands also come from a FIFO: created when missing (owner only), opened for reading
    // and writing so that writers coming and going never end its input.
    bool AbrirControle(const QString& caminho, QString* erro)
    {
        const QByteArray c = QFile::encodeName(caminho);
        struct stat st {};
        if (::stat(c.constData(), &st) == 0) {
            // Anything else at that path is refused, so an ordinary file is neither read as
            // commands nor removed on exit.
            if (!S_ISFIFO(st.st_mode)) {
                *erro = QStringLiteral("%1 existe e não é um FIFO").arg(caminho);
                return false;
            }
        } else if (::mkfifo(c.constData(), 0600) != 0) {
            *erro = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        } else {
            // Remembered only when mkfifo made it here; a FIFO that was already there belongs to
            // someone else and is left in place by the destructor.
            controleCriado_ = caminho;
        }
        // O_NONBLOCK keeps a read on an empty FIFO from stalling the event loop, and with it the
        // readings; LerEntrada sees EAGAIN instead.
        const int fd = ::open(c.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            *erro = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        Ouvir(fd);
        return true;
    }
    ~Simulador() override
    {
        if (!controleCriado_.isEmpty())
            ::unlink(QFile::encodeName(controleCriado_).constData());
    }

    // Converts the rate to a whole number of milliseconds: 10 per second gives 100 ms, 3 gives 333
    // ms. Above 2000 the rounding would reach 0, which makes a QTimer fire without pause, so 1 ms
    // is the floor. Calling it while running restarts the current interval.
    void DefinirTaxa(double leiturasPorSegundo)
    {
        tique_.start(qMax(1, int(std::lround(1000.0 / leiturasPorSegundo))));
    }

private:
    // Works out the weight for this instant from the mode and the time since Iniciar; it stores
    // nothing. The clock runs on during manual mode and pauses, so going back to the scenario
    // joins it at the present time, not where it was left.
    Amostra Atual() const
    {
        const double t = relogio_.elapsed() / 1000.0;
        if (!manual)
            return cenario.Em(t);
        if (!movimentoManual)
            return {pesoManual, true};
        // The swing is 1% of the weight but at least the configured noise, so that an empty scale
        // moves too. With 20 kg of noise, 18340 kg swings by 183.4 kg, while 500 kg swings by 20
        // kg.
        const double amplitude = std::max(cenario.ruidoKg, 0.01 * std::fabs(pesoManual));
        // A sine of 0.8 Hz, one full swing every 1.25 s. At t = 0.3125 s it is at its peak: 18340
        // + 183.4 = 18523.4.
        const double v = pesoManual + amplitude * std::sin(2 * M_PI * 0.8 * t);
        // Rounds to the indicator's step, as a display would: 18523.4 with a 10 kg step becomes
        // 18520. The division needs a resolution other than zero.
        return {std::round(v / cenario.resolucaoKg) * cenario.resolucaoKg, false};
    }

    void Ouvir(int fd)
    {
        auto* n = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        // Each descriptor has its own buffer, so half a line from standard input is never joined
        // to text from the FIFO. The map creates the empty buffer on first use, and its references
        // stay valid when other descriptors are added.
        connect(n, &QSocketNotifier::activated, this, [this, n, fd] { LerEntrada(fd, n, pendentes_[fd]); });
    }
    // Runs on every tick. The reading is built once, so both lines carry the same bytes for the
    // same instant.
    void Enviar()
    {
        // A pause leaves the timer running and just skips the sending, so resuming takes effect at
        // the next tick.
        if (mudo)
            return;
        const Amostra a = Atual();
        const QByteArray leitura = MontarLeitura(formato, a.peso, a.estavel, tara);
        if (tcp)
            tcp->Enviar(leitura);
        if (serial)
            serial->Enviar(leitura);
        if (verboso)
            Dizer(BytesImprimiveis(leitura));
    }

    // Takes one chunk per activation, at most 512 bytes; if more is waiting, the notifier fires
    // again. Returning to the event loop between chunks lets ticks run during long input.
    void LerEntrada(int fd, QSocketNotifier* entrada, QByteArray& pendente_)
    {
        char buf[512];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n <= 0) { // end of input: keep running on the scenario or the last weight
            // A descriptor at end of input stays readable for ever, so an enabled notifier would
            // fire in a busy loop.
            entrada->setEnabled(false);
            return;
        }
        pendente_.append(buf, n);
        qsizetype fim;
        // Runs each complete line in order and keeps the rest for the next read: "peso 18340\ntar"
        // executes the first command and leaves "tar" waiting. Text without a newline is not
        // executed.
        while ((fim = pendente_.indexOf('\n')) >= 0) {
            const QString linha = QString::fromLocal8Bit(pendente_.left(fim));
            pendente_.remove(0, fim + 1);
            Executar(InterpretarComando(linha));
        }
        // What is left here holds no newline. Dropping it past 4096 bytes bounds the memory that
        // endless input without line breaks can take; with 512-byte reads the buffer peaks at
        // 4608.
        if (pendente_.size() > 4096)
            pendente_.clear();
    }

    // Applies one parsed command by changing the state that Atual and Enviar read; apart from the
    // rate, which restarts the timer, changes show in the next reading.
    void Executar(const ComandoSimulador& c)
    {
        using T = ComandoSimulador::Tipo;
        switch (c.tipo) {
        case T::Nenhum: return;
        case T::Peso:
            manual = true;
            pesoManual = c.valor;
            // A typed weight is a settled one, so any movement left from an earlier command is
            // cancelled.
            movimentoManual = false;
            Dizer(QStringLiteral("peso %1 kg, estável").arg(c.valor));
            return;
        case T::Movimento:
            if (!manual) {
                manual = true;
                pesoManual = Atual().peso;
            }
            movimentoManual = true;
            Dizer(QStringLiteral("peso %1 kg, em movimento").arg(pesoManual));
            return;
        case T::Estavel:
            if (!manual) {
                manual = true;
                pesoManual = Atual().peso;
            }
            movimentoManual = false;
            Dizer(QStringLiteral("peso %1 kg, estável").arg(pesoManual));
            return;
        case T::Cenario:
            // The manual weight and movement flag keep their values but are ignored from here on.
            manual = false;
            Dizer(QStringLiteral("cenário do caminhão"));
            return;
        case T::Tara:
            tara = c.valor;
            Dizer(QStringLiteral("tara %1 kg").arg(c.valor));
            return;
        case T::Taxa:
            DefinirTaxa(c.valor);
            Dizer(QStringLiteral("%1 leituras por segundo").arg(c.valor));
            return;
        case T::Ruido:
            // Also acts in manual mode, where it is the least swing: 500 here makes 18340 kg swing
            // by 500 instead of 183.4.
            cenario.ruidoKg = c.valor;
            Dizer(QStringLiteral("ruído %1 kg").arg(c.valor));
            return;
        case T::Pausa:
            mudo = true;
            Dizer(QStringLiteral("sem leituras (indicador mudo)"));
            return;
        case T::Retoma:
            mudo = false;
            Dizer(QStringLiteral("leituras retomadas"));
            return;
        case T::Ajuda: std::fputs(AjudaComandos().toLocal8Bit().constData(), stdout); std::fflush(stdout); return;
        // Makes exec() return in main, whose locals are then destroyed; that is what removes the
        // FIFO and the serial link.
        case T::Sair: QCoreApplication::quit(); return;
        case T::Invalido: Dizer(c.erro); return;
        }
    }

    QElapsedTimer relogio_;
    QTimer tique_;
    std::map<int, QByteArray> pendentes_;
    QString controleCriado_;
    // Stops the sending only; commands are still read, otherwise nothing could lift the pause.
    bool mudo = false;
};

// SIGTERM, SIGINT and SIGHUP end the event loop like "sair" does, so the FIFO is removed.
int sinais[2] = {-1, -1};
// Runs in signal context, where Qt calls are not allowed but write() is. It passes the event to
// the loop as a byte in a pipe; the pipe is non-blocking, so a full one cannot hang the handler.
void AoSinal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(sinais[1], &c, 1);
}
void TerminarPorSinal(QCoreApplication& app)
{
    // The pipe has to exist before the handlers are installed, because AoSinal writes to it. If it
    // cannot be made, the signals keep their default action.
    if (::pipe2(sinais, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* n = new QSocketNotifier(sinais[0], QSocketNotifier::Read, &app);
    // The byte is never read, so the notifier may fire again; repeated quit() calls do no harm.
    QObject::connect(n, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction sa {};
    sa.sa_handler = AoSinal;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(s, &sa, nullptr);
}
} // namespace

// Checks the options, opens the lines, then starts the readings and the control FIFO. Simulador is
// declared before the lines it points to, so they are destroyed first; it uses them only from the
// event loop, which has ended by then.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("balanca-sim"));
    // Installed before anything is created. A signal that arrives during the setup waits in the
    // pipe and ends the program as soon as exec() starts.
    TerminarPorSinal(app);

    QCommandLineParser op;
    op.setApplicationDescription(QStringLiteral(
        "Simulador de indicador de balança: envia leituras por TCP e por uma linha serial "
        "(pseudo-terminal).\nPadrão: TCP 127.0.0.1:4001, formato Toledo contínuo, 10 leituras por "
        "segundo, cenário de caminhão; é o que a configuração de demonstração lê.\n\n") + AjudaComandos());
    op.addHelpOption();
    const QCommandLineOption oTcp(QStringLiteral("tcp"), QStringLiteral("Endereço de loopback e porta TCP ([endereço:]porta)."),
                                  QStringLiteral("endereço:porta"), QStringLiteral("127.0.0.1:4001"));
    const QCommandLineOption oSemTcp(QStringLiteral("sem-tcp"), QStringLiteral("Não abre o servidor TCP."));
    const QCommandLineOption oSerial(QStringLiteral("serial"), QStringLiteral("Cria a linha serial (pseudo-terminal) e mostra seu nome."));
    const QCommandLineOption oLink(QStringLiteral("link"), QStringLiteral("Cria um link simbólico para a linha serial (implica --serial)."),
                                   QStringLiteral("caminho"));
    const QCommandLineOption oFormato(QStringLiteral("formato"), QStringLiteral("toledo, st-gs ou generico."),
                                      QStringLiteral("formato"), QStringLiteral("toledo"));
    // Collected before the option is declared, so the help text and the unknown-preset message
    // list the presets that really exist.
    QStringList idsPresets;
    for (const PresetIndicador& p : PresetsIndicador())
        idsPresets << p.id;
    const QCommandLineOption oPreset(QStringLiteral("preset"),
                                     QStringLiteral("Fala o formato de um indicador pronto (%1); substitui --formato, "
                                                    "--modelo, --estavel, --movimento e --kg.")
                                         .arg(idsPresets.join(QStringLiteral(", "))),
                                     QStringLiteral("nome"));
    const QCommandLineOption oModelo(QStringLiteral("modelo"),
                                     QStringLiteral("Leiaute genérico: {P<n>} peso com zeros, {B<n>} peso com brancos, "
                                                    "{T<n>} tara, {S} estabilidade, {STX} {ETX} {CR} {LF}."),
                                     QStringLiteral("modelo"), FormatoLeitura().modelo);
    const QCommandLineOption oEstavel(QStringLiteral("estavel"), QStringLiteral("Caractere de peso estável ({S})."),
                                      QStringLiteral("c"), QStringLiteral("E"));
    const QCommandLineOption oMovimento(QStringLiteral("movimento"), QStringLiteral("Caractere de peso em movimento ({S})."),
                                        QStringLiteral("c"), QStringLiteral("M"));
    const QCommandLineOption oChecksum(QStringLiteral("checksum"), QStringLiteral("Toledo: envia o byte de checksum após o CR."));
    const QCommandLineOption oKg(QStringLiteral("kg"), QStringLiteral("Toledo: liga o bit de kg da palavra de status B "
                                                                       "(estável '0', movimento '8' em vez de ' ' e '(')."));
    const QCommandLineOption oDecimais(QStringLiteral("decimais"), QStringLiteral("Casas decimais implícitas nos dígitos."),
                                       QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption oFps(QStringLiteral("fps"), QStringLiteral("Leituras por segundo."), QStringLiteral("n"), QStringLiteral("10"));
    const QCommandLineOption oRuido(QStringLiteral("ruido"), QStringLiteral("Ruído em kg enquanto o peso se move."),
                                    QStringLiteral("kg"), QStringLiteral("20"));
    const QCommandLineOption oResolucao(QStringLiteral("resolucao"), QStringLiteral("Resolução do indicador em kg."),
                                        QStringLiteral("kg"), QStringLiteral("10"));
    const QCommandLineOption oSemente(QStringLiteral("semente"), QStringLiteral("Semente do cenário."), QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption oManual(QStringLiteral("manual"), QStringLiteral("Começa com um peso fixo e estável (kg)."), QStringLiteral("kg"));
    const QCommandLineOption oControle(QStringLiteral("controle"),
                                       QStringLiteral("FIFO de comandos (criado se não existir): echo 'peso 18340' > FIFO."),
                                       QStringLiteral("caminho"));
    const QCommandLineOption oVerboso(QStringLiteral("verboso"), QStringLiteral("Mostra cada leitura enviada."));
    op.addOptions({oTcp, oSemTcp, oSerial, oLink, oFormato, oPreset, oModelo, oEstavel, oMovimento, oChecksum, oKg, oDecimais, oFps,
                   oRuido, oResolucao, oSemente, oManual, oControle, oVerboso});
    op.process(app);

    auto numero = [&](const QCommandLineOption& o, double minimo) {
        bool ok = false;
        const double v = op.value(o).toDouble(&ok);
        if (!ok || !std::isfinite(v) || v < minimo)
            Falhar(QStringLiteral("valor inválido para --%1: %2").arg(o.names().first(), op.value(o)));
        return v;
    };

    Simulador sim;
    // "toledo" assigns nothing below and keeps the default type of FormatoLeitura; any other
    // unknown name ends the program.
    const QString formato = op.value(oFormato).toLower();
    if (formato == QLatin1String("generico") || formato == QLatin1String("genérico"))
        sim.formato.tipo = FormatoLeitura::Tipo::Generico;
    else if (formato == QLatin1String("st-gs"))
        sim.formato.tipo = FormatoLeitura::Tipo::StGs;
    else if (formato != QLatin1String("toledo"))
        Falhar(QStringLiteral("formato desconhecido: %1 (toledo, st-gs ou generico)").arg(op.value(oFormato)));
    sim.formato.modelo = op.value(oModelo);
    if (sim.formato.tipo == FormatoLeitura::Tipo::Generico)
        if (auto erro = ErroNoModelo(sim.formato.modelo))
            Falhar(QStringLiteral("modelo inválido: %1").arg(*erro));
    // The length check also protects the front() calls below, which need a string that is not
    // empty. It applies even when a preset will replace both characters.
    if (op.value(oEstavel).size() != 1 || op.value(oMovimento).size() != 1)
        Falhar(QStringLiteral("--estavel e --movimento levam um caractere cada"));
    sim.formato.caracterEstavel = op.value(oEstavel).front();
    sim.formato.caracterMovimento = op.value(oMovimento).front();
    sim.formato.bitKg = op.isSet(oKg);
    if (op.isSet(oPreset)) {
        const PresetIndicador* preset = PresetPorId(op.value(oPreset));
        if (!preset)
            Falhar(QStringLiteral("preset desconhecido: %1 (%2)").arg(op.value(oPreset), idsPresets.join(QStringLiteral(", "))));
        // Replaces the whole structure, so everything set above is lost, and options meant to
        // apply on top of a preset must come after this.
        sim.formato = preset->simulador;
    }
    // Checksum and decimals come from the command line even with a preset: without --checksum it
    // is off, and without --decimais there are 0 places.
    sim.formato.checksum = op.isSet(oChecksum);
    sim.formato.casasDecimais = int(numero(oDecimais, 0));
    sim.cenario = CenarioCaminhao(quint32(numero(oSemente, 0)), numero(oRuido, 0), numero(oResolucao, 0.001));
    sim.verboso = op.isSet(oVerboso);
    if (op.isSet(oManual)) {
        sim.manual = true;
        sim.pesoManual = numero(oManual, -1e9);
    }

    ServidorTcp tcp;
    if (!op.isSet(oSemTcp)) {
        QString texto = op.value(oTcp);
        QString host = QStringLiteral("127.0.0.1");
        // Splits at the last colon so that IPv6 works: "::1:4001" gives "::1" and "4001". A bare
        // "4001" has no colon and keeps the default host.
        const qsizetype dois = texto.lastIndexOf(u':');
        if (dois >= 0) {
            host = texto.left(dois);
            texto = texto.mid(dois + 1);
        }
        bool ok = false;
        const int porta = texto.toInt(&ok);
        // QHostAddress parses numeric addresses and does no name lookup, so "localhost" is
        // translated by hand; other names give a null address and are refused below.
        const QHostAddress endereco(host == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : host);
        if (!ok || porta < 1 || porta > 65535)
            Falhar(QStringLiteral("porta TCP inválida: %1").arg(op.value(oTcp)));
        // A simulator reachable from the plant network could feed a real station a fake weight.
        if (endereco.isNull() || !endereco.isLoopback())
            Falhar(QStringLiteral("o servidor TCP só escuta em endereço de loopback (127.0.0.1, ::1): %1").arg(host));
        QString erro;
        if (!tcp.Escutar(endereco, quint16(porta), &erro))
            Falhar(QStringLiteral("não foi possível escutar em %1:%2: %3").arg(host).arg(porta).arg(erro));
        sim.tcp = &tcp;
        Dizer(QStringLiteral("TCP %1:%2").arg(endereco.toString()).arg(porta));
        // Connecting after Escutar misses nobody, since new clients are accepted only once the
        // event loop runs.
        QObject::connect(&tcp, &ServidorTcp::mudouClientes,
                         [](int n) { Dizer(QStringLiteral("%1 cliente(s) TCP").arg(n)); });
    }

    LinhaSerialPty serial;
    if (op.isSet(oSerial) || op.isSet(oLink)) {
        QString erro;
        // With --serial alone the link value is empty, and Abrir then creates no link.
        if (!serial.Abrir(op.value(oLink), &erro))
            Falhar(QStringLiteral("linha serial: %1").arg(erro));
        sim.serial = &serial;
        Dizer(QStringLiteral("serial %1").arg(serial.Escravo()) +
              (serial.Link().isEmpty() ? QString() : QStringLiteral(" (link %1)").arg(serial.Link())));
    }
    if (!sim.tcp && !sim.serial)
        Falhar(QStringLiteral("nenhuma linha: use --serial ou deixe o TCP ligado"));

    // Comes after both pointers are set. No tick or command is handled until exec() runs, so the
    // FIFO can still be opened after this.
    sim.Iniciar(numero(oFps, 0.01));
    if (op.isSet(oControle)) {
        QString erro;
        if (!sim.AbrirControle(op.value(oControle), &erro))
            Falhar(QStringLiteral("FIFO de controle %1: %2").arg(op.value(oControle), erro));
        Dizer(QStringLiteral("controle %1").arg(op.value(oControle)));
    }
    Dizer(QStringLiteral("%1, %2 leituras por segundo, %3")
              .arg(op.isSet(oPreset) ? op.value(oPreset)
                   : sim.formato.tipo == FormatoLeitura::Tipo::Toledo ? QStringLiteral("Toledo")
                   : sim.formato.tipo == FormatoLeitura::Tipo::StGs ? QStringLiteral("ST,GS")
                                                                     : QStringLiteral("genérico"))
              .arg(op.value(oFps))
              .arg(sim.manual ? QStringLiteral("peso manual %1 kg").arg(sim.pesoManual) : QStringLiteral("cenário do caminhão")));
    // Returns after "sair" or a signal; the link and the FIFO are removed as the locals above go
    // out of scope.
    return app.exec();
}
