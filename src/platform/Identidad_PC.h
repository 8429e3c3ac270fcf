#pragma once
// Los datos con que el PC se identifica ante el servicio, tal como los da el sistema.

#include <QDateTime>
#include <QString>

struct tipo_identidad_plataforma {
    QString nombre_procesador;   // "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz"
    QString sistema_operativo;   // nombre y versión: "Debian GNU/Linux 12 (bookworm)"
    QString direccion_mac;       // "00-1A-2B-3C-4D-5E"; vacía si no hay adaptador de red real
    QDateTime fecha_instalacion; // hora local; no válida cuando el sistema no la puede decir
};

// Consulta el sistema en cada llamada; nunca falla: lo que no se sabe queda vacío.
tipo_identidad_plataforma Leer_Identidad_Plataforma();

// Lo mismo leyendo /proc, /sys, /etc y /var bajo `raiz` (un árbol de pruebas, un sistema montado).
tipo_identidad_plataforma Leer_Identidad_Plataforma(const QString &raiz);
