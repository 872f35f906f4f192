#pragma once
// The weight file another program writes when the plant weighs without a live link.
#include <QString>
#include <optional>

// Reads the weight from the file and deletes it. A missing file shows the warning and ends
// the capture silently (Abort). Two line layouts: up to 8 characters (after trimming blanks),
// the weight in the first 6; longer, a 3-character prefix and then the weight in the next 6.
// A file that is no weight on the scale now is refused the same way, with its reason, and is
// deleted: one that cannot be read, a line that is no weight in those layouts (longer than
// TamanhoMaximoLinhaPeso, letters, nothing), a negative weight, and a file written more than
// `idadeMaximaSegundos` ago (0: no limit). Nothing is recorded then. A path that is not a
// regular file (a link, a folder, a device) or a file larger than TamanhoMaximoArquivoPeso shows
// a warning and ends the capture silently, reading and deleting nothing.
inline constexpr qint64 TamanhoMaximoArquivoPeso = 4096;
inline constexpr int TamanhoMaximoLinhaPeso = 32;
inline constexpr int IdadeMaximaArquivoPesoPadrao = 300;
std::optional<double> LerPesoArquivo(const QString& caminho, int idadeMaximaSegundos = IdadeMaximaArquivoPesoPadrao);

// The weight of one line in those layouts (empty when it does not convert or the line is too
// long to be one; a negative weight is returned as it is, for the caller to refuse).
std::optional<double> PesoDaLinhaArquivo(const QString& linha);

// A span of time as the messages say it: "45 segundos", "1 minuto", "2 dias".
QString TextoDuracao(qint64 segundos);
