#pragma once
// Firma de los ficheros de programa que distribuye el servidor de actualizaciones.
//
// Formato de un fichero firmado (lo que queda tras descomprimir el bloque de un 1211):
//   bytes del programa
//   + marca fija de 16 bytes "ORVALIS-FIRMA-01"
//   + firma Ed25519 separada (64 bytes) de los bytes del programa
// La firma solo cubre los bytes del programa; la marca sirve para reconocer el formato.
// La clave pública del editor es un ajuste de la instalación (32 bytes).

#include <QByteArray>
#include <QString>

inline constexpr char _MARCA_FIRMA_PROGRAMA[] = "ORVALIS-FIRMA-01";
inline constexpr int _LONGITUD_MARCA_FIRMA = 16;
inline constexpr int _LONGITUD_FIRMA = 64;
inline constexpr int _LONGITUD_CLAVE_PUBLICA_FIRMA = 32;
inline constexpr int _LONGITUD_CLAVE_SECRETA_FIRMA = 64;

struct tipo_par_claves_firma {
    QByteArray publica; // 32 bytes
    QByteArray secreta; // 64 bytes (semilla + clave pública, como las da libsodium)
};

enum class tipo_resultado_verificacion {
    Correcta,
    Sin_Clave_Publica, // la instalación no tiene clave pública: no se instala nada
    Sin_Firma,         // el fichero no acaba en marca + firma
    Firma_Incorrecta,
};

// Inicializa libsodium; false si no se puede usar.
bool Iniciar_Firma();

tipo_par_claves_firma Crear_Par_Claves_Firma();

// La clave pública que corresponde a una clave secreta de 64 bytes, calculada desde su
// semilla; vacía si la clave no tiene la longitud o no es coherente con su mitad pública.
QByteArray Clave_Publica_de_Secreta(const QByteArray &clave_secreta);

// Fichero firmado con `clave_secreta`; vacío si la clave no tiene 64 bytes.
QByteArray Firmar_Programa(const QByteArray &programa, const QByteArray &clave_secreta);

// Comprueba `fichero_firmado` con `clave_publica`; solo con resultado Correcta deja en
// `programa` los bytes del programa sin marca ni firma.
tipo_resultado_verificacion Verificar_Programa(const QByteArray &fichero_firmado,
                                               const QByteArray &clave_publica, QByteArray &programa);

// Texto breve del resultado para los registros.
QString Texto_Resultado_Verificacion(tipo_resultado_verificacion resultado);
