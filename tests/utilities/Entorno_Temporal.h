#pragma once
// Variables de entorno cambiadas durante una prueba; el destructor las deja como estaban.

#include <QByteArray>
#include <QHash>

#include <ctime>
#include <optional>

class Entorno_Temporal {
public:
    Entorno_Temporal() = default;
    Entorno_Temporal(const Entorno_Temporal &) = delete;
    Entorno_Temporal &operator=(const Entorno_Temporal &) = delete;
    ~Entorno_Temporal()
    {
        for (auto it = anteriores.cbegin(); it != anteriores.cend(); ++it)
            Escribir(it.key().constData(), it.value());
        tzset();
    }

    // Sin valor, la variable queda sin definir. TZ surte efecto en el acto.
    void Poner(const char *nombre, const std::optional<QByteArray> &valor)
    {
        if (!anteriores.contains(nombre))
            anteriores.insert(nombre, qEnvironmentVariableIsSet(nombre) ? std::optional(qgetenv(nombre))
                                                                        : std::nullopt);
        Escribir(nombre, valor);
        tzset();
    }

private:
    static void Escribir(const char *nombre, const std::optional<QByteArray> &valor)
    {
        if (valor)
            qputenv(nombre, *valor);
        else
            qunsetenv(nombre);
    }
    QHash<QByteArray, std::optional<QByteArray>> anteriores;
};
