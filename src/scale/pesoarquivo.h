#pragma once
// The weight file another program writes when the plant weighs without a live link.
#include <QString>
#include <optional>

// Reads the weight from the file and deletes it. A missing file shows the warning and ends
// the capture silently (Abort); a file that cannot be read or holds no number is deleted
// and gives no weight, without a message. Two line layouts: up to 8 characters (after
// trimming blanks), the weight in the first 6; longer, a 3-character prefix and then the
// weight in the next 6. A path that is not a regular file (a link, a folder, a device) or a
// file larger than TamanhoMaximoArquivoPeso shows a warning and ends the capture silently,
// reading and deleting nothing.
inline constexpr qint64 TamanhoMaximoArquivoPeso = 4096;
std::optional<double> LerPesoArquivo(const QString& caminho);

// The weight of one line in those layouts (empty when it does not convert).
std::optional<double> PesoDaLinhaArquivo(const QString& linha);
