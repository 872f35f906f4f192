#include "scale/framer.h"

void PacketFramer::DefinirDelimitadores(const QByteArray& inicio, const QByteArray& fim)
{
    inicio_ = inicio;
    fim_ = fim;
    byteAposFimVisto_ = false;
    Limpar();
}

void PacketFramer::Limpar()
{
    pendente_.clear();
    dentroDoPacote_ = false;
}

void PacketFramer::Receber(QByteArrayView dados, const Entrega& entregar)
{
    if (inicio_.isEmpty() && fim_.isEmpty()) {
        if (!dados.isEmpty())
            entregar(dados);
        return;
    }
    pendente_.append(dados.data(), dados.size());

    qsizetype consumido = 0; // bytes of pendente_ already delivered or dropped
    for (;;) {
        const QByteArrayView resto = QByteArrayView(pendente_).sliced(consumido);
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
        if (fim_.isEmpty()) {
            // Start only: the packet ends where the next start string begins.
            const qsizetype j = resto.size() < inicio_.size() ? -1 : resto.sliced(inicio_.size()).indexOf(inicio_);
            if (j < 0)
                break;
            const qsizetype tamanho = inicio_.size() + j;
            entregar(resto.first(tamanho));
            consumido += tamanho;
            continue;
        }
        const qsizetype desde = inicio_.isEmpty() ? 0 : inicio_.size();
        const qsizetype j = resto.size() < desde ? -1 : resto.sliced(desde).indexOf(fim_);
        if (j < 0)
            break;
        qsizetype tamanho = desde + j + fim_.size();
        if (ByteAposFim) {
            if (tamanho == resto.size()) {
                if (byteAposFimVisto_)
                    break; // the check byte is still on its way
            } else if (inicio_.isEmpty() || resto[tamanho] != inicio_[0]) {
                byteAposFimVisto_ = true;
                ++tamanho;
            }
        }
        entregar(resto.first(tamanho));
        consumido += tamanho;
        dentroDoPacote_ = false;
    }
    pendente_.remove(0, consumido);
    if (pendente_.size() > MaxPendente)
        Limpar();
}
