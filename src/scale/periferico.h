#pragma once
// The scale and peripheral parameters of one workstation, as loaded from the database.
// A plain value: the list form keeps one, the device link receives copies and never writes it.
#include <QString>
#include <QVariant>
#include <functional>

enum TParidadePeriferico { ppNenhum, ppPar, ppImpar, ppMarca, ppEspaco };
enum TControleFluxo { cfNenhum, cfHardware, cfSoftware };

struct TParametrizacaoPeriferico {
    bool Parametrizado = false;
    bool ArmazenaBuffer = false;
    QString Balanca;
    QString TipoRotinaBalanca;
    QString PortaComunicacao;
    int TempoEspera = 0;
    // Milliseconds without a readable reading after which the link counts as lost.
    int TempoSemLeitura = 2000;
    // The indicator's frames carry a check byte from the start (otherwise learnt from the line).
    bool ExigeChecksum = false;
    // Seconds after which a weight file is too old to be read.
    int IdadeMaximaArquivoPeso = 300;
    QString CaracterEstab;
    QString CaracterOsc;
    QString MascaraStringPeso;
    int UtilizaEstabilizacaoBalanca = 1;
    int UtilizaEstabilizacaoBalancao = 1;
    int TamanhoBuffer = 0;
    int TamanhoString = 0;
    int NumeroDecimais = 0;
    int CaracterInicio = 0;
    int CaracterFim = 0;
    int PosicoesInicioPeso = 0;
    int PosicoesInicioEstab = 0;
    int QuantidadeVerificacaoPeso = 0;
    double VariacaoVerificacaoPeso = 0;
    int BitsSegundos = 0;
    int BitsDados = 0;
    double BitsParada = 0;
    TParidadePeriferico Paridade = ppNenhum;
    TControleFluxo ControleFluxo = cfNenhum;
    int IntervaloPeso = 0;
    QString PortaComunicacaoLeitor;
    QString TipoLeitor;
    QString StringInicioLeitor;
    QString StringFimLeitor;
    int BitsSegundosLeitor = 0;
    int BitsDadosLeitor = 0;
    double BitsParadaLeitor = 0;
    TParidadePeriferico ParidadeLeitor = ppNenhum;
    TControleFluxo ControleFluxoLeitor = cfNenhum;
    int EnviarFeedBackLeitorSerial = 0;
    int FormaEnvioPeso = 0;
    int PosicaoInicioIndicadorPesagem = 0;
    int TamanhoIndicadorPesagem = 0;
    int AtivaLeitor2 = 0;
    QString PortaComunicacaoLeitor2;
    QString TipoLeitor2;
    QString StringInicioLeitor2;
    QString StringFimLeitor2;
    int BitsSegundosLeitor2 = 0;
    int BitsDadosLeitor2 = 0;
    double BitsParadaLeitor2 = 0;
    TParidadePeriferico ParidadeLeitor2 = ppNenhum;
    TControleFluxo ControleFluxoLeitor2 = cfNenhum;
    int EnviarFeedBackLeitorSerial2 = 0;
    QString PortaComunicacaoLeitorPH;
    QString TipoLeitorPH;
    int BitsSegundosLeitorPH = 0;
    int BitsDadosLeitorPH = 0;
    double BitsParadaLeitorPH = 0;
    TParidadePeriferico ParidadeLeitorPH = ppNenhum;
    TControleFluxo ControleFluxoLeitorPH = cfNenhum;
    int TerminalPossuiLeitorPH = 0;
    QString StringInicioLeitorPH;
    QString StringFimLeitorPH;
    int TamanhoMedicaoPH = 0;
    int PosicaoInicioMedicaoPH = 0;
    int NumeroDecimaisMedicaoPH = 0;
    bool UsaSpoolImpressaoEtiqueta = false;
    int TerminalSemPortaSerial = 0;
    int utilizaRFID = 0;
    bool EquipClasConfirmacaoAuto = false;
    QString EquipClasCarcIniStr;
    QString EquipClasCarcFimStr;
    QString EquipClasPortaComunicacao;
    int EquipClasBitsSegundos = 0;
    int EquipClasBitsDados = 0;
    double EquipClasBitsParada = 0;
    TParidadePeriferico EquipClasParidade = ppNenhum;
    TControleFluxo EquipClasControleFluxo = cfNenhum;
    qint16 PosicaoInicialToucinho = 0;
    qint16 TamanhoToucinho = 0;
    qint16 PosicaoInicialLombo = 0;
    qint16 TamanhoLombo = 0;
    qint16 PosicaoCarneMagra = 0;
    qint16 TamanhoCarneMagra = 0;
    qint16 ComandoLeituraPrix = 0;
    qint16 protocoloBalancaPrix = 0;
    qint16 trocarProdBalancaZerada = 0;
    qint16 protocoloCapturaPeso = 0;
    QString portaImpressora1;
    QString portaImpressora2;
    QString balancaComunicacao;
    QString balancaIP;
    qint16 balancaIpPorta = 0;
    qint16 terminalDIF = 0;
    qint16 detectar_porta_serial = 0;
    QVariant id_parametro_balanca_item = 0;
    QVariant id_parametro_balanca = 0;

    // IP_PORTA as stored, kept beside the 16-bit field: a stored port that does not fit
    // 0..32767 must refuse the link instead of wrapping to some other port.
    qint64 balancaIpPortaConfigurada = 0;
    bool balancaIpPortaValida() const
    {
        return balancaIpPortaConfigurada >= 0 && balancaIpPortaConfigurada <= 32767;
    }
};

// The start or stop character of a reading from its configured code; empty for 0 (none) and
// for a code outside 8 bits.
QString CaractereDelimitador(int codigo);
// The longest frame the reading layout can hold: up to the farthest configured field (weight
// or stability character), and room for what an indicator sends after it (a tare, the unit,
// status words, CR LF, a check byte). A longer frame is damaged or foreign and never read.
inline constexpr int kFolgaQuadro = 32;
qsizetype TamanhoMaximoQuadro(const TParametrizacaoPeriferico& p);
// Toledo frames may carry a check byte after their CR: the model is TOLEDO and readings end
// at CR.
bool UsaChecksumToledo(const TParametrizacaoPeriferico& p);

// Locale-aware upper-casing of configuration texts ("ímpar" -> "ÍMPAR").
QString MaiusculasConfiguracao(const QString& texto);

// Parity and flow control as stored in the database (text, compared after upper-casing).
TParidadePeriferico ParidadeDoTexto(const QString& texto);
// `atual` is kept for any text other than the three known ones.
TControleFluxo ControleFluxoDoTexto(const QString& texto, TControleFluxo atual = cfNenhum);

// Fills the record from one result row. `coluna` returns the value of a column found by
// name without regard to case (a null QVariant for SQL null or a missing column).
TParametrizacaoPeriferico ParametrizacaoDaLinha(
    const std::function<QVariant(const QString&)>& coluna);
