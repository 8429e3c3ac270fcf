#include "Copias_BD.h"

#include "Gestion_de_Bases_de_Datos.h"

#include "Registro_Diagnostico.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <ibase.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// "orvalis-AAAAMMDD-HHMMSS.fbk", con el momento UTC de la copia.
const QString _PREFIJO_COPIA = QStringLiteral("orvalis-");
const QString _EXTENSION_COPIA = QStringLiteral(".fbk");
const QString _FORMATO_MOMENTO = QStringLiteral("yyyyMMdd-HHmmss");

// Un elemento del bloque de parámetros del servicio: de un byte de longitud o de dos.
void Anadir(QByteArray &bloque, char elemento, const QString &valor, bool largo)
{
    const QByteArray bytes = QFile::encodeName(valor);
    bloque.append(elemento);
    if (largo) {
        bloque.append(static_cast<char>(bytes.size() & 0xFF));
        bloque.append(static_cast<char>((bytes.size() >> 8) & 0xFF));
    } else {
        bloque.append(static_cast<char>(std::min<qsizetype>(bytes.size(), 255)));
    }
    bloque.append(bytes.left(largo ? 0xFFFF : 255));
}

// Arranca la tarea `peticion` del servicio del motor cargado en el proceso (sin servidor) y
// espera a que acabe. false y `error` si el servicio no la arranca o acaba con un error.
bool Ejecutar_Servicio(const tipo_base_a_copiar &base, const QByteArray &peticion, QString &error)
{
    QByteArray spb;
    spb.append(static_cast<char>(isc_spb_version));
    spb.append(static_cast<char>(isc_spb_current_version));
    Anadir(spb, isc_spb_user_name, base.usuario, false);
    ISC_STATUS_ARRAY estado{};
    isc_svc_handle servicio = 0;
    char nombre[] = "service_mgr";
    if (isc_service_attach(estado, 0, nombre, &servicio, static_cast<unsigned short>(spb.size()),
                           spb.constData()) != 0) {
        error = Texto_Estado_Motor(estado);
        return false;
    }
    bool correcto =
        isc_service_start(estado, &servicio, nullptr, static_cast<unsigned short>(peticion.size()),
                          peticion.constData()) == 0;
    // Se leen sus líneas hasta el final: el error con que acaba llega en el estado.
    char pregunta[] = {isc_info_svc_line};
    std::array<char, 1024> respuesta{};
    while (correcto) {
        if (isc_service_query(estado, &servicio, nullptr, 0, nullptr, sizeof pregunta, pregunta,
                              static_cast<unsigned short>(respuesta.size()), respuesta.data()) != 0) {
            correcto = false;
            break;
        }
        if (respuesta[0] != isc_info_svc_line || isc_vax_integer(respuesta.data() + 1, 2) == 0)
            break;
    }
    if (!correcto)
        error = Texto_Estado_Motor(estado);
    ISC_STATUS_ARRAY cierre{};
    isc_service_detach(cierre, &servicio);
    return correcto;
}

bool Copiar(const tipo_base_a_copiar &base, const QString &copia, QString &error)
{
    QByteArray peticion(1, static_cast<char>(isc_action_svc_backup));
    Anadir(peticion, isc_spb_dbname, base.fichero, true);
    Anadir(peticion, isc_spb_bkp_file, copia, true);
    return Ejecutar_Servicio(base, peticion, error);
}

// Abre la base con el motor del proceso; si falla, el motivo queda en `estado`.
bool Abrir(const tipo_base_a_copiar &base, isc_db_handle &asa, ISC_STATUS *estado)
{
    QByteArray dpb(1, static_cast<char>(isc_dpb_version1));
    Anadir(dpb, isc_dpb_user_name, base.usuario, false);
    const QByteArray nombre = QFile::encodeName(base.fichero);
    return isc_attach_database(estado, 0, nombre.constData(), &asa, static_cast<short>(dpb.size()),
                               dpb.constData()) == 0;
}

// Abre la base y la borra con el motor (que quita también el fichero).
bool Abrir_y_Borrar(const tipo_base_a_copiar &base, QString &error)
{
    ISC_STATUS_ARRAY estado{};
    isc_db_handle asa = 0;
    if (!Abrir(base, asa, estado) || isc_drop_database(estado, &asa) != 0) {
        error = Texto_Estado_Motor(estado);
        if (asa != 0)
            isc_detach_database(estado, &asa);
        QFile::remove(base.fichero);
        return false;
    }
    return true;
}

void Solo_Usuario(const QString &fichero)
{
    QFile::setPermissions(fichero, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

QString Carpeta_Copias_BD(const QString &fichero)
{
    return QFileInfo(fichero).absoluteDir().filePath(QStringLiteral("copias"));
}

std::vector<tipo_copia_bd> Copias_BD(const QString &fichero)
{
    std::vector<tipo_copia_bd> copias;
    const QDir carpeta(Carpeta_Copias_BD(fichero));
    for (const QString &nombre :
         carpeta.entryList({_PREFIJO_COPIA + QLatin1Char('*') + _EXTENSION_COPIA}, QDir::Files)) {
        QDateTime momento =
            QDateTime::fromString(nombre.mid(_PREFIJO_COPIA.size(),
                                             nombre.size() - _PREFIJO_COPIA.size() - _EXTENSION_COPIA.size()),
                                  _FORMATO_MOMENTO);
        momento.setTimeZone(QTimeZone::utc());
        if (momento.isValid())
            copias.push_back({carpeta.filePath(nombre), momento});
    }
    std::sort(copias.begin(), copias.end(),
              [](const tipo_copia_bd &a, const tipo_copia_bd &b) { return a.momento > b.momento; });
    return copias;
}

bool Hacer_Copia_BD(const tipo_base_a_copiar &base, const QDateTime &momento, QString &error)
{
    const QString carpeta = Carpeta_Copias_BD(base.fichero);
    if (!QDir().mkpath(carpeta)) {
        error = QStringLiteral("no se puede crear la carpeta %1").arg(carpeta);
        return false;
    }
    QFile::setPermissions(carpeta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString copia = QDir(carpeta).filePath(_PREFIJO_COPIA + momento.toUTC().toString(_FORMATO_MOMENTO) +
                                                 _EXTENSION_COPIA);
    // La copia se escribe con otro nombre y solo toma el suyo una vez comprobada: una copia a
    // medias (el proceso terminado durante ella) nunca cuenta como copia. Lo que dejara una así
    // se quita antes.
    const QDir dir(carpeta);
    for (const QString &resto : dir.entryList({_PREFIJO_COPIA + QStringLiteral("*.parcial*")}, QDir::Files))
        QFile::remove(dir.filePath(resto));
    const QString parcial = copia + QStringLiteral(".parcial");
    // La comprobación: la copia se restaura en un fichero aparte, que se abre y se borra.
    tipo_base_a_copiar prueba = base;
    prueba.fichero = parcial + QStringLiteral(".fdb");
    QString motivo;
    const bool hecha = Copiar(base, parcial, motivo);
    Solo_Usuario(parcial);
    if (!hecha || !Restaurar_Copia_BD(prueba, parcial, motivo) || !Abrir_y_Borrar(prueba, motivo) ||
        !(QFile::remove(copia) || !QFile::exists(copia)) || !QFile::rename(parcial, copia)) {
        QFile::remove(parcial);
        QFile::remove(prueba.fichero);
        error = (hecha ? QStringLiteral("la copia %1 no pasa la comprobación y se ha borrado: %2")
                       : QStringLiteral("no se puede hacer la copia %1: %2"))
                    .arg(copia, motivo);
        return false;
    }
    const std::vector<tipo_copia_bd> copias = Copias_BD(base.fichero);
    for (std::size_t i = _COPIAS_BD_GUARDADAS; i < copias.size(); ++i)
        QFile::remove(copias[i].fichero);
    return true;
}

bool Restaurar_Copia_BD(const tipo_base_a_copiar &destino, const QString &copia, QString &error)
{
    QByteArray peticion(1, static_cast<char>(isc_action_svc_restore));
    Anadir(peticion, isc_spb_bkp_file, copia, true);
    Anadir(peticion, isc_spb_dbname, destino.fichero, true);
    peticion.append(static_cast<char>(isc_spb_options));
    const std::uint32_t opciones = isc_spb_res_create;
    peticion.append(reinterpret_cast<const char *>(&opciones), sizeof opciones);
    if (Ejecutar_Servicio(destino, peticion, error))
        return true;
    // Lo que quedara de una restauración a medias no es una base.
    QFile::remove(destino.fichero);
    return false;
}

std::optional<tipo_fallo_apertura> Probar_Apertura_BD(const tipo_base_a_copiar &base)
{
    ISC_STATUS_ARRAY estado{};
    isc_db_handle asa = 0;
    if (Abrir(base, asa, estado)) {
        isc_detach_database(estado, &asa);
        return std::nullopt;
    }
    // Solo los errores del motor que dicen que el propio fichero está mal.
    static constexpr ISC_STATUS danos[] = {isc_bad_db_format, isc_db_corrupt, isc_bad_checksum, isc_badpage,
                                           isc_page_type_err};
    tipo_fallo_apertura fallo;
    fallo.dañada = std::find(std::begin(danos), std::end(danos), estado[1]) != std::end(danos);
    fallo.texto = Texto_Estado_Motor(estado);
    return fallo;
}

tipo_base_restaurada Restaurar_Base_Danada(const tipo_base_a_copiar &base, const QDateTime &ahora)
{
    tipo_base_restaurada resultado;
    const QFileInfo datos(base.fichero);
    const QString apartada = datos.absoluteDir().filePath(
        datos.completeBaseName() + QStringLiteral(".danada-") + ahora.toUTC().toString(_FORMATO_MOMENTO) +
        QLatin1Char('.') + datos.suffix());
    if (!QFile::rename(base.fichero, apartada)) {
        qCCritical(log_base_datos, "No se puede apartar la base de datos dañada %s",
                   qPrintable(base.fichero));
        return resultado;
    }
    resultado.apartada = apartada;
    for (const tipo_copia_bd &copia : Copias_BD(base.fichero)) {
        QString error;
        if (Restaurar_Copia_BD(base, copia.fichero, error)) {
            resultado.restaurada = true;
            resultado.momento = copia.momento;
            return resultado;
        }
        qCCritical(log_base_datos, "La copia %s no se puede restaurar: %s", qPrintable(copia.fichero),
                   qPrintable(error));
    }
    return resultado;
}
