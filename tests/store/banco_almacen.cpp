// Banco de medida del almacén local sobre el motor embebido con escrituras forzadas:
// una alerta con diez entregas en una transacción frente a una alerta sola y a una
// confirmación simple (una fila cambiada en su sitio); diez escrituras de la misma sentencia,
// cada una confirmada, frente a una sola (lo mismo por escritura: la sentencia repetida no
// espera un reintento); el recuento de la lista de móviles que hace cada minuto el estado de la
// alarma; y el arranque del módulo (apertura y carga de la configuración).
//   banco_almacen --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include "Arranque_BD.h"
#include "Consultas_BD.h"
#include "Formulario_Configuracion.h"
#include "Instalacion_BBDD.h"

#include <QCoreApplication>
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
        if (!Arrancar_Base_de_Datos(bd, Ajustes(), configuracion, error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
    }
};

tipo_al_alertas Alerta_Nueva()
{
    tipo_al_alertas alerta;
    alerta.id_alerta = 0;
    alerta.nombre = QStringLiteral("Ferretería El Clavo");
    alerta.direccion = QStringLiteral("Calle Mayor 10");
    return alerta;
}

std::vector<tipo_al_ldalertas> Diez_Entregas()
{
    std::vector<tipo_al_ldalertas> entregas(10);
    for (int i = 0; i < 10; ++i) {
        entregas[i].id_ldalerta = 0;
        entregas[i].propietario = QStringLiteral("Dueño %1").arg(i);
        entregas[i].movil = QStringLiteral("60000000%1").arg(i);
        entregas[i].estado_ldalerta = -1;
    }
    return entregas;
}

// La alerta y sus entregas en una transacción; las entregas en una sola sentencia.
void Alerta_con_diez_entregas(benchmark::State &estado)
{
    tipo_modulo modulo;
    for (auto _ : estado) {
        tipo_al_alertas alerta = Alerta_Nueva();
        std::vector<tipo_al_ldalertas> entregas = Diez_Entregas();
        if (!modulo.bd.Insertar_T_AL_Alertas_con_LDAlertas(alerta, entregas))
            estado.SkipWithError("no se pudo guardar la alerta");
    }
}

// Lo mismo con una sentencia por entrega, para comparar.
void Alerta_con_diez_entregas_fila_a_fila(benchmark::State &estado)
{
    tipo_modulo modulo;
    for (auto _ : estado) {
        tipo_al_alertas alerta = Alerta_Nueva();
        bool correcto = modulo.bd.Insertar_T_AL_Alertas(alerta, false);
        for (tipo_al_ldalertas &entrega : Diez_Entregas()) {
            entrega.id_alerta = alerta.id_alerta;
            correcto = correcto && modulo.bd.Insertar_T_AL_LDAlertas(entrega, false);
        }
        if (!correcto || !modulo.bd.Conexion().Commit())
            estado.SkipWithError("no se pudo guardar la alerta");
    }
}

// Una transacción que cambia una fila pequeña y se confirma: lo mínimo que llega al disco.
void Confirmacion_simple(benchmark::State &estado)
{
    tipo_modulo modulo;
    tipo_conexion_bd &conexion = modulo.bd.Conexion();
    tipo_consulta_bd consulta(conexion);
    for (auto _ : estado) {
        if (!Ejecutar_Sentencia(
                consulta, QStringLiteral("UPDATE Configuraciones SET crc=crc WHERE denominacion='tecla'")) ||
            !conexion.Commit())
            estado.SkipWithError("no se pudo confirmar");
    }
}

// Una entrada de configuración escrita y confirmada tantas veces seguidas como dice el
// argumento, siempre con la misma sentencia.
void Escrituras_confirmadas(benchmark::State &estado)
{
    tipo_modulo modulo;
    tipo_configuraciones entrada;
    entrada.id_configuracion = 0;
    entrada.concepto = QStringLiteral("banco");
    int valor = 0;
    for (auto _ : estado)
        for (int64_t i = 0; i < estado.range(0); ++i) {
            entrada.valor = QString::number(++valor);
            if (!modulo.bd.Insertar_T_Configuraciones(entrada, true))
                estado.SkipWithError("no se pudo guardar la entrada");
        }
    estado.SetItemsProcessed(estado.iterations() * estado.range(0));
}

// Una alerta sola, fila nueva con su clave del generador, confirmada.
void Alerta_sola(benchmark::State &estado)
{
    tipo_modulo modulo;
    for (auto _ : estado) {
        tipo_al_alertas alerta = Alerta_Nueva();
        if (!modulo.bd.Insertar_T_AL_Alertas(alerta, true))
            estado.SkipWithError("no se pudo guardar la alerta");
    }
}

// El recuento de la lista de móviles (tres filas firmadas) que el estado de la alarma hace
// cada minuto en reposo: tiempo de CPU del hilo que lo hace.
void Recuento_Moviles(benchmark::State &estado)
{
    tipo_modulo modulo;
    modulo.bd.Eliminar_T_AL_Moviles_a_Llamar(true);
    for (int i = 0; i < 3; ++i) {
        tipo_al_moviles_a_llamar movil;
        movil.id_movil_a_llamar = 0;
        movil.propietario = QStringLiteral("Persona %1").arg(i);
        movil.movil = QStringLiteral("60011122%1").arg(i);
        movil.acepta_alertas = 1;
        movil.activado = 1;
        if (!modulo.bd.Insertar_T_AL_Moviles_a_Llamar(movil, true))
            estado.SkipWithError("no se pudo guardar el móvil");
    }
    // Con la confirmación que termina su lectura, como en el estado de la alarma.
    for (auto _ : estado) {
        const tipo_recuento_moviles recuento = Contar_Moviles_a_Llamar(modulo.bd);
        modulo.bd.Conexion().Commit();
        if (recuento.reciben != 3)
            estado.SkipWithError("el recuento no da los tres móviles");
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
BENCHMARK(Alerta_con_diez_entregas_fila_a_fila)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Alerta_sola)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Confirmacion_simple)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Escrituras_confirmadas)->Arg(1)->Arg(10)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Recuento_Moviles)->Unit(benchmark::kMicrosecond);
BENCHMARK(Arranque)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
