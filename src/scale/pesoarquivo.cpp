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
    if (caminho.isEmpty() || !QFileInfo(caminho).isFile()) {
        Prompt(PromptIcon::Warning, DefaultCaption(PromptIcon::Warning),
               QStringLiteral("Arquivo ") + caminho +
                   QStringLiteral(" não encontrado! Verifique se o nome do arquivo está correto nas "
                                  "Configurações do Sistema! "),
               PromptButtons::Ok);
        SilentAbort();
    }
    std::optional<double> peso;
    QFile arquivo(caminho);
    if (arquivo.open(QIODevice::ReadOnly)) {
        QByteArray linha = arquivo.readLine();
        arquivo.close();
        while (linha.endsWith('\n') || linha.endsWith('\r'))
            linha.chop(1);
        peso = PesoDaLinhaArquivo(QString::fromLatin1(linha));
    }
    QFile::remove(caminho);
    return peso;
}
