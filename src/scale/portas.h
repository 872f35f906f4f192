#pragma once
// Opening, closing and probing of the scale link, and the local port settings file.
// Every problem of the link ends in a warning captioned CaptionAdvertencia or in nothing;
// none of these routines throws for a link problem.
#include "scale/clientetcp.h"
#include "scale/comport.h"
#include "scale/periferico.h"

#include <QString>
#include <QStringList>

class QObject;

inline QString CaptionAdvertencia() { return QStringLiteral(".:: Advertência ::."); }

// The work folder: the temporary folder followed by "BRIXELON/", created when missing.
QString PastaTemporaria();

// PORT.INI: the serial settings in section "ComPort" (the component's name).
inline QString NomeArquivoPorta() { return QStringLiteral("PORT.INI"); }
// An empty or blank folder means the work folder. Errors are ignored.
void GravarConfiguracaoPorta(const ComPort& porta, const QString& pasta, const QString& arquivo);
// A missing key (or a value the component does not know) leaves the current setting.
void LerConfiguracaoPorta(ComPort& porta, const QString& caminho);

// Closes a link: an open serial port writes PORT.INI in the work folder first; an active
// TCP client drops its connection. Anything else: nothing.
void FecharPortaBalanca(ComPort* porta);
void FecharPortaBalanca(QTcpSocket* cliente);
void FecharPortaBalanca(QObject* componente);

// A warning about the scale link: captioned CaptionAdvertencia, OK button.
void Advertir(const QString& texto);
inline QString MensagemBalancaNaoLocalizada()
{
    return QStringLiteral("Atenção! Balança não localizada! Verifique se a Balança está ligada e "
                          "conectada na Estação de Trabalho!!");
}

// True when the device behind the port name opens for exclusive reading and writing.
bool PortaSerialExiste(const QString& porta);

// Closes the link and opens it again with the configured settings. Returns true when the
// link is open (serial) or connecting (TCP). Neither waits: a TCP connection comes up (or
// fails) later, through the socket's signals.
bool AbrirPortaBalanca(ComPort& porta, const TParametrizacaoPeriferico& parametros);
bool AbrirPortaBalanca(ClienteTcpBalanca& cliente, const TParametrizacaoPeriferico& parametros);

// Opens the port on `nome` and returns the first data read, or empty.
QString LerPortaSerial(ComPort& porta, const QString& nome);

// The names probed after the current one: COM1 to COM20, then the USB serial adapters.
QStringList PortasCandidatas();
QStringList PortasCom(); // COM1 to COM20
// The USB serial adapters the system lists, by device path (listing them may take a while).
QStringList PortasUsb();

// Probes for the indicator when the configuration asks for it; a port found on another
// name than the configured one is stored through SalvarPortaDetectada (database errors
// propagate).
void DetectarPortaSerial(const TParametrizacaoPeriferico& parametros, ComPort& porta);

// Stores a detected port for the configuration's item (database errors propagate).
void SalvarPortaDetectada(const TParametrizacaoPeriferico& parametros, const QString& porta);
