#pragma once
// The two lines balanca-sim sends its readings on: a TCP server (every connected client gets
// every reading) and a pseudo-terminal whose slave side stands for the indicator's serial
// port.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

class ServidorTcp : public QObject {
    Q_OBJECT
public:
    explicit ServidorTcp(QObject* parent = nullptr);
    bool Escutar(const QHostAddress& endereco, quint16 porta, QString* erro);
    void Enviar(const QByteArray& leitura);
    int Clientes() const { return int(clientes_.size()); }

signals:
    void mudouClientes(int quantos);

private:
    QTcpServer* servidor_;
    QList<QTcpSocket*> clientes_;
};

class LinhaSerialPty {
public:
    LinhaSerialPty() = default;
    ~LinhaSerialPty();
    LinhaSerialPty(const LinhaSerialPty&) = delete;
    LinhaSerialPty& operator=(const LinhaSerialPty&) = delete;

    // Creates the pair (raw line); `link`, when given, becomes a symbolic link to the slave.
    bool Abrir(const QString& link, QString* erro);
    QString Escravo() const { return escravo_; }
    QString Link() const { return link_; }
    // Writes a reading; a line nobody reads fills up and further readings are dropped.
    void Enviar(const QByteArray& leitura);

private:
    int mestre_ = -1;
    int escravoFd_ = -1;
    QString escravo_;
    QString link_;
};
