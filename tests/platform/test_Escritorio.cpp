// Barra de tareas a partir de la geometría de la pantalla, y enlaces abiertos con el escritorio.
#include "Abrir_Enlace.h"
#include "Gestion_de_Barra_de_Tareas.h"
#include "Gestion_de_Teclado.h"
#include "Qt_en_Pruebas.h"

#include <QDesktopServices>
#include <QObject>

#include <gtest/gtest.h>

namespace {

// One screen layout: a label for failures, the full screen rectangle, the area left free by panels
// and the strip expected back.
struct caso_barra {
    const char *escritorio;
    QRect completa;
    QRect disponible;
    tipo_posicion_barra_de_tareas esperada;
};

TEST(Barra_de_Tareas, FranjaReservadaDeLaPantalla)
{
    const QRect pantalla(0, 0, 1920, 1080);
    // The strip is the gap between the full and free rectangles, as left, top, right, bottom and
    // an edge. For "abajo" a free height of 1040 out of 1080 gives 0,1040 to 1920,1080. When two
    // edges are reserved one strip is returned. With no gap, a free area larger than the screen or
    // no screen, the result is zeros with the edge passed in, 7 here.
    const caso_barra casos[] = {
        {"abajo", pantalla, QRect(0, 0, 1920, 1040), {0, 1040, 1920, 1080, _BORDE_BARRA__ABAJO}},
        {"arriba", pantalla, QRect(0, 32, 1920, 1048), {0, 0, 1920, 32, _BORDE_BARRA__ARRIBA}},
        {"izquierda", pantalla, QRect(64, 0, 1856, 1080), {0, 0, 64, 1080, _BORDE_BARRA__IZQUIERDA}},
        {"derecha", pantalla, QRect(0, 0, 1856, 1080), {1856, 0, 1920, 1080, _BORDE_BARRA__DERECHA}},
        {"arriba y abajo", pantalla, QRect(0, 28, 1920, 1004), {0, 1032, 1920, 1080, _BORDE_BARRA__ABAJO}},
        {"arriba e izquierda",
         pantalla,
         QRect(64, 32, 1856, 1048),
         {0, 0, 64, 1080, _BORDE_BARRA__IZQUIERDA}},
        {"segunda pantalla a la derecha",
         QRect(1920, 0, 1280, 1024),
         QRect(1920, 0, 1280, 984),
         {1920, 984, 3200, 1024, _BORDE_BARRA__ABAJO}},
        {"sin panel", pantalla, pantalla, {0, 0, 0, 0, 7}},
        {"disponible fuera de la pantalla", pantalla, QRect(0, 0, 3840, 1080), {0, 0, 0, 0, 7}},
        {"sin pantalla", QRect(), QRect(), {0, 0, 0, 0, 7}},
    };
    for (const caso_barra &caso : casos)
        EXPECT_TRUE(Calcular_Posicion_Barra_de_Tareas(caso.completa, caso.disponible, 7) == caso.esperada)
            << caso.escritorio;
}

// The offscreen platform reserves nothing, so the result is zeros carrying the edge the caller
// gave.
TEST(Barra_de_Tareas, PantallaSinPanelDejaElBordeDelQueLlama)
{
    // La plataforma offscreen no reserva nada.
    EXPECT_TRUE(Posicion_Barra_de_Tareas(_BORDE_BARRA__ABAJO) ==
                (tipo_posicion_barra_de_tareas{0, 0, 0, 0, _BORDE_BARRA__ABAJO}));
}

TEST(Enlaces, SoloWebYCorreo)
{
    const struct {
        const char *texto;
        const char *esperado; // vacío: no se abre
    } casos[] = {
        {"https://www.orvalis.es/ayuda?x=1", "https://www.orvalis.es/ayuda?x=1"},
        {"  www.orvalis.es ", "http://www.orvalis.es"},
        {"HTTP://ORVALIS.ES", "http://orvalis.es"},
        {"mailto:soporte@orvalis.es", "mailto:soporte@orvalis.es"},
        {"file:///etc/passwd", ""},
        {"/usr/bin/xterm", ""},
        {"javascript:alert(1)", ""},
        {"smb://servidor/recurso", ""},
        {"apt:firefox", ""},
        {"http://", ""},
        {"", ""},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(Interpretar_Enlace(QString::fromUtf8(caso.texto)).toString(),
                  QString::fromUtf8(caso.esperado))
            << caso.texto;
}

// Stands in for the desktop: QDesktopServices::setUrlHandler calls the named slot, which has to be
// a real Qt slot, hence Q_OBJECT and the moc include at the end of the file.
class tipo_escritorio_de_prueba : public QObject {
    Q_OBJECT
public slots:
    void Abrir(const QUrl &enlace) { abiertos.append(enlace.toString()); }

public:
    QStringList abiertos;
};

TEST(Enlaces, ElEscritorioRecibeSoloLosPermitidos)
{
    tipo_escritorio_de_prueba escritorio;
    const QStringList esquemas = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                  QStringLiteral("file")};
    // file is registered as well, so a file link that slipped through Abrir_Enlace would show up
    // in abiertos.
    for (const QString &esquema : esquemas)
        QDesktopServices::setUrlHandler(esquema, &escritorio, "Abrir");
    EXPECT_TRUE(Abrir_Enlace(QStringLiteral("www.orvalis.es")));
    EXPECT_FALSE(Abrir_Enlace(QStringLiteral("file:///bin/sh")));
    EXPECT_TRUE(Abrir_Enlace(QStringLiteral("mailto:soporte@orvalis.es")));
    for (const QString &esquema : esquemas)
        QDesktopServices::unsetUrlHandler(esquema);
    // Only the two allowed links reach the handler, already in their normalized form.
    EXPECT_EQ(escritorio.abiertos, (QStringList{QStringLiteral("http://www.orvalis.es"),
                                                QStringLiteral("mailto:soporte@orvalis.es")}));
}

// Filled by Guardar_Aviso only while it is installed; the test clears it first.
QStringList vg_avisos;

void Guardar_Aviso(QtMsgType, const QMessageLogContext &, const QString &mensaje)
{
    vg_avisos.append(mensaje);
}

TEST(Teclado_sin_X11, ElRegistroFallaSinRuidoYElDiagnosticoDicePorQue)
{
    // La plataforma offscreen hace aquí de sesión Wayland sin XWayland.
    vg_avisos.clear();
    // The handler is active just around registering and unregistering the key, then the previous
    // one is restored.
    const QtMessageHandler anterior = qInstallMessageHandler(Guardar_Aviso);
    // Without X11, registering the shortcut returns false, and the first captured message must say
    // that X11 is the reason.
    EXPECT_FALSE(Interceptar_Tecla(QStringLiteral("Shift+Ctrl+F12"), 77));
    Desinterceptar_Tecla(77);
    qInstallMessageHandler(anterior);
    ASSERT_FALSE(vg_avisos.isEmpty());
    EXPECT_TRUE(vg_avisos.first().contains(QLatin1String("X11"))) << vg_avisos.first().toStdString();
}

} // namespace

#include "test_Escritorio.moc"
