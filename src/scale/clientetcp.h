#pragma once
// The TCP link of a weighing form: a non-blocking QTcpSocket that remembers the host and
// port it was opened towards (for the messages), port 0 and inactive until opened.
#include "scale/framer.h"

#include <QTcpSocket>

class ClienteTcpBalanca : public QTcpSocket {
    Q_OBJECT
public:
    explicit ClienteTcpBalanca(QObject* parent = nullptr) : QTcpSocket(parent)
    {
        setObjectName(QStringLiteral("ssClientBalanca"));
        setReadBufferSize(kBufferLeituraLink);
    }

    QString Host;
    quint16 Port = 0;

    bool Active() const { return state() == QAbstractSocket::ConnectedState; }
    void Open() { connectToHost(Host, Port); }
};
