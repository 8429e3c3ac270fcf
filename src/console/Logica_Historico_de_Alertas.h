#pragma once
// Histórico de alertas, sin interfaz: la rejilla de alertas SG_Historico_Alertas (la más
// reciente arriba) y la de entregas SG_Avisos_a_Moviles de la alerta seleccionada, con sus
// columnas, textos de estado y alineaciones, los momentos con el formato de la configuración
// (el de la alerta en la hora local del PC; los del servidor en UTC, marcados " UTC") y el
// tiempo que tardó cada entrega. Solo lee la base de datos.
//
// La ventana le pasa sus dos rejillas (TStringGridAvanzado es un tipo_rejilla) y un
// temporizador con el intervalo de T_Actualiza_Datos, encendido desde la creación.

#include "Logica_Rejilla.h"

#include "Consultas_BD.h"
#include "Formulario_Configuracion.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <memory>
#include <unordered_map>

// Refresco de las entregas de la alerta seleccionada.
inline constexpr int _INTERVALO_ACTUALIZA_DATOS = 10000; // ms

inline constexpr int _COL_HISTORICO__ID = 0;
inline constexpr int _COL_HISTORICO__MOMENTO = 1;
inline constexpr int _COL_HISTORICO__MOMENTO_SERVIDOR = 2;
inline constexpr int _COL_HISTORICO__ESTADO = 3;
inline constexpr int _COL_HISTORICO__NOMBRE_DIRECCION = 4;
inline constexpr int _NUMERO_COLUMNAS_HISTORICO = 5;

inline constexpr int _COL_AVISOS__ID = 0;
inline constexpr int _COL_AVISOS__NOMBRE = 1;
inline constexpr int _COL_AVISOS__NUMERO = 2;
inline constexpr int _COL_AVISOS__ESTADO = 3;
inline constexpr int _COL_AVISOS__ENTREGADA = 4;
inline constexpr int _COL_AVISOS__TIEMPO = 5;
inline constexpr int _NUMERO_COLUMNAS_AVISOS = 6;

// Textos de estado de una alerta (columna 3) y de una entrega.
QString Texto_Estado_Alerta(std::int16_t estado_alerta);
QString Texto_Estado_LDAlerta(std::int16_t estado_ldalerta);

// Un formato de fecha y hora de la configuración como patrón de Qt: "ddddd" la fecha corta y
// "dddddd" la larga de `regional`, "tt" su hora larga y "t" la corta (sin zona horaria); un
// texto entre comillas simples o dobles va tal cual, y cualquier otro carácter también.
QString Patron_Fecha_Hora(const QString &formato, const QLocale &regional);

// Un momento en segundos Unix como fecha y hora con ese patrón, en la hora de `zona` (por
// omisión UTC).
QString Texto_Fecha_Hora(std::int64_t segundos_unix, const QString &patron, const QLocale &regional,
                         const QTimeZone &zona = QTimeZone(0));

class Logica_Historico_de_Alertas {
public:
    Logica_Historico_de_Alertas(TF_Consultas_BD &bd, tipo_rejilla &SG_Historico_Alertas,
                                tipo_rejilla &SG_Avisos_a_Moviles,
                                const tipo_configuracion_alarma_pc &configuracion,
                                const QLocale &regional = QLocale::system(),
                                const QTimeZone &zona_local = QTimeZone::systemTimeZone());
    Logica_Historico_de_Alertas(const Logica_Historico_de_Alertas &) = delete;
    Logica_Historico_de_Alertas &operator=(const Logica_Historico_de_Alertas &) = delete;

    // Títulos, columnas ocultas, aspecto y sucesos de las dos rejillas.
    void FormCreate();
    // Rellena las alertas y selecciona la primera, lo que rellena sus entregas.
    void FormShow();
    void Rellenar_SG_Historico_Alertas();
    void SG_Historico_AlertasClick();
    void Rellenar_SG_Avisos_a_Moviles();
    void T_Actualiza_DatosTimer();

    void SG_Historico_AlertasGetAlineacionCelda(int ARow, int ACol,
                                                tipo_alineacion_horizontal &alineacion) const;
    void SG_Avisos_a_MovilesGetAlineacionCelda(int ARow, int ACol,
                                               tipo_alineacion_horizontal &alineacion) const;

    // Los anchos de las columnas visibles llenan `ancho_cliente` (el área de celdas): la última
    // visible se lleva lo que sobra.
    static void Ajustar_Ultima_Columna(tipo_rejilla &rejilla);

private:
    // El momento de la alerta en el PC, en su hora local; uno del servidor, en UTC y marcado.
    QString Momento_Local(std::int64_t segundos) const;
    QString Momento_Servidor(std::int64_t segundos) const;

    TF_Consultas_BD &bd;
    tipo_rejilla &SG_Historico_Alertas;
    tipo_rejilla &SG_Avisos_a_Moviles;
    const tipo_configuracion_alarma_pc &configuracion;
    const QLocale regional;
    const QTimeZone zona_local;
    QString patron_fecha_hora;                     // el de la configuración, al mostrar la ventana
    std::unique_ptr<tipo_consulta_bd> Q_Historico; // se crean al primer uso, con la base abierta
    std::unique_ptr<tipo_consulta_bd> Q_Avisos;
    // Momento de recepción en el servidor de cada alerta de la rejilla (0 si no hay).
    std::unordered_map<std::int32_t, std::int64_t> recepcion_servidor;
};
