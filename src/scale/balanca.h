#pragma once
// The generic reading-string parser: finds the weight field and the stability character at
// configured positions. Keeps the last weight and a repeat counter for as long as it lives.
#include <QChar>
#include <QString>
#include <QStringView>
#include <optional>

struct TParametrizacaoPeriferico;

class TBalanca {
public:
    TBalanca();

    // Settings (copied from the scale configuration by the form).
    qint16 PosicaoInicioPeso = 0;             // 1-based, counted without CR and LF
    qint16 TamanhoPeso = 0;
    qint16 CasasDecimaisPeso = 0;
    qint16 UtilizaEstabilizacaoBalanca = 0;   // 1 indicator's character, 0 repetition, else never
    qint16 PosicaoCaracterEstabilizacao = 0;  // 1-based, counted in the reading as received
    QString CaracterPesoEstavel;
    qint16 QuantidadeVerificacoesPeso = 0;

    // Settings of capture protocols no form of this module sets; they keep their zero values.
    qint16 TamanhoBuffer = 0;
    qint16 FormaEnvioPeso = 0;
    qint16 PosicaoInicioIndicadorPesagem = 0;
    qint16 TamanhoIndicadorPesagem = 0;
    qint16 ProtocoloCapturaPeso = 0;
    bool UtilizaProtocoloPrt1 = false;
    QString CaracterInicioString;
    QString UltimaLeituraBalanca;

    // The workstation's decimal separator, taken when the parser is created.
    QChar SeparadorDecimal;

    // Processes one reading, as received (start and end characters included). Never throws.
    void processarString(QStringView stringBalanca) noexcept;

    double Peso() const { return FPeso; }
    bool PesoEstavel() const { return FPesoEstavel; }
    bool StringProcessada() const { return FStringProcessada; }
    // False when the last reading's weight field could not be read (a sign, a letter, blanks,
    // a field cut short): Peso then repeats the previous weight, and the reading is neither
    // stable nor a repeat.
    bool PesoLegivel() const { return FPesoLegivel; }
    double PesoAnterior() const { return FPesoAnterior; }
    bool PesoEstavelAnterior() const { return FPesoEstavelAnterior; }

    // Consecutive readings that repeated the previous weight exactly (0 after a change).
    int QuantidadeVezesPesoVerificado = 0;

private:
    std::optional<double> CampoPeso(QStringView leitura) const noexcept;

    double FPeso = 0;
    bool FPesoEstavel = false;
    bool FStringProcessada = false;
    double FPesoAnterior = 0;
    bool FPesoEstavelAnterior = false;
    bool FPesoLegivel = false;
};

// The form's configuration of its parser: the seven settings from the scale configuration
// (the 32-bit values stored into the 16-bit settings).
void ConfigurarParser(TBalanca& b, const TParametrizacaoPeriferico& p);
