#pragma once
// La ventana principal de la consola de alertas (F_Main). Una capa fina sobre Logica_Main:
// cada temporizador y cada botón llama a la lógica y pone los QTimer como ella dice.
//
// Ganchos (los conecta el programa; sin conectar no hacen nada y sus botones quedan
// deshabilitados):
//   Mostrar_Historico, Mostrar_Configuracion, Mostrar_Informacion: muestran esa ventana (y
//     esta se oculta).
//   Mostrar_Entrada: muestra la entrada con contraseña al volver de la bandeja o de la barra
//     de tareas cuando hay contraseña.
//   Quitar_Canal: lo primero del cierre: otra copia que arranque ya no encuentra esta.
//   Quitar_Filtro_Mensajes: quita el filtro de mensajes de la aplicación al cerrar.
//   Terminar_Aplicacion: termina el bucle de mensajes al cerrar (sin conectar: quit()).
//   Datos_Completos, Pantalla_de_Datos_Visible: lo que el estado de la alarma pregunta a las
//     pantallas de registro y de configuración (sin conectar: completos y ninguna a la vista).
// Métodos que llama el programa:
//   L_AlertaClick(emisor): la tecla de alerta; devuelve lo que ha pasado.
//   Estado_Alarma(): el estado de la alarma evaluado ahora (`orvalis --estado`).
//   Restaurar_Aplicacion(): la petición de otra copia de volver a mostrarse; false si la
//     consola no estaba fuera (en la bandeja o minimizada) y no ha hecho nada.
//   Cerrar_Consola(): el cierre de la sesión (SIGTERM/SIGINT); el mismo que FormClose.
//   Alertas_Renumeradas(): un re-registro ha rehecho el histórico de alertas.
//
// La lista de móviles a llamar (Logica_Moviles_a_Llamar) y la alerta de prueba
// (Logica_Alerta_Prueba) viven en esta ventana: sus controles llaman a esas lógicas y la
// ventana aplica después lo que dicen (campos, botones, marca, resultado y temporizadores).
//
// El estado de la alarma (Estado_Alarma.h) se evalúa cuando algo cambia (una conversación con
// el servidor que acaba, una escritura en la base, la red, la lista de móviles, la tecla, otra
// pantalla que se muestra) y, si no, una vez por minuto. Se ve en el icono de la bandeja y su
// sugerencia, en el logotipo, en el aviso L_Estado_Alarma de la consola, en una notificación
// del escritorio cuando aparece un motivo nuevo y en una línea crítica del registro de
// diagnóstico con cada cambio.

#include "Enable_Disable_Controles.h"
#include "Estado_Alarma.h"
#include "Hilo_Servidor.h"
#include "Logica_Alerta_Prueba.h"
#include "Logica_Main.h"
#include "Logica_Moviles_a_Llamar.h"

#include <QLocale>
#include <QWidget>

#include <QFutureWatcher>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QPlainTextEdit;
class QLabel;
class QSystemTrayIcon;
class QTimer;

namespace Ui {
class TF_Main;
}

class TF_Main : public QWidget, private tipo_efectos_main {
    Q_OBJECT
public:
    // Lo que las pruebas cambian; lo que queda vacío es lo del sistema.
    struct tipo_dependencias {
        Logica_Main::tipo_reloj reloj;
        Logica_Main::tipo_fabrica_hilos fabrica;
        std::function<bool()> hay_bandeja;                         // QSystemTrayIcon::isSystemTrayAvailable
        std::function<void(const QString &impresora)> abrir_cajon; // Abrir_Cajon
        std::function<bool(const QString &impresora)> impresora_lista; // Impresora_Acepta_Trabajos
        // Muestra una notificación del escritorio (sin bandeja): Notificar_Escritorio.
        std::function<void(const QString &titulo, const QString &texto)> notificar;
    };

    // Es la creación de la ventana (FormCreate): registra la tecla de alerta y reconstruye
    // las colas desde la base de datos.
    explicit TF_Main(TF_Consultas_BD &bd, tipo_dependencias dependencias = {}, QWidget *padre = nullptr);
    ~TF_Main() override;

    std::function<void()> Mostrar_Historico;
    std::function<void()> Mostrar_Configuracion;
    std::function<void()> Mostrar_Informacion;
    std::function<void()> Mostrar_Entrada;
    std::function<void()> Quitar_Canal;
    std::function<void()> Quitar_Filtro_Mensajes;
    std::function<void()> Terminar_Aplicacion;
    std::function<bool()> Datos_Completos;
    std::function<bool()> Pantalla_de_Datos_Visible;

    tipo_resultado_alerta L_AlertaClick(QObject *emisor);
    tipo_estado_alarma Estado_Alarma();
    // Pide una evaluación del estado de la alarma en cuanto el bucle de mensajes quede libre
    // (varias peticiones seguidas dan una sola).
    void Pedir_Evaluacion_Estado();
    bool Restaurar_Aplicacion();
    void Cerrar_Consola();
    void Alertas_Renumeradas();

    // Manejadores (públicos para las pruebas).
    void T_Fin_Hilo_AlertaTimer();
    void T_Permitir_Nueva_AlertaTimer();
    void T_Envio_Alertas_AntiguasTimer();
    void T_Fin_Hilo_Envio_Alertas_AntiguasTimer();
    void T_Solicitar_Estado_Alertas_EntregadasTimer();
    void T_Fin_Hilo_Estado_de_Alertas_EntregadasTimer();
    void T_Solicitar_ConfirmacionesTimer();
    void T_Fin_Hilo_ConfirmacionesTimer();
    void B_MinimizarClick();
    void TrayIconClick();
    void B_Continuar_ConfiguracionClick();
    void B_HistoricoClick();
    void B_ConfiguracionClick();
    void Image1Click();
    // Lista de móviles a llamar.
    void Rellenar_SG_Moviles_a_Llamar(int fila_a_seleccionar);
    void SG_Moviles_a_LlamarClick();
    void B_Nuevo_MovilClick();
    void B_Modificar_MovilClick();
    void B_Insertar_MovilClick();
    void B_No_Insertar_MovilClick();
    void B_Eliminar_MovilClick();
    void LE_PropietarioExit();
    void LE_CelularChange();
    void LE_CelularExit();
    // Alerta de prueba.
    void L_Alerta_de_PruebaClick();
    void T_Fin_Hilo_Alerta_de_PruebaTimer();
    void T_Permitir_Nueva_Alerta_de_PruebaTimer();
    // Ctrl+Mayús+L: muestra u oculta el registro para el soporte técnico.
    void Alternar_Log();
    void Añadir_Log(const QString &texto) override;

    Logica_Main &Logica() { return *logica; }
    Logica_Moviles_a_Llamar &Moviles() { return *moviles; }
    Logica_Alerta_Prueba &Alerta_Prueba() { return *alerta_prueba; }
    QSystemTrayIcon *TrayIcon() const { return tray_icon; }
    // En la bandeja o minimizada en la barra de tareas.
    bool En_Bandeja() const override;

protected:
    void showEvent(QShowEvent *evento) override;
    void hideEvent(QHideEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    void changeEvent(QEvent *evento) override;

private:
    class tipo_memo_main;
    class tipo_led_main;

    void FormShow();
    void FormClose();
    void Volver_de_Fuera();
    void Aplicar_Temporizadores();
    void Actualizar_Botones_de_Ventanas();
    void Mostrar_Otra(const std::function<void()> &mostrar);
    void Preparar_Moviles_y_Prueba(TF_Consultas_BD &bd);
    // Llama a la lógica de la lista con lo que hay en los campos y aplica lo que deja; lo que
    // llegue de los controles mientras tanto (el foco que se va de un campo) se descarta.
    void Llamar_Moviles(const std::function<void()> &llamada);
    void Aplicar_Moviles();
    void Aplicar_Alerta_Prueba();
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    template <void (Logica_Main::*Manejador)()> void Ejecutar()
    {
        (logica.get()->*Manejador)();
        Aplicar_Temporizadores();
    }

    // Estado de la alarma.
    void Preparar_Estado_Alarma(TF_Consultas_BD &bd);
    tipo_entradas_estado_alarma Entradas_Estado_Alarma();
    tipo_tecla_estado Estado_Tecla(bool pantalla_de_datos_visible);
    void Comprobar_Impresora(const QString &impresora);
    void Mostrar_Estado_Alarma(const tipo_estado_alarma &estado);
    void Notificar(const QString &titulo, const QString &texto);

    // tipo_efectos_main
    void Abrir_Cajon(const QString &impresora) override;
    bool Editando_Moviles() const override;
    void Refrescar_Moviles() override;
    void Trabajador_Terminado() override { Aplicar_Temporizadores(); }
    void Avisar_Usuario(const QString &texto) override;
    void Conversacion_Terminada(bool alcanzado) override;

    std::unique_ptr<Ui::TF_Main> ui;
    tipo_dependencias dependencias;
    const QLocale formatos_sistema;
    tipo_controles_estado controles;
    std::unique_ptr<tipo_memo_main> memo;
    std::unique_ptr<tipo_led_main> led;
    QSystemTrayIcon *tray_icon = nullptr;
    std::array<QTimer *, _NUMERO_TEMPORIZADORES_MAIN> temporizadores{};
    std::array<unsigned, _NUMERO_TEMPORIZADORES_MAIN> arranques_aplicados{};
    QTimer *T_Fin_Hilo_Alerta_de_Prueba = nullptr;
    QTimer *T_Permitir_Nueva_Alerta_de_Prueba = nullptr;
    QTimer *T_Estado_Alarma = nullptr;
    TF_Consultas_BD *bd_vigilada = nullptr; // a la que se pidió el aviso de escrituras
    std::optional<tipo_estado_alarma> estado_alarma;
    bool evaluacion_pendiente = false;
    bool base_datos_escribe = true;
    bool servidor_alcanzado = true;
    // La comprobación de la impresora va fuera del hilo principal (CUPS puede tardar): vale
    // la última respuesta, de esa impresora.
    QFutureWatcher<bool> comprobacion_impresora;
    QString impresora_comprobada;
    bool impresora_lista = true;
    bool en_llamada_moviles = false;
    bool minimizada_en_barra = false;
    bool cerrada = false;
    // Las lógicas, las últimas: se destruyen antes y esperan a sus trabajadores mientras el
    // registro y la lámpara que usan aún existen. La alerta de prueba lee la lista.
    std::unique_ptr<Logica_Moviles_a_Llamar> moviles;
    std::unique_ptr<Logica_Alerta_Prueba> alerta_prueba;
    std::unique_ptr<Logica_Main> logica;
};
