#pragma once
// Decisiones del arranque y del filtro de mensajes de la aplicación, sin interfaz: qué
// pantalla se muestra primero, si la pantalla es suficiente y qué hace cada mensaje.

#include "Formulario_Configuracion.h"
#include "Resultado_Alerta.h"

#include <QSize>
#include <QString>

#include <cstdint>

inline constexpr char _NOMBRE_APLICACION[] = "ORVALIS_PC";
inline constexpr int _ANCHO_MINIMO_PANTALLA = 1024;
inline constexpr int _ALTO_MINIMO_PANTALLA = 720;
inline constexpr int _TIEMPO_ESPERA_SERVICIO_BASE_DATOS = 30000; // ms
inline constexpr char _TEXTO_PANTALLA_PEQUENA[] = "resolución de pantalla demasiado baja: al menos 1024x720";
inline constexpr char _TEXTO_SIN_SERVICIO_BASE_DATOS[] = "no se encuentra S.B.D.";

// Programas apartados por una actualización: el nombre del programa seguido de la fecha y
// hora local en catorce cifras ("orvalis20240331153000"). Todos empiezan por el prefijo.
QString Prefijo_Programas_Apartados(const QString &nombre_programa);
QString Patron_Programas_Apartados(const QString &nombre_programa);

bool Pantalla_Suficiente(const QSize &pantalla);

enum class tipo_primera_ventana { Registro, Entrada, Main, Recoger_Datos_de_Cliente };

// La única ventana que se muestra al arrancar, por la primera regla que se cumple.
tipo_primera_ventana Primera_Ventana(const tipo_vg_datos_cliente &cliente, const tipo_vg_datos_movil &movil,
                                     const tipo_vg_datos_enviar_alertas &enviar_alertas,
                                     bool tenemos_todos_los_datos);

// Lo que queda a la vista al arrancar. En un arranque oculto (tras una actualización) que
// llevaría a la consola o a la entrada de la contraseña no se muestra nada: la consola espera
// en la bandeja y su vuelta pasa por la contraseña si la hay. Las demás reglas muestran su
// ventana también en un arranque oculto: sin ellas la alarma no puede funcionar.
struct tipo_arranque_visible {
    tipo_primera_ventana ventana = tipo_primera_ventana::Main; // la que se muestra
    bool en_bandeja = false; // ninguna se muestra: la consola va a la bandeja
};
tipo_arranque_visible Arranque_Visible(tipo_primera_ventana primera, bool primera_ventana_oculta);

enum class tipo_accion_mensaje { Ninguna, Alerta, Prueba_Teclado, Restaurar, Estado, Salir };

// Lo que el filtro de la aplicación hace con un mensaje propio (tecla global o petición de
// otra copia del programa).
tipo_accion_mensaje Accion_de_Mensaje(unsigned id_mensaje, std::uint64_t wParam);

// Dónde está el programa cuando llega la petición.
struct tipo_situacion_alerta {
    bool pantalla_de_datos_activa = false; // a la vista, o fuera solo por la prueba de la tecla
    bool prueba_de_tecla_en_marcha = false;
    bool alerta_permitida = true; // vg_datos_enviar_alertas.permitir_nueva_alerta_real
};

// Lo que pasa con una petición de alerta (la tecla global 77 o `orvalis --alerta`): Lanzada
// cuando va a la consola, que la lanza (L_AlertaClick) y dice lo que ha hecho con ella.
tipo_resultado_alerta Resultado_Peticion_Alerta(const tipo_situacion_alerta &situacion);
