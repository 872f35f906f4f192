#pragma once
// Small text routines of the scale link. Positions are 1-based, as in the configuration.
#include <QChar>
#include <QString>
#include <QStringView>
#include <optional>

// Substring rules used throughout the reading parsers: a start below 1 counts as 1, a start
// beyond the end gives an empty text, a length running past the end stops at the end, a
// length of 0 or less gives an empty text.
QStringView Copiar(QStringView texto, qsizetype inicio, qsizetype quantidade);

// Only the characters 0 to 9, in order.
QString SomenteDigitos(QStringView texto);

// The last complete segment of `texto` that begins with `inicio` and ends with `fim`, both
// included; empty when there is none. An empty delimiter is never found.
QStringView ExtrairEntreDelimitadoresView(QStringView inicio, QStringView fim, QStringView texto);
QString ExtrairEntreDelimitadores(QStringView inicio, QStringView fim, QStringView texto);

// Removes leading and trailing blanks (the space character only).
QString TirarEspacos(QStringView texto);

// The workstation's number separators (from the default QLocale), cached until it changes.
struct SeparadoresNumericos {
    QChar decimal = u'.';
    QChar milhar = u',';
    static SeparadoresNumericos Atuais();
};

// Formats a number with a numeric picture: digit placeholders 0 (always shown) and #
// (shown when significant), a comma anywhere for thousands grouping, a period for the
// decimal point, other characters and quoted texts as literals before or after the digits;
// up to three sections separated by ";" (positive, negative, zero). Rendered with the given
// separators. Empty when the number cannot be formatted.
std::optional<QString> FormatarMascaraNumerica(double valor, const QString& mascara,
                                               SeparadoresNumericos sep = SeparadoresNumericos::Atuais());

// A number with thousands grouping and exactly `decimais` decimals, at most 10 significant
// digits, as the live display shows weights.
QString FormatarPesoVisor(double valor, int decimais,
                          SeparadoresNumericos sep = SeparadoresNumericos::Atuais());

// Converts a text holding a decimal number (leading and trailing blanks allowed, optional
// sign, digits with at most one decimal separator `decimal`, no grouping). Empty on failure.
std::optional<double> ConverterNumero(QStringView texto, QChar decimal);
