/*
 * Sends an e-mail over SMTP with libcurl. Enviar checks the server, port and addresses, has
 * MensagemEmail build the whole message in memory, and lets curl pull it through lerMensagem while
 * guardarResposta keeps the last reply for the error text. Problems are raised as MailError, which
 * Enviar passes on or turns into false. The time limits are shared by the whole process and read
 * at each send.
 */
#include "framework/mail/enviar.h"

#include "framework/mail/falhaenvio.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

#include <atomic>
#include <curl/curl.h>
#include <mutex>

namespace {

// Atomic, so that the limits can be changed while another thread is sending; their first values
// are the defaults of TempoLimiteEnvio.
std::atomic<int> g_conexaoMs{TempoLimiteEnvio{}.conexaoMs};
std::atomic<int> g_totalMs{TempoLimiteEnvio{}.totalMs};

void iniciarCurl()
{
    // curl's global set-up must come before the first handle and is not thread-safe in every build
    // of the library, hence once per process.
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool enderecoSimples(const QString& e)
{
    static const QRegularExpression valido(QStringLiteral("^[^\\s<>()\\[\\]\\\\,;:\"@]+@[^\\s<>()\\[\\]\\\\,;:\"@]+$"));
    return valido.match(e).hasMatch();
}

// A header value: as it is when it is short printable ASCII, else UTF-8 encoded words folded
// on continuation lines (never a raw line break, so no value can add a header).
QByteArray cabecalhoCodificado(const QString& valor)
{
    bool ascii = true;
    for (QChar c : valor)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            ascii = false;
    // An empty value also leaves here unchanged. "Olá" is not ASCII and becomes
    // "=?UTF-8?B?T2zDoQ==?=".
    if (ascii && valor.size() <= 60)
        return valor.toLatin1();
    const QByteArray utf8 = valor.toUtf8();
    QList<QByteArray> palavras;
    qsizetype i = 0;
    while (i < utf8.size()) {
        // 45 bytes give 60 base64 characters; with the 12 of the wrapper a word has 72, below the
        // limit of 75 that RFC 2047 sets.
        qsizetype fim = std::min<qsizetype>(i + 45, utf8.size());
        // Bytes of the form 10xxxxxx continue a character. If a two-byte one starts at offset 44,
        // the cut moves from 45 back to 44 and the whole character opens the next word.
        while (fim < utf8.size() && fim > i && (uchar(utf8.at(fim)) & 0xC0) == 0x80)
            --fim;  // never split a character
        palavras << "=?UTF-8?B?" + utf8.mid(i, fim - i).toBase64() + "?=";
        i = fim;
    }
    // A reader drops the white space between neighbouring encoded words, so the folding does not
    // show in the decoded text.
    return palavras.join("\r\n ");
}

QByteArray corpoBase64(const QString& corpo)
{
    QString texto = corpo;
    // All line ends are first brought to "\n"; replacing "\n" directly would turn an existing
    // "\r\n" into "\r\r\n".
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    texto.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const QByteArray b64 = texto.toUtf8().toBase64();
    QByteArray out;
    // MIME allows at most 76 characters on a base64 line; 100 characters give one line of 76 and
    // one of 24.
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

QString tipoValido(const QString& tipo)
{
    static const QRegularExpression mime(QStringLiteral("^[A-Za-z0-9!#$&^_.+-]+/[A-Za-z0-9!#$&^_.+-]+$"));
    // Parameters are not accepted, as the caller adds the charset itself: "text/html" is kept,
    // while "text/html; charset=x" falls back to "text/plain".
    return mime.match(tipo.trimmed()).hasMatch() ? tipo.trimmed() : QStringLiteral("text/plain");
}

// The read position in a message it does not own; the bytes must outlive the transfer.
struct Leitura {
    const QByteArray* dados;
    qsizetype pos = 0;
};

size_t lerMensagem(char* destino, size_t tamanho, size_t n, void* usuario)
{
    auto* l = static_cast<Leitura*>(usuario);
    const size_t resta = size_t(l->dados->size() - l->pos);
    // Copies no more than curl's buffer holds. Once everything is read this is 0, which tells curl
    // that the upload is complete.
    const size_t k = std::min(resta, tamanho * n);
    memcpy(destino, l->dados->constData() + l->pos, k);
    l->pos += qsizetype(k);
    return k;
}

// Keeps the server's last answer line (what arrives, never what is sent: the login goes out).
int guardarResposta(CURL*, curl_infotype tipo, char* dados, size_t n, void* usuario)
{
    if (tipo == CURLINFO_HEADER_IN) {
        const QString linha = RespostaServidorVisivel(QByteArray(dados, qsizetype(n)));
        // A reply with nothing to show does not overwrite the last useful one.
        if (!linha.isEmpty())
            *static_cast<QString*>(usuario) = linha;
    }
    return 0;
}

bool hostValido(const QString& host)
{
    // The host becomes part of a URL, so "/" and "@" are refused, and ":" is allowed only in a
    // bracketed IPv6 address such as "[::1]".
    static const QRegularExpression h(QStringLiteral("^([A-Za-z0-9.-]+|\\[[0-9A-Fa-f:.]+\\])$"));
    return h.match(host).hasMatch();
}

} // namespace

void DefinirTempoLimiteEnvio(TempoLimiteEnvio limites)
{
    g_conexaoMs = limites.conexaoMs;
    g_totalMs = limites.totalMs;
}

TempoLimiteEnvio TempoLimiteEnvioAtual() { return {g_conexaoMs.load(), g_totalMs.load()}; }

QStringList EnderecosEmail(const QString& lista)
{
    QStringList out;
    for (const QString& parte : lista.split(QRegularExpression(QStringLiteral("[;,]")))) {
        const QString e = parte.trimmed();
        if (e.isEmpty())
            continue;
        if (!enderecoSimples(e))
            throw MailError(QStringLiteral("Endereço de e-mail inválido: \"%1\"")
                                .arg(QString(e).replace(QRegularExpression(QStringLiteral("[\\r\\n]")),
                                                        QStringLiteral(" "))));
        out << e;
    }
    return out;
}

QByteArray MensagemEmail(const QString& remetente, const QString& nomeRemetente, const QStringList& para,
                         const QStringList& copias, const QString& assunto, const QString& corpo,
                         const QString& tipoConteudo, bool confirmacaoLeitura)
{
    auto lista = [](const QStringList& enderecos) {
        QByteArray out;
        // The addresses are folded one per line, each continuation starting with the space that
        // marks it as part of the same header.
        for (const QString& e : enderecos)
            out += (out.isEmpty() ? QByteArray() : QByteArray(",\r\n ")) + e.toUtf8();
        return out;
    };
    const QByteArray de = nomeRemetente.trimmed().isEmpty()
                              ? remetente.toUtf8()
                              : cabecalhoCodificado(nomeRemetente.trimmed()) + " <" + remetente.toUtf8() + ">";
    const QString dominio = remetente.section(QLatin1Char('@'), 1);
    QByteArray m;
    m += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    m += "From: " + de + "\r\n";
    if (!para.isEmpty())
        m += "To: " + lista(para) + "\r\n";
    if (!copias.isEmpty())
        m += "Cc: " + lista(copias) + "\r\n";
    m += "Subject: " + cabecalhoCodificado(assunto) + "\r\n";
    m += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@" +
         (dominio.isEmpty() ? QByteArray("localhost") : dominio.toUtf8()) + ">\r\n";
    if (confirmacaoLeitura)
        m += "Disposition-Notification-To: " + remetente.toUtf8() + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: " + tipoValido(tipoConteudo).toLatin1() + "; charset=UTF-8\r\n";
    // With base64 the body travels as short ASCII lines, whatever characters or line lengths the
    // text has.
    m += "Content-Transfer-Encoding: base64\r\n";
    // The empty line ends the headers; everything after it is body.
    m += "\r\n";
    m += corpoBase64(corpo);
    return m;
}

bool Enviar(const QString& /*hostPop*/, int /*portaPop*/, const QString& /*contaPop*/, const QString& /*senhaPop*/,
            const QString& hostSmtp, int portaSmtp, const QString& usuarioSmtp, const QString& senhaSmtp,
            const QString& remetente, const QString& nomeRemetente, const QString& destinatarios,
            const QString& assunto, const QString& copias, const QString& corpo, int autenticacao, int ssl,
            const QString& tipoConteudo, int confirmacaoLeitura, int relatarFalha)
{
    try {
        const QString host = hostSmtp.trimmed();
        if (!hostValido(host))
            throw MailError(QStringLiteral("Servidor de e-mail inválido: \"%1\"").arg(host.left(80)));
        if (portaSmtp <= 0 || portaSmtp > 65535)
            throw MailError(QStringLiteral("Porta do servidor de e-mail inválida: %1").arg(portaSmtp));
        const QString de = remetente.trimmed();
        if (!enderecoSimples(de))
            throw MailError(QStringLiteral("Endereço do remetente inválido: \"%1\"").arg(de.left(80)));
        const QStringList para = EnderecosEmail(destinatarios);
        const QStringList cc = EnderecosEmail(copias);
        // Copies alone are enough, in which case the message simply has no "To" header.
        if (para.isEmpty() && cc.isEmpty())
            throw MailError(QStringLiteral("Nenhum destinatário para o e-mail."));
        const QByteArray mensagem =
            MensagemEmail(de, nomeRemetente, para, cc, assunto, corpo, tipoConteudo, confirmacaoLeitura == 1);

        iniciarCurl();
        CURL* curl = curl_easy_init();
        if (!curl)
            throw MailError(QStringLiteral("Falha ao preparar o envio de e-mail."));
        curl_slist* rcpt = nullptr;
        // These are the envelope's recipients, which decide the delivery; the "To" and "Cc"
        // headers are only what the reader sees.
        for (const QString& e : para + cc)
            rcpt = curl_slist_append(rcpt, ("<" + e.toUtf8() + ">").constData());
        const bool implicito = ssl == 1 && portaSmtp == 465;
        const QByteArray url =
            (implicito ? "smtps://" : "smtp://") + host.toUtf8() + ":" + QByteArray::number(portaSmtp);
        const QByteArray from = "<" + de.toUtf8() + ">";
        QByteArray usuario, senha;
        QString ultimaResposta;
        // curl keeps plain pointers to this and to ultimaResposta, so both must live until the
        // transfer is over.
        Leitura leitura{&mensagem};
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, lerMensagem);
        curl_easy_setopt(curl, CURLOPT_READDATA, &leitura);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(mensagem.size()));
        // Keeps curl from using signals for its timeouts, which does not suit a program with
        // several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(g_conexaoMs.load()));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(g_totalMs.load()));
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, guardarResposta);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &ultimaResposta);
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);  // what feeds the function above
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        if (ssl == 1 && !implicito)
            curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        if (autenticacao == 1) {
            usuario = usuarioSmtp.toUtf8();
            senha = senhaSmtp.toUtf8();
            curl_easy_setopt(curl, CURLOPT_USERNAME, usuario.constData());
            curl_easy_setopt(curl, CURLOPT_PASSWORD, senha.constData());
        }
        const CURLcode rc = curl_easy_perform(curl);
        // curl does not copy the recipient list, so it is freed only after the transfer. Both
        // frees come before the throw below, since no destructor would do them.
        curl_slist_free_all(rcpt);
        curl_easy_cleanup(curl);
        senha.fill('\0');
        if (rc != CURLE_OK)
            throw MailError(QStringLiteral("Falha ao enviar o e-mail por %1:%2: %3")
                                .arg(host)
                                .arg(portaSmtp)
                                .arg(DescricaoFalhaEnvio(int(rc), ultimaResposta)));
        return true;
    } catch (const MailError&) {
        // 1 hands the error to the caller and any other value gives a plain false. Only MailError
        // is caught; other exceptions pass through.
        if (relatarFalha == 1)
            throw;
        return false;
    }
}
