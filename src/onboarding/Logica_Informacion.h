#pragma once
// Decisiones de la ventana de información, sin interfaz: la línea de versión y los datos de
// contacto del servicio, que vienen de los ajustes de la instalación.

#include <QString>

#include <functional>

class Logica_Informacion {
public:
    using tipo_fuente_version = std::function<QString()>;
    using tipo_abrir_enlace = std::function<bool(const QString &)>;

    // Sin fuente, la versión del fichero del programa en marcha (mayor y compilación); sin
    // abridor, el programa del escritorio para el enlace.
    explicit Logica_Informacion(tipo_fuente_version version = {}, tipo_abrir_enlace abrir = {});

    // "Versión " y la versión: 3.0.0.0 da "Versión 3.0".
    QString Texto_Version() const;
    QString Telefonos() const;
    QString Correo() const;
    QString Web() const;
    // Abre la web del servicio; si el escritorio la aceptó.
    bool Abrir_Web() const;

private:
    tipo_fuente_version version;
    tipo_abrir_enlace abrir;
};
