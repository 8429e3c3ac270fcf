#pragma once
// Ajustes de la instalación: el fichero orvalis.ini de la carpeta del programa.
// Se leen una vez al arrancar; después solo se consultan. Los secretos (contraseña de
// la base de datos, clave del cifrador) no se escriben nunca en ningún registro.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

inline constexpr const char *_FICHERO_AJUSTES_INSTALACION = "orvalis.ini";
inline constexpr int _LONGITUD_CLAVE_CIFRADO = 10;
inline constexpr int _LONGITUD_CLAVE_PUBLICA = 32;
inline constexpr int _PUERTO_FIREBIRD_POR_DEFECTO = 3050;

struct tipo_ubicacion_base_datos {
    QString servidor; // vacío: motor embebido sobre el fichero local
    int puerto = 0;   // 0: el puerto por defecto del servidor
    QString fichero;  // con motor embebido, ruta absoluta
    bool embebida() const { return servidor.isEmpty(); }
};

struct tipo_ajustes_instalacion {
    QString carpeta_instalacion;
    std::array<QString, 2> direcciones_servidores{QStringLiteral("servidor1.orvalis.es"),
                                                  QStringLiteral("servidor2.orvalis.es")};
    std::array<std::uint8_t, _LONGITUD_CLAVE_CIFRADO> clave_cifrado{0xA7, 0x3C, 0x51, 0xE2, 0x09,
                                                                    0x9B, 0x64, 0xD8, 0x1F, 0xC5};
    qint64 tamano_maximo_trama = 64LL * 1024 * 1024;
    qint64 tamano_maximo_descompresion = 256LL * 1024 * 1024;
    QString base_datos = QStringLiteral("ORVALIS.FDB");
    QString usuario_base_datos = QStringLiteral("SYSDBA");
    QString contrasena_base_datos = QStringLiteral("masterkey");
    QByteArray clave_publica_actualizaciones; // 32 bytes Ed25519; vacía: no se instala ninguna actualización
    QString correo_contacto = QStringLiteral("soporte@orvalis.es");
    QString telefonos_contacto = QStringLiteral("900 000 000");
    QString web_contacto = QStringLiteral("https://www.orvalis.es");

    tipo_ubicacion_base_datos ubicacion_base_datos() const;
};

// Los ajustes del proceso; valen los valores por defecto hasta que se cargan.
extern tipo_ajustes_instalacion vg_ajustes_instalacion;

// La carpeta del fichero del programa en ejecución (sin barra final).
QString Carpeta_Instalacion();

// Cómo ha ido la lectura del fichero de ajustes.
enum class tipo_lectura_ajustes {
    Leido,       // el fichero tiene al menos uno de los ajustes conocidos
    Sin_Fichero, // no existe: valen los valores por defecto
    Danado,      // existe pero no da ninguno de los ajustes conocidos (vacío, ceros, basura, ilegible)
};

// Lee `carpeta`/orvalis.ini. Un fichero ausente da los valores por defecto; un valor
// ilegible da su valor por defecto y un aviso en el registro de diagnóstico. `lectura`, si
// se da, dice cómo ha ido.
tipo_ajustes_instalacion Leer_Ajustes_Instalacion(const QString &carpeta,
                                                  tipo_lectura_ajustes *lectura = nullptr);

// Lee los ajustes de `carpeta` y los deja en vg_ajustes_instalacion. Un fichero que existe y
// no da ninguno de los ajustes conocidos no se toma por los valores por defecto: devuelve
// false y deja en `error` un texto para el usuario con el fichero (vg_ajustes_instalacion no
// cambia). El programa no debe arrancar entonces.
bool Cargar_Ajustes_Instalacion(const QString &carpeta, QString *error = nullptr);

// Herramientas (servidores de prueba, decodificador): toma los ajustes del orvalis.ini
// indicado. false si la ruta no nombra un orvalis.ini existente o si está dañado.
bool Cargar_Ajustes_de_Ini(const QString &ruta_ini);

// Escribe todos los ajustes en `carpeta`/orvalis.ini (instalación nueva, pruebas).
bool Guardar_Ajustes_Instalacion(const tipo_ajustes_instalacion &ajustes, const QString &carpeta);

// Lo que se da a Firebird para abrir la base: la ruta del fichero con el motor embebido, o
// "servidor:ruta" / "servidor/puerto:ruta".
QString Nombre_Conexion_Firebird(const tipo_ubicacion_base_datos &ubicacion);

// "ruta" (motor embebido; relativa a la carpeta de instalación), "servidor:ruta" o
// "servidor/puerto:ruta" (servidor Firebird).
tipo_ubicacion_base_datos Interpretar_Ubicacion_Base_Datos(const QString &valor,
                                                           const QString &carpeta_instalacion);
