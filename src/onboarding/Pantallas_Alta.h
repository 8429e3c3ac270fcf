#pragma once
// Piezas comunes de las pantallas de alta y ajustes: ventana sin marco siempre encima y
// centrada, paneles superpuestos que bloquean el resto de la pantalla, botones de color y
// el color de aviso de los campos.

#include "Boton_Color.h"
#include "Enable_Disable_Controles.h"

#include <QString>

#include <functional>
#include <optional>

class QAbstractButton;
class QComboBox;
class QKeyEvent;
class QObject;
class QTimer;
class QWidget;

// Sin marco, siempre encima; el título de todas las ventanas del programa.
void Preparar_Ventana_Alta(QWidget *ventana);
// Centra la ventana en la pantalla principal.
void Centrar_en_Pantalla(QWidget *ventana);

// Botón de color con su color de fondo, letra blanca en negrita y el mismo texto
// deshabilitado (sobre gris).
void Preparar_Boton(TBoton_Color *boton, tipo_color color);
inline constexpr tipo_color _COLOR_BOTON_ACEPTAR = Color_RGB(0x1F, 0x5F, 0xA8);
inline constexpr tipo_color _COLOR_BOTON_SALIR = Color_RGB(0x8A, 0x8F, 0x98);

// Campo en amarillo (dato que falta) o en blanco.
void Colorear_Campo(QWidget *campo, bool amarillo);
bool Campo_Amarillo(const QWidget *campo);

// La posición del elemento de la lista que corresponde al texto escrito o elegido, y su texto;
// nada si no hay.
std::optional<int> Indice_Elegido(const QComboBox *lista);
std::optional<QString> Elemento_Elegido(const QComboBox *lista);

// La pulsación del botón hace `accion` solo si el botón está habilitado y a la vista: un botón
// oculto (aunque se haya quedado con el foco) o deshabilitado nunca actúa.
void Conectar_Boton(QAbstractButton *boton, QObject *contexto, std::function<void()> accion);

// Intro o Enter en la ventana: pulsa el botón (de pulsar) que tiene el foco o, si no lo tiene un
// botón, `por_defecto` cuando está habilitado y a la vista. Devuelve si la tecla se ha usado.
bool Pulsar_con_Intro(const QKeyEvent *evento, QWidget *ventana, QAbstractButton *por_defecto);

// Intro o Enter: pulsa el botón que tiene el foco o, en cualquier otro control, pasa el foco
// al siguiente. Devuelve si la tecla se ha usado.
bool Intro_Pasa_al_Siguiente(const QKeyEvent *evento, QWidget *ventana);

// El aviso de fallo del panel de espera de una lista (L_Sin_Conexion con `texto`) y sus
// botones B_Reintentar_Consulta_Servidor y B_Salir_Consulta_Servidor: se muestran (con el
// foco en "Reintentar") o se ocultan (con el foco en el panel mismo, que espera).
void Aviso_Consulta(QWidget *panel_espera, bool visible, const QString &texto = {});

// Un panel sobre la pantalla: al mostrarlo, todo lo demás queda bloqueado; al ocultarlo,
// cada control vuelve a su estado. Solo hay un panel a la vez.
class tipo_panel_superpuesto {
public:
    explicit tipo_panel_superpuesto(QWidget *pantalla) : pantalla(pantalla) {}

    // Bloquea la pantalla salvo `panel`, lo centra, lo pone delante y lo muestra.
    void Mostrar(QWidget *panel);
    // Oculta el panel y desbloquea la pantalla.
    void Ocultar();
    // Solo bloquea (sin panel); Ocultar lo deshace.
    void Bloquear();
    QWidget *Panel() const { return panel; }
    bool Bloqueada() const { return bloqueada; }

private:
    QWidget *pantalla;
    QWidget *panel = nullptr;
    bool bloqueada = false;
    tipo_controles_estado controles;
};

// La consulta de una lista al servidor con su panel de espera, igual en las pantallas de alta:
// el panel bloquea la pantalla mientras se espera, y si la lista no llega ofrece "Reintentar"
// (vuelve a arrancar `temporizador`, el de la consulta de la pantalla) y "Salir" (cosa de cada
// pantalla).
class tipo_consulta_servidor {
public:
    tipo_consulta_servidor(tipo_panel_superpuesto &superpuesto, QWidget *panel_espera, QTimer *temporizador,
                           QString texto_sin_conexion);

    // El temporizador ha saltado: el panel a la vista, sin aviso, con el foco en él.
    void Esperar();
    bool Esperando() const;
    // Sin conexión, o el servidor no atiende la petición: el aviso y sus botones, si se espera.
    void Sin_Conexion();
    void Rechazada();
    // "Reintentar": sin aviso ni botones, y otra consulta.
    void Reintentar();

private:
    void Aviso(const QString &texto);

    tipo_panel_superpuesto &superpuesto;
    QWidget *const panel_espera;
    QTimer *const temporizador;
    const QString texto_sin_conexion;
};
