#include "main.h"

#include "Panel_Botones_SG.h"
#include "ui_main.h"

#include "Consultas_BD.h"
#include "Convertir_Stream_a_Texto_Alertas.h"
#include "Gestion_de_Aplicacion.h"
#include "Gestion_de_Imagenes.h"
#include "Gestion_de_Impresoras.h"
#include "Gestion_de_Teclado.h"
#include "Logica_Historico_de_Alertas.h"
#include "Mensajes_Usuario.h"
#include "NXA_Alerta_PC.h"
#include "Notificacion_Escritorio.h"
#include "Registro_Diagnostico.h"
#include "Version_Programa.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QNetworkInformation>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <thread>

namespace {

constexpr char _TEXTO_BANDEJA[] = "Tarvesa Alertas";

// Cada cuánto se evalúa el estado de la alarma si nada cambia (ms).
constexpr int _INTERVALO_ESTADO_ALARMA = 60000;

// El icono del programa: el círculo rojo de la alerta con una campana blanca. Sin armar, el
// círculo es gris y lleva una señal amarilla de aviso.
QIcon Icono_Programa(bool armada = true)
{
    QIcon icono;
    for (const int lado : {16, 32, 64}) {
        QPixmap dibujo(lado, lado);
        dibujo.fill(Qt::transparent);
        QPainter pintor(&dibujo);
        pintor.setRenderHint(QPainter::Antialiasing);
        pintor.setPen(Qt::NoPen);
        pintor.setBrush(armada ? QColor(205, 20, 30) : QColor(110, 110, 110));
        pintor.drawEllipse(QRectF(0.5, 0.5, lado - 1.0, lado - 1.0));
        pintor.setBrush(Qt::white);
        const double u = lado / 16.0;
        QPainterPath campana;
        campana.moveTo(4 * u, 11 * u);
        campana.cubicTo(5 * u, 10 * u, 5 * u, 9 * u, 5 * u, 7 * u);
        campana.cubicTo(5 * u, 4.5 * u, 6.5 * u, 3.5 * u, 8 * u, 3.5 * u);
        campana.cubicTo(9.5 * u, 3.5 * u, 11 * u, 4.5 * u, 11 * u, 7 * u);
        campana.cubicTo(11 * u, 9 * u, 11 * u, 10 * u, 12 * u, 11 * u);
        campana.closeSubpath();
        pintor.drawPath(campana);
        pintor.drawEllipse(QPointF(8 * u, 12.3 * u), 1.3 * u, 1.3 * u);
        if (!armada) {
            QPainterPath aviso;
            aviso.moveTo(11.5 * u, 7.5 * u);
            aviso.lineTo(16 * u, 16 * u);
            aviso.lineTo(7 * u, 16 * u);
            aviso.closeSubpath();
            pintor.setBrush(QColor(255, 200, 0));
            pintor.setPen(QPen(QColor(60, 60, 60), qMax(1.0, 0.6 * u)));
            pintor.drawPath(aviso);
            pintor.setPen(QPen(Qt::black, qMax(1.0, 1.2 * u)));
            pintor.drawLine(QPointF(11.5 * u, 10.5 * u), QPointF(11.5 * u, 13.3 * u));
            pintor.drawPoint(QPointF(11.5 * u, 14.8 * u));
        }
        pintor.end();
        icono.addPixmap(dibujo);
    }
    return icono;
}

// Colores del resultado de la última alerta de prueba.
constexpr char _ESTILO_PRUEBA_ENTREGADA[] = "color: rgb(0, 128, 0); font: bold 10pt;";
constexpr char _ESTILO_PRUEBA_FALLIDA[] = "color: rgb(190, 0, 0); font: bold 10pt;";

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

    const std::pair<const char *, void (TF_Main::*)()> manejadores[] = {
        {"T_Fin_Hilo_Alerta", &TF_Main::T_Fin_Hilo_AlertaTimer},
        {"T_Permitir_Nueva_Alerta", &TF_Main::T_Permitir_Nueva_AlertaTimer},
        {"T_Envio_Alertas_Antiguas", &TF_Main::T_Envio_Alertas_AntiguasTimer},
        {"T_Fin_Hilo_Envio_Alertas_Antiguas", &TF_Main::T_Fin_Hilo_Envio_Alertas_AntiguasTimer},
        {"T_Solicitar_Estado_Alertas_Entregadas", &TF_Main::T_Solicitar_Estado_Alertas_EntregadasTimer},
        {"T_Fin_Hilo_Estado_de_Alertas_Entregadas", &TF_Main::T_Fin_Hilo_Estado_de_Alertas_EntregadasTimer},
        {"T_Solicitar_Confirmaciones", &TF_Main::T_Solicitar_ConfirmacionesTimer},
        {"T_Fin_Hilo_Confirmaciones", &TF_Main::T_Fin_Hilo_ConfirmacionesTimer},
    };
    for (std::size_t i = 0; i < temporizadores.size(); ++i) {
        temporizadores[i] = new QTimer(this);
        temporizadores[i]->setObjectName(QString::fromLatin1(manejadores[i].first));
        connect(temporizadores[i], &QTimer::timeout, this, manejadores[i].second);
    }

    connect(ui->B_Minimizar, &QPushButton::clicked, this, &TF_Main::B_MinimizarClick);
    connect(ui->B_Continuar_Configuracion, &QPushButton::clicked, this,
            &TF_Main::B_Continuar_ConfiguracionClick);
    connect(ui->B_Historico, &QPushButton::clicked, this, &TF_Main::B_HistoricoClick);
    connect(ui->B_Configuracion, &QPushButton::clicked, this, &TF_Main::B_ConfiguracionClick);
    connect(ui->Image1, &QToolButton::clicked, this, &TF_Main::Image1Click);
    connect(ui->B_Salir, &QPushButton::clicked, this, &QWidget::close);
    auto *atajo_log = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), this);
    atajo_log->setContext(Qt::WindowShortcut);
    connect(atajo_log, &QShortcut::activated, this, &TF_Main::Alternar_Log);

    // 2-4. Estado de la lógica, la lista de móviles y ningún trabajador.
    tipo_efectos_main &efectos = *this;
    logica = std::make_unique<Logica_Main>(bd, efectos, memo.get(), led.get(), tipo_registros_main{},
                                           dependencias.reloj, dependencias.fabrica);
    Preparar_Moviles_y_Prueba(bd);
    // 5. La tecla de alerta.
    if (!Interceptar_Tecla(vg_configuracion_alerta_pc.tecla_alerta, _CODIGO_TECLA_ALERTA))
        qCWarning(log_consola, "La tecla de alerta \"%s\" no se ha podido registrar",
                  qUtf8Printable(vg_configuracion_alerta_pc.tecla_alerta));
    // 6. El logotipo.
    Asignar_Imagen_a_TImages(ui->P_General, QStringLiteral("I_Logo01"),
                             vg_configuracion_alertas.logo[1].Imagen());
    // 7-8. Se permite una alerta real; las colas, desde la base de datos.
    logica->FormCreate();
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

void TF_Main::T_Fin_Hilo_AlertaTimer()
{
    Ejecutar<&Logica_Main::T_Fin_Hilo_AlertaTimer>();
}
void TF_Main::T_Permitir_Nueva_AlertaTimer()
{
    Ejecutar<&Logica_Main::T_Permitir_Nueva_AlertaTimer>();
}
void TF_Main::T_Envio_Alertas_AntiguasTimer()
{
    Ejecutar<&Logica_Main::T_Envio_Alertas_AntiguasTimer>();
}
void TF_Main::T_Fin_Hilo_Envio_Alertas_AntiguasTimer()
{
    Ejecutar<&Logica_Main::T_Fin_Hilo_Envio_Alertas_AntiguasTimer>();
}
void TF_Main::T_Solicitar_Estado_Alertas_EntregadasTimer()
{
    Ejecutar<&Logica_Main::T_Solicitar_Estado_Alertas_EntregadasTimer>();
}
void TF_Main::T_Fin_Hilo_Estado_de_Alertas_EntregadasTimer()
{
    Ejecutar<&Logica_Main::T_Fin_Hilo_Estado_de_Alertas_EntregadasTimer>();
}
void TF_Main::T_Solicitar_ConfirmacionesTimer()
{
    Ejecutar<&Logica_Main::T_Solicitar_ConfirmacionesTimer>();
}
void TF_Main::T_Fin_Hilo_ConfirmacionesTimer()
{
    Ejecutar<&Logica_Main::T_Fin_Hilo_ConfirmacionesTimer>();
}

tipo_resultado_alerta TF_Main::L_AlertaClick(QObject *)
{
    const tipo_resultado_alerta resultado = logica->L_AlertaClick();
    Aplicar_Temporizadores();
    return resultado;
}

void TF_Main::Alertas_Renumeradas()
{
    Ejecutar<&Logica_Main::Alertas_Renumeradas>();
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
        Rellenar_SG_Moviles_a_Llamar(ui->SG_Moviles_a_Llamar->Row());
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
    bd_vigilada = &bd;
    bd.Escritura_Terminada = [this](bool correcta) {
        base_datos_escribe = correcta;
        Pedir_Evaluacion_Estado();
    };
    alerta_prueba->Conversacion_Terminada = [this](bool alcanzado) { Conversacion_Terminada(alcanzado); };
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
                &TF_Main::Pedir_Evaluacion_Estado);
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
    Pedir_Evaluacion_Estado();
}

void TF_Main::Pedir_Evaluacion_Estado()
{
    if (evaluacion_pendiente || cerrada)
        return;
    evaluacion_pendiente = true;
    QTimer::singleShot(0, this, [this] {
        if (evaluacion_pendiente)
            Estado_Alarma();
    });
}

tipo_estado_alarma TF_Main::Estado_Alarma()
{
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
    entradas.base_datos_escribe = base_datos_escribe;
    entradas.servidor_alcanzado = servidor_alcanzado;
    entradas.red = tipo_red_estado::Desconocida;
    if (const QNetworkInformation *red = QNetworkInformation::instance()) {
        switch (red->reachability()) {
        case QNetworkInformation::Reachability::Online:
            entradas.red = tipo_red_estado::Conectada;
            break;
        case QNetworkInformation::Reachability::Disconnected:
        case QNetworkInformation::Reachability::Local:
        case QNetworkInformation::Reachability::Site:
            entradas.red = tipo_red_estado::Desconectada;
            break;
        case QNetworkInformation::Reachability::Unknown:
            break;
        }
    }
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
    if (Sesion_Wayland())
        return tipo_tecla_estado::Wayland;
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
    comprobacion_impresora.setFuture(
        QtConcurrent::run([lista = dependencias.impresora_lista, impresora] { return lista(impresora); }));
}

void TF_Main::Conversacion_Terminada(bool alcanzado)
{
    servidor_alcanzado = alcanzado;
    Pedir_Evaluacion_Estado();
}

void TF_Main::Mostrar_Estado_Alarma(const tipo_estado_alarma &estado)
{
    const bool primera = !estado_alarma.has_value();
    if (!primera && *estado_alarma == estado)
        return;
    const QList<tipo_motivo_estado> nuevos = Motivos_Nuevos(primera ? nullptr : &*estado_alarma, estado);
    estado_alarma = estado;

    const QString texto = Texto_Estado_Alarma(estado);
    qCCritical(log_consola, "Estado de la alarma: %s", qUtf8Printable(QString(texto).replace(u'\n', u' ')));
    const QIcon icono = Icono_Programa(estado.armada);
    tray_icon->setIcon(icono);
    tray_icon->setToolTip(QString::fromUtf8(_TEXTO_BANDEJA) + u'\n' + texto);
    setWindowIcon(icono);

    // El logotipo: en color armada; en gris y con borde rojo sin armar.
    const QImage &logo = vg_configuracion_alertas.logo[1].Imagen();
    Asignar_Imagen_a_TImages(ui->P_Inferior, QStringLiteral("I_Logo01_01"),
                             estado.armada ? logo : logo.convertToFormat(QImage::Format_Grayscale8));
    ui->I_Logo01_01->setStyleSheet(estado.armada ? QString()
                                                 : QStringLiteral("border: 3px solid rgb(200, 0, 0);"));

    // El aviso de la consola: cada motivo con lo que hay que hacer.
    QString aviso = QStringLiteral("<b>ALARMA NO ARMADA</b>");
    for (const tipo_motivo_estado &motivo : estado.motivos)
        aviso += QStringLiteral("<br>&bull; <b>%1</b>: %2")
                     .arg(motivo.texto.toHtmlEscaped(), motivo.remedio.toHtmlEscaped());
    ui->L_Estado_Alarma->setText(aviso);
    ui->L_Estado_Alarma->setToolTip(texto);
    ui->L_Estado_Alarma->setVisible(!estado.armada);
    ui->L_Estado_Alarma->raise();

    if (!nuevos.isEmpty()) {
        QStringList motivos;
        for (const tipo_motivo_estado &motivo : nuevos)
            motivos << motivo.texto + QStringLiteral(". ") + motivo.remedio;
        Notificar(QStringLiteral("Orvalis: alarma no armada"), motivos.join(u'\n'));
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

// ---------------------------------------------------------------- lista de móviles y alerta de prueba

void TF_Main::Preparar_Moviles_y_Prueba(TF_Consultas_BD &bd)
{
    TStringGridAvanzado *lista = ui->SG_Moviles_a_Llamar;
    moviles = std::make_unique<Logica_Moviles_a_Llamar>(bd, *lista, vg_datos_cliente);
    moviles->FormCreate();
    Logica_Historico_de_Alertas::Ajustar_Ultima_Columna(*lista);
    // Una pulsación en la rejilla llega a la lógica por su OnClick; la ventana aplica después
    // lo que deja. Dentro de otra llamada (un relleno) aplica esa llamada al acabar.
    lista->OnClick = [this, pulsacion = lista->OnClick](QObject *emisor) {
        if (en_llamada_moviles)
            pulsacion(emisor);
        else
            Llamar_Moviles([&] { pulsacion(emisor); });
    };
    moviles->Desactivar_Controles = [this] {
        Disable_Controles(ui->P_General, controles, nullptr, true, false);
        Enable_Control(ui->P_Moviles, false);
        Enable_Control(ui->P_Inferior, false); // el logotipo no se apaga; sus botones sí
        Enable_Control(ui->P_Detalle_Moviles, true);
    };
    moviles->Restaurar_Controles = [this] { Enable_Controles(controles); };
    moviles->Enfocar_Propietario = [this] {
        if (ui->LE_Propietario->isEnabled() && ui->LE_Propietario->isVisibleTo(this))
            ui->LE_Propietario->setFocus();
    };
    moviles->Solicitar_Confirmaciones = [this](int) {
        logica->Movil_Guardado();
        Aplicar_Temporizadores();
    };
    moviles->Mostrar_Mensaje = [this](const QString &texto) { ::Mostrar_Mensaje(texto, this); };

    Logica_Alerta_Prueba::tipo_fabrica_hilo fabrica;
    if (dependencias.fabrica)
        fabrica = [crear = dependencias.fabrica](
                      tipo_datos_conexion_alerta &datos) -> std::unique_ptr<QThread> { return crear(datos); };
    alerta_prueba =
        std::make_unique<Logica_Alerta_Prueba>(*moviles, vg_datos_cliente, vg_datos_movil, memo.get(),
                                               led.get(), dependencias.reloj, std::move(fabrica));
    alerta_prueba->Añadir_Log = [this](const QString &texto) { Añadir_Log(texto); };
    moviles->Lista_Rellenada = [this] {
        alerta_prueba->Lista_Rellenada();
        Aplicar_Alerta_Prueba();
    };
    T_Fin_Hilo_Alerta_de_Prueba = new QTimer(this);
    T_Fin_Hilo_Alerta_de_Prueba->setObjectName(QStringLiteral("T_Fin_Hilo_Alerta_de_Prueba"));
    connect(T_Fin_Hilo_Alerta_de_Prueba, &QTimer::timeout, this, &TF_Main::T_Fin_Hilo_Alerta_de_PruebaTimer);
    T_Permitir_Nueva_Alerta_de_Prueba = new QTimer(this);
    T_Permitir_Nueva_Alerta_de_Prueba->setObjectName(QStringLiteral("T_Permitir_Nueva_Alerta_de_Prueba"));
    connect(T_Permitir_Nueva_Alerta_de_Prueba, &QTimer::timeout, this,
            &TF_Main::T_Permitir_Nueva_Alerta_de_PruebaTimer);

    connect(ui->B_Nuevo_Movil, &QPushButton::clicked, this, &TF_Main::B_Nuevo_MovilClick);
    connect(ui->B_Modificar_Movil, &QPushButton::clicked, this, &TF_Main::B_Modificar_MovilClick);
    connect(ui->B_Insertar_Movil, &QPushButton::clicked, this, &TF_Main::B_Insertar_MovilClick);
    connect(ui->B_No_Insertar_Movil, &QPushButton::clicked, this, &TF_Main::B_No_Insertar_MovilClick);
    connect(ui->B_Eliminar_Movil, &QPushButton::clicked, this, &TF_Main::B_Eliminar_MovilClick);
    connect(ui->LE_Propietario, &QLineEdit::editingFinished, this, &TF_Main::LE_PropietarioExit);
    // Solo lo que escribe el usuario: poner el texto desde la lista no cuenta como cambio.
    connect(ui->LE_Celular, &QLineEdit::textEdited, this, &TF_Main::LE_CelularChange);
    connect(ui->LE_Celular, &QLineEdit::editingFinished, this, &TF_Main::LE_CelularExit);
    ui->S_Alerta_de_Prueba->installEventFilter(this);
    ui->L_Alerta_de_Prueba->installEventFilter(this);
    Aplicar_Moviles();
    Aplicar_Alerta_Prueba();
}

void TF_Main::Llamar_Moviles(const std::function<void()> &llamada)
{
    if (en_llamada_moviles)
        return;
    en_llamada_moviles = true;
    moviles->detalle.propietario = ui->LE_Propietario->text();
    moviles->detalle.celular = ui->LE_Celular->text();
    moviles->detalle.activado = ui->RG_Activado_NO->isChecked() ? _RG_ACTIVADO__NO : _RG_ACTIVADO__SI;
    llamada();
    Aplicar_Moviles();
    en_llamada_moviles = false;
}

void TF_Main::Aplicar_Moviles()
{
    const tipo_detalle_movil &detalle = moviles->detalle;
    if (ui->LE_Propietario->text() != detalle.propietario)
        ui->LE_Propietario->setText(detalle.propietario);
    if (ui->LE_Celular->text() != detalle.celular)
        ui->LE_Celular->setText(detalle.celular);
    (detalle.activado == _RG_ACTIVADO__NO ? ui->RG_Activado_NO : ui->RG_Activado_SI)->setChecked(true);
    ui->LE_Celular->setStyleSheet(moviles->celular_amarillo ? QStringLiteral("background-color: yellow;")
                                                            : QString());
    ui->P_Detalle_Moviles->setEnabled(moviles->P_Detalle_Moviles);
    const tipo_botones_moviles &botones = moviles->botones;
    ui->B_Nuevo_Movil->setEnabled(botones.B_Nuevo_Movil);
    ui->B_Modificar_Movil->setEnabled(botones.B_Modificar_Movil);
    ui->B_Insertar_Movil->setEnabled(botones.B_Insertar_Movil);
    ui->B_No_Insertar_Movil->setEnabled(botones.B_No_Insertar_Movil);
    ui->B_Eliminar_Movil->setEnabled(botones.B_Eliminar_Movil);
    // Al salir de la edición los controles vuelven al estado guardado al entrar; la marca de la
    // prueba sigue a su cuenta atrás, que ha podido acabar mientras tanto.
    Aplicar_Alerta_Prueba();
}

void TF_Main::Aplicar_Alerta_Prueba()
{
    const bool habilitada = alerta_prueba->marca_habilitada && !moviles->Editando();
    for (QLabel *marca : {ui->S_Alerta_de_Prueba, ui->L_Alerta_de_Prueba}) {
        marca->setVisible(alerta_prueba->marca_visible);
        marca->setEnabled(habilitada);
    }
    ui->L_Alerta_de_Prueba->setText(alerta_prueba->L_Alerta_de_Prueba);
    const QString &resultado = alerta_prueba->resultado;
    ui->L_Resultado_Alerta_de_Prueba->setText(resultado);
    ui->L_Resultado_Alerta_de_Prueba->setStyleSheet(QString::fromLatin1(
        resultado == QString::fromUtf8(_TEXTO_PRUEBA_ENTREGADA) ? _ESTILO_PRUEBA_ENTREGADA
                                                                : _ESTILO_PRUEBA_FALLIDA));
    ui->L_Resultado_Alerta_de_Prueba->setVisible(!resultado.isEmpty());
    const std::pair<QTimer *, const tipo_temporizador_logica &> temporizadores_prueba[] = {
        {T_Fin_Hilo_Alerta_de_Prueba, alerta_prueba->T_Fin_Hilo_Alerta_de_Prueba},
        {T_Permitir_Nueva_Alerta_de_Prueba, alerta_prueba->T_Permitir_Nueva_Alerta_de_Prueba},
    };
    for (const auto &[temporizador, estado] : temporizadores_prueba) {
        if (!estado.activo)
            temporizador->stop();
        else if (!temporizador->isActive() || temporizador->interval() != estado.intervalo)
            temporizador->start(estado.intervalo);
    }
}

void TF_Main::Rellenar_SG_Moviles_a_Llamar(int fila_a_seleccionar)
{
    Llamar_Moviles([&] { moviles->Rellenar_SG_Moviles_a_Llamar(fila_a_seleccionar); });
}
void TF_Main::SG_Moviles_a_LlamarClick()
{
    Llamar_Moviles([this] { moviles->SG_Moviles_a_LlamarClick(); });
}
void TF_Main::B_Nuevo_MovilClick()
{
    Llamar_Moviles([this] { moviles->B_Nuevo_MovilClick(); });
}
void TF_Main::B_Modificar_MovilClick()
{
    Llamar_Moviles([this] { moviles->B_Modificar_MovilClick(); });
}
void TF_Main::B_Insertar_MovilClick()
{
    Llamar_Moviles([this] { moviles->B_Insertar_MovilClick(); });
}
void TF_Main::B_No_Insertar_MovilClick()
{
    Llamar_Moviles([this] { moviles->B_No_Insertar_MovilClick(); });
}
void TF_Main::B_Eliminar_MovilClick()
{
    Llamar_Moviles([this] { moviles->B_Eliminar_MovilClick(); });
}
void TF_Main::LE_PropietarioExit()
{
    Llamar_Moviles([this] { moviles->LE_PropietarioExit(); });
}
void TF_Main::LE_CelularChange()
{
    Llamar_Moviles([this] { moviles->LE_CelularChange(); });
}
void TF_Main::LE_CelularExit()
{
    Llamar_Moviles([this] { moviles->LE_CelularExit(); });
}

void TF_Main::L_Alerta_de_PruebaClick()
{
    alerta_prueba->L_Alerta_de_PruebaClick();
    Aplicar_Alerta_Prueba();
}
void TF_Main::T_Fin_Hilo_Alerta_de_PruebaTimer()
{
    alerta_prueba->T_Fin_Hilo_Alerta_de_PruebaTimer();
    Aplicar_Alerta_Prueba();
}
void TF_Main::T_Permitir_Nueva_Alerta_de_PruebaTimer()
{
    alerta_prueba->T_Permitir_Nueva_Alerta_de_PruebaTimer();
    Aplicar_Alerta_Prueba();
}

// La marca de la alerta de prueba y su texto responden a la pulsación como un botón.
bool TF_Main::eventFilter(QObject *objeto, QEvent *evento)
{
    if ((objeto == ui->S_Alerta_de_Prueba || objeto == ui->L_Alerta_de_Prueba) &&
        evento->type() == QEvent::MouseButtonRelease) {
        const auto *raton = static_cast<QMouseEvent *>(evento);
        auto *marca = static_cast<QWidget *>(objeto);
        if (raton->button() == Qt::LeftButton && marca->isEnabled() &&
            marca->rect().contains(raton->position().toPoint()))
            L_Alerta_de_PruebaClick();
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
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
        Rellenar_SG_Moviles_a_Llamar(ui->SG_Moviles_a_Llamar->FixedRows());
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
    if (!evento->spontaneous() && !cerrada) {
        logica->FormHide(En_Bandeja());
        Aplicar_Temporizadores();
    }
}

void TF_Main::B_MinimizarClick()
{
    if (dependencias.hay_bandeja()) {
        tray_icon->show();
        hide();
        return;
    }
    // Sin bandeja (GNOME): a la barra de tareas.
    minimizada_en_barra = true;
    logica->FormHide(true);
    Aplicar_Temporizadores();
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

void TF_Main::B_HistoricoClick()
{
    Mostrar_Otra(Mostrar_Historico);
}
void TF_Main::B_ConfiguracionClick()
{
    Mostrar_Otra(Mostrar_Configuracion);
}
void TF_Main::Image1Click()
{
    Mostrar_Otra(Mostrar_Informacion);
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
    alerta_prueba->Pedir_Fin();
    logica->Cerrar();
    alerta_prueba->Cerrar();
    Aplicar_Temporizadores();
    Aplicar_Alerta_Prueba();
    // 7-8. El bucle de mensajes termina; tras una actualización, el programa arranca la versión
    // nueva cuando ya ha soltado la base de datos y el cerrojo.
    if (Terminar_Aplicacion)
        Terminar_Aplicacion();
    else
        QCoreApplication::quit();
}
