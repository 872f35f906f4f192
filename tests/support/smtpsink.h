#pragma once
// A real SMTP server on a loopback port for tests and benchmarks (tests/support/smtp_sink.py
// on Debian's aiosmtpd): start it, send, then read what arrived, one JSON object per message.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

class SmtpSink {
public:
    // Extra options of the script: "--atraso", "0.5", "--recusar", "--login", "u:p".
    explicit SmtpSink(const QStringList& opcoes = {})
    {
        processo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        processo_.start(QStringLiteral("/usr/bin/python3"),
                        QStringList{QStringLiteral(BALANCAO_SMTP_SINK), pasta_.path()} + opcoes);
        if (!processo_.waitForStarted(10000))
            return;
        while (processo_.state() == QProcess::Running && !processo_.canReadLine())
            processo_.waitForReadyRead(100);
        const QByteArray linha = processo_.readLine().trimmed();
        if (linha.startsWith("PORTA "))
            porta_ = linha.mid(6).toInt();
    }
    ~SmtpSink()
    {
        processo_.closeWriteChannel();
        if (!processo_.waitForFinished(5000)) {
            processo_.kill();
            processo_.waitForFinished(2000);
        }
    }
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    int porta() const { return porta_; }  // 0 when the server did not start
    QString pasta() const { return pasta_.path(); }

    // The messages accepted so far, in order.
    QList<QJsonObject> mensagens() const
    {
        QList<QJsonObject> out;
        QDir d(pasta_.path());
        for (const QString& nome : d.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            QFile f(d.filePath(nome));
            if (f.open(QIODevice::ReadOnly))
                out << QJsonDocument::fromJson(f.readAll()).object();
        }
        return out;
    }

private:
    QTemporaryDir pasta_;
    QProcess processo_;
    int porta_ = 0;
};
