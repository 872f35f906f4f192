/*
 * Cuts, formats and converts short texts and numbers with free functions that keep no state but
 * two per-thread caches, one for the locale's separators and one for the last numeric picture
 * read. Formatting runs from a double through DigitosArredondados, which gives a plain run of
 * rounded digits, to FormatarMascaraNumerica or FormatarPesoVisor, which split that run into whole
 * and decimal parts and add sign, grouping and literals. Since the digits are already rounded, the
 * minus sign is decided from what will be shown. ConverterNumero goes the other way, from text to
 * double.
 */
#include "scale/textos.h"

#include <QLocale>
#include <QVarLengthArray>
#include <cmath>

// With "ABCDE", start 4 and length 10, two characters are left from the start on, so the result is
// "DE". The view points into texto, which must outlive it.
QStringView Copiar(QStringView texto, qsizetype inicio, qsizetype quantidade)
{
    if (inicio < 1)
        inicio = 1;
    if (quantidade <= 0 || inicio > texto.size())
        return {};
    const qsizetype resto = texto.size() - (inicio - 1);
    return texto.mid(inicio - 1, quantidade < resto ? quantidade : resto);
}

QString SomenteDigitos(QStringView texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9')
            r.append(c);
    return r;
}

// Walks the text one end delimiter at a time and keeps the latest segment. With "<" and ">" in
// "<1>x<2><3" it takes "<1>", then "<2>", and stops at "<3" because no end follows. The result is
// a view into texto.
QStringView ExtrairEntreDelimitadoresView(QStringView inicio, QStringView fim, QStringView texto)
{
    if (fim.isEmpty())
        return {};
    QStringView resultado;
    QStringView copia = texto;
    for (;;) {
        // indexOf finds an empty needle at position 0, so an empty start delimiter is turned into
        // "not found" here.
        const qsizetype i = inicio.isEmpty() ? -1 : copia.indexOf(inicio);
        const qsizetype j = copia.indexOf(fim);
        if (j < 0)
            break;
        const qsizetype aposFim = j + fim.size();
        if (i >= 0 && j >= i)
            resultado = copia.mid(i, aposFim - i);
        // Either a segment was taken or an end delimiter stands before any start: in both
        // cases everything up to that end delimiter is done with.
        copia = copia.mid(aposFim);
    }
    return resultado;
}

QString ExtrairEntreDelimitadores(QStringView inicio, QStringView fim, QStringView texto)
{
    return ExtrairEntreDelimitadoresView(inicio, fim, texto).toString();
}

QString TirarEspacos(QStringView texto)
{
    qsizetype a = 0;
    qsizetype b = texto.size();
    while (a < b && texto[a] == u' ')
        ++a;
    while (b > a && texto[b - 1] == u' ')
        --b;
    return texto.mid(a, b - a).toString();
}

SeparadoresNumericos SeparadoresNumericos::Atuais()
{
    // Per-thread storage needs no lock. A default-constructed QLocale is the program's default
    // locale, so comparing it on each call picks up a change made while running.
    static thread_local QLocale emCache(QLocale::c());
    static thread_local SeparadoresNumericos sep;
    static thread_local bool valido = false;
    const QLocale atual;
    if (!valido || atual != emCache) {
        emCache = atual;
        const QString d = atual.decimalPoint();
        const QString g = atual.groupSeparator();
        sep.decimal = d.isEmpty() ? QChar(u'.') : d.front();
        sep.milhar = g.isEmpty() ? QChar(u',') : g.front();
        valido = true;
    }
    return sep;
}

namespace {

const double kPotencias10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

double Potencia10(int n)
{
    if (n >= 0 && n <= 22)
        return kPotencias10[n];
    return std::pow(10.0, n);
}

// Digits of |valor| rounded to `decimais` places, without a decimal point, most significant
// first (at least decimais + 1 digits). Empty when the value is not finite.
QString DigitosArredondados(double valor, int decimais)
{
    if (!std::isfinite(valor))
        return {};
    const double escalado = std::fabs(valor) * Potencia10(decimais);
    QString digitos;
    // Below 9.0e15 a double still tells whole numbers apart, since 2^53 is about 9.007e15, and
    // llround takes halves away from zero. Larger values go through the general text conversion.
    if (escalado < 9.0e15) {
        unsigned long long n = static_cast<unsigned long long>(std::llround(escalado));
        char16_t buf[24];
        int k = 24;
        do {
            buf[--k] = char16_t(u'0' + n % 10);
            n /= 10;
        } while (n != 0);
        digitos = QString(reinterpret_cast<const QChar*>(buf + k), 24 - k);
    } else {
        digitos = QString::number(std::fabs(valor), 'f', decimais).remove(u'.');
    }
    // Callers cut the last decimais characters off as the fraction and need a whole digit before
    // them: 0.05 with 2 places gives "5", padded to "005".
    while (digitos.size() < decimais + 1)
        digitos.prepend(u'0');
    return digitos;
}

void AgruparMilhares(QString& saida, QStringView inteiro, bool agrupar, QChar milhar)
{
    const qsizetype n = inteiro.size();
    for (qsizetype k = 0; k < n; ++k) {
        // Counts from the right: in "12340" three digits remain at k = 2, which gives 12.340 when
        // the separator is a period.
        if (agrupar && k > 0 && (n - k) % 3 == 0)
            saida.append(milhar);
        saida.append(inteiro[k]);
    }
}

// One section of a picture, as LerSecao reads it: "#,##0.0#" needs at least 1 whole and 1 decimal
// digit and allows 2 decimals. Without temDigitos the section is literal text. vazia is filled in
// by Ler.
struct Secao {
    QString prefixo;
    QString sufixo;
    int inteirosMinimos = 0;
    int decimaisMinimos = 0;
    int decimaisMaximos = 0;
    bool milhares = false;
    bool temDigitos = false;
    bool vazia = false;
};

Secao LerSecao(QStringView s)
{
    Secao r;
    bool aposPonto = false;
    bool dentroDosDigitos = false;
    bool depoisDosDigitos = false;
    int zerosInteiros = 0;
    bool viuZeroInteiro = false;
    for (qsizetype k = 0; k < s.size(); ++k) {
        const QChar c = s[k];
        if (c == u'"' || c == u'\'') {
            const qsizetype fecha = s.indexOf(c, k + 1);
            const QStringView literal = fecha < 0 ? s.mid(k + 1) : s.mid(k + 1, fecha - k - 1);
            (r.temDigitos || aposPonto ? r.sufixo : r.prefixo).append(literal);
            k = fecha < 0 ? s.size() : fecha;
            continue;
        }
        if (c == u'0' || c == u'#') {
            if (depoisDosDigitos) {
                r.sufixo.append(c);
                continue;
            }
            r.temDigitos = true;
            dentroDosDigitos = true;
            if (aposPonto) {
                ++r.decimaisMaximos;
                // The last 0 sets the minimum, so a # before it counts as well: ".0#0" needs 3
                // decimals and ".0##" just 1.
                if (c == u'0')
                    r.decimaisMinimos = r.decimaisMaximos;
            } else if (c == u'0' || viuZeroInteiro) {
                viuZeroInteiro = true;
                ++zerosInteiros;
            }
            continue;
        }
        if (c == u',') {
            r.milhares = true;
            continue;
        }
        if (c == u'.' && !aposPonto && !depoisDosDigitos) {
            aposPonto = true;
            dentroDosDigitos = true;
            continue;
        }
        if (dentroDosDigitos)
            depoisDosDigitos = true;
        (depoisDosDigitos ? r.sufixo : r.prefixo).append(c);
    }
    r.inteirosMinimos = zerosInteiros;
    return r;
}

struct MascaraLida {
    QString texto;
    QList<Secao> secoes;
};

// Keeps the last picture only, which pays when many numbers in a row share one format. The
// reference holds until this thread calls Ler with a different picture, which refills the same
// object.
const MascaraLida& Ler(const QString& mascara)
{
    static thread_local MascaraLida cache;
    static thread_local bool valido = false;
    if (!valido || cache.texto != mascara) {
        cache.texto = mascara;
        cache.secoes.clear();
        for (QStringView parte : QStringView(mascara).split(u';')) {
            cache.secoes.append(LerSecao(parte));
            cache.secoes.back().vazia = parte.isEmpty();
        }
        valido = true;
    }
    return cache;
}

// Expects a finite value. With "#,##0.00" and 1234.5 the digits are "123450", cut into "1234" and
// "50" and joined with the separators of sep. digitos and preenchido own the text that the views
// below point into.
QString Renderizar(double valor, const Secao& s, bool comSinal, SeparadoresNumericos sep)
{
    QString digitos = DigitosArredondados(valor, s.decimaisMaximos);
    const QStringView inteiroBruto = QStringView(digitos).left(digitos.size() - s.decimaisMaximos);
    QStringView fracao = QStringView(digitos).right(s.decimaisMaximos);
    while (fracao.size() > s.decimaisMinimos && fracao.endsWith(u'0'))
        fracao.chop(1);
    // Leading zeros all go, even a lone one, and inteirosMinimos puts back what the picture asks
    // for: 0.5 gives ".50" with "#.00" and "0.50" with "0.00".
    qsizetype z = 0;
    while (z < inteiroBruto.size() && inteiroBruto[z] == u'0')
        ++z;
    QStringView inteiro = inteiroBruto.mid(z);
    QString preenchido;
    if (inteiro.size() < s.inteirosMinimos) {
        preenchido = QString(s.inteirosMinimos - inteiro.size(), u'0');
        preenchido.append(inteiro);
        inteiro = preenchido;
    }
    QString saida;
    saida.reserve(s.prefixo.size() + s.sufixo.size() + inteiro.size() * 2 + fracao.size() + 2);
    // Judged on the rounded digits, so -0.004 with two decimals appears without a minus sign. A
    // sign that is written stands before the prefix.
    const bool zero = digitos.count(u'0') == digitos.size();
    if (comSinal && valor < 0 && !zero)
        saida.append(u'-');
    saida.append(s.prefixo);
    AgruparMilhares(saida, inteiro, s.milhares, sep.milhar);
    if (!fracao.isEmpty()) {
        saida.append(sep.decimal);
        saida.append(fracao);
    }
    saida.append(s.sufixo);
    return saida;
}

} // namespace

std::optional<QString> FormatarMascaraNumerica(double valor, const QString& mascara,
                                               SeparadoresNumericos sep)
{
    if (!std::isfinite(valor))
        return std::nullopt;
    if (mascara.isEmpty()) {
        // No picture: the general format, 15 significant digits (whole weights, the usual
        // case, without going through the general number formatter).
        if (valor == std::trunc(valor) && std::fabs(valor) < 1e15) {
            QString inteiro = DigitosArredondados(valor, 0);
            if (valor < 0)
                inteiro.prepend(u'-');
            return inteiro;
        }
        QString r = QString::number(valor, 'g', 15);
        if (r.contains(u'e'))
            r = r.toUpper();
        r.replace(u'.', sep.decimal);
        return r;
    }
    const MascaraLida& m = Ler(mascara);
    // A section without digit placeholders stands for its literal text.
    auto usar = [&](const Secao& secao, bool comSinal) {
        return secao.temDigitos ? Renderizar(valor, secao, comSinal, sep) : secao.prefixo + secao.sufixo;
    };
    const Secao& positiva = m.secoes.at(0);
    if (m.secoes.size() >= 3) {
        // Zero means what rounds to zero in the positive section: 0.004 under "0.00;-0.00;nil"
        // yields "nil".
        const QString d = DigitosArredondados(valor, positiva.decimaisMaximos);
        if (d.count(u'0') == d.size() && !m.secoes.at(2).vazia)
            return usar(m.secoes.at(2), false);
    }
    // The negative section brings its own marks, so no sign is added: -5 with "0;(0)" gives "(5)".
    // An empty second section falls through to the positive one, which writes the minus.
    if (valor < 0 && m.secoes.size() >= 2 && !m.secoes.at(1).vazia)
        return usar(m.secoes.at(1), false);
    return usar(positiva, true);
}

QString FormatarPesoVisor(double valor, int decimais, SeparadoresNumericos sep)
{
    if (!std::isfinite(valor))
        return {};
    if (decimais < 0)
        decimais = 0;
    if (decimais > 18)
        decimais = 18;
    int arredondar = decimais;
    if (valor != 0) {
        const int expoente = int(std::floor(std::log10(std::fabs(valor))));
        // The first digit stands at 10^expoente, so ten digits end at 10^(expoente - 9):
        // 123456789012 has expoente 11, a step of 100, and becomes 123456789000.
        if (expoente >= 10) {
            const double passo = Potencia10(expoente - 9);
            valor = std::round(valor / passo) * passo;
            arredondar = 0;
        } else if (9 - expoente < arredondar) {
            // 12345678.917 with 3 decimals has expoente 7, which leaves 2 places: it rounds to
            // 12345678.92 and is still printed with 3, ending in 920.
            arredondar = 9 - expoente;
        }
    }
    if (arredondar < decimais) {
        const double f = Potencia10(arredondar);
        valor = std::round(valor * f) / f;
    }
    const QString digitos = DigitosArredondados(valor, decimais);
    const QStringView inteiro = QStringView(digitos).left(digitos.size() - decimais);
    QString saida;
    saida.reserve(digitos.size() + digitos.size() / 3 + 2);
    if (valor < 0 && digitos.count(u'0') != digitos.size())
        saida.append(u'-');
    AgruparMilhares(saida, inteiro, true, sep.milhar);
    if (decimais > 0) {
        saida.append(sep.decimal);
        saida.append(QStringView(digitos).right(decimais));
    }
    return saida;
}

std::optional<double> ConverterNumero(QStringView texto, QChar decimal)
{
    qsizetype a = 0;
    qsizetype b = texto.size();
    while (a < b && texto[a] == u' ')
        ++a;
    while (b > a && texto[b - 1] == u' ')
        --b;
    if (a == b)
        return std::nullopt;
    bool negativo = false;
    if (texto[a] == u'-' || texto[a] == u'+') {
        negativo = texto[a] == u'-';
        ++a;
    }
    unsigned long long mantissa = 0;
    int digitos = 0;
    int fracionarios = 0;
    bool ponto = false;
    bool grande = false;
    QVarLengthArray<char, 64> ascii;
    for (qsizetype k = a; k < b; ++k) {
        const QChar c = texto[k];
        if (c >= u'0' && c <= u'9') {
            ++digitos;
            if (ponto)
                ++fracionarios;
            // Up to 18 digits, leading zeros aside, stay in the integer. A further digit sets
            // grande, and the text gathered in ascii, which has a period whatever decimal is, is
            // converted instead.
            if (mantissa < 100000000000000000ULL)
                mantissa = mantissa * 10 + (c.unicode() - u'0');
            else
                grande = true;
            ascii.append(char(c.unicode()));
        } else if (c == decimal && !ponto) {
            ponto = true;
            ascii.append('.');
        } else {
            return std::nullopt;
        }
    }
    if (digitos == 0)
        return std::nullopt;
    double v;
    if (grande) {
        bool ok = false;
        v = QLocale::c().toDouble(QLatin1String(ascii.constData(), ascii.size()), &ok);
        if (!ok || !std::isfinite(v))
            return std::nullopt;
    } else {
        // "12,340" with a comma as separator gives mantissa 12340 and 3 decimals, hence 12.34. One
        // division rounds once, while adding up tenths would gather error.
        v = double(mantissa) / Potencia10(fracionarios);
    }
    return negativo ? -v : v;
}
