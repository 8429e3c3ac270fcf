// Búsqueda de filas de la rejilla: al teclear y a petición (Buscar).

#include "Gestion_de_Textos.h"
#include "Logica_Rejilla.h"

#include <QLocale>

#include <algorithm>
#include <utility>

// Primera fila desde `desde_fila` cuyo texto es igual a `texto`; si no hay, la primera cuyo
// texto va detrás; si tampoco, la última. Con `limpiar`, cada celda pierde los diacríticos y
// pasa a mayúsculas antes de comparar.
int tipo_rejilla::Fila_Buscada(int columna, int desde_fila, const QString &texto, bool limpiar) const
{
    const int ultima = RowCount() - 1;
    if (desde_fila > ultima)
        return ultima;
    desde_fila = std::max(desde_fila, 0);
    std::vector<QString> celdas;
    celdas.reserve(size_t(ultima - desde_fila + 1));
    for (int f = desde_fila; f <= ultima; ++f)
        celdas.push_back(limpiar ? QLocale().toUpper(Limpiar_MultiByteChar(Cells(columna, f)))
                                 : Cells(columna, f));
    const auto igual = std::find(celdas.begin(), celdas.end(), texto);
    if (igual != celdas.end())
        return desde_fila + int(igual - celdas.begin());
    const auto mayor = std::find_if(celdas.begin(), celdas.end(), [&texto](const QString &celda) {
        return QString::compare(celda, texto) > 0;
    });
    if (mayor != celdas.end())
        return desde_fila + int(mayor - celdas.begin());
    return ultima;
}

// Deja a la vista la fila encontrada si queda por debajo de lo visible.
void tipo_rejilla::Ir_a_Fila_Buscada(int fila_destino)
{
    if (fila_destino > fila_superior + VisibleRowCount())
        Set_TopRow(std::min(fila_destino, RowCount() - VisibleRowCount()));
}

void tipo_rejilla::Tecla_Pulsada(QChar tecla, bool mayusculas_pulsada)
{
    if (!mayusculas_pulsada)
        cadena_global_a_buscar.clear();
    cadena_global_a_buscar += tecla;
    const QString buscado = QLocale().toUpper(cadena_global_a_buscar);
    Ampliar_al_Teclear();
    if (columna_busqueda < 0 || (!opciones.seleccion_fila && columna_actual != columna_busqueda))
        return;
    const int destino = Fila_Buscada(columna_busqueda, filas_fijas, buscado, false);
    if (destino < filas_fijas)
        return;
    Ir_a_Fila_Buscada(destino);
    if (destino == fila_actual)
        Click();
    else
        Set_Row(destino);
}

void tipo_rejilla::Buscar(int columna_donde_buscar, int desde_fila, const QString &texto,
                          bool ejecutar_OnClick)
{
    const QString buscado = QLocale().toUpper(Limpiar_MultiByteChar(texto));
    const int destino = Fila_Buscada(columna_donde_buscar, desde_fila, buscado, true);
    if (destino >= filas_fijas) {
        Ir_a_Fila_Buscada(destino);
        if (!ejecutar_OnClick) {
            const TNotifyEvent guardado = std::exchange(OnClick, nullptr);
            if (destino != fila_actual)
                Set_Row(destino);
            OnClick = guardado;
        } else if (destino == fila_actual) {
            if (OnClick)
                OnClick(emisor);
        } else {
            Set_Row(destino);
        }
    }
    Repintar();
}
