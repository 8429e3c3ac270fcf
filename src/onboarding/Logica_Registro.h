#pragma once
// Decisiones de la pantalla de registro, sin interfaz: el número del PC sacado de su
// adaptador de red, las listas de países y ciudades, el trabajador de registro y lo que se
// guarda cuando el servidor da el PC por registrado.

#include "Consultas_BD.h"
#include "Formulario_Configuracion.h"
#include "Hilo_Registro.h"

#include <QString>
#include <QStringList>
#include <QThread>

#include <cstdint>
#include <functional>
#include <memory>

inline constexpr char _OTRA_CIUDAD[] = "otra ciudad";
inline constexpr char _TEXTO_CLIENTE_NUMERO[] = "Cliente Número:  ";

// Lo que la pantalla muestra al acabar un intento de registro.
struct tipo_resultado_registro {
    bool exito = false;
    QString texto_info;               // para L_Info cuando no hay éxito
    bool alertas_renumeradas = false; // re-registro: el histórico de alertas se ha rehecho
};

class Logica_Registro {
public:
    // Crea el trabajador parado sobre el registro de intercambio.
    using tipo_fabrica_hilo = std::function<std::unique_ptr<QThread>(tipo_datos_hilo_registro &)>;
    // Un entero de `desde` a `hasta`, ambos incluidos, de un generador recién sembrado.
    using tipo_aleatorio = std::function<std::int32_t(std::int32_t desde, std::int32_t hasta)>;

    // Sin fábrica, el trabajador de registro; sin fuente, un generador del sistema.
    explicit Logica_Registro(TF_Consultas_BD &bd, tipo_fabrica_hilo fabrica = {},
                             tipo_aleatorio aleatorio = {});
    // Un trabajador en marcha se para y se espera.
    ~Logica_Registro();

    // El número del PC: de la MAC (A-F pasan a 0-5; lo que no es cifra se quita), si no de la
    // fecha de instalación del sistema (sus cifras), si no dos números al azar de 7 cifras.
    QString Derivar_Numero();
    const QString &Numero() const { return numero; }
    // "Cliente Número:  " y las seis últimas cifras del número.
    QString Texto_Fin_Numero() const;

    // Nombres de los países recibidos, en su orden (el índice 0 es el país 1).
    QStringList Paises() const;
    // "otra ciudad" seguida de las ciudades del país de índice `pais`.
    QStringList Ciudades(int pais) const;

    // Llena el registro de intercambio y arranca el trabajador. `ciudad` vacía: "otra ciudad".
    void Registrar(int pais, const QString &ciudad);
    bool Hilo_en_Marcha() const { return hilo != nullptr; }
    bool Hilo_Terminado() const { return hilo && hilo->isFinished(); }
    // Con el trabajador terminado: guarda el registro si lo hay y libera el trabajador.
    tipo_resultado_registro Terminar_Registro();

    const tipo_datos_hilo_registro &Datos_Hilo_Registro() const { return datos_hilo_registro; }

private:
    // Todas las escrituras del registro en una sola transacción; la memoria del proceso solo
    // cambia si se confirma. `alertas_renumeradas` dice si era un re-registro.
    bool Guardar_Registro(bool &alertas_renumeradas);

    TF_Consultas_BD &bd;
    tipo_fabrica_hilo fabrica;
    tipo_aleatorio aleatorio;
    QString numero;
    int pais_elegido = -1;
    tipo_datos_hilo_registro datos_hilo_registro;
    std::unique_ptr<QThread> hilo;
};
