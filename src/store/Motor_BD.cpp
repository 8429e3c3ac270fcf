// El motor de Firebird del proceso: de dónde toma su configuración, su parada al final y el
// texto de sus errores.

#include "Motor_BD.h"

#include "Ajustes_Instalacion.h"
#include "Registro_Diagnostico.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <ibase.h>

QString Texto_Estado_Motor(const std::intptr_t *estado)
{
    QStringList lineas;
    char texto[512];
    const ISC_STATUS *p = estado;
    while (fb_interpret(texto, sizeof texto, &p) > 0)
        lineas << QString::fromUtf8(texto).trimmed();
    return lineas.join(QLatin1String(" - "));
}

void Usar_Configuracion_Motor(const QString &carpeta)
{
    if (qEnvironmentVariableIsSet("FIREBIRD") ||
        !QFileInfo::exists(QDir(carpeta).filePath(QString::fromLatin1(_FICHERO_CONFIGURACION_MOTOR))))
        return;
    // El motor busca aquí su firebird.conf; sus mensajes y complementos siguen en las carpetas
    // del sistema. El fbintl.conf del sistema pone el módulo de juegos de caracteres bajo esta
    // raíz, donde no está: faltan los juegos que el motor no lleva dentro, y la base y la
    // conexión son UTF8, que sí lleva.
    qputenv("FIREBIRD", QFile::encodeName(QDir(carpeta).absolutePath()));
    qCInfo(log_base_datos, "Configuración del motor: %s/%s", qPrintable(QDir(carpeta).absolutePath()),
           _FICHERO_CONFIGURACION_MOTOR);
}

void Cerrar_Motor_Base_Datos()
{
    fb_shutdown(10000, fb_shutrsn_app_stopped);
}
