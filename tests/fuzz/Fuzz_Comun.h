#pragma once
// Preparación común de los fuzzers: sin mensajes de diagnóstico y con un formato regional fijo.

#include "Gestion_de_Streams.h"

#include <QLocale>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

inline void Silenciar(QtMsgType, const QMessageLogContext &, const QString &) {}

inline const QLocale &Formato_Fuzz()
{
    static const QLocale formato(QLocale::Spanish, QLocale::Spain);
    return formato;
}

inline tipo_memory_stream Stream_Fuzz(const uint8_t *datos, size_t tamano)
{
    tipo_memory_stream stream;
    stream.datos = QByteArray(reinterpret_cast<const char *>(datos), static_cast<qsizetype>(tamano));
    return stream;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(Silenciar);
    return 0;
}
