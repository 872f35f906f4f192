#pragma once
// The check byte of a Toledo frame. An indicator may follow the CR that ends a frame with a
// checksum: the two's complement of the 7 low bits of the sum of STX..CR, so that the 7 low
// bits of the sum of the whole frame are 0.
#include <QString>
#include <optional>

// The frame as the framer delivered it (STX..CR, and the check byte when one followed the
// CR). Returns the frame without its check byte when it may be read; nothing when it must
// be discarded: a wrong check byte, or none where the indicator is known to send one.
// Text without a CR in its last two characters passes as it is.
std::optional<QString> ConferirChecksumToledo(const QString& quadro, bool checksumEsperado);
