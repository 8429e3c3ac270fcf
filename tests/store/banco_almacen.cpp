// Banco de medida del almacén local sobre el motor embebido con escrituras forzadas:
// una alerta con diez entregas en una transacción frente a una alerta sola y a una
// confirmación simple (una fila cambiada en su sitio), y el arranque del módulo (apertura y
// carga de la configuración).
//   banco_almacen --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include "Consultas_BD.h"
#include "Formulario_Configuracion.h"
#include "Instalacion_BBDD.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// La aplicación y la base de datos de todas las medidas, creadas la primera vez.
QTemporaryDir &Carpeta()
{
    static int argc = 1;
    static char nombre[] = "banco_almacen";
    static char *argv[] = {nombre, nullptr};
    static QCoreApplication aplicacion(argc, argv);
    static QTemporaryDir carpeta;
    static const bool creada = [] {
        QString error;
        const bool correcto =
            Crear_Base_Datos_Orvalis(carpeta.filePath(QStringLiteral("ORVALIS.FDB")),
                                     QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), error);
        if (!correcto)
            std::fprintf(stderr, "%s\n", qPrintable(error));
        return correcto;
    }();
    (void)creada;
    return carpeta;
}

tipo_ajustes_instalacion Ajustes()
{
    tipo_ajustes_instalacion ajustes;
    ajustes.carpeta_instalacion = Carpeta().path();
    ajustes.base_datos = Carpeta().filePath(QStringLiteral("ORVALIS.FDB"));
    return ajustes;
}

struct tipo_modulo {
    TF_Configuracion configuracion{[] { return tipo_identidad_plataforma{}; }};
    TF_Consultas_BD bd{QStringLiteral("banco")};
    tipo_modulo()
    {
        QString error;
        if (!bd.FormCreate(Ajustes(), configuracion, error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
    }
};

void Alerta_con_diez_entregas(benchmark::State &estado)
{
    tipo_modulo modulo;
    for (auto _ : estado) {
        tipo_al_alertas alerta;
        alerta.id_alerta = 0;
        alerta.nombre = QStringLiteral("Ferretería El Clavo");
        alerta.direccion = QStringLiteral("Calle Mayor 10");
        std::vector<tipo_al_ldalertas> entregas(10);
        for (int i = 0; i < 10; ++i) {
            entregas[i].id_ldalerta = 0;
            entregas[i].propietario = QStringLiteral("Dueño %1").arg(i);
            entregas[i].movil = QStringLiteral("60000000%1").arg(i);
            entregas[i].estado_ldalerta = -1;
        }
        if (!modulo.bd.Insertar_T_AL_Alertas_con_LDAlertas(alerta, entregas))
            estado.SkipWithError("no se pudo guardar la alerta");
    }
}

// Una transacción que cambia una fila pequeña y se confirma: lo mínimo que llega al disco.
void Confirmacion_simple(benchmark::State &estado)
{
    tipo_modulo modulo;
    tipo_conexion_bd &conexion = modulo.bd.Conexion();
    QSqlQuery consulta(conexion.Base());
    consulta.prepare(QStringLiteral("UPDATE Configuraciones SET crc=crc WHERE denominacion='tecla'"));
    for (auto _ : estado) {
        conexion.Iniciar_Transaccion();
        consulta.exec();
        if (!conexion.Commit())
            estado.SkipWithError("no se pudo confirmar");
    }
}

// Una alerta sola, fila nueva con su clave del generador, confirmada.
void Alerta_sola(benchmark::State &estado)
{
    tipo_modulo modulo;
    for (auto _ : estado) {
        tipo_al_alertas alerta;
        alerta.id_alerta = 0;
        alerta.nombre = QStringLiteral("Ferretería El Clavo");
        if (!modulo.bd.Insertar_T_AL_Alertas(alerta, true))
            estado.SkipWithError("no se pudo guardar la alerta");
    }
}

void Arranque(benchmark::State &estado)
{
    for (auto _ : estado) {
        tipo_modulo modulo;
        benchmark::DoNotOptimize(vg_datos_cliente.nombre);
    }
}

BENCHMARK(Alerta_con_diez_entregas)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Alerta_sola)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Confirmacion_simple)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Arranque)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
