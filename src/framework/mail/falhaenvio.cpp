/*
 * Builds the text a user sees when a mail could not be sent. DescricaoFalhaEnvio picks a
 * Portuguese cause by libcurl's result code and may append the server's answer.
 * RespostaServidorVisivel cuts a raw server line down to a form fit to be that answer, or to
 * nothing.
 */
#include "framework/mail/falhaenvio.h"

#include <QRegularExpression>
#include <curl/curl.h>

namespace {

QString causa(int codigo)
{
    switch (codigo) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("o servidor de e-mail não foi encontrado");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("não foi possível conectar ao servidor de e-mail");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("o servidor de e-mail não respondeu a tempo");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("o servidor de e-mail recusou o usuário ou a senha");
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("não foi possível estabelecer a conexão segura com o servidor de e-mail");
    case CURLE_WEIRD_SERVER_REPLY:  // an answer other than the one that lets the sending go on
        return QStringLiteral("o servidor de e-mail não aceitou o pedido");
    case CURLE_SEND_ERROR:  // also a recipient the server refused
        return QStringLiteral("o envio ao servidor de e-mail falhou");
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("a conversa com o servidor de e-mail foi interrompida");
    case CURLE_UPLOAD_FAILED:
    case CURLE_SEND_FAIL_REWIND:
        return QStringLiteral("o servidor de e-mail recusou a mensagem");
    case CURLE_REMOTE_ACCESS_DENIED:
        return QStringLiteral("o servidor de e-mail recusou o remetente ou um destinatário");
    case CURLE_OUT_OF_MEMORY:
        return QStringLiteral("falta de memória ao preparar o e-mail");
    // A code without a text of its own still shows its number, so that the failure can be looked
    // up.
    default:
        return QStringLiteral("erro de comunicação com o servidor de e-mail (código %1)").arg(codigo);
    }
}

} // namespace

QString RespostaServidorVisivel(const QByteArray& linha)
{
    // Trimming takes off the line's CR LF before the control characters inside it become blanks.
    QString texto = QString::fromUtf8(linha).trimmed();
    static const QRegularExpression controle(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    texto.replace(controle, QStringLiteral(" "));
    // The code must be followed by a blank, a hyphen or the end of the line: "250-SIZE" and "354"
    // pass, "5501" and "hello" give an empty result. A tab has become a blank by now, so "550",
    // tab, "no" passes too.
    static const QRegularExpression resposta(QStringLiteral("^[2-5][0-9][0-9]([ -]|$)"));
    if (!resposta.match(texto).hasMatch())
        return {};
    return texto.left(200);
}

QString DescricaoFalhaEnvio(int codigo, const QString& respostaServidor)
{
    // A last answer of 2xx or 3xx reports a step that went well and is left out: after "250 OK" a
    // time-out shows its cause alone, while "550 no such user" is appended.
    QString texto = causa(codigo);
    // A refusal the server explained: its own words tell the administrator what to mend.
    if (!respostaServidor.isEmpty() && !respostaServidor.startsWith(QLatin1Char('2')) &&
        !respostaServidor.startsWith(QLatin1Char('3')))
        texto += QStringLiteral(". Resposta do servidor: %1").arg(respostaServidor);
    return texto;
}
