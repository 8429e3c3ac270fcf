/*
 * Talks to CUPS through a table of function pointers filled at run time with dlopen and dlsym, so
 * libcups is mapped only on first use. A missing or different libcups makes every call return an
 * empty list or false and write a log line. CUPS() keeps the table in a static shared by all
 * threads, and the destination deleter frees through it. Imprimir_en_Bruto checks the queue,
 * creates a job with a cancel deadline, streams the raw bytes as one document, and cancels the job
 * on any failure; Abrir_Cajon sends the drawer command along that path.
 */
#include "Gestion_de_Impresoras.h"
#include "Registro_Diagnostico.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <memory>

namespace {

// libcups se carga la primera vez que hace falta (la lista de impresoras, el estado de la del
// cajón o un trabajo), no al arrancar el programa: con ella vienen gnutls, Kerberos y Avahi,
// milisegundos de carga que la primera ventana no necesita. Sin impresora del cajón no se
// carga nunca.
struct tipo_cups {
    decltype(&::cupsGetDests2) GetDests2 = nullptr;
    decltype(&::cupsFreeDests) FreeDests = nullptr;
    decltype(&::cupsGetNamedDest) GetNamedDest = nullptr;
    decltype(&::cupsGetOption) GetOption = nullptr;
    decltype(&::cupsLastError) LastError = nullptr;
    decltype(&::cupsLastErrorString) LastErrorString = nullptr;
    decltype(&::cupsCreateJob) CreateJob = nullptr;
    decltype(&::cupsStartDocument) StartDocument = nullptr;
    decltype(&::cupsWriteRequestData) WriteRequestData = nullptr;
    decltype(&::cupsFinishDocument) FinishDocument = nullptr;
    decltype(&::cupsCancelJob2) CancelJob2 = nullptr;
};

constexpr const char *_BIBLIOTECA_CUPS = "libcups.so.2";

// The pointer type comes from the real declaration through decltype, so calls through the table
// keep the header's signature.
template <typename F> bool Resolver(void *biblioteca, const char *nombre, F &funcion)
{
    funcion = reinterpret_cast<F>(dlsym(biblioteca, nombre));
    return funcion != nullptr;
}

std::unique_ptr<const tipo_cups> Cargar_CUPS()
{
    // RTLD_NOW resolves the library's own symbols at load, so a broken libcups fails here rather
    // than at a later call; RTLD_LOCAL keeps its symbols out of other libraries' lookups.
    void *biblioteca = dlopen(_BIBLIOTECA_CUPS, RTLD_NOW | RTLD_LOCAL);
    if (biblioteca == nullptr) {
        qCWarning(log_plataforma, "impresoras: no se puede cargar CUPS: %s", dlerror());
        return nullptr;
    }
    auto cups = std::make_unique<tipo_cups>();
    // The && chain stops at the first missing function, and dlerror then reports that lookup. The
    // handle is closed only on this failure path; otherwise it stays open for the life of the
    // process.
    if (Resolver(biblioteca, "cupsGetDests2", cups->GetDests2) &&
        Resolver(biblioteca, "cupsFreeDests", cups->FreeDests) &&
        Resolver(biblioteca, "cupsGetNamedDest", cups->GetNamedDest) &&
        Resolver(biblioteca, "cupsGetOption", cups->GetOption) &&
        Resolver(biblioteca, "cupsLastError", cups->LastError) &&
        Resolver(biblioteca, "cupsLastErrorString", cups->LastErrorString) &&
        Resolver(biblioteca, "cupsCreateJob", cups->CreateJob) &&
        Resolver(biblioteca, "cupsStartDocument", cups->StartDocument) &&
        Resolver(biblioteca, "cupsWriteRequestData", cups->WriteRequestData) &&
        Resolver(biblioteca, "cupsFinishDocument", cups->FinishDocument) &&
        Resolver(biblioteca, "cupsCancelJob2", cups->CancelJob2))
        return cups;
    qCWarning(log_plataforma, "impresoras: %s no es la versión de CUPS que se esperaba: %s", _BIBLIOTECA_CUPS,
              dlerror());
    dlclose(biblioteca);
    return nullptr;
}

// CUPS, cargada una sola vez para todos los hilos; nullptr si no se puede (queda en el registro).
const tipo_cups *CUPS()
{
    // The local static is initialised once even when two threads make the first call together. A
    // failed load is remembered and never retried.
    static const std::unique_ptr<const tipo_cups> cups = Cargar_CUPS();
    return cups.get();
}

struct tipo_liberar_destino {
    // Only reached with a destination obtained through a non-null table, because every caller
    // returns before building the pointer when CUPS() is null.
    void operator()(cups_dest_t *destino) const { CUPS()->FreeDests(1, destino); }
};

} // namespace

QStringList Impresoras_Instaladas()
{
    const tipo_cups *cups = CUPS();
    if (cups == nullptr)
        return {};
    cups_dest_t *destinos = nullptr;
    const int cantidad = cups->GetDests2(CUPS_HTTP_DEFAULT, &destinos);
    QStringList nombres;
    for (int i = 0; i < cantidad; ++i) {
        if (!destinos[i].instance) // las instancias son la misma cola con otras opciones
            nombres.append(QString::fromUtf8(destinos[i].name));
    }
    cups->FreeDests(cantidad, destinos);
    // Zero destinations plus a status above the last successful IPP code is an error. An empty
    // list with a success status just means no printers are installed, and is not logged.
    if (cantidad == 0 && cups->LastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        qCWarning(log_plataforma, "impresoras: CUPS no da la lista: %s", cups->LastErrorString());
    return nombres;
}

bool Impresora_Acepta_Trabajos(const QString &impresora)
{
    const tipo_cups *cups = CUPS();
    if (cups == nullptr)
        return false;
    const QByteArray nombre = impresora.toUtf8();
    const std::unique_ptr<cups_dest_t, tipo_liberar_destino> destino(
        cups->GetNamedDest(CUPS_HTTP_DEFAULT, nombre.constData(), nullptr));
    if (!destino)
        return false;
    const char *estado = cups->GetOption("printer-state", destino->num_options, destino->options);
    const char *acepta = cups->GetOption("printer-is-accepting-jobs", destino->num_options, destino->options);
    // A missing attribute does not block printing. Only an explicit stopped state or an explicit
    // "false" for accepting jobs gives false.
    return !(estado && QByteArray(estado).toInt() == IPP_PSTATE_STOPPED) &&
           !(acepta && QByteArray(acepta) == "false");
}

bool Imprimir_en_Bruto(const QString &impresora, const QString &documento, const QByteArray &datos,
                       int segundos_maximos)
{
    const QByteArray nombre = impresora.toUtf8();
    const QByteArray titulo = documento.toUtf8();
    const tipo_cups *cups = CUPS();
    if (cups == nullptr) {
        qCWarning(log_plataforma, "impresora \"%s\": sin CUPS no se envía \"%s\"", nombre.constData(),
                  titulo.constData());
        return false;
    }
    const std::unique_ptr<cups_dest_t, tipo_liberar_destino> destino(
        cups->GetNamedDest(CUPS_HTTP_DEFAULT, nombre.constData(), nullptr));
    if (!destino) {
        qCWarning(log_plataforma, "impresora \"%s\": no existe (%s)", nombre.constData(),
                  cups->LastErrorString());
        return false;
    }
    const char *estado = cups->GetOption("printer-state", destino->num_options, destino->options);
    if (estado && QByteArray(estado).toInt() == IPP_PSTATE_STOPPED) {
        qCWarning(log_plataforma, "impresora \"%s\": detenida; no se envía \"%s\"", nombre.constData(),
                  titulo.constData());
        return false;
    }
    // cups_option_t takes non-const char pointers, so the name and value live in local byte arrays
    // that outlast CreateJob. For example, 60 sends job-cancel-after=60.
    QByteArray opcion("job-cancel-after"), segundos = QByteArray::number(segundos_maximos);
    cups_option_t limite = {opcion.data(), segundos.data()};
    const int trabajo =
        cups->CreateJob(CUPS_HTTP_DEFAULT, nombre.constData(), titulo.constData(), 1, &limite);
    if (trabajo == 0) {
        qCWarning(log_plataforma, "impresora \"%s\": no acepta el trabajo: %s", nombre.constData(),
                  cups->LastErrorString());
        return false;
    }
    // last_document is 1: the whole payload is a single document, and the job closes when it is
    // finished.
    if (cups->StartDocument(CUPS_HTTP_DEFAULT, nombre.constData(), trabajo, titulo.constData(),
                            CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
        qCWarning(log_plataforma, "impresora \"%s\": no empieza el documento del trabajo %d: %s",
                  nombre.constData(), trabajo, cups->LastErrorString());
        cups->CancelJob2(CUPS_HTTP_DEFAULT, nombre.constData(), trabajo, 0);
        return false;
    }
    const bool escrito = cups->WriteRequestData(CUPS_HTTP_DEFAULT, datos.constData(),
                                                static_cast<size_t>(datos.size())) == HTTP_STATUS_CONTINUE;
    // FinishDocument is evaluated first and always runs, even after a failed write, so the open
    // request is ended before the write result is combined.
    const bool enviado =
        cups->FinishDocument(CUPS_HTTP_DEFAULT, nombre.constData()) == IPP_STATUS_OK && escrito;
    if (!enviado) {
        qCWarning(log_plataforma, "impresora \"%s\": falló el trabajo %d: %s", nombre.constData(), trabajo,
                  cups->LastErrorString());
        cups->CancelJob2(CUPS_HTTP_DEFAULT, nombre.constData(), trabajo, 0);
    }
    return enviado;
}

void Abrir_Cajon(const QString &nombre_impresora)
{
    // The result is dropped; the log lines from Imprimir_en_Bruto are the only trace of a failure.
    Imprimir_en_Bruto(nombre_impresora, QStringLiteral("a.c."), _IMPRESORA_ABRIR_CAJON,
                      _SEGUNDOS_MAXIMOS_TRABAJO_CAJON);
}
