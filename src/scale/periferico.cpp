/*
 * Builds a workstation's parameter record from one database row and derives framing values from
 * it. ParametrizacaoDaLinha fetches each column through the caller's function and converts it with
 * small helpers, so a null or unreadable number becomes 0 instead of an error. Parity and flow
 * control texts are upper-cased before they are matched. The last three functions keep no state;
 * the monitor uses them to set delimiters, the frame limit and check byte handling.
 */
#include "scale/periferico.h"

#include <QLocale>
#include <cmath>

QString MaiusculasConfiguracao(const QString& texto)
{
    // Uses the application's default locale, so accented letters are converted as well.
    return QLocale().toUpper(texto);
}

TParidadePeriferico ParidadeDoTexto(const QString& texto)
{
    const QString t = MaiusculasConfiguracao(texto);
    if (t == QStringLiteral("NENHUM"))
        return ppNenhum;
    if (t == QStringLiteral("PAR"))
        return ppPar;
    if (t == QStringLiteral("ÍMPAR"))
        return ppImpar;
    if (t == QStringLiteral("MARCA"))
        return ppMarca;
    // Any other text ends here, an empty one included, so a null parity column loads as ppEspaco
    // and not as the struct's default ppNenhum.
    return ppEspaco;
}

TControleFluxo ControleFluxoDoTexto(const QString& texto, TControleFluxo atual)
{
    const QString t = MaiusculasConfiguracao(texto);
    if (t == QStringLiteral("NENHUM"))
        return cfNenhum;
    if (t == QStringLiteral("HARDWARE"))
        return cfHardware;
    if (t == QStringLiteral("SOFTWARE"))
        return cfSoftware;
    // Unlike parity, an unknown or empty text changes nothing and the caller's value stands.
    return atual;
}

namespace {

// Whole numbers as the database field converts them: nulls read 0, fractions are cut off.
qint64 Inteiro(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Text that is no number fails the conversion, and infinities and NaN are refused because they
    // have no whole value.
    if (!ok || !std::isfinite(d))
        return 0;
    // Converting a double beyond the qint64 range is undefined behaviour. The range ends near
    // 9.22e18, so this limit stops just short of it.
    if (d >= 9.2e18 || d <= -9.2e18)
        return 0;
    // Cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<qint64>(std::trunc(d));
}

double Real(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

QString Texto(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

bool Flag(const QVariant& v)
{
    // Only exactly 1 is true; 2, -1, 1.5 and text that is no number all read as false.
    return !v.isNull() && Real(v) == 1.0;
}

} // namespace

TParametrizacaoPeriferico ParametrizacaoDaLinha(
    const std::function<QVariant(const QString&)>& coluna)
{
    auto inteiro = [&](const char* nome) { return static_cast<int>(Inteiro(coluna(QLatin1String(nome)))); };
    auto curto = [&](const char* nome) { return static_cast<qint16>(Inteiro(coluna(QLatin1String(nome)))); };
    auto real = [&](const char* nome) { return Real(coluna(QLatin1String(nome))); };
    auto texto = [&](const char* nome) { return Texto(coluna(QLatin1String(nome))); };
    auto maiusculo = [&](const char* nome) { return MaiusculasConfiguracao(texto(nome)); };
    auto flag = [&](const char* nome) { return Flag(coluna(QLatin1String(nome))); };
    // Keeps the first character of a longer text; an empty column stays empty.
    auto caracter = [&](const char* nome) { return texto(nome).left(1); };
    auto paridade = [&](const char* nome) { return ParidadeDoTexto(texto(nome)); };
    // There is no earlier setting to keep while loading, so unknown texts fall back to cfNenhum.
    auto fluxo = [&](const char* nome) { return ControleFluxoDoTexto(texto(nome), cfNenhum); };
    // Keys stay QVariants: null becomes 0 and anything else goes through Real, so a stored 15 is
    // held as the double 15.0.
    auto chave = [&](const char* nome) {
        const QVariant v = coluna(QLatin1String(nome));
        return v.isNull() ? QVariant(0) : QVariant(Real(v));
    };

    // Starts from the struct's defaults, which matter below for the two limits that are assigned
    // only when positive.
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.ArmazenaBuffer = flag("ARMAZENA_BUFFER");
    p.Balanca = maiusculo("NOME_MODELO_BALANCA");
    p.TipoRotinaBalanca = maiusculo("ROTINA");
    p.PortaComunicacao = maiusculo("PORTA");
    p.TempoEspera = inteiro("SLEEP");
    p.CaracterEstab = caracter("CARACTER_ESTAB");
    p.CaracterOsc = caracter("CARACTER_ZERADA");
    p.MascaraStringPeso = texto("MASCARA_STRING_PESO");
    p.UtilizaEstabilizacaoBalanca = inteiro("UTILIZA_ESTABILIZACAO_BALANCA");
    p.UtilizaEstabilizacaoBalancao = inteiro("UTILIZA_ESTABILIZACAO_BALANCAO");
    p.TamanhoBuffer = inteiro("TAMANHO_BUFFER");
    p.TamanhoString = inteiro("TAMANHO_STRING");
    p.NumeroDecimais = inteiro("NUMERO_DECIMAIS");
    // Delimiters are stored as character codes, not as text: 2 for STX or 13 for CR, with 0 for
    // none.
    p.CaracterInicio = inteiro("INICIO_STRING");
    p.CaracterFim = inteiro("FIM_STRING");
    p.PosicoesInicioPeso = inteiro("POSICOES_PESO");
    p.PosicoesInicioEstab = inteiro("POSICOES_ESTAB");
    p.QuantidadeVerificacaoPeso = inteiro("QUANTIDADE_VERIFICACAO_PESO");
    // Goes through Inteiro although the field is a double: a stored 0.5 becomes 0, a tolerance
    // with which LerStringBalanca counts only equal weights as agreeing.
    p.VariacaoVerificacaoPeso = static_cast<double>(Inteiro(coluna(QStringLiteral("VARIACAO_VERIFICACAO_PESO"))));
    p.BitsSegundos = inteiro("BITS_SEGUNDOS");
    p.BitsDados = inteiro("BITS_DADOS");
    // Read as a real number so that 1.5 stop bits survive.
    p.BitsParada = real("BITS_PARADA");
    p.Paridade = paridade("PARIDADE");
    p.ControleFluxo = fluxo("CONTROLE_FLUXO");
    p.IntervaloPeso = inteiro("INTERVALO_PESO");
    p.PortaComunicacaoLeitor = maiusculo("PORTA_LEITOR");
    p.TipoLeitor = texto("TIPO_LEITOR");
    p.StringInicioLeitor = texto("STRING_INICIO_LEITOR");
    p.StringFimLeitor = texto("STRING_FIM_LEITOR");
    p.BitsSegundosLeitor = inteiro("BITS_SEGUNDOS_LEITOR");
    p.BitsDadosLeitor = inteiro("BITS_DADOS_LEITOR");
    p.BitsParadaLeitor = real("BITS_PARADA_LEITOR");
    p.ParidadeLeitor = paridade("PARIDADE_LEITOR");
    p.ControleFluxoLeitor = fluxo("CONTROLE_FLUXO_LEITOR");
    p.EnviarFeedBackLeitorSerial = inteiro("ENVIAR_FEEDBACK_LEITOR_SERIAL");
    p.FormaEnvioPeso = inteiro("FORMA_ENVIO_PESO");
    p.PosicaoInicioIndicadorPesagem = inteiro("POSICAO_INICIO_SEQ_PESAGEM");
    p.TamanhoIndicadorPesagem = inteiro("TAMANHO_SEQ_PESAGEM");
    p.AtivaLeitor2 = inteiro("ATIVA_LEITOR_2");
    p.PortaComunicacaoLeitor2 = maiusculo("PORTA_LEITOR_2");
    p.TipoLeitor2 = texto("TIPO_LEITOR_2");
    p.StringInicioLeitor2 = texto("STRING_INICIO_LEITOR_2");
    p.StringFimLeitor2 = texto("STRING_FIM_LEITOR_2");
    p.BitsSegundosLeitor2 = inteiro("BITS_SEGUNDOS_LEITOR_2");
    p.BitsDadosLeitor2 = inteiro("BITS_DADOS_LEITOR_2");
    p.BitsParadaLeitor2 = real("BITS_PARADA_LEITOR_2");
    p.ParidadeLeitor2 = paridade("PARIDADE_LEITOR_2");
    p.ControleFluxoLeitor2 = fluxo("CONTROLE_FLUXO_LEITOR_2");
    p.EnviarFeedBackLeitorSerial2 = inteiro("ENV_FEEDBACK_LEITOR_SERIAL_2");
    p.PortaComunicacaoLeitorPH = maiusculo("PORTA_LEITOR_PH");
    p.TipoLeitorPH = texto("TIPO_LEITOR_PH");
    p.BitsSegundosLeitorPH = inteiro("BITS_SEGUNDOS_LEITOR_PH");
    p.BitsDadosLeitorPH = inteiro("BITS_DADOS_LEITOR_PH");
    p.BitsParadaLeitorPH = real("BITS_PARADA_LEITOR_PH");
    p.ParidadeLeitorPH = paridade("PARIDADE_LEITOR_PH");
    p.ControleFluxoLeitorPH = fluxo("CONTROLE_FLUXO_LEITOR_PH");
    p.TerminalPossuiLeitorPH = inteiro("UTILIZA_LEITOR_PH");
    p.StringInicioLeitorPH = texto("STRING_INICIO_LEITOR_PH");
    p.StringFimLeitorPH = texto("STRING_FIM_LEITOR_PH");
    p.TamanhoMedicaoPH = inteiro("TAMANHO_MEDICAO_PH");
    p.PosicaoInicioMedicaoPH = inteiro("POSICAO_INICIO_MEDICAO_PH");
    p.NumeroDecimaisMedicaoPH = inteiro("NUMERO_DECIMAIS_MEDICAO_PH");
    p.UsaSpoolImpressaoEtiqueta = flag("USA_SPOOL_IMPRESSAO_ETIQUETA");
    p.TerminalSemPortaSerial = inteiro("TERMINAL_SEM_PORTA_SERIAL");
    p.utilizaRFID = inteiro("UTILIZA_RFID");
    p.EquipClasConfirmacaoAuto = flag("EQUIP_CLAS_CONFIRMACAO_AUTO");
    p.EquipClasCarcIniStr = texto("EQUIP_CLAS_CARC_INI_STR");
    p.EquipClasCarcFimStr = texto("EQUIP_CLAS_CARC_FIM_STR");
    p.EquipClasPortaComunicacao = maiusculo("EQUIP_CLAS_PORTA");
    p.EquipClasBitsSegundos = inteiro("EQUIP_CLAS_BITS_SEGUNDOS");
    p.EquipClasBitsDados = inteiro("EQUIP_CLAS_BITS_DADOS");
    p.EquipClasBitsParada = static_cast<double>(Inteiro(coluna(QStringLiteral("EQUIP_CLAS_BITS_PARADA"))));
    p.EquipClasParidade = paridade("EQUIP_CLAS_PARIDADE");
    p.EquipClasControleFluxo = fluxo("EQUIP_CLAS_CONTROLE_FLUXO");
    p.PosicaoInicialToucinho = curto("EQUIP_CLAS_INICIO_TOUCINHO");
    p.TamanhoToucinho = curto("EQUIP_CLAS_TAMANHO_TOUCINHO");
    p.PosicaoInicialLombo = curto("EQUIP_CLAS_INICIO_LOMBO");
    p.TamanhoLombo = curto("EQUIP_CLAS_TAMANHO_LOMBO");
    p.PosicaoCarneMagra = curto("EQUIP_CLAS_INICIO_PCM");
    p.TamanhoCarneMagra = curto("EQUIP_CLAS_TAMANHO_PCM");
    p.ComandoLeituraPrix = curto("COMANDO_LEITURA_BALANCA");
    // The same column also fills protocoloCapturaPeso below, so both fields are equal after
    // loading.
    p.protocoloBalancaPrix = curto("PROTOCOLO_CAPTURA_PESO");
    p.trocarProdBalancaZerada = curto("TROCAR_PROD_BALANCA_ZERADA");
    p.protocoloCapturaPeso = curto("PROTOCOLO_CAPTURA_PESO");
    p.portaImpressora1 = texto("PORTA_IMPRESSORA_1");
    p.portaImpressora2 = texto("PORTA_IMPRESSORA_2");
    p.balancaComunicacao = texto("COMUNICACAO");
    p.balancaIP = texto("IP");
    // Kept at full width so the range test sees the stored number: 40000 stays 40000 here and
    // leaves balancaIpPorta at 0, where a 16-bit cast would have made it -25536.
    p.balancaIpPortaConfigurada = Inteiro(coluna(QStringLiteral("IP_PORTA")));
    // Out of range stays 0 here; the link refuses it (see balancaIpPortaValida).
    p.balancaIpPorta = p.balancaIpPortaValida() ? static_cast<qint16>(p.balancaIpPortaConfigurada) : 0;
    p.terminalDIF = curto("TERMINAL_DIF");
    // Null, 0 or a negative number leaves the default of 2000 ms, so the time limit is never zero
    // after loading.
    if (const int ms = inteiro("TEMPO_SEM_LEITURA"); ms > 0)
        p.TempoSemLeitura = ms;
    p.ExigeChecksum = inteiro("EXIGE_CHECKSUM") == 1;
    // The same rule as for TEMPO_SEM_LEITURA: without a positive value the default of 300 seconds
    // stays.
    if (const int s = inteiro("IDADE_MAXIMA_ARQUIVO_PESO"); s > 0)
        p.IdadeMaximaArquivoPeso = s;
    p.detectar_porta_serial = curto("DETECTAR_PORTA_SERIAL");
    p.id_parametro_balanca_item = chave("ID_PARAMETRO_BALANCA_ITEM");
    p.id_parametro_balanca = chave("ID_PARAMETRO_BALANCA");
    return p;
}

QString CaractereDelimitador(int codigo)
{
    // Codes 1 to 255 each fit one Latin-1 byte, so the toLatin1 call in
    // TMonitorIndicador::Configurar loses nothing. A code of 256 or -1 gives an empty string.
    return codigo > 0 && codigo <= 0xFF ? QString(QChar(char16_t(codigo))) : QString();
}

qsizetype TamanhoMaximoQuadro(const TParametrizacaoPeriferico& p)
{
    // Negative settings count as 0, and the sum is made in 64 bits because two large ints could
    // overflow.
    const qint64 peso = qint64(qMax(0, p.PosicoesInicioPeso)) + qMax(0, p.TamanhoString);
    const qint64 estabilidade = qMax(0, p.PosicoesInicioEstab);
    // With the weight at 4, a length of 6 and stability at 12, the farthest field is max(10, 12) =
    // 12 and the limit 12 + 32 = 44. An all-zero layout still allows 32, and absurd settings are
    // capped at 65536.
    return qsizetype(qMin<qint64>(qMax(peso, estabilidade) + kFolgaQuadro, 1 << 16));
}

bool UsaChecksumToledo(const TParametrizacaoPeriferico& p)
{
    // The comparison is case-sensitive and relies on ParametrizacaoDaLinha having upper-cased
    // Balanca; a record filled in another way must hold TOLEDO in capitals.
    return p.Balanca == QLatin1String("TOLEDO") && p.CaracterFim == '\r';
}
