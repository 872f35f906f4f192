#pragma once
// Enviar: one plain-text mail through SMTP (libcurl). It knows nothing of weighings: callers
// pass the nineteen values the plant's mail routine always took, in that order. The call
// blocks until the server has answered (or a time-out ended it): run it off the UI thread
// (see segundoplano.h).
//
// Arguments:
//   hostPop, portaPop, contaPop, senhaPop   incoming mail; not used to send (kept for callers)
//   hostSmtp, portaSmtp                     the SMTP server
//   usuarioSmtp, senhaSmtp                  the login, used when `autenticacao` is 1
//   remetente                               the sender's address (envelope and From)
//   nomeRemetente                           the sender's display name (may be empty)
//   destinatarios                           addresses, each followed by ";" (or ",")
//   assunto                                 the subject (UTF-8, encoded as the header needs)
//   copias                                  carbon-copy addresses, as `destinatarios` (may be empty)
//   corpo                                   the body; any line break becomes CR LF on the wire
//   autenticacao                            1: log in with usuarioSmtp / senhaSmtp
//   ssl                                     1: encrypted (port 465: TLS from the start; any
//                                           other port: STARTTLS, required); 0: plain
//   tipoConteudo                            the body's type ("text/plain"); charset is UTF-8
//   confirmacaoLeitura                      1: ask the reader's program for a read receipt
//   relatarFalha                            1: a failure raises MailError; 0: returns false
//
// The password is handed to libcurl only; it is never part of an error text.
#include "framework/db/errors.h"

#include <QString>
#include <QStringList>

class MailError : public Error {
public:
    using Error::Error;
};

// The limits of one sending: connecting, and the whole conversation.
struct TempoLimiteEnvio {
    int conexaoMs = 10000;
    int totalMs = 60000;
};
void DefinirTempoLimiteEnvio(TempoLimiteEnvio limites);  // for every later call
TempoLimiteEnvio TempoLimiteEnvioAtual();

bool Enviar(const QString& hostPop, int portaPop, const QString& contaPop, const QString& senhaPop,
            const QString& hostSmtp, int portaSmtp, const QString& usuarioSmtp, const QString& senhaSmtp,
            const QString& remetente, const QString& nomeRemetente, const QString& destinatarios,
            const QString& assunto, const QString& copias, const QString& corpo, int autenticacao, int ssl,
            const QString& tipoConteudo, int confirmacaoLeitura, int relatarFalha);

// --- the pieces, for the tests

// The addresses of a list separated by ";" or ",", trimmed, empty entries dropped. An entry
// that is no plain address (blanks, line breaks, angle brackets, no "@") raises MailError:
// it would otherwise change the commands sent to the server.
QStringList EnderecosEmail(const QString& lista);

// The message as sent: headers (From, To, Cc, Subject, Date, Message-ID, MIME) and the body
// in base64, every line ending in CR LF.
QByteArray MensagemEmail(const QString& remetente, const QString& nomeRemetente, const QStringList& para,
                         const QStringList& copias, const QString& assunto, const QString& corpo,
                         const QString& tipoConteudo, bool confirmacaoLeitura);
