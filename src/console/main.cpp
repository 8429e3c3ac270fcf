// La ventana de la consola de alertas (TF_Main, declarada en main.h): la capa fina sobre
// Logica_Main con sus temporizadores, la bandeja y el estado de la alarma a la vista. A pesar
// del nombre del fichero, aquí no está el punto de entrada del programa: main() está en
// src/program/Orvalis.cpp.

#include "main.h"

#include "Panel_Botones_SG.h"
#include "ui_main.h"

#include "Consultas_BD.h"
#include "Convertir_Stream_a_Texto_Alertas.h"
#include "Gestion_de_Aplicacion.h"
#include "Gestion_de_Imagenes.h"
#include "Gestion_de_Impresoras.h"
#include "Gestion_de_Teclado.h"
#include "Icono_Programa.h"
#include "Letra_Ventanas.h"
#include "Mensajes_Usuario.h"
#include "NXA_Alerta_PC.h"
#include "Notificacion_Escritorio.h"
#include "Registro_Diagnostico.h"
#include "Version_Programa.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QNetworkInformation>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <thread>
#include <utility>

namespace {

constexpr char _TEXTO_BANDEJA[] = "Tarvesa Alertas";

// Cada cuánto se evalúa el estado de la alarma si nada cambia (ms).
constexpr int _INTERVALO_ESTADO_ALARMA = 60000;

} // namespace

// El registro visible de la ventana: M_Log. Cada línea va también al registro de diagnóstico.
class TF_Main::tipo_memo_main : public tipo_memo_info {
public:
    explicit tipo_memo_main(QPlainTextEdit *vista) : vista(vista) { Fijar_Visible(false); }
    void Añadir_Linea(const QString &linea) override
    {
        qCInfo(log_consola, "%s", qUtf8Printable(linea));
        vista->appendPlainText(linea);
    }

private:
    QPlainTextEdit *const vista;
};

// La lámpara de conexión: S_Conectado.
class TF_Main::tipo_led_main : public tipo_shape_led {
public:
    explicit tipo_led_main(QLabel *lampara) : lampara(lampara) {}
    void Colorear(tipo_color_led color) override
    {
        lampara->setStyleSheet(
            QStringLiteral("background-color: %1; border-radius: 8px;")
                .arg(color == tipo_color_led::Verde_Lima ? QStringLiteral("lime") : QStringLiteral("red")));
    }

private:
    QLabel *const lampara;
};

TF_Main::TF_Main(TF_Consultas_BD &bd, tipo_dependencias dependencias_, QWidget *padre)
    : QWidget(padre, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), ui(std::make_unique<Ui::TF_Main>()),
      dependencias(std::move(dependencias_)), formatos_sistema(QLocale::system())
{
    if (!dependencias.hay_bandeja)
        dependencias.hay_bandeja = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    if (!dependencias.abrir_cajon)
        dependencias.abrir_cajon = [](const QString &impresora) { ::Abrir_Cajon(impresora); };

    ui->setupUi(this);
    Seguir_Letra_Aplicacion(*this);
    // 1. El tamaño del panel principal, centrada en la pantalla.
    setFixedSize(ui->P_General->size());
    if (const QScreen *pantalla = QGuiApplication::primaryScreen())
        move(pantalla->availableGeometry().center() - rect().center());
    setWindowIcon(Icono_Programa());

    memo = std::make_unique<tipo_memo_main>(ui->M_Log);
    led = std::make_unique<tipo_led_main>(ui->S_Conectado);
    tray_icon = new QSystemTrayIcon(Icono_Programa(), this);
    tray_icon->setObjectName(QStringLiteral("TrayIcon"));
    tray_icon->setToolTip(QString::fromUtf8(_TEXTO_BANDEJA));
    connect(tray_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason razon) {
        if (razon == QSystemTrayIcon::Trigger || razon == QSystemTrayIcon::DoubleClick)
            TrayIconClick();
    });

    // Cada temporizador, en el orden de tipo_temporizador_main, con su manejador en la lógica.
    const std::pair<const char *, void (Logica_Main::*)()> manejadores[] = {
        {"T_Fin_Hilo_Alerta", &Logica_Main::T_Fin_Hilo_AlertaTimer},
        {"T_Permitir_Nueva_Alerta", &Logica_Main::T_Permitir_Nueva_AlertaTimer},
        {"T_Envio_Alertas_Antiguas", &Logica_Main::T_Envio_Alertas_AntiguasTimer},
        {"T_Fin_Hilo_Envio_Alertas_Antiguas", &Logica_Main::T_Fin_Hilo_Envio_Alertas_AntiguasTimer},
        {"T_Solicitar_Estado_Alertas_Entregadas", &Logica_Main::T_Solicitar_Estado_Alertas_EntregadasTimer},
        {"T_Fin_Hilo_Estado_de_Alertas_Entregadas",
         &Logica_Main::T_Fin_Hilo_Estado_de_Alertas_EntregadasTimer},
        {"T_Solicitar_Confirmaciones", &Logica_Main::T_Solicitar_ConfirmacionesTimer},
        {"T_Fin_Hilo_Confirmaciones", &Logica_Main::T_Fin_Hilo_ConfirmacionesTimer},
    };
    static_assert(std::size(manejadores) == _NUMERO_TEMPORIZADORES_MAIN);
    for (std::size_t i = 0; i < temporizadores.size(); ++i) {
        temporizadores[i] = new QTimer(this);
        temporizadores[i]->setObjectName(QString::fromLatin1(manejadores[i].first));
        connect(temporizadores[i], &QTimer::timeout, this,
                [this, manejador = manejadores[i].second] { Ejecutar(manejador); });
    }

    connect(ui->B_Minimizar, &QPushButton::clicked, this, &TF_Main::B_MinimizarClick);
    connect(ui->B_Continuar_Configuracion, &QPushButton::clicked, this,
            &TF_Main::B_Continuar_ConfiguracionClick);
    connect(ui->B_Historico, &QPushButton::clicked, this, [this] { Mostrar_Otra(Mostrar_Historico); });
    connect(ui->B_Configuracion, &QPushButton::clicked, this,
            [this] { Mostrar_Otra(Mostrar_Configuracion); });
    connect(ui->Image1, &QToolButton::clicked, this, [this] { Mostrar_Otra(Mostrar_Informacion); });
    connect(ui->B_Salir, &QPushButton::clicked, this, &QWidget::close);
    auto *atajo_log = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), this);
    atajo_log->setContext(Qt::WindowShortcut);
    connect(atajo_log, &QShortcut::activated, this, &TF_Main::Alternar_Log);

    // 2-4. Estado de la lógica, la lista de móviles y ningún trabajador.
    tipo_efectos_main &efectos = *this;
    logica = std::make_unique<Logica_Main>(bd, efectos, memo.get(), led.get(), tipo_registros_main{},
                                           dependencias.reloj, dependencias.fabrica);
    Logica_Alerta_Prueba::tipo_fabrica_hilo fabrica_prueba;
    if (dependencias.fabrica)
        fabrica_prueba =
            [crear = dependencias.fabrica](tipo_datos_conexion_alerta &datos) -> std::unique_ptr<QThread> {
            return crear(datos);
        };
    moviles = std::make_unique<tipo_moviles_main>(*this, *ui, controles, bd, memo.get(), led.get(),
                                                  dependencias.reloj, std::move(fabrica_prueba));
    moviles->Moviles().Solicitar_Confirmaciones = [this](int) { Ejecutar(&Logica_Main::Movil_Guardado); };
    moviles->Alerta_Prueba().Añadir_Log = [this](const QString &texto) { Añadir_Log(texto); };
    // 5. La tecla de alerta.
    if (!Interceptar_Tecla(vg_configuracion_alerta_pc.tecla_alerta, _CODIGO_TECLA_ALERTA))
        qCWarning(log_consola, "La tecla de alerta \"%s\" no se ha podido registrar",
                  qUtf8Printable(vg_configuracion_alerta_pc.tecla_alerta));
    // 6. El logotipo.
    Asignar_Imagen_a_TImages(ui->P_General, QStringLiteral("I_Logo01"),
                             vg_configuracion_alertas.logo[1].Imagen());
    // 7-8. Se permite una alerta real; las colas, desde la base de datos.
    logica->FormCreate(false);
    Aplicar_Temporizadores();
    // 9. La versión.
    ui->L_Version->setText(QStringLiteral("versión ") +
                           Version_Programa(QCoreApplication::applicationFilePath(), false, false, true));
    Actualizar_Botones_de_Ventanas();
    Preparar_Estado_Alarma(bd);
}

TF_Main::~TF_Main()
{
    if (bd_vigilada)
        bd_vigilada->Escritura_Terminada = nullptr;
    // Los trabajadores terminan antes que el registro y la lámpara que usan.
    logica.reset();
}

// ---------------------------------------------------------------- temporizadores

void TF_Main::Aplicar_Temporizadores()
{
    for (std::size_t i = 0; i < temporizadores.size(); ++i) {
        const tipo_estado_temporizador &estado = logica->Temporizador(static_cast<tipo_temporizador_main>(i));
        QTimer *temporizador = temporizadores[i];
        if (!estado.activo) {
            temporizador->stop();
            temporizador->setInterval(estado.intervalo);
        } else if (!temporizador->isActive() || arranques_aplicados[i] != estado.arranques ||
                   temporizador->interval() != estado.intervalo) {
            temporizador->start(estado.intervalo);
        }
        arranques_aplicados[i] = estado.arranques;
    }
}

void TF_Main::Ejecutar(void (Logica_Main::*manejador)())
{
    (logica.get()->*manejador)();
    Aplicar_Temporizadores();
}

tipo_resultado_alerta TF_Main::L_AlertaClick(QObject *)
{
    const tipo_resultado_alerta resultado = logica->L_AlertaClick();
    Aplicar_Temporizadores();
    return resultado;
}

void TF_Main::Alertas_Renumeradas()
{
    Ejecutar(&Logica_Main::Alertas_Renumeradas);
}

// ---------------------------------------------------------------- efectos

void TF_Main::Añadir_Log(const QString &texto)
{
    qCInfo(log_consola, "%s", qUtf8Printable(texto));
    if (!ui->M_Log->isVisibleTo(this))
        return;
    ui->M_Log->appendPlainText(
        texto.isEmpty() ? QString()
                        : Texto_Momento_Regional(QDateTime::currentSecsSinceEpoch(), formatos_sistema) +
                              QStringLiteral("=> ") + texto);
}

// El trabajo del cajón va en un hilo propio: una cola de impresión colgada no detiene la
// ventana ni las alertas.
void TF_Main::Abrir_Cajon(const QString &impresora)
{
    std::thread([abrir = dependencias.abrir_cajon, impresora] { abrir(impresora); }).detach();
}

bool TF_Main::Editando_Moviles() const
{
    return moviles->Editando();
}

// Tras la pregunta de aceptación, con la fila elegida. Con la guía a la vista la lista está
// vacía y los controles esperan el estado que guardó la guía.
void TF_Main::Refrescar_Moviles()
{
    if (!ui->P_Guia->isVisible())
        moviles->Rellenar(ui->SG_Moviles_a_Llamar->Row());
}

// Después de lo que la lógica esté haciendo (una alerta sale antes de que se vea el aviso).
void TF_Main::Avisar_Usuario(const QString &texto)
{
    QTimer::singleShot(0, this, [this, texto] { Mostrar_Aviso(texto, this); });
}

bool TF_Main::En_Bandeja() const
{
    return tray_icon->isVisible() || minimizada_en_barra;
}

// ---------------------------------------------------------------- estado de la alarma

void TF_Main::Preparar_Estado_Alarma(TF_Consultas_BD &bd)
{
    if (!dependencias.impresora_lista)
        dependencias.impresora_lista = [](const QString &impresora) {
            return Impresora_Acepta_Trabajos(impresora);
        };
    if (!dependencias.notificar)
        dependencias.notificar = [](const QString &titulo, const QString &texto) {
            Notificar_Escritorio(titulo, texto);
        };
    if (!dependencias.atajo_alerta)
        dependencias.atajo_alerta = [programa = QCoreApplication::applicationFilePath()] {
            return Comprobar_Atajo_Alerta(programa);
        };
    connect(&comprobacion_atajo, &QFutureWatcher<tipo_atajo_alerta>::finished, this, [this] {
        const tipo_atajo_alerta atajo = comprobacion_atajo.result();
        if (atajo == atajo_alerta)
            return;
        atajo_alerta = atajo;
        Pedir_Evaluacion_Estado();
    });
    bd_vigilada = &bd;
    bd.Escritura_Terminada = [this](bool correcta) {
        base_datos_escribe = correcta;
        Pedir_Evaluacion_Estado();
    };
    moviles->Alerta_Prueba().Conversacion_Terminada = [this](const tipo_datos_conexion_alerta &datos) {
        Conversacion_Terminada(datos);
    };
    hilo_impresora.setMaxThreadCount(1);
    hilo_impresora.setExpiryTimeout(-1);
    hilo_impresora.setObjectName(QStringLiteral("Impresora"));
    connect(&comprobacion_impresora, &QFutureWatcher<bool>::finished, this, [this] {
        const bool lista = comprobacion_impresora.result();
        const QString impresora = comprobacion_impresora.property("impresora").toString();
        if (impresora == impresora_comprobada && lista == impresora_lista)
            return;
        impresora_comprobada = impresora;
        impresora_lista = lista;
        Pedir_Evaluacion_Estado();
    });
    T_Estado_Alarma = new QTimer(this);
    T_Estado_Alarma->setObjectName(QStringLiteral("T_Estado_Alarma"));
    connect(T_Estado_Alarma, &QTimer::timeout, this, &TF_Main::Estado_Alarma);
    T_Estado_Alarma->start(_INTERVALO_ESTADO_ALARMA);
    // Lo que no hace falta para que la primera ventana se vea se hace tras la primera vuelta
    // del bucle de mensajes, cuando ya se ha mostrado: la primera evaluación del estado y el
    // trabajo que adelanta la primera alerta (sin él la tecla funciona igual).
    QTimer::singleShot(0, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (cerrada)
                return;
            Estado_Alarma();
            logica->Preparar_Alerta();
        });
    });
}

// La red según el sistema solo cambia el estado cuando ninguna dirección del servidor de
// alertas responde; hasta que una ha fallado sin que otra responda no se pregunta, y sus
// complementos (con la biblioteca de red de GLib, su hilo y unos megas de memoria) no se
// cargan mientras el servicio contesta.
tipo_red_estado TF_Main::Estado_Red()
{
    const auto &direcciones = servidores.direcciones;
    const auto hay = [&direcciones](tipo_direccion_estado buscado) {
        return std::find(direcciones.begin(), direcciones.end(), buscado) != direcciones.end();
    };
    if (!red_preparada && (hay(tipo_direccion_estado::Responde) || !hay(tipo_direccion_estado::No_Responde)))
        return tipo_red_estado::Desconocida;
    if (!std::exchange(red_preparada, true) &&
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
                &TF_Main::Pedir_Evaluacion_Estado);
    const QNetworkInformation *red = QNetworkInformation::instance();
    if (red == nullptr)
        return tipo_red_estado::Desconocida;
    switch (red->reachability()) {
    case QNetworkInformation::Reachability::Online:
        return tipo_red_estado::Conectada;
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
        return tipo_red_estado::Desconectada;
    case QNetworkInformation::Reachability::Unknown:
        break;
    }
    return tipo_red_estado::Desconocida;
}

void TF_Main::Aviso_Copia_Restaurada(const QString &fecha)
{
    copia_restaurada = fecha;
    Pedir_Evaluacion_Estado();
}

void TF_Main::Pedir_Evaluacion_Estado()
{
    // Antes de la primera evaluación no hace falta pedir otra.
    if (evaluacion_pendiente || cerrada || !primera_evaluacion_hecha)
        return;
    evaluacion_pendiente = true;
    QTimer::singleShot(0, this, [this] {
        if (evaluacion_pendiente)
            Estado_Alarma();
    });
}

tipo_estado_alarma TF_Main::Estado_Alarma()
{
    primera_evaluacion_hecha = true;
    evaluacion_pendiente = false;
    tipo_estado_alarma estado = Evaluar_Estado_Alarma(Entradas_Estado_Alarma());
    Mostrar_Estado_Alarma(estado);
    // Una evaluación cuenta como la del minuto.
    T_Estado_Alarma->start(_INTERVALO_ESTADO_ALARMA);
    return estado;
}

tipo_entradas_estado_alarma TF_Main::Entradas_Estado_Alarma()
{
    tipo_entradas_estado_alarma entradas;
    entradas.datos_completos = !Datos_Completos || Datos_Completos();
    entradas.pantalla_de_datos_visible = Pantalla_de_Datos_Visible && Pantalla_de_Datos_Visible();
    entradas.tecla = Estado_Tecla(entradas.pantalla_de_datos_visible);
    const Logica_Main::tipo_cuenta_moviles moviles_lista = logica->Contar_Moviles();
    entradas.moviles_que_reciben = moviles_lista.reciben;
    entradas.moviles_danados = moviles_lista.danados;
    entradas.moviles_pendientes_de_aceptar = moviles_lista.pendientes;
    entradas.base_datos_escribe = base_datos_escribe;
    entradas.copia_restaurada = copia_restaurada;
    entradas.servidores = servidores;
    entradas.servidores.nombres = vg_direccion_IP_externa__servidor_alertas;
    entradas.red = Estado_Red();
    acuse = logica->Acuse(vg_configuracion_alerta_pc.mostrar_acuse_alerta);
    entradas.ultima_alerta_sin_avisar = acuse.acuse == tipo_acuse::Sin_Avisar;
    const QString &impresora = vg_configuracion_alerta_pc.nombre_impresora_POS;
    entradas.hay_impresora = !impresora.isEmpty() && impresora != QLatin1String(_SIN_IMPRESORA_POS);
    if (entradas.hay_impresora) {
        Comprobar_Impresora(impresora);
        // Hasta la primera respuesta de CUPS sobre esta impresora, se da por lista.
        entradas.impresora_lista = impresora != impresora_comprobada || impresora_lista;
    }
    return entradas;
}

tipo_tecla_estado TF_Main::Estado_Tecla(bool pantalla_de_datos_visible)
{
    if (Sesion_Wayland()) {
        // La respuesta llega en la evaluación siguiente, que pide ella misma si cambia.
        if (!comprobacion_atajo.isRunning() && !cerrada)
            comprobacion_atajo.setFuture(QtConcurrent::run(dependencias.atajo_alerta));
        switch (atajo_alerta) {
        case tipo_atajo_alerta::Puesto:
            return tipo_tecla_estado::Wayland;
        case tipo_atajo_alerta::Sin_Atajo:
            return tipo_tecla_estado::Wayland_Sin_Atajo;
        case tipo_atajo_alerta::Sin_Comprobar:
            return tipo_tecla_estado::Wayland_Sin_Comprobar;
        }
    }
    if (Tecla_Interceptada(_CODIGO_TECLA_ALERTA))
        return tipo_tecla_estado::Capturada;
    // Con la pantalla de datos a la vista la tecla está suelta a propósito; si no, se intenta
    // otra vez: el programa que la tenía ha podido soltarla.
    if (!pantalla_de_datos_visible && !cerrada &&
        Interceptar_Tecla(vg_configuracion_alerta_pc.tecla_alerta, _CODIGO_TECLA_ALERTA))
        return tipo_tecla_estado::Capturada;
    return tipo_tecla_estado::No_Capturada;
}

void TF_Main::Comprobar_Impresora(const QString &impresora)
{
    if (comprobacion_impresora.isRunning())
        return;
    comprobacion_impresora.setProperty("impresora", impresora);
    comprobacion_impresora.setFuture(QtConcurrent::run(
        &hilo_impresora, [lista = dependencias.impresora_lista, impresora] { return lista(impresora); }));
}

void TF_Main::Conversacion_Terminada(const tipo_datos_conexion_alerta &datos)
{
    Anotar_Conversacion(servidores, datos);
    Pedir_Evaluacion_Estado();
}

void TF_Main::Mostrar_Estado_Alarma(const tipo_estado_alarma &estado)
{
    const bool primera = !estado_alarma.has_value();
    const bool cambia = primera || *estado_alarma != estado;
    if (!cambia && acuse == acuse_mostrado)
        return;
    const QList<tipo_motivo_estado> nuevos = Motivos_Nuevos(primera ? nullptr : &*estado_alarma, estado);
    estado_alarma = estado;
    acuse_mostrado = acuse;

    const QString texto = Texto_Estado_Alarma(estado);
    if (cambia)
        qCCritical(log_consola, "Estado de la alarma: %s",
                   qUtf8Printable(QString(texto).replace(u'\n', u' ')));
    // El acuse de la última alerta: una marca pequeña en el icono y el logotipo, y su línea en la
    // sugerencia. Nada más: ni globo, ni sonido, ni ventanas delante.
    const bool recibida = acuse.acuse == tipo_acuse::Recibida;
    const QIcon icono = Icono_Programa(estado.armada, recibida);
    tray_icon->setIcon(icono);
    tray_icon->setToolTip(QString::fromUtf8(_TEXTO_BANDEJA) + u'\n' +
                          (acuse.sugerencia.isEmpty() ? QString() : acuse.sugerencia + u'\n') + texto);
    setWindowIcon(icono);

    // El logotipo: en color armada; en gris y con borde rojo sin armar.
    const QImage &logo = vg_configuracion_alertas.logo[1].Imagen();
    const QImage logo_estado = estado.armada ? logo : logo.convertToFormat(QImage::Format_Grayscale8);
    Asignar_Imagen_a_TImages(ui->P_Inferior, QStringLiteral("I_Logo01_01"),
                             recibida ? Marcar_Recibida(logo_estado) : logo_estado);
    ui->I_Logo01_01->setToolTip(acuse.sugerencia);
    ui->I_Logo01_01->setStyleSheet(estado.armada ? QString()
                                                 : QStringLiteral("border: 3px solid rgb(200, 0, 0);"));

    // El aviso de la consola: cada motivo con lo que hay que hacer; en rojo sin armar, en ámbar
    // cuando está armada con avisos.
    QString aviso = estado.armada ? QStringLiteral("<b>ALARMA ARMADA, CON AVISOS</b>")
                                  : QStringLiteral("<b>ALARMA NO ARMADA</b>");
    for (const tipo_motivo_estado &motivo : estado.motivos)
        aviso += QStringLiteral("<br>&bull; <b>%1</b>: %2")
                     .arg(motivo.texto.toHtmlEscaped(), motivo.remedio.toHtmlEscaped());
    ui->L_Estado_Alarma->setText(aviso);
    ui->L_Estado_Alarma->setToolTip(texto);
    // La hoja de estilo del aviso elige los colores por esta propiedad.
    ui->L_Estado_Alarma->setProperty("aviso", estado.Con_Avisos());
    ui->L_Estado_Alarma->style()->polish(ui->L_Estado_Alarma);
    ui->L_Estado_Alarma->setVisible(!estado.motivos.isEmpty());
    ui->L_Estado_Alarma->raise();

    if (!nuevos.isEmpty()) {
        QStringList motivos;
        for (const tipo_motivo_estado &motivo : nuevos)
            motivos << motivo.texto + QStringLiteral(". ") + motivo.remedio;
        Notificar(QStringLiteral("Orvalis: alarma ") + Nombre_Estado_Alarma(estado), motivos.join(u'\n'));
    }
    // En Wayland el programa no ve la tecla: se recuerda una vez cómo se asigna.
    if (primera && Sesion_Wayland())
        Notificar(QStringLiteral("Orvalis: la tecla de alerta"), QString::fromUtf8(_TEXTO_TECLA_EN_WAYLAND));
}

// En la bandeja, su globo; sin icono en la bandeja, una notificación del escritorio.
void TF_Main::Notificar(const QString &titulo, const QString &texto)
{
    if (tray_icon->isVisible() && QSystemTrayIcon::supportsMessages())
        tray_icon->showMessage(titulo, texto, QSystemTrayIcon::Warning);
    else
        dependencias.notificar(titulo, texto);
}

void TF_Main::Alternar_Log()
{
    const bool visible = !ui->M_Log->isVisibleTo(this);
    ui->M_Log->setVisible(visible);
    if (visible)
        ui->M_Log->raise();
    memo->Fijar_Visible(visible);
}

// ---------------------------------------------------------------- mostrar, ocultar, cerrar

void TF_Main::Actualizar_Botones_de_Ventanas()
{
    if (ui->P_Guia->isVisible())
        return; // la guía guarda y devuelve los estados
    ui->B_Historico->setEnabled(bool(Mostrar_Historico));
    ui->B_Configuracion->setEnabled(bool(Mostrar_Configuracion));
    ui->Image1->setEnabled(bool(Mostrar_Informacion));
}

void TF_Main::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    Pedir_Evaluacion_Estado();
    if (!evento->spontaneous())
        FormShow();
}

void TF_Main::FormShow()
{
    ui->L_Alerta->setText(vg_configuracion_alerta_pc.tecla_alerta);
    ui->LE_Numero->setText(vg_datos_movil.numero_de_movil.numero_nacional + QLatin1Char('(') +
                           vg_datos_movil.numero_de_movil.numero_completo + QLatin1Char(')'));
    Actualizar_Botones_de_Ventanas();
    if (!moviles->Editando())
        moviles->Rellenar(ui->SG_Moviles_a_Llamar->FixedRows());
    TStringGridAvanzado *lista = ui->SG_Moviles_a_Llamar;
    if (lista->isEnabled())
        lista->setFocus();
    const bool lista_vacia = lista->RowCount() < 2 || lista->Cells(0, 1).isEmpty();
    if (logica->FormShow(lista_vacia) && !ui->P_Guia->isVisible()) {
        Disable_Controles(ui->P_General, controles, ui->P_Guia, true, false);
        ui->P_Guia->move((ui->P_General->width() - ui->P_Guia->width()) / 2,
                         (ui->P_General->height() - ui->P_Guia->height()) / 2);
        ui->P_Guia->show();
        ui->P_Guia->raise();
    }
    Aplicar_Temporizadores();
}

void TF_Main::hideEvent(QHideEvent *evento)
{
    QWidget::hideEvent(evento);
    Pedir_Evaluacion_Estado();
}

void TF_Main::B_MinimizarClick()
{
    if (dependencias.hay_bandeja()) {
        tray_icon->show();
        hide();
        // En la bandeja no se ve: suelta su ventana del sistema y la imagen en que se pinta (unos
        // megas de memoria mientras espera). Al volver se crean de nuevo y se pinta entera. La
        // tecla de alerta no es de la ventana: sigue tomada.
        destroy();
        return;
    }
    // Sin bandeja (GNOME): a la barra de tareas.
    minimizada_en_barra = true;
    showMinimized();
}

void TF_Main::TrayIconClick()
{
    Volver_de_Fuera();
}

bool TF_Main::Restaurar_Aplicacion()
{
    if (!En_Bandeja())
        return false;
    Volver_de_Fuera();
    return true;
}

// Vuelta de la bandeja o de la barra de tareas: por la entrada con contraseña si la hay.
void TF_Main::Volver_de_Fuera()
{
    logica->Volver_de_Fuera();
    const bool desde_barra = minimizada_en_barra;
    minimizada_en_barra = false;
    if (vg_datos_enviar_alertas.hay_contraseña_alerta && Mostrar_Entrada) {
        if (desde_barra) {
            hide();
            setWindowState(windowState() & ~Qt::WindowMinimized);
        }
        Mostrar_Entrada();
    } else if (desde_barra && isVisible()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        showNormal();
        FormShow(); // volver de minimizada no es un evento de mostrar
    } else {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
    }
    tray_icon->hide();
}

void TF_Main::changeEvent(QEvent *evento)
{
    QWidget::changeEvent(evento);
    // El usuario la devuelve desde la barra de tareas.
    if (evento->type() == QEvent::WindowStateChange && minimizada_en_barra &&
        !(windowState() & Qt::WindowMinimized))
        QTimer::singleShot(0, this, [this] {
            if (minimizada_en_barra)
                Volver_de_Fuera();
        });
}

void TF_Main::B_Continuar_ConfiguracionClick()
{
    ui->P_Guia->hide();
    Enable_Controles(controles);
}

void TF_Main::Mostrar_Otra(const std::function<void()> &mostrar)
{
    if (!mostrar)
        return;
    mostrar();
    hide();
}

void TF_Main::closeEvent(QCloseEvent *evento)
{
    FormClose();
    evento->accept();
}

void TF_Main::Cerrar_Consola()
{
    FormClose();
}

void TF_Main::FormClose()
{
    if (cerrada)
        return;
    cerrada = true;
    // Lo primero, el canal: una copia que arranque ahora espera a que esta termine en vez de
    // pedirle que vuelva.
    if (Quitar_Canal)
        Quitar_Canal();
    // 1-3. Fuera de la vista; sin filtro de mensajes ni tecla de alerta.
    hide();
    tray_icon->hide();
    if (Quitar_Filtro_Mensajes)
        Quitar_Filtro_Mensajes();
    Desinterceptar_Tecla(_CODIGO_TECLA_ALERTA);
    T_Estado_Alarma->stop();
    // 4-6. Los trabajadores terminan; las colas se vacían (sus alertas siguen en la base). Todos
    // reciben el aviso, la prueba la última, antes de esperar a ninguno: acaban a la vez.
    logica->Pedir_Fin_Hilos();
    moviles->Pedir_Fin_Prueba();
    logica->Cerrar();
    moviles->Cerrar_Prueba();
    Aplicar_Temporizadores();
    // 7-8. El bucle de mensajes termina; tras una actualización, el programa arranca la versión
    // nueva cuando ya ha soltado la base de datos y el cerrojo.
    if (Terminar_Aplicacion)
        Terminar_Aplicacion();
    else
        QCoreApplication::quit();
}
