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
//     pantallas de registro y de configuración: si los datos están completos, y si la de
//     configuración está activa (a la vista o probando la tecla). Sin conectar: completos y
//     ninguna activa.
// Métodos que llama el programa:
//   L_AlertaClick(emisor): la tecla de alerta; devuelve lo que ha pasado.
//   Estado_Alarma(): el estado de la alarma evaluado ahora (`orvalis --estado`).
//   Restaurar_Aplicacion(): la petición de otra copia de volver a mostrarse; false si la
//     consola no estaba fuera (en la bandeja o minimizada) y no ha hecho nada.
//   Cerrar_Consola(): el cierre de la sesión (SIGTERM/SIGINT); el mismo que FormClose.
//   Alertas_Renumeradas(): un re-registro ha rehecho el histórico de alertas.
//
// Cada temporizador de Logica_Main llama directamente a su manejador en la lógica; después la
// ventana pone sus QTimer como ella dice. La lista de móviles a llamar y la alerta de prueba
// son una parte propia de la ventana (Main_Moviles.h).
//
// El acuse discreto de la última alerta (Acuse_Alerta.h) se evalúa con él y se ve en el icono,
// el logotipo y la sugerencia.
// El estado de la alarma (Estado_Alarma.h) se evalúa cuando algo cambia (una conversación con
// el servidor que acaba, una escritura en la base, la red, la lista de móviles, la tecla, otra
// pantalla que se muestra) y, si no, una vez por minuto. Se ve en el icono de la bandeja y su
// sugerencia, en el logotipo, en el aviso L_Estado_Alarma de la consola, en una notificación
// del escritorio cuando aparece un motivo nuevo y en una línea crítica del registro de
// diagnóstico con cada cambio.

#include "Atajos_GNOME.h"
#include "Enable_Disable_Controles.h"
#include "Estado_Alarma.h"
#include "Hilo_Servidor.h"
#include "Logica_Main.h"
#include "Main_Moviles.h"

#include <QLocale>
#include <QWidget>

#include <QFutureWatcher>
#include <QThreadPool>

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
        // En Wayland, si un atajo del escritorio lanza la alerta de este programa:
        // Comprobar_Atajo_Alerta. Se pregunta fuera del hilo principal.
        std::function<tipo_atajo_alerta()> atajo_alerta;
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
    // La base se restauró al arrancar de la copia de esa fecha: un aviso en el estado de la
    // alarma hasta que el usuario cierra el mensaje que lo dice (entonces, con la fecha vacía).
    void Aviso_Copia_Restaurada(const QString &fecha);
    bool Restaurar_Aplicacion();
    void Cerrar_Consola();
    void Alertas_Renumeradas();

    // Manejadores que el programa y las pruebas llaman.
    void B_MinimizarClick();
    void TrayIconClick();
    void B_Continuar_ConfiguracionClick();
    void Añadir_Log(const QString &texto) override;

    Logica_Main &Logica() { return *logica; }
    Logica_Alerta_Prueba &Alerta_Prueba() { return moviles->Alerta_Prueba(); }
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
    // Llama a un manejador de la lógica y pone los temporizadores como ella dice.
    void Ejecutar(void (Logica_Main::*manejador)());
    void Aplicar_Temporizadores();
    void Actualizar_Botones_de_Ventanas();
    void Mostrar_Otra(const std::function<void()> &mostrar);
    void Alternar_Log(); // Ctrl+Mayús+L: muestra u oculta el registro para el soporte técnico

    // Estado de la alarma.
    void Preparar_Estado_Alarma(TF_Consultas_BD &bd);
    tipo_red_estado Estado_Red();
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
    void Conversacion_Terminada(const tipo_datos_conexion_alerta &datos) override;

    std::unique_ptr<Ui::TF_Main> ui;
    tipo_dependencias dependencias;
    const QLocale formatos_sistema;
    tipo_controles_estado controles;
    std::unique_ptr<tipo_memo_main> memo;
    std::unique_ptr<tipo_led_main> led;
    QSystemTrayIcon *tray_icon = nullptr;
    std::array<QTimer *, _NUMERO_TEMPORIZADORES_MAIN> temporizadores{};
    std::array<unsigned, _NUMERO_TEMPORIZADORES_MAIN> arranques_aplicados{};
    QTimer *T_Estado_Alarma = nullptr;
    TF_Consultas_BD *bd_vigilada = nullptr; // a la que se pidió el aviso de escrituras
    std::optional<tipo_estado_alarma> estado_alarma;
    tipo_estado_acuse acuse;          // el de la última evaluación
    tipo_estado_acuse acuse_mostrado; // el que se ve en el icono y el logotipo
    bool evaluacion_pendiente = false;
    bool primera_evaluacion_hecha = false;
    bool red_preparada = false; // la información de red del sistema ya se ha pedido
    bool base_datos_escribe = true;
    QString copia_restaurada;
    // El servidor de alertas según las conversaciones: al arrancar, sin comprobar.
    tipo_servidores_estado servidores;
    // La comprobación de la impresora va fuera del hilo principal (CUPS puede tardar): vale
    // la última respuesta, de esa impresora. Va siempre al mismo hilo, que espera sin
    // despertar entre una y otra: ni un hilo nuevo cada minuto ni una conexión nueva con CUPS.
    QThreadPool hilo_impresora;
    QFutureWatcher<bool> comprobacion_impresora;
    QString impresora_comprobada;
    bool impresora_lista = true;
    // En Wayland, la última respuesta sobre el atajo del escritorio (leer los atajos de GNOME
    // lanza gsettings: va fuera del hilo principal). Hasta la primera, se da por puesto.
    QFutureWatcher<tipo_atajo_alerta> comprobacion_atajo;
    tipo_atajo_alerta atajo_alerta = tipo_atajo_alerta::Puesto;
    bool minimizada_en_barra = false;
    bool cerrada = false;
    // Las lógicas, las últimas: se destruyen antes y esperan a sus trabajadores mientras el
    // registro y la lámpara que usan aún existen.
    std::unique_ptr<tipo_moviles_main> moviles;
    std::unique_ptr<Logica_Main> logica;
};
