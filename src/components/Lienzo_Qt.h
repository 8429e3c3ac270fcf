#pragma once
// Paso entre los tipos de la lógica de los componentes y los de Qt, y el medidor de texto e
// imágenes con las métricas de las fuentes de Qt.

#include "Tipos_Componentes.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QRect>

#include <optional>

inline QColor Color_Qt(tipo_color color)
{
    return QColor::fromRgb(int((color >> 16) & 0xFF), int((color >> 8) & 0xFF), int(color & 0xFF));
}

inline tipo_color Color_de_Qt(const QColor &color)
{
    return Color_RGB(color.red(), color.green(), color.blue());
}

inline QRect Rect_Qt(const tipo_rectangulo &r)
{
    return QRect(r.left, r.top, r.Ancho(), r.Alto());
}

// Los puntos de tipo_fuente son los de la letra de diseño: la letra de Qt lleva además la
// proporción de la letra de la aplicación, y el paso inverso se la quita.
QFont Fuente_Qt(const tipo_fuente &fuente);
tipo_fuente Fuente_de_Qt(const QFont &fuente, tipo_color color);

// Un medidor vive lo que un pintado: guarda las métricas de la última letra medida, porque las
// celdas de una rejilla o un botón repiten la misma letra y construirla cada vez cuesta.
class tipo_medidor_qt : public tipo_medidor {
public:
    int Ancho_Texto(const tipo_fuente &fuente, const QString &texto) const override;
    int Alto_Texto(const tipo_fuente &fuente, const QString &texto) const override;
    int Alto_Texto_en_Ancho(const tipo_fuente &fuente, const QString &texto, int ancho,
                            bool partir_palabras) const override;
    QSize Tamaño_Foto(const tipo_foto &foto) const override; // un QImage

private:
    const QFontMetrics &Metricas(const tipo_fuente &fuente) const;

    // El color no cambia las métricas: la clave lo lleva siempre negro. La proporción de la
    // letra de la aplicación, por si cambia mientras el medidor vive.
    mutable tipo_fuente fuente_medida;
    mutable double proporcion_medida = 0;
    mutable std::optional<QFontMetrics> metricas;
};
