#include "scale/framer.h"

void PacketFramer::DefinirDelimitadores(const QByteArray& inicio, const QByteArray& fim)
{
    inicio_ = inicio;
    fim_ = fim;
    Limpar();
}

void PacketFramer::Limpar()
{
    pendente_.clear();
    dentroDoPacote_ = false;
    descartando_ = false;
}

void PacketFramer::Descartar(const Descarte& descartar)
{
    if (descartar)
        descartar();
}

void PacketFramer::Receber(QByteArrayView dados, const Entrega& entregar, const Descarte& descartar)
{
    if (inicio_.isEmpty() && fim_.isEmpty()) {
        if (dados.isEmpty())
            return;
        if (MaxQuadro > 0 && dados.size() > MaxQuadro)
            Descartar(descartar);
        else
            entregar(dados);
        return;
    }
    pendente_.append(dados.data(), dados.size());

    // The end of a packet: its stop string, or, without one, the next start string.
    const QByteArray& fimDoPacote = fim_.isEmpty() ? inicio_ : fim_;
    qsizetype consumido = 0; // bytes of pendente_ already delivered or dropped
    for (;;) {
        const QByteArrayView resto = QByteArrayView(pendente_).sliced(consumido);
        if (descartando_) {
            // The tail of an overlong packet: dropped up to where that packet ends. Without a
            // stop string, the start string found there begins the next packet.
            const qsizetype k = resto.indexOf(fimDoPacote);
            if (k < 0) {
                consumido += qMax<qsizetype>(0, resto.size() - (fimDoPacote.size() - 1));
                break;
            }
            consumido += fim_.isEmpty() ? k : k + fimDoPacote.size();
            descartando_ = false;
            dentroDoPacote_ = false;
            continue;
        }
        if (!inicio_.isEmpty() && !dentroDoPacote_) {
            const qsizetype i = resto.indexOf(inicio_);
            if (i < 0) {
                // Keep only what could be the beginning of a start string split across reads.
                qsizetype manter = qMin(resto.size(), inicio_.size() - 1);
                while (manter > 0 && resto.last(manter) != QByteArrayView(inicio_).first(manter))
                    --manter;
                consumido += resto.size() - manter;
                break;
            }
            consumido += i;
            dentroDoPacote_ = true;
            continue;
        }
        qsizetype tamanho = -1;
        if (fim_.isEmpty()) {
            // Start only: the packet ends where the next start string begins.
            const qsizetype j = resto.size() < inicio_.size() ? -1 : resto.sliced(inicio_.size()).indexOf(inicio_);
            if (j >= 0)
                tamanho = inicio_.size() + j;
        } else {
            const qsizetype desde = inicio_.isEmpty() ? 0 : inicio_.size();
            const qsizetype j = resto.size() < desde ? -1 : resto.sliced(desde).indexOf(fim_);
            if (j >= 0) {
                tamanho = desde + j + fim_.size();
                if (ByteAposFim) {
                    if (tamanho == resto.size()) {
                        if (AguardarByteAposFim)
                            break; // the check byte is still on its way
                    } else if (inicio_.isEmpty() || resto[tamanho] != inicio_[0]) {
                        ++tamanho;
                    }
                }
            }
        }
        if (tamanho < 0) {
            if (MaxQuadro > 0 && resto.size() > MaxQuadro) {
                // Longer than any packet may be, and not even ended yet.
                Descartar(descartar);
                consumido += fim_.isEmpty() ? inicio_.size() : resto.size() - (fimDoPacote.size() - 1);
                descartando_ = true;
                dentroDoPacote_ = false;
                continue;
            }
            break;
        }
        if (MaxQuadro > 0 && tamanho > MaxQuadro)
            Descartar(descartar);
        else
            entregar(resto.first(tamanho));
        consumido += tamanho;
        dentroDoPacote_ = false;
    }
    pendente_.remove(0, consumido);
    if (MaxQuadro <= 0 && pendente_.size() > MaxPendente)
        Limpar();
}
