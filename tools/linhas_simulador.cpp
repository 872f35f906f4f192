#include "linhas_simulador.h"

#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

ServidorTcp::ServidorTcp(QObject* parent) : QObject(parent), servidor_(new QTcpServer(this))
{
    connect(servidor_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* c = servidor_->nextPendingConnection()) {
            clientes_.append(c);
            connect(c, &QTcpSocket::disconnected, this, [this, c] {
                clientes_.removeAll(c);
                c->deleteLater();
                emit mudouClientes(Clientes());
            });
            emit mudouClientes(Clientes());
        }
    });
}

bool ServidorTcp::Escutar(const QHostAddress& endereco, quint16 porta, QString* erro)
{
    if (servidor_->listen(endereco, porta))
        return true;
    *erro = servidor_->errorString();
    return false;
}

void ServidorTcp::Enviar(const QByteArray& leitura)
{
    for (QTcpSocket* c : std::as_const(clientes_))
        if (c->state() == QAbstractSocket::ConnectedState)
            c->write(leitura); // one write per reading
}

LinhaSerialPty::~LinhaSerialPty()
{
    if (!link_.isEmpty())
        QFile::remove(link_);
    if (escravoFd_ >= 0)
        ::close(escravoFd_);
    if (mestre_ >= 0)
        ::close(mestre_);
}

bool LinhaSerialPty::Abrir(const QString& link, QString* erro)
{
    mestre_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (mestre_ < 0 || grantpt(mestre_) != 0 || unlockpt(mestre_) != 0) {
        *erro = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    escravo_ = QString::fromLocal8Bit(ptsname(mestre_));
    // The simulator keeps the slave open itself, raw, so the line keeps its settings and the
    // module can open and close it as often as it likes.
    escravoFd_ = ::open(ptsname(mestre_), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (escravoFd_ >= 0) {
        termios t{};
        tcgetattr(escravoFd_, &t);
        cfmakeraw(&t);
        tcsetattr(escravoFd_, TCSANOW, &t);
    }
    if (!link.isEmpty()) {
        const QFileInfo existente(link);
        if (existente.isSymLink())
            QFile::remove(link);
        else if (existente.exists()) {
            *erro = QStringLiteral("%1 já existe e não é um link").arg(link);
            return false;
        }
        if (!QFile::link(escravo_, link)) {
            *erro = QStringLiteral("não foi possível criar o link %1").arg(link);
            return false;
        }
        link_ = link;
    }
    return true;
}

void LinhaSerialPty::Enviar(const QByteArray& leitura)
{
    if (mestre_ < 0)
        return;
    // A line nobody reads fills up; the write then fails and the reading is dropped (the
    // module clears the line's buffers when it opens the port).
    [[maybe_unused]] const ssize_t n = ::write(mestre_, leitura.constData(), size_t(leitura.size()));
}
