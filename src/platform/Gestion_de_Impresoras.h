#pragma once
// Impresoras del sistema (CUPS): la lista de las instaladas y el envío de bytes tal cual,
// sin filtros, que es como se abre el cajón portamonedas de una impresora de tickets.

#include <QByteArray>
#include <QString>
#include <QStringList>

// La orden ESC/POS de pulso al cajón: ESC "p", conector 0 (pin 2), 50 ms encendido, 510 ms apagado.
inline const QByteArray _IMPRESORA_ABRIR_CAJON = QByteArray::fromRawData("\x1B\x70\x00\x19\xFF", 5);

// Nombres de las impresoras instaladas, en el orden de CUPS; vacía si CUPS no responde.
QStringList Impresoras_Instaladas();

// Si CUPS tiene la cola `impresora` y acepta trabajos en ella (no está detenida ni los rechaza).
bool Impresora_Acepta_Trabajos(const QString &impresora);

// Segundos que CUPS mantiene vivo el trabajo del cajón (p. ej. con la impresora apagada):
// pasado ese tiempo se cancela y el cajón ya no se abre cuando nadie lo espera.
inline constexpr int _SEGUNDOS_MAXIMOS_TRABAJO_CAJON = 60;

// Trabajo en bruto `documento` con `datos` a la impresora `impresora`; CUPS lo cancela si a
// los `segundos_maximos` no ha terminado. Una impresora que no existe, está detenida o
// rechaza el trabajo da false y una línea en el registro de diagnóstico; a una detenida no se
// le deja nada en cola, que saldría al reanudarla.
bool Imprimir_en_Bruto(const QString &impresora, const QString &documento, const QByteArray &datos,
                       int segundos_maximos);

// Abre el cajón de la impresora: trabajo "a.c." con _IMPRESORA_ABRIR_CAJON. Los fallos no se
// muestran al usuario; solo quedan en el registro de diagnóstico.
void Abrir_Cajon(const QString &nombre_impresora);
