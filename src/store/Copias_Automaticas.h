#pragma once
// Las copias de seguridad que el programa hace solo (Copias_BD.h): una al día mientras está en
// marcha, en otro hilo, y una al salir por "Salir" si la última tiene más de un día. Entre dos
// copias, un único temporizador, que despierta el proceso una vez al día. Con la base en un
// servidor, las copias son cosa del servidor: se dice una vez en el registro y no se hace ninguna.

#include "Copias_BD.h"

#include "Ajustes_Instalacion.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

// Cada cuánto se hace una copia, y lo que se espera tras arrancar para hacer la que falte (el
// arranque no comparte el disco con ella).
inline constexpr std::chrono::hours _INTERVALO_COPIAS_BD{24};
inline constexpr std::chrono::minutes _ESPERA_PRIMERA_COPIA_BD{10};

// Cuándo toca la próxima copia: un día después de la última; sin copia, o con una de más de un
// día, tras la espera del arranque.
QDateTime Proxima_Copia_BD(const std::optional<QDateTime> &ultima, const QDateTime &ahora);

class tipo_copias_automaticas : public QObject {
public:
    tipo_copias_automaticas(const tipo_ubicacion_base_datos &ubicacion, const QString &usuario,
                            const QString &contraseña,
                            std::function<QDateTime()> reloj = &QDateTime::currentDateTimeUtc);
    // Espera a la copia en marcha, si la hay.
    ~tipo_copias_automaticas() override;

    // Programa la próxima copia.
    void Arrancar();
    // Al salir por "Salir": una copia, en este hilo, si la última tiene más de un día y lo que
    // tardó la anterior cabe en `plazo`. Devuelve si la hizo.
    bool Copia_al_Salir(std::chrono::milliseconds plazo);

    // El temporizador de la próxima copia: la empieza en otro hilo.
    void T_CopiaTimer();
    const QTimer &Temporizador() const { return temporizador; }
    bool En_Marcha() const { return hilo.joinable(); }
    // Tras cada copia, en el hilo principal, con su resultado.
    std::function<void(bool correcta)> Copia_Terminada;

private:
    void Terminada(bool correcta, std::chrono::milliseconds duracion, const QString &error);

    tipo_base_a_copiar base;
    bool embebida;
    std::function<QDateTime()> reloj;
    QTimer temporizador;
    std::jthread hilo;
    // Lo que tardó la última copia de este proceso; sin ninguna, una estimación por el tamaño.
    std::optional<std::chrono::milliseconds> duracion_ultima;
};
