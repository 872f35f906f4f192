/*
 * Takes one weight from a file that another program left behind. The path is checked first; then
 * the first line is read, the file is removed, and only afterwards are its age and content judged,
 * so that a refused reading is not left for the next capture. A refusal shows a warning and leaves
 * through SilentAbort, so the caller either gets a weight or does not get control back.
 */
#include "scale/pesoarquivo.h"

#include "framework/db/errors.h"
#include "framework/forms/prompt.h"
#include "scale/textos.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

// Must not return: LerPesoArquivo dereferences the weight right after refusing an empty one.
[[noreturn]] void Recusar(const QString& texto)
{
    Prompt(PromptIcon::Warning, DefaultCaption(PromptIcon::Warning), texto, PromptButtons::Ok);
    SilentAbort();
}

// The line as the message quotes it: short, printable.
QString Citacao(const QByteArray& linha)
{
    QString s;
    for (char c : linha.left(40))
        s += (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) ? QChar(u'?') : QChar(QLatin1Char(c));
    return linha.size() > 40 ? s + QStringLiteral("…") : s;
}

} // namespace

QString TextoDuracao(qint64 segundos)
{
    auto unidade = [](qint64 n, const char* singular, const char* plural) {
        return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? singular : plural));
    };
    // A unit is kept until two of the next one fit, and the division drops the remainder: 119
    // gives "119 segundos", 7199 gives "119 minutos" and 7200 gives "2 horas".
    if (segundos < 120)
        return unidade(segundos, "segundo", "segundos");
    if (segundos < 2 * 3600)
        return unidade(segundos / 60, "minuto", "minutos");
    if (segundos < 2 * 86400)
        return unidade(segundos / 3600, "hora", "horas");
    return unidade(segundos / 86400, "dia", "dias");
}

std::optional<double> PesoDaLinhaArquivo(const QString& linha)
{
    const QString t = TirarEspacos(linha);
    if (t.size() > TamanhoMaximoLinhaPeso)
        return std::nullopt;
    // The length is that of the trimmed line, so outer blanks do not change the layout.
    // "PB:012340" has 9 characters and gives characters 4 to 9, "012340"; "012340kg" has 8 and
    // gives the first six.
    const QStringView campo = t.size() > 8 ? Copiar(t, 4, 6) : Copiar(t, 1, 6);
    return ConverterNumero(campo, SeparadoresNumericos::Atuais().decimal);
}

std::optional<double> LerPesoArquivo(const QString& caminho, int idadeMaximaSegundos)
{
    const QFileInfo info(caminho);
    if (caminho.isEmpty() || !info.exists()) {
        Prompt(PromptIcon::Warning, DefaultCaption(PromptIcon::Warning),
               QStringLiteral("Arquivo ") + caminho +
                   QStringLiteral(" não encontrado! Verifique se o nome do arquivo está correto nas "
                                  "Configurações do Sistema! "),
               PromptButtons::Ok);
        SilentAbort();
    }
    // The file is consumed (deleted) by the capture: only a small regular file written by the
    // scale's program is; a link, a folder, a device or a large file is left alone.
    if (info.isSymLink() || !info.isFile() || info.size() > TamanhoMaximoArquivoPeso) {
        Recusar(QStringLiteral("O arquivo de peso ") + caminho +
                QStringLiteral(" não é um arquivo de peso válido (deve ser um arquivo comum de até %1 bytes). "
                               "Nenhum peso foi lido e o arquivo não foi apagado.")
                    .arg(TamanhoMaximoArquivoPeso));
    }
    // Taken before the file is removed, because the age is judged only after that.
    const QDateTime gravado = info.lastModified();
    QFile arquivo(caminho);
    const bool aberto = arquivo.open(QIODevice::ReadOnly);
    QByteArray linha;
    if (aberto) {
        // Only the first line counts. The limit holds even if the file has grown since its size
        // was checked.
        linha = arquivo.readLine(TamanhoMaximoArquivoPeso + 1);
        arquivo.close();
        while (linha.endsWith('\n') || linha.endsWith('\r'))
            linha.chop(1);
    }
    // Read or not, the file has been used: a later capture waits for a new one.
    QFile::remove(caminho);

    const QString inicio = QStringLiteral("O arquivo de peso ") + caminho;
    const QString fim = QStringLiteral(" Nenhum peso foi registrado.");
    if (!aberto)
        Recusar(inicio + QStringLiteral(" não pôde ser lido.") + fim);
    // A weight written long ago is not the weight on the scale now.
    const qint64 idade = gravado.secsTo(QDateTime::currentDateTime());
    // With a limit of 300, an age of 300 seconds still passes and 301 is refused.
    if (idadeMaximaSegundos > 0 && idade > idadeMaximaSegundos)
        Recusar(inicio + QStringLiteral(" foi gravado há %1, mais do que os %2 aceitos pela configuração da estação "
                                        "(padrão: 5 minutos).")
                             .arg(TextoDuracao(idade), TextoDuracao(idadeMaximaSegundos)) +
                fim);
    // Latin-1 turns one byte into one character, so the column positions of the layouts stay byte
    // positions.
    const std::optional<double> peso = PesoDaLinhaArquivo(QString::fromLatin1(linha));
    if (!peso)
        Recusar(inicio + QStringLiteral(" não contém um peso legível (\"") + Citacao(linha) + QStringLiteral("\").") + fim);
    if (*peso < 0)
        Recusar(inicio + QStringLiteral(" contém um peso negativo (") + QString::number(*peso, 'g', 12) +
                QStringLiteral(" kg).") + fim);
    return peso;
}
