#pragma once
// Which weighings are being edited, across stations: a station that opens a weighing to change
// it holds the server's mark on it until the form closes (or its session ends); the other
// stations' lists show those rows as being edited.
#include <QHash>
#include <QString>
#include <QVariant>

// Marks the weighing as being edited here for as long as it lives. A mark that cannot be taken
// or left never stops the edit: it only goes unseen by the others.
class MarcaEdicao {
public:
    explicit MarcaEdicao(const QVariant& idPesagem);
    ~MarcaEdicao();
    MarcaEdicao(const MarcaEdicao&) = delete;
    MarcaEdicao& operator=(const MarcaEdicao&) = delete;

private:
    QVariant id_;
};

// The weighings another session is editing (of the companies the login sees), with the login
// that edits each.
QHash<int, QString> PesagensEmEdicao();
