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
//   Quitar_Filtro_Mensajes: quita el filtro de mensajes de la aplicación al cerrar.
//   Terminar_Aplicacion: termina el bucle de mensajes al cerrar (sin conectar: quit()).
// Métodos que llama el programa:
//   L_AlertaClick(emisor): la tecla de alerta.
//   Restaurar_Aplicacion(): la petición de otra copia de volver a mostrarse.
//   Cerrar_Consola(): el cierre de la sesión (SIGTERM/SIGINT); el mismo que FormClose.
//
// La lista de móviles a llamar (Logica_Moviles_a_Llamar) y la alerta de prueba
// (Logica_Alerta_Prueba) viven en esta ventana: sus controles llaman a esas lógicas y la
// ventana aplica después lo que dicen (campos, botones, marca, resultado y temporizadores).

#include "Enable_Disable_Controles.h"
#include "Hilo_Servidor.h"
#include "Logica_Alerta_Prueba.h"
#include "Logica_Main.h"
#include "Logica_Moviles_a_Llamar.h"

#include <QLocale>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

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
        std::function<bool(const QString &carpeta, const QString &programa)> ejecutar; // Ejecutar_Aplicacion
    };

    // Es la creación de la ventana (FormCreate): registra la tecla de alerta y reconstruye
    // las colas desde la base de datos.
    explicit TF_Main(TF_Consultas_BD &bd, tipo_dependencias dependencias = {}, QWidget *padre = nullptr);
    ~TF_Main() override;

    std::function<void()> Mostrar_Historico;
    std::function<void()> Mostrar_Configuracion;
    std::function<void()> Mostrar_Informacion;
    std::function<void()> Mostrar_Entrada;
    std::function<void()> Quitar_Filtro_Mensajes;
    std::function<void()> Terminar_Aplicacion;

    void L_AlertaClick(QObject *emisor);
    void Restaurar_Aplicacion();
    void Cerrar_Consola();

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

    // tipo_efectos_main
    void Abrir_Cajon(const QString &impresora) override;
    bool Editando_Moviles() const override;
    void Refrescar_Moviles() override;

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
    bool en_llamada_moviles = false;
    bool minimizada_en_barra = false;
    bool cerrada = false;
    // Las lógicas, las últimas: se destruyen antes y esperan a sus trabajadores mientras el
    // registro y la lámpara que usan aún existen. La alerta de prueba lee la lista.
    std::unique_ptr<Logica_Moviles_a_Llamar> moviles;
    std::unique_ptr<Logica_Alerta_Prueba> alerta_prueba;
    std::unique_ptr<Logica_Main> logica;
};
