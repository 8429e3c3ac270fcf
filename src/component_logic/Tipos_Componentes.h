#pragma once
// Tipos sencillos que comparten los componentes de interfaz y su lógica sin toolkit:
// colores, fuentes, rectángulos y la medida de textos e imágenes.

#include <QSize>
#include <QString>

#include <any>
#include <cstdint>

// Color como 0xRRGGBB.
using tipo_color = std::uint32_t;

inline constexpr tipo_color Color_RGB(int rojo, int verde, int azul)
{
    return (tipo_color(rojo & 0xFF) << 16) | (tipo_color(verde & 0xFF) << 8) | tipo_color(azul & 0xFF);
}

inline constexpr tipo_color _COLOR_NEGRO = 0x000000;
inline constexpr tipo_color _COLOR_BLANCO = 0xFFFFFF;
inline constexpr tipo_color _COLOR_AZUL = 0x0000FF;
inline constexpr tipo_color _COLOR_ROJO = 0xFF0000;
inline constexpr tipo_color _COLOR_PLATA = 0xC0C0C0;
// Cara de botón del sistema; el componente gráfico la sustituye por la de su paleta.
inline constexpr tipo_color _COLOR_CARA_BOTON = 0xF0F0F0;

struct tipo_fuente {
    QString nombre = QStringLiteral("Arial");
    int tamaño = 10; // puntos con la letra de la aplicación de diseño (9 puntos)
    tipo_color color = _COLOR_NEGRO;
    bool negrita = false;
    bool cursiva = false;
    bool operator==(const tipo_fuente &) const = default;
};

// Rectángulo en píxeles con el borde derecho e inferior excluidos.
struct tipo_rectangulo {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Ancho() const { return right - left; }
    int Alto() const { return bottom - top; }
    tipo_rectangulo Desplazado(int dx, int dy) const
    {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    tipo_rectangulo Reducido(int d) const { return {left + d, top + d, right - d, bottom - d}; }
    bool operator==(const tipo_rectangulo &) const = default;
};

enum tipo_alineacion_horizontal { taLeftJustify, taRightJustify, taCenter };

// Una imagen opaca para la lógica: el componente gráfico guarda en ella un QImage.
using tipo_foto = std::any;

// Lo que la lógica necesita medir del lienzo.
class tipo_medidor {
public:
    virtual ~tipo_medidor() = default;
    virtual int Ancho_Texto(const tipo_fuente &fuente, const QString &texto) const = 0;
    virtual int Alto_Texto(const tipo_fuente &fuente, const QString &texto) const = 0;
    // Alto del texto repartido en líneas dentro de `ancho` (con o sin corte de palabras).
    virtual int Alto_Texto_en_Ancho(const tipo_fuente &fuente, const QString &texto, int ancho,
                                    bool partir_palabras) const = 0;
    // Tamaño de una imagen; una imagen vacía mide 0 × 0.
    virtual QSize Tamaño_Foto(const tipo_foto &foto) const = 0;
};
