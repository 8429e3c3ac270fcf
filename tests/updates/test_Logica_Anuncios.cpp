// Decisiones de la ventana de anuncios sin interfaz, con una base de datos real del motor
// embebido y un reloj de prueba.
#include "Base_de_Pruebas.h"
#include "Logica_Anuncios.h"
#include "Qt_en_Pruebas.h"

#include <gtest/gtest.h>

namespace {

// Fixed test clock, screen and window size shared by every case below.
constexpr std::int64_t _AHORA = 1750000000;
const QSize _PANTALLA(1280, 1024);
const QSize _VENTANA(455, 385);

// Defaults to an https link. The four bytes of image are never decoded by the logic under test.
tipo_al_anuncios Anuncio(std::int32_t id, std::int16_t tipo, std::int64_t inicio, std::int64_t fin,
                         const QString &http = QStringLiteral("https://www.orvalis.es"))
{
    tipo_al_anuncios anuncio;
    anuncio.id_anuncio = id;
    anuncio.tipo = tipo;
    anuncio.fecha_inicio_UTC = inicio;
    anuncio.fecha_fin_UTC = fin;
    anuncio.http = http;
    anuncio.imagen = QByteArray("jpeg");
    return anuncio;
}

class Logica_Anuncios : public tipo_prueba_con_base {
protected:
    // The logic reads the fixture's ahora at each call, so tests move time just by assigning it.
    std::unique_ptr<tipo_logica_anuncios> Crear()
    {
        return std::make_unique<tipo_logica_anuncios>(
            bd(), [this] { return QDateTime::fromSecsSinceEpoch(ahora); });
    }
    // Runs one decision tick with the window hidden and returns the id shown, or −1 when nothing
    // is.
    std::int32_t Mostrado(tipo_logica_anuncios &logica)
    {
        const std::optional<tipo_al_anuncios> anuncio = logica.T_Mostrar_AnuncioTimer(false);
        return anuncio ? anuncio->id_anuncio : -1;
    }
    // Counts every row in AL_Anuncios, so tests can check that closing never adds or removes one.
    int Filas_Anuncios() { return base.Valor(QStringLiteral("SELECT COUNT(*) FROM AL_Anuncios")).toInt(); }

    std::int64_t ahora = _AHORA;
};

TEST_F(Logica_Anuncios, Sin_Anuncios_En_La_Base_No_Se_Muestra_Nada)
{
    auto logica = Crear();
    // With nothing waiting to be shown, the decision timer stays stopped.
    EXPECT_FALSE(logica->T_Mostrar_Anuncio().activo) << "sin anuncio que esperar no hay por qué despertar";
    // Empty slots hold the id −1.
    for (const tipo_al_anuncios &casilla : logica->Anuncios_Activos())
        EXPECT_EQ(casilla.id_anuncio, -1);
    // The ticks cover the next second, a minute, just past a day and ten days; none shows
    // anything.
    for (std::int64_t segundos : {1, 60, 86401, 864000}) {
        ahora = _AHORA + segundos;
        EXPECT_EQ(Mostrado(*logica), -1) << segundos;
    }
}

// Al crearse, cada casilla toma el anuncio vigente de su tipo que hay en la base.
TEST_F(Logica_Anuncios, Las_Casillas_Se_Llenan_Con_Lo_Guardado)
{
    const std::int64_t real = QDateTime::currentSecsSinceEpoch();
    for (tipo_al_anuncios anuncio :
         {Anuncio(3, 0, real - 100, real + 100000), Anuncio(4, 0, real - 100, real - 10), Anuncio(5, 1, 0, 1),
          Anuncio(6, 2, 0, 1)})
        ASSERT_TRUE(bd().Insertar_T_AL_Anuncios(anuncio, true));
    ahora = real;
    auto logica = Crear();
    // Ad 4 ended 10 s before creation, so slot 0 takes 3. Slots 1 and 2 take ads 5 and 6 even
    // though their 0–1 period is long past.
    EXPECT_EQ(logica->Anuncios_Activos()[0].id_anuncio, 3) << "el 4 ya no está vigente";
    EXPECT_EQ(logica->Anuncios_Activos()[1].id_anuncio, 5);
    EXPECT_EQ(logica->Anuncios_Activos()[2].id_anuncio, 6);
    // Every next-ad time starts at the creation time, and an ad is shown only strictly after that
    // time.
    for (std::int64_t hora : logica->Hora_de_Otro_Anuncio())
        EXPECT_EQ(hora, real);
    EXPECT_EQ(Mostrado(*logica), -1) << "en el mismo segundo de la creación todavía no";
    ahora = real + 1;
    EXPECT_EQ(Mostrado(*logica), 3);
}

// Creation is at _AHORA and the tick at _AHORA + 10. An ad is shown only when its start is before
// the tick and its end is after it: start +9 and end +11 pass, while start +10 and end +10 do not.
TEST_F(Logica_Anuncios, Se_Muestra_Solo_Dentro_De_Su_Periodo)
{
    const struct {
        const char *nombre;
        std::int64_t inicio;
        std::int64_t fin;
        bool mostrado;
    } casos[] = {
        {"empieza ahora", _AHORA + 10, _AHORA + 1000, false},
        {"acaba ahora", _AHORA - 1000, _AHORA + 10, false},
        {"empezó hace un segundo", _AHORA + 9, _AHORA + 1000, true},
        {"acaba dentro de un segundo", _AHORA - 1000, _AHORA + 11, true},
        {"todavía no", _AHORA + 100, _AHORA + 1000, false},
        {"ya pasó", _AHORA - 1000, _AHORA - 1, false},
    };
    for (const auto &caso : casos) {
        ahora = _AHORA;
        auto logica = Crear();
        logica->Asignar_Anuncio(Anuncio(8, 0, caso.inicio, caso.fin));
        ahora = _AHORA + 10;
        EXPECT_EQ(Mostrado(*logica), caso.mostrado ? 8 : -1) << caso.nombre;
    }
}

TEST_F(Logica_Anuncios, Como_Mucho_Un_Anuncio_Cada_24_Horas)
{
    auto logica = Crear();
    logica->Asignar_Anuncio(Anuncio(8, 0, 0, 4102444800));
    ahora = _AHORA + 1;
    ASSERT_EQ(Mostrado(*logica), 8);
    // Showing pushes the next allowed time to the show time plus 86400 s, here _AHORA + 86401.
    EXPECT_EQ(logica->Hora_de_Otro_Anuncio()[0], _AHORA + 1 + 86400);
    // Cerrada enseguida, o con otro anuncio recién llegado: nada hasta pasadas 24 horas.
    logica->B_SalirClick(false);
    logica->Asignar_Anuncio(Anuncio(9, 0, 0, 4102444800));
    // At +86401 exactly 24 hours have passed and ad 9 is still held back. It appears only one
    // second later.
    for (std::int64_t segundos : {2, 3600, 86400, 86401}) {
        ahora = _AHORA + segundos;
        EXPECT_EQ(Mostrado(*logica), -1) << segundos;
    }
    ahora = _AHORA + 86402;
    EXPECT_EQ(Mostrado(*logica), 9);
}

TEST_F(Logica_Anuncios, Con_La_Ventana_A_La_Vista_Solo_Se_Decide_Cada_Minuto)
{
    auto logica = Crear();
    logica->Asignar_Anuncio(Anuncio(8, 0, 0, 4102444800));
    ahora = _AHORA + 1;
    // arranques counts timer restarts. A visible window moves the interval to 60000 ms and
    // restarts the timer once without showing anything.
    const unsigned arranques = logica->T_Mostrar_Anuncio().arranques;
    EXPECT_FALSE(logica->T_Mostrar_AnuncioTimer(true).has_value());
    EXPECT_EQ(logica->T_Mostrar_Anuncio().intervalo, 60000);
    EXPECT_TRUE(logica->T_Mostrar_Anuncio().activo);
    EXPECT_EQ(logica->T_Mostrar_Anuncio().arranques, arranques + 1);
    EXPECT_EQ(logica->Hora_de_Otro_Anuncio()[0], _AHORA) << "no cuenta como mostrado";
    // A second visible tick asks for the same 60000 ms and does not restart the timer.
    logica->T_Mostrar_AnuncioTimer(true);
    EXPECT_EQ(logica->T_Mostrar_Anuncio().arranques, arranques + 1)
        << "el mismo intervalo no vuelve a contar";
    // The next hidden tick shows ad 8 and keeps the interval at one minute.
    EXPECT_EQ(Mostrado(*logica), 8);
    EXPECT_EQ(logica->T_Mostrar_Anuncio().intervalo, 60000);
}

// T_Mostrar_Anuncio solo corre mientras un anuncio espera a mostrarse, y entonces despierta
// en el primer tic de los de siempre en que el anuncio ya puede mostrarse.
TEST_F(Logica_Anuncios, La_Decision_Solo_Despierta_Cuando_Un_Anuncio_Puede_Mostrarse)
{
    auto logica = Crear();
    const tipo_temporizador &t = logica->T_Mostrar_Anuncio();
    const auto tic = [&](std::int64_t segundos, bool visible = false) {
        ahora = _AHORA + segundos;
        const std::optional<tipo_al_anuncios> anuncio = logica->T_Mostrar_AnuncioTimer(visible);
        return anuncio ? anuncio->id_anuncio : -1;
    };
    // A type-1 ad fills its slot but never arms the decision timer.
    logica->Asignar_Anuncio(Anuncio(20, 1, 0, 4102444800));
    EXPECT_FALSE(t.activo) << "los de tipo 1 no se muestran";

    // Empieza dentro de 90 s: de un salto al tic de 1 s en que ya ha empezado.
    logica->Asignar_Anuncio(Anuncio(8, 0, _AHORA + 90, 4102444800));
    ASSERT_TRUE(t.activo);
    EXPECT_EQ(t.intervalo, 1000);
    EXPECT_EQ(tic(0), -1);
    EXPECT_TRUE(t.activo);
    // Ticks fall on whole seconds and the ad needs a tick strictly after its start at +90. The
    // timer therefore jumps straight to +91, an interval of 91000 ms.
    EXPECT_EQ(t.intervalo, 91000);
    EXPECT_EQ(tic(91), 8);
    EXPECT_EQ(t.intervalo, 1000) << "el tic siguiente ve la ventana a la vista";
    EXPECT_EQ(tic(92, true), -1);
    EXPECT_EQ(t.intervalo, 60000);

    // Cerrado, el siguiente no puede mostrarse hasta dentro de 24 horas: se duerme a saltos de
    // una hora como mucho, y el último salto cae en un tic de los de 1 min.
    logica->B_SalirClick(false);
    // The next show is allowed only after 91 + 86400, so the timer sleeps in jumps of at most one
    // hour.
    EXPECT_EQ(tic(152), -1);
    EXPECT_EQ(t.intervalo, 3600000);
    // With 30 s left, the timer uses a one-minute tick and lands at 91 + 86400 + 30, where ad 8
    // shows again.
    EXPECT_EQ(tic(91 + 86400 - 30), -1);
    EXPECT_EQ(t.intervalo, 60000);
    EXPECT_EQ(tic(91 + 86400 + 30), 8);

    // Uno recién llegado que acaba antes de poder mostrarse: un tic más, y parado.
    logica->Asignar_Anuncio(Anuncio(9, 0, 0, _AHORA + 86400 + 200));
    EXPECT_TRUE(t.activo) << "un anuncio nuevo vuelve a decidir en el tic siguiente";
    EXPECT_EQ(tic(86400 + 150), -1);
    EXPECT_FALSE(t.activo);
}

// Las casillas 1 y 2 se llenan pero no se muestran; otros tipos no tienen casilla.
TEST_F(Logica_Anuncios, Solo_Se_Muestran_Los_Anuncios_De_Tipo_0)
{
    auto logica = Crear();
    // Types 1 and 2 fill slots 1 and 2. Types 3 and −1 have no slot and are dropped, so slot 0
    // stays at −1 and nothing is shown.
    for (std::int16_t tipo : {1, 2, 3, -1})
        logica->Asignar_Anuncio(Anuncio(20 + tipo, tipo, 0, 4102444800));
    EXPECT_EQ(logica->Anuncios_Activos()[0].id_anuncio, -1);
    EXPECT_EQ(logica->Anuncios_Activos()[1].id_anuncio, 21);
    EXPECT_EQ(logica->Anuncios_Activos()[2].id_anuncio, 22);
    ahora = _AHORA + 10;
    EXPECT_EQ(Mostrado(*logica), -1);
}

// Dónde empieza la ventana, cuánto avanza y dónde se para, para cada borde de la barra.
TEST_F(Logica_Anuncios, Entrada_En_Pantalla_Segun_La_Barra_De_Tareas)
{
    // The start depends only on the bar's edge. A bottom bar enters from the right at −3 px per
    // tick along x. Every other edge, and no bar, enters from below at −3 px along y.
    const struct {
        const char *nombre;
        tipo_posicion_barra_de_tareas barra;
        tipo_inicio_anuncio inicio;
        QPoint final;
    } casos[] = {
        {"derecha", {1232, 0, 1280, 1024, _BORDE_BARRA__DERECHA}, {{777, 1024}, 0, -3}, {777, 637}},
        {"abajo", {0, 976, 1280, 1024, _BORDE_BARRA__ABAJO}, {{1280, 591}, -3, 0}, {824, 591}},
        {"izquierda", {0, 0, 48, 1024, _BORDE_BARRA__IZQUIERDA}, {{825, 1024}, 0, -3}, {825, 637}},
        {"arriba", {0, 0, 1280, 30, _BORDE_BARRA__ARRIBA}, {{825, 1024}, 0, -3}, {825, 637}},
        {"sin barra", {}, {{825, 1024}, 0, -3}, {825, 637}},
    };
    for (const auto &caso : casos) {
        EXPECT_EQ(Inicio_Anuncio(_PANTALLA, _VENTANA, caso.barra), caso.inicio) << caso.nombre;

        auto logica = Crear();
        // Mostrar_Anuncio does not check the ad's period, so an ad ending at 1 still starts the 10
        // ms movement timer.
        QPoint posicion = logica->Mostrar_Anuncio(Anuncio(8, 0, 0, 1), _PANTALLA, _VENTANA, caso.barra);
        EXPECT_EQ(posicion, caso.inicio.posicion) << caso.nombre;
        EXPECT_EQ(logica->Incremento_X(), caso.inicio.incremento_x) << caso.nombre;
        EXPECT_EQ(logica->Incremento_Y(), caso.inicio.incremento_y) << caso.nombre;
        EXPECT_TRUE(logica->T_Mover_Anuncio().activo) << caso.nombre;
        EXPECT_EQ(logica->T_Mover_Anuncio().intervalo, 10) << caso.nombre;
        int pasos = 0;
        // Each tick must move exactly 3 pixels. The 1000-step cap keeps a wrong stop condition
        // from looping forever.
        while (logica->T_Mover_Anuncio().activo && pasos < 1000) {
            const QPoint anterior = posicion;
            if (const std::optional<QPoint> siguiente =
                    logica->T_Mover_AnuncioTimer(true, QRect(posicion, _VENTANA), _PANTALLA))
                posicion = *siguiente;
            EXPECT_EQ((posicion - anterior).manhattanLength(), 3) << caso.nombre;
            ++pasos;
        }
        EXPECT_EQ(posicion, caso.final) << caso.nombre;
        if (caso.barra.borde == _BORDE_BARRA__DERECHA) {
            EXPECT_EQ(posicion.x() + _VENTANA.width(), caso.barra.izquierda) << "pegada a la barra";
        }
    }
}

TEST_F(Logica_Anuncios, Sin_Moverse_O_Oculta_La_Entrada_Se_Para)
{
    // With both increments zero, Paso_Anuncio reports arrival at once and leaves the position
    // unchanged.
    EXPECT_TRUE(Paso_Anuncio(QRect({10, 10}, _VENTANA), _PANTALLA, 0, 0).llegado);
    EXPECT_EQ(Paso_Anuncio(QRect({10, 10}, _VENTANA), _PANTALLA, 0, 0).posicion, QPoint(10, 10));
    auto logica = Crear();
    logica->Mostrar_Anuncio(Anuncio(8, 0, 0, 1), _PANTALLA, _VENTANA, {});
    // A hidden window gets no further step, and its movement timer is stopped.
    EXPECT_FALSE(logica->T_Mover_AnuncioTimer(false, QRect({825, 1024}, _VENTANA), _PANTALLA).has_value());
    EXPECT_FALSE(logica->T_Mover_Anuncio().activo);
}

TEST_F(Logica_Anuncios, Un_Clic_En_La_Imagen_Segun_Su_Enlace)
{
    // The click outcome depends only on the link text. Empty does nothing and "1" closes. Any
    // other text, whatever its scheme, asks for the link to be opened.
    const struct {
        QString http;
        bool con_enlace;
        tipo_accion_clic_anuncio accion;
    } casos[] = {
        {QString(), false, tipo_accion_clic_anuncio::Ninguna},
        {QStringLiteral("1"), true, tipo_accion_clic_anuncio::Cerrar},
        {QStringLiteral("https://www.orvalis.es/oferta"), true, tipo_accion_clic_anuncio::Abrir_Enlace},
        {QStringLiteral("file:///etc/passwd"), true, tipo_accion_clic_anuncio::Abrir_Enlace},
    };
    auto logica = Crear();
    for (const auto &caso : casos) {
        // One logic object is reused, and each Mostrar_Anuncio replaces the shown link.
        logica->Mostrar_Anuncio(Anuncio(8, 0, 0, 1, caso.http), _PANTALLA, _VENTANA, {});
        EXPECT_EQ(logica->Direccion_Http(), caso.http);
        EXPECT_EQ(logica->Imagen_con_Enlace(), caso.con_enlace) << caso.http.toStdString();
        EXPECT_EQ(logica->I_AvisoClick(), caso.accion) << caso.http.toStdString();
    }
}

// "No volver a mostrar" marcado vuelve a guardar el anuncio mostrado si sigue en la base.
TEST_F(Logica_Anuncios, Al_Cerrar_Con_No_Volver_A_Mostrar)
{
    // A single stored row, id 8, whose content must come through every case unchanged.
    tipo_al_anuncios guardado = Anuncio(8, 0, 100, 4102444800);
    ASSERT_TRUE(bd().Insertar_T_AL_Anuncios(guardado, true));
    const struct {
        const char *nombre;
        std::int32_t id;
        bool marcada;
    } casos[] = {
        {"marcada", 8, true},
        {"sin marcar", 8, false},
        {"ya no está en la base", 9, true},
    };
    // Closing always stops the movement. Whether the box is checked or the shown id is missing
    // from the base, the table keeps one row, and row 8 keeps the same link and image.
    for (const auto &caso : casos) {
        auto logica = Crear();
        logica->Mostrar_Anuncio(Anuncio(caso.id, 0, 100, 4102444800), _PANTALLA, _VENTANA, {});
        logica->B_SalirClick(caso.marcada);
        EXPECT_FALSE(logica->T_Mover_Anuncio().activo) << caso.nombre;
        EXPECT_EQ(Filas_Anuncios(), 1) << caso.nombre;
        const tipo_al_anuncios leido = bd().Consulta_T_AL_Anuncios(8);
        EXPECT_EQ(leido.id_anuncio, 8) << caso.nombre;
        EXPECT_EQ(leido.http, guardado.http) << caso.nombre;
        EXPECT_EQ(leido.imagen, guardado.imagen) << caso.nombre;
    }
}

} // namespace
