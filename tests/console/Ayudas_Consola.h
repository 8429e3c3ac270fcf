#pragma once
// Piezas comunes de las pruebas de la consola: una instalación real con el motor embebido,
// los servidores de prueba en una dirección propia y unos efectos de ventana que anotan lo
// que la lógica pide.

#include "Ayudas_Hilos.h"
#include "Base_de_Pruebas.h"
#include "Logica_Main.h"
#include "Qt_en_Pruebas.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>
#include <QTimer>

class tipo_efectos_prueba : public tipo_efectos_main {
public:
    QStringList lineas;
    QStringList cajones;
    bool editando = false;
    bool bandeja = false;
    int refrescos = 0;
    int conversaciones_terminadas = 0;
    QStringList avisos;
    QList<bool> conversaciones;        // si cada conversación terminada tuvo una respuesta válida
    tipo_servidores_estado servidores; // lo que las conversaciones dicen del servidor

    void Añadir_Log(const QString &texto) override { lineas.append(texto); }
    void Abrir_Cajon(const QString &impresora) override { cajones.append(impresora); }
    bool Editando_Moviles() const override { return editando; }
    void Refrescar_Moviles() override { ++refrescos; }
    bool En_Bandeja() const override { return bandeja; }
    void Trabajador_Terminado() override { ++conversaciones_terminadas; }
    void Avisar_Usuario(const QString &texto) override { avisos.append(texto); }
    void Conversacion_Terminada(const tipo_datos_conexion_alerta &datos) override
    {
        conversaciones.append(datos.entregada_a_servidor);
        Anotar_Conversacion(servidores, datos);
    }
};

// Llama al manejador de un temporizador de fin de trabajador hasta que lo apaga (el
// trabajador ha acabado y se han aplicado sus resultados).
inline bool Esperar_Fin_Hilo(Logica_Main &logica, tipo_temporizador_main temporizador,
                             void (Logica_Main::*manejador)(), int milisegundos = 30000)
{
    QElapsedTimer reloj;
    reloj.start();
    while (logica.Temporizador(temporizador).activo) {
        (logica.*manejador)();
        if (!logica.Temporizador(temporizador).activo)
            return true;
        if (reloj.elapsed() > milisegundos)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
    return true;
}

// Lo que hace un temporizador de una ventana cuando salta, sin esperarlo: su manejador y lo
// que la ventana aplica después.
inline void Disparar(QTimer *temporizador)
{
    ASSERT_NE(temporizador, nullptr);
    EXPECT_TRUE(QMetaObject::invokeMethod(temporizador, "timeout"));
}

// Los números de un mensaje anotado por los servidores de prueba.
inline QStringList Numeros_Mensaje(const QJsonObject &mensaje)
{
    QStringList numeros;
    for (const auto &numero : mensaje.value(QStringLiteral("numeros")).toArray())
        numeros.append(numero.toString());
    return numeros;
}

// Instalación con los datos del cliente completos, su dirección de servidores y un reloj
// que la prueba mueve.
class tipo_prueba_consola : public tipo_prueba_con_base {
protected:
    explicit tipo_prueba_consola(const char *direccion) : direccion(QString::fromLatin1(direccion)) {}

    void SetUp() override
    {
        tipo_prueba_con_base::SetUp();
        Fijar_Identidad_PC();
        Fijar_Direcciones(direccion, direccion);
        vg_configuracion_alerta_pc.nombre_impresora_POS = QStringLiteral("orvalis-consola-cajon");
        vg_datos_enviar_alertas.permitir_nueva_alerta_real = true;
    }

    std::unique_ptr<Logica_Main> Crear_Logica()
    {
        auto logica = std::make_unique<Logica_Main>(bd(), efectos, nullptr, nullptr, tipo_registros_main{},
                                                    [this] { return ahora; });
        logica->FormCreate();
        return logica;
    }

    std::int32_t Añadir_Movil(const QString &numero, std::int32_t activado = 1, std::int16_t acepta = 0)
    {
        tipo_al_moviles_a_llamar movil;
        movil.id_movil_a_llamar = 0;
        movil.propietario = QStringLiteral("Dueño de ") + numero;
        movil.movil = numero;
        movil.activado = activado;
        movil.acepta_alertas = acepta;
        EXPECT_TRUE(bd().Insertar_T_AL_Moviles_a_Llamar(movil, true));
        return movil.id_movil_a_llamar;
    }

    // Una alerta guardada con sus filas de entrega (móvil y estado).
    std::int32_t Añadir_Alerta(std::int16_t estado, const QList<QPair<QString, std::int16_t>> &entregas)
    {
        tipo_al_alertas alerta;
        alerta.id_alerta = 0;
        alerta.nombre = vg_datos_cliente.nombre;
        alerta.direccion = vg_datos_cliente.direccion;
        alerta.fecha_hora_cliente_UTC_alerta = 1700000000;
        alerta.fecha_hora_cliente_LOCAL_alerta = 1700003600;
        alerta.fecha_hora_servidor_UTC_alerta = 1700000000;
        alerta.estado_alerta = estado;
        EXPECT_TRUE(bd().Insertar_T_AL_Alertas(alerta, true));
        for (const auto &[movil, estado_ldalerta] : entregas) {
            tipo_al_ldalertas ldalerta;
            ldalerta.id_ldalerta = 0;
            ldalerta.id_alerta = alerta.id_alerta;
            ldalerta.propietario = QStringLiteral("Dueño");
            ldalerta.movil = movil;
            ldalerta.estado_ldalerta = estado_ldalerta;
            EXPECT_TRUE(bd().Insertar_T_AL_LDAlertas(ldalerta, true));
        }
        return alerta.id_alerta;
    }

    void Borrar_Alertas()
    {
        ASSERT_TRUE(base.SQL(QStringLiteral("DELETE FROM AL_LDAlertas")));
        ASSERT_TRUE(base.SQL(QStringLiteral("DELETE FROM AL_Alertas")));
    }

    int Entero(const QString &sql, const QVariantList &valores = {})
    {
        return base.Valor(sql, valores).toInt();
    }

    // Una alerta pulsada y su conversación acabada.
    void Alerta_Completa(Logica_Main &logica)
    {
        logica.L_AlertaClick();
        ASSERT_TRUE(Esperar_Fin_Hilo(logica, tipo_temporizador_main::T_Fin_Hilo_Alerta,
                                     &Logica_Main::T_Fin_Hilo_AlertaTimer));
    }

    const QString direccion;
    QDateTime ahora{QDate(2026, 3, 14), QTime(10, 30, 0)};
    tipo_efectos_prueba efectos;
};
