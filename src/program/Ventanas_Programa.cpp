#include "Ventanas_Programa.h"

#include "Ajustes_Instalacion.h"
#include "Anuncios.h"
#include "Arranque_BD.h"
#include "Consultas_BD.h"
#include "Copias_Automaticas.h"
#include "Entrada.h"
#include "Formulario_Configuracion.h"
#include "Gestion_de_Aplicacion.h"
#include "Gestion_de_Ficheros.h"
#include "Historico_de_Alertas.h"
#include "Informacion.h"
#include "Logica_Primero_MainForm.h"
#include "Main_Actualizaciones_Alerta.h"
#include "Mensajes_Usuario.h"
#include "NXA_Servidores_de_Alerta.h"
#include "Primero_MainForm.h"
#include "Recoger_Datos_de_Cliente.h"
#include "Registro.h"
#include "Registro_Diagnostico.h"
#include "Senales_Sesion.h"
#include "main.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <thread>

namespace {

// Lo que se espera a una base de datos que otro proceso tiene abierta, y cada cuánto se mira.
constexpr qint64 _ESPERA_BASE_EN_USO = 15000;     // ms
constexpr unsigned long _PAUSA_BASE_EN_USO = 250; // ms

// La copia al salir no alarga el cierre más de la mitad del plazo de un fin de sesión.
constexpr std::chrono::milliseconds _PLAZO_COPIA_AL_SALIR{_PLAZO_FIN_SESION_MS / 2};

// La fecha de una copia de seguridad para el usuario, en la hora local.
QString Fecha_Copia(const QDateTime &momento)
{
    return momento.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// Una ventana creada después del arranque, ya con el título de todas.
template <class V, class... A> std::unique_ptr<V> Nueva_Ventana(A &&...argumentos)
{
    auto ventana = std::make_unique<V>(std::forward<A>(argumentos)...);
    ventana->setWindowTitle(vg_configuracion_alerta_pc.nombre_de_todos_los_caption_de_los_formularios);
    return ventana;
}

} // namespace

tipo_ventanas_programa::tipo_ventanas_programa() = default;

tipo_ventanas_programa::~tipo_ventanas_programa()
{
    // En el orden inverso al de creación.
    copias.reset();
    registro.reset();
    anuncios.reset();
    actualizaciones.reset();
    entrada.reset();
    main.reset();
    historico.reset();
    informacion.reset();
    recoger_datos.reset();
    consultas.reset();
    configuracion.reset();
    primero.reset();
}

bool tipo_ventanas_programa::Crear(QString &error)
{
    primero = std::make_unique<TF_Primero_MainForm>();
    configuracion = std::make_unique<TF_Configuracion>();
    consultas = std::make_unique<TF_Consultas_BD>();
    // Mientras se abre la base, otro hilo lee las letras del sistema, que la primera ventana
    // necesita para medir sus textos: el arranque no espera una cosa tras otra. Se une a este
    // al salir de aquí.
    const std::jthread letras([] { QFontDatabase::families(); });
    // Tras una actualización, la copia anterior puede tener aún la base abierta unos segundos.
    QElapsedTimer reloj;
    reloj.start();
    bool restauracion_probada = false;
    while (!Arrancar_Base_de_Datos(*consultas, vg_ajustes_instalacion, *configuracion, error)) {
        if (!consultas->Base_en_Uso() && !restauracion_probada) {
            restauracion_probada = true;
            if (Restaurar_si_Danada(error)) {
                error.clear();
                continue;
            }
        }
        if (!consultas->Base_en_Uso() || reloj.elapsed() > _ESPERA_BASE_EN_USO || Fin_Sesion_Pedida())
            return false;
        qCInfo(log_consola, "La base de datos está en uso por otro proceso; se vuelve a intentar");
        QThread::msleep(_PAUSA_BASE_EN_USO);
        error.clear();
    }
    // Los programas que apartó una actualización: la versión nueva ya arrancó y tiene su base.
    // Casi nunca hay ninguno: se buscan por su prefijo y solo si hay alguno se borran por su
    // patrón, que se compila como expresión regular (medio mega de memoria para nada).
    const QFileInfo programa(QCoreApplication::applicationFilePath());
    const QString prefijo = Prefijo_Programas_Apartados(programa.fileName());
    QDirIterator carpeta(programa.absolutePath(), QDir::Files | QDir::Hidden | QDir::System);
    bool hay_apartados = false;
    while (!hay_apartados && carpeta.hasNext())
        hay_apartados = carpeta.nextFileInfo().fileName().startsWith(prefijo);
    if (hay_apartados)
        Borrar_Ficheros(programa.absolutePath() + QLatin1Char('/'),
                        Patron_Programas_Apartados(programa.fileName()), false);
    Rellenar_Direcciones_Servidores();
    copias = std::make_unique<tipo_copias_automaticas>(vg_ajustes_instalacion.ubicacion_base_datos(),
                                                       vg_ajustes_instalacion.usuario_base_datos,
                                                       vg_ajustes_instalacion.contrasena_base_datos);
    copias->Arrancar();

    main = std::make_unique<TF_Main>(*consultas);
    actualizaciones = std::make_unique<TF_Main_Actualizaciones_Alerta>(*consultas);

    Conectar();
    return true;
}

bool tipo_ventanas_programa::Restaurar_si_Danada(QString &error)
{
    const tipo_ubicacion_base_datos ubicacion = vg_ajustes_instalacion.ubicacion_base_datos();
    if (!ubicacion.embebida())
        return false;
    const tipo_base_a_copiar base{ubicacion.fichero, vg_ajustes_instalacion.usuario_base_datos,
                                  vg_ajustes_instalacion.contrasena_base_datos};
    const std::optional<tipo_fallo_apertura> fallo = Probar_Apertura_BD(base);
    if (!fallo || !fallo->dañada)
        return false;
    qCCritical(log_consola, "La base de datos %s está dañada: %s", qPrintable(ubicacion.fichero),
               qPrintable(fallo->texto));
    restauracion = Restaurar_Base_Danada(base, QDateTime::currentDateTimeUtc());
    if (restauracion.restaurada) {
        qCCritical(log_consola,
                   "Base de datos restaurada de la copia de seguridad del %s; la dañada está en %s",
                   qPrintable(Fecha_Copia(restauracion.momento)), qPrintable(restauracion.apartada));
        return true;
    }
    error_critico = true;
    error += restauracion.apartada.isEmpty()
                 ? QStringLiteral("\n\nLa base de datos está dañada y no se ha podido apartar.")
                 : QStringLiteral("\n\nLa base de datos está dañada y no hay ninguna copia de seguridad que "
                                  "se pueda restaurar. La base dañada se ha apartado en %1.")
                       .arg(restauracion.apartada);
    return false;
}

void tipo_ventanas_programa::Mostrar(QWidget *ventana)
{
    ventana->show();
    ventana->raise();
    ventana->activateWindow();
    // Otra pantalla a la vista puede cambiar el estado de la alarma.
    main->Pedir_Evaluacion_Estado();
}

void tipo_ventanas_programa::Conectar()
{
    primero->Tecla_Alerta = [this](QObject *emisor) { return main->L_AlertaClick(emisor); };
    primero->Consultar_Estado = [this] { return main->Estado_Alarma(); };
    primero->Consultar_Ultima_Alerta = [this] { return Texto_Ultima_Alerta(main->Logica().Ultima_Alerta()); };
    // Registrado (la primera regla del arranque no lleva al registro) y con los datos del cliente.
    main->Datos_Completos = [] {
        return Primera_Ventana(vg_datos_cliente, vg_datos_movil, vg_datos_enviar_alertas, true) !=
                   tipo_primera_ventana::Registro &&
               TF_Entrada::Tenemos_Todos_los_Datos();
    };
    // La pantalla de configuración suelta la tecla de alerta; sigue activa mientras se oculta
    // para la prueba de la tecla, y entonces la consola no debe volver a tomarla. La de
    // registro no la suelta: con identidad, datos y móviles la alerta sale también desde ella.
    main->Pantalla_de_Datos_Visible = [this] {
        return recoger_datos != nullptr && recoger_datos->Pantalla_Activa();
    };
    // La tecla en prueba solo la registra la pantalla de datos, que entonces ya existe.
    primero->Tecla_Prueba = [this](QObject *) {
        if (recoger_datos != nullptr)
            recoger_datos->T_ProbarTimer(true);
    };
    // Con la pantalla de configuración a la vista no sale ninguna alerta; en su prueba, la
    // petición es la tecla probada.
    primero->Situacion_Alerta = [this] {
        tipo_situacion_alerta situacion;
        situacion.pantalla_de_datos_activa = recoger_datos != nullptr && recoger_datos->Pantalla_Activa();
        situacion.prueba_de_tecla_en_marcha = recoger_datos != nullptr && recoger_datos->Prueba_en_Marcha();
        situacion.alerta_permitida = vg_datos_enviar_alertas.permitir_nueva_alerta_real;
        return situacion;
    };
    primero->Restaurar = [this] { return main->Restaurar_Aplicacion(); };
    primero->Salir = [this] { Cerrar(); };

    main->Mostrar_Historico = [this] { Mostrar(&Historico()); };
    main->Mostrar_Configuracion = [this] { Mostrar(&Recoger_Datos()); };
    main->Mostrar_Informacion = [this] { Mostrar(&Informacion()); };
    main->Mostrar_Entrada = [this] { Mostrar(&Entrada()); };
    main->Quitar_Canal = [] { Retirar_Ventana(); };
    main->Quitar_Filtro_Mensajes = [this] { primero->Quitar_Filtro(); };

    // Un anuncio recibido antes de que exista su ventana la crea: lo muestra cuando toca.
    actualizaciones->Asignar_Anuncio = [this](const tipo_al_anuncios &anuncio) {
        Anuncios().Asignar_Anuncio(anuncio);
    };
    // Las listas solo las espera la pantalla que las pidió, que entonces ya existe.
    actualizaciones->Fin_Solicitud_Paises = [this](bool ha_conectado) {
        if (registro != nullptr)
            registro->Fin_Solicitud_Paises(ha_conectado);
    };
    actualizaciones->Fin_Solicitud_Sectores = [this](bool ha_conectado) {
        if (recoger_datos != nullptr)
            recoger_datos->Fin_Solicitud_Sectores(ha_conectado);
    };
    actualizaciones->Solicitud_Paises_Rechazada = [this] {
        if (registro != nullptr)
            registro->Solicitud_Paises_Rechazada();
    };
    actualizaciones->Solicitud_Sectores_Rechazada = [this] {
        if (recoger_datos != nullptr)
            recoger_datos->Solicitud_Sectores_Rechazada();
    };
    // Tras instalar una versión, el programa se cierra solo en cuanto nadie lo está usando y
    // ninguna alerta está en camino: la versión nueva toma el relevo vigilada por esta.
    actualizaciones->Alerta_en_Camino = [this] { return main->Logica().Alerta_en_Camino(); };
    actualizaciones->Seguimiento_Pendiente = [this] { return main->Logica().Seguimiento_Pendiente(); };
    actualizaciones->Dar_Paso_Version_Nueva = [this] { Cerrar(); };
}

TF_Recoger_Datos_de_Cliente &tipo_ventanas_programa::Recoger_Datos()
{
    if (recoger_datos == nullptr) {
        recoger_datos = Nueva_Ventana<TF_Recoger_Datos_de_Cliente>(*consultas);
        recoger_datos->Mostrar_Main = [this] { Mostrar(main.get()); };
        recoger_datos->Solicitud_Listado = [this](std::int16_t datos) {
            actualizaciones->Solicitud_Listado(datos);
        };
        recoger_datos->Lanzar_Actualizacion = [this] { actualizaciones->Lanzar_Actualizacion(); };
    }
    return *recoger_datos;
}

TF_Informacion &tipo_ventanas_programa::Informacion()
{
    if (informacion == nullptr) {
        informacion = Nueva_Ventana<TF_Informacion>();
        informacion->Mostrar_Main = [this] { Mostrar(main.get()); };
    }
    return *informacion;
}

TF_Historico_de_Alertas &tipo_ventanas_programa::Historico()
{
    if (historico == nullptr) {
        historico = Nueva_Ventana<TF_Historico_de_Alertas>(*consultas);
        historico->Mostrar_Main = [this] { Mostrar(main.get()); };
    }
    return *historico;
}

TF_Entrada &tipo_ventanas_programa::Entrada()
{
    if (entrada == nullptr) {
        entrada = Nueva_Ventana<TF_Entrada>();
        entrada->Mostrar_Main = [this] { Mostrar(main.get()); };
        // Escape en la entrada: a la bandeja, donde la hay; su icono la devuelve (con contraseña).
        entrada->Mostrar_Icono_Bandeja = [this] {
            if (!QSystemTrayIcon::isSystemTrayAvailable() || main->TrayIcon() == nullptr)
                return false;
            main->TrayIcon()->show();
            return true;
        };
        entrada->Mostrar_Recoger_Datos_de_Cliente = [this] { Mostrar(&Recoger_Datos()); };
    }
    return *entrada;
}

TF_Anuncios &tipo_ventanas_programa::Anuncios()
{
    if (anuncios == nullptr)
        anuncios = Nueva_Ventana<TF_Anuncios>(*consultas);
    return *anuncios;
}

TF_Registro &tipo_ventanas_programa::Registro()
{
    if (registro == nullptr) {
        registro = Nueva_Ventana<TF_Registro>(*consultas);
        registro->Solicitud_Listado = [this](std::int16_t datos) {
            actualizaciones->Solicitud_Listado(datos);
        };
        registro->Mostrar_Recoger_Datos_de_Cliente = [this] { Mostrar(&Recoger_Datos()); };
        registro->Alertas_Renumeradas = [this] { main->Alertas_Renumeradas(); };
        registro->Salir_Programa = [this] { Cerrar(); };
    }
    return *registro;
}

void tipo_ventanas_programa::Mostrar_Primera_Ventana()
{
    for (QWidget *ventana : QApplication::topLevelWidgets())
        ventana->setWindowTitle(vg_configuracion_alerta_pc.nombre_de_todos_los_caption_de_los_formularios);
    // El aviso de arranque oculto solo se puede leer una vez.
    const tipo_arranque_visible arranque =
        Arranque_Visible(Primera_Ventana(vg_datos_cliente, vg_datos_movil, vg_datos_enviar_alertas,
                                         TF_Entrada::Tenemos_Todos_los_Datos()),
                         Primera_Ventana_Oculta());
    QWidget *primera = nullptr;
    switch (arranque.ventana) {
    case tipo_primera_ventana::Registro:
        primera = &Registro();
        break;
    case tipo_primera_ventana::Entrada:
        primera = &Entrada();
        break;
    case tipo_primera_ventana::Main:
        primera = main.get();
        break;
    case tipo_primera_ventana::Recoger_Datos_de_Cliente:
        primera = &Recoger_Datos();
        break;
    }
    // Tras una actualización el programa vuelve a arrancar sin mostrarse: la consola espera
    // en la bandeja (o minimizada), y su vuelta pasa por la contraseña si la hay.
    if (arranque.en_bandeja)
        main->B_MinimizarClick();
    else
        Mostrar(primera);
    QTimer::singleShot(0, primera, [primera] {
        qCInfo(log_consola, "Primera ventana mostrada: %s", qPrintable(primera->objectName()));
    });
    QTimer::singleShot(0, main.get(), [this] { Anuncios(); });
    if (restauracion.restaurada) {
        const QString fecha = Fecha_Copia(restauracion.momento);
        main->Aviso_Copia_Restaurada(fecha);
        Mostrar_Aviso_Critico(
            QStringLiteral(
                "La base de datos estaba dañada y se ha restaurado la copia de seguridad del %1.\n\n"
                "Lo que se guardó después de esa copia puede faltar: cambios en la lista de "
                "móviles, en los datos del cliente o en la configuración, y las alertas de "
                "después en el histórico (las que llegaron al servidor están en el servicio). "
                "Compruébelo y avise al servicio técnico.\n\nLa base dañada se ha guardado en %2.")
                .arg(fecha, restauracion.apartada),
            main.get(), [this] { main->Aviso_Copia_Restaurada({}); });
    }
}

void tipo_ventanas_programa::Cerrar()
{
    main->Cerrar_Consola();
}

void tipo_ventanas_programa::Copia_al_Salir()
{
    if (copias)
        copias->Copia_al_Salir(_PLAZO_COPIA_AL_SALIR);
}
