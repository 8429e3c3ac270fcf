#pragma once
// Rejilla de texto avanzada como widget: pinta cada celda con las decisiones de la lógica
// (colores, fuentes, alineación, imágenes, marca y borde de selección), lleva sus barras de
// desplazamiento, el teclado, el ratón y el panel de botones asociado. Sus letras y sus celdas
// crecen con la letra de la aplicación (Letra_Ventanas.h).

#include "Logica_Rejilla.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class QScrollBar;
class TPanel_Botones_SG;

class TStringGridAvanzado : public QWidget, public tipo_rejilla {
    Q_OBJECT
public:
    explicit TStringGridAvanzado(QWidget *padre = nullptr, int columnas = 5, int filas = 5);
    ~TStringGridAvanzado() override;

    QRect Geometria() const override { return geometry(); }
    void Set_Geometria(const QRect &nueva) override { setGeometry(nueva); }

    // Control que recibe el foco tras cada pulsación en la rejilla.
    QPointer<QWidget> ControlaEnfocar;
    TPanel_Botones_SG *PBotonesSGAsociado() const { return panel_botones; }

    // Copia el rango al portapapeles como texto separado por tabuladores.
    void Copiar_a_Portapapeles(int fila_inicial, int fila_final, int columna_inicial, int columna_final,
                               bool añadir_apostrofe_antes_de_campos);
    // Rectángulo de una celda en el widget; vacío si no está a la vista.
    QRect Rect_Celda_Widget(int columna, int fila) const;

protected:
    bool event(QEvent *evento) override;
    void paintEvent(QPaintEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    void mousePressEvent(QMouseEvent *evento) override;
    void mouseMoveEvent(QMouseEvent *evento) override;
    void wheelEvent(QWheelEvent *evento) override;
    void focusOutEvent(QFocusEvent *evento) override;
    void showEvent(QShowEvent *evento) override;
    void hideEvent(QHideEvent *evento) override;

private:
    QPoint Origen() const;
    void Colocar_Barras();
    void Actualizar_Barras();
    void Botones_Barra_Cambiado();
    void Desplazamiento_Cambiado();
    void Pintar_Celda(QPainter &pintor, const tipo_dibujo_celda &dibujo);

    QScrollBar *barra_vertical = nullptr;
    QScrollBar *barra_horizontal = nullptr;
    QImage bitmap_temporal;
    QPointer<TPanel_Botones_SG> panel_botones;
    bool arrastrando = false;
};
