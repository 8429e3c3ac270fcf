#pragma once
// Decisiones de la ventana de anuncios, sin interfaz: el anuncio vigente de cada tipo, cuándo
// se muestra uno (como mucho una vez al día), dónde empieza la ventana según la barra de
// tareas, cada paso de su entrada en pantalla, qué hace un clic en la imagen y qué se guarda
// al cerrar.

#include "Gestion_de_Barra_de_Tareas.h"
#include "NXA_Alerta_PC_Servidor_Actualizacion_Alerta.h"
#include "Temporizador_Logico.h"
#include "tipos_BD_alertas.h"

#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class TF_Consultas_BD;

inline constexpr int _INTERVALO_MOSTRAR_ANUNCIO = 1000;        // ms, hasta la primera vez que se ve
inline constexpr int _INTERVALO_MOSTRAR_ANUNCIO_VISTO = 60000; // ms, desde entonces
inline constexpr int _INTERVALO_MOVER_ANUNCIO = 10;            // ms
// Lo más que se salta de una vez cuando el anuncio aún no puede mostrarse (múltiplo de los
// dos intervalos): un cambio de la hora del sistema se nota, como mucho, tras este tiempo.
inline constexpr int _ESPERA_MAXIMA_MOSTRAR_ANUNCIO = 3600000; // ms
inline constexpr std::int64_t _SEGUNDOS_ENTRE_ANUNCIOS = 86400;
inline constexpr std::int16_t _PASO_MOVER_ANUNCIO = 3; // píxeles por paso
// Enlace que, en vez de abrirse, cierra la ventana.
inline constexpr char _ENLACE_CERRAR_ANUNCIO[] = "1";

// Dónde aparece la ventana y cuánto se mueve en cada paso.
struct tipo_inicio_anuncio {
    QPoint posicion;
    std::int16_t incremento_x = 0;
    std::int16_t incremento_y = 0;
    bool operator==(const tipo_inicio_anuncio &) const = default;
};

// Posición de partida, fuera de la pantalla junto a la barra de tareas: con la barra a la
// derecha sube pegada a ella; abajo entra por la derecha encima de la barra; en otro caso
// sube por la esquina inferior derecha.
tipo_inicio_anuncio Inicio_Anuncio(QSize pantalla, QSize ventana, const tipo_posicion_barra_de_tareas &barra);

// Un paso de la entrada: la posición nueva y si con ella ya se ha llegado (el borde que
// avanza ha entrado en la pantalla). Sin incrementos, no se mueve y se ha llegado.
struct tipo_paso_anuncio {
    QPoint posicion;
    bool llegado = true;
};
tipo_paso_anuncio Paso_Anuncio(const QRect &ventana, QSize pantalla, std::int16_t incremento_x,
                               std::int16_t incremento_y);

enum class tipo_accion_clic_anuncio { Ninguna, Abrir_Enlace, Cerrar };

class tipo_logica_anuncios {
public:
    // Creación: la casilla de cada tipo con el anuncio vigente guardado, ningún anuncio hasta
    // pasado este momento, y la primera decisión dentro de 1 s si hay uno que mostrar. `reloj`
    // da el momento actual.
    //
    // T_Mostrar_Anuncio solo corre mientras un anuncio espera a mostrarse: con la ventana
    // oculta, sin anuncio de tipo 0 que pueda llegar a mostrarse se para, y si el anuncio no
    // puede mostrarse hasta dentro de un rato salta directamente al primer tic (de 1 s o de
    // 1 min, el que toque) en que ya puede. Los tics que se salta no harían nada.
    tipo_logica_anuncios(
        TF_Consultas_BD &consultas,
        std::function<QDateTime()> reloj = [] { return QDateTime::currentDateTimeUtc(); });

    // Un anuncio recién recibido ocupa la casilla de su tipo (0, 1 o 2; los demás no cuentan).
    // Uno de tipo 0 vuelve a poner en marcha la decisión de cada tic.
    void Asignar_Anuncio(const tipo_al_anuncios &anuncio);

    // T_Mostrar_Anuncio: con la ventana visible, solo pasa a decidir cada minuto. Si no, el
    // anuncio de tipo 0 que toca mostrar ahora (y el próximo ya no antes de 24 horas).
    std::optional<tipo_al_anuncios> T_Mostrar_AnuncioTimer(bool ventana_visible);

    // Se va a mostrar `anuncio` en una ventana de tamaño `ventana`: recuerda su enlace y su
    // número, arranca el movimiento y da la posición de partida.
    QPoint Mostrar_Anuncio(const tipo_al_anuncios &anuncio, QSize pantalla, QSize ventana,
                           const tipo_posicion_barra_de_tareas &barra);

    // T_Mover_Anuncio: la posición siguiente mientras la ventana se ve y no ha llegado.
    std::optional<QPoint> T_Mover_AnuncioTimer(bool ventana_visible, const QRect &ventana, QSize pantalla);

    // Si la imagen responde a los clics (tiene enlace).
    bool Imagen_con_Enlace() const { return !direccion_http.isEmpty(); }
    tipo_accion_clic_anuncio I_AvisoClick() const;

    // "Cerrar": para el movimiento; con "No volver a mostrar" marcado, el anuncio mostrado se
    // vuelve a guardar con activo = 0 si sigue en la base.
    void B_SalirClick(bool no_volver_a_mostrar);

    const tipo_temporizador &T_Mostrar_Anuncio() const { return t_mostrar; }
    const tipo_temporizador &T_Mover_Anuncio() const { return t_mover; }
    const std::array<tipo_al_anuncios, _NUMERO_DE_TIPOS_DE_ANUNCIO> &Anuncios_Activos() const
    {
        return anuncios_activos;
    }
    const std::array<std::int64_t, _NUMERO_DE_TIPOS_DE_ANUNCIO> &Hora_de_Otro_Anuncio() const
    {
        return hora_de_otro_anuncio;
    }
    std::int32_t Id_Anuncio_Mostrado() const { return id_anuncio_mostrado; }
    const QString &Direccion_Http() const { return direccion_http; }
    std::int16_t Incremento_X() const { return incremento_x; }
    std::int16_t Incremento_Y() const { return incremento_y; }

private:
    std::int64_t Ahora() const { return reloj().toSecsSinceEpoch(); }
    // Con la ventana oculta, tras una decisión: hasta cuándo dormir, o parar.
    void Programar_Mostrar(std::int64_t ahora_ms);
    // La decisión vuelve a correr en cada tic.
    void Cada_Tic();

    TF_Consultas_BD &consultas;
    std::function<QDateTime()> reloj;
    std::array<tipo_al_anuncios, _NUMERO_DE_TIPOS_DE_ANUNCIO> anuncios_activos;
    std::array<std::int64_t, _NUMERO_DE_TIPOS_DE_ANUNCIO> hora_de_otro_anuncio{};
    std::int32_t id_anuncio_mostrado = -1;
    QString direccion_http;
    std::int16_t incremento_x = 0;
    std::int16_t incremento_y = 0;
    int periodo_mostrar = _INTERVALO_MOSTRAR_ANUNCIO; // el tic de la decisión
    tipo_temporizador t_mostrar;
    tipo_temporizador t_mover;
};
