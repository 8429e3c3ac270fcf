/*
 * Letter keyboard for searching the sort column. It uses a fixed 4×10 layout whose gap slots hold
 * _SIN_TECLA. Preparar clears the typed text, and Añadir appends a character and recounts. Both go
 * through Preparar_Columna. That function rebuilds which keys can follow, from the sort-column
 * cells that start with what was typed. Confirmar then searches for the typed text. `habilitadas`
 * covers character codes '0' to 'Z', indexed by code minus '0'.
 */
#include "Logica_Panel_Letras.h"

#include "Gestion_de_Textos.h"
#include "Logica_Rejilla.h"

#include <QLocale>
#include <QSet>

const quint8 _TECLADO[_FILAS_TECLADO * _COLUMNAS_TECLADO] = {
    '1', '2', '3', '4', '5', '6', '7', '8',        '9',        '0',        //
    'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I',        'O',        'P',        //
    'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K',        'L',        _SIN_TECLA, //
    'Z', 'X', 'C', 'V', 'B', 'N', 'M', _SIN_TECLA, _SIN_TECLA, _SIN_TECLA, //
};

QPoint Posicion_Tecla(int posicion)
{
    // Each keyboard row is shifted 20 pixels further right. Position 23 is in row 3, column 3,
    // which gives x = 3·40 + 3 + 40 = 163 and y = 2·40 + 33 = 113.
    const int fila = posicion / _COLUMNAS_TECLADO + 1;
    return {(posicion % _COLUMNAS_TECLADO) * _TAMAÑO_BOTON_MAS_MARGEN + 3 + 20 * (fila - 1),
            (posicion / _COLUMNAS_TECLADO) * _TAMAÑO_BOTON_MAS_MARGEN + 33};
}

bool Hay_Tecla(QChar caracter)
{
    for (quint8 tecla : _TECLADO)
        if (tecla != _SIN_TECLA && caracter == QLatin1Char(char(tecla)))
            return true;
    return false;
}

bool tipo_teclado_letras::Habilitada(QChar caracter) const
{
    const char16_t codigo = caracter.unicode();
    // Codes outside '0'..'Z', such as lower case or a space, are rejected before indexing.
    return codigo >= u'0' && codigo <= u'Z' && habilitadas[size_t(codigo - u'0')];
}

int tipo_teclado_letras::Preparar_Columna(const tipo_rejilla &rejilla, int posicion_letra)
{
    // Every call starts from no enabled keys, so keys enabled by an earlier prefix do not linger.
    habilitadas.fill(false);
    QSet<QString> candidatos;
    const QLocale local;
    for (int f = rejilla.FixedRows(); f < rejilla.RowCount(); ++f) {
        const QString celda = rejilla.Cells(rejilla.ColumnaOrden(), f);
        // A cell is skipped if it is shorter than the position, or if its upper-cased prefix
        // differs from the typed text.
        if (celda.size() < posicion_letra || local.toUpper(celda.left(tecleado.size())) != tecleado)
            continue;
        // `posicion_letra` counts from 1, so the rest starts at index posicion_letra − 1. The max
        // guard keeps position 0 at the start of the cell.
        const QString resto =
            local.toUpper(Limpiar_MultiByteChar(celda.mid(std::max(posicion_letra - 1, 0))));
        // Only the first character of the rest enables a key, and only when it falls in '0'..'Z'.
        if (!resto.isEmpty() && resto.front().unicode() >= u'0' && resto.front().unicode() <= u'Z')
            habilitadas[size_t(resto.front().unicode() - u'0')] = true;
        // The set counts distinct remainders, including an empty one, so duplicate cell values
        // count once.
        candidatos.insert(resto);
    }
    return int(candidatos.size());
}

bool tipo_teclado_letras::Preparar(const tipo_rejilla &rejilla)
{
    tecleado.clear();
    // Position 1 means the first letter. The result is true if any data row matched.
    return Preparar_Columna(rejilla, 1) > 0;
}

bool tipo_teclado_letras::Añadir(const tipo_rejilla &rejilla, QChar caracter)
{
    tecleado += caracter;
    // After typing "AB" the next position is 3. The result is true when 5 or fewer distinct
    // candidates remain, zero included.
    return Preparar_Columna(rejilla, int(tecleado.size()) + 1) <= _CANDIDATOS_PARA_BUSCAR;
}

void tipo_teclado_letras::Confirmar(tipo_rejilla &rejilla, QObject *boton_enter) const
{
    // The callback receives QChar(0) to signal ENTER, before the search runs.
    if (rejilla.OnClickLetra)
        rejilla.OnClickLetra(boton_enter, QChar(0));
    rejilla.Buscar(rejilla.ColumnaOrden(), rejilla.FixedRows(), tecleado, true);
}
