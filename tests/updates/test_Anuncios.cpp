// La ventana de anuncios en pantalla offscreen, con una base de datos real del motor embebido,
// un reloj, una pantalla y una barra de tareas de prueba, y los enlaces anotados en vez de abrirse.
#include "Anuncios.h"
#include "Base_de_Pruebas.h"
#include "Boton_Color.h"
#include "Jpeg_Prueba.h"
#include "Qt_en_Pruebas.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds a type-0 ad whose period, from 0 to 4102444800, covers the test clock's 1750000000, with
// a 900×300 test JPEG unless another image is passed in.
tipo_al_anuncios Anuncio(std::int32_t id, const QString &http, QByteArray imagen = Jpeg_Prueba({900, 300}))
{
    tipo_al_anuncios anuncio;
    anuncio.id_anuncio = id;
    anuncio.tipo = 0;
    anuncio.fecha_inicio_UTC = 0;
    anuncio.fecha_fin_UTC = 4102444800;
    anuncio.http = http;
    anuncio.imagen = std::move(imagen);
    return anuncio;
}

// Each test gets its own window over the fixture's database, with time, screen size and taskbar
// read from the fields below at each call, so a test steers the window by changing them.
class Ventana_Anuncios : public tipo_prueba_con_base {
protected:
    std::unique_ptr<TF_Anuncios> Crear()
    {
        tipo_entorno_anuncios entorno;
        entorno.reloj = [this] { return QDateTime::fromSecsSinceEpoch(ahora); };
        entorno.pantalla = [] { return QSize(1280, 1024); };
        entorno.barra_de_tareas = [this] { return barra; };
        // Links are recorded in abiertos rather than opened, and reported as opened successfully.
        entorno.abrir_enlace = [this](const QString &enlace) {
            abiertos.append(enlace);
            return true;
        };
        return std::make_unique<TF_Anuncios>(bd(), nullptr, entorno);
    }
    // Looks a child up by object name and records a test failure when it is missing, so a renamed
    // control fails loudly instead of crashing later on a null pointer.
    template <typename T> static T *Control(QWidget &ventana, const char *nombre)
    {
        T *control = ventana.findChild<T *>(QString::fromLatin1(nombre));
        EXPECT_NE(control, nullptr) << nombre;
        return control;
    }
    // Drives the movement timer by hand until it stops, capped at 1000 steps so a window that
    // never arrives cannot hang the test.
    static void Llegar(TF_Anuncios &ventana)
    {
        for (int pasos = 0; ventana.T_Mover_Anuncio().isActive() && pasos < 1000; ++pasos)
            ventana.T_Mover_AnuncioTimer();
    }
    static void Clic_Imagen(TF_Anuncios &ventana)
    {
        QTest::mouseClick(Control<QLabel>(ventana, "I_Aviso"), Qt::LeftButton);
    }

    std::int64_t ahora = 1750000000;
    // Taskbar along the bottom edge, 48 pixels high (976 to 1024).
    tipo_posicion_barra_de_tareas barra{0, 976, 1280, 1024, _BORDE_BARRA__ABAJO};
    QStringList abiertos;
};

TEST_F(Ventana_Anuncios, Al_Crearse_Esta_Oculta_Y_Sin_Anuncio_No_Espera)
{
    auto ventana = Crear();
    EXPECT_FALSE(ventana->isVisible());
    EXPECT_EQ(ventana->size(), QSize(455, 385));
    EXPECT_TRUE(ventana->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(ventana->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(ventana->T_Mostrar_Anuncio().isActive());
    EXPECT_FALSE(ventana->T_Mover_Anuncio().isActive());
    EXPECT_EQ(Control<TBoton_Color>(*ventana, "B_Salir")->text(), QStringLiteral("Cerrar"));
    EXPECT_EQ(Control<QCheckBox>(*ventana, "CB_No_Volver_a_Mostrar")->text(),
              QStringLiteral("No volver a mostrar"));
    Control<QLabel>(*ventana, "I_Logo01_01");
    // Sin anuncio nada se muestra.
    ahora += 10;
    // With no ad assigned, a decision tick shows nothing.
    ventana->T_Mostrar_AnuncioTimer();
    EXPECT_FALSE(ventana->isVisible());
    // Uno recibido del servidor: la decisión vuelve a correr cada segundo.
    tipo_al_anuncios recibido = Anuncio(8, QStringLiteral("https://www.orvalis.es"));
    // The start is 100 s in the past, so the ad can already be shown and the decision timer is
    // armed at 1 s.
    recibido.fecha_inicio_UTC = ahora - 100;
    ventana->Asignar_Anuncio(recibido);
    EXPECT_TRUE(ventana->T_Mostrar_Anuncio().isActive());
    EXPECT_EQ(ventana->T_Mostrar_Anuncio().interval(), 1000);
}

TEST_F(Ventana_Anuncios, El_Anuncio_Guardado_Entra_Desde_La_Barra_Y_Se_Cierra)
{
    tipo_al_anuncios guardado = Anuncio(8, QStringLiteral("https://www.orvalis.es/oferta"));
    // The stored period and the test clock both use the real current time, so the ad read from the
    // database at creation counts as current.
    guardado.fecha_inicio_UTC = QDateTime::currentSecsSinceEpoch() - 100;
    ASSERT_TRUE(bd().Insertar_T_AL_Anuncios(guardado, true));
    ahora = QDateTime::currentSecsSinceEpoch();
    auto ventana = Crear();
    EXPECT_TRUE(ventana->T_Mostrar_Anuncio().isActive()) << "el guardado se decide al cabo de un segundo";
    EXPECT_EQ(ventana->T_Mostrar_Anuncio().interval(), 1000);
    auto *casilla = Control<QCheckBox>(*ventana, "CB_No_Volver_a_Mostrar");
    // Checked beforehand so the test can confirm that showing the ad unchecks and hides it.
    casilla->setChecked(true);

    ahora += 1;
    ventana->T_Mostrar_AnuncioTimer();
    ASSERT_TRUE(ventana->isVisible());
    // With the bar at the bottom, the window starts just off the right edge (x 1280) and sits on
    // the bar: y 591 is 976 − 385.
    EXPECT_EQ(ventana->pos(), QPoint(1280, 591));
    EXPECT_TRUE(ventana->T_Mover_Anuncio().isActive());
    EXPECT_EQ(ventana->T_Mover_Anuncio().interval(), 10);
    EXPECT_FALSE(casilla->isChecked());
    EXPECT_TRUE(casilla->isHidden());
    auto *imagen = Control<QLabel>(*ventana, "I_Aviso");
    // The 900×300 image is scaled to 450×150, keeping its 3:1 ratio inside the 455-pixel-wide
    // window.
    EXPECT_EQ(imagen->pixmap().size(), QSize(450, 150)) << "la imagen mantiene sus proporciones";
    EXPECT_EQ(imagen->cursor().shape(), Qt::PointingHandCursor);

    Llegar(*ventana);
    // Moving left 3 pixels per tick, it stops at x 824 after 456 pixels, or 152 steps.
    EXPECT_EQ(ventana->pos(), QPoint(824, 591));
    ventana->T_Mostrar_AnuncioTimer();
    // While the window is visible, the decision runs only once a minute.
    EXPECT_EQ(ventana->T_Mostrar_Anuncio().interval(), 60000);

    Clic_Imagen(*ventana);
    EXPECT_EQ(abiertos, QStringList{QStringLiteral("https://www.orvalis.es/oferta")});
    // An http link is handed to abrir_enlace and the window stays open.
    EXPECT_TRUE(ventana->isVisible()) << "abrir el enlace no cierra la ventana";

    // Closing hides the window and stops its movement.
    QTest::mouseClick(Control<TBoton_Color>(*ventana, "B_Salir"), Qt::LeftButton);
    EXPECT_FALSE(ventana->isVisible());
    EXPECT_FALSE(ventana->T_Mover_Anuncio().isActive());
    // Ni cerrada enseguida vuelve antes de 24 horas: hasta entonces, se despierta cada hora.
    ahora += 3600;
    ventana->T_Mostrar_AnuncioTimer();
    EXPECT_FALSE(ventana->isVisible());
    EXPECT_EQ(ventana->T_Mostrar_Anuncio().interval(), 3600000);
}

TEST_F(Ventana_Anuncios, Un_Clic_En_La_Imagen_Segun_Su_Enlace)
{
    // Taskbar on the right, starting at x 1232, so the window enters from below at x 777, which is
    // 1232 − 455.
    barra = {1232, 0, 1280, 1024, _BORDE_BARRA__DERECHA};
    const struct {
        QString http;
        Qt::CursorShape cursor;
        QStringList abiertos;
        bool visible;
    } casos[] = {
        {QString(), Qt::ArrowCursor, {}, true},
        {QStringLiteral("1"), Qt::PointingHandCursor, {}, false},
        {QStringLiteral("mailto:info@orvalis.es"),
         Qt::PointingHandCursor,
         {QStringLiteral("mailto:info@orvalis.es")},
         true},
    };
    auto ventana = Crear();
    // One window serves every case; B_SalirClick at the end of each loop hides it before the next
    // case shows an ad again.
    for (const auto &caso : casos) {
        abiertos.clear();
        ASSERT_TRUE(ventana->Mostrar_Anuncio(Anuncio(8, caso.http)));
        EXPECT_EQ(ventana->pos(), QPoint(777, 1024));
        EXPECT_EQ(Control<QLabel>(*ventana, "I_Aviso")->cursor().shape(), caso.cursor)
            << caso.http.toStdString();
        // An empty link keeps the arrow cursor and does nothing, "1" closes the window without
        // opening anything, and any other text is passed on as a link.
        Clic_Imagen(*ventana);
        EXPECT_EQ(abiertos, caso.abiertos) << caso.http.toStdString();
        EXPECT_EQ(ventana->isVisible(), caso.visible) << caso.http.toStdString();
        ventana->B_SalirClick();
    }
}

TEST_F(Ventana_Anuncios, Una_Imagen_Ilegible_No_Se_Muestra_Y_Aplaza_El_Siguiente)
{
    auto ventana = Crear();
    // The image bytes are not a JPEG, so at the next tick the window stays hidden and never starts
    // moving.
    ventana->Asignar_Anuncio(Anuncio(8, QString(), QByteArray("no es un JPEG")));
    ahora += 1;
    ventana->T_Mostrar_AnuncioTimer();
    EXPECT_FALSE(ventana->isVisible());
    EXPECT_FALSE(ventana->T_Mover_Anuncio().isActive());
    // Mostrar_Anuncio reports failure on an empty image.
    EXPECT_FALSE(ventana->Mostrar_Anuncio(Anuncio(8, QString(), QByteArray())));
    ventana->Asignar_Anuncio(Anuncio(9, QString()));
    // Even though the unreadable ad was never shown, ad 9 still waits out the 24-hour gap. It
    // appears only after 86400 more seconds have passed.
    ahora += 60;
    ventana->T_Mostrar_AnuncioTimer();
    EXPECT_FALSE(ventana->isVisible()) << "el siguiente, dentro de 24 horas";
    ahora += 86400;
    ventana->T_Mostrar_AnuncioTimer();
    EXPECT_TRUE(ventana->isVisible());
}

} // namespace
