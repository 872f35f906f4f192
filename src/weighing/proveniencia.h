#pragma once
// Where each weight of a weighing came from. A capture site calls Leitura or Estorno when it
// takes or reverses a weight; the rows wait here until the weighing is saved, and are then
// declared to the server in the save's own transaction, before the row is written (Gravar).
// The server writes the trail itself when the row changes: a declared reading becomes the
// weight's provenance, a change nobody declared is recorded as typed (and needs the typing
// right). A save that fails leaves nothing behind. Descartar drops them with the edit they
// belong to.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

enum class TipoPeso { Bruto, Tara, ConferenciaBruto, ConferenciaTara, ItemSaida, ItemEntrada, BrutoParcial };
enum class OrigemPeso { Indicador, Arquivo, Digitado };

// The codes stored in zanto_pec.pesagem_origem_peso.
QString CodigoTipoPeso(TipoPeso t);
QString CodigoOrigemPeso(OrigemPeso o);
// What the history window shows for a stored code ("Peso bruto", "Digitado", "Estorno", ...).
QString DescricaoTipoPeso(const QString& codigo);
QString DescricaoOrigemPeso(const QString& operacao, const QString& origem);

// A live reading as the scale gave it: the frame it was read from and how long the weight
// had then been stable.
struct LeituraAoVivo {
    QByteArray quadro;
    qint64 estavelMs = 0;
};

struct RegistroOrigemPeso {
    TipoPeso tipo = TipoPeso::Bruto;
    QVariant idItem;               // item weights only
    bool estorno = false;
    OrigemPeso origem = OrigemPeso::Indicador; // readings only
    double peso = 0;               // the weight read, or the weight reversed
    std::optional<LeituraAoVivo> aoVivo;
    QDateTime dataLeitura;         // the server time stamped on the reading (readings only)
};

class TOrigemPesos {
public:
    // The weights the row holds when its edit starts: a typed weight is one that differs.
    void Iniciar(const QMap<TipoPeso, double>& pesos);
    void Leitura(TipoPeso tipo, OrigemPeso origem, double peso, const QDateTime& dataLeitura,
                 std::optional<LeituraAoVivo> aoVivo = std::nullopt, const QVariant& idItem = {});
    void Estorno(TipoPeso tipo, double pesoEstornado, const QVariant& idItem = {});
    // A weight field left after typing: recorded as typed when it differs from the weight the
    // field last held from a reading, a reversal or an earlier typing (`agora` gives the
    // server's time, asked only then).
    void Digitado(TipoPeso tipo, double peso, const std::function<QDateTime()>& agora, const QVariant& idItem = {});
    // A weight moved from one field to another (a two-stage weighing closed by hand, or
    // reopened): it keeps the origin of the reading it came from, frame and time included. That
    // reading is the newest pending one of `de`, or else the newest stored one (`gravado`,
    // asked only then); a weight whose reading is not known is moved without a row.
    void Mover(TipoPeso de, TipoPeso para, double peso,
               const std::function<std::optional<RegistroOrigemPeso>()>& gravado);

    const QList<RegistroOrigemPeso>& Pendentes() const { return pendentes_; }
    void Descartar();
    // Declares the pending rows for the weighing, in order, on the shared connection (inside the
    // caller's transaction, before the weighing or item row is written). They stay pending: the
    // caller drops them once the transaction has committed, and keeps them for the retry when
    // it failed. `estacao` is the workstation's name.
    void Gravar(double idPesagem, const QString& estacao);

private:
    QList<RegistroOrigemPeso> pendentes_;
    QMap<TipoPeso, double> atuais_;
};

// The newest stored row of a weight of the weighing (readings and reversals), if any.
std::optional<RegistroOrigemPeso> UltimaOrigemGravada(double idPesagem, TipoPeso tipo);

// The statement of the history window: the weighing's rows in the order they were written.
QStringList SqlHistoricoOrigemPeso();
