// Ordenación de las filas de datos de la rejilla por una columna.

#include "Gestion_de_Numeros.h"
#include "Gestion_de_Textos.h"
#include "Logica_Rejilla.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

// A case-sensitive comparison by UTF-16 code units. When both strings start with '-', the result
// is inverted so that negative keys order by magnitude. For example, "-010" vs "-005" would
// plainly compare as greater, but once inverted it comes first, as -10 < -5 requires. Since '-' is
// below '0', negative keys come before positive ones.
int ComparaUnicode(const QString &a, const QString &b)
{
    const int resultado = QString::compare(a, b, Qt::CaseSensitive);
    if (resultado != 0 && !a.isEmpty() && !b.isEmpty() && a.front() == b.front() &&
        a.front() == QLatin1Char('-'))
        return -resultado;
    return resultado;
}

namespace {
// The minimum number of integer digits in every numeric key.
constexpr int _CIFRAS_ENTERAS_MINIMAS = 15;

// Makes an integer key from a sign followed by the magnitude zero-padded to 15 digits. For
// example, -42 gives "-000000000000042". It gives nothing when the cell does not convert.
std::optional<QString> Clave_Entera(const QString &celda)
{
    bool correcto = false;
    const qint64 numero = Convertir_Numero_Entero(celda).toInt(&correcto);
    if (!correcto)
        return std::nullopt;
    return (numero < 0 ? QStringLiteral("-") : QString()) +
           QString::number(std::abs(numero)).rightJustified(_CIFRAS_ENTERAS_MINIMAS, QLatin1Char('0'));
}

// Valor de la celda limpia con "," como separador decimal; nada si no es un número.
std::optional<double> Valor_Real(const QString &celda)
{
    QString limpio = Convertir_Numero_Real(celda, {QLatin1Char(',')}, 100);
    if (std::none_of(limpio.begin(), limpio.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    limpio.replace(QLatin1Char(','), QLatin1Char('.'));
    bool correcto = false;
    const double valor = limpio.toDouble(&correcto);
    if (!correcto || !std::isfinite(valor))
        return std::nullopt;
    return valor;
}

// Parte entera y decimal de |valor| redondeado a dos decimales.
QString Texto_Real(double valor)
{
    return QString::number(std::abs(valor), 'f', 2);
}

// The locale's uppercase makes the order ignore case. Padding with QChar(0), the lowest code unit,
// makes "AB" sort before "ABC" whatever row text follows. Texts longer than
// `_MAXIMO_TAMAÑO_STRING` are not cut.
QString Clave_Texto(const QString &celda)
{
    return QLocale()
        .toUpper(Limpiar_MultiByteChar(celda))
        .leftJustified(tipo_rejilla::_MAXIMO_TAMAÑO_STRING, QChar(0));
}
} // namespace

// Reorders only the data rows below the fixed rows. It does nothing when there are none or when
// `columna_orden` is outside the grid. Each row becomes a line of its key, `_SEPARADOR` and all of
// its cells. The row indices are then sorted by those lines, and the rows are moved as a whole.
void tipo_rejilla::Ordenar()
{
    const int primera = filas_fijas;
    const int cuantas = RowCount() - primera;
    if (cuantas <= 0 || columna_orden < 0 || columna_orden >= columnas)
        return;

    std::vector<std::optional<QString>> claves(static_cast<size_t>(cuantas));
    if (TipoDatoOrden == treal) {
        // Las partes enteras se rellenan todas al mismo ancho (al menos 15 cifras) para que
        // la comparación de textos siga el orden numérico también con números grandes.
        std::vector<std::optional<double>> valores(static_cast<size_t>(cuantas));
        // The widest integer part among all valid values, but at least 15 digits.
        int ancho = _CIFRAS_ENTERAS_MINIMAS;
        for (int k = 0; k < cuantas; ++k) {
            valores[size_t(k)] = Valor_Real(Cells(columna_orden, primera + k));
            if (valores[size_t(k)])
                ancho = std::max(ancho, int(Texto_Real(*valores[size_t(k)]).indexOf(QLatin1Char('.'))));
        }
        for (int k = 0; k < cuantas; ++k) {
            if (!valores[size_t(k)])
                continue;
            const QString texto = Texto_Real(*valores[size_t(k)]);
            const qsizetype punto = texto.indexOf(QLatin1Char('.'));
            // A value that rounds to "0.00", such as -0.001, gets no '-' so that it sorts with
            // zero. For example, 3.5 with width 15 gives "000000000000003,50".
            const bool negativo = *valores[size_t(k)] < 0 && texto != QStringLiteral("0.00");
            claves[size_t(k)] = (negativo ? QStringLiteral("-") : QString()) +
                                texto.left(punto).rightJustified(ancho, QLatin1Char('0')) + QLatin1Char(',') +
                                texto.mid(punto + 1);
        }
    } else {
        for (int k = 0; k < cuantas; ++k) {
            const QString celda = Cells(columna_orden, primera + k);
            claves[size_t(k)] = TipoDatoOrden == tinteger ? Clave_Entera(celda) : Clave_Texto(celda);
        }
    }

    std::vector<QString> lineas(static_cast<size_t>(cuantas));
    for (int k = 0; k < cuantas; ++k) {
        QString &linea = lineas[size_t(k)];
        // Rows whose cell is not a number end up last in both directions. "Z" sorts after any
        // digit or '-' key when ascending. An empty key sorts first and is then reversed when
        // descending. Text keys always exist.
        if (claves[size_t(k)])
            linea = *claves[size_t(k)] + _SEPARADOR;
        else
            linea = DireccionOrden == tascendente ? QStringLiteral("Z") + _SEPARADOR : _SEPARADOR;
        // Reserves the exact final length before appending the row's cells.
        qsizetype largo = linea.size();
        // The whole row follows the key, so rows with equal keys are ordered by their contents.
        // `std::sort` is not stable, but only fully identical lines tie.
        for (const QString &celda : filas[size_t(primera + k)])
            largo += celda.size() + _SEPARADOR.size();
        linea.reserve(largo);
        for (const QString &celda : filas[size_t(primera + k)]) {
            linea += celda;
            linea += _SEPARADOR;
        }
    }

    std::vector<int> orden(static_cast<size_t>(cuantas));
    std::iota(orden.begin(), orden.end(), 0);
    std::sort(orden.begin(), orden.end(),
              [&lineas](int a, int b) { return ComparaUnicode(lineas[size_t(a)], lineas[size_t(b)]) < 0; });

    // Se mueven las filas enteras: un texto que contenga el separador no se parte.
    std::vector<std::vector<QString>> ordenadas(static_cast<size_t>(cuantas));
    for (int k = 0; k < cuantas; ++k) {
        // Descending order reads the ascending order from its end.
        const int origen = DireccionOrden == tascendente ? orden[size_t(k)] : orden[size_t(cuantas - 1 - k)];
        ordenadas[size_t(k)] = std::move(filas[size_t(primera + origen)]);
    }
    // The moved rows are written back in their new order, starting at the first data row.
    std::move(ordenadas.begin(), ordenadas.end(), filas.begin() + primera);
    Repintar();
}
