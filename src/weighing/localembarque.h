#pragma once
// The rules of the two-stage weighing at loading locations that need no screen: the order of
// its three reading buttons, the look of those buttons, the stage validation, the state of the
// close and partial buttons, the moves of closing and reopening by hand, and what the newest
// item weighing leaves editable. The two-stage form calls them and applies what they decide.
#include "weighing/detalherules.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace embarque {

// The loading locations, as LOCAL_PESAGEM_PARCIAL and LOCAL_PESAGEM_FINAL store them.
enum Local { Caixaria = 1, Tendal = 2 };
QStringList LocaisSQL(const QString& coluna);  // Q_Pesagem1 / Q_Pesagem2: empty, 1, 2

inline const QString kMsgTaraPrimeiro = QStringLiteral("Primeiro deve-se registrar a pesagem da \"Tara\".");
inline const QString kMsgFinalAntesTara =
    QStringLiteral("Atenção! Antes de estornar o Peso Bruto Final é necessário estornar a Tara");
inline const QString kMsgParcialAntesTara =
    QStringLiteral("Atenção! Antes de estornar o Peso Bruto Parcial é necessário estornar a Tara");
inline const QString kMsgTaraAntesParcial =
    QStringLiteral("Atenção! Antes de estornar a Tara é necessário estornar o Peso Bruto Parcial");
inline const QString kMsgTaraAntesFinal =
    QStringLiteral("Atenção! Antes de estornar a Tara é necessário estornar o Peso Bruto Final");
inline const QString kCaptionFechar = QStringLiteral("&Fechar Pesagem");
inline const QString kCaptionReabrir = QStringLiteral("&Reabrir Pesagem");

// Editor dates: an empty (invalid) date is earlier than every date.
bool Anterior(const QDateTime& a, const QDateTime& b);

// --- order of the reading buttons: the refusal text, or nothing when the click goes on
std::optional<QString> OrdemBrutoFinal(const QDateTime& dataTara, const QDateTime& dataFinal);
std::optional<QString> OrdemBrutoParcial(const QDateTime& dataTara, const QDateTime& dataParcial);
std::optional<QString> OrdemTara(bool parcialHabilitado, const QDateTime& dataTara, const QDateTime& dataParcial,
                                 const QDateTime& dataFinal);

// --- look of the three reading buttons
enum class Modo { Final, Parcial, Tara, Todos };
// Every mode: the reversal look exactly while there is a weight to reverse.
detalhe::Visual VisualDoPeso(double peso);

// --- the weights and locations of one weighing, as the stage rules read them
struct Etapa {
    double peso = 0;
    QVariant data;   // null: empty
    QVariant local;  // null: no location chosen
};
struct Pesagem {
    double tara = 0;
    Etapa parcial;
    Etapa final;
    QVariant encerramento;  // DATA_ENCERRAMENTO_MANUAL
};

// Stage validation, in its order: the first refusal, with the control that takes the focus.
enum class Foco { BrutoFinal, Tara, Local1, Local2 };
struct Recusa {
    QString mensagem;
    Foco foco;
};
std::optional<Recusa> ValidarEtapas(const Pesagem& p);

// What the weighing's row allows of the close and partial buttons.
struct EstadoBotoes {
    bool fecharHabilitado = false;
    QString captionFechar;
    bool parcialHabilitado = true;  // btnBrutoParcial, its date editor, its location list, DBEdit8 writable
};
EstadoBotoes Botoes(const Pesagem& p);

// Closing by hand moves the partial stage to the final one (the partial emptied); reopening
// moves it back (the final weight 0, its date and location emptied). The caller stamps or
// clears the closing date and user.
Pesagem Encerrar(const Pesagem& p);
Pesagem Reabrir(const Pesagem& p);

// What the newest item weighing leaves to the three weight edits, within the right to type
// weights (an edit is never enabled for a user without it).
struct EdicaoPesos {
    bool brutos = true;  // DBEdit2 and DBEdit8
    bool tara = true;    // DBEdit3
};
// `pesoSaida`: the newest item's exit weight, nothing when the weighing has no item.
EdicaoPesos EdicaoPorItem(std::optional<double> pesoSaida, int permiteAlterar);

} // namespace embarque
