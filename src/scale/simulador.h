#pragma once
// The engine of balanca-sim, the scale indicator simulator: reading strings in the Toledo
// continuous format or a generic layout, a truck-weighing scenario, and the commands typed
// on its standard input. Plain code; the program adds the TCP server and the serial line.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

struct FormatoLeitura {
    enum class Tipo { Toledo, Generico, StGs };
    Tipo tipo = Tipo::Toledo;

    // Toledo: STX, status words A, B, C, six weight digits, six tare digits, CR, and an
    // optional checksum (two's complement of the 7 low bits of the sum of STX..CR).
    bool checksum = false;
    // Status word B bit 4 (kg). Off by default: the demo configuration recognises a stable
    // reading by SWB = ' ' (moving: '(').
    bool bitKg = false;
    int casasDecimais = 0; // implied decimals of the digits (also for the generic layout)

    // "ST,GS" ASCII line: header ST (stable), US (moving) or OL (over capacity), GS (gross),
    // the sign and seven characters of weight (a decimal point among them when casasDecimais
    // is set), the unit kg, CR LF: "ST,GS,+0012340kg".
    //
    // Generic layout: text with the fields {P<n>} weight, zero-padded to n digits; {B<n>}
    // weight right-aligned in n blanks; {T<n>} tare, zero-padded; {S} the stability
    // character; {STX} {ETX} {CR} {LF} control characters. Anything else is sent as is.
    QString modelo = QStringLiteral("{STX}{S}{B8}kg{CR}{LF}");
    QChar caracterEstavel = u'E';
    QChar caracterMovimento = u'M';
};

// Checks a generic layout; the reason when it is not usable.
std::optional<QString> ErroNoModelo(const QString& modelo);

// One reading string. Weights below zero set the sign (Toledo) or a leading "-" (generic).
QByteArray MontarLeitura(const FormatoLeitura& formato, double peso, bool estavel, double tara = 0);

struct Amostra {
    double peso = 0;
    bool estavel = true;
};

// A truck driving on, settling, standing still and driving off, over and over. Weights of
// successive trucks and the noise come from a seeded generator, so a run repeats exactly.
class CenarioCaminhao {
public:
    explicit CenarioCaminhao(quint32 semente = 1, double ruidoKg = 20, double resolucaoKg = 10);

    Amostra Em(double segundos) const;
    // Target weight of the truck of a cycle.
    double PesoAlvo(int ciclo) const;
    static constexpr double kDuracaoCiclo = 26.0;

    double ruidoKg;
    double resolucaoKg;

private:
    double Ruido(int ciclo, long passo) const;
    quint32 semente_;
};

struct ComandoSimulador {
    enum class Tipo { Nenhum, Peso, Movimento, Estavel, Cenario, Tara, Taxa, Ruido, Pausa, Retoma, Ajuda, Sair, Invalido };
    Tipo tipo = Tipo::Nenhum;
    double valor = 0;
    QString erro;
};

// "peso 12340" (or "p"), "movimento" ("m"), "estavel" ("e"), "cenario" ("c"), "tara 500",
// "taxa 10" (readings per second), "ruido 20", "pausa" (no readings, as an indicator switched
// off), "retoma", "ajuda" ("?"), "sair" ("q").
ComandoSimulador InterpretarComando(const QString& linha);
QString AjudaComandos();
