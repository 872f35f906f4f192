// Mail through a real SMTP server on a loopback port: what arrives (envelope, headers, body
// bytes), the login, a server that refuses or answers too slowly, addresses that would change
// the commands sent, and the background sending that reports on the UI thread.
#include "framework/mail/enviar.h"
#include "framework/mail/falhaenvio.h"
#include "framework/mail/segundoplano.h"
#include "support/smtpsink.h"

#include <QApplication>
#include <QJsonArray>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

// Sends with the arguments the plant's routine takes; only what a test varies is named.
bool enviar(int porta, const QString& para, const QString& assunto, const QString& corpo, int autenticacao = 0,
            const QString& usuario = {}, const QString& senha = {}, int relatarFalha = 1, int ssl = 0)
{
    return Enviar(QStringLiteral("127.0.0.1"), 110, usuario, senha, QStringLiteral("127.0.0.1"), porta, usuario,
                  senha, QStringLiteral("faturamento@planta.example"), QString(), para, assunto, QString(), corpo,
                  autenticacao, ssl, QStringLiteral("text/plain"), 0, relatarFalha);
}

QStringList lista(const QJsonValue& v)
{
    QStringList out;
    for (const QJsonValue& e : v.toArray())
        out << e.toString();
    return out;
}

class Limites {
public:
    explicit Limites(TempoLimiteEnvio l) : antes_(TempoLimiteEnvioAtual()) { DefinirTempoLimiteEnvio(l); }
    ~Limites() { DefinirTempoLimiteEnvio(antes_); }

private:
    TempoLimiteEnvio antes_;
};

} // namespace

TEST(Enviar, DeliversRecipientsSubjectAndBodyAsWritten)
{
    SmtpSink sink;
    ASSERT_GT(sink.porta(), 0);
    // Lines separated by a carriage return alone, a line that starts with a dot (SMTP's end
    // mark), accents, and a line longer than a mail line may be.
    const QString longa = QString(1100, QChar(u'é'));
    const QString corpo = QStringLiteral("Primeira linha\r\r.\rPeso Balanção: 20 000 kg\r") + longa + QStringLiteral("\r");
    ASSERT_TRUE(enviar(sink.porta(), QStringLiteral("gerente@planta.example;diretor@planta.example;"),
                       QStringLiteral("Liberação Romaneio 5002 com divergência de peso"), corpo));
    const QList<QJsonObject> m = sink.mensagens();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0]["mail_from"].toString(), QStringLiteral("faturamento@planta.example"));
    EXPECT_EQ(lista(m[0]["rcpt_tos"]),
              (QStringList{QStringLiteral("gerente@planta.example"), QStringLiteral("diretor@planta.example")}));
    EXPECT_EQ(m[0]["subject"].toString(), QStringLiteral("Liberação Romaneio 5002 com divergência de peso"));
    EXPECT_EQ(m[0]["content_type"].toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(m[0]["charset"].toString(), QStringLiteral("utf-8"));
    EXPECT_EQ(m[0]["body"].toString(), QString(corpo).replace(QLatin1Char('\r'), QStringLiteral("\r\n")));
    // No line on the wire longer than SMTP allows.
    for (const QString& linha : m[0]["raw"].toString().split(QStringLiteral("\r\n")))
        EXPECT_LE(linha.size(), 998);
}

TEST(Enviar, LogsInWhenAskedAndNeverShowsThePassword)
{
    SmtpSink sink({QStringLiteral("--login"), QStringLiteral("conta:s3gredo")});
    ASSERT_GT(sink.porta(), 0);
    const QString para = QStringLiteral("a@planta.example;");
    EXPECT_TRUE(enviar(sink.porta(), para, QStringLiteral("Com login"), QStringLiteral("x"), 1, QStringLiteral("conta"),
                       QStringLiteral("s3gredo")));
    ASSERT_EQ(sink.mensagens().size(), 1);
    EXPECT_EQ(sink.mensagens()[0]["login"].toString(), QStringLiteral("conta"));

    for (int autenticacao : {1, 0}) {
        try {
            enviar(sink.porta(), para, QStringLiteral("Senha errada"), QStringLiteral("x"), autenticacao,
                   QStringLiteral("conta"), QStringLiteral("errada-XYZ"));
            ADD_FAILURE() << "a refused login must raise (autenticacao " << autenticacao << ")";
        } catch (const MailError& e) {
            EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QStringLiteral("errada-XYZ")));
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::number(sink.porta())));
        }
    }
    // Encryption asked for and the server offers none: nothing goes out in the clear.
    EXPECT_THROW(enviar(sink.porta(), para, QStringLiteral("Cifrado"), QStringLiteral("x"), 1, QStringLiteral("conta"),
                        QStringLiteral("s3gredo"), 1, 1),
                 MailError);
    EXPECT_EQ(sink.mensagens().size(), 1);
}

TEST(Enviar, ARefusingOrSlowServerIsAFailureNotASuccess)
{
    {
        SmtpSink recusa({QStringLiteral("--recusar")});
        ASSERT_GT(recusa.porta(), 0);
        EXPECT_THROW(enviar(recusa.porta(), QStringLiteral("a@planta.example;"), QStringLiteral("s"),
                            QStringLiteral("c")),
                     MailError);
        // Without the flag that asks for errors, the failure is the result.
        EXPECT_FALSE(enviar(recusa.porta(), QStringLiteral("a@planta.example;"), QStringLiteral("s"),
                            QStringLiteral("c"), 0, {}, {}, 0));
    }
    {
        SmtpSink lento({QStringLiteral("--atraso"), QStringLiteral("3")});
        ASSERT_GT(lento.porta(), 0);
        Limites limites({2000, 400});
        EXPECT_THROW(enviar(lento.porta(), QStringLiteral("a@planta.example;"), QStringLiteral("s"),
                            QStringLiteral("c")),
                     MailError);
        EXPECT_TRUE(lento.mensagens().isEmpty());
    }
    // Nothing listens on the port.
    QTcpServer livre;
    ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
    const int porta = livre.serverPort();
    livre.close();
    EXPECT_THROW(enviar(porta, QStringLiteral("a@planta.example;"), QStringLiteral("s"), QStringLiteral("c")),
                 MailError);
}

TEST(Enviar, AddressesThatWouldChangeTheCommandsAreRefused)
{
    EXPECT_EQ(EnderecosEmail(QStringLiteral(" a@b.example; c@d.example ;;, e@f.example")),
              (QStringList{QStringLiteral("a@b.example"), QStringLiteral("c@d.example"), QStringLiteral("e@f.example")}));
    EXPECT_TRUE(EnderecosEmail(QStringLiteral(" ; ,")).isEmpty());
    for (const char* ruim : {"a@b.example>\r\nRCPT TO:<intruso@x.example", "sem-arroba", "Nome <a@b.example>",
                             "a b@c.example", "a@b@c.example"})
        EXPECT_THROW(EnderecosEmail(QString::fromLatin1(ruim)), MailError) << ruim;

    // A subject or sender name cannot add a header line.
    const QByteArray m = MensagemEmail(QStringLiteral("x@y.example"), QStringLiteral("Balança\r\nBcc: intruso@x.example"),
                                       {QStringLiteral("a@b.example")}, {}, QStringLiteral("Assunto\r\nBcc: intruso@x.example"),
                                       QStringLiteral("corpo"), QStringLiteral("text/plain\r\nX: y"), false);
    for (const QByteArray& linha : m.split('\n'))
        EXPECT_FALSE(linha.startsWith("Bcc:") || linha.startsWith("X:")) << linha.constData();
    EXPECT_TRUE(m.contains("Content-Type: text/plain; charset=UTF-8\r\n"));
}

TEST(EmSegundoPlano, ReportsTheEndOnTheUiThreadAndRestoresTheCursor)
{
    SmtpSink recusa({QStringLiteral("--recusar")});
    ASSERT_GT(recusa.porta(), 0);
    QStringList erros;
    Qt::HANDLE threadDoAviso = nullptr;
    const int porta = recusa.porta();
    EmSegundoPlano([porta] { enviar(porta, QStringLiteral("a@planta.example;"), QStringLiteral("s"), QStringLiteral("c")); },
                   [&](const QString& erro) {
                       erros << erro;
                       threadDoAviso = QThread::currentThreadId();
                   });
    EmSegundoPlano([] {}, [&](const QString& erro) { erros << erro; });
    EXPECT_TRUE(QApplication::overrideCursor() != nullptr);
    ASSERT_TRUE(AguardarSegundoPlano(20000));
    ASSERT_EQ(erros.size(), 2);
    EXPECT_TRUE(erros.contains(QString()));  // the work that ended well
    erros.removeAll(QString());
    EXPECT_TRUE(erros[0].contains(QStringLiteral("554"))) << erros[0].toStdString();
    EXPECT_EQ(threadDoAviso, QThread::currentThreadId());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(TrabalhosEmSegundoPlano(), 0);
}

// What the user reads of a failed sending: the cause in Portuguese, and the server's own answer
// where it gave one; never the mail library's English text.
TEST(Enviar, FailuresAreToldInPortugueseWithTheServersAnswer)
{
    {
        SmtpSink recusa({QStringLiteral("--recusar")});
        ASSERT_GT(recusa.porta(), 0);
        try {
            enviar(recusa.porta(), QStringLiteral("a@planta.example;"), QStringLiteral("s"), QStringLiteral("c"));
            ADD_FAILURE() << "a refused message must raise";
        } catch (const MailError& e) {
            const QString texto = QString::fromUtf8(e.what());
            EXPECT_EQ(texto, QStringLiteral("Falha ao enviar o e-mail por 127.0.0.1:%1: o servidor de e-mail não aceitou "
                                            "o pedido. Resposta do servidor: 554 Transaction failed: message refused")
                                 .arg(recusa.porta()));
        }
    }
    struct Caso {
        int codigo;
        const char* resposta;
        const char* esperado;
    };
    const Caso casos[] = {
        {7, "", "não foi possível conectar ao servidor de e-mail"},
        {28, "220 pronto", "o servidor de e-mail não respondeu a tempo"},  // a greeting is no refusal
        {67, "535 5.7.8 Authentication credentials invalid",
         "o servidor de e-mail recusou o usuário ou a senha. Resposta do servidor: 535 5.7.8 Authentication "
         "credentials invalid"},
        {55, "550 5.1.1 <x@y.example>: Recipient address rejected",
         "o envio ao servidor de e-mail falhou. Resposta do servidor: 550 5.1.1 <x@y.example>: Recipient address "
         "rejected"},
        {9999, "", "erro de comunicação com o servidor de e-mail (código 9999)"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(DescricaoFalhaEnvio(c.codigo, QString::fromUtf8(c.resposta)), QString::fromUtf8(c.esperado))
            << c.codigo;
    // Only an SMTP reply line is kept, on one line and short.
    EXPECT_EQ(RespostaServidorVisivel("554 recusado\r\n"), QStringLiteral("554 recusado"));
    EXPECT_EQ(RespostaServidorVisivel("250-PIPELINING\r\n"), QStringLiteral("250-PIPELINING"));
    EXPECT_EQ(RespostaServidorVisivel("* not smtp"), QString());
    EXPECT_EQ(RespostaServidorVisivel("550 " + QByteArray(500, 'x')).size(), 200);
    EXPECT_EQ(RespostaServidorVisivel("550 a\x1b[31mb"), QStringLiteral("550 a [31mb"));
}
