#pragma once
// Utilidades de las pruebas de la lógica de los componentes: un medidor de texto de ancho
// fijo y la construcción de rejillas a partir de tablas.

#include "Logica_Rejilla.h"
#include "Qt_en_Pruebas.h"

#include <QSize>
#include <QStringList>

#include <memory>
#include <vector>

// 7 píxeles por carácter, 13 de alto por línea; las imágenes son QSize.
class tipo_medidor_fijo : public tipo_medidor {
public:
    int Ancho_Texto(const tipo_fuente &, const QString &texto) const override
    {
        return 7 * int(texto.size());
    }
    int Alto_Texto(const tipo_fuente &, const QString &) const override { return 13; }
    int Alto_Texto_en_Ancho(const tipo_fuente &, const QString &texto, int ancho, bool partir) const override
    {
        if (!partir || ancho <= 0)
            return 13;
        return 13 * std::max(1, int((7 * texto.size() + ancho - 1) / ancho));
    }
    QSize Tamaño_Foto(const tipo_foto &foto) const override
    {
        const QSize *tamaño = std::any_cast<QSize>(&foto);
        return tamaño ? *tamaño : QSize();
    }
};

// Rejilla con las filas dadas (la primera, fila fija) y una columna fija si se pide.
inline std::unique_ptr<tipo_rejilla> Rejilla_de(const std::vector<QStringList> &filas, int filas_fijas = 1,
                                                int columnas_fijas = 0)
{
    const int columnas = filas.empty() ? 1 : int(filas.front().size());
    auto rejilla = std::make_unique<tipo_rejilla>(columnas, int(filas.size()));
    rejilla->Set_FixedRows(filas_fijas);
    rejilla->Set_FixedCols(columnas_fijas);
    for (int f = 0; f < int(filas.size()); ++f)
        rejilla->Set_Fila(f, filas[size_t(f)]);
    return rejilla;
}

// Textos de una columna de las filas de datos.
inline QStringList Columna_Datos(const tipo_rejilla &rejilla, int columna)
{
    QStringList textos;
    for (int f = rejilla.FixedRows(); f < rejilla.RowCount(); ++f)
        textos << rejilla.Cells(columna, f);
    return textos;
}
