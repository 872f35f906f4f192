#pragma once
// What a failed sending tells the user: the cause in Portuguese (from the mail library's
// code) and, when the server answered, its last answer as the detail ("554 ...").
#include <QByteArray>
#include <QString>

// `codigo` is the mail library's result code; `respostaServidor` the server's last answer
// line (empty when none came).
QString DescricaoFalhaEnvio(int codigo, const QString& respostaServidor);

// The server's answer as it may be shown: one line of printable characters, at most 200 of
// them. Empty for an answer that is no SMTP reply (no three-digit code).
QString RespostaServidorVisivel(const QByteArray& linha);
