/*
 * Integer sizing helpers shared by the grid and the thumbnails. Redondear_al_Par rounds half to
 * even and saturates at the int limits. The two sizing functions both use it to compute the side
 * that scales.
 */
#include "Geometria_Componentes.h"

#include <cfenv>
#include <cmath>
#include <limits>

int Redondear_al_Par(double valor)
{
    if (!std::isfinite(valor))
        return 0;
    // nearbyint follows the current floating-point rounding mode, so 2.5 becomes 2 and 3.5 becomes
    // 4 only while the default to-nearest mode is active.
    const double redondeado = std::nearbyint(valor); // modo por defecto: al más cercano, empates al par
    if (redondeado >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (redondeado <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(redondeado);
}

QSize Ajustar_Proporcional(QSize imagen, QSize area)
{
    const qint64 w = imagen.width(), h = imagen.height(), W = area.width(), H = area.height();
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return {0, 0};
    // Cross-products in 64 bits compare aspect ratios without dividing or overflowing. For
    // example, 400×300 into 200×200 gives 80000 ≥ 60000, so the result is 200 wide and 300·200/400
    // = 150 high.
    if (w * H >= W * h) // w/h ≥ W/H
        return {int(W), Redondear_al_Par(double(h) * double(W) / double(w))};
    return {Redondear_al_Par(double(w) * double(H) / double(h)), int(H)};
}

QSize Tamaño_Miniatura(QSize imagen, int ancho, int alto)
{
    const int w = imagen.width(), h = imagen.height();
    if (w <= 0 || h <= 0)
        return {0, 0};
    // A square image takes the width branch, so 50×50 in a 60×80 box becomes 60×60.
    if (w < h)
        return {Redondear_al_Par(double(alto) / double(h) * double(w)), alto};
    return {ancho, Redondear_al_Par(double(ancho) / double(w) * double(h))};
}
