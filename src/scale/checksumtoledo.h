#pragma once
// The check byte of a Toledo frame. An indicator may follow the CR that ends a frame with a
// checksum: the two's complement of the 7 low bits of the sum of STX..CR, so that the 7 low
// bits of the sum of the whole frame are 0.
//
// Whether a line carries check bytes is learnt from the line itself, and only from evidence
// noise cannot give: several consecutive frames whose byte after the CR is a valid check byte.
// From then on a frame must carry a valid one (a damaged frame fails its check); a frame that
// lacks it is discarded, and as many consecutive frames without one mean the indicator no
// longer sends them. Until then a frame without a byte after its CR is read as it is, and a
// frame followed by a byte that is no valid check byte (line noise, a plug moved) is lost
// alone: the next frame is read. A configuration may require check bytes from the start.
#include <QByteArrayView>
#include <optional>

class TChecksumLinha {
public:
    // Consecutive frames that make a line carry check bytes, or stop carrying them.
    static constexpr int kQuadrosParaReconhecer = 3;

    // `ativo`: the layout may carry check bytes (Toledo frames ending at CR); `exigido`: the
    // line must carry them from the start. What was learnt is forgotten.
    void Configurar(bool ativo, bool exigido);
    bool Ativo() const { return ativo_; }

    // Judges one frame as the framer delivered it (STX..CR, and the byte after the CR when one
    // followed). Returns how many bytes of the frame to read (without the check byte), or
    // nothing when the frame must be discarded.
    std::optional<qsizetype> Conferir(QByteArrayView quadro);

    // The line is known to carry check bytes.
    bool Reconhecido() const { return exigido_ || reconhecido_; }
    // A frame ending a read should wait for the byte after its CR.
    bool AguardarByte() const { return ativo_ && (Reconhecido() || validos_ > 0); }

private:
    bool ativo_ = false;
    bool exigido_ = false;
    bool reconhecido_ = false;
    int validos_ = 0;   // consecutive frames with a valid check byte
    int semByte_ = 0;   // consecutive frames without one, on a line that carries them
};

// True when the 7 low bits of the sum of the frame's bytes are 0.
bool ChecksumToledoValido(QByteArrayView quadro);
