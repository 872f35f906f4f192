#include "scale/pesoarquivo.h"

#include "framework/db/errors.h"
#include "framework/forms/prompt.h"
#include "scale/textos.h"

#include <QFile>
#include <QFileInfo>

std::optional<double> PesoDaLinhaArquivo(const QString& linha)
{
    const QString t = TirarEspacos(linha);
    const QStringView campo = t.size() > 8 ? Copiar(t, 4, 6) : Copiar(t, 1, 6);
    return ConverterNumero(campo, SeparadoresNumericos::Atuais().decimal);
}

std::optional<double> LerPesoArquivo(const QString& caminho)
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
        Prompt(PromptIcon::Warning, DefaultCaption(PromptIcon::Warning),
               QStringLiteral("O arquivo de peso ") + caminho +
                   QStringLiteral(" não é um arquivo de peso válido (deve ser um arquivo comum de até %1 bytes). "
                                  "Nenhum peso foi lido e o arquivo não foi apagado.")
                       .arg(TamanhoMaximoArquivoPeso),
               PromptButtons::Ok);
        SilentAbort();
    }
    std::optional<double> peso;
    QFile arquivo(caminho);
    if (arquivo.open(QIODevice::ReadOnly)) {
        QByteArray linha = arquivo.readLine(TamanhoMaximoArquivoPeso + 1);
        arquivo.close();
        while (linha.endsWith('\n') || linha.endsWith('\r'))
            linha.chop(1);
        peso = PesoDaLinhaArquivo(QString::fromLatin1(linha));
    }
    QFile::remove(caminho);
    return peso;
}
