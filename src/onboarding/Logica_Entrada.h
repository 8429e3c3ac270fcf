#pragma once
// Decisiones de la entrada con contraseña, sin interfaz, y la regla de los datos completos
// del cliente que usan todas las pantallas de alta.

#include "Formulario_Configuracion.h"

#include <QString>

// Documento, nombre, dirección, ciudad, sector y correo presentes (departamento, país e id
// del cliente no hacen falta).
bool Tenemos_Todos_los_Datos(const tipo_vg_datos_cliente &cliente);

// Adónde lleva la comprobación de la contraseña.
enum class tipo_resultado_entrada { Contraseña_Erronea, Main, Recoger_Datos_de_Cliente };

class Logica_Entrada {
public:
    // `mostrar_contraseña` cambiado: true cuando la clave pasa a verse en claro.
    bool Cambiar_Mostrar_Contraseña() { return mostrar_contraseña = !mostrar_contraseña; }
    bool Mostrar_Contraseña() const { return mostrar_contraseña; }

    // El texto de la suma de la contraseña escrita frente al guardado; con la buena, la
    // consola si están todos los datos del cliente y si no la pantalla de datos.
    static tipo_resultado_entrada Comprobar(const QString &contraseña,
                                            const tipo_vg_datos_enviar_alertas &enviar,
                                            const tipo_vg_datos_cliente &cliente);

private:
    bool mostrar_contraseña = false;
};
