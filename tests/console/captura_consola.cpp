// Captura de la consola para la documentación: una instalación nueva con los datos del
// cliente completos, la ventana principal mostrada y su imagen en el fichero pedido.
//   xvfb-run -a captura_consola docs/consola.png [guia|moviles|no_armada]
//   xvfb-run -a captura_consola docs/consola_recibida.png recibida docs/bandeja_recibida.png
// "moviles": con tres celulares en la lista, en estados distintos.
// "no_armada": los mismos, uno de ellos dañado, y la impresora del cajón sin aceptar trabajos.
// "recibida": los mismos; se pulsa la alerta y el primero la recibe: la consola con la marca en
// el logotipo y, en el segundo fichero, el icono de la bandeja sin y con la marca y su sugerencia.
// Los servidores de prueba escuchan en 127.0.0.186 y contestan con lo que ya dice la lista.

#include "Ayudas_Consola.h"
#include "Panel_Botones_SG.h"
#include "SGridAvanzado.h"
#include "main.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

// La bandeja como se ve: una franja del panel con el icono sin marca y con ella, y la sugerencia
// del icono debajo, con los colores de las sugerencias del sistema.
QImage Captura_Bandeja(const QIcon &sin_marca, const QIcon &con_marca, const QString &sugerencia)
{
    QWidget muestra;
    muestra.setStyleSheet(QStringLiteral("background: #2b2b2b;"));
    auto *columnas = new QHBoxLayout(&muestra);
    for (const auto &[icono, texto] :
         {std::pair{&sin_marca, "sin alerta"}, std::pair{&con_marca, "recibida"}}) {
        auto *columna = new QVBoxLayout;
        auto *dibujo = new QLabel;
        dibujo->setPixmap(icono->pixmap(32));
        dibujo->setAlignment(Qt::AlignCenter);
        auto *pie = new QLabel(QString::fromUtf8(texto));
        pie->setStyleSheet(QStringLiteral("color: #dddddd;"));
        pie->setAlignment(Qt::AlignCenter);
        columna->addWidget(dibujo);
        columna->addWidget(pie);
        columnas->addLayout(columna);
    }
    auto *globo = new QLabel(sugerencia);
    globo->setStyleSheet(
        QStringLiteral("background: #ffffdc; color: black; border: 1px solid #777; padding: 4px;"));
    columnas->addWidget(globo);
    muestra.adjustSize();
    return muestra.grab().toImage();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication aplicacion(argc, argv);
    if (argc < 2) {
        qCritical("uso: captura_consola FICHERO.png [guia|moviles|no_armada|recibida BANDEJA.png]");
        return 2;
    }
    const bool con_guia = argc > 2 && qstrcmp(argv[2], "guia") == 0;
    const bool no_armada = argc > 2 && qstrcmp(argv[2], "no_armada") == 0;
    const bool recibida = argc > 3 && qstrcmp(argv[2], "recibida") == 0;
    const bool con_moviles = no_armada || recibida || (argc > 2 && qstrcmp(argv[2], "moviles") == 0);
    tipo_base_prueba base;
    QString error;
    if (!base.Instalar(error) || !base.Arrancar(error)) {
        qCritical("%s", qUtf8Printable(error));
        return 1;
    }
    const QString direccion = QStringLiteral("127.0.0.186");
    tipo_escenario escenario;
    escenario.moviles[QStringLiteral("600123456")].acepta = _CLIENTE_MOVIL__ACEPTA_ALERTAS;
    escenario.moviles[QStringLiteral("600123456")].entregas = {{_ESTADO_LDALERTA__AVISADO, 0}};
    escenario.moviles[QStringLiteral("34655987654")].acepta =
        _CLIENTE_MOVIL__PENDIENTE_DE_CONFIRMAR_SI_ACEPTA_ALERTAS;
    escenario.moviles[QStringLiteral("611222333")].acepta = _CLIENTE_MOVIL__NO_ACEPTA_ALERTAS;
    tipo_servidores_en_marcha servidores(direccion, escenario);
    if (!servidores.escuchando) {
        qCritical("%s", qUtf8Printable(servidores.error));
        return 1;
    }
    Fijar_Direcciones(direccion, direccion);
    vg_datos_cliente.nombre = QStringLiteral("Farmacia Núñez");
    vg_datos_cliente.direccion = QStringLiteral("C/ Mayor 1");
    vg_datos_movil.numero_de_movil = {QStringLiteral("+34600000001"), QStringLiteral("600000001")};
    if (con_moviles) {
        const tipo_al_moviles_a_llamar moviles[] = {
            {0, QStringLiteral("Carmen Núñez"), QStringLiteral("600123456"), 1, 1, 0},
            {0, QStringLiteral("Javier (encargado)"), QStringLiteral("34655987654"), 0, 1, 0},
            {0, QStringLiteral("Lucía Martín"), QStringLiteral("611222333"), -1, 0, 0},
        };
        for (tipo_al_moviles_a_llamar movil : moviles)
            if (!base.bd->Insertar_T_AL_Moviles_a_Llamar(movil, true))
                return 1;
    }
    TF_Main::tipo_dependencias dependencias;
    QDateTime ahora(QDate(2026, 3, 14), QTime(10, 41, 50));
    dependencias.reloj = [&ahora] { return ahora; };
    dependencias.hay_bandeja = [] { return false; };
    dependencias.notificar = [](const QString &, const QString &) {};
    if (no_armada) {
        // Una fila cambiada sin volver a firmarla, y la impresora detenida.
        tipo_consulta_bd consulta(base.bd->Conexion());
        if (!Ejecutar_Sentencia(consulta, QStringLiteral("UPDATE AL_Moviles_a_Llamar SET movil = '611222334' "
                                                         "WHERE movil = '611222333'")))
            return 1;
        consulta.consulta.finish();
        base.bd->Conexion().Commit();
        vg_configuracion_alerta_pc.nombre_impresora_POS = QStringLiteral("TM-T20");
        dependencias.impresora_lista = [](const QString &) { return false; };
    }
    TF_Main ventana(*base.bd, dependencias);
    ventana.Terminar_Aplicacion = [] {};
    // Las otras ventanas, como las conecta el programa: sus botones habilitados.
    ventana.Mostrar_Historico = ventana.Mostrar_Configuracion = ventana.Mostrar_Informacion = [] {};
    ventana.show();
    if (!con_guia)
        ventana.B_Continuar_ConfiguracionClick();
    if (recibida) {
        ventana.Estado_Alarma();
        const QIcon sin_marca = ventana.TrayIcon()->icon();
        ahora = ahora.addSecs(10);
        ventana.L_AlertaClick(nullptr);
        if (!Esperar_Fin_Hilo(ventana.Logica(), tipo_temporizador_main::T_Fin_Hilo_Alerta,
                              &Logica_Main::T_Fin_Hilo_AlertaTimer))
            return 1;
        ahora = ahora.addSecs(10);
        ventana.Logica().T_Solicitar_Estado_Alertas_EntregadasTimer();
        if (!Esperar_Fin_Hilo(ventana.Logica(),
                              tipo_temporizador_main::T_Fin_Hilo_Estado_de_Alertas_Entregadas,
                              &Logica_Main::T_Fin_Hilo_Estado_de_Alertas_EntregadasTimer))
            return 1;
        ventana.Estado_Alarma();
        if (!Captura_Bandeja(sin_marca, ventana.TrayIcon()->icon(), ventana.TrayIcon()->toolTip())
                 .save(QString::fromLocal8Bit(argv[3])))
            return 1;
    }
    QTimer::singleShot(500, &aplicacion, [&] {
        const bool guardada = ventana.grab().save(QString::fromLocal8Bit(argv[1]));
        ventana.Cerrar_Consola();
        aplicacion.exit(guardada ? 0 : 1);
    });
    return aplicacion.exec();
}
