/*
 * Supplies the information window's texts and opens the web. The version source and the link
 * opener can be injected as functions.
 */
#include "Logica_Informacion.h"

#include "Abrir_Enlace.h"
#include "Ajustes_Instalacion.h"
#include "Version_Programa.h"

#include <QCoreApplication>

Logica_Informacion::Logica_Informacion(tipo_fuente_version x_version, tipo_abrir_enlace x_abrir)
    : version(std::move(x_version)), abrir(std::move(x_abrir))
{
    // Empty std::function members are replaced here, so every later call of version or abrir has a
    // target.
    if (!version)
        version = [] {
            return Version_Programa(QCoreApplication::applicationFilePath(), false, false, true);
        };
    if (!abrir)
        abrir = [](const QString &enlace) { return Abrir_Enlace(enlace); };
}

QString Logica_Informacion::Texto_Version() const
{
    return QStringLiteral("Versión ") + version();
}

QString Logica_Informacion::Telefonos() const
{
    // Read from vg_ajustes_instalacion on each call, not cached.
    return vg_ajustes_instalacion.telefonos_contacto;
}

QString Logica_Informacion::Correo() const
{
    return vg_ajustes_instalacion.correo_contacto;
}

QString Logica_Informacion::Web() const
{
    return vg_ajustes_instalacion.web_contacto;
}

bool Logica_Informacion::Abrir_Web() const
{
    return abrir(Web());
}
