// Rutinas sobre controles e imágenes: desactivar y restaurar, colocar, miniaturas y su
// reparto en las cajas de imagen.

#include "Enable_Disable_Controles.h"
#include "Gestion_de_Controles2.h"
#include "Gestion_de_Imagenes.h"
#include "Qt_en_Pruebas.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {
// Ventana con un botón, una etiqueta, un panel con un campo y un botón ya desactivado, y el
// panel de espera que se deja usable.
struct tipo_ventana {
    // The window holds boton, etiqueta, panel and espera. The panel holds campo and the already
    // disabled apagado, and espera holds aceptar. ventana owns every child through the parent
    // link, so nothing is deleted by hand.
    tipo_ventana()
    {
        ventana.resize(400, 300);
        boton = new QPushButton(&ventana);
        etiqueta = new QLabel(&ventana);
        panel = new QFrame(&ventana);
        campo = new QLineEdit(panel);
        apagado = new QPushButton(panel);
        apagado->setEnabled(false);
        espera = new QGroupBox(&ventana);
        aceptar = new QPushButton(espera);
    }
    QWidget ventana;
    QPushButton *boton, *apagado, *aceptar;
    QLabel *etiqueta;
    QFrame *panel;
    QLineEdit *campo;
    QGroupBox *espera;
};

TEST(Disable_Controles, DesactivaYRestauraCadaEstado)
{
    tipo_ventana v;
    tipo_controles_estado controles;
    // espera is passed as the widget to leave usable. The test expects the returned count to equal
    // the count stored in controles.unidades.
    const int unidades = Disable_Controles(&v.ventana, controles, v.espera, true, true);
    EXPECT_EQ(unidades, 7);
    EXPECT_EQ(controles.unidades, 7);
    // Entry 0 holds a null control, while entries 3 and 4 put the panel before its child. Entry 5
    // records the previous state false, so restoring leaves that widget off.
    EXPECT_TRUE(controles.control[0].control.isNull());
    // En profundidad: el panel antes que lo que lleva dentro.
    EXPECT_EQ(controles.control[3].control, v.panel);
    EXPECT_EQ(controles.control[4].control, v.campo);
    EXPECT_FALSE(controles.control[5].estado); // el que ya estaba apagado
    for (QWidget *w : {static_cast<QWidget *>(v.boton), static_cast<QWidget *>(v.etiqueta),
                       static_cast<QWidget *>(v.campo)})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(v.espera->isEnabled());
    EXPECT_TRUE(v.aceptar->isEnabled());

    // Each recorded state is restored, so apagado, which was off before, stays off.
    Enable_Controles(controles);
    EXPECT_TRUE(v.boton->isEnabled());
    EXPECT_TRUE(v.etiqueta->isEnabled());
    EXPECT_TRUE(v.campo->isEnabled());
    EXPECT_FALSE(v.apagado->isEnabled());
}

TEST(Disable_Controles, EtiquetasYHijosSegunLasOpciones)
{
    tipo_ventana v;
    tipo_controles_estado controles;
    // The fourth flag true and fifth false disables widgets but leaves the label untouched.
    Disable_Controles(&v.ventana, controles, nullptr, true, false);
    EXPECT_TRUE(v.etiqueta->isEnabled());
    EXPECT_FALSE(v.boton->isEnabled());
    tipo_ventana w;
    tipo_controles_estado solo_guardar;
    // The fourth flag false only records: it still returns 7 but boton keeps working.
    EXPECT_EQ(Disable_Controles(&w.ventana, solo_guardar, nullptr, false, true), 7);
    EXPECT_TRUE(w.boton->isEnabled());
}

TEST(Disable_Controles, UnControlDestruidoSeSalta)
{
    tipo_ventana v;
    tipo_controles_estado controles;
    Disable_Controles(&v.ventana, controles, nullptr, true, true);
    // campo is destroyed after being recorded. Enable_Controles is expected to skip it and still
    // restore the panel.
    delete v.campo;
    Enable_Controles(controles);
    EXPECT_TRUE(v.panel->isEnabled());
}

TEST(Enable_Control, HabilitaConSusHijos)
{
    tipo_ventana v;
    v.panel->setEnabled(false);
    // With false only the panel itself is enabled, and apagado inside it stays off. With true,
    // descendants such as apagado are enabled too.
    Enable_Control(v.panel, false);
    EXPECT_TRUE(v.panel->isEnabled());
    EXPECT_FALSE(v.apagado->isEnabled());
    Enable_Control(&v.ventana, true);
    EXPECT_TRUE(v.apagado->isEnabled());
}

TEST(Colocar, MeterEnPantallaPosicionarYCentrar)
{
    QWidget padre;
    padre.resize(400, 300);
    QWidget control(&padre);
    struct caso {
        QRect antes;
        QRect limites;
        QPoint despues;
    };
    // All-zero bounds follow the parent's 400×300 area. (380, 280) with size 50×50 moves to
    // (400-50, 300-50) = (350, 250). A 500-wide control goes to x = 400-500 = -100, so its right
    // edge meets the parent's. With bounds 10, 10, 100, 100, the control at (5, 5) moves to (10,
    // 10) and the one at (95, 95) to (90, 90), putting its right edge at 100.
    for (const caso &c :
         {caso{{-10, -5, 50, 50}, {0, 0, 0, 0}, {0, 0}}, caso{{380, 280, 50, 50}, {0, 0, 0, 0}, {350, 250}},
          caso{{20, 10, 500, 50}, {0, 0, 0, 0}, {400 - 500, 10}},
          caso{{5, 5, 10, 10}, {10, 10, 100, 100}, {10, 10}},
          caso{{95, 95, 10, 10}, {10, 10, 100, 100}, {90, 90}}}) {
        control.setGeometry(c.antes);
        Meter_en_Pantalla(&control, c.limites.left(), c.limites.top(), c.limites.width(), c.limites.height());
        EXPECT_EQ(control.pos(), c.despues) << c.antes.x();
    }

    QWidget marco(&padre);
    marco.setGeometry(50, 40, 300, 200);
    QWidget referencia(&marco);
    // In the parent's coordinates referencia starts at (50+10, 40+20) = (60, 60) and is 100×60.
    referencia.setGeometry(10, 20, 100, 60);
    control.resize(30, 20);
    struct caso_posicion {
        tipo_posicion_vertical v;
        tipo_posicion_horizontal h;
        QPoint esperado;
    };
    // Above and left gives x 60 and y 60-20-1 = 39: the control sits one pixel above the
    // reference. Below and right aligns right edges at 130 and starts at the reference's bottom,
    // 120. Center gives y 60 + (60-20)/2 = 80.
    for (const caso_posicion &c : {caso_posicion{pvArriba, phIzquierda, {60, 60 - 20 - 1}},
                                   caso_posicion{pvAbajo, phDerecha, {60 + 100 - 30, 60 + 60}},
                                   caso_posicion{pvCentro, phDerecha, {130, 60 + 20}}}) {
        Posicionar_Control(&control, &referencia, c.v, c.h);
        EXPECT_EQ(control.pos(), c.esperado);
    }
    Centrar_Control(&control);
    // (400-30)/2 = 185 and (300-20)/2 = 140.
    EXPECT_EQ(control.pos(), QPoint(185, 140));
}

QImage Imagen_de(int ancho, int alto, QColor color = Qt::blue)
{
    QImage imagen(ancho, alto, QImage::Format_RGB32);
    imagen.fill(color);
    return imagen;
}

TEST(Make_Thumb, TamanosYFondo)
{
    struct caso {
        const char *nombre;
        QSize origen;
        int ancho, alto;
        bool fondo;
        QSize esperado;
    };
    // 200×100 into 50×10 gives 50×25: landscape follows the width even past the box height.
    // 100×200 into 50×40 follows the height. A square follows the width. With background the
    // result is the whole box. A zero or negative box gives 0×0.
    for (const caso &c : {caso{"apaisada", {200, 100}, 50, 10, false, {50, 25}},
                          caso{"vertical", {100, 200}, 50, 40, false, {20, 40}},
                          caso{"cuadrada_sigue_el_ancho", {100, 100}, 60, 30, false, {60, 60}},
                          caso{"con_fondo", {200, 100}, 50, 40, true, {50, 40}},
                          caso{"caja_vacia", {200, 100}, 0, 40, false, {0, 0}},
                          caso{"caja_negativa", {200, 100}, -5, -5, true, {0, 0}}}) {
        const QImage miniatura =
            Make_Thumb(Imagen_de(c.origen.width(), c.origen.height()), c.ancho, c.alto, true, c.fondo);
        EXPECT_EQ(miniatura.size(), c.esperado) << c.nombre;
    }
    // Con fondo: blanco alrededor de la imagen centrada.
    const QImage con_fondo = Make_Thumb(Imagen_de(200, 100), 50, 40, false, true);
    EXPECT_EQ(con_fondo.pixelColor(25, 2), QColor(Qt::white));
    EXPECT_EQ(con_fondo.pixelColor(25, 20), QColor(Qt::blue));
    EXPECT_EQ(con_fondo.pixelColor(25, 38), QColor(Qt::white));
    // Sin imagen utilizable: imagen vacía.
    EXPECT_TRUE(Make_Thumb(QImage(), 50, 50, true, true).isNull());
    EXPECT_TRUE(Make_Thumb(QImage(0, 0, QImage::Format_RGB32), 50, 50, true, false).isNull());
}

TEST(Asignar_Imagen_a_TImages, CajasConElPrefijo)
{
    QWidget ventana;
    auto *logo = new QLabel(&ventana);
    logo->setObjectName(QStringLiteral("I_Logo01"));
    logo->setGeometry(0, 0, 80, 40);
    auto *otra = new QLabel(&ventana);
    otra->setObjectName(QStringLiteral("I_Otra"));
    auto *pestanas = new QTabWidget(&ventana);
    auto *pagina = new QWidget;
    pestanas->addTab(pagina, QStringLiteral("Uno"));
    auto *dentro = new QLabel(pagina);
    dentro->setObjectName(QStringLiteral("I_Logo01b"));
    dentro->resize(30, 30);
    auto *desplazable = new QScrollArea(&ventana);
    auto *escondida = new QLabel(desplazable);
    escondida->setObjectName(QStringLiteral("I_Logo01c"));

    // Only labels whose names start with the given name receive the image, including one inside a
    // tab page. I_Otra gets nothing, and the label placed directly in a QScrollArea is also
    // expected to stay empty. Each label gets the image scaled to its size and centered: 200×100
    // fills 80×40 and becomes 30×15 in 30×30.
    Asignar_Imagen_a_TImages(&ventana, QStringLiteral("I_Logo01"), Imagen_de(200, 100));
    EXPECT_EQ(logo->pixmap().size(), QSize(80, 40));
    EXPECT_EQ(logo->alignment(), Qt::AlignCenter);
    EXPECT_EQ(dentro->pixmap().size(), QSize(30, 15));
    EXPECT_TRUE(otra->pixmap().isNull());
    EXPECT_TRUE(escondida->pixmap().isNull());

    // A null image clears the matching labels' pixmaps.
    Asignar_Imagen_a_TImages(&ventana, QStringLiteral("I_Logo01"), QImage());
    EXPECT_TRUE(logo->pixmap().isNull());
}
} // namespace
