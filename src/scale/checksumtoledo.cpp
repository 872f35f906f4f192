/*
 * Judges frames by a 7-bit sum and keeps two opposing counters, each reset by the other kind of
 * frame, to decide whether the line sends check bytes.
 */
#include "scale/checksumtoledo.h"

bool ChecksumToledoValido(QByteArrayView quadro)
{
    unsigned soma = 0;
    for (char c : quadro)
        soma += static_cast<unsigned char>(c);
    // Bytes 02 31 0D add up to 0x40; a check byte of 0x40 makes 0x80, whose low 7 bits are 0.
    return (soma & 0x7F) == 0;
}

void TChecksumLinha::Configurar(bool ativo, bool exigido)
{
    ativo_ = ativo;
    exigido_ = ativo && exigido;
    reconhecido_ = false;
    validos_ = 0;
    semByte_ = 0;
}

std::optional<qsizetype> TChecksumLinha::Conferir(QByteArrayView quadro)
{
    const qsizetype n = quadro.size();
    if (!ativo_)
        return n;
    const bool terminaEmCr = n >= 1 && quadro[n - 1] == '\r';
    const bool comByte = n >= 2 && quadro[n - 2] == '\r';
    if (!terminaEmCr && !comByte)
        return n; // no CR where a frame ends: not a frame this rule speaks of
    if (terminaEmCr) {
        validos_ = 0;
        if (!Reconhecido())
            return n;
        // A required check byte is never unlearnt: exigido_ skips the count.
        if (!exigido_ && ++semByte_ >= kQuadrosParaReconhecer) {
            reconhecido_ = false; // the indicator was changed or set to send none
            semByte_ = 0;
        }
        return std::nullopt;
    }
    if (!ChecksumToledoValido(quadro)) {
        validos_ = 0;
        return std::nullopt;
    }
    semByte_ = 0;
    if (++validos_ >= kQuadrosParaReconhecer)
        reconhecido_ = true;
    return n - 1;
}
