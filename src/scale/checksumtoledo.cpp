#include "scale/checksumtoledo.h"

std::optional<QString> ConferirChecksumToledo(const QString& quadro, bool checksumEsperado)
{
    const qsizetype n = quadro.size();
    if (n >= 1 && quadro[n - 1] == u'\r')
        return checksumEsperado ? std::nullopt : std::optional<QString>(quadro);
    if (n < 2 || quadro[n - 2] != u'\r')
        return quadro;
    unsigned soma = 0;
    for (QChar c : quadro)
        soma += c.unicode();
    if ((soma & 0x7F) != 0)
        return std::nullopt;
    return quadro.left(n - 1);
}
