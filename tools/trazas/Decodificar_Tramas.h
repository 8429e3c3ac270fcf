#pragma once
// Decodificador de tramas capturadas: separa las tramas, las descifra con la clave de los
// ajustes y da la traza de cada una.

#include <QByteArray>
#include <QLocale>
#include <QStringList>

struct tipo_trazas_decodificadas {
    QStringList lineas; // una por trama: su traza o el motivo por el que no se puede leer
    bool todas_correctas = true;
};

// `texto`: una trama entera por línea en hexadecimal (se admiten espacios; las líneas vacías
// y las que empiezan por '#' se saltan).
tipo_trazas_decodificadas Decodificar_Tramas_Hex(const QByteArray &texto, const QLocale &regional);

// `bytes`: tramas seguidas tal como viajan.
tipo_trazas_decodificadas Decodificar_Tramas_Binarias(const QByteArray &bytes, const QLocale &regional);
