#pragma once
// Lista de móviles a los que se envían las alertas, sin interfaz: la rejilla
// SG_Moviles_a_Llamar (columnas, colores, alineaciones), el panel de detalle con su modo de
// edición, la limpieza y comprobación del número, y el alta, cambio y baja de un móvil en la
// base de datos y en la copia de vg_datos_cliente.
//
// La ventana principal la tiene como miembro y le pasa su rejilla (TStringGridAvanzado es un
// tipo_rejilla). Cada manejador de la ventana copia en `detalle` lo que hay en los campos,
// llama aquí y después aplica `detalle`, `celular_amarillo`, `botones` y `P_Detalle_Moviles`
// a sus controles.
//
// Ganchos (los pone la ventana; sin poner no hacen nada):
//   Desactivar_Controles  entrar en edición: Disable_Controles de toda la ventana guardando
//                         el estado de cada control, y Enable_Control del panel principal, del
//                         panel de móviles y del panel de detalle con sus hijos.
//   Restaurar_Controles   salir de edición: Enable_Controles con lo guardado.
//   Enfocar_Propietario   dar el foco a LE_Propietario si puede tomarlo.
//   Solicitar_Confirmaciones(ms)  un móvil guardado: la consola debe preguntar al servidor si
//                         acepta alertas (hay_permisos_que_solicitar := true;
//                         T_Solicitar_Confirmaciones apagado, `ms` y encendido).
//   Lista_Rellenada       tras cada relleno de la lista (la marca de la alerta de prueba).
//   Mostrar_Mensaje(texto) un fallo al guardar en la base de datos.

#include "Logica_Rejilla.h"

#include "Consultas_BD.h"
#include "Formulario_Configuracion.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// Longitud de un número de móvil, en cifras.
inline constexpr int _LONGITUD_MINIMA_DE_CELULAR = 9;
inline constexpr int _LONGITUD_MAXIMA_DE_CELULAR = 20;
// Móviles que admite la lista.
inline constexpr int _NUMERO_MAXIMO_DE_MOVILES_A_LLAMAR = 10;
// Espera desde que se guarda un móvil hasta que se pregunta si acepta alertas.
inline constexpr int _ESPERA_SOLICITAR_CONFIRMACIONES = 100; // ms

// Columnas de SG_Moviles_a_Llamar. La 6 guarda `activado` sin mostrarse.
inline constexpr int _COL_MOVILES__ID = 0;
inline constexpr int _COL_MOVILES__PROPIETARIO = 1;
inline constexpr int _COL_MOVILES__CELULAR = 2;
inline constexpr int _COL_MOVILES__ACEPTA_TEXTO = 3;
inline constexpr int _COL_MOVILES__ENVIAMOS = 4;
inline constexpr int _COL_MOVILES__ACEPTA = 5;
inline constexpr int _COL_MOVILES__ACTIVADO = 6;
inline constexpr int _NUMERO_COLUMNAS_MOVILES = 7;

// Colores de la rejilla (también los del histórico).
inline constexpr tipo_color _COLOR_TITULO_REJILLA = Color_RGB(0, 52, 101);
inline constexpr tipo_color _COLOR_SELECCION_REJILLA = Color_RGB(217, 255, 255);
inline constexpr tipo_color _COLOR_GRIS = Color_RGB(128, 128, 128);
// "Pendiente": naranja oscuro, legible sobre la fila blanca y sobre la seleccionada.
inline constexpr tipo_color _COLOR_PENDIENTE = Color_RGB(160, 80, 0);
inline constexpr tipo_color _COLOR_AMARILLO = Color_RGB(255, 255, 0);
inline constexpr int _ALTO_FILA_REJILLA = 20;

// Índices de RG_Activado.
inline constexpr int _RG_ACTIVADO__SI = 0;
inline constexpr int _RG_ACTIVADO__NO = 1;

// Lo que muestran los campos del panel de detalle.
struct tipo_detalle_movil {
    QString propietario;
    QString celular;
    int activado = _RG_ACTIVADO__SI; // índice de RG_Activado
};

// Habilitado de los cinco botones de la lista.
struct tipo_botones_moviles {
    bool B_Nuevo_Movil = true;
    bool B_Modificar_Movil = true;
    bool B_Insertar_Movil = false;
    bool B_No_Insertar_Movil = false;
    bool B_Eliminar_Movil = false;
    bool operator==(const tipo_botones_moviles &) const = default;
};

// Aspecto común de las rejillas de la consola: una fila de título azul oscuro con texto blanco,
// selección de fila entera en celeste, barra vertical, filas de 20 píxeles, sin botones.
void Preparar_Rejilla_Consola(tipo_rejilla &rejilla, const tipo_fuente &fuente, bool titulo_en_negrita);

// El texto de aceptación de la columna 3 para un valor de `acepta_alertas`.
QString Texto_Acepta_Alertas(std::int16_t acepta_alertas);

class Logica_Moviles_a_Llamar {
public:
    Logica_Moviles_a_Llamar(TF_Consultas_BD &bd, tipo_rejilla &SG_Moviles_a_Llamar,
                            tipo_vg_datos_cliente &datos_cliente);
    Logica_Moviles_a_Llamar(const Logica_Moviles_a_Llamar &) = delete;
    Logica_Moviles_a_Llamar &operator=(const Logica_Moviles_a_Llamar &) = delete;

    // Títulos, columnas ocultas, aspecto y sucesos de la rejilla; una fila vacía.
    void FormCreate();

    void Rellenar_SG_Moviles_a_Llamar(int fila_a_seleccionar);
    void SG_Moviles_a_LlamarClick();
    void B_Nuevo_MovilClick();
    // `desde_nuevo`: la edición es de un móvil nuevo (no se puede eliminar).
    void B_Modificar_MovilClick(bool desde_nuevo = false);
    void B_Insertar_MovilClick();
    // `desde_insertar`: tras guardar no se vuelven a copiar los valores de la fila.
    void B_No_Insertar_MovilClick(bool desde_insertar = false);
    void B_Eliminar_MovilClick();
    void LE_PropietarioExit();
    void LE_CelularChange();
    void LE_CelularExit();

    // Primera fila de datos con identificador y un número de más de 8 caracteres; -1 si no hay.
    int Calcular_Numero_Para_Prueba() const;
    // El móvil de esa fila (clave -1 y textos vacíos si no hay).
    tipo_al_moviles_a_llamar Movil_Para_Prueba() const;

    void SG_Moviles_a_LlamarGetAlineacionCelda(int ARow, int ACol,
                                               tipo_alineacion_horizontal &alineacion) const;
    void SG_Moviles_a_LlamarGetColorCelda(int ARow, int ACol, tipo_color &ABrush, tipo_fuente &AFont) const;

    bool Editando() const { return botones.B_No_Insertar_Movil; }
    int Numero_de_Moviles() const { return numero_de_moviles; }

    // Estado que la ventana aplica a sus controles.
    tipo_detalle_movil detalle;
    bool celular_amarillo = false;
    bool P_Detalle_Moviles = false; // habilitado (solo en edición)
    tipo_botones_moviles botones;

    std::function<void()> Desactivar_Controles;
    std::function<void()> Restaurar_Controles;
    std::function<void()> Enfocar_Propietario;
    std::function<void(int)> Solicitar_Confirmaciones;
    std::function<void()> Lista_Rellenada;
    std::function<void(const QString &)> Mostrar_Mensaje;

private:
    int Fila_Seleccionada() const;
    bool Numero_Valido(const QString &numero) const;

    TF_Consultas_BD &bd;
    tipo_rejilla &SG;
    tipo_vg_datos_cliente &datos_cliente;
    std::unique_ptr<tipo_consulta_bd> Q_Moviles; // se crea al primer relleno, con la base ya abierta
    int numero_de_moviles = 0;
    tipo_botones_moviles botones_guardados;
    bool P_Detalle_guardado = false;
};
