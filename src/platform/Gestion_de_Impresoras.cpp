#include "Gestion_de_Impresoras.h"
#include "Registro_Diagnostico.h"

#include <cups/cups.h>

#include <memory>

namespace {

struct tipo_liberar_destino {
    void operator()(cups_dest_t *destino) const { cupsFreeDests(1, destino); }
};

} // namespace

QStringList Impresoras_Instaladas()
{
    cups_dest_t *destinos = nullptr;
    const int cantidad = cupsGetDests2(CUPS_HTTP_DEFAULT, &destinos);
    QStringList nombres;
    for (int i = 0; i < cantidad; ++i) {
        if (!destinos[i].instance) // las instancias son la misma cola con otras opciones
            nombres.append(QString::fromUtf8(destinos[i].name));
    }
    cupsFreeDests(cantidad, destinos);
    if (cantidad == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        qCWarning(log_plataforma, "impresoras: CUPS no da la lista: %s", cupsLastErrorString());
    return nombres;
}

bool Impresora_Acepta_Trabajos(const QString &impresora)
{
    const QByteArray nombre = impresora.toUtf8();
    const std::unique_ptr<cups_dest_t, tipo_liberar_destino> destino(
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, nombre.constData(), nullptr));
    if (!destino)
        return false;
    const char *estado = cupsGetOption("printer-state", destino->num_options, destino->options);
    const char *acepta = cupsGetOption("printer-is-accepting-jobs", destino->num_options, destino->options);
    return !(estado && QByteArray(estado).toInt() == IPP_PSTATE_STOPPED) &&
           !(acepta && QByteArray(acepta) == "false");
}

bool Imprimir_en_Bruto(const QString &impresora, const QString &documento, const QByteArray &datos,
                       int segundos_maximos)
{
    const QByteArray nombre = impresora.toUtf8();
    const QByteArray titulo = documento.toUtf8();
    const std::unique_ptr<cups_dest_t, tipo_liberar_destino> destino(
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, nombre.constData(), nullptr));
    if (!destino) {
        qCWarning(log_plataforma, "impresora \"%s\": no existe (%s)", nombre.constData(),
                  cupsLastErrorString());
        return false;
    }
    const char *estado = cupsGetOption("printer-state", destino->num_options, destino->options);
    if (estado && QByteArray(estado).toInt() == IPP_PSTATE_STOPPED) {
        qCWarning(log_plataforma, "impresora \"%s\": detenida; no se envía \"%s\"", nombre.constData(),
                  titulo.constData());
        return false;
    }
    QByteArray opcion("job-cancel-after"), segundos = QByteArray::number(segundos_maximos);
    cups_option_t limite = {opcion.data(), segundos.data()};
    const int trabajo = cupsCreateJob(CUPS_HTTP_DEFAULT, nombre.constData(), titulo.constData(), 1, &limite);
    if (trabajo == 0) {
        qCWarning(log_plataforma, "impresora \"%s\": no acepta el trabajo: %s", nombre.constData(),
                  cupsLastErrorString());
        return false;
    }
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, nombre.constData(), trabajo, titulo.constData(), CUPS_FORMAT_RAW,
                          1) != HTTP_STATUS_CONTINUE) {
        qCWarning(log_plataforma, "impresora \"%s\": no empieza el documento del trabajo %d: %s",
                  nombre.constData(), trabajo, cupsLastErrorString());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, nombre.constData(), trabajo, 0);
        return false;
    }
    const bool escrito = cupsWriteRequestData(CUPS_HTTP_DEFAULT, datos.constData(),
                                              static_cast<size_t>(datos.size())) == HTTP_STATUS_CONTINUE;
    const bool enviado =
        cupsFinishDocument(CUPS_HTTP_DEFAULT, nombre.constData()) == IPP_STATUS_OK && escrito;
    if (!enviado) {
        qCWarning(log_plataforma, "impresora \"%s\": falló el trabajo %d: %s", nombre.constData(), trabajo,
                  cupsLastErrorString());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, nombre.constData(), trabajo, 0);
    }
    return enviado;
}

void Abrir_Cajon(const QString &nombre_impresora)
{
    Imprimir_en_Bruto(nombre_impresora, QStringLiteral("a.c."), _IMPRESORA_ABRIR_CAJON,
                      _SEGUNDOS_MAXIMOS_TRABAJO_CAJON);
}
