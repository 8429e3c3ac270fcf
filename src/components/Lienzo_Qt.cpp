/*
 * Converts component fonts to QFont and back, scaling design points by the application font ratio.
 * It implements the measurer on QFontMetrics, keeping one cached metrics object that is rebuilt
 * only when the font (colour ignored) or the ratio changes.
 */
#include "Lienzo_Qt.h"

#include "Letra_Ventanas.h"

#include <QFontMetrics>
#include <QImage>

#include <cmath>

QFont Fuente_Qt(const tipo_fuente &fuente)
{
    QFont qt(fuente.nombre);
    // Sizes below 1 are raised to 1 before scaling. For example, 10 design points with a 13-point
    // application font give 10 × 13/9 ≈ 14.4.
    qt.setPointSizeF(std::max(fuente.tamaño, 1) * Proporcion_Letra_Aplicacion());
    qt.setBold(fuente.negrita);
    qt.setItalic(fuente.cursiva);
    return qt;
}

tipo_fuente Fuente_de_Qt(const QFont &fuente, tipo_color color)
{
    // A font given in pixels, whose pointSizeF is not positive, falls back to 10 design points.
    const int puntos =
        fuente.pointSizeF() > 0 ? int(std::lround(fuente.pointSizeF() / Proporcion_Letra_Aplicacion())) : 10;
    return {fuente.family(), puntos, color, fuente.bold(), fuente.italic()};
}

const QFontMetrics &tipo_medidor_qt::Metricas(const tipo_fuente &fuente) const
{
    tipo_fuente clave = fuente;
    clave.color = _COLOR_NEGRO;
    const double proporcion = Proporcion_Letra_Aplicacion();
    if (!metricas || clave != fuente_medida || proporcion != proporcion_medida) {
        metricas.emplace(Fuente_Qt(clave));
        fuente_medida = std::move(clave);
        proporcion_medida = proporcion;
    }
    return *metricas;
}

int tipo_medidor_qt::Ancho_Texto(const tipo_fuente &fuente, const QString &texto) const
{
    return Metricas(fuente).horizontalAdvance(texto);
}

int tipo_medidor_qt::Alto_Texto(const tipo_fuente &fuente, const QString &texto) const
{
    // The huge rectangle and zero flags mean no wrapping, so the height grows only with explicit
    // line breaks.
    return Metricas(fuente).boundingRect(QRect(0, 0, 1 << 20, 1 << 20), 0, texto).height();
}

int tipo_medidor_qt::Alto_Texto_en_Ancho(const tipo_fuente &fuente, const QString &texto, int ancho,
                                         bool partir_palabras) const
{
    const int flags = partir_palabras ? Qt::TextWordWrap : 0;
    // Width is raised to at least 1, so a zero or negative width still yields a valid rectangle.
    return Metricas(fuente).boundingRect(QRect(0, 0, std::max(ancho, 1), 1 << 20), flags, texto).height();
}

QSize tipo_medidor_qt::Tamaño_Foto(const tipo_foto &foto) const
{
    // Any other type held in tipo_foto gives 0x0.
    const QImage *imagen = std::any_cast<QImage>(&foto);
    return imagen ? imagen->size() : QSize(0, 0);
}
